// Fuzz target for the image drive's tray, whose files a user may lay in by
// hand: the input's first byte gives the data file's length in sectors (its
// top bit adds a part sector) and whether a spoilt-disc mark lies beside it;
// the rest is "disc.cue". The drive then does what the program does with a
// disc: its status, the table of contents, the first track ripped, the disc
// ejected (the CUE rewritten for the kept disc) and the fresh disc's status.
// Every step answers without a sanitizer report; a table read lies within
// the drive's track table, a rip within its track, and an eject leaves a
// blank disc.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platter/platter.h"
#include "platter/types.h"
#include "testsupport/fuzz_checks.h"
#include "testsupport/fuzz_scratch.h"

// libcdio's CUE parser keeps a few bytes of some sheets it reads; that is the
// library's memory, not ours, and only its own frames are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcdio.so\n"; }

namespace {

using fuzzsupport::Check;

// The bytes a rip delivers, counted; a rip longer than the data file could
// hold is a fault.
struct TRipCount {
    std::int64_t bytes = 0;
    static std::int32_t OnEvent(void*, TExtractEvent*) { return 1; }
    static std::int32_t OnData(void* context, const void*, std::int32_t count, std::int32_t size) {
        Check(count >= 0 && size == PLATTER_SECTOR_BYTES);
        static_cast<TRipCount*>(context)->bytes += std::int64_t{count} * size;
        return count * size;
    }
};

void ClearTray(const std::string& tray) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(tray, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("image_tray_fuzz");
    static const std::string tray = scratch.File("tray");
    static const std::unique_ptr<PLATTER_CPlatter> engine = [] {
        std::filesystem::create_directories(tray);
        auto made = std::make_unique<PLATTER_CPlatter>();
        made->listRealDrives = false;
        made->imageDrive.trays = {tray};
        made->imageDrive.paced = false;
        made->imageDrive.swapDelayMs = 0;
        TBurningEngine asked = kEngineNotChosen;
        if (!made->InitializeASPILayer(false, nullptr, nullptr, &asked) || made->GetDevices() != 1) std::abort();
        return made;
    }();
    if (size < 1) return 0;
    ClearTray(tray);
    const std::int64_t sectors = data[0] & 0x3F;
    const std::string bin(static_cast<std::size_t>(sectors * PLATTER_SECTOR_BYTES + ((data[0] & 0x80) ? 1000 : 0)), '\0');
    if (!fuzzsupport::CScratchFolder::Write(tray + "/disc.bin", reinterpret_cast<const std::uint8_t*>(bin.data()),
                                            bin.size()) ||
        !fuzzsupport::CScratchFolder::Write(tray + "/disc.cue", data + 1, size - 1))
        return 0;
    if ((data[0] & 0x40) != 0 && !fuzzsupport::CScratchFolder::Write(tray + "/disc.spoilt", data, 0)) return 0;

    PLATTER_CDevice* drive = engine->GetDevice(0);
    drive->RefreshStatus();
    Check(drive->IsDiscReady());
    Check(drive->GetCapacity(0) == 0);  // a disc lies in the tray: none is blank
    if (drive->ReadDeviceInfo()) {
        Check(drive->trackCount >= 0 && drive->trackCount <= PLATTER_MAX_TRACKS);
        Check(drive->trackPositions.count == drive->trackCount);
        if (drive->trackCount > 0) {
            TRipCount rip;
            TExtractParams params;
            params.eventCallback = &TRipCount::OnEvent;
            params.dataCallback = &TRipCount::OnData;
            params.eventContext = &rip;
            params.dataContext = &rip;
            params.trackNumber = 1;
            params.errorCorrection = PLATTER_READ_ERRORS_IGNORE;
            drive->ExtractTrack(&params);
            Check(rip.bytes <= static_cast<std::int64_t>(bin.size()) + PLATTER_SECTOR_BYTES);
        }
    }
    Check(drive->Eject());
    Check(drive->mediaStatus.load() == PLATTER_MEDIA_BLANK_CDR);
    return 0;
}
