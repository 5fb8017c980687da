// Fuzz target for the CDDB client's socket loop: the input is what a server
// sends back, delivered by a scripted peer on the loopback address in pieces
// of changing size and then cut off by its close. The first byte chooses the
// command (query, read, sites, genres, status, message of the day), the
// second the pieces. The peer stands as the proxy, so every connection
// (a redirect's too) reaches it. Whatever arrives, each command returns
// within the client's bounds, without a sanitizer report, with the texts it
// keeps terminated in their fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "testsupport/fuzz_checks.h"
#include "testsupport/fuzz_peer.h"
#include "titlefetch/cddb.h"

namespace {

using fuzzsupport::Check;
using fuzzsupport::Terminated;

// Three tracks of a disc, as the CD page hands them to the query.
struct TDisc {
    TDisc() {
        const std::int32_t starts[] = {150, 18000, 36000};
        for (std::int32_t start : starts) {
            auto track = std::make_unique<PLATTER_TTrackPos>();
            track->frameOffset = start;
            track->lengthMinutes = 4;
            list.Append(track.get());
            records.push_back(std::move(track));
        }
    }
    std::vector<std::unique_ptr<PLATTER_TTrackPos>> records;
    MvList<PLATTER_TTrackPos*> list;
};

void RunCommand(CCDDB& cddb, const TITLEFETCH_TSite& site, unsigned which) {
    static const TDisc disc;
    switch (which % 6) {
        case 0: {
            MvList<TITLEFETCH_TQResult*> results;
            cddb.query(site, 0x1E02A703, disc.list, 2712, results);
            DeleteRecordsAndEmpty(results);
            break;
        }
        case 1: {
            TITLEFETCH_TRResult record;
            if (cddb.read(site, 0x1E02A703, "rock", record) == CDDB_OK) {
                Check(Terminated(record.artist) && Terminated(record.title) && Terminated(record.genre) &&
                      Terminated(record.extendedData));
                Check(record.extendedTrackData.count == record.trackTitles.count);
            }
            DeleteRecordTexts(record.trackTitles);
            DeleteRecordTexts(record.extendedTrackData);
            break;
        }
        case 2: {
            MvList<TITLEFETCH_TSite*> sites;
            if (cddb.getSites(sites, site))
                for (const TITLEFETCH_TSite* found : sites) Check(Terminated(found->host) && Terminated(found->cgiPath));
            DeleteRecordsAndEmpty(sites);
            break;
        }
        case 3: {
            MvList<TITLEFETCH_TGenre*> genres;
            cddb.getGenres(site, genres);
            DeleteRecordsAndEmpty(genres);
            break;
        }
        case 4: {
            TCDDBStatus status;
            cddb.getStatus(site, status);
            DeleteRecordsAndEmpty(status.genreNames);
            DeleteRecordsAndEmpty(status.pendingNames);
            break;
        }
        default: {
            CCOMString message;
            cddb.messageOfTheDay(site, message);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzsupport::CScriptedPeer peer;
    if (size < 2) return 0;
    peer.Answer(fuzzsupport::PiecesOf(data + 2, size - 2, data[1]));
    CCDDB cddb;
    // Short, so an answer the peer's close cuts short ends the run at once
    // and one that states more than it sends costs little.
    cddb.setTimeout(500);
    cddb.setProxyDetails("127.0.0.1", peer.Port(), "", "");
    TITLEFETCH_TSite site;
    std::strcpy(site.host, "cddb.example");
    std::strcpy(site.cgiPath, "/~cddb/cddb.cgi");
    site.port = 80;
    RunCommand(cddb, site, data[0]);
    return 0;
}
