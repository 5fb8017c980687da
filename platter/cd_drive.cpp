/*
 * Drives a Linux optical drive through three paths: libcdio for identity, the table of contents,
 * disc information and ripping; the CDROM ioctls for polling the drive state and its media-changed
 * flag; and a CBurnWriter for writing, kept only when its probe succeeds. The constructor fills
 * identity and address, probes the writer, then polls once. RefreshStatus keeps lastDriveState_,
 * readable_, mediaStatus and mediaChanges in step under statusLock_, and Eject and WriteDisc call
 * ForgetDisc before it so their poll counts a change. Reads take the medium lock with a try and
 * fail as busy, while WriteDisc waits for it.
 */
#include "platter/cd_drive.h"

#include <cdio/cdio.h>
#include <cdio/mmc_ll_cmds.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "filekit/log.h"
#include "platter/burn_block_write.h"
#include "platter/burn_writer.h"
#include "platter/cdio_toc.h"
#include "platter/errors.h"
#include "platter/media_status.h"
#include "platter/paranoia_reader.h"
#include "platter/platter.h"
#include "titlefetch/cdio_log.h"

// The deleter of TCdioHandle, so each handle OpenDrive returns is destroyed when it leaves scope,
// on every return path.
void TCdioCloser::operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }

namespace {

// The log handler is installed before every open so that messages from this open go through it; a
// failed cdio_open gives an empty handle, which callers test before use.
TCdioHandle OpenDrive(const std::string& node) {
    InstallCdioLogHandler();
    return TCdioHandle(cdio_open(node.c_str(), DRIVER_LINUX));
}

// Bytes of standard disc information that hold the disc's status.
constexpr unsigned kDiscInfoBytes = 34;
// How long the drive may take to answer it.
constexpr unsigned kDiscInfoTimeoutMs = 3000;

}  // namespace

// Without a known bus address the host is kUnknownHost, the target is the drive's index and the
// lun is 0; scsiId always follows target.
PLATTER_CCdDrive::PLATTER_CCdDrive(PLATTER_CPlatter& engine, const TDriveNode& node, std::int32_t index)
    : engine_(engine), node_(node.path) {
    hostAdapter = node.addressKnown ? node.host : kUnknownHost;
    target = node.addressKnown ? node.target : index;
    lun = node.addressKnown ? node.lun : 0;
    scsiId = target;
    std::string vendorText = node.vendor;
    std::string productText = node.product;
    std::string revisionText = node.revision;
    // The drive is asked only when sysfs gave neither vendor nor product; if its own inquiry fails
    // too, the empty texts are kept.
    if (vendorText.empty() && productText.empty()) {
        // sysfs had no inquiry data; ask the drive itself.
        cdio_hwinfo_t info{};
        TCdioHandle cdio = OpenDrive(node_);
        if (cdio && cdio_get_hwinfo(cdio.get(), &info)) {
            vendorText = info.psz_vendor;
            productText = info.psz_model;
            revisionText = info.psz_revision;
        }
    }
    // SetIdentity cuts each text to its fixed field without splitting a character.
    SetIdentity(vendorText.c_str(), productText.c_str(), revisionText.c_str());
    driveText = node_;
    countsMediaChanges = true;
    // The first RefreshStatus sets the drive state that later polls compare against and classifies
    // a disc already in the drive.
    ProbeWriter();
    RefreshStatus();
}

PLATTER_CCdDrive::~PLATTER_CCdDrive() = default;

// A failed probe only logs, so writer_ stays null and the drive is read-only; WriteDisc and
// GetCapacity check for that.
void PLATTER_CCdDrive::ProbeWriter() {
    auto writer = std::make_unique<CBurnWriter>(node_);
    TBurnDriveFacts facts;
    std::string why;
    if (!writer->Probe(facts, why)) {
        LogFmt("PLATTER_CCdDrive::ProbeWriter - %s is a reader: %s", node_.c_str(), why.c_str());
        return;
    }
    capabilities = facts.capabilities;
    speedsKbs_ = facts.speedsKbs;
    // The engine's current burningEngine value decides whether speed numbers are indices into the
    // speed list or X values.
    SetWriteSpeeds(facts.speedsX, engine_.burningEngine.load());
    // writer_ is set last, so capabilities and speeds are in place once a writer exists.
    writer_ = std::move(writer);
    LogFmt("PLATTER_CCdDrive::ProbeWriter - %s writes CD-R: capabilities 0x%x, %zu write speeds", node_.c_str(),
           capabilities, facts.speedsX.size());
}

// The next RefreshStatus compares against -1; CDS_ states are not negative, so any state read
// after this counts as a change, while a status ioctl that itself returns -1 counts none.
void PLATTER_CCdDrive::ForgetDisc() {
    std::lock_guard<std::mutex> hold(statusLock_);
    lastDriveState_ = -1;
}

// Read by the rip through rip.abort; ExtractTrack clears it when it starts, so only an abort
// during a rip stops it.
void PLATTER_CCdDrive::AbortExtraction() { abortExtraction_.store(true); }

// Nothing to cancel on a read-only drive.
void PLATTER_CCdDrive::AbortWrite() {
    if (writer_) writer_->Cancel();
}

// The drive is opened again through libcdio for each call; when the open or the disc-information
// read fails, ClassifyDiscInformation gets no data and decides the status from that.
std::int32_t PLATTER_CCdDrive::ClassifyDisc() const {
    TCdioHandle cdio = OpenDrive(node_);
    std::uint8_t info[kDiscInfoBytes] = {};
    if (!cdio || mmc_read_disc_information(cdio.get(), info, sizeof info, CDIO_MMC_READ_DISC_INFO_STANDARD,
                                           kDiscInfoTimeoutMs) != DRIVER_OP_SUCCESS)
        return ClassifyDiscInformation(nullptr, 0);
    return ClassifyDiscInformation(info, sizeof info);
}

// A nonblocking open, so an empty drive or open tray does not block the poll.
void PLATTER_CCdDrive::RefreshStatus() {
    std::lock_guard<std::mutex> hold(statusLock_);
    const int fd = open(node_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A writer holding the drive for itself: the disc is as it was.
        if (errno == EBUSY) return;
        // Any other failure counts as no disc; the -1 state makes the next successful open count a
        // change.
        lastDriveState_ = -1;
        readable_ = false;
        mediaStatus.store(PLATTER_MEDIA_NONE);
        return;
    }
    const int state = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    // A disc swapped between two polls leaves the state as it was; the
    // drive's media-changed flag tells. It is asked at every poll with a disc
    // so that a change it reports once is not left to a later poll, which
    // would take it for another swap.
    const bool mediaChanged = state == CDS_DISC_OK && ioctl(fd, CDROM_MEDIA_CHANGED, CDSL_CURRENT) == 1;
    // Example: the same CDS_DISC_OK twice with the flag set counts a swap; CDS_TRAY_OPEN after
    // CDS_DISC_OK counts a change with no flag.
    const bool changed = state != lastDriveState_ || mediaChanged;
    // Closed before ClassifyDisc, which opens the drive again through libcdio.
    close(fd);
    lastDriveState_ = state;
    readable_ = state == CDS_DISC_OK;
    // Every change counts, removal included: a disc inserted and then ejected adds two.
    if (changed) mediaChanges.fetch_add(1);
    if (!readable_) {
        mediaStatus.store(PLATTER_MEDIA_NONE);
    } else if (changed) {
        mediaStatus.store(ClassifyDisc());
        LogFmt("PLATTER_CCdDrive::RefreshStatus - %s: media status %d", node_.c_str(), mediaStatus.load());
    }
}

// The lock is taken again after RefreshStatus because that method takes and releases statusLock_
// itself and std::mutex is not recursive.
bool PLATTER_CCdDrive::IsDiscReady() {
    RefreshStatus();
    std::lock_guard<std::mutex> hold(statusLock_);
    return readable_;
}

// Fails as busy while a rip or another medium operation holds the lock.
bool PLATTER_CCdDrive::Eject() {
    const auto medium = TryLockMediumForRead();
    if (!medium.owns_lock()) return false;
    std::string why;
    // If the writer does not eject, its reason is dropped and libcdio's eject is tried.
    if (writer_ && writer_->Eject(why)) {
        // libburn opens the tray as it lets the drive go.
        ClearDiscInfo();
        // Forgetting first makes the following poll count a change and reclassify whatever the
        // drive now reports.
        ForgetDisc();
        RefreshStatus();
        ClearError();
        return true;
    }
    // libcdio ejects by device path, so no open handle is needed.
    const driver_return_code_t result = cdio_eject_media_drive(node_.c_str());
    // Disc data is cleared and status polled even when the eject fails, since the tray may have
    // moved.
    ClearDiscInfo();
    RefreshStatus();
    if (result != DRIVER_OP_SUCCESS) {
        SetError(PLATTER_ERR_DRIVE, std::string("The drive ") + node_ + " did not eject: " + cdio_driver_errmsg(result));
        return false;
    }
    ClearError();
    return true;
}

// On success the caller owns the handle, and a rip reads through it; on failure the error is
// recorded and cdio may be empty.
bool PLATTER_CCdDrive::OpenDisc(TCdioHandle& cdio, TDiscToc& toc) {
    cdio = OpenDrive(node_);
    if (!cdio) {
        SetError(PLATTER_ERR_OPEN, "There is no readable disc in " + node_ + ".");
        return false;
    }
    std::string why;
    if (!ReadCdioToc(cdio.get(), toc, why)) {
        SetError(PLATTER_ERR_BAD_TOC, why);
        return false;
    }
    return true;
}

// Clearing first leaves an empty table, not the previous disc's, when the read fails.
bool PLATTER_CCdDrive::ReadDeviceInfo() {
    const auto medium = TryLockMediumForRead();
    if (!medium.owns_lock()) return false;
    ClearDiscInfo();
    TCdioHandle cdio;
    TDiscToc toc;
    if (!OpenDisc(cdio, toc)) return false;
    SetDiscInfo(toc);
    ClearError();
    return true;
}

// The abort flag is cleared before the lock is tried, so an earlier abort does not stop this rip.
bool PLATTER_CCdDrive::ExtractTrack(TExtractParams* params) {
    abortExtraction_.store(false);
    const auto medium = LockForExtraction(params);
    if (!medium.owns_lock()) return false;
    BeforeOpen(*params);
    TCdioHandle cdio;
    TDiscToc toc;
    // OpenedExpectedDisc refuses a disc that differs from the caller's table, so a swap between
    // reading the table and ripping is reported.
    if (!OpenDisc(cdio, toc) || !OpenedExpectedDisc(toc, *params)) return false;
    TParanoiaRip rip;
    rip.cdio = cdio.get();
    rip.toc = &toc;
    rip.abort = &abortExtraction_;
    rip.hook = ReadHook();
    rip.setSpeed = true;
    rip.logName = "PLATTER_CCdDrive";
    return RunRip(rip, *params);
}

// Zero for a read-only drive or when the medium is busy; the kind argument is not used.
std::int32_t PLATTER_CCdDrive::GetCapacity(std::int32_t /*kind*/) {
    if (!writer_) return 0;
    const auto medium = TryLockMediumForRead();
    if (!medium.owns_lock()) return 0;
    return writer_->BlankCapacityMs();
}

// A blocking lock: a write waits for a running read instead of failing as busy, and only one write
// runs at a time.
std::int32_t PLATTER_CCdDrive::WriteDisc(const TWriteDiscParams* params) {
    std::lock_guard<std::mutex> oneWrite(MediumLock());
    ClearError();
    // Each failure is logged, recorded as the drive's error and reported to the engine, and its
    // code is returned.
    const auto fail = [this](std::int32_t code, const std::string& text) {
        LogFmt("PLATTER_CCdDrive::WriteDisc - Code %d: %s", code, text.c_str());
        SetError(code, text);
        engine_.NoteWriteFailure(*this);
        return code;
    };
    if (!writer_) return fail(PLATTER_WRITE_REFUSED, "The drive " + node_ + " is used for reading only.");
    TBurnBlockWrite how;
    how.writer = writer_.get();
    how.decoder = engine_.GetAudioDecoder();
    how.cdTextCapable = (capabilities & PLATTER_CAP_CDTEXT) != 0;
    // The burn turns speed numbers into kB/s through SpeedKbs.
    how.speedKbs = [this](std::int32_t number) { return SpeedKbs(number); };
    how.percentDone = &engine_.percentDone;
    how.startTick = &engine_.burnStartTick;
    how.clock = engine_.Clock();
    const TBurnWriteResult result = WriteBlockThroughLibburn(params, how);
    // The disc has changed under the reader: the next poll classifies it.
    ClearDiscInfo();
    ForgetDisc();
    RefreshStatus();
    // The error is recorded after the status poll, so the drive's status is current even when the
    // write failed.
    if (result.code != PLATTER_WRITE_OK) return fail(result.code, result.text);
    return PLATTER_WRITE_OK;
}

// Zero means the maximum or an unknown speed. GetWriteSpeed(i) fed to GetSpeedOfSpeedNumber gives
// the X of list entry i in either numbering; the kB/s at that index is used when speedsKbs_ has
// one. Otherwise, for example, 8X gives 8 * 1764 / 10 = 1411 kB/s after integer division.
std::int32_t PLATTER_CCdDrive::SpeedKbs(std::int32_t speedNumber) {
    const std::int32_t x = GetSpeedOfSpeedNumber(speedNumber);
    if (speedNumber == PLATTER_SPEED_MAXIMUM || x <= 0) return 0;
    for (std::int32_t i = 0; i < GetNumWriteSpeeds(); ++i)
        if (GetSpeedOfSpeedNumber(GetWriteSpeed(i)) == x && static_cast<std::size_t>(i) < speedsKbs_.size())
            return speedsKbs_[static_cast<std::size_t>(i)];
    // A speed the drive did not list: single speed's 176.4 kB/s times X.
    return x * 1764 / 10;
}
