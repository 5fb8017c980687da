/*
 * A drive that writes disc images into a tray folder and reads them back as a CD. A written disc
 * is a disc.cue and disc.bin pair, and a disc.spoilt marker left by a failed write also counts as
 * written; an eject renames the pair to the next free ejected-NNN name. Each refresh derives the
 * status from these files, and a change of status or disc key (the image's table of contents)
 * counts one media change. A write holds the medium lock throughout: it checks the plan and the
 * status, renders and writes on threads of its own into .part files, and renames them into place
 * only on success. stateLock_ guards the tray state, and the engine is told of failures outside
 * it.
 */
#include "platter/image_drive.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "filekit/log.h"
#include "platter/audio_fifo.h"
#include "platter/cdio_image.h"
#include "platter/errors.h"
#include "platter/image_cue.h"
#include "platter/image_write_job.h"
#include "platter/platter.h"
#include "platter/paranoia_reader.h"
#include "platter/track_source.h"
#include "platter/write_plan.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCueName = "disc.cue";
constexpr const char* kBinName = "disc.bin";
constexpr const char* kSpoiltName = "disc.spoilt";
// The data and the CUE are written under this suffix and renamed only once complete, so a
// half-written image never looks like a disc.
constexpr const char* kPartSuffix = ".part";
// Write speeds the image drive offers, in X.
const std::vector<std::int32_t> kImageSpeeds = {1, 2, 4, 8, 12, 16, 20, 24, 32, 40, 48};
// The queue between the renderer and the writer on the fly: six seconds.
constexpr std::size_t kFifoBytes = 6 * PLATTER_BYTES_PER_SECOND;

// The error_code form returns false instead of throwing, so a path that cannot be checked counts
// as absent.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

void RemoveQuietly(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
}

// The trailing slash lets TrayFile and the ejected names be joined to the folder by plain
// concatenation.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The configured unreadable sector in front of the device's own hook, as
// a scratched disc would not read.
TPlatterReadHook BadSectorHook(std::int32_t badLsn, TPlatterReadHook inner) {
    // A negative sector number turns the fault off and returns the device's own hook unchanged.
    if (badLsn < 0) return inner;
    // A read fails with -1 when its range covers the bad sector. Example: bad sector 100 fails a
    // read of 8 sectors from 96, while a read from 104 goes to the inner hook or, without one,
    // straight to the drive.
    return [badLsn, inner](std::int32_t lsn, long count, void* out, const TPlatterRawRead& drive) -> long {
        if (badLsn >= lsn && badLsn < lsn + count) return -1;
        return inner ? inner(lsn, count, out, drive) : drive(lsn, count, out);
    };
}

// A CUE text whose data file is now called binName.
std::string RenamedCue(const std::string& cue, const std::string& binName) {
    // Only the first FILE "disc.bin" line is renamed; a CUE without one comes back unchanged.
    const std::string from = std::string("FILE \"") + kBinName + "\"";
    std::string out = cue;
    const std::size_t at = out.find(from);
    if (at != std::string::npos) out.replace(at, from.size(), "FILE \"" + binName + "\"");
    return out;
}

// True only when every byte is written, flushed, synced and the file closes. A failed file stays
// behind for the caller to remove.
bool WriteTextFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Synced so the contents are on disk before a later rename makes the file visible.
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    return std::fclose(file) == 0 && written && flushed;
}

}  // namespace

PLATTER_CImageDrive::PLATTER_CImageDrive(PLATTER_CPlatter& engine, const TImageDriveConfig& config,
                                         std::string trayFolder, std::int32_t index)
    : engine_(engine), config_(config), clock_(engine.Clock()), tray_(WithSlash(std::move(trayFolder))) {
    hostAdapter = kHostAdapter;
    target = index;
    lun = 0;
    scsiId = index;
    capabilities = PLATTER_CAP_WRITER | PLATTER_CAP_CDTEXT | PLATTER_CAP_BURNPROOF;
    SetIdentity("Trackpress", "Image Writer", "1.0");
    // Speed numbers follow the engine's burning engine as it is when the drive is built.
    SetWriteSpeeds(kImageSpeeds, engine.burningEngine.load());
    driveText = tray_ + kCueName;
    countsMediaChanges = true;
    // A configured fresh medium of none starts the tray empty; any other one starts it with a
    // blank disc.
    trayEmpty_ = config_.freshMedia == PLATTER_MEDIA_NONE;
    std::error_code error;
    // Failure is ignored here; a later write then fails when it cannot create its files.
    fs::create_directories(tray_, error);
    RefreshStatus();
}

void PLATTER_CImageDrive::AbortExtraction() { abortExtraction_.store(true); }

void PLATTER_CImageDrive::AbortWrite() { abortWrite_.store(true); }

// Needs stateLock_. The status comes from the files: written or spoilt, then an empty tray, then a
// blank disc of the configured kind. With a positive swap delay, a disc written that long ago is
// ejected for a fresh one and the status is worked out again; EjectLocked sets writtenAtMs_ to -1,
// so the recursion goes one level deep at most. Example: delay 5000, written at 10000, now 15000
// swaps it.
std::int32_t PLATTER_CImageDrive::CurrentStatusLocked() {
    const bool written = Exists(TrayFile(kCueName));
    if (written && writtenAtMs_ >= 0 && config_.swapDelayMs > 0 &&
        clock_->NowMs() - writtenAtMs_ >= config_.swapDelayMs) {
        LogFmt("PLATTER_CImageDrive::RefreshStatus - The written disc in %s is swapped for a fresh one", tray_.c_str());
        EjectLocked();
        return CurrentStatusLocked();
    }
    if (written || Exists(TrayFile(kSpoiltName))) return PLATTER_MEDIA_WRITTEN;
    if (trayEmpty_) return PLATTER_MEDIA_NONE;
    // Any configured fresh medium other than a blank CD-RW gives a blank CD-R.
    return config_.freshMedia == PLATTER_MEDIA_BLANK_CDRW ? PLATTER_MEDIA_BLANK_CDRW : PLATTER_MEDIA_BLANK_CDR;
}

// A key that stays the same for the same disc: tag 1, the first track, the lead-out and each
// track's start and data flag. With no CUE file the key is empty. An image that does not open is
// tagged 0 and keyed by the node, size and modification time of both files.
std::vector<std::int64_t> PLATTER_CImageDrive::TrayDiscKeyLocked(const TFileStamp& cue, const TFileStamp& bin) const {
    if (!cue.present) return {};
    CCdioImage image;
    std::int32_t code = 0;
    std::string text;
    // An image that cannot be read (one being copied in, say) is known by
    // its files alone: each change of them is another disc.
    if (!image.Open(TrayFile(kCueName), code, text))
        return {0, static_cast<std::int64_t>(cue.node), cue.size, cue.modifiedNs, static_cast<std::int64_t>(bin.node),
                bin.size, bin.modifiedNs};
    const TDiscToc& toc = image.Toc();
    // The leading tag keeps a table key from ever equalling a file key.
    std::vector<std::int64_t> key{1, toc.firstTrack, toc.leadoutLsn};
    for (const TTocTrack& track : toc.tracks) {
        key.push_back(track.lsn);
        key.push_back(track.data ? 1 : 0);
    }
    return key;
}

// Needs stateLock_; every status path goes through it.
void PLATTER_CImageDrive::StoreStatusLocked() {
    const std::int32_t status = CurrentStatusLocked();
    // The image is read again only when its files changed; a disc is known
    // by its table of contents, as a drive knows one, so an image touched or
    // copied over by the same disc is still the disc that was there.
    const TFileStamp cue = StampFile(TrayFile(kCueName));
    const TFileStamp bin = StampFile(TrayFile(kBinName));
    if (!(cue == cueStamp_ && bin == binStamp_)) {
        cueStamp_ = cue;
        binStamp_ = bin;
        discKey_ = TrayDiscKeyLocked(cue, bin);
    }
    // Another disc laid in or taken away, or the disc written or spoilt: a
    // change of medium, as a real drive reports one.
    TTrayStamp stamp{status, discKey_};
    // Status and disc key are compared together: a blank disc being written, or another table
    // under the same status, counts once per refresh that sees it. Two images with the same table
    // count as the same disc.
    if (stamp != trayStamp_) {
        trayStamp_ = stamp;
        mediaChanges.fetch_add(1);
    }
    mediaStatus.store(status);
}

// Needs stateLock_. Moves a written disc aside, removes any spoilt marker, and puts a fresh medium
// in according to the configuration.
void PLATTER_CImageDrive::EjectLocked() {
    const std::string cue = TrayFile(kCueName);
    if (Exists(cue)) {
        // The next free number keeps every disc written before.
        int number = 1;
        char stem[32];
        // Stops at the first number free for both extensions. Example: with ejected-001 and
        // ejected-002 taken, the disc becomes ejected-003.
        for (;; ++number) {
            std::snprintf(stem, sizeof stem, "ejected-%03d", number);
            if (!Exists(tray_ + stem + ".cue") && !Exists(tray_ + stem + ".bin")) break;
        }
        std::error_code error;
        // A failed rename is ignored; the CUE is still moved.
        fs::rename(TrayFile(kBinName), tray_ + stem + ".bin", error);
        // Our own CUE files are short; one that is not (laid in by hand) is
        // moved as it is rather than read into memory.
        std::ifstream in(cue, std::ios::binary);
        // One byte more than kMaxCueBytes is read, to tell a CUE over the limit from one exactly
        // at it.
        std::string text(static_cast<std::size_t>(kMaxCueBytes) + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        in.close();
        if (text.size() > static_cast<std::size_t>(kMaxCueBytes))
            fs::rename(cue, tray_ + stem + ".cue", error);
        else if (WriteTextFile(tray_ + stem + ".cue", RenamedCue(text, std::string(stem) + ".bin")))
            RemoveQuietly(cue);
        LogFmt("PLATTER_CImageDrive::Eject - Disc in %s kept as %s", tray_.c_str(), stem);
    }
    RemoveQuietly(TrayFile(kSpoiltName));
    writtenAtMs_ = -1;
    trayEmpty_ = config_.freshMedia == PLATTER_MEDIA_NONE;
}

// Always true. Disc info is cleared after the new status is stored, so the table that was read no
// longer describes a disc that left the tray.
bool PLATTER_CImageDrive::Eject() {
    std::lock_guard<std::mutex> hold(stateLock_);
    EjectLocked();
    StoreStatusLocked();
    ClearDiscInfo();
    return true;
}

void PLATTER_CImageDrive::RefreshStatus() {
    std::lock_guard<std::mutex> hold(stateLock_);
    StoreStatusLocked();
}

bool PLATTER_CImageDrive::IsDiscReady() {
    RefreshStatus();
    return mediaStatus.load() != PLATTER_MEDIA_NONE;
}

// kind is ignored. Only a blank disc has room, in milliseconds: 74 minutes give 74 × 60 × 1000 =
// 4440000.
std::int32_t PLATTER_CImageDrive::GetCapacity(std::int32_t /*kind*/) {
    RefreshStatus();
    const std::int32_t status = mediaStatus.load();
    if (status != PLATTER_MEDIA_BLANK_CDR && status != PLATTER_MEDIA_BLANK_CDRW) return 0;
    return config_.capacityMinutes * 60 * 1000;
}

// The medium lock is only tried, so a read during a write fails at once as busy. The table is
// cleared first, so no failure below leaves a stale one.
bool PLATTER_CImageDrive::ReadDeviceInfo() {
    const auto medium = TryLockMediumForRead();
    if (!medium.owns_lock()) return false;
    ClearDiscInfo();
    RefreshStatus();
    if (!Exists(TrayFile(kCueName))) {
        // The two texts tell an empty tray from a blank or spoilt disc that has no image.
        SetError(PLATTER_ERR_OPEN, mediaStatus.load() == PLATTER_MEDIA_NONE ? "There is no disc in the drive."
                                                                            : "The disc holds no tracks.");
        return false;
    }
    CCdioImage image;
    std::int32_t code = 0;
    std::string text;
    if (!image.Open(TrayFile(kCueName), code, text)) {
        SetError(code, text);
        return false;
    }
    SetDiscInfo(image.Toc());
    ClearError();
    return true;
}

// The abort flag is reset before the lock. LockForExtraction fails when there is no block, so
// params is dereferenced only after that.
bool PLATTER_CImageDrive::ExtractTrack(TExtractParams* params) {
    abortExtraction_.store(false);
    const auto medium = LockForExtraction(params);
    if (!medium.owns_lock()) return false;
    // The open hook runs with the medium lock held, just before the image is opened.
    BeforeOpen(*params);
    CCdioImage image;
    std::int32_t code = 0;
    std::string text;
    if (!image.Open(TrayFile(kCueName), code, text)) {
        // When the CUE exists, the image library's own text names the cause; otherwise a general
        // one does.
        SetError(code, Exists(TrayFile(kCueName)) ? text : "There is no readable disc in the drive.");
        return false;
    }
    if (!OpenedExpectedDisc(image.Toc(), *params)) return false;
    TParanoiaRip rip;
    rip.cdio = image.Handle();
    rip.toc = &image.Toc();
    rip.abort = &abortExtraction_;
    // The configured bad sector is checked before the device's read hook is called.
    rip.hook = BadSectorHook(config_.badSectorLba, ReadHook());
    rip.logName = "PLATTER_CImageDrive";
    // rip holds image's handle and table, so image must stay in scope until RunRip returns.
    return RunRip(rip, *params);
}

// Logs, sets the last error and tells the engine, then returns the code, so a caller can return
// Refuse(...) directly.
std::int32_t PLATTER_CImageDrive::Refuse(std::int32_t code, const std::string& text) {
    LogFmt("PLATTER_CImageDrive::WriteDisc - Refused (%d): %s", code, text.c_str());
    SetError(code, text);
    engine_.NoteWriteFailure(*this);
    return code;
}

std::int32_t PLATTER_CImageDrive::WriteDisc(const TWriteDiscParams* params) {
    // Held for the whole call, refusals included, so no read or extraction runs during a write.
    std::lock_guard<std::mutex> oneWrite(MediumLock());
    abortWrite_.store(false);
    ClearError();
    if (params == nullptr) return Refuse(PLATTER_WRITE_REFUSED, "No write block was given.");
    TWritePlan plan;
    std::string why;
    if (!CopyWriteBlock(*params, plan, why)) return Refuse(PLATTER_WRITE_REFUSED, why);

    // Refreshed just before the checks, so a disc swapped or ejected since the last poll is seen.
    RefreshStatus();
    const std::int32_t status = mediaStatus.load();
    if (status == PLATTER_MEDIA_NONE) return Refuse(PLATTER_WRITE_NO_DISC, "");
    if (status == PLATTER_MEDIA_WRITTEN) return Refuse(PLATTER_WRITE_NOT_BLANK, "");
    // A blank CD-RW is refused only when the plan does not allow rewritable discs.
    if (status == PLATTER_MEDIA_BLANK_CDRW && !plan.allowRewritable) return Refuse(PLATTER_WRITE_REWRITABLE, "");

    std::vector<std::unique_ptr<CTrackSource>> sources;
    if (!MeasurePlanTracks(plan, engine_.GetAudioDecoder(), sources, why)) return Refuse(PLATTER_WRITE_REFUSED, why);
    // The first factor is 64-bit, so the product is worked out in 64 bits.
    const std::int64_t capacity = std::int64_t{config_.capacityMinutes} * 60 * PLATTER_SECTORS_PER_SECOND;
    if (plan.TotalSectors() > capacity)
        return Refuse(PLATTER_WRITE_DISC_TOO_SMALL, "The tracks need " + std::to_string(plan.TotalSectors()) +
                                                        " sectors; the disc holds " + std::to_string(capacity) + ".");
    // A disc already full at the first track holds none of the session: a
    // drive finds that out before it writes, as for a session too long.
    if (config_.fault.kind == TImageFaultKind::kDiscFull && config_.fault.track <= 1)
        return Refuse(PLATTER_WRITE_DISC_TOO_SMALL, "The disc is full at track 1.");
    // CD-Text titles come from the cue sheet only when the plan asks for CD-Text.
    if (plan.cdText) ReadCueSheetTitles(plan);
    // The erase is only logged; a rewritable disc is written the same way as a blank CD-R.
    if (status == PLATTER_MEDIA_BLANK_CDRW) LogFmt("PLATTER_CImageDrive::WriteDisc - Erasing the rewritable disc in %s", tray_.c_str());

    const std::int32_t code = RunWrite(plan, sources);
    if (code != PLATTER_WRITE_OK) {
        char text[256];
        // The text is cut to 255 bytes and a terminator.
        GetLastError(text, sizeof text);
        LogFmt("PLATTER_CImageDrive::WriteDisc - Failed (%d): %s", code, text);
    }
    return code;
}

// A test write opens no file, so nothing is published, and the disc afterwards shows no sign of
// the write.
std::int32_t PLATTER_CImageDrive::RunWrite(const TWritePlan& plan, std::vector<std::unique_ptr<CTrackSource>>& sources) {
    const std::string part = TrayFile(kBinName) + kPartSuffix;
    std::FILE* out = nullptr;
    if (!plan.testWrite) {
        out = std::fopen(part.c_str(), "wb");
        if (out == nullptr) return Refuse(PLATTER_WRITE_FAILED, "The image " + part + " cannot be created.");
    }
    std::int32_t speedX = GetSpeedOfSpeedNumber(plan.speedNumber);
    // Any speed in X outside the drive's list of 1 to 48 becomes the top speed, 48.
    if (speedX < kImageSpeeds.front() || speedX > kImageSpeeds.back()) speedX = kImageSpeeds.back();

    CAudioFifo fifo(kFifoBytes);
    std::atomic<std::int32_t> renderResult{-1};
    TImageWriteJob job;
    job.plan = &plan;
    job.sources = &sources;
    // Only a write on the fly gets the queue; the job gets null otherwise.
    job.fifo = plan.onTheFly ? &fifo : nullptr;
    job.renderResult = &renderResult;
    job.out = out;
    job.clock = clock_;
    job.speedX = speedX;
    job.paced = config_.paced;
    job.fault = config_.fault;
    // Active only when the plan asks for it and the drive claims it.
    job.burnProofActive = plan.burnProof && (capabilities & PLATTER_CAP_BURNPROOF) != 0;
    job.abort = &abortWrite_;
    job.progress = [this](std::int32_t percent) { engine_.percentDone.store(percent); };

    engine_.percentDone.store(0);
    // The tick is cut to 32 bits to fit the engine's field.
    engine_.burnStartTick.store(static_cast<std::int32_t>(clock_->NowMs()));
    TImageWriteResult result;
    // The events and the audio go through the program's callbacks on our
    // own threads while the caller waits here, as with a real drive.
    std::thread writer([&] {
        std::thread renderer;
        if (plan.onTheFly) renderer = StartRendering(plan.audioCallback, plan.audioContext, fifo, renderResult);
        result = RunImageWriteJob(job);
        if (renderer.joinable()) renderer.join();
    });
    writer.join();
    // The sources are freed only after both threads have ended.
    sources.clear();

    std::string why;
    if (out != nullptr) {
        // A write that succeeded becomes a failure when the data cannot be flushed, synced or
        // closed.
        const bool closed = std::fflush(out) == 0 && fsync(fileno(out)) == 0 && std::fclose(out) == 0;
        if (result.code == PLATTER_WRITE_OK && !closed)
            result = TImageWriteResult{PLATTER_WRITE_FAILED, "The image could not be completed.", false};
        if (result.code == PLATTER_WRITE_OK && !PublishImage(plan, why))
            result = TImageWriteResult{PLATTER_WRITE_FAILED, why, false};
        // A failure leaves no .part data file behind; PublishImage cleans up after itself.
        if (result.code != PLATTER_WRITE_OK) RemoveQuietly(part);
    }
    {
        std::lock_guard<std::mutex> hold(stateLock_);
        // Removed media empties the tray; a real write that failed spoils the disc; a real write
        // that succeeded notes its time for the swap delay; a test write leaves the disc as it
        // was. The new status is stored under the same lock.
        if (result.mediaRemoved) trayEmpty_ = true;
        else if (result.code != PLATTER_WRITE_OK && !plan.testWrite) SpoilDisc();
        else if (result.code == PLATTER_WRITE_OK && !plan.testWrite) writtenAtMs_ = clock_->NowMs();
        StoreStatusLocked();
    }
    if (result.code != PLATTER_WRITE_OK) {
        SetError(result.code, result.text);
        // Outside the drive's state lock: the engine takes its own lock,
        // which it holds while it asks its drives their state.
        engine_.NoteWriteFailure(*this);
        return result.code;
    }
    // 100 is stored only on success, so a failed write leaves its last progress.
    engine_.percentDone.store(100);
    return PLATTER_WRITE_OK;
}

// The CUE is written as a .part file, then the data file is renamed and the CUE last, so disc.cue,
// which makes the disc count as written, appears only once its data is in place. A failure removes
// the partial CUE and the data file.
bool PLATTER_CImageDrive::PublishImage(const TWritePlan& plan, std::string& why) {
    const std::string cuePart = TrayFile(kCueName) + kPartSuffix;
    if (!WriteTextFile(cuePart, MakeImageCue(plan, kBinName))) {
        RemoveQuietly(cuePart);
        why = "The image's CUE file cannot be written.";
        return false;
    }
    std::error_code error;
    fs::rename(TrayFile(kBinName) + kPartSuffix, TrayFile(kBinName), error);
    if (!error) fs::rename(cuePart, TrayFile(kCueName), error);
    if (error) {
        RemoveQuietly(cuePart);
        RemoveQuietly(TrayFile(kBinName));
        why = "The image cannot be put in place: " + error.message();
        return false;
    }
    return true;
}

// The marker makes the status written even without an image. A marker that cannot be written is
// only logged, and the disc then still reads as blank.
void PLATTER_CImageDrive::SpoilDisc() {
    if (!WriteTextFile(TrayFile(kSpoiltName), "This disc was spoilt by a failed write.\n"))
        LogFmt("PLATTER_CImageDrive::WriteDisc - Cannot mark the disc in %s as spoilt", tray_.c_str());
}
