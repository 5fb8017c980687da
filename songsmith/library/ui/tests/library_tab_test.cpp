// The Library page in the real main window, over a song store in a
// temporary folder: the rows it shows, checking songs into the session and
// the undo of the marks, the questions it asks, and the records that reach
// it by message.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <set>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <string>
#include <vector>

#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/library_links.h"
#include "songsmith/session/tests/song_action_fakes.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/library/ui/library_maintenance_dlgs.h"
#include "songsmith/library/ui/library_tab.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/library/tests/library_song_record.h"
#include "songvault/songvault.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/gui_input.h"
#include "testsupport/temp_dir.h"
#include "testsupport/widget_png.h"
#include "utilities/undo_manager.h"
#include "songsmith/library/ui/tests/library_store_fixture.h"
#include "platform/message_box.h"

namespace {

// Counts records freed through the functions below; tests reset it before posting and compare it
// with the records posted, so a record freed twice or never shows as a wrong count.
int g_freed = 0;
// Free function posted with each TSVT_Song record; it deletes with the record's own type, hence a
// second one for found songs.
void CountingFree(void* record) {
    ++g_freed;
    delete static_cast<TSVT_Song*>(record);
}

// The same for import-found records, which are TSVT_FoundSong.
void CountingFreeFound(void* record) {
    ++g_freed;
    delete static_cast<TSVT_FoundSong*>(record);
}

using libtest::Song;

// Adds store helpers to the page fixture; songs go into the store before Open so the page reads
// them when it loads.
class LibraryTabTest : public LibraryPageFixture {
protected:
    // A song whose file exists.
    void AddSong(const char* title, const char* artist, const char* album, int genre, const char* file) {
        // The file is really written so checks on its path find it; its content is not a playable
        // song, which the damaged-song test relies on.
        const std::string path = folder_.File(file);
        testsupport::WriteWholeFile(path, "not really a song");
        TSVT_Song song = Song(title, artist, album, genre, path);
        // A failed ASSERT here returns from the helper only, not from the calling test.
        ASSERT_GT(store_.AddSong(&song, false), 0);
    }
    template <class T>
    T* FindChild(int id) const {
        // Page controls are found by object name, which holds the control id as decimal text.
        return Page()->Window()->findChild<T*>(QString::number(id));
    }
    // The session's adds and removals, without the steps around them.
    songfakes::Lines SessionChanges() {
        // Keeps only the session calls starting "add " or "remove ", then empties the log, so each
        // call sees only the changes since the previous one.
        songfakes::Lines changes;
        for (const std::string& call : session_.calls)
            if (call.rfind("add ", 0) == 0 || call.rfind("remove ", 0) == 0) changes.push_back(call);
        session_.calls.clear();
        return changes;
    }
};

// With an empty store the tree holds only its fixed folders, Artist browsing starts open, and the
// load-failed preference stays 0.
TEST_F(LibraryTabTest, EmptyLibraryShowsTheSpecialFolders) {
    Open(0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0 <Trash>", "0 Browse by Artist", "1 <Untagged>",
                                                "0 Browse by Genre", "1 <No Genre>"}));
    EXPECT_EQ(FindChild<QLabel>(kLibCountId)->text().toStdString(), "Library contains 0 songs.");
    // Top-level row 1 is Browse by Artist, per the row list above.
    EXPECT_TRUE(Tree()->topLevelItem(1)->isExpanded());
    EXPECT_EQ(prefs_->LibLoadFailed, 0);
    auto* button = FindChild<QWidget>(kLibImportId);
    EXPECT_EQ(button->size(), QSize(CLibraryTab::kImportButtonWidth, CLibraryTab::kImportButtonHeight));
}

// Each song shows twice: under artist and album (empty artist goes to <Untagged>, and with no
// album the song sits straight under it), and under its genre with the artist in parentheses when
// there is one. Both "Hits" albums stay apart as they belong to different artists; genre 255 lands
// in <No Genre>.
TEST_F(LibraryTabTest, TreeShowsSongsUnderFoldersAndGenres) {
    AddSong("Loose", "", "", 17, "loose.mp3");
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    AddSong("Two", "Bob", "Hits", 255, "two.mp3");
    Open(0);
    // Bringing the Library page to the front, then Settle lets queued work finish before the rows
    // are read.
    main_->OnCommand(cmd::kLibraryPage);
    Settle();
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "0 <Trash>", "0 Browse by Artist", "1 <Untagged>", "2 Loose", "1 Ann", "2 Hits",
                          "3 One", "1 Bob", "2 Hits", "3 Two", "0 Browse by Genre", "1 <No Genre>",
                          "2 Two (Bob)", "1 Rock", "2 Loose", "2 One (Ann)"}));
    EXPECT_EQ(FindChild<QLabel>(kLibCountId)->text().toStdString(), "Library contains 3 songs.");
    // Opening everything serves only the screenshot; Rows had already opened and closed each
    // folder once.
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i) Tree()->expandItem(Tree()->topLevelItem(i));
    Tree()->expandAll();
    Settle();
    testsupport::SaveWidgetPng(main_->Window(), "library_tab_tree");
}

// Selecting a node toggles its mark and adds or removes every song under it through the session;
// undo and redo then restore only the marks, without calling the session again.
TEST_F(LibraryTabTest, SelectingAnArtistAddsItsSongsAndUndoRestoresTheMarks) {
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    AddSong("Two", "Ann", "Hits", 17, "two.mp3");
    Open(0);
    CLibNode* ann = Artist("Ann");
    ASSERT_NE(ann, nullptr);
    // The command acts on the clicked row, so it is set first.
    Page()->SetClickedRow({ann, false});
    Page()->OnCommand(cmd::kLibSelect);
    const std::string one = folder_.File("one.mp3");
    const std::string two = folder_.File("two.mp3");
    EXPECT_TRUE(ann->checked);
    EXPECT_EQ(SessionChanges(), (songfakes::Lines{"add " + one + " 3", "add " + two + " 3"}));
    Page()->OnCommand(cmd::kLibSelect);
    EXPECT_FALSE(ann->checked);
    EXPECT_EQ(SessionChanges(), (songfakes::Lines{"remove " + one + " 3", "remove " + two + " 3"}));
    // Undo of the second selection checks the artist and its songs again,
    // marks only.
    undo_.Undo();
    EXPECT_TRUE(ann->checked);
    // children[0] is the album and its two children the songs, so the whole subtree is checked
    // again.
    for (const CLibNode* node : {ann->children[0], ann->children[0]->children[0], ann->children[0]->children[1]})
        EXPECT_TRUE(node->checked) << node->name;
    EXPECT_TRUE(SessionChanges().empty());
    // The tree row's check box follows the node's mark.
    EXPECT_EQ(RowsReading("One").at(0)->checkState(0), Qt::Checked);
    undo_.Redo();
    EXPECT_FALSE(ann->checked);
}

TEST_F(LibraryTabTest, QuestionsAndTheContainingFolder) {
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    Open(0);
    CLibNode* song = Page()->Nodes().FindSongByPath(folder_.File("one.mp3"));
    ASSERT_NE(song, nullptr);
    Page()->SetClickedRow({song, false});

    Page()->OnCommand(cmd::kLibOpenFolder);
    const auto calls = ui_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, "open folder");
    EXPECT_EQ(calls.back().text, folder_.Path());

    // A song whose file went asks before it is checked; Yes cleans.
    int cleaned = 0;
    // The clean is replaced by a counter so requests are seen without the store being touched.
    Page()->hooks.cleanLibrary = [&cleaned] { ++cleaned; };
    std::remove(folder_.File("one.mp3").c_str());
    // The message is queued with the answer the fake gives; the question names the song's text.
    ui_.ExpectMessage(FormatKeyedText("LibTab_MissingSong", {song->text.c_str()}), IDYES);
    Page()->OnCommand(cmd::kLibSelect);
    // The song stays unmarked and nothing reaches the session, because its file is gone.
    EXPECT_FALSE(song->checked);
    // The clean comes once the command is over.
    Settle();
    EXPECT_EQ(cleaned, 1);
    EXPECT_TRUE(SessionChanges().empty());

    // Clean Library asks first; No leaves the library alone.
    ui_.ExpectMessage("LibTab_CleanQuestion", IDNO);
    // No leaves cleaned at 1; the following Yes raises it to 2 without a Settle, so the Clean
    // command runs it directly.
    Page()->OnCommand(cmd::kLibClean);
    ui_.ExpectMessage("LibTab_CleanQuestion", IDYES);
    Page()->OnCommand(cmd::kLibClean);
    EXPECT_EQ(cleaned, 2);
}

// Playing a song whose file is there but cannot be read says so, and offers
// no clean (the entry still names a file); a song whose file went is said
// to be missing, with the clean offered.
TEST_F(LibraryTabTest, PlayingADamagedSongSaysItCannotBeReadNotThatItIsMissing) {
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    Open(0);
    CLibNode* song = Page()->Nodes().FindSongByPath(folder_.File("one.mp3"));
    ASSERT_NE(song, nullptr);
    Page()->SetClickedRow({song, false});
    int cleaned = 0;
    Page()->hooks.cleanLibrary = [&cleaned] { ++cleaned; };

    // The file exists but holds text, so Play reports it unreadable under its own caption and
    // answers OK; the clean hook stays untouched.
    ui_.ExpectMessage(FormatKeyedText("LibTab_UnreadableSong", {song->text.c_str()}), IDOK);
    Page()->OnCommand(cmd::kLibPlay);
    ASSERT_FALSE(ui_.Calls().empty());
    EXPECT_EQ(ui_.Calls().back().caption, KeyedText("LibTab_UnreadableSongCaption"));
    Settle();
    EXPECT_EQ(cleaned, 0);

    std::remove(folder_.File("one.mp3").c_str());
    // With the file removed, the missing-song question appears instead; No declines the clean.
    ui_.ExpectMessage(FormatKeyedText("LibTab_MissingSong", {song->text.c_str()}), IDNO);
    Page()->OnCommand(cmd::kLibPlay);
    EXPECT_EQ(ui_.Calls().back().caption, KeyedText("LibTab_MissingSongCaption"));
    Settle();
    EXPECT_EQ(cleaned, 0);
    EXPECT_TRUE(SessionChanges().empty());
}

// The Play item is reached through the menu holding it, and aboutToShow is emitted by hand, which
// is when the item's state and text are updated.
TEST_F(LibraryTabTest, MainMenuItemsFollowTheClickedNode) {
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    Open(0);
    QAction* play = MenuItem(cmd::kLibPlay);
    ASSERT_NE(play, nullptr);
    QMenu* menu = nullptr;
    // The action may belong to several objects; the last QMenu among them is used.
    for (QObject* owner : play->associatedObjects())
        if (auto* found = qobject_cast<QMenu*>(owner)) menu = found;
    ASSERT_NE(menu, nullptr);
    const CLibNode* song = Page()->Nodes().FindSongByPath(folder_.File("one.mp3"));
    Page()->SetClickedRow({const_cast<CLibNode*>(song), false});
    // Grey unless the Library page is in front; then the page decides.
    main_->OnCommand(cmd::kFindPage);
    Settle();
    emit menu->aboutToShow();
    EXPECT_FALSE(play->isEnabled());
    main_->OnCommand(cmd::kLibraryPage);
    Settle();
    emit menu->aboutToShow();
    EXPECT_TRUE(play->isEnabled());
    EXPECT_EQ(play->text(), ProgString("MULT_Play"));
    // The window hands the page's commands to it while it is in front.
    main_->OnCommand(cmd::kLibOpenFolder);
    ASSERT_FALSE(ui_.Calls().empty());
    EXPECT_EQ(ui_.Calls().back().kind, "open folder");
    // With the Find page in front, the same command leaves the call count unchanged: the window
    // hands it on only while the Library page is in front.
    const std::size_t calls = ui_.Calls().size();
    main_->OnCommand(cmd::kFindPage);
    Settle();
    main_->OnCommand(cmd::kLibOpenFolder);
    EXPECT_EQ(ui_.Calls().size(), calls);
    main_->OnCommand(cmd::kLibraryPage);
    Settle();
    // With an artist clicked instead of a song, the page disables Play.
    Page()->SetClickedRow({Artist("Ann"), false});
    emit menu->aboutToShow();
    EXPECT_FALSE(play->isEnabled());
}

// Two rip-done records for one path become one song, the later record winning (year 2001), each
// freed once; a record still queued when the window goes is freed with it, and posting with no
// page fails and frees at once.
TEST_F(LibraryTabTest, RippedTrackTwiceIsOneSongAndEveryRecordIsFreedOnce) {
    Open(0);
    g_freed = 0;
    const std::string path = folder_.File("ripped.mp3");
    for (int year : {1999, 2001}) {
        // Each record is heap-allocated and, once posted, released only through CountingFree.
        auto* song = new TSVT_Song(Song("Take", "Ann", "Live", 17, path));
        song->year = static_cast<std::int16_t>(year);
        ASSERT_TRUE(PostToAppWindow(EAppWindow::kLibraryTab,
                                    MakeLibraryRecordMessage(WM_RIP_TRACKDONE, song, CountingFree)));
    }
    Settle();
    // Both records are freed after handling, though only one song is stored.
    EXPECT_EQ(g_freed, 2);
    EXPECT_EQ(store_.GetSongCount(), 1);
    TSVT_Song stored{};
    ASSERT_TRUE(store_.FindSongByPath(&stored, path.c_str(), 0));
    EXPECT_EQ(stored.year, 2001);
    EXPECT_EQ(Page()->Nodes().SongCount(), 1u);
    EXPECT_EQ(FindChild<QLabel>(kLibCountId)->text().toStdString(), "Library contains 1 songs.");
    EXPECT_EQ(RowsReading("Take").size(), 1u);

    // Still queued when the page goes: freed with it.
    ASSERT_TRUE(PostToAppWindow(EAppWindow::kLibraryTab,
                                MakeLibraryRecordMessage(WM_RIP_TRACKDONE, new TSVT_Song(Song("X", "", "", 0, path)),
                                                         CountingFree)));
    // The window is destroyed with one message still queued; its record is freed in the teardown,
    // making 3.
    main_.reset();
    Settle();
    EXPECT_EQ(g_freed, 3);
    // No page: refused and freed at once.
    EXPECT_FALSE(PostToAppWindow(EAppWindow::kLibraryTab,
                                 MakeLibraryRecordMessage(WM_RIP_TRACKDONE, new TSVT_Song{}, CountingFree)));
    EXPECT_EQ(g_freed, 4);
}

// The songs an import finds reach the page through the store's post hook,
// gathered behind one wake message: the page places them a slice at a time
// with turns of the event loop between (an event posted after the songs runs
// before the last one is placed), each record is freed once, and the
// import's end is handled only after its last song. Songs gathered for a
// page that goes are freed with it.
TEST_F(LibraryTabTest, FoundSongsArriveInSlicesAndTheImportsEndFollowsTheLast) {
    Open(0);
    g_freed = 0;
    // A zero slice makes the page place one song per event-loop turn, so turns between slices can
    // be seen.
    Page()->foundSongsSlice = std::chrono::nanoseconds(0);  // one song a turn
    std::size_t placedAtEnd = 0;
    // Records how many songs were placed when the import's end is handled; it must be all 40.
    libraryPartners_.importFinishedToFind = [&] { placedAtEnd = Page()->Nodes().SongCount(); };
    const TLibraryPostHook hook = MakeLibraryPostHook();
    // The hook is called directly as the store would, with the page's post target.
    void* target = LibraryPostTarget(AppWindowReceiver(EAppWindow::kLibraryTab));
    constexpr int kSongs = 40;
    auto postSongs = [&](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const std::string number = std::to_string(i);
            // Artists cycle over 3, albums over 5 and genres over 7, spreading the songs over many
            // folders.
            TSVT_Song song = Song(("Song " + number).c_str(), ("Artist " + std::to_string(i % 3)).c_str(),
                                  ("Album " + std::to_string(i % 5)).c_str(), i % 7,
                                  folder_.File("song" + number + ".mp3"));
            ASSERT_GT(store_.AddSong(&song, false), 0);
            // The found-song record holds a copy of the song; the hook takes it with its free
            // function.
            auto* posted = new TSVT_FoundSong{song};
            ASSERT_TRUE(
                hook(target, WM_IMPORT_FOUNDSONG, 0, reinterpret_cast<std::intptr_t>(posted), CountingFreeFound));
        }
    };
    postSongs(0, kSongs);
    std::size_t placedAtTurn = 0;
    // Queued after the 40 songs were posted; placing one per turn, the page reaches this before
    // the last song, so the count lies between 1 and 39.
    QTimer::singleShot(0, Page()->Window(), [&] { placedAtTurn = Page()->Nodes().SongCount(); });
    // The end message is posted last; the page must defer it until every gathered song is placed.
    ASSERT_TRUE(PostToAppWindow(EAppWindow::kLibraryTab, TAppMessage{WM_IMPORT_FINISHED, 0, 0, nullptr}));
    // A turn of the loop at a time, one song each, until the end is handled.
    for (int turn = 0; turn < 10 * kSongs && placedAtEnd == 0; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(Page()->Nodes().SongCount(), static_cast<std::size_t>(kSongs));
    EXPECT_GE(placedAtTurn, 1u);
    EXPECT_LT(placedAtTurn, static_cast<std::size_t>(kSongs)) << "the loop turned between the slices";
    EXPECT_EQ(placedAtEnd, static_cast<std::size_t>(kSongs)) << "the end came after the last song";
    EXPECT_EQ(g_freed, kSongs);
    // Spot checks at songs 0, 13, 26 and 39.
    for (int i = 0; i < kSongs; i += 13)
        EXPECT_NE(Page()->Nodes().FindSongByPath(folder_.File("song" + std::to_string(i) + ".mp3")), nullptr) << i;
    EXPECT_EQ(FindChild<QLabel>(kLibCountId)->text().toStdString(),
              "Library contains " + std::to_string(kSongs) + " songs.");

    // Five more songs posted, then the window destroyed before the loop turns; all five are freed
    // with the page, making 45.
    postSongs(kSongs, 5);
    main_.reset();
    Settle();
    EXPECT_EQ(g_freed, kSongs + 5) << "songs the page never took are freed with it";
    // No page: a song is refused at once and freed.
    postSongs(kSongs + 5, 1);
    EXPECT_EQ(g_freed, kSongs + 6);
}

// One found song, two known folders and two current-folder updates; all five records are freed
// once.
TEST_F(LibraryTabTest, ImportMessagesAddSongsAndRecordFolders) {
    Open(0);
    g_freed = 0;
    // A song the import stored, its title blank: named after its file.
    TSVT_Song stored = Song("", "Cy", "Debut", 17, folder_.File("first take.mp3"));
    ASSERT_GT(store_.AddSong(&stored, false), 0);
    // The title is cleared only in the posted copy, so the page names the song after its file,
    // "first take.mp3".
    stored.title[0] = '\0';
    ASSERT_TRUE(PostToAppWindow(EAppWindow::kLibraryTab,
                                MakeLibraryRecordMessage(WM_IMPORT_FOUNDSONG, new TSVT_FoundSong{stored}, CountingFreeFound)));
    // Two known folders; the list is kept highest number first, so recent (300) comes before near
    // (200).
    auto* near = new TKnownDirInfo{};
    std::strcpy(near->path, "/music/near/");
    near->value = 3;
    near->number = 200;
    auto* recent = new TKnownDirInfo{};
    std::strcpy(recent->path, "/music/recent/");
    recent->value = 5;
    recent->number = 300;
    for (TKnownDirInfo* info : {near, recent})
        ASSERT_TRUE(PostToAppWindow(EAppWindow::kLibraryTab,
                                    MakeLibraryRecordMessage(WM_IMPORT_KNOWNDIR, info, [](void* record) {
                                        ++g_freed;
                                        delete static_cast<TKnownDirInfo*>(record);
                                    })));
    // 200 x's make the path wider than the folder label, forcing it to be shortened from the
    // front.
    const std::string longFolder = "/music/" + std::string(300, 'x').substr(0, 200) + "/end/";
    auto postFolder = [](const std::string& folder) {
        // The text lives in a heap buffer owned by the message and freed with delete[] by its
        // lambda.
        char* text = new char[folder.size() + 1];
        std::strcpy(text, folder.c_str());
        ASSERT_TRUE(PostToAppWindow(EAppWindow::kLibraryTab,
                                    MakeLibraryRecordMessage(WM_IMPORT_CURRENTDIR, text, [](void* record) {
                                        ++g_freed;
                                        delete[] static_cast<char*>(record);
                                    })));
    };
    postFolder(longFolder);
    Settle();

    CLibNode* song = Page()->Nodes().FindSongByPath(stored.path);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->name, "first take.mp3");
    EXPECT_EQ(song->parent->name, "Debut");
    EXPECT_EQ(song->genre->name, "Rock");
    EXPECT_EQ(RowsReading("first take.mp3").size(), 1u);
    // The genre row adds the artist in parentheses.
    EXPECT_EQ(RowsReading("first take.mp3 (Cy)").size(), 1u);
    EXPECT_EQ(FindChild<QLabel>(kLibCountId)->text().toStdString(), "Library contains 1 songs.");

    // Known folders, highest number first.
    ASSERT_EQ(prefs_->MusicDirectories.Count(), 2);
    EXPECT_STREQ(prefs_->MusicDirectories.Index(0)->path, "/music/recent/");
    EXPECT_EQ(prefs_->MusicDirectories.Index(0)->value, 5);

    // The folder being searched: its end kept, "..." in front, no slash.
    auto* folderText = FindChild<QLabel>(kLibFolderTextId);
    const QString shown = folderText->text();
    EXPECT_TRUE(shown.startsWith("...")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/end")) << shown.toStdString();
    // The shortened text fits the label's width in its own font.
    EXPECT_LE(QFontMetrics(folderText->font()).horizontalAdvance(shown), folderText->width());
    postFolder("/music/short/");
    Settle();
    // A short folder is shown whole, minus its trailing slash.
    EXPECT_EQ(folderText->text().toStdString(), "/music/short");
    EXPECT_EQ(g_freed, 5);
}

// With the load-failed flag set the page asks whether to start over; an answer of 1 empties store
// and tree, shows the corrupt warning and clears the flag.
TEST_F(LibraryTabTest, UnfinishedLoadStartsOverWhenTheUserSaysSo) {
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    prefs_->LibLoadFailed = 1;
    int asked = 0;
    // The question is replaced by a partner that counts calls and answers 1.
    libraryPartners_.askStartOver = [&asked] {
        ++asked;
        return 1;
    };
    ui_.ExpectMessage("LibTab_CorruptWarning", IDOK);
    Open(0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Page()->Nodes().SongCount(), 0u);
    EXPECT_EQ(store_.GetSongCount(), 0);
    EXPECT_EQ(prefs_->LibLoadFailed, 0);
    EXPECT_EQ(FindChild<QLabel>(kLibCountId)->text().toStdString(), "Library contains 0 songs.");
}

TEST_F(LibraryTabTest, PlayNextSongPlaysTheNextLoadableSongAndShowsIt) {
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    AddSong("Two", "Ann", "Hits", 17, "two.mp3");
    AddSong("Three", "Bob", "Live", 17, "three.mp3");
    Open(0);
    std::set<std::string> loadable = {folder_.File("three.mp3")};
    // The replacement loader copies the path into the entry and succeeds only for paths in the
    // set.
    Page()->songLoader = [&loadable](const char* path, CSongEntry& entry) {
        std::snprintf(entry.path, sizeof entry.path, "%s", path);
        return loadable.count(path) != 0;
    };
    EXPECT_TRUE(Page()->PlayNextSong(false, folder_.File("one.mp3").c_str(), false));
    const TLibRow row = Page()->ClickedRow();
    ASSERT_NE(row.node, nullptr);
    EXPECT_EQ(row.node->name, "Three");
    // Its album and artist opened to show it.
    EXPECT_TRUE(static_cast<QTreeWidgetItem*>(row.node->parent->treeItem)->isExpanded());
    EXPECT_TRUE(static_cast<QTreeWidgetItem*>(row.node->parent->parent->treeItem)->isExpanded());
    EXPECT_EQ(Tree()->currentItem(), row.node->treeItem);
    ASSERT_FALSE(session_.calls.empty());
    // The session's last call starts with "play " and the path.
    EXPECT_EQ(session_.calls.back().rfind("play " + folder_.File("three.mp3"), 0), 0u);

    // With nothing loadable, both calls find no song and return false.
    loadable.clear();
    EXPECT_FALSE(Page()->PlayNextSong(true, folder_.File("one.mp3").c_str(), false));
    EXPECT_FALSE(Page()->PlayNextSong(false, folder_.File("one.mp3").c_str(), true));
}

// SetSongPlayState marks a song and its genre row without calling the session, and ignores an
// unknown path; LocateSongByPath makes the song the clicked row and current item.
TEST_F(LibraryTabTest, SessionMarksAndLocatingASong) {
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    Open(0);
    const std::string path = folder_.File("one.mp3");
    CLibNode* song = Page()->Nodes().FindSongByPath(path);
    Page()->SetSongPlayState(path.c_str(), true);
    EXPECT_TRUE(song->checked);
    ASSERT_EQ(RowsReading("One (Ann)").size(), 1u);
    EXPECT_EQ(static_cast<QTreeWidgetItem*>(song->genreTreeItem)->checkState(0), Qt::Checked);
    EXPECT_TRUE(session_.calls.empty());
    Page()->SetSongPlayState(path.c_str(), false);
    EXPECT_FALSE(song->checked);
    Page()->SetSongPlayState("/nowhere.mp3", true);

    Page()->LocateSongByPath(path.c_str());
    EXPECT_EQ(Page()->ClickedRow().node, song);
    EXPECT_EQ(Tree()->currentItem(), song->treeItem);

    // A song the session's adding imported is marked once its node comes.
    Page()->MarkImportedSong(folder_.File("later.mp3").c_str());
    TSVT_Song later = Song("Later", "Ann", "Hits", 17, folder_.File("later.mp3"));
    ASSERT_GT(store_.AddSong(&later, false), 0);
    ASSERT_TRUE(PostToAppWindow(EAppWindow::kLibraryTab,
                                MakeLibraryRecordMessage(WM_IMPORT_FOUNDSONG, new TSVT_FoundSong{later}, CountingFreeFound)));
    Settle();
    CLibNode* marked = Page()->Nodes().FindSongByPath(folder_.File("later.mp3"));
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->checked);
}

// The player's state arrives as kPlayStatePlaying plus a sound id; the partner maps only id 5 to
// two.mp3, so +5 marks it playing, +6 clears it, and a bare 5 without the offset clears it as
// well.
TEST_F(LibraryTabTest, PlayStateMarksTheSongThePlayerNames) {
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    AddSong("Two", "Ann", "Hits", 17, "two.mp3");
    const std::string two = folder_.File("two.mp3");
    libraryPartners_.songPathOfSound = [&two](std::uint32_t soundId, std::string& path) {
        if (soundId != 5) return false;
        path = two;
        return true;
    };
    Open(0);
    CLibNode* song = Page()->Nodes().FindSongByPath(two);
    auto post = [](std::intptr_t lParam) {
        ASSERT_TRUE(PostToAppWindow(EAppWindow::kLibraryTab, TAppMessage{WM_PLAYSTATE_CHANGED, 0, lParam, nullptr}));
        Settle();
    };
    post(kPlayStatePlaying + 5);
    EXPECT_EQ(Page()->PlayingNode(), song);
    Page()->SetClickedRow({song, false});
    // A free-standing action whose data is the Play command; with the playing song clicked, the
    // page sets its text to Stop.
    QAction item(nullptr);
    item.setData(cmd::kLibPlay);
    Page()->UpdateMenuItem(&item);
    EXPECT_EQ(item.text(), ProgString("MULT_Stop"));
    post(kPlayStatePlaying + 6);
    EXPECT_EQ(Page()->PlayingNode(), nullptr);
    post(kPlayStatePlaying + 5);
    post(5);
    EXPECT_EQ(Page()->PlayingNode(), nullptr);
}

// For each answer the window is rebuilt with the load-failed flag set, and the dialog is answered
// by clicking the option then control 1: try again keeps the one song, start over empties the
// store. Either way the flag ends at 0.
TEST_F(LibraryTabTest, CorruptedLibraryDialogAnsweredBothWays) {
    const struct {
        const char* way;
        int option;
        std::size_t songs;
    } ways[] = {{"load it again", CCorruptLibraryDlg::kTryAgain, 1}, {"start over", CCorruptLibraryDlg::kStartOver, 0}};
    AddSong("One", "Ann", "Hits", 17, "one.mp3");
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Destroying the window first makes Open build a new page that loads the store again.
        main_.reset();
        prefs_->LibLoadFailed = 1;
        int shown = 0;
        // Runs once the modal dialog appears; its object name holds the dialog id.
        testsupport::WhenModalShown([&shown, option = way.option](QWidget* dialog) {
            ++shown;
            EXPECT_EQ(dialog->objectName(), QString::number(CCorruptLibraryDlg::kDialogId));
            testsupport::ClickControl(dialog, option);
            testsupport::ClickControl(dialog, 1);
        });
        // Only the start-over answer leads to the warning, so only then is it expected.
        if (way.songs == 0) ui_.ExpectMessage("LibTab_CorruptWarning", IDOK);
        Open(0);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Page()->Nodes().SongCount(), way.songs);
        EXPECT_EQ(store_.GetSongCount(), static_cast<std::int32_t>(way.songs));
        EXPECT_EQ(prefs_->LibLoadFailed, 0);
    }
}

}  // namespace
