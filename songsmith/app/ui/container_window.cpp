/*
 * Lays out a horizontal band that splits its width between a tab pane on the left and a session
 * list on the right. The band is a QSplitter that reports every resize back to Resize. Resize
 * recomputes the tab pane's width from the share stored in the preferences, clamped to both panes'
 * minimums. When the user drags the divider, the new share is written back into the preferences. A
 * sharing_ flag guards against re-entry while the code itself sets sizes. Create must run first,
 * because Move and Resize do nothing while window_ is null.
 */
#include "songsmith/app/ui/container_window.h"

#include <QResizeEvent>
#include <QSplitter>
#include <algorithm>
#include <cmath>

#include "songsmith/prefs/preferences.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/session/ui/session_list_pane.h"

namespace {

// The splitter, reporting its resizes to the band.
class CBandSplitter : public QSplitter {
public:
    CBandSplitter(QWidget* parent, std::function<void(int, int)> resized)
        : QSplitter(Qt::Horizontal, parent), resized_(std::move(resized)) {}

protected:
    // The base layout runs first, then the new width and height are reported.
    void resizeEvent(QResizeEvent* event) override {
        QSplitter::resizeEvent(event);
        resized_(event->size().width(), event->size().height());
    }

private:
    std::function<void(int, int)> resized_;
};

}  // namespace

CContainerWindow::CContainerWindow(CPreferences& prefs, PLATTER_CPlatter& platter, const TLibraryPartners& library,
                                   std::function<void(CTabPage*)> pageChanged)
    : prefs_(prefs),
      sessionList_(std::make_unique<CSessionListPane>()),
      tabPane_(std::make_unique<CFindContainerWindow>(prefs, platter, library, std::move(pageChanged))) {}

// Both panes are released before the splitter that holds their widgets is deleted.
CContainerWindow::~CContainerWindow() {
    tabPane_.reset();
    sessionList_.reset();
    delete window_.data();
}

bool CContainerWindow::Create(QWidget* parent, int x, int y, int width, int height) {
    window_ = new CBandSplitter(parent, [this](int w, int h) { Resize(w, h); });
    window_->setChildrenCollapsible(false);
    window_->setGeometry(x, y, width, height);
    const bool shown = prefs_.ShowFindSoundsWindow != 0;
    // With a width of 1000 and a share of 0.3, the tab pane gets 300. When the pane is hidden, a
    // placeholder width of 200 is used instead.
    const int paneWidth = shown ? static_cast<int>(width * prefs_.LastWindowSplitPercentage) : 200;
    tabPane_->Create(window_, 0, 0, paneWidth, height);
    if (tabPane_->Window() != nullptr) window_->addWidget(tabPane_->Window());
    // When shown, the session list starts at the pane's width and is one pixel wider than the
    // rest. When the pane is hidden, it covers the whole band.
    sessionList_->Create(window_, shown ? paneWidth : 0, 0, shown ? width - paneWidth + 1 : width,
                         height);
    window_->addWidget(sessionList_->Window());
    // Index 1 is the session list, which takes any extra space the splitter hands out on its own.
    window_->setStretchFactor(1, 1);
    QObject::connect(window_, &QSplitter::splitterMoved, window_, [this] { OnUserDrag(); });
    ShowTabPane(shown);
    return true;
}

void CContainerWindow::Move(int x, int y, int width, int height) {
    if (window_ == nullptr) return;
    window_->setGeometry(x, y, width, height);
    Resize(width, height);
}

// Only the width matters here. Example: width 1000, share 0.3 gives 299. If the tab minimum is
// 350, that becomes 350. If the session minimum is 700, then 1000 - 350 = 650 is too small, so the
// pane drops to 300. The session list's minimum wins over the tab pane's.
void CContainerWindow::Resize(int width, int) {
    if (window_ == nullptr || sharing_) return;
    QWidget* pane = tabPane_->Window();
    if (pane == nullptr || pane->isHidden()) return;  // the session list has it all
    int paneWidth = std::max(static_cast<int>(width * prefs_.LastWindowSplitPercentage) - 1,
                             tabPane_->GetMinWidth());
    const int sessionMin = sessionList_->GetMinWidth();
    if (width - paneWidth < sessionMin) paneWidth = width - sessionMin;
    // Any resize or move callback raised by setSizes returns early while this flag is set.
    sharing_ = true;
    window_->setSizes({paneWidth, width - paneWidth});
    sharing_ = false;
}

void CContainerWindow::ShowTabPane(bool show) {
    if (QWidget* pane = tabPane_->Window()) pane->setVisible(show);
    // Hiding the pane makes Resize return early, so the session list keeps the whole band.
    if (window_ != nullptr) Resize(window_->width(), window_->height());
}

bool CContainerWindow::TabPaneShown() const {
    return tabPane_->Window() != nullptr && !tabPane_->Window()->isHidden();
}

int CContainerWindow::GetMinWidth() const {
    return sessionList_->GetMinWidth() + (TabPaneShown() ? tabPane_->GetMinWidth() : 0);
}

int CContainerWindow::GetMinHeight() const {
    const int sessionMin = sessionList_->GetMinHeight();
    return TabPaneShown() ? std::max(sessionMin, tabPane_->GetMinHeight()) : sessionMin;
}

// Example: a pane 240 wide in a band 800 wide stores a share of 0.3. A zero-width band returns
// early, so there is no division by zero.
void CContainerWindow::OnUserDrag() {
    if (sharing_ || window_ == nullptr || !TabPaneShown()) return;
    const int bandWidth = window_->width();
    if (bandWidth <= 0) return;
    // A pane narrower than its minimum is stored as its minimum, so the
    // stored share reproduces what the user sees.
    const int paneWidth = std::max(tabPane_->Window()->width(), tabPane_->GetMinWidth());
    const float split = static_cast<float>(paneWidth) / static_cast<float>(bandWidth);
    // Only a share strictly between 0 and 1 replaces the stored one; any other value leaves the
    // old share in place.
    if (std::isfinite(split) && split > 0.0f && split < 1.0f) {
        prefs_.LastWindowSplitPercentage = split;
    }
    // The splitter already shows the new share; laying it out again while the
    // user drags would fight the mouse.
}
