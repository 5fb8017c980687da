/*
 * Builds and runs the Remote Database page of the preferences dialog. The page has a lookup check
 * box, a list of the stored CDDB sites, an update button, and labels for the selected site's
 * description and location. OnInitDialog makes sure a site exists, lays out the controls, fills
 * the list from Prefs().Sites and selects the row ChosenSiteIndex picks for CDDBSite. Selection
 * changes come back as kCommand messages through DlgProc to OnCommand, which refreshes the labels.
 * OnUpdate writes a fetched site list into the preferences at once, while Apply writes only the
 * check box and the selected host.
 */
#include "songsmith/prefs/ui/remote_db_prefs_page.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/message_box.h"
#include "songsmith/prefs/cddb_sites.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/base/ui/list_box_rows.h"
#include "songsmith/prefs/ui/prefs_page_owner.h"
#include "songsmith/base/ui/prog_string.h"
#include "titlefetch/titlefetch.h"

namespace {

// Notification of a list whose selection changed, as list boxes send it.
constexpr int kSelectionChanged = 1;

// Layout of the page's controls (the page is 372 by 272 pixels).
constexpr int kLeft = 8;
constexpr int kWidth = 356;
constexpr int kRowHeight = 22;
constexpr int kListTop = 50;
constexpr int kListWidth = 236;
constexpr int kListHeight = 130;
constexpr int kButtonLeft = kLeft + kListWidth + 8;
// The button starts after the list plus an 8-pixel gap and runs to the right margin: left 8+236+8
// = 252, width 8+356-252 = 112.
constexpr int kButtonWidth = kLeft + kWidth - kButtonLeft;
// Captions take the space from 8 to 96, so each is 88 wide; value labels start at 96 and run to
// the right margin, 268 wide.
constexpr int kValueLeft = 96;
constexpr int kDescriptionTop = 192;
constexpr int kLocationTop = 232;

// The index of the site a row shows.
constexpr int kSiteIndexRole = Qt::UserRole;

// Names the label with the decimal text of id, the way every control on this page is named, so a
// control can be found by its identifier.
QLabel* AddText(QWidget* window, int id, const QString& text, int left, int top, int width,
                int height) {
    auto* label = new QLabel(text, window);
    label->setObjectName(QString::number(id));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(left, top, width, height);
    return label;
}

}  // namespace

// Reached through the owner's context on every call rather than kept by the page, so reads and
// writes all land in the context's preferences.
CPreferences& CRemoteDBPrefsPage::Prefs() const {
    return Owner().Context().prefs;
}

void CRemoteDBPrefsPage::OnInitDialog(QWidget* window) {
    CPrefsPage::OnInitDialog(window);
    CPreferences& prefs = Prefs();
    // Some site is always there to choose.
    if (prefs.Sites.count <= 0) prefs.AddSite(MakeDefaultSite());
    // The controls must exist before FillSites and ShowSelectedSite write into them; the box is
    // then ticked for any nonzero CDDBAutoRetr.
    CreateControls(window);
    FillSites();
    ShowSelectedSite();
    autoLookup_->setChecked(prefs.CDDBAutoRetr != 0);
}

void CRemoteDBPrefsPage::CreateControls(QWidget* window) {
    autoLookup_ = new QCheckBox(ProgString("PREFD_Auto"), window);
    autoLookup_->setObjectName(QString::number(kAutoLookup));
    autoLookup_->setGeometry(kLeft, 4, std::min(autoLookup_->sizeHint().width(), kWidth),
                             kRowHeight);
    AddText(window, kListText, ProgString("PREFD_List"), kLeft, kListTop - 20, kWidth, 18);
    sites_ = new QListWidget(window);
    sites_->setObjectName(QString::number(kSiteList));
    sites_->setSelectionMode(QAbstractItemView::SingleSelection);
    sites_->setGeometry(kLeft, kListTop, kListWidth, kListHeight);
    // A selection change takes the same route as a button click, as a kCommand of kSiteList
    // through DlgProc; FillSites blocks this signal while it rebuilds.
    QObject::connect(sites_, &QListWidget::itemSelectionChanged, window, [this] {
        DlgProc(Window(), TPageMessage{EPageMessage::kCommand, kSiteList, kSelectionChanged});
    });
    update_ = new QPushButton(QStringLiteral("Update site list"), window);
    update_->setObjectName(QString::number(kUpdate));
    update_->setGeometry(kButtonLeft, kListTop, kButtonWidth, kRowHeight + 2);
    // Without the program's title lookup there is nothing to fetch with.
    update_->setEnabled(Owner().Context().titlefetch != nullptr);
    ForwardClicks(update_, kUpdate);

    AddText(window, kDescriptionText, ProgString("PREFD_Desc"), kLeft, kDescriptionTop,
            kValueLeft - kLeft, 18);
    // Two 18-pixel rows tall with word wrap, where the location below gets a single row.
    description_ = AddText(window, kDescription, {}, kValueLeft, kDescriptionTop,
                           kLeft + kWidth - kValueLeft, 36);
    description_->setWordWrap(true);
    AddText(window, kLocationText, ProgString("PREFD_Loc"), kLeft, kLocationTop, kValueLeft - kLeft,
            18);
    location_ =
        AddText(window, kLocation, {}, kValueLeft, kLocationTop, kLeft + kWidth - kValueLeft, 18);
}

void CRemoteDBPrefsPage::FillSites() {
    const CPreferences& prefs = Prefs();
    // Refilling must not show a half-made list as a selection change.
    const QSignalBlocker quiet(sites_);
    sites_->clear();
    // Each row keeps its index into Sites under kSiteIndexRole, which SelectedSite maps back to
    // the record; a null site shows as an empty host.
    for (int i = 0; i < prefs.Sites.count; ++i) {
        const TITLEFETCH_TSite* site = prefs.Sites.items[i];
        auto* row =
            new QListWidgetItem(QString::fromUtf8(site != nullptr ? site->host : ""), sites_);
        row->setData(kSiteIndexRole, i);
    }
    // The selection is made while signals are still blocked, so no command is sent; callers follow
    // with ShowSelectedSite themselves.
    SelectRow(sites_, ChosenSiteIndex(prefs.Sites, prefs.CDDBSite));
}

TITLEFETCH_TSite* CRemoteDBPrefsPage::SelectedSite() const {
    const int row = SelectedRow(sites_);
    if (row < 0) return nullptr;
    const MvList<TITLEFETCH_TSite*>& stored = Prefs().Sites;
    const int index = sites_->item(row)->data(kSiteIndexRole).toInt();
    // The stored index is checked against the current count, so an out-of-range index yields null
    // instead of a record.
    return index >= 0 && index < stored.count ? stored.items[index] : nullptr;
}

void CRemoteDBPrefsPage::ShowSelectedSite() {
    TITLEFETCH_TSite* site = SelectedSite();
    // With nothing selected, both labels are emptied; Apply then leaves CDDBSite as it was.
    if (site == nullptr) {
        description_->clear();
        location_->clear();
        return;
    }
    description_->setText(QString::fromUtf8(site->description));
    // SiteLocationText takes the site by non-const reference; the tests show it filling an empty
    // location from the coordinates into the record itself.
    location_->setText(QString::fromUtf8(SiteLocationText(*site)));
}

void CRemoteDBPrefsPage::OnCommand(QWidget*, int control, int) {
    // The notification code is not looked at, so any command from the list refreshes the labels.
    if (control == kSiteList) ShowSelectedSite();
    if (control == kUpdate) OnUpdate();
}

void CRemoteDBPrefsPage::OnUpdate() {
    TITLEFETCH_CTitlefetch* titlefetch = Owner().Context().titlefetch;
    if (titlefetch == nullptr) return;
    // The server may take seconds to answer; the dialog keeps answering the
    // user meanwhile, and the button waits for the answer.
    update_->setEnabled(false);
    MvList<TITLEFETCH_TSite*> fetched;
    {
        QEventLoop waiting;
        // The worker fills fetched, then queues quit on the loop; a queued quit is handled only
        // once exec is running, so the loop cannot miss it even if the fetch ends first.
        std::thread fetch([&] {
            titlefetch->GetSiteList(fetched);
            QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
        });
        waiting.exec();
        // Joining after the loop ends guarantees the worker has finished with fetched before it is
        // read below.
        fetch.join();
    }
    // TakeFetchedSites decides whether the fetched list replaces Prefs().Sites; on false (an HTTP
    // or CDDB error, an empty list or a refused connection in the tests) the stored sites stay.
    const bool updated = TakeFetchedSites(*titlefetch, fetched, Prefs());
    update_->setEnabled(true);
    // The list as on opening; the lookup box keeps what the user made it.
    FillSites();
    ShowSelectedSite();
    // The warning is raised only while the page is still shown.
    if (!updated && Window() != nullptr && Window()->isVisible())
        ShowMessageKey(Window(), "PREFD_UpdateFailed", MB_OK | MB_ICONWARNING);
}

bool CRemoteDBPrefsPage::Apply() {
    const TPrefsContext& context = Owner().Context();
    CPreferences& prefs = context.prefs;
    prefs.CDDBAutoRetr = autoLookup_->isChecked() ? 1 : 0;
    // With no row selected, the stored host is left unchanged.
    if (const TITLEFETCH_TSite* site = SelectedSite()) {
        const char* host = site->host;
        std::memset(prefs.CDDBSite, 0, sizeof prefs.CDDBSite);
        // Copying at most one byte fewer than the field holds, after zeroing it, keeps the stored
        // host terminated; a longer host is cut short.
        std::memcpy(prefs.CDDBSite, host, strnlen(host, sizeof prefs.CDDBSite - 1));
    }
    // Runs on each Apply, whether or not a site was selected or the host changed.
    if (context.siteApplied) context.siteApplied();
    return true;
}

void CRemoteDBPrefsPage::Show(bool show) {
    // The title is set before the base shows the page, as the base requires.
    if (show) Owner().SetTitle(QStringLiteral("Remote Database Preferences"));
    CPrefsPage::Show(show);
}
