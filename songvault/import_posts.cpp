/*
 * Copies each import event into a heap record and hands it to the post hook together with the
 * function that frees that kind of record. Post frees the record only when the hook refuses it;
 * after an accepted post, the record is never touched here again. CurrentDir keeps the time of its
 * last post, so bursts of folder changes are thinned.
 */
#include "songvault/import_posts.h"

#include <cstring>
#include <new>

#include "songvault/record_text.h"

namespace songvault {

void FreePostedSong(void* payload) { delete static_cast<TSVT_FoundSong*>(payload); }
void FreePostedKnownDir(void* payload) { delete static_cast<TKnownDirInfo*>(payload); }
// Each freeing function uses the same form of delete as the matching allocation: delete for the
// records and delete[] for the string.
void FreePostedString(void* payload) { delete[] static_cast<char*>(payload); }

void CImportPoster::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, void* payload,
                         void (*freePayload)(void*)) {
    if (!hook_(target_, message, wParam, lParam, freePayload)) freePayload(payload);
}

void CImportPoster::FoundSong(const TSVT_Song& song, const TSongFolders& folders, std::uint32_t catalogEdits) {
    if (hook_ == nullptr) return;
    // A failed nothrow allocation drops the message instead of throwing out of the walk.
    auto* copy = new (std::nothrow) TSVT_FoundSong{song, folders.artist, folders.album, folders.genre, catalogEdits};
    if (copy == nullptr) return;
    Post(WM_IMPORT_FOUNDSONG, 0, reinterpret_cast<std::intptr_t>(copy), copy, FreePostedSong);
}

void CImportPoster::KnownDir(std::string_view folder, std::int32_t songCount, std::int32_t modifiedTime) {
    // The path must leave room for the terminating byte, so a path exactly the size of the field
    // is not posted.
    if (hook_ == nullptr || folder.size() >= sizeof TKnownDirInfo::path) return;
    auto* info = new (std::nothrow) TKnownDirInfo{};
    if (info == nullptr) return;
    PutText(folder, info->path);
    info->value = songCount;
    info->number = modifiedTime;
    Post(WM_IMPORT_KNOWNDIR, reinterpret_cast<std::uintptr_t>(info), 0, info, FreePostedKnownDir);
}

void CImportPoster::CurrentDir(std::string_view folder) {
    if (hook_ == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call always posts. Example: after a post at 0 ms, a call at 60 ms is dropped and
    // one at 130 ms posts.
    if (postedCurrentDir_ && now - lastCurrentDir_ < kCurrentDirSpacing) return;
    auto* text = new (std::nothrow) char[folder.size() + 1];
    if (text == nullptr) return;
    std::memcpy(text, folder.data(), folder.size());
    text[folder.size()] = '\0';
    // The time is recorded only after the copy exists, so a failed allocation does not hold back
    // the next post.
    postedCurrentDir_ = true;
    lastCurrentDir_ = now;
    Post(WM_IMPORT_CURRENTDIR, reinterpret_cast<std::uintptr_t>(text), 0, text, FreePostedString);
}

}  // namespace songvault
