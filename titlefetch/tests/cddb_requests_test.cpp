// The bytes the client sends: request lines, the hello text, the "Host:"
// line and the proxy credentials.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testsupport/scripted_server.h"
#include "titlefetch/cddb.h"
#include "titlefetch/tests/cddb_test_support.h"

using cddbtest::Http;
using testsupport::ScriptedServer;
using testsupport::ServerStep;

namespace {

// One connection answered with an empty site list.
ScriptedServer EmptySitesServer() {
    return ScriptedServer({{ServerStep::Send(Http("210 OK, site information follows\r\n.\r\n"))}});
}

}  // namespace

TEST(CddbHello, NamesTheUserHostAndProduct) {
    CCDDB cddb;
    const std::string hello = cddb.getHelloCommand().GetString();
    EXPECT_TRUE(std::regex_match(hello, std::regex("hello=[A-Za-z0-9_]+\\+[A-Za-z0-9_]+\\+Marovelle_Trackpress\\+2\\.0&proto=5")))
        << hello;

    cddb.setProductVersion("2.1");
    cddb.setCDDBProtocolVersion(6);
    // The server decodes the hello and splits it at blanks into its four
    // words: nothing of an address may become a blank or a separator.
    struct Case {
        const char* email;
        const char* words;
    };
    const Case cases[] = {
        {"jane@example.com", "jane+example.com"},
        {"jane.doe+cd@example.com", "jane.doe_cd+example.com"},
        {"Jane Doe@example.com", "Jane_Doe+example.com"},
        {"jane@my host.example", "jane+my_host.example"},
        {"a%20b&proto=1@x=y", "a_20b_proto_1+x_y"},
        {"caf\xC3\xA9@example.com", "caf__+example.com"},
    };
    for (const Case& c : cases) {
        cddb.setEmail(c.email);
        EXPECT_EQ(std::string(cddb.getHelloCommand()),
                  std::string("hello=") + c.words + "+Marovelle_Trackpress+2.1&proto=6")
            << c.email;
    }

    // An address without both parts is no address: the logon form stays.
    cddb.setEmail("nobody");
    EXPECT_EQ(std::string(cddb.getHelloCommand()).rfind("hello=nobody+", 0), std::string::npos);
}

TEST(CddbRequests, DirectRequestsCarryTheCommandHelloAndHost) {
    CCDDB cddb;
    cddb.setEmail("jane@example.com");
    const std::string hello = "hello=jane+example.com+Marovelle_Trackpress+2.0&proto=5";

    ScriptedServer server = EmptySitesServer();
    const TITLEFETCH_TSite site = cddbtest::LoopbackSite(server.Port());
    MvList<TITLEFETCH_TSite*> sites;
    ASSERT_TRUE(cddb.getSites(sites, site));

    ScriptedServer queryServer({{ServerStep::Send(Http("202 No match for disc ID 08000c03.\r\n"))}});
    const cddbtest::TrackList tracks({150, 403, 787}, 1102);
    MvList<TITLEFETCH_TQResult*> results;
    EXPECT_EQ(cddb.query(cddbtest::LoopbackSite(queryServer.Port()), 0x08000c03, tracks.list, 14, results), 0);

    const std::string host = "Host: 127.0.0.1:";
    EXPECT_EQ(server.Requests().at(0), "GET /~cddb/cddb.cgi?cmd=sites&" + hello + " HTTP/1.0\r\n" + host +
                                           std::to_string(server.Port()) + "\r\n\r\n");
    EXPECT_EQ(queryServer.Requests().at(0), "GET /~cddb/cddb.cgi?cmd=cddb+query+08000c03+3+150+403+787+14&" + hello +
                                                " HTTP/1.0\r\n" + host + std::to_string(queryServer.Port()) +
                                                "\r\n\r\n");
}

TEST(CddbRequests, EachCommandAsksForItsOwnCommand) {
    struct Case {
        const char* command;
        std::string answer;
    };
    const Case cases[] = {
        {"cmd=cddb+lscat", "210 OK\r\nrock\r\n.\r\n"},
        {"cmd=stat", "210 OK\r\nServer status:\r\n.\r\n"},
        {"cmd=motd", "210 Last modified\r\nHello\r\n.\r\n"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ScriptedServer server({{ServerStep::Send(Http(cases[i].answer))}});
        const TITLEFETCH_TSite site = cddbtest::LoopbackSite(server.Port());
        CCDDB cddb;
        MvList<TITLEFETCH_TGenre*> genres;
        TCDDBStatus status;
        CCOMString message;
        const bool ok = i == 0 ? cddb.getGenres(site, genres)
                        : i == 1 ? cddb.getStatus(site, status)
                                 : cddb.messageOfTheDay(message, "127.0.0.1", "/~cddb/cddb.cgi", server.Port());
        EXPECT_TRUE(ok) << cases[i].command;
        cddbtest::FreeAll(genres);
        const std::string expected = std::string("GET /~cddb/cddb.cgi?") + cases[i].command + "&" +
                                     cddb.getHelloCommand().GetString() + " HTTP/1.0\r\n";
        EXPECT_EQ(server.Requests().at(0).rfind(expected, 0), 0u) << server.Requests().at(0);
    }
}

TEST(CddbRequests, ThroughAProxyTheRequestNamesTheSiteAndMayCarryCredentials) {
    struct Case {
        const char* user;
        const char* password;
        std::string header;
    };
    const Case cases[] = {
        {"", "", "Host: cddb.example.org"},
        {"Aladdin", "open sesame", "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nHost: cddb.example.org"},
    };
    for (const Case& c : cases) {
        ScriptedServer proxy = EmptySitesServer();
        CCDDB cddb;
        cddb.setEmail("jane@example.com");
        cddb.setProxyDetails("127.0.0.1", proxy.Port(), c.user, c.password);
        MvList<TITLEFETCH_TSite*> sites;
        // The site's own name never needs to resolve: the proxy is asked.
        ASSERT_TRUE(cddb.getSites(sites, "cddb.example.org", "/~cddb/cddb.cgi", 80)) << c.user;
        EXPECT_EQ(proxy.Requests().at(0),
                  "GET http://cddb.example.org/~cddb/cddb.cgi?cmd=sites&"
                  "hello=jane+example.com+Marovelle_Trackpress+2.0&proto=5 HTTP/1.0\r\n" +
                      c.header + "\r\n\r\n");
        EXPECT_STREQ(cddb.getProxyHeader(MakeSite("cddb.example.org", "/", 80)), c.header.c_str());
    }
}

TEST(CddbSettings, DefaultsAndAccessors) {
    CCDDB cddb;
    EXPECT_EQ(cddb.timeout(), 2000u);
    EXPECT_STREQ(cddb.productName(), "Marovelle_Trackpress");
    EXPECT_STREQ(cddb.productVersion(), "2.0");
    EXPECT_EQ(cddb.protocolVersion(), 5);
    EXPECT_STREQ(cddb.proxyHost(), "");
    EXPECT_EQ(cddb.proxyPort(), 80);
    EXPECT_STREQ(cddb.proxyUser(), "");
    EXPECT_STREQ(cddb.proxyPassword(), "");
    EXPECT_STREQ(cddb.base64tab(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    EXPECT_STREQ(cddb.email(), "");
    EXPECT_EQ(cddb.lastError(), 0u);

    cddb.setProxyDetails("proxy.example.org", 3128, "user", "secret");
    cddb.setTimeout(300);
    const CCDDB copy = cddb;
    EXPECT_STREQ(copy.proxyHost(), "proxy.example.org");
    EXPECT_EQ(copy.proxyPort(), 3128);
    EXPECT_STREQ(copy.proxyUser(), "user");
    EXPECT_STREQ(copy.proxyPassword(), "secret");
    EXPECT_EQ(copy.timeout(), 300u);
}
