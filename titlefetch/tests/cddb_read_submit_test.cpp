// The read and submit commands against the loopback server: the requests
// they send, the records they make of the answers and the outcomes they
// report.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/last_error.h"
#include "testsupport/scripted_server.h"
#include "titlefetch/cddb.h"
#include "titlefetch/tests/cddb_test_support.h"

using cddbtest::FirstLine;
using cddbtest::Http;
using cddbtest::OwnedRecord;
using cddbtest::SetField;
using testsupport::ScriptedServer;
using testsupport::ServerScript;
using testsupport::ServerStep;

namespace {

constexpr std::uint32_t kTimeoutMs = 300;

// A read answer's body for a three-track disc, terminated; title0 is the
// first track's title as the server sends its bytes.
std::string RecordBody(const std::string& title0 = "Tone 1", const char* discId = "08000c03") {
    return std::string("210 rock ") + discId +
                " CD database entry follows (until terminating `.')\r\n"
                "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t403\r\n#\t787\r\n#\r\n"
                "# Disc length: 14 seconds\r\n#\r\n# Revision: 1\r\n# Submitted via: TestRipper 1.2\r\n#\r\n"
                "DISCID=" + discId + "\r\nDTITLE=Test Artist / Test Album\r\nDYEAR=1999\r\nDGENRE=Test\r\n"
                "TTITLE0=" + title0 + "\r\nTTITLE1=Tone 2\r\nTTITLE2=Tone 3\r\nEXTD=\r\nEXTT0=\r\nEXTT1=\r\nEXTT2=\r\n"
                "PLAYORDER=\r\n.\r\n";
}

std::string RecordAnswer(const std::string& title0 = "Tone 1", const char* discId = "08000c03") {
    return Http(RecordBody(title0, discId));
}

CCDDB FastClient(std::int32_t level = 5) {
    CCDDB cddb;
    cddb.setTimeout(kTimeoutMs);
    cddb.setCDDBProtocolVersion(level);
    cddb.setEmail("jane@example.com");
    return cddb;
}

int Read(const std::string& answer, CCDDB& cddb, TITLEFETCH_TRResult& record, std::uint32_t discId = 0x08000c03) {
    ScriptedServer server({{ServerStep::Send(answer)}});
    return cddb.read(cddbtest::LoopbackSite(server.Port()), discId, "rock", record);
}

}  // namespace

TEST(CddbRead, AWholeRecord) {
    ScriptedServer server({{ServerStep::Send(RecordAnswer())}});
    CCDDB cddb = FastClient();
    OwnedRecord record;
    ASSERT_EQ(cddb.read(cddbtest::LoopbackSite(server.Port()), 0x08000c03, "rock", record), CDDB_OK);
    EXPECT_STREQ(record.artist, "Test Artist");
    EXPECT_STREQ(record.title, "Test Album");
    EXPECT_EQ(record.year, 1999);
    EXPECT_EQ(record.discId, 0x08000c03u);
    EXPECT_EQ(cddbtest::Texts(record.trackTitles), (std::vector<std::string>{"Tone 1", "Tone 2", "Tone 3"}));
    EXPECT_STREQ(cddb.lastCommandResp(), "");
    EXPECT_EQ(server.Requests().at(0),
              "GET /~cddb/cddb.cgi?cmd=cddb+read+rock+08000c03&hello=jane+example.com+Marovelle_Trackpress+2.0"
              "&proto=5 HTTP/1.0\r\nHost: 127.0.0.1:" +
                  std::to_string(server.Port()) + "\r\n\r\n");

    // A genre is one word; anything else cannot break the request line.
    ScriptedServer other({{ServerStep::Send(RecordAnswer())}});
    EXPECT_EQ(cddb.read(cddbtest::LoopbackSite(other.Port()), 0x08000c03, "new age&cmd=x", record), CDDB_OK);
    EXPECT_EQ(FirstLine(other.Requests().at(0)).rfind("GET /~cddb/cddb.cgi?cmd=cddb+read+new%20age%26cmd%3Dx+08000c03&", 0),
              0u);
}

TEST(CddbRead, ARecordFiledUnderAnotherIdTakesTheOneAskedFor) {
    CCDDB cddb = FastClient();
    OwnedRecord record;
    ASSERT_EQ(Read(RecordAnswer("Tone 1", "0a00c102"), cddb, record, 0x08000c03), CDDB_OK);
    EXPECT_EQ(record.discId, 0x08000c03u);
}

TEST(CddbRead, ReadingAgainStartsFromAnEmptyRecord) {
    CCDDB cddb = FastClient();
    OwnedRecord record;
    ASSERT_EQ(Read(RecordAnswer(), cddb, record), CDDB_OK);
    record.playOrder.Append(2);
    ASSERT_EQ(Read(RecordAnswer(), cddb, record), CDDB_OK);
    EXPECT_EQ(cddbtest::Texts(record.trackTitles), (std::vector<std::string>{"Tone 1", "Tone 2", "Tone 3"}));
    EXPECT_EQ(record.extendedTrackData.count, 3);
    EXPECT_EQ(record.playOrder.count, 0);

    // A failed read leaves nothing of the earlier disc either.
    EXPECT_EQ(Read(Http("401 rock 08000c03 No such CD entry in database.\r\n"), cddb, record), CDDB_BAD_ANSWER);
    EXPECT_EQ(record.trackTitles.count, 0);
    EXPECT_STREQ(record.title, "");
}

TEST(CddbRead, AnswersThatAreNoRecord) {
    const std::string chunkedHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string answer;
        int code;
        std::string kept;
    };
    const Case cases[] = {
        {"no such entry, then the close", Http("401 rock 08000c03 No such CD entry in database.\r\n"),
         CDDB_BAD_ANSWER, "401 rock 08000c03 No such CD entry in database.\r\n"},
        {"server error, terminated", Http("402 Server error.\r\n.\r\n"), CDDB_BAD_ANSWER, "402 Server error."},
        {"a record without its title", Http("210 rock 08000c03 entry follows\r\n# Track frame offsets:\r\n# 150\r\n"
                                            "# Disc length: 2 seconds\r\nDISCID=08000c03\r\n.\r\n"),
         CDDB_BAD_ANSWER, "210 rock 08000c03 entry follows\r\n"},
        {"cut short", Http("210 rock 08000c03 entry follows\r\n# xmcd\r\n"), CDDB_NOT_SENT_OR_READ,
         "HTTP/1.0 200 OK"},
        // Chunks whose framing is broken, or that end before the record.
        {"a chunk size that is no number", chunkedHeader + "zz\r\n210 rock\r\n", CDDB_NOT_SENT_OR_READ, chunkedHeader},
        {"chunk data longer than its size", chunkedHeader + "3\r\n210 rock\r\n", CDDB_NOT_SENT_OR_READ,
         chunkedHeader + "210"},
        {"a chunk size beyond any answer", chunkedHeader + "ffffffffffffffffff\r\n", CDDB_NOT_SENT_OR_READ,
         chunkedHeader},
        {"the last chunk before the record's end",
         cddbtest::Chunked("210 rock 08000c03 follows\r\n# xmcd\r\n", 9), CDDB_NOT_SENT_OR_READ,
         cddbtest::Chunked("", 1).substr(0, cddbtest::Chunked("", 1).size() - 5) + "210 rock 08000c03 follows"},
    };
    for (const Case& c : cases) {
        CCDDB cddb = FastClient();
        OwnedRecord record;
        SetLastError(0);
        EXPECT_EQ(Read(c.answer, cddb, record), c.code) << c.name;
        EXPECT_EQ(GetLastError(), CDDB_ERR_BAD_ANSWER) << c.name;
        EXPECT_EQ(std::string(cddb.lastCommandResp()).rfind(c.kept, 0), 0u) << c.name << ": " << cddb.lastCommandResp();
    }

    CCDDB cddb = FastClient();
    OwnedRecord record;
    EXPECT_EQ(cddb.read(cddbtest::LoopbackSite(testsupport::UnusedLoopbackPort()), 0x08000c03, "rock", record),
              CDDB_NO_CONNECTION);
}

TEST(CddbRead, RecordsReadAlikeHoweverTheServerFramesThem) {
    using cddbtest::Chunked;
    using cddbtest::WithBareLf;
    CCDDB cddb = FastClient();
    OwnedRecord expected;
    ASSERT_EQ(Read(RecordAnswer(), cddb, expected), CDDB_OK);
    ASSERT_EQ(expected.trackTitles.count, 3);

    struct Case {
        const char* name;
        ServerScript script;
    };
    const std::string body = RecordBody();
    const Case cases[] = {
        {"bare LF line ends", {ServerStep::Send(WithBareLf(RecordAnswer()))}},
        {"CR LF header, bare LF body", {ServerStep::Send(Http(WithBareLf(body)))}},
        {"bare LF, split before the period's line end",
         testsupport::SendInPieces(WithBareLf(RecordAnswer()), {WithBareLf(RecordAnswer()).size() - 1}, 20)},
        // A chunk size line would otherwise land inside a track's title.
        {"chunks of 528 bytes", {ServerStep::Send(Chunked(body, 528))}},
        {"chunks of 1 byte, with extensions", {ServerStep::Send(Chunked(body, 1, ";name=value"))}},
        {"chunks of 7 bytes, bare LF body", {ServerStep::Send(Chunked(WithBareLf(body), 7))}},
        {"chunked, the connection kept open", {ServerStep::Send(Chunked(body, 100)), ServerStep::Stall()}},
        {"chunked, split inside a size line",
         testsupport::SendInPieces(Chunked(body, 300), {Chunked(body, 300).find("\r\n12c") + 3}, 20)},
    };
    for (const Case& c : cases) {
        ScriptedServer server({c.script});
        OwnedRecord record;
        EXPECT_EQ(cddb.read(cddbtest::LoopbackSite(server.Port()), 0x08000c03, "rock", record), CDDB_OK) << c.name;
        EXPECT_EQ(cddbtest::ViewOf(record), cddbtest::ViewOf(expected)) << c.name;
    }
}

TEST(CddbRead, TheProtocolLevelChoosesTheCharacterSet) {
    struct Case {
        std::int32_t level;
        std::string sent;
    };
    // "Café" in ISO 8859-1 at level 5 and in UTF-8 at level 6.
    const Case cases[] = {{5, "Caf\xE9"}, {6, "Caf\xC3\xA9"}};
    for (const Case& c : cases) {
        CCDDB cddb = FastClient(c.level);
        OwnedRecord record;
        ASSERT_EQ(Read(RecordAnswer(c.sent), cddb, record), CDDB_OK) << c.level;
        EXPECT_STREQ(*record.trackTitles.items[0], "Caf\xC3\xA9") << c.level;
    }
}

namespace {

// One submission against a server that answers with answer; the request
// the server saw.
struct SubmitRun {
    SubmitRun(const std::string& answer, std::int32_t level, bool submitMode, const char* proxyUser = nullptr)
        : server({{ServerStep::Send(answer)}}) {
        CCDDB cddb = FastClient(level);
        if (proxyUser != nullptr) cddb.setProxyDetails("127.0.0.1", server.Port(), proxyUser, "open sesame");
        OwnedRecord record;
        record.discId = 0x08000c03;
        record.discLength = 14;
        SetField(record.artist, "Test Artist");
        SetField(record.title, "Caf\xC3\xA9 \xE2\x9C\x93");
        SetField(record.clientName, "TestRipper");
        SetField(record.clientVersion, "1.2");
        record.trackTitles.Append(new CCOMString("Tone 1"));
        const cddbtest::TrackList tracks({150}, 1102);
        const TITLEFETCH_TSite site = proxyUser != nullptr ? MakeSite("cddb.example.org", "/~cddb/submit.cgi", 80)
                                                           : cddbtest::LoopbackSite(server.Port());
        SetLastError(0);
        ok = cddb.submit(site, "rock", "jane@example.com", tracks.list, record, "first\r\nInjected: yes", submitMode);
        error = GetLastError();
        kept = cddb.lastCommandResp().GetString();
        const std::vector<std::string> requests = server.Requests();
        request = requests.empty() ? "" : requests[0];
        const std::size_t end = request.find("\r\n\r\n");
        header = request.substr(0, end + 2);
        body = end == std::string::npos ? "" : request.substr(end + 4);
    }

    ScriptedServer server;
    bool ok = false;
    std::uint32_t error = 0;
    std::string kept, request, header, body;
};

}  // namespace

TEST(CddbSubmit, TheRequestAtEachLevel) {
    struct Case {
        std::int32_t level;
        const char* charset;
        std::string title;
    };
    // "✓" has no place in ISO 8859-1.
    const Case cases[] = {{5, "ISO-8859-1", "Caf\xE9 ?"}, {6, "UTF-8", "Caf\xC3\xA9 \xE2\x9C\x93"}};
    for (const Case& c : cases) {
        SubmitRun run(Http("200 OK, submission has been sent.\r\n"), c.level, true);
        EXPECT_TRUE(run.ok) << c.level;
        EXPECT_EQ(run.header, "POST /~cddb/cddb.cgi HTTP/1.0\r\nHost: 127.0.0.1:" +
                                  std::to_string(run.server.Port()) +
                                  "\r\nCategory: rock\r\nDiscid: 08000c03\r\nUser-Email: jane@example.com\r\n"
                                  "Submit-Mode: submit\r\nX-Cddbd-Note: first  Injected: yes\r\nCharset: " +
                                  c.charset + "\r\nContent-Length: " + std::to_string(run.body.size()) + "\r\n")
            << c.level;
        EXPECT_EQ(run.body.rfind("# xmcd\r\n#\r\n# Track frame offsets:\r\n# 150\r\n", 0), 0u) << c.level;
        EXPECT_NE(run.body.find("\r\nDTITLE=Test Artist / " + c.title + "\r\n"), std::string::npos) << c.level;
        EXPECT_NE(run.body.find("\r\nTTITLE0=Tone 1\r\nEXTD=\r\nPLAYORDER="), std::string::npos) << c.level;
        EXPECT_EQ(run.body.substr(run.body.size() - 14), "\r\nPLAYORDER=\r\n") << c.level;
    }
}

TEST(CddbSubmit, ThroughAProxy) {
    SubmitRun run(Http("200 OK\r\n"), 6, false, "Aladdin");
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.header.rfind("POST http://cddb.example.org/~cddb/submit.cgi HTTP/1.0\r\n"
                               "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
                               "Host: cddb.example.org\r\nCategory: rock\r\nDiscid: 08000c03\r\n"
                               "User-Email: jane@example.com\r\nSubmit-Mode: test\r\n",
                               0),
              0u)
        << run.header;
}

TEST(CddbSubmit, TheServersVerdict) {
    struct Case {
        const char* name;
        std::string answer;
        bool ok;
        std::uint32_t error;  // 0: not checked
    };
    const Case cases[] = {
        {"accepted", Http("200 OK, submission has been sent.\r\n"), true, 0},
        {"last of the OK codes", Http("209 OK\r\n"), true, 0},
        {"refused", Http("500 Unknown developer email\r\n"), false, 0},
        {"a list code is no verdict", Http("210 OK\r\nmore\r\n.\r\n"), false, 0},
        {"no answer line", Http(""), false, CDDB_ERR_BAD_ANSWER},
    };
    for (const Case& c : cases) {
        SubmitRun run(c.answer, 5, true);
        EXPECT_EQ(run.ok, c.ok) << c.name;
        if (c.error != 0) {
            EXPECT_EQ(run.error, c.error) << c.name;
        }
        if (!c.ok) {
            EXPECT_FALSE(run.kept.empty()) << c.name;
        }
    }
}

namespace {

// The value of a header field of request, or none.
std::optional<std::string> HeaderField(const std::string& request, const std::string& name) {
    const std::string header = request.substr(0, request.find("\r\n\r\n") + 2);
    const std::size_t at = header.find("\r\n" + name + ": ");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + name.size() + 4;
    return header.substr(from, header.find("\r\n", from) - from);
}

// A submission server in strict mode: it wants every header it files a
// record by, a body as long as announced, and every line of it ended.
ServerScript StrictSubmitCheck(const std::string& request) {
    for (const char* name : {"Category", "Discid", "User-Email", "Submit-Mode", "Content-Length"}) {
        if (!HeaderField(request, name)) return {ServerStep::Send(Http("500 Missing required header information.\r\n"))};
    }
    const std::size_t end = request.find("\r\n\r\n");
    const std::string body = request.substr(end + 4);
    if (std::to_string(body.size()) != *HeaderField(request, "Content-Length") || body.size() < 2 ||
        body.substr(body.size() - 2) != "\r\n") {
        return {ServerStep::Send(Http("501 Invalid header information.\r\n"))};
    }
    return {ServerStep::Send(Http("200 Submission received.\r\n"))};
}

}  // namespace

TEST(CddbSubmit, AStrictServerTakesTheSubmission) {
    ScriptedServer server(StrictSubmitCheck);
    CCDDB cddb = FastClient();
    OwnedRecord record;
    record.discId = 0x08000c03;
    record.discLength = 14;
    SetField(record.title, "Test Album");
    record.trackTitles.Append(new CCOMString("Tone 1"));
    const cddbtest::TrackList tracks({150}, 1102);
    EXPECT_TRUE(cddb.submit(cddbtest::LoopbackSite(server.Port()), "rock", "jane@example.com", tracks.list, record,
                            "", false))
        << cddb.lastCommandResp();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(HeaderField(server.Requests()[0], "Category"), "rock");
}
