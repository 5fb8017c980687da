/*
 * Opens a BIN/CUE image through libcdio in checked steps: the CUE file is screened, its data file
 * must exist, libcdio opens the CUE, its table is read, and the lead-out must fit within the data
 * file's bytes. Each refusal fills code and text through Refuse and returns false, so Open's
 * caller gets one code and reason per failure. The libcdio handle belongs to the object and is
 * destroyed with it.
 */
#include "platter/cdio_image.h"

#include <cdio/cdio.h>

#include <string>

#include "platter/cdio_toc.h"
#include "platter/errors.h"
#include "platter/types.h"
#include "titlefetch/cdio_log.h"
#include "titlefetch/cue_sheet_screen.h"

namespace {

// Returns false so every caller can refuse in one return statement.
bool Refuse(std::int32_t& code, std::string& text, std::int32_t value, std::string why) {
    code = value;
    text = std::move(why);
    return false;
}

// The refusal of a sheet that did not pass the screen.
bool RefuseSheet(cuesheet::EScreen screen, std::int64_t size, const std::string& cuePath, std::int32_t& code,
                 std::string& text) {
    // Missing, wrong-size and binary sheets are refused as PLATTER_ERR_OPEN; a sheet of the wrong
    // shape falls through to PLATTER_ERR_BAD_TOC, and Open never passes kUsable here.
    switch (screen) {
        case cuesheet::EScreen::kMissing:
            return Refuse(code, text, PLATTER_ERR_OPEN, "The image's CUE file " + cuePath + " cannot be found.");
        case cuesheet::EScreen::kWrongSize:
            return Refuse(code, text, PLATTER_ERR_OPEN,
                          "The image's CUE file " + cuePath + " is not an image description (" + std::to_string(size) +
                              " bytes).");
        case cuesheet::EScreen::kBinary:
            return Refuse(code, text, PLATTER_ERR_OPEN, "The image's CUE file " + cuePath + " holds binary data.");
        case cuesheet::EScreen::kWrongShape:
        case cuesheet::EScreen::kUsable:
            break;
    }
    return Refuse(code, text, PLATTER_ERR_BAD_TOC,
                  "The image's CUE file " + cuePath +
                      " does not list one data file with 1 to 99 tracks numbered from 1.");
}

}  // namespace

std::string BinPathForCue(const std::string& cuePath) { return cuesheet::DataFilePath(cuePath); }

CCdioImage::~CCdioImage() {
    if (cdio_ != nullptr) cdio_destroy(cdio_);
}

bool CCdioImage::Open(const std::string& cuePath, std::int32_t& code, std::string& text) {
    InstallCdioLogHandler();
    std::int64_t cueBytes = 0;
    const cuesheet::EScreen screen = cuesheet::Screen(cuePath, cueBytes);
    if (screen != cuesheet::EScreen::kUsable) return RefuseSheet(screen, cueBytes, cuePath, code, text);
    std::string why;
    // A negative size means the data file is not a regular file that can be found.
    const std::int64_t binBytes = cuesheet::RegularFileSize(BinPathForCue(cuePath));
    if (binBytes < 0) return Refuse(code, text, PLATTER_ERR_OPEN, "The image's data file " + BinPathForCue(cuePath) + " cannot be found.");

    // A failed open leaves cdio_ null, so the destructor has nothing to destroy.
    cdio_ = cdio_open_cue(cuePath.c_str());
    if (cdio_ == nullptr) return Refuse(code, text, PLATTER_ERR_OPEN, "The image " + cuePath + " cannot be opened.");

    // The lead-out check that follows multiplies in 64 bits, so a large lead-out cannot overflow
    // before it is compared with the file size.
    if (!ReadCdioToc(cdio_, toc_, why)) return Refuse(code, text, PLATTER_ERR_BAD_TOC, "The image " + cuePath + ": " + why);
    // The tracks must lie within the bytes present; libcdio's own lead-out
    // may not say so for a data file that was cut short.
    if (std::int64_t{toc_.leadoutLsn} * PLATTER_SECTOR_BYTES > binBytes)
        return Refuse(code, text, PLATTER_ERR_BAD_TOC, "The image's data file is shorter than its track list.");
    return true;
}
