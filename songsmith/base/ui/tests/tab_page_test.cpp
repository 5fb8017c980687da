// The tab page base: made once, captions cut, and never destroyed while a
// worker is inside its lock.
#include "songsmith/base/ui/tab_page.h"

#include <gtest/gtest.h>

#include <QTabWidget>
#include <atomic>
#include <future>
#include <thread>

#include "songsmith/drawing/ui/placeholder_widget.h"
#include "testsupport/test_gate.h"
#include "testsupport/thread_blocked.h"

namespace {

// A page with a plain template, counting how often the template is built.
class CCountingPage : public CTabPage {
public:
    bool Create(QWidget* parent, int width) {
        return CreatePage(
            parent,
            [this](QWidget* p) {
                ++built;
                return MakePlaceholderPanel(p, 150, 120, nullptr);
            },
            3, 4, width, 200);
    }
    int built = 0;
};

TEST(TabPageTest, ASecondCreateOnlyShowsTheWindowItAlreadyHas) {
    QWidget parent;
    CCountingPage page;
    EXPECT_EQ(page.Width(), 100);
    ASSERT_TRUE(page.Create(&parent, 90));
    // The template's width, and at least that wide when placed.
    EXPECT_EQ(page.Width(), 150);
    EXPECT_EQ(page.Window()->geometry(), QRect(3, 4, 150, 200));
    EXPECT_EQ(page.MinimumHeight(), 300);
    QWidget* first = page.Window();
    page.Show(false);
    ASSERT_TRUE(page.Create(&parent, 400));
    EXPECT_EQ(page.Window(), first);
    EXPECT_EQ(page.built, 1);
    EXPECT_FALSE(page.Window()->isHidden());
    page.Reposition(0, 0, 320, 90);
    EXPECT_EQ(page.Window()->findChild<QWidget*>(QString::number(kPageStripId))->width(), 320);
}

TEST(TabPageTest, TheTabTakesTheKindsImageAndAtMostTwentyCharactersOfItsCaption) {
    QTabWidget tabs;
    CCountingPage page;
    ASSERT_TRUE(page.Create(&tabs, 100));
    // A key missing from the text file reads as itself: 26 characters.
    ASSERT_TRUE(page.AddTab(&tabs, "A_Caption_Key_Of_26_Chars_", kTabKindLibrary));
    EXPECT_EQ(tabs.tabText(0).toStdString(), "A_Caption_Key_Of_26_");
    EXPECT_FALSE(tabs.tabIcon(0).isNull());
    EXPECT_EQ(page.Kind(), kTabKindLibrary);
}

TEST(TabPageTest, DestructionWaitsForAWorkerInsideTheLock) {
    auto page = std::make_unique<CTabPage>();
    CTabPage* shared = page.get();
    testsupport::CTestGate inside;
    testsupport::CTestGate leave;
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        shared->Lock();
        inside.Open();
        leave.Wait();
        workerDone = true;
        shared->Unlock();
    });
    inside.Wait();
    // The page goes on a thread of its own, which must wait in the
    // destructor until the worker has left the lock.
    std::promise<int> destroyerId;
    bool doneWhenDestroyed = false;
    std::thread destroyer([&] {
        destroyerId.set_value(testsupport::ThisThreadId());
        page.reset();
        doneWhenDestroyed = workerDone.load();
    });
    // Only the page's lock, held by the worker, can block the destroyer for good.
    EXPECT_TRUE(testsupport::WaitUntilBlockedForGood(destroyerId.get_future().get()));
    leave.Open();
    destroyer.join();
    worker.join();
    EXPECT_TRUE(doneWhenDestroyed);
}

}  // namespace
