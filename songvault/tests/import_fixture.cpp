/*
 * Implements the import-test helpers. FakeProbe answers song probes from a path table guarded by
 * one mutex. It can also stop at a numbered probe until the test resumes it, and hold probes of
 * one path until two callers meet. PostRecorder copies each post the vault's hook delivers into a
 * full log and keeps accepted ones in a pending list until ReceiveAll frees them through the
 * vault. ImportTest installs both on the vault in SetUp and makes files, folders and probe entries
 * under a temporary tree. A paused test calls PauseAt before starting the walk, then
 * WaitUntilPaused, then Resume.
 */
#include "songvault/tests/import_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "songvault/tests/record_fill.h"
#include "testsupport/hang_limit.h"

namespace svtest {

bool FakeProbe::Probe(const char* path, TSongProbeResult& result) {
    // The atomic increment gives each call its own number counted from 1, the numbering PauseAt
    // uses, whatever thread the call comes from.
    const int number = ++probes_;
    {
        std::unique_lock guard(lock_);
        // Only the call whose number equals pauseAt_ stops; with the default 0 none does, since
        // numbers start at 1.
        if (number == pauseAt_) {
            paused_ = true;
            pauseChanged_.notify_all();
            // The wait releases lock_ while blocked so Resume and WaitUntilPaused can take it; the
            // predicate keeps a spurious wakeup from ending the pause early.
            pauseChanged_.wait(guard, [this] { return resumed_; });
        }
    }
    // The meeting wait runs outside lock_, or a second caller could never get in; atMeeting_ is
    // never lowered, so once two have met, later probes of the path pass at once.
    if (!meetingPath_.empty() && meetingPath_ == path) {
        ++atMeeting_;
        // Past kHangLimit a lone caller goes on by itself instead of hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + testsupport::kHangLimit;
        while (atMeeting_ < 2 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    }
    std::lock_guard guard(lock_);
    // An unreadable path answers false before the table is consulted, even if Set also named it.
    if (unreadable_.count(path) != 0) return false;
    const auto found = table_.find(path);
    if (found != table_.end()) {
        result = found->second;
    } else {
        // Only the length is written for an unlisted path; every other field keeps what the caller
        // passed in.
        result.lengthMs = kDefaultLengthMs;
    }
    return true;
}

void FakeProbe::PauseAt(int probeNumber) {
    std::lock_guard guard(lock_);
    // Clearing both flags keeps an earlier pause's Resume or paused state from satisfying the new
    // one.
    pauseAt_ = probeNumber;
    paused_ = false;
    resumed_ = false;
}

bool FakeProbe::WaitUntilPaused(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    return pauseChanged_.wait_for(guard, timeout, [this] { return paused_; });
}

void FakeProbe::Resume() {
    std::lock_guard guard(lock_);
    resumed_ = true;
    pauseChanged_.notify_all();
}

void FakeProbe::Set(const std::string& path, const TSongProbeResult& result) {
    std::lock_guard guard(lock_);
    table_[path] = result;
}

void FakeProbe::SetUnreadable(const std::string& path) {
    std::lock_guard guard(lock_);
    unreadable_[path] = true;
}

bool PostRecorder::Hook(void* target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                        void (*freePayload)(void*)) {
    // Every post must go to the recorder's own target.
    EXPECT_EQ(target, Target());
    // The texts are copied now so Posts and Paths stay readable after ReceiveAll frees the
    // payloads.
    TPost post{message, wParam, lParam, freePayload, {}, 0, 0, {}, 0, 0, 0, 0};
    if (message == WM_IMPORT_FOUNDSONG) {
        // A found song arrives through lParam, while the folder posts carry their payload in
        // wParam.
        const auto* found = reinterpret_cast<const TSVT_FoundSong*>(lParam);
        post.path = found->song.path;
        post.title = found->song.title;
        post.artistId = found->artistId;
        post.albumId = found->albumId;
        post.genreId = found->genreId;
        post.catalogEdits = found->catalogEdits;
    } else if (message == WM_IMPORT_KNOWNDIR) {
        const auto* info = reinterpret_cast<const TKnownDirInfo*>(wParam);
        post.path = info->path;
        post.value = info->value;
        post.number = info->number;
    } else if (message == WM_IMPORT_CURRENTDIR) {
        post.path = reinterpret_cast<const char*>(wParam);
    }
    std::lock_guard guard(lock_);
    // Refused posts are logged too, but only accepted ones enter pending_, so ReceiveAll never
    // frees a payload the hook handed back.
    posts_.push_back(post);
    if (refuse_) return false;
    pending_.push_back(post);
    return true;
}

void PostRecorder::ReceiveAll() {
    std::lock_guard guard(lock_);
    for (const TPost& post : pending_) {
        // Each payload goes back through the vault's deallocator for its message kind.
        if (post.message == WM_IMPORT_FOUNDSONG) vault_.DeallocBuffer(reinterpret_cast<TSVT_Song*>(post.lParam));
        if (post.message == WM_IMPORT_KNOWNDIR) vault_.DeallocKnownDir(reinterpret_cast<TKnownDirInfo*>(post.wParam));
        if (post.message == WM_IMPORT_CURRENTDIR) vault_.DeallocString(reinterpret_cast<char*>(post.wParam));
    }
    // Clearing after freeing keeps the destructor's own ReceiveAll from freeing the same payloads
    // twice.
    pending_.clear();
}

std::vector<TPost> PostRecorder::Posts(std::uint32_t message) {
    std::lock_guard guard(lock_);
    std::vector<TPost> found;
    for (const TPost& post : posts_)
        if (post.message == message) found.push_back(post);
    return found;
}

std::vector<std::string> PostRecorder::Paths(std::uint32_t message) {
    std::vector<std::string> paths;
    // Posts takes the lock itself, so Paths holds none.
    for (const TPost& post : Posts(message)) paths.push_back(post.path);
    return paths;
}

void ImportTest::SetUp() {
    StoreTest::SetUp();
    vault.SetSongProbe(&probe);
    recorder.Install();
}

std::string ImportTest::MakeFile(const std::string& relative) {
    const std::string path = Root() + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The bytes are not sound; the probe answers from its table and never reads them.
    testsupport::WriteWholeFile(path, "not really sound");
    return path;
}

std::string ImportTest::MakeFolder(const std::string& relative) {
    std::filesystem::create_directories(Root() + relative);
    // MakeFolder("a/b") returns Root() + "a/b/".
    return Root() + relative + "/";
}

std::string ImportTest::MakeSong(const std::string& relative, std::int32_t lengthMs, const std::string& title) {
    const std::string path = MakeFile(relative);
    TSongProbeResult result;
    result.lengthMs = lengthMs;
    result.title = title;
    // The entry is keyed by the full path under Root(); a probe given any other string gets the
    // default length.
    probe.Set(path, result);
    return path;
}

std::vector<std::string> ImportTest::StoredPaths() {
    std::vector<std::string> paths;
    TSVT_Song song;
    // The loop stops on any negative position, whether the end or a failure.
    for (std::int32_t pos = vault.GetFirstSong(&song); pos >= 0; pos = vault.GetNextSong(pos, &song))
        paths.emplace_back(song.path);
    // Sorting makes the result independent of the order the walk returns songs in.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool ImportTest::ImportAll(std::uint32_t flags, std::int32_t depth, const MvList<TMvPath>* skip) {
    return vault.ImportAllFolders(recorder.Target(), flags, Root().c_str(), skip, depth);
}

void FillFolders(MvList<TMvPath>& list, const std::vector<std::string>& paths, std::int32_t depth) {
    for (const std::string& path : paths) {
        TMvPath entry{};
        // The entry starts zeroed, so fields other than path and depth are 0.
        FillText(entry.path, path);
        entry.depth = depth;
        list.Append(entry);
    }
}

}  // namespace svtest
