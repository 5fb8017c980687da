#pragma once
// The library's logic without a window: a song store in a temporary folder
// loaded into a node tree, with the edits, the removals, the check marks and
// the drop table over it as the Library page binds them, an undo history,
// a recording session and the scripted UI services. The page's part is a
// recording view: the rows it would draw are not there, the questions it
// would ask are scripted.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "songsmith/base/library_links.h"
#include "songsmith/library/library_checks.h"
#include "songsmith/library/library_drop.h"
#include "songsmith/library/library_edits.h"
#include "songsmith/library/library_load.h"
#include "songsmith/library/library_nodes.h"
#include "songsmith/library/library_removals.h"
#include "songsmith/library/tests/library_song_record.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/session/tests/song_action_fakes.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "songvault/songvault.h"
#include "testsupport/temp_dir.h"
#include "utilities/undo_manager.h"

namespace libtest {

// The page as the library's logic sees it: what it is told is written
// down; what it is asked is answered from its fields.
class CRecordingLibraryView : public ILibraryEditView,
                              public ILibraryRemovalView,
                              public ILibraryCheckView,
                              public ILibraryLoadHost {
public:
    // Edits.
    void ShowBusy(bool) override {}
    void WarnUnwrittenTags(const std::vector<std::string>&) override {}
    void RefreshNode(CLibNode*) override {}
    void UnpopulateItem(CLibNode*) override {}
    void DestroyNode(CLibNode* node) override { removals->DestroyNode(node); }
    void DeleteEmptyFolder(CLibNode* folder, bool remove) override { removals->DeleteEmptyFolder(folder, remove); }
    // Removals.
    void* Owner() override { return nullptr; }
    void RedrawRows(CLibNode*) override {}
    void ForgetNode(const CLibNode* node) override {
        if (selected.node == node) selected = {};
        if (playing == node) playing = nullptr;
        checks->Forget(node);
    }
    CLibNode* PlayingNode() const override { return playing; }
    void ForgetPlaying() override { playing = nullptr; }
    void SelectRow(TLibRow row, bool) override { selected = row; }
    void ClearSelection() override { selected = {}; }
    void ShowSongCount() override {}
    int AskEmptyTrash(int& choice) override {
        offeredChoice = choice;
        choice = emptyTrashChoice;
        return emptyTrashAnswer;
    }
    void OpenPreferences() override { ++preferencesOpened; }
    // Check marks.
    void ExpandRow(CLibNode*) override {}
    void WarnMissingSong(const char* path) override { missingWarned.push_back(path); }
    void WarnUnreadableSong(const char* path) override { unreadableWarned.push_back(path); }
    CSongEntry& LoadSongEntry(const char* path) override {
        entry.Reset();
        std::snprintf(entry.path, sizeof entry.path, "%s", path);
        return entry;
    }
    // Load.
    int AskStartOver() override { return 0; }
    void SavePreferences() override {}
    void StartProgress(int) override {}
    void StepProgress() override {}
    void EndProgress() override {}
    void ShowSongCount(std::size_t) override {}
    void WarnCorruption() override {}
    void WarnDamagedStore(std::int32_t) override {}

    CLibraryRemovals* removals = nullptr;
    CLibraryChecks* checks = nullptr;
    CLibNode* playing = nullptr;
    TLibRow selected;
    CSongEntry entry;
    int emptyTrashAnswer = 1;
    int emptyTrashChoice = 2;
    int offeredChoice = -1;
    int preferencesOpened = 0;
    std::vector<std::string> missingWarned;
    std::vector<std::string> unreadableWarned;
};

class LibraryLogicFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::strncpy(prefs_.LibraryPath, folder_.Path().c_str(), sizeof prefs_.LibraryPath - 1);
        ASSERT_TRUE(store_.Initialize(&description_, folder_.Path().c_str()));
        partners_.store = &store_;
        partners_.undo = &undo_;
        partners_.addSongsWithProgress = [this](const std::vector<std::string>& files) {
            progressAdds_.push_back(files);
            return 1;
        };
        SetSongActionPartners(&session_);
        view_.removals = &removals_;
        view_.checks = &checks_;
    }
    void TearDown() override {
        SetSongActionPartners(nullptr);
    }

public:
    // A song whose file exists, added to the store; its id.
    std::int32_t Add(const char* title, const char* artist, const char* album, int genre) {
        const std::string path = SongPath(title);
        testsupport::WriteWholeFile(path, std::string("not really a song: ") + title);
        TSVT_Song song = libtest::Song(title, artist, album, genre, path);
        return store_.AddSong(&song, false);
    }

protected:
    void AddStandardSongs() { libtest::AddStandardSongs(*this); }
    void Load() { LoadLibraryNodes(nodes_, store_, prefs_, view_); }
    std::string SongPath(const char* title) const { return folder_.File(std::string(title) + ".mp3"); }
    CLibNode* Song(const char* title) { return nodes_.FindSongByPath(SongPath(title)); }
    CLibNode* Artist(const char* name) { return nodes_.FindOrAddArtist(nullptr, name, false); }
    CLibNode* Album(const char* name, const char* artist) {
        return nodes_.FindOrAddAlbum(nullptr, name, Artist(artist), false);
    }
    CLibNode* Genre(int number) { return nodes_.FindOrAddGenre(nullptr, number, false); }
    // The store's record of song id (trashed ones too).
    TSVT_Song Stored(std::int32_t id) {
        TSVT_Song song{};
        EXPECT_TRUE(store_.GetSong(id, &song, true)) << id;
        return song;
    }
    bool InStore(std::int32_t id) {
        TSVT_Song song{};
        return store_.GetSong(id, &song, true);
    }
    songfakes::Lines SessionCalls(const char* prefix) { return session_.Take(prefix); }

    testsupport::TempDir folder_;
    SGSMarovelle description_;
    SVTENG_CSongvault store_;
    CPreferences prefs_;
    CUndoMgr undo_;
    songfakes::CRecordingPartners session_;
    testsupport::CFakeUiServices ui_;
    CRecordingLibraryView view_;
    // What the logic works with, filled in SetUp.
    TLibraryPartners partners_;
    CLibraryNodes nodes_;
    CLibraryEdits edits_{partners_, nodes_, view_};
    CLibraryRemovals removals_{partners_, nodes_, edits_, view_, &prefs_};
    CLibraryChecks checks_{partners_, nodes_, view_};
    CLibraryDrop drop_{partners_, nodes_, edits_, removals_, view_};
    std::vector<std::vector<std::string>> progressAdds_;

public:
    // The songs of AddStandardSongs.
    std::int32_t one_ = 0, two_ = 0, three_ = 0, loose_ = 0;
};

}  // namespace libtest
