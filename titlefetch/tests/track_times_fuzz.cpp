// Fuzz target for the track times of a BIN/CUE image: the input is the CUE
// sheet, beside a data file of 300 sectors. The screening before libcdio and
// the table read through it must refuse or take any sheet without a
// sanitizer report; a list taken holds at most 99 tracks and a closing entry,
// in order, within the data.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "testsupport/fuzz_scratch.h"
#include "titlefetch/titlefetch.h"

// libcdio's CUE parser keeps a few bytes of some sheets it reads; that is the
// library's memory, not ours, and only its own frames are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcdio.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::int64_t kBinSectors = 300;
    constexpr std::int64_t kSectorBytes = 2352;
    // The 2-second lead-in the addresses count.
    constexpr std::int64_t kLeadIn = 150;
    static const fuzzsupport::CScratchFolder scratch("track_times_fuzz");
    static const std::string cue = scratch.File("disc.cue");
    static const bool bin = [] {
        const std::string zeros(kBinSectors * kSectorBytes, '\0');
        return fuzzsupport::CScratchFolder::Write(scratch.File("disc.bin"),
                                                  reinterpret_cast<const std::uint8_t*>(zeros.data()), zeros.size());
    }();
    if (!bin || !fuzzsupport::CScratchFolder::Write(cue, data, size)) return 0;

    TITLEFETCH_CTitlefetch facade;
    MvList<PLATTER_TTrackPos*> tracks;
    if (facade.GetTrackTimes(tracks, cue.c_str())) {
        if (tracks.count < 2 || tracks.count > 100) std::abort();
        std::int64_t previous = -1;
        for (const PLATTER_TTrackPos* track : tracks) {
            const std::int64_t position = track->PositionInFrames();
            if (position <= previous || track->LengthInFrames() < 0) std::abort();
            previous = position;
        }
        // The closing entry stands one frame past the lead-out.
        if (previous > kBinSectors + kLeadIn + 1) std::abort();
    }
    facade.DeallocTrackPosList(&tracks, false);
    return 0;
}
