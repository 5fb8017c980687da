/*
 * Runs one CD drive's tab page: a title strip, Look Up and Rip buttons, an add-to-session check
 * box, a status line and a table of the disc's rows drawn by a custom model and delegate. The disc
 * object `disc_` holds the rows and their state, and the constructor wires it to the lookup,
 * playback and rip controllers through callbacks. Buttons, the context menu and the Enter key post
 * `WM_COMMAND` messages to the page's own receiver, and `OnMessage` passes each message in turn to
 * `OnCommand`, the rip control, playback and lookup. A static list of live pages lets each page
 * grey itself while another one rips. A timer polls the drive only while the page is shown and no
 * rip runs.
 */
#include "songsmith/cd/ui/cd_tab.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "filekit/log.h"
#include "platter/device.h"
#include "songsmith/base/ui/app_message_router.h"
#include "songsmith/base/ui/app_resources.h"
#include "songsmith/base/ui/row_marks.h"
#include "songsmith/cd/ui/cd_track_view.h"
#include "songsmith/cd/ui/edit_cd_tag_dlg.h"
#include "songsmith/cd/ui/edit_missing_tag_dlg.h"
#include "songsmith/base/ui/event_hook.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/cd/cd_audio_device.h"
#include "songsmith/cd/cd_disc_tag_page.h"
#include "songsmith/cd/cd_lookup_answers.h"
#include "songsmith/cd/cd_menu_states.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/play_source.h"
#include "songsmith/player/song_player.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/cd/ui/rip_error_dialog.h"
#include "songsmith/cd/ui/select_disc_dialog.h"
#include "utilities/file_system.h"

namespace {

// Where the controls sit: a row of buttons under the title strip, the
// status text under them, and the list filling the rest.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 24;
constexpr int kGap = 6;
constexpr int kStatusHeight = 20;

// The pages that exist, to tell whether another one rips (main thread).
std::vector<CCDTab*>& LivePages() {
    // A function-local static, so the list exists before the first page needs it. Each page adds
    // itself in its constructor and removes itself in its destructor.
    static std::vector<CCDTab*> pages;
    return pages;
}

}  // namespace

// `RipPartners` and `PlaybackPartners` run inside the initializer list, but their lambdas read
// `hooks` and `prefs_` only when called. Settings made after construction therefore still take
// effect. A null drive gives playback an empty label.
CCDTab::CCDTab(PLATTER_CDevice* drive, CPreferences* prefs)
    : disc_(drive),
      lookup_(disc_, prefs, *this),
      playback_(disc_, drive == nullptr ? std::string() : CdDriveLabel(drive->driveText), PlaybackPartners(), *this),
      prefs_(prefs),
      ripControl_(RipPartners(), *this) {
    LivePages().push_back(this);
    CCdAudioDevice::AddDrive(drive);
    // `PlayOrStop` and `OnRip` call through these hooks, so whoever replaces a hook changes what a
    // click or command does.
    hooks.playOrStop = [this](int row) { playback_.PlayOrStop(row); };
    disc_.stopPlayback = [this] { StopPlaying(); };
    disc_.lookUpTitles = [this](bool forced) { return lookup_.Decide(forced); };
    hooks.rip = [this](int row) { ripControl_.Command(row); };
}

// Artist and album are taken only when the dialog returns 1; in any other case the returned texts
// stay default-constructed.
TCdTypedTexts CCDTab::FillMissingTags(TITLEFETCH_TRResult& record) {
    // Filled in here, the record is not sent back to the database.
    CEditMissingTagDlg dialog(&record, false);
    TCdTypedTexts typed;
    if (dialog.Create(Window()) == 1) {
        typed.artist = dialog.Artist();
        typed.album = dialog.Album();
    }
    return typed;
}

TCdRipPartners CCDTab::RipPartners() {
    TCdRipPartners partners{disc_, prefs_};
    // Uses the hook when one is set and otherwise asks the file system for free space. A missing
    // delete hook makes deletion do nothing.
    partners.freeKb = [this](const char* folder) { return hooks.freeKb ? hooks.freeKb(folder) : GetKBFree(folder); };
    partners.deleteLibrarySong = [this](const char* path) {
        if (hooks.deleteLibrarySong) hooks.deleteLibrarySong(path);
    };
    partners.ripServices = [this] { return hooks.ripServices; };
    return partners;
}

// Sets only the flag, under the page lock, leaving out the playback, timer, cursor and refresh
// work that `SetRipping` does.
void CCDTab::MarkRipping(bool ripping) {
    Lock();
    ripping_.store(ripping);
    Unlock();
}

// On top of `SetRipping`, greys the add-to-session box for the length of the rip.
void CCDTab::ShowRipping(bool ripping) {
    SetRipping(ripping);
    if (addToSession_ != nullptr) addToSession_->setEnabled(!ripping);
}

void CCDTab::ShowRipError(const std::string& text, std::int32_t code) {
    CRipErrorDlg dialog;
    dialog.DoModal(Window(), text.c_str(), code);
}

CCDTab::~CCDTab() {
    // A rip still running ends with its worker joined and its half file
    // gone; the page shows nothing more.
    ripControl_.Stop(false);
    // The lookup's threads and the CD audio device's are joined first; what
    // they posted is freed with the page's queued messages.
    lookup_.Stop();
    // The player lets go of this page's playback before playback is closed, so the player holds no
    // pointer to a closed object.
    if (CSongPlayer* player = CdPagePlayer()) player->RemoveCDPage(&playback_);
    playback_.Close();
    CCdAudioDevice::RemoveDrive(Drive());
    if (discTimer_ != nullptr) discTimer_->stop();
    // Once removed, `GetRippingPage` and `OtherPageRipping` no longer see this page.
    auto& pages = LivePages();
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
    // A late change notice must not call `Refresh` on a page that is being torn down.
    disc_.changed = nullptr;
    // The window's list draws the rows: it goes before them.
    Lock();
    Unlock();
    // Deleting the page widget also deletes its Qt children: the list, timer, hooks and message
    // receiver.
    delete window_.data();
}

TCdPlaybackPartners CCDTab::PlaybackPartners() {
    TCdPlaybackPartners partners;
    partners.setPlaySource = SetPlaySource;
    partners.playCdTrack = [](int row, const char* drive) {
        CSongPlayer* player = CdPagePlayer();
        // Without a player, nothing plays and 0 is returned.
        return player != nullptr ? player->PlayCDTrack(row, drive, 0) : 0;
    };
    partners.stopPlayer = [this] { StopPlaying(); };
    partners.waveDevice = [this] {
        return prefs_ != nullptr ? static_cast<std::uint32_t>(prefs_->MixerDeviceID) : 0u;
    };
    return partners;
}

// Does nothing before the window exists. Qt's override cursors stack, so every call with `on` true
// needs a later call with false. The app's wait cursor is preferred over Qt's.
void CCDTab::ShowBusy(bool on) {
    if (window_ == nullptr) return;
    const CAppResources* resources = AppResources();
    if (!on)
        QApplication::restoreOverrideCursor();
    else if (resources != nullptr)
        QApplication::setOverrideCursor(resources->WaitCursor());
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

// The device's thread and the player's worker reach the page through its
// messages only.
void CCDTab::PostPlayNotice(int code) {
    // `receiverId_` is atomic because `BuildWindow` fills it on the main thread while device and
    // player threads read it. The notice's code rides in `wParam` to `playback_.OnNotify`.
    PostAppMessage(receiverId_.load(), TAppMessage{MM_MCINOTIFY, static_cast<std::uintptr_t>(code), 0, nullptr});
}

// `OnCommand` turns `kCdStopTrackCommand` into `playback_.OnStop` on the page's thread.
void CCDTab::PostStop() {
    PostAppMessage(receiverId_.load(),
                   TAppMessage{WM_COMMAND, static_cast<std::uintptr_t>(kCdStopTrackCommand), 0, nullptr});
}

// Does nothing until `BuildWindow` has made the timer.
void CCDTab::RunDiscTimer(bool run) {
    if (discTimer_ == nullptr) return;
    // A rip keeps the timer stopped until it ends.
    if (run && !IsRipping())
        discTimer_->start();
    else if (!run)
        discTimer_->stop();
}

void CCDTab::StopPlaying() {
    CSongPlayer* player = CdPagePlayer();
    // The player is asked to stop only when the page it is playing is this one.
    if (player != nullptr && player->GetCDTab() == &playback_) player->Stop();
    // Without the player (or after it let go of the page) the page stops
    // its own track.
    if (playback_.Playing() || disc_.PlayingIndex() >= 0) playback_.OnStop();
}

std::string CCDTab::Label() const {
    return Drive() == nullptr ? std::string() : CdDriveLabel(Drive()->driveText);
}

// The play image's width sets the size of the play zone in `CdRowZone`.
int CCDTab::PlayImageWidth() { return CdRowImage(false).width(); }

bool CCDTab::Create(QWidget* parent, int x, int y, int width, int height) {
    Log("CCDTab::Create - Creating super class");
    // Nothing below runs if the window cannot be built.
    if (!CreatePage(parent, [this](QWidget* owner) { return BuildWindow(owner); }, x, y, width, height))
        return false;
    // Opening: the message rows until a disc is read.
    disc_.changed = [this] { Refresh(); };
    disc_.ShowMessageRows("CDTab_InsertCD");
    if (CSongPlayer* player = CdPagePlayer()) player->AddCDPage(&playback_);
    // Greys or enables the controls and starts the disc timer if the page is free.
    OnSetFocus();
    return true;
}

QWidget* CCDTab::BuildWindow(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->resize(kTemplateWidth, kTemplateHeight);
    page->setAutoFillBackground(true);

    strip_ = MakePageStrip(page, QString::fromStdString(FormatKeyedText("CDTab_Title", {Label().c_str()})), kTemplateWidth);

    // Controls stack down from the strip. For a strip h pixels high: buttons at h+6, the check box
    // at h+36, the status line at h+66 and the list at h+92.
    const int buttonsTop = strip_->height() + kGap;
    lookUp_ = new QPushButton(ProgString("CDTab_LookUp"), page);
    // Each control is named by its id in decimal.
    lookUp_->setObjectName(QString::number(kCdLookUpId));
    lookUp_->setGeometry(kMargin, buttonsTop, kButtonWidth, kButtonHeight);
    rip_ = new QPushButton(ProgString("CDTab_RipTracks"), page);
    rip_->setObjectName(QString::number(kCdRipId));
    rip_->setGeometry(kMargin + kButtonWidth + kGap, buttonsTop, kButtonWidth, kButtonHeight);
    addToSession_ = new QCheckBox(ProgString("CDTab_AddSelected"), page);
    addToSession_->setObjectName(QString::number(kCdAddToSessionId));
    addToSession_->setGeometry(kMargin, buttonsTop + kButtonHeight + kGap, kTemplateWidth - 2 * kMargin,
                               kButtonHeight);
    // Only a starting value; `Refresh` sets it from `disc_.AddToSession()`.
    addToSession_->setChecked(true);

    const int statusTop = addToSession_->y() + kButtonHeight + kGap;
    status_ = new QLabel(page);
    status_->setObjectName(QString::number(kCdStatusId));
    status_->setGeometry(kMargin, statusTop, kTemplateWidth - 2 * kMargin, kStatusHeight);

    model_ = new CCdRowsModel(disc_, page);
    // The delegate asks the page whether it rips each time it needs to know.
    delegate_ = new CCdRowDelegate(disc_, [this] { return IsRipping(); }, page);
    list_ = new QTableView(page);
    list_->setObjectName(QString::number(kCdListId));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    // Marks live in the rows, not in Qt's selection, so the view selects nothing and edits
    // nothing.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the delegate's fixed height, measured with an empty option and index.
    list_->verticalHeader()->setDefaultSectionSize(delegate_->sizeHint(QStyleOptionViewItem(), QModelIndex()).height());
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->setStretchLastSection(false);
    for (int column = 0; column < kCdColumnCount; ++column)
        list_->horizontalHeader()->resizeSection(column, CdColumnDefaultWidth(column));
    const int listTop = statusTop + kStatusHeight + kGap;
    list_->setGeometry(kMargin, listTop, kTemplateWidth - 2 * kMargin, kTemplateHeight - listTop - kMargin * 2);
    // Needed so moves arrive with no button held, which keeps the hover zone and cursor current.
    list_->viewport()->setMouseTracking(true);

    QObject::connect(list_->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, list_,
                     [this](int column) { RestoreColumnWidth(column); });
    // Presses are swallowed so the table view adds no behaviour of its own. The double-click event
    // is swallowed too, so the second click of a double click doesn't act again.
    new CEventHook(list_->viewport(), [this](QEvent* event) {
        auto row = [this](const QMouseEvent* mouse) { return list_->rowAt(mouse->position().toPoint().y()); };
        switch (event->type()) {
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                TrackMouse(row(mouse), mouse->position().toPoint().x());
                return false;
            }
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton)
                    OnListLeftClick(row(mouse), mouse->position().toPoint().x());
                else if (mouse->button() == Qt::RightButton)
                    OnListRightClick(row(mouse), mouse->globalPosition().toPoint());
                return true;
            }
            case QEvent::MouseButtonDblClick:
                return true;
            default:
                return false;
        }
    });
    // Return or Enter on the list acts like the Rip button. The command is posted, so it runs
    // after the key event ends.
    new CEventHook(list_, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        PostCommand(kCdRipId);
        return true;
    });
    // Clicks on the page outside the list also bring up the menu, but not while any page rips.
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(page, &QWidget::customContextMenuRequested, page, [this, page](const QPoint& at) {
        if (GetRippingPage() != nullptr) return;
        MakeContextMenu()->exec(page->mapToGlobal(at));
    });

    QObject::connect(lookUp_, &QPushButton::clicked, page, [this] { OnCommand(kCdLookUpId); });
    QObject::connect(rip_, &QPushButton::clicked, page, [this] { OnCommand(kCdRipId); });
    QObject::connect(addToSession_, &QCheckBox::clicked, page, [this] { OnCommand(kCdAddToSessionId); });

    // The timer is made stopped; `OnSetFocus` and `RunDiscTimer` start it.
    discTimer_ = new QTimer(page);
    discTimer_->setObjectName(QString::number(kCdDiscTimerId));
    discTimer_->setInterval(kDiscTimerMs);
    QObject::connect(discTimer_, &QTimer::timeout, page, [this] { DiscTimerTick(); });

    // The tab pane sizes the page; the controls follow.
    new CEventHook(page, [this, page](QEvent* event) {
        if (event->type() == QEvent::Resize) LayOutControls(page->width(), page->height());
        return false;
    });
    // The receiver is parented to the page, and its id is published atomically for other threads.
    receiver_ = new CAppMessageReceiver([this](TAppMessage& message) { return OnMessage(message); }, page);
    receiverId_.store(receiver_->Id());
    return page;
}

CCDTab* CCDTab::GetRippingPage() {
    // The first live page that rips, or null when none does.
    for (CCDTab* page : LivePages())
        if (page->IsRipping()) return page;
    return nullptr;
}

bool CCDTab::AddTab(QTabWidget* tabs, const char* captionKey, int kind) {
    if (!CTabPage::AddTab(tabs, captionKey, kind)) return false;
    const QString caption = QString::fromStdString(FormatKeyedText(captionKey, {Label().c_str()}));
    // The caption gets the drive's label and is cut to `kTabCaptionMax` characters.
    tabs->setTabText(tabs->indexOf(window_), caption.left(kTabCaptionMax));
    return true;
}

void CCDTab::Reposition(int x, int y, int width, int height) {
    CTabPage::Reposition(x, y, width, height);
    LayOutControls(width, height);
}

// Only sizes change, and each is clamped at 0. A page 400 pixels wide gives the list, status line
// and check box a width of 386.
void CCDTab::LayOutControls(int width, int height) {
    if (list_ == nullptr) return;
    list_->setGeometry(list_->x(), list_->y(), std::max(0, width - 2 * kMargin),
                       std::max(0, height - list_->y() - 2 * kMargin));
    status_->resize(std::max(0, width - 2 * kMargin), status_->height());
    addToSession_->resize(std::max(0, width - 2 * kMargin), addToSession_->height());
    strip_->resize(width, strip_->height());
}

void CCDTab::Show(bool show) {
    CTabPage::Show(show);
    if (show)
        OnSetFocus();
    else
        OnKillFocus();
}

void CCDTab::OnSetFocus() {
    if (window_ == nullptr) return;
    // While another page rips, this page greys its list and status line and cannot rip. Ripping
    // also needs tracks to rip and a drive that is not in a burn step.
    const bool other = OtherPageRipping();
    list_->setEnabled(!other);
    status_->setEnabled(!other);
    disc_.SetRipEnabled(disc_.HasTracksToRip() && !other && !IsBurnStepState(CurrentDriveState()));
    const bool free = !other && !IsRipping();
    disc_.EnableLookUp(free);
    addToSession_->setEnabled(free);
    // Busy: the timer must not poll the drive, and nothing more is done.
    if (!free) {
        discTimer_->stop();
        return;
    }
    // A running timer or a playing track means the page is already following the disc.
    if (discTimer_->isActive() || disc_.PlayingIndex() >= 0) return;
    // A disc swapped while another page showed is read as a new disc now,
    // whether or not titles are looked up by themselves.
    const bool swapped = shownBefore_ && disc_.FollowSwap();
    if (!swapped && disc_.State() == kCdStateAudioCd) disc_.EnableLookUp(true);
    shownBefore_ = true;
    discTimer_->start();
}

void CCDTab::OnKillFocus() {
    if (discTimer_ != nullptr) discTimer_->stop();
}

bool CCDTab::OtherPageRipping() const {
    return std::any_of(LivePages().begin(), LivePages().end(),
                       [this](const CCDTab* page) { return page != this && page->IsRipping(); });
}

// The flag is set under the lock that the destructor waits on. Starting a rip stops playback and
// the timer. Ending one restarts nothing, which is left to `RunDiscTimer` or `OnSetFocus`.
void CCDTab::SetRipping(bool ripping) {
    Lock();
    ripping_.store(ripping);
    Unlock();
    // The rip reads the drive; the timer and playback leave it alone
    // meanwhile.
    if (ripping) StopPlaying();
    if (ripping && discTimer_ != nullptr) discTimer_->stop();
    const CAppResources* resources = AppResources();
    if (window_ != nullptr && resources != nullptr) {
        if (ripping)
            window_->setCursor(resources->WaitCursor());
        else
            window_->unsetCursor();
    }
    // Updates the Rip button, which reads Stop Rip during a rip.
    Refresh();
}

void CCDTab::DiscTimerTick() {
    // Ticks are ignored while the page is hidden.
    if (window_ == nullptr || !window_->isVisible()) return;
    disc_.Tick(CurrentDriveState());
}

bool CCDTab::DiscTimerRunning() const { return discTimer_ != nullptr && discTimer_->isActive(); }

void CCDTab::Refresh() {
    if (list_ == nullptr) return;
    disc_.FillEmptyTitles();
    model_->Reload();
    // Cleared first so the message rows' spans don't stay on track rows after a disc is read.
    list_->clearSpans();
    if (disc_.ShowsMessageRows())
        for (int row = 0; row < kCdMessageRows; ++row) list_->setSpan(row, 0, 1, kCdColumnCount);
    status_->setText(QString::fromStdString(disc_.StatusText()));
    lookUp_->setEnabled(disc_.LookUpEnabled());
    rip_->setEnabled(disc_.RipEnabled());
    rip_->setText(ProgString(IsRipping() ? "CDTab_StopRip" : "CDTab_RipTracks"));
    addToSession_->setChecked(disc_.AddToSession());
    list_->viewport()->update();
}

void CCDTab::RestoreColumnWidth(int column) {
    // An out-of-range column from the header becomes the nearest real one.
    const int clamped = std::clamp(column, 0, kCdColumnCount - 1);
    list_->horizontalHeader()->resizeSection(clamped, CdColumnDefaultWidth(clamped));
}

void CCDTab::TrackMouse(int row, int x) {
    hoverRow_ = row;
    // The zone is worked out only over an existing row, counted from the row start by adding the
    // scroll offset.
    hoverZone_ = row >= 0 && disc_.Row(row) != nullptr
                     ? CdRowZone(x, list_->horizontalScrollBar()->value(), PlayImageWidth())
                     : kCdZoneNone;
    const CAppResources* resources = AppResources();
    if (resources == nullptr) return;
    if (IsRipping())
        list_->viewport()->setCursor(resources->WaitCursor());
    else if (hoverZone_ == kCdZonePlay)
        list_->viewport()->setCursor(
            resources->Cursor(hoverRow_ == disc_.PlayingIndex() ? kCursorStopSong : kCursorPlaySong));
    else
        list_->viewport()->unsetCursor();
}

void CCDTab::OnListLeftClick(int row, int x) {
    // The view is updated first so the click acts on the zone under the pointer.
    if (IsRipping()) return;
    TrackMouse(row, x);
    if (disc_.Row(row) == nullptr) return;
    disc_.SetCurrentRow(row);
    // A click on the play button plays or stops and leaves the mark alone.
    if (hoverZone_ == kCdZonePlay) {
        PlayOrStop(row);
        Refresh();
        return;
    }
    const TCDTrackRow* target = disc_.Row(row);
    // A click anywhere else on the row flips its mark.
    disc_.OnSelect(row, target->marked == 0);
}

void CCDTab::OnListRightClick(int row, const QPoint& globalPos) {
    if (IsRipping() || disc_.RowCount() == 0) return;
    hoverRow_ = row;
    // A click below the last row clears the current row, so the row items come up greyed.
    disc_.SetCurrentRow(disc_.Row(row) != nullptr ? row : -1);
    Refresh();
    MakeContextMenu()->exec(globalPos);
}

// Each item gets its text and grey state from `UpdateMenuItem`. The caller runs the menu, and the
// `unique_ptr` frees it at the end of that statement.
std::unique_ptr<QMenu> CCDTab::MakeContextMenu() {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QString::number(kCdContextMenuId));
    constexpr int kItems[] = {cmd::kCdPlay, cmd::kRip, cmd::kCdSelectOne, cmd::kCdSelectAll, cmd::kCdEditTag,
                              cmd::kCdClearAll};
    for (const int command : kItems) {
        QAction* item = menu->addAction(QString());
        item->setData(command);
        UpdateMenuItem(item);
        QObject::connect(item, &QAction::triggered, menu.get(), [this, command] {
            // The Rip item works as the Rip button.
            PostCommand(command == cmd::kRip ? kCdRipId : command);
        });
    }
    return menu;
}

void CCDTab::UpdateMenuItem(QAction* item) {
    if (item == nullptr) return;
    TCdMenuFacts facts;
    // Gathers the page's facts, and `CdMenuItemState` decides from them.
    const TCDTrackRow* current = disc_.Row(disc_.CurrentRow());
    facts.hasCurrentRow = current != nullptr;
    facts.currentMarked = current != nullptr && current->marked != 0;
    facts.currentPlaying = current != nullptr && disc_.CurrentRow() == disc_.PlayingIndex();
    facts.ripping = IsRipping();
    facts.anyToRip = disc_.HasTracksToRip();
    facts.anyRows = disc_.RowCount() > 0;
    facts.anyMarked = disc_.AnyMarked();
    facts.anyRipped = disc_.AnyRipped();
    facts.lookUpEnabled = lookUp_ != nullptr && lookUp_->isEnabled();
    facts.driveState = CurrentDriveState();
    const TCdMenuItemState state = CdMenuItemState(item->data().toInt(), facts);
    // An unknown command leaves the item untouched, and a null key leaves the text unchanged.
    if (!state.known) return;
    if (state.key != nullptr) item->setText(ProgString(state.key));
    item->setEnabled(!state.grey);
}

void CCDTab::SetSongPlayState(const char* path, bool playing) {
    disc_.SetSongPlayState(path, playing);
}

// Returns 1 for a command it handles and 0 for any other. Button ids and menu commands with the
// same meaning share a case.
std::intptr_t CCDTab::OnCommand(int id) {
    switch (id) {
        case kCdLookUpId:
        case cmd::kCdLookup:
            lookup_.ClearResult();
            // The button stays greyed until the lookup's outcome enables it again; `true` forces a
            // fresh request.
            disc_.EnableLookUp(false);
            disc_.GetRDBID(true);
            return 1;
        case kCdAddToSessionId:
            disc_.ToggleAddToSession();
            return 1;
        case kCdRipId:
        case cmd::kRip:
            // Row -1 is passed for the whole disc.
            OnRip(-1);
            return 1;
        case cmd::kCdSelectOne:
            disc_.FlipCurrentMark();
            return 1;
        case cmd::kCdEditTag:
            OnEdit(disc_.CurrentRow());
            return 1;
        case cmd::kCdPlay:
            PlayOrStop(disc_.CurrentRow());
            return 1;
        case kCdStopTrackCommand:
            playback_.OnStop();
            return 1;
        case cmd::kCdSelectAll:
            disc_.SelectOrDeselectAll();
            return 1;
        case cmd::kCdClearAll:
            disc_.ClearRipped();
            return 1;
        default:
            return 0;
    }
}

void CCDTab::PostCommand(int id) {
    // Commands posted before `BuildWindow` has made the receiver are dropped.
    if (receiver_ == nullptr) return;
    PostAppMessage(receiver_->Id(), TAppMessage{WM_COMMAND, static_cast<std::uintptr_t>(id), 0, nullptr});
}

std::intptr_t CCDTab::OnMessage(TAppMessage& message) {
    // Commands come first, then rip messages, then the player's notices. Whatever remains goes to
    // the lookup, whose answer is returned.
    if (message.number == WM_COMMAND) return OnCommand(static_cast<int>(message.wParam));
    if (ripControl_.OnMessage(message) != 0) return 1;
    if (message.number == MM_MCINOTIFY) {
        playback_.OnNotify(static_cast<int>(message.wParam));
        return 1;
    }
    return lookup_.OnMessage(message);
}

void CCDTab::PlayOrStop(int row) {
    if (hooks.playOrStop) hooks.playOrStop(row);
}

void CCDTab::OnEdit(int row) { lookup_.OnEdit(row); }

// Returns true when the dialog closes with 1 (Save).
bool CCDTab::EditTrackTags(int row) {
    // The dialog edits copies; the rows it hands back on Save are redrawn
    // through the disc's change notice.
    CCdDiscTagPage tags(disc_, Label());
    CEditCDTagDlg dialog(tags, row);
    return dialog.DoModal(Window()) == 1;
}

int CCDTab::SelectDisc(const MvList<TITLEFETCH_TQResult*>& matches, TITLEFETCH_TQResult& chosen) {
    CSelectDiscDlg dialog;
    const int result = dialog.DoModal(window_, matches);
    // `chosen` takes the dialog's choice whatever the result, so callers must check the returned
    // value.
    chosen = dialog.ChosenMatch();
    return result;
}

void CCDTab::OnRip(int row) {
    // Does nothing while the rip hook is unset.
    if (hooks.rip) hooks.rip(row);
}
