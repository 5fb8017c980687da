// The preferences dialog's Remote Database page, driven offscreen by control
// id over the real main window, with the title lookup pointed at a scripted
// CDDB server on 127.0.0.1: the site chosen, the description and location
// shown, updating the site list (kept whatever the dialog does, and kept
// as it was when nothing could be fetched), and what OK stores.
#include "songsmith/prefs/ui/remote_db_prefs_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "songsmith/app/ui/tests/prefs_dialog_fixture.h"
#include "testsupport/scripted_server.h"
#include "testsupport/widget_png.h"
#include "titlefetch/titlefetch.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;
using testsupport::ScriptedServer;
using testsupport::ServerScript;
using testsupport::ServerStep;
using Page = CRemoteDBPrefsPage;

// SetUp writes this to CurrentPrefPage before each run.
constexpr int kRemotePageIndex = 5;

// For example, Http("200 OK", "x") gives "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nx".
std::string Http(const std::string& status, const std::string& body) {
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

// The sites the scripted server lists.
const char kSiteAnswer[] =
    "210 OK, site information follows (until terminating `.')\r\n"
    "cddb.example.org http 80 /~cddb/cddb.cgi N037.46 W122.25 Example City, CA\r\n"
    "mirror.example.net http 8080 /cgi/cddb.cgi S033.52 E151.12 Southern mirror\r\n"
    ".\r\n";

// Port 80 with the default CGI path; each text is copied at most one byte short of its field, so a
// long text leaves the field's last byte alone.
TITLEFETCH_TSite Site(const char* host, const char* description, const char* location = "") {
    TITLEFETCH_TSite site = MakeSite(host, "/~cddb/cddb.cgi", 80);
    std::strncpy(site.description, description, sizeof site.description - 1);
    std::strncpy(site.secondText, location, sizeof site.secondText - 1);
    return site;
}

// The stored hosts in order, to compare with the list's rows and with a reloaded copy.
std::vector<std::string> Hosts(const CPreferences& prefs) {
    std::vector<std::string> hosts;
    for (const TITLEFETCH_TSite* site : prefs.Sites) hosts.emplace_back(site->host);
    return hosts;
}

std::vector<std::string> Rows(QWidget* page) {
    std::vector<std::string> rows;
    auto* list = FindControl<QListWidget>(page, Page::kSiteList);
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

// -1 when no row is selected.
int Selected(QWidget* page) {
    auto* list = FindControl<QListWidget>(page, Page::kSiteList);
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

std::string Text(QWidget* page, int id) {
    return FindControl<QLabel>(page, id)->text().toStdString();
}

class RemoteDBPrefsPageTest : public PrefsDialogFixture {
protected:
    void SetUp() override {
        PrefsDialogFixture::SetUp();
        prefs_->CurrentPrefPage = kRemotePageIndex;
        titlefetch_ = &titlefetch_object_;
        // The hook counts its calls, so a test can tell whether Apply ran.
        siteApplied_ = [this] { ++siteApplied_count_; };
    }

    // Points the title lookup at a loopback port.
    void UseServerAt(int port) {
        // Aims the lookup itself at the scripted server; the sites stored in the preferences are
        // separate and keep their example hosts.
        const TITLEFETCH_TSite site = MakeSite("127.0.0.1", "/~cddb/cddb.cgi", port);
        titlefetch_object_.SetSite(&site);
    }

    void StoreSites(const std::vector<TITLEFETCH_TSite>& sites, const char* chosen) {
        prefs_->DeleteSites();
        for (const TITLEFETCH_TSite& site : sites) prefs_->AddSite(site);
        // snprintf cuts chosen to fit CDDBSite and always terminates it.
        std::snprintf(prefs_->CDDBSite, sizeof prefs_->CDDBSite, "%s", chosen);
    }

    // Runs the dialog on the page; drive gets the dialog and the page (whose
    // control ids other pages repeat).
    int RunPage(const std::function<void(QWidget* dialog, QWidget* page)>& drive) {
        return Run([&](QWidget* dialog, CPrefsDialog&) {
            drive(dialog, FindControl(dialog, Page::kDialogId));
        });
    }

    // The object titlefetch_ points to; a test that sets titlefetch_ to null leaves it unused.
    TITLEFETCH_CTitlefetch titlefetch_object_;
    int siteApplied_count_ = 0;
};

TEST_F(RemoteDBPrefsPageTest, AnUpdateReplacesTheSitesAtOnceAndTheyStayAfterCancel) {
    // The server holds its answer until the test lets it go, from within
    // the dialog while the update runs; a dialog that waited for the answer
    // would never get there (the server gives up waiting after a while).
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool gateOpen = false;
    bool answeredAtTheGate = false;
    // Only a request containing cmd=sites& is held; any other gets an empty script. It waits up to
    // 60 seconds and records whether the gate opened in time.
    ScriptedServer server([&](const std::string& request) -> ServerScript {
        if (request.find("cmd=sites&") == std::string::npos) return {};
        std::unique_lock lock(gateLock);
        answeredAtTheGate = gateOpened.wait_for(lock, std::chrono::seconds(60), [&] { return gateOpen; });
        return {ServerStep::Send(Http("200 OK", kSiteAnswer))};
    });
    UseServerAt(server.Port());
    StoreSites({Site("old.example.org", "Old server")}, "mirror.example.net");
    prefs_->CDDBAutoRetr = 1;
    const int result = RunPage([&](QWidget* dialog, QWidget* page) {
        EXPECT_EQ(Rows(page), std::vector<std::string>{"old.example.org"});
        // While the server is asked, the user unticks the lookup box, and
        // then the answer comes.
        bool unticked = false;
        // A zero timer fires only when the event loop runs, and the update's own waiting loop is
        // the first to run, so this body runs while the fetch is in flight.
        QTimer::singleShot(0, page, [&] {
            EXPECT_FALSE(FindControl(page, Page::kUpdate)->isEnabled()) << "one update at a time";
            ClickControl(page, Page::kAutoLookup);
            unticked = true;
            const std::lock_guard lock(gateLock);
            gateOpen = true;
            gateOpened.notify_all();
        });
        ClickControl(page, Page::kUpdate);
        // By the time the update click returns, the timer has already run inside it.
        EXPECT_TRUE(unticked);
        EXPECT_TRUE(FindControl(page, Page::kUpdate)->isEnabled());
        EXPECT_EQ(Rows(page), (std::vector<std::string>{"cddb.example.org", "mirror.example.net"}));
        // Row 1 because the stored host mirror.example.net is the second fetched site; the
        // location shows the fetched coordinates S033.52 E151.12 as S:033.52 E:151.12.
        EXPECT_EQ(Selected(page), 1);
        EXPECT_EQ(Text(page, Page::kDescription), "Southern mirror");
        EXPECT_EQ(Text(page, Page::kLocation), "S:033.52 E:151.12");
        // Unticked on the page, yet CDDBAutoRetr is still 1 after Cancel, since only Apply writes
        // it.
        EXPECT_FALSE(FindControl<QCheckBox>(page, Page::kAutoLookup)->isChecked());
        EXPECT_EQ(Hosts(*prefs_),
                  (std::vector<std::string>{"cddb.example.org", "mirror.example.net"}));
        ExpectUnclipped(page);
        testsupport::SaveWidgetPng(dialog, "prefs_remote_db");
        ClickControl(dialog, IDCANCEL);
    });
    EXPECT_TRUE(answeredAtTheGate) << "the dialog went on while the server was asked";
    EXPECT_EQ(result, IDCANCEL);
    // The update wrote the fetched sites into the preferences itself, so Cancel keeps them, and
    // siteApplied stays at 0 because Apply never ran.
    EXPECT_EQ(Hosts(*prefs_), (std::vector<std::string>{"cddb.example.org", "mirror.example.net"}));
    // The ports come from the fetched site lines, 80 and 8080.
    EXPECT_EQ(prefs_->Sites.items[0]->port, 80);
    EXPECT_EQ(prefs_->Sites.items[1]->port, 8080);
    EXPECT_EQ(prefs_->CDDBAutoRetr, 1) << "the box waits for OK";
    EXPECT_EQ(siteApplied_count_, 0);
    // The next save stores them.
    prefs_->Save(HKEY_CURRENT_USER);
    CPreferences fresh;
    fresh.Load(HKEY_CURRENT_USER);
    EXPECT_EQ(Hosts(fresh), Hosts(*prefs_));
}

TEST_F(RemoteDBPrefsPageTest, WhenNothingCanBeFetchedItSaysSoAndTheStoredSitesStay) {
    ScriptedServer refusing([](const std::string& request) -> ServerScript {
        if (request.empty()) return {};  // the connection test
        return {ServerStep::Send(Http("500 Internal Server Error", "Server broke\r\n"))};
    });
    ScriptedServer failing([](const std::string& request) -> ServerScript {
        if (request.empty()) return {};
        return {ServerStep::Send(Http("200 OK", "500 Command syntax error\r\n"))};
    });
    ScriptedServer empty([](const std::string& request) -> ServerScript {
        if (request.empty()) return {};
        return {ServerStep::Send(Http("200 OK", "210 OK, site information follows\r\n.\r\n"))};
    });
    // Four ways for an update to fail: an HTTP error status, a CDDB error code inside a 200 reply,
    // a 210 reply listing no sites, and a port nothing listens on.
    const struct {
        const char* name;
        int port;
    } cases[] = {
        {"HTTP error", refusing.Port()},
        {"CDDB error", failing.Port()},
        {"no sites", empty.Port()},
        {"refused port", testsupport::UnusedLoopbackPort()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseServerAt(c.port);
        StoreSites({Site("a.example.org", "First"), Site("b.example.org", "Second")},
                   "b.example.org");
        // Kept to check that the second record is afterwards the very same object, not a replaced
        // one.
        const TITLEFETCH_TSite* before = prefs_->Sites.items[1];
        RunPage([&](QWidget* dialog, QWidget* page) {
            // The selection is moved first, so the test shows that the refill after a failure
            // selects the stored host's row 1 again.
            FindControl<QListWidget>(page, Page::kSiteList)->setCurrentRow(0);
            // The warning is answered with IDOK; its flags are then read from the last recorded
            // call.
            ui_.ExpectMessage("PREFD_UpdateFailed", IDOK);
            ClickControl(page, Page::kUpdate);
            EXPECT_EQ(ui_.Calls().back().flags, static_cast<std::uint32_t>(MB_OK | MB_ICONWARNING));
            EXPECT_EQ(Rows(page), (std::vector<std::string>{"a.example.org", "b.example.org"}));
            // Selected as on opening.
            EXPECT_EQ(Selected(page), 1);
            EXPECT_EQ(Text(page, Page::kDescription), "Second");
            ClickControl(dialog, IDCANCEL);
        });
        EXPECT_EQ(Hosts(*prefs_), (std::vector<std::string>{"a.example.org", "b.example.org"}));
        EXPECT_EQ(prefs_->Sites.items[1], before);
    }
}

TEST_F(RemoteDBPrefsPageTest, TheLastSiteOfTheStoredHostIsSelectedElseTheFirstAndOkStoresIt) {
    struct {
        const char* stored;
        int selected;
        const char* description;
    } const cases[] = {
        {"twin.example.org", 2, "Later twin"},
        {"none.example.org", 0, "Earlier twin"},
    };
    // Two records share twin.example.org: storing it selects the later one, row 2, while an absent
    // host falls back to row 0; either way OK stores twin.example.org and calls siteApplied once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreSites({Site("twin.example.org", "Earlier twin"), Site("other.example.org", "Other"),
                    Site("twin.example.org", "Later twin")},
                   c.stored);
        // Reset per case, so each case counts only its own Apply.
        siteApplied_count_ = 0;
        const int result = RunPage([&](QWidget* dialog, QWidget* page) {
            EXPECT_EQ(Selected(page), c.selected);
            EXPECT_EQ(Text(page, Page::kDescription), c.description);
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_STREQ(prefs_->CDDBSite, "twin.example.org");
        EXPECT_EQ(siteApplied_count_, 1);
    }
    // Another row chosen is stored; with none, the stored host stays.
    StoreSites({Site("a.example.org", "A"), Site("b.example.org", "B")}, "a.example.org");
    RunPage([&](QWidget* dialog, QWidget* page) {
        FindControl<QListWidget>(page, Page::kSiteList)->setCurrentRow(1);
        EXPECT_EQ(Text(page, Page::kDescription), "B");
        ClickControl(dialog, IDOK);
    });
    EXPECT_STREQ(prefs_->CDDBSite, "b.example.org");
    RunPage([&](QWidget* dialog, QWidget* page) {
        // Clearing the selection empties both labels, and OK then keeps b.example.org while still
        // storing the toggled box as 0.
        FindControl<QListWidget>(page, Page::kSiteList)->clearSelection();
        EXPECT_EQ(Text(page, Page::kDescription), "");
        EXPECT_EQ(Text(page, Page::kLocation), "");
        ClickControl(page, Page::kAutoLookup);
        ClickControl(dialog, IDOK);
    });
    EXPECT_STREQ(prefs_->CDDBSite, "b.example.org");
    EXPECT_EQ(prefs_->CDDBAutoRetr, 0);
}

TEST_F(RemoteDBPrefsPageTest, AnEmptyLocationIsShownFromTheCoordinatesAndKeptInTheRecord) {
    TITLEFETCH_TSite west = Site("west.example.org", "West coast");
    // The coordinates are counted in minutes: 2237 = 37*60+17 shows as 037.17 and 7302 = 121*60+42
    // as 121.42, with north=1 giving N and east=0 giving W.
    west.north = 1;
    west.latitude = 2237;
    west.east = 0;
    west.longitude = 7302;
    StoreSites({Site("named.example.org", "Named", "Somewhere, 37N"), west}, "west.example.org");
    RunPage([&](QWidget* dialog, QWidget* page) {
        EXPECT_EQ(Text(page, Page::kLocation), "N:037.17 W:121.42");
        FindControl<QListWidget>(page, Page::kSiteList)->setCurrentRow(0);
        EXPECT_EQ(Text(page, Page::kLocation), "Somewhere, 37N");
        ClickControl(dialog, IDCANCEL);
    });
    // Showing the site wrote the built location into its empty secondText, and that survives
    // Cancel, a save and a reload.
    EXPECT_STREQ(prefs_->Sites.items[1]->secondText, "N:037.17 W:121.42");
    prefs_->Save(HKEY_CURRENT_USER);
    CPreferences fresh;
    fresh.Load(HKEY_CURRENT_USER);
    ASSERT_EQ(fresh.Sites.count, 2);
    EXPECT_STREQ(fresh.Sites.items[1]->secondText, "N:037.17 W:121.42");
}

TEST_F(RemoteDBPrefsPageTest, WithoutSitesTheDefaultServerIsAddedAndShown) {
    prefs_->DeleteSites();
    std::snprintf(prefs_->CDDBSite, sizeof prefs_->CDDBSite, "%s", "elsewhere.example.org");
    // With no lookup object the update button must start disabled.
    titlefetch_ = nullptr;
    RunPage([&](QWidget* dialog, QWidget* page) {
        // OnInitDialog added the default site because none was stored, and selects it even though
        // CDDBSite names another host.
        EXPECT_EQ(Rows(page), std::vector<std::string>{kDefaultCddbHost});
        EXPECT_EQ(Selected(page), 0);
        EXPECT_EQ(Text(page, Page::kLocation), "N:000.00 E:000.00");
        // Without the program's title lookup there is nothing to update from.
        EXPECT_FALSE(FindControl(page, Page::kUpdate)->isEnabled());
        EXPECT_TRUE(FindControl<QCheckBox>(page, Page::kAutoLookup)->isChecked());
        ExpectUnclipped(page);
        ClickControl(dialog, IDOK);
    });
    // OK stored exactly the added default site and its host.
    ASSERT_EQ(prefs_->Sites.count, 1);
    const TITLEFETCH_TSite& site = *prefs_->Sites.items[0];
    EXPECT_STREQ(site.cgiPath, kDefaultCddbPath);
    EXPECT_EQ(site.port, kDefaultCddbPort);
    EXPECT_STREQ(prefs_->CDDBSite, kDefaultCddbHost);
}

}  // namespace
