/*
 * A scripted drive for tests: the test queues media statuses, a disc table, write scripts and a
 * one-shot extraction failure, and the device plays them back through the same virtual operations
 * a real drive offers. Extractions read a computed byte pattern through CSectorReadPolicy and
 * ExtractTrackAudio, with chosen sectors failing, so a test can check each byte against
 * PatternByte. A write copies the program's block, replays the next scripted write's timed events
 * and audio pull on a thread of its own, and keeps a record that Writes returns. lock_ guards the
 * script state, and each call leaves its outcome in the last error.
 */
#include "platter/fake/fake_device.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platter/errors.h"
#include "platter/read_policy.h"
#include "platter/track_extractor.h"

namespace {

// Sectors of the scripted disc: a pattern known to the test.
class CPatternReader {
public:
    // Holds a reference to the set, so the set must outlive the reader; ExtractTrack gives it a
    // local copy.
    explicit CPatternReader(const std::set<std::int32_t>& bad) : bad_(bad) {}
    // Fills count sectors of PLATTER_SECTOR_BYTES from lsn onward and fails at the first sector
    // listed as bad; the sectors before it are already in out.
    bool ReadSectors(std::int32_t lsn, std::int32_t count, std::uint8_t* out) {
        for (std::int32_t s = 0; s < count; ++s) {
            if (bad_.count(lsn + s) != 0) return false;
            for (std::int32_t i = 0; i < PLATTER_SECTOR_BYTES; ++i)
                out[static_cast<std::size_t>(s) * PLATTER_SECTOR_BYTES + static_cast<std::size_t>(i)] =
                    PLATTER_CFakeDevice::PatternByte(lsn + s, i);
        }
        return true;
    }

private:
    const std::set<std::int32_t>& bad_;
};

// Where CollectAudio puts the pulled audio and how many bytes it keeps in all; a negative limit
// keeps everything.
struct TPullState {
    std::vector<std::uint8_t>* audio;
    std::int64_t limit;
};

// Audio callback handed to the program's renderer: keeps up to length bytes, reports through
// length how many it took, and returns 1 to stop the renderer once the limit is met. Example:
// limit 1000, 900 held and length 400 give take 100; length becomes 100 and the result is 1.
std::int32_t CollectAudio(void* buffer, std::int32_t& length, void* context) {
    auto* state = static_cast<TPullState*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::int64_t take = length;
    if (state->limit >= 0)
        take = std::min<std::int64_t>(take, state->limit - static_cast<std::int64_t>(state->audio->size()));
    if (take > 0) state->audio->insert(state->audio->end(), bytes, bytes + take);
    // Once the limit is met, take is 0 or less; length then reports 0 rather than a negative
    // count.
    length = static_cast<std::int32_t>(std::max<std::int64_t>(take, 0));
    return state->limit >= 0 && static_cast<std::int64_t>(state->audio->size()) >= state->limit ? 1 : 0;
}

}  // namespace

// A null clock falls back to the system clock, so the scripted event delays pass in real time
// unless the test brings its own clock.
PLATTER_CFakeDevice::PLATTER_CFakeDevice(IPlatterClock* clock)
    : clock_(clock != nullptr ? clock : PlatterSystemClock()) {
    hostAdapter = 2;
    target = 0;
    lun = 0;
    capabilities = PLATTER_CAP_WRITER | PLATTER_CAP_CDTEXT | PLATTER_CAP_BURNPROOF;
    SetIdentity("Fake", "Scripted Drive", "1");
    SetWriteSpeeds({4, 8, 16, 24}, 1);
    driveText = "fake0";
    // A blank CD-R until the first scripted status replaces it.
    mediaStatus.store(PLATTER_MEDIA_BLANK_CDR);
}

// Deterministic, so a test can recompute any byte it reads back. Example: sector 0, offset 256
// gives 1792 + 1 = 1793, and 1793 & 0xFF is 1.
std::uint8_t PLATTER_CFakeDevice::PatternByte(std::int32_t lsn, std::int32_t i) {
    return static_cast<std::uint8_t>((lsn * 31 + i * 7 + (i >> 8)) & 0xFF);
}

// Replaces any statuses still queued; each RefreshStatus consumes one of them.
void PLATTER_CFakeDevice::ScriptStatuses(std::vector<std::int32_t> statuses) {
    std::lock_guard<std::mutex> hold(lock_);
    statuses_.assign(statuses.begin(), statuses.end());
}

// Each WriteDisc takes the oldest queued script.
void PLATTER_CFakeDevice::ScriptWrite(TFakeWrite write) {
    std::lock_guard<std::mutex> hold(lock_);
    writes_.push_back(std::move(write));
}

void PLATTER_CFakeDevice::ScriptDisc(TDiscToc toc) {
    std::lock_guard<std::mutex> hold(lock_);
    disc_ = std::move(toc);
    hasDisc_ = true;
}

// Code 0 means no failure; any other code fails the next ExtractTrack once and is then cleared.
void PLATTER_CFakeDevice::ScriptExtractFailure(std::int32_t code, std::string text) {
    std::lock_guard<std::mutex> hold(lock_);
    extractFailure_ = code;
    extractFailureText_ = std::move(text);
}

// A copy taken under the lock, so a test may read it while a write runs.
std::vector<TFakeWriteRecord> PLATTER_CFakeDevice::Writes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return records_;
}

// Each refresh takes the front status, but the last one stays, so later refreshes keep reporting
// it. Example: {none, blank, written} reports none, blank, written, written and so on. An empty
// queue leaves the status as it was, and mediaChanges is never counted.
void PLATTER_CFakeDevice::RefreshStatus() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!statuses_.empty()) {
        mediaStatus.store(statuses_.front());
        if (statuses_.size() > 1) statuses_.pop_front();
    }
}

// Any status but none counts as ready, a written disc included.
bool PLATTER_CFakeDevice::IsDiscReady() {
    RefreshStatus();
    return mediaStatus.load() != PLATTER_MEDIA_NONE;
}

// Only counts the call; the status and the scripted disc stay as they were.
bool PLATTER_CFakeDevice::Eject() {
    ++ejectCalls;
    return true;
}

// The disc is copied under the lock, then checked and published outside it.
bool PLATTER_CFakeDevice::ReadDeviceInfo() {
    TDiscToc disc;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!hasDisc_) {
            ClearDiscInfo();
            SetError(PLATTER_ERR_OPEN, "There is no disc in the drive.");
            return false;
        }
        disc = disc_;
    }
    std::string why;
    if (!ValidateToc(disc, why)) {
        ClearDiscInfo();
        SetError(PLATTER_ERR_BAD_TOC, why);
        return false;
    }
    SetDiscInfo(disc);
    // A drive of the program's original kind, whose Enhanced CD lengths
    // need the CD audio reader's correction.
    if (lengthsNeedCorrection.load()) correctionNotNeeded = 0;
    ClearError();
    return true;
}

// The checks run in this order: the scripted failure (even before params is looked at), then the
// block and the disc, the expected table, the track, and only then the reads.
bool PLATTER_CFakeDevice::ExtractTrack(TExtractParams* params) {
    // Cleared first, so a stale abort left from an earlier call does not cancel this run.
    abortExtraction_.store(false);
    TDiscToc disc;
    std::set<std::int32_t> bad;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (extractFailure_ != 0) {
            SetError(extractFailure_, extractFailureText_);
            extractFailure_ = 0;
            return false;
        }
        disc = disc_;
        // Copied so the pattern reader can refer to its own set without holding the lock while it
        // reads.
        bad = badSectors_;
    }
    if (params == nullptr || !hasDisc_) {
        // A null block fails as bad parameters and a device without a scripted disc as unopenable,
        // both with empty text.
        SetError(params == nullptr ? PLATTER_ERR_BAD_PARAMS : PLATTER_ERR_OPEN, "");
        return false;
    }
    if (!OpenedExpectedDisc(disc, *params)) return false;
    CPatternReader pattern(bad);
    TExtractFailure failure;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // On failure, the failure block carries the code and text to report.
    if (!ResolveAudioTrack(disc, *params, start, end, failure)) {
        SetError(failure.code, failure.text);
        return false;
    }
    // The lambda captures pattern by reference, so pattern must live until ExtractTrackAudio
    // returns, which it does within this call.
    CSectorReadPolicy policy(*params, start, end, abortExtraction_,
                             [&pattern](std::int32_t lsn, std::int32_t count, std::uint8_t* out) {
                                 return pattern.ReadSectors(lsn, count, out);
                             });
    CPolicySectorReader reader(policy);
    if (!ExtractTrackAudio(disc, *params, reader, abortExtraction_, failure)) {
        SetError(failure.code, failure.text);
        return false;
    }
    ClearError();
    return true;
}

// An empty queue gives a default-constructed script.
TFakeWrite PLATTER_CFakeDevice::NextWrite() {
    std::lock_guard<std::mutex> hold(lock_);
    if (writes_.empty()) return TFakeWrite{};
    TFakeWrite next = std::move(writes_.front());
    writes_.pop_front();
    return next;
}

// Runs on the drive thread. When the write is on the fly and has an audio callback, the program's
// renderer runs on yet another thread and pulls into record.audio. The renderer captures pull and
// block by reference, so the join at the end must come before they go out of scope.
void PLATTER_CFakeDevice::RunWriteScript(const TFakeWrite& script, const TWriteDiscParams& block,
                                         TFakeWriteRecord& record) {
    std::thread renderer;
    TPullState pull{&record.audio, script.pullBytes};
    if (block.onTheFly != 0 && block.audioCallback != nullptr)
        renderer = std::thread([&] { block.audioCallback(block.audioContext, &CollectAudio, &pull); });
    for (const TFakeTimedEvent& timed : script.events) {
        clock_->SleepMs(timed.afterMs);
        // The delay passes even without an event callback, so the timing of a script does not
        // depend on one.
        if (block.eventCallback == nullptr) continue;
        TBurnEvent event;
        event.code = timed.code;
        event.trackNumber = timed.track;
        event.blocksToRecord = timed.blocks;
        block.eventCallback(block.eventContext, &event);
    }
    if (renderer.joinable()) renderer.join();
}

std::int32_t PLATTER_CFakeDevice::WriteDisc(const TWriteDiscParams* params) {
    abortWrite_.store(false);
    // A null block returns before NextWrite, so it consumes no script.
    if (params == nullptr) {
        SetError(PLATTER_WRITE_REFUSED, "No write block was given.");
        return PLATTER_WRITE_REFUSED;
    }
    // The program may free its paths once the call returns; keep copies and
    // point the kept block at them.
    TFakeWriteRecord record;
    record.block = *params;
    // Tracks past PLATTER_MAX_TRACKS are not copied, and a negative count copies none.
    const int count = std::min<int>(params->trackCount, PLATTER_MAX_TRACKS);
    for (int i = 0; i < count; ++i)
        record.paths.emplace_back(params->tracks[i].path != nullptr ? params->tracks[i].path : "");
    // The kept block holds no pointers into the program: paths has the texts.
    for (int i = 0; i < count; ++i) record.block.tracks[i].path = nullptr;
    // The cue sheet is read only when its path is non-empty and ends within MAX_PATH bytes; a file
    // that cannot be opened leaves cueSheet empty.
    if (params->cueSheetPath[0] != '\0' && std::memchr(params->cueSheetPath, '\0', MAX_PATH) != nullptr) {
        std::ifstream in(params->cueSheetPath, std::ios::binary);
        record.cueSheet.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const TFakeWrite script = NextWrite();
    // The events and the audio pull run on the drive's own thread, as the
    // program meets them with a real drive.
    std::thread drive([&] { RunWriteScript(script, *params, record); });
    // Joined at once: the caller stays blocked until every event and the pull are done, which is
    // what lets the thread capture record and script by reference.
    drive.join();
    {
        std::lock_guard<std::mutex> hold(lock_);
        records_.push_back(std::move(record));
    }
    // The scripted result is both the return value and the last error code; a result of 0 clears
    // the error.
    if (script.result != 0) SetError(script.result, script.errorText);
    else ClearError();
    return script.result;
}
