/*
 * Holds the state every drive shares: fixed identity fields, a sorted write-speed list read in one
 * of two numberings chosen by engine_, an error code and text under errorLock_, the medium lock,
 * and the track table and positions built from a TDiscToc. With engine_ 0 a speed number is an
 * index into the list; otherwise it is the X value itself. A rip goes through LockForExtraction,
 * then OpenedExpectedDisc, then RunRip, which records failure or clears the error.
 */
#include "platter/device.h"

#include <algorithm>
#include <cstring>

#include "platter/disc_toc.h"
#include "platter/errors.h"
#include "platter/paranoia_reader.h"

// Copies at most outSize - 1 bytes and a terminating zero; a null or zero-sized buffer gets
// nothing. Example: "ab" and a two-byte character into 4 bytes gives n = 3, the byte at 3
// continues a character, so n = 2 and "ab" is written.
void PlatterCopyText(const std::string& text, char* out, std::size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    std::size_t n = std::min(text.size(), outSize - 1);
    // Back off continuation bytes so no character is cut in half.
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

PLATTER_CDevice::PLATTER_CDevice() = default;

// Frees the track positions the device owns.
PLATTER_CDevice::~PLATTER_CDevice() { ClearDiscInfo(); }

// Example: listed speeds {4, 8, 16}; with engine_ 0, number 1 gives 8 and number 5 gives 0;
// otherwise number 8 gives 8, unchecked against the list.
std::int32_t PLATTER_CDevice::GetSpeedOfSpeedNumber(std::int32_t number) {
    if (speedsX_.empty()) return 0;
    if (number == PLATTER_SPEED_MAXIMUM) return speedsX_.back();
    if (engine_ == 0) {
        if (number < 0 || number >= static_cast<std::int32_t>(speedsX_.size())) return 0;
        return speedsX_[static_cast<std::size_t>(number)];
    }
    return number;
}

std::int32_t PLATTER_CDevice::GetNumWriteSpeeds() { return static_cast<std::int32_t>(speedsX_.size()); }

// Gives the speed number of list entry index in the current numbering, or PLATTER_SPEED_UNUSABLE
// out of range.
std::int32_t PLATTER_CDevice::GetWriteSpeed(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(speedsX_.size())) return PLATTER_SPEED_UNUSABLE;
    return engine_ == 0 ? index : speedsX_[static_cast<std::size_t>(index)];
}

// Index numbering clamps into the list; X numbering takes the fastest listed speed not above the
// one asked, or the slowest: with {4, 8, 16}, 10 gives 8 and 2 gives 4.
std::int32_t PLATTER_CDevice::GetClosestSupportedSpeed(std::int32_t speed) {
    if (speed == PLATTER_SPEED_MAXIMUM || speedsX_.empty()) return speed;
    const auto count = static_cast<std::int32_t>(speedsX_.size());
    if (engine_ == 0) return std::clamp(speed, 0, count - 1);
    std::int32_t best = speedsX_.front();
    for (std::int32_t x : speedsX_)
        if (x <= speed) best = x;
    return best;
}

// The text is cut to the caller's buffer under the lock, so code and text come from the same
// SetError.
std::int32_t PLATTER_CDevice::GetLastError(char* text, std::size_t textSize) const {
    std::lock_guard<std::mutex> hold(errorLock_);
    PlatterCopyText(errorText_, text, textSize);
    return errorCode_;
}

// Only the rows the table can hold are counted, even when trackCount is larger.
std::int32_t PLATTER_CDevice::GetNumDataTracks() const {
    std::int32_t data = 0;
    for (std::int32_t i = 0; i < trackCount && i < PLATTER_MAX_TRACKS; ++i)
        if (trackTable[i].dataTrack != 0) ++data;
    return data;
}

// The name is built from the cut fields, so it matches what the fields show.
void PLATTER_CDevice::SetIdentity(const char* vendorText, const char* productText, const char* revisionText) {
    PlatterCopyText(vendorText, vendor, sizeof vendor);
    PlatterCopyText(productText, product, sizeof product);
    PlatterCopyText(revisionText, revision, sizeof revision);
    name_ = std::string(vendor) + " " + product;
}

// Lowest and highest speed are given in the same numbering as speed numbers: indices 0 to count -
// 1, or the slowest and fastest X.
void PLATTER_CDevice::SetWriteSpeeds(std::vector<std::int32_t> speedsX, std::int32_t engine) {
    std::sort(speedsX.begin(), speedsX.end());
    speedsX_ = std::move(speedsX);
    engine_ = engine == 0 ? 0 : 1;
    if (speedsX_.empty()) {
        lowestSpeed = highestSpeed = 0;
    } else if (engine_ == 0) {
        lowestSpeed = 0;
        highestSpeed = static_cast<std::int32_t>(speedsX_.size()) - 1;
    } else {
        lowestSpeed = speedsX_.front();
        highestSpeed = speedsX_.back();
    }
}

// An empty text takes the code's standard reason.
void PLATTER_CDevice::SetError(std::int32_t code, const std::string& text) {
    std::lock_guard<std::mutex> hold(errorLock_);
    errorCode_ = code;
    errorText_ = text.empty() ? PlatterCodeReason(code) : text;
}

void PLATTER_CDevice::ClearError() {
    std::lock_guard<std::mutex> hold(errorLock_);
    errorCode_ = 0;
    errorText_.clear();
}

// Never waits: when another operation holds the medium, the returned lock owns nothing and the
// error is busy, so callers test owns_lock.
std::unique_lock<std::mutex> PLATTER_CDevice::TryLockMediumForRead() {
    std::unique_lock<std::mutex> hold(mediumLock_, std::try_to_lock);
    if (!hold.owns_lock()) SetError(PLATTER_ERR_BUSY, "");
    return hold;
}

// Null parameters return an empty lock with a parameter error, and the medium is not tried.
std::unique_lock<std::mutex> PLATTER_CDevice::LockForExtraction(const TExtractParams* params) {
    if (params == nullptr) {
        SetError(PLATTER_ERR_BAD_PARAMS, "");
        return std::unique_lock<std::mutex>();
    }
    return TryLockMediumForRead();
}

bool PLATTER_CDevice::RunRip(const TParanoiaRip& rip, const TExtractParams& params) {
    TExtractFailure failure;
    if (!RipTrackThroughParanoia(rip, params, failure)) {
        SetError(failure.code, failure.text);
        return false;
    }
    ClearError();
    return true;
}

// Deletes each position it owns before emptying the list, then resets every row and count.
void PLATTER_CDevice::ClearDiscInfo() {
    for (PLATTER_TTrackPos* pos : trackPositions) delete pos;
    trackPositions.Empty();
    trackCount = 0;
    discId = 0;
    correctionNotNeeded = 0;
    for (auto& row : trackTable) row = PLATTER_TTrackInfo{};
}

namespace {

// Track index i of toc as a row of the track table.
PLATTER_TTrackInfo TrackRowOf(const TDiscToc& toc, std::size_t i) {
    // The length runs from this track's start to its end as TrackEndLsn gives it; the start frame
    // adds kLeadInFrames to the LSN, and the length splits into minutes, seconds within the minute
    // and frames within the second.
    PLATTER_TTrackInfo row;
    const std::int32_t length = TrackEndLsn(toc, i) - toc.tracks[i].lsn;
    row.startFrame = toc.tracks[i].lsn + kLeadInFrames;
    row.lengthFrames = length;
    row.minutes = length / kFramesPerMinute;
    row.seconds = length / kFramesPerSecond % 60;
    row.frames = length % kFramesPerSecond;
    row.dataTrack = toc.tracks[i].data ? 1 : 0;
    return row;
}

}  // namespace

// Rows and positions are built for at most PLATTER_MAX_TRACKS tracks, but trackCount keeps the
// table's full count; a position the list refuses is freed here.
void PLATTER_CDevice::SetDiscInfo(const TDiscToc& toc) {
    ClearDiscInfo();
    for (std::size_t i = 0; i < toc.tracks.size() && i < PLATTER_MAX_TRACKS; ++i) {
        PLATTER_TTrackInfo& row = trackTable[i];
        row = TrackRowOf(toc, i);
        const std::int32_t start = row.startFrame;

        auto* pos = new PLATTER_TTrackPos;
        pos->lengthMinutes = row.minutes;
        pos->lengthSeconds = row.seconds;
        pos->lengthFrames = row.frames;
        pos->positionMinutes = start / kFramesPerMinute;
        pos->positionSeconds = start / kFramesPerSecond % 60;
        pos->positionFrames = start % kFramesPerSecond;
        pos->frameOffset = start;
        if (!trackPositions.Append(pos)) delete pos;
    }
    trackCount = static_cast<std::int32_t>(toc.tracks.size());
    discId = ComputeDiscId(toc);
    correctionNotNeeded = 1;
}

// A caller without an expected table accepts any disc; otherwise count, start, length and data
// flag must match row for row, and a mismatch records PLATTER_ERR_DISC_CHANGED.
bool PLATTER_CDevice::OpenedExpectedDisc(const TDiscToc& toc, const TExtractParams& params) {
    if (params.expectedTable == nullptr) return true;
    bool same = params.expectedTrackCount == static_cast<std::int32_t>(toc.tracks.size()) &&
                params.expectedTrackCount <= PLATTER_MAX_TRACKS;
    for (std::size_t i = 0; same && i < toc.tracks.size(); ++i) {
        const PLATTER_TTrackInfo row = TrackRowOf(toc, i);
        const PLATTER_TTrackInfo& expected = params.expectedTable[i];
        same = row.startFrame == expected.startFrame && row.lengthFrames == expected.lengthFrames &&
               row.dataTrack == expected.dataTrack;
    }
    if (!same) SetError(PLATTER_ERR_DISC_CHANGED, PlatterCodeReason(PLATTER_ERR_DISC_CHANGED));
    return same;
}
