/*
 * Builds the tab pane and its pages, and answers lookups on them. Create makes a hidden widget
 * holding a tab control with its tabs along the bottom, then CreatePages adds the Find page, the
 * Library page and a CD page for each drive. A page is kept in pages_ only when its own Create
 * succeeds, so pages_ follows the tab order. From then on, a change of tab goes through
 * OnSelectionChanged, which shows one page, records its index as "CurrentTab" and reports the page
 * through pageChanged_. The lookups scan pages_ by each page's Kind, so they reflect whichever
 * pages were actually created.
 */
#include "songsmith/app/ui/find_container_window.h"

#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

#include "filekit/log.h"
#include "platter/platter.h"
#include "songsmith/base/library_links.h"
#include "songsmith/cd/ui/cd_tab.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/find/ui/find_tab.h"
#include "songsmith/library/ui/library_tab.h"

namespace {

// Size of a tab image.
constexpr int kTabImageWidth = 20;
constexpr int kTabImageHeight = 16;

}  // namespace

CFindContainerWindow::CFindContainerWindow(CPreferences& prefs, PLATTER_CPlatter& platter,
                                           const TLibraryPartners& library,
                                           std::function<void(CTabPage*)> pageChanged)
    : prefs_(prefs), platter_(platter), library_(library), pageChanged_(std::move(pageChanged)) {}

CFindContainerWindow::~CFindContainerWindow() {
    // The pages' windows go with their objects, before the pane's; the tab
    // control must not report the selections that their removal makes.
    if (tabs_ != nullptr) tabs_->blockSignals(true);
    pages_.clear();
    // The pane's widget goes last; when Qt has already destroyed it with its parent, the QPointer
    // reads null and the delete does nothing.
    delete window_.data();
}

// The order matters: the minimum size is read from the Find page, so it can only be set after
// CreatePages, and "CurrentTab" can only be checked against the page count once the pages exist.
bool CFindContainerWindow::Create(QWidget* parent, int x, int y, int width, int height) {
    Log("CFindContainerWindow::WM_CREATE - Creating window");
    window_ = new QWidget(parent);
    window_->hide();
    window_->setGeometry(x, y, width, height);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(window_);
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setIconSize(QSize(kTabImageWidth, kTabImageHeight));
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_);
    Log("CFindContainerWindow::WM_CREATE - Window created ok");

    // Until the first library import was made, the Library page comes first.
    if (prefs_.ImportInitial == 0) prefs_.CurrentTab = 1;
    CreatePages();
    window_->setMinimumSize(GetMinWidth(), GetMinHeight());

    LogFmt("CFindContainerWindow::WM_CREATE - Setting initial tab to %d", prefs_.CurrentTab);
    // A saved index past the last tab (a drive that went) selects the first.
    if (prefs_.CurrentTab < 0 || prefs_.CurrentTab >= static_cast<int>(pages_.size())) {
        // For example, with Find, Library and one CD page (three pages), a saved 3 or 4 becomes 0,
        // as does any negative value.
        prefs_.CurrentTab = 0;
    }
    tabs_->setCurrentIndex(prefs_.CurrentTab);
    // The handler is connected only after the first index is set, so the initial selection does
    // not reach OnSelectionChanged. The tab control is the context object, so the connection ends
    // with it.
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_,
                     [this](int index) { OnSelectionChanged(index); });
    // The initial page is reported once, here; it is null when no page could be made.
    if (pageChanged_) pageChanged_(GetCurrentPage());
    return true;
}

// Each page is made at the size the tab control has at this moment.
void CFindContainerWindow::CreatePages() {
    const QRect area = tabs_->rect();
    auto add = [&](std::unique_ptr<CTabPage> page, const char* captionKey, int kind,
                   auto&& create) {
        // When a page's Create fails, the page is destroyed at the end of this call and gets no
        // tab, so every later page moves one place to the left.
        if (!create(page.get())) return;
        page->AddTab(tabs_, captionKey, kind);
        pages_.push_back(std::move(page));
    };
    add(std::make_unique<CFindTab>(&prefs_), "FindTab_Title", kTabKindFind, [&](CTabPage* page) {
        // The song store the page searches, which it prepares as it is made.
        auto* find = static_cast<CFindTab*>(page);
        // The store has to be set before Create, because the page prepares it while it is being
        // made.
        find->partners.store = library_.store;
        return find->Create(tabs_, 0, 0, area.width(), area.height());
    });
    add(std::make_unique<CLibraryTab>(library_, &prefs_), "LibTab_Title", kTabKindLibrary, [&](CTabPage* page) {
        return static_cast<CLibraryTab*>(page)->Create(tabs_, 0, 0, area.width(), area.height());
    });
    // A count of zero or less gives no CD pages, and a drive that comes back null is skipped
    // without a tab.
    const std::int32_t drives = platter_.GetDevices();
    for (std::int32_t i = 0; i < drives; ++i) {
        PLATTER_CDevice* drive = platter_.GetDevice(i);
        if (drive == nullptr) continue;
        add(std::make_unique<CCDTab>(drive, &prefs_), "CDTab_Title", kTabKindCd, [&](CTabPage* page) {
            auto* cd = static_cast<CCDTab*>(page);
            // A rip replaces the library's song of a path it writes.
            cd->hooks.deleteLibrarySong = [this](const char* path) {
                if (CLibraryTab* library = GetLibraryTab()) library->Removals().DeleteSongByPath(path, true);
            };
            return cd->Create(tabs_, 0, 0, area.width(), area.height());
        });
    }
}

// An index outside pages_ is ignored, for example the -1 the control reports when it has no
// current tab.
void CFindContainerWindow::OnSelectionChanged(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    CTabPage* selected = pages_[static_cast<std::size_t>(index)].get();
    for (const auto& page : pages_) {
        if (page.get() != selected) page->Show(false);
    }
    selected->Show(true);
    if (selected->Window() != nullptr) selected->Window()->setFocus();
    // The index is stored so that the next Create brings the same tab back to the front.
    prefs_.CurrentTab = index;
    if (pageChanged_) pageChanged_(selected);
}

// Selecting the tab that is already current makes the control emit no currentChanged, so in that
// case pageChanged_ is called directly; otherwise setCurrentIndex triggers OnSelectionChanged,
// which reports the page. Either way, the caller is notified exactly once.
void CFindContainerWindow::SelectPage(CTabPage* page) {
    if (page == nullptr || tabs_ == nullptr) return;
    const int index = tabs_->indexOf(page->Window());
    // A page whose widget is not among the tabs, such as one that failed to create, is ignored.
    if (index < 0) return;
    if (index == tabs_->currentIndex()) {
        if (pageChanged_) pageChanged_(page);
        return;
    }
    tabs_->setCurrentIndex(index);
}

CTabPage* CFindContainerWindow::PageOfKind(int kind) const {
    for (const auto& page : pages_) {
        if (page->Kind() == kind) return page.get();
    }
    return nullptr;
}

CFindTab* CFindContainerWindow::GetFindTab() const {
    return static_cast<CFindTab*>(PageOfKind(kTabKindFind));
}

CLibraryTab* CFindContainerWindow::GetLibraryTab() const {
    return static_cast<CLibraryTab*>(PageOfKind(kTabKindLibrary));
}

// When several drives are ripping, the first one in tab order wins.
CCDTab* CFindContainerWindow::GetRippingCDTab() const {
    for (CCDTab* page : CdPages()) {
        if (page->IsRipping()) return page;
    }
    return nullptr;
}

bool CFindContainerWindow::IsLibraryImporting() const {
    const CLibraryTab* library = GetLibraryTab();
    return library != nullptr && library->IsImporting();
}

// Returns null before Create has run, and when the control's index is not that of a kept page.
CTabPage* CFindContainerWindow::GetCurrentPage() const {
    if (tabs_ == nullptr) return nullptr;
    const int index = tabs_->currentIndex();
    if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
    return pages_[static_cast<std::size_t>(index)].get();
}

CCDTab* CFindContainerWindow::GetCDTabByDrive(const char* driveText) const {
    // A null driveText finds nothing, and pages that have no drive are skipped.
    if (driveText == nullptr) return nullptr;
    for (CCDTab* page : CdPages()) {
        if (page->Drive() != nullptr && page->Drive()->driveText == driveText) return page;
    }
    return nullptr;
}

// Only the Find page is refreshed: its button bitmaps are reloaded, then a repaint is scheduled.
void CFindContainerWindow::RedrawPages() {
    if (CFindTab* find = GetFindTab(); find != nullptr && find->Window() != nullptr) {
        find->LoadButtonBitmaps();
        find->Window()->update();
    }
}

// Without a Find page, for example when its Create failed, the fixed fallbacks apply.
int CFindContainerWindow::GetMinWidth() const {
    const CFindTab* find = GetFindTab();
    return find == nullptr ? kMinWidthWithoutFind : find->Width();
}

int CFindContainerWindow::GetMinHeight() const {
    const CFindTab* find = GetFindTab();
    return find == nullptr ? kMinHeightWithoutFind : find->MinimumHeight();
}

// A new list is built on every call, in tab order.
std::vector<CCDTab*> CFindContainerWindow::CdPages() const {
    std::vector<CCDTab*> cdPages;
    for (const auto& page : pages_) {
        if (page->Kind() == kTabKindCd) cdPages.push_back(static_cast<CCDTab*>(page.get()));
    }
    return cdPages;
}

// The index counts CD pages only. For example, with the tabs Find, Library, CD, CD, the second CD
// page gives 1, not 3.
int CFindContainerWindow::CdIndexOf(const CTabPage* page) const {
    const std::vector<CCDTab*> cdPages = CdPages();
    for (std::size_t i = 0; i < cdPages.size(); ++i) {
        if (cdPages[i] == page) return static_cast<int>(i);
    }
    return -1;
}
