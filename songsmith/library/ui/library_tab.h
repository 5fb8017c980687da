#pragma once
// CLibraryTab: the Library page of the tab pane. It shows the song store as
// one tree with two branches, "Browse by Artist" (artist, album, song) and
// "Browse by Genre" (genre, song), and the special folders "<Trash>",
// "<Untagged>" and "<No Genre>". The page keeps a node tree that mirrors
// the store (songsmith/library/library_nodes.h); each change is written to the store and
// applied to the nodes in the same step, and the rows follow the nodes.
// Checking a song adds it to the session list; a song row plays it.
// Everything runs on the main thread.

#include <QPointer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "songsmith/library/library_checks.h"
#include "songsmith/library/library_drop.h"
#include "songsmith/library/library_edits.h"
#include "songsmith/library/library_feed.h"
#include "songsmith/library/library_nodes.h"
#include "songsmith/library/library_removals.h"
#include "songsmith/library/library_rows.h"
#include "songsmith/session/song_entry.h"
#include "songsmith/base/found_songs.h"
#include "songsmith/base/ui/tab_page.h"
#include "songsmith/dialogs/ui/wait_cursor.h"

class CAppMessageReceiver;
class CLibraryImport;
class CPreferences;
class CProgressWindow;
class CLibTreeView;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct TAppMessage;
struct TLibraryPartners;

// Controls of the page, by id.
inline constexpr int kLibTreeId = 1258;
inline constexpr int kLibCountId = 1350;
inline constexpr int kLibImportId = 1362;
inline constexpr int kLibFolderTextId = 1481;
// The import button's images while idle and while importing.
inline constexpr int kLibImportImage = 245;
inline constexpr int kLibStopImage = 246;

class CLibraryTab : public CTabPage, public ILibraryEditView, public ILibraryRemovalView, public ILibraryCheckView {
public:
    static constexpr int kTemplateWidth = 240;
    static constexpr int kTemplateHeight = 300;
    static constexpr int kImportButtonWidth = 58;
    static constexpr int kImportButtonHeight = 46;

    // partners: the song store, the undo history and the rest of the
    // program as the page and its logic reach them; their owner keeps them
    // while the page exists. prefs may be null (tests of the bare page):
    // nothing is saved then.
    explicit CLibraryTab(const TLibraryPartners& partners, CPreferences* prefs = nullptr);
    ~CLibraryTab() override;

    void Reposition(int x, int y, int width, int height) override;
    void SetSongPlayState(const char* path, bool playing) override;
    std::intptr_t OnCommand(int id) override;
    void UpdateMenuItem(QAction* item) override;
    // Builds the page and loads the tree from the program's song store.
    bool Create(QWidget* parent, int x, int y, int width, int height);
    // Sets the check mark of the node of that kind and id (songs, folders),
    // marks only: the undo of a check-mark change.
    virtual void SetCheckMark(std::uint32_t kind, std::int32_t id, int value);

    // How long the page places the songs an import found and makes their
    // rows in one turn of the event loop: keys, clicks and painting wait at
    // most about this long for it (tests shorten it to one song a turn).
    // The window paints a few milliseconds after a change, and a turn of
    // the import may fall in that wait too: two of them and the paint stay
    // within a frame of 16 ms.
    std::chrono::nanoseconds foundSongsSlice = std::chrono::milliseconds(4);

    // The library import (songsmith/library/library_import.h). Import starts one and
    // returns once its set-up is done; KillImportThread stops a running one
    // and waits for its thread.
    void Import();
    // Asks about the first import when none was made yet and the user has
    // accepted the agreement (a search of the computer waits for that).
    void OfferInitialImport();
    bool IsImporting() const;
    void KillImportThread();
    // The import's thread, for tests (null without a song store).
    CLibraryImport* Importer() const { return importer_.get(); }

    // Plays the song after (previous: before) the one with this path, or one
    // at random; true when one was started.
    bool PlayNextSong(bool random, const char* path, bool previous);
    // Makes the song current and its row the clicked row, in view.
    void LocateSongByPath(const char* path);
    // Redraws the song's rows, inserting those missing.
    void RefreshSongByPath(const char* path);
    // The session list's adding imported this song: its node is marked.
    void MarkImportedSong(const char* path);

    // Plays the node's song, or stops it when it is the one playing.
    void OnPlayStop(CLibNode* node);

    // Rows from nodes.
    void PopulateTree();
    // The node's rows made, moved or redrawn as its place asks, and the
    // same for every node below it that has rows (or would show them).
    void RefreshNode(CLibNode* node) override;
    // The node's own rows alone, none below it.
    void RefreshRows(CLibNode* node);
    // Runs change with the rows' redraws held, then repaints the tree once
    // (inside another such change: only runs it).
    void HoldRedraws(const std::function<void()>& change);
    void UnpopulateItem(CLibNode* node) override;
    // The node's own rows drawn again as they are.
    void RedrawRows(CLibNode* node) override;
    // The node of a tree row and the row of a node.
    static CLibNode* NodeOfItem(const QTreeWidgetItem* item);
    static bool IsGenreRow(const QTreeWidgetItem* item);
    static QTreeWidgetItem* ItemOfRow(TLibRow row);

    // The clicked row (the page's current node and which of its rows).
    // The clicked row, drawn highlighted: its rows are drawn again, and
    // those of the row clicked before.
    void SetClickedRow(TLibRow row);
    TLibRow ClickedRow() const { return clicked_; }
    CLibNode* PlayingNode() const override { return playing_; }
    // Menu 180 with its items' texts and states set.
    std::unique_ptr<QMenu> MakeContextMenu();

    CLibraryNodes& Nodes() { return nodes_; }
    QTreeWidget* Tree() const;
    // The tree's drawing and mouse handling.
    CLibTreeView* TreeView() const { return treeView_; }
    // The check marks and what the tree's drag and drop does
    // (songsmith/library/library_checks.h, library_drop.h); the page shows
    // what they change.
    CLibraryChecks& Checks() { return checks_; }
    CLibraryDrop& Drop() { return drop_; }

    // What the page hands to the parts that import and edit the library;
    // empty until those parts fill them.
    struct THooks {
        std::function<void()> emptyTrash;
        std::function<void(CLibNode* node)> editTag;
        std::function<void(CLibNode* node)> deleteNode;
        std::function<void()> undeleteAll;
        std::function<void()> cleanLibrary;
        std::function<void(const char* path)> editTagByPath;
        std::function<void(const char* path, bool permanently)> deleteSongByPath;
    };
    THooks hooks;

    // The edits of the song store, the tree and the song files
    // (songsmith/library/library_edits.h); the page shows what they change.
    CLibraryEdits& Edits() { return edits_; }
    // The removals of the song store's songs and folders, the trash and the
    // clean of the library (songsmith/library/library_removals.h); the
    // page shows what they change.
    CLibraryRemovals& Removals() { return removals_; }
    // The tag dialog of the node's kind; OK applies it as one undo step.
    void OnEdit(CLibNode* node);
    void EditTagByPath(const char* path);
    // What the edits ask of the tree, done by the removals: a folder left
    // without children goes too; a node and everything below it go.
    void DeleteEmptyFolder(CLibNode* folder, bool remove) override;
    void DestroyNode(CLibNode* node) override;
    // Runs the Empty Trash dialog with the last choice; its result.
    std::function<int(int& choice)> askEmptyTrash;
    // Opens the Preferences dialog at the page the preferences name.
    std::function<void()> openPreferences;
    // Loads a song file before it is played or added; the entry's loader
    // unless a test puts another.
    std::function<bool(const char* path, CSongEntry& entry)> songLoader;
    // The random source of PlayNextSong.
    std::mt19937 random{std::random_device{}()};

private:
    QWidget* BuildWindow(QWidget* parent);
    void LayOutControls(int width, int height);
    void LoadNodeList();
    std::intptr_t OnMessage(TAppMessage& message);
    void OnRipTrackDone(TAppMessage& message);
    void OnImportFoundSong(TAppMessage& message);
    // Takes the songs the import gathered for the page and places them for
    // a slice of time; what is left waits for the next turn of the loop.
    void OnImportFoundSongs();
    // A found song's node, made in the tree and added to placed; null when
    // there is none.
    CLibNode* PlaceFoundSong(TSVT_FoundSong* song, std::vector<CLibNode*>& placed);
    // The rows of the placed songs and of their folders, and the count.
    void ShowFoundSongs(const std::vector<CLibNode*>& placed);
    void OnKnownDir(TAppMessage& message);
    void OnCurrentDir(TAppMessage& message);
    void OnImportFinished();
    // The store met damage after the load: it is replaced by what still
    // reads of it and the page loads that again.
    void OnStoreDamaged();
    void OnImportButton();
    // The main window's status bar (text may be null) and title.
    void PostImportState(const char* statusKey);
    void OnPlayStateChanged(const TAppMessage& message);
    void ShowSongCount() override;
    void ShowFolderText(const char* folder);
    void SetImportImage(int image);
    // Asks about a song file that is gone; Yes cleans the library once the
    // event that asked is over (PostCleanLibrary).
    void WarnMissingSong(const char* path) override;
    // The song's file is there but could not be read: no clean is offered,
    // since the library's entry still names a file.
    void WarnUnreadableSong(const char* path) override;
    void PostCleanLibrary();
    void CleanLibrary();
    void OpenContainingFolder(const CLibNode* node);
    void AskCleanLibrary();
    bool LoadSong(const char* path);
    CSongEntry& LoadSongEntry(const char* path) override;
    // Rows.
    void PopulateItem(CLibNode* node);
    // RefreshNode's walk, with the redraws held.
    void RefreshNodeRows(CLibNode* node);
    QTreeWidgetItem* MakeItem(CLibNode* node, bool genreRow);
    void UpdateItem(QTreeWidgetItem* item);
    // A row is drawn across the whole width of the tree, past its column,
    // while the tree itself repaints a row's cell alone: the whole lines of
    // the node's rows are drawn again.
    void RedrawLines(const CLibNode* node);
    // Rows are made only under folders that show their children (the top
    // rows always): a folder's children get rows when it opens.
    static bool ShowsChildRows(const CLibNode* folder);
    void FillChildRows(CLibNode* folder);
    // Opens the folder's row, making its children's rows.
    void ExpandRow(CLibNode* folder) override;
    // The row, made (with the rows of the folders above it) when missing.
    QTreeWidgetItem* EnsureRow(TLibRow row);
    // A folder's missing row, where its own folder shows its children.
    void MakeFolderRow(CLibNode* folder);
    // Deletes one of the node's rows (and the rows below it).
    void DropRow(CLibNode* node, bool genreRow);
    void OnItemExpanded(QTreeWidgetItem* item, bool expanded);

    // Edits and removals (library_tab_edits.cpp, library_tab_trash.cpp).
    void BindEdits();
    // What the library's edits show: the wait cursor, the song files whose
    // tags could not be written.
    void ShowBusy(bool busy) override;
    void WarnUnwrittenTags(const std::vector<std::string>& paths) override;
    // What the removals ask of the page.
    void* Owner() override;
    void ForgetNode(const CLibNode* node) override;
    void ForgetPlaying() override { playing_ = nullptr; }
    void SelectRow(TLibRow row, bool scroll) override;
    void ClearSelection() override;
    int AskEmptyTrash(int& choice) override;
    void OpenPreferences() override;

    const TLibraryPartners& partners_;
    CPreferences* prefs_;
    CLibraryNodes nodes_;
    CLibraryEdits edits_{partners_, nodes_, *this};
    CLibraryRemovals removals_{partners_, nodes_, edits_, *this, prefs_};
    CSongEntry entry_;
    CLibraryChecks checks_{partners_, nodes_, *this};
    CLibraryDrop drop_{partners_, nodes_, edits_, removals_, *this};
    TLibRow clicked_;
    CLibNode* playing_ = nullptr;
    std::string lastPlayedPath_;
    // Songs the session list's adding imported, before their nodes exist.
    std::unordered_set<std::string> pendingMarks_;
    bool populating_ = false;
    // Rows are changed in a batch that repaints the tree once at its end
    // (HoldRedraws).
    bool redrawHeld_ = false;
    // A clean of the library is on its way to the page.
    bool cleanPosted_ = false;
    QPointer<QTreeWidget> tree_;
    // Owned by the tree.
    CLibTreeView* treeView_ = nullptr;
    QPointer<QLabel> strip_;
    QPointer<QLabel> count_;
    QPointer<QLabel> folderText_;
    QPointer<QPushButton> import_;
    QPointer<CAppMessageReceiver> receiver_;
    std::unique_ptr<CLibraryImport> importer_;
    // The running import was stopped by the user, not finished.
    bool importStopped_ = false;
    // Songs taken from the import that wait for a slice of the page's time.
    std::deque<TFoundRecord> foundSongs_;
    // What the rows of the last slice's songs took.
    std::chrono::nanoseconds lastRowsTime_{0};
    // The albums' years and genres as the import's songs left them; any
    // refresh of a node after an edit forgets them.
    CAlbumFacts albumFacts_;
    // The import ended with songs still waiting: its end follows them.
    bool finishPending_ = false;
    // Damage met while a dialog was open waits for it to close, looked at
    // again this often.
    static constexpr int kDamageRetryMs = 250;
    bool damageWaiting_ = false;
    // The page was loaded again after damage: a single found song posted
    // before that may already stand.
    bool reloadedForDamage_ = false;
    CBusyCursor busy_;
};
