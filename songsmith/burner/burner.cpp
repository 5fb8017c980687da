/*
 * Drives one chosen CD writer for the burn: Initialize picks it, from the address saved in the
 * preferences or else the first writer, and the speed, capacity and description queries read it.
 * Disc capacity comes from the drive or the preferences and is kept in the status, and
 * BurnCapacityMs fixes it for a running burn. PollDriveState turns the drive's media status into
 * an idle state and passes changes to the host's text and logo. Progress and time-left estimates
 * come from the engine's own percentage or from elapsed time against length over speed. Calls that
 * change the writer, the state or the request hold the recursive lock_.
 */
#include "songsmith/burner/burner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "filekit/log.h"
#include "platter/types.h"
#include "songsmith/prefs/preference_records.h"
#include "songsmith/prefs/preferences.h"
#include "utilities/keyed_text.h"

namespace {

// Lead-in and lead-out the drive writes around the audio.
constexpr int kLeadInOutMs = 16000;

bool IsWriter(const PLATTER_CDevice* device) {
    return device != nullptr && (device->capabilities & PLATTER_CAP_WRITER) != 0;
}

// Device text fields need not end in a zero byte: strnlen stops at the field's size.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Vendor, product and, if asked, revision, joined by single spaces and cut to fit out.
void Describe(const PLATTER_CDevice& device, bool withRevision, char* out, std::size_t size) {
    std::string text = Field(device.vendor, sizeof device.vendor) + " " + Field(device.product, sizeof device.product);
    if (withRevision) text += " " + Field(device.revision, sizeof device.revision);
    std::snprintf(out, size, "%s", text.c_str());
}

bool IsWriteState(int state) { return state == kBurnStateTesting || state == kBurnStateBurning; }

// The logo's mode for a state the poll shows; -1 leaves the logo alone.
int LogoModeFor(int state) {
    switch (state) {
        case kBurnStateBlankDisc: return 1;
        case kBurnStateBurntDisc:
        case kBurnStateBurnt: return 4;
        case kBurnStateTesting:
        case kBurnStateBurning: return 2;
        case kBurnStateNoDisc:
        case kBurnStateUnwritableDisc:
        case kBurnStateUnknownDisc: return 0;
        default: return -1;
    }
}

}  // namespace

CBurner::CBurner(IBurnerDrives& drives, CPreferences& prefs, IBurnerHost& host, IPlatterClock* clock,
                 TBurnTiming timing)
    : drives_(drives),
      prefs_(prefs),
      host_(host),
      clock_(clock != nullptr ? clock : PlatterSystemClock()),
      timing_(timing) {}

int CBurner::Initialize() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Log("Initializing burner object...");
    status_.SetErrorIndex(kBurnErrorNoRecorder);
    initialised_ = 0;
    // A writer chosen before is chosen again only if the saved address
    // still names it.
    device_ = nullptr;
    if (!drives_.Ready()) return 0;
    const TBurnerPrefs& saved = prefs_.BurnerPrefs;
    // A negative second part means no writer address was saved; a saved one is kept only if it
    // still finds a writer.
    if (saved[kBurnerWriterSecond] >= 0) {
        PLATTER_CDevice* found = drives_.FindDeviceByParams(saved[kBurnerWriterFirst], saved[kBurnerWriterSecond],
                                                            saved[kBurnerWriterThird]);
        if (IsWriter(found)) device_ = found;
    }
    if (device_ == nullptr) {
        // Otherwise the first writer is taken and its address saved, so the next start finds it
        // again. Returning 0 leaves the no-recorder error and initialised_ at 0.
        PLATTER_CDevice* first = drives_.NumWriters(false, true) == 0 ? nullptr : FirstWriter();
        if (first == nullptr) return 0;
        device_ = first;
        KeepWriterAddress(*first);
    }
    status_.SetErrorIndex(kBurnErrorNone);
    LogWriter();
    host_.FindWriterPage(device_->driveText);
    initialised_ = 1;
    return 1;
}

PLATTER_CDevice* CBurner::FirstWriter() {
    const std::int32_t count = drives_.GetDevices();
    for (std::int32_t i = 0; i < count; ++i)
        if (PLATTER_CDevice* device = drives_.GetDevice(i); IsWriter(device)) return device;
    return nullptr;
}

void CBurner::KeepWriterAddress(const PLATTER_CDevice& writer) {
    prefs_.BurnerPrefs[kBurnerWriterFirst] = writer.hostAdapter;
    prefs_.BurnerPrefs[kBurnerWriterSecond] = writer.target;
    prefs_.BurnerPrefs[kBurnerWriterThird] = writer.lun;
}

void CBurner::LogWriter() {
    LogFmt("CD-Recorder device found...HA #%u - SCSI ID #%u - %-8s %-16s %-4s",
           static_cast<unsigned>(device_->hostAdapter), static_cast<unsigned>(device_->scsiId),
           Field(device_->vendor, sizeof device_->vendor).c_str(),
           Field(device_->product, sizeof device_->product).c_str(),
           Field(device_->revision, sizeof device_->revision).c_str());
    if (drives_.Engine() == 0) LogFmt("Max Write Speed = %d X", GetSpeedOfIndex(GetMaxSpeed()));
}

bool CBurner::GetStateText(char* out, int size) const {
    if (size <= 0) return false;
    out[0] = '\0';
    // False when size is not positive, the state has no text key, or the loaded text is empty; out
    // is emptied first whenever size allows.
    const char* key = BurnStateKey(status_.State());
    if (key == nullptr) return false;
    MyLoadString(key, out, size);
    return out[0] != '\0';
}

void CBurner::GetWriterDescription(char* out, std::size_t size, int index, bool withRevision) {
    // -1 describes the current writer; other negative indexes leave out untouched.
    if (index == -1) {
        if (device_ != nullptr) Describe(*device_, withRevision, out, size);
        return;
    }
    if (index < 0) return;
    int adapter = 0, id = 0, lun = 0;
    GetWriterByIndex(index, out, size, &adapter, &id, &lun, withRevision);
}

int CBurner::GetWriterByIndex(int index, char* out, std::size_t size, int* adapter, int* id, int* lun,
                              bool withRevision) {
    if (size > 0) out[0] = '\0';
    const std::int32_t count = drives_.GetDevices();
    int seen = 0;
    // index counts writers only: with a reader, writer A and writer B, index 1 gives B. Out stays
    // empty and 0 is returned when there are fewer writers.
    for (std::int32_t i = 0; i < count; ++i) {
        PLATTER_CDevice* device = drives_.GetDevice(i);
        if (!IsWriter(device)) continue;
        if (seen++ != index) continue;
        Describe(*device, withRevision, out, size);
        *adapter = device->hostAdapter;
        *id = device->scsiId;
        *lun = device->lun;
        return 1;
    }
    return 0;
}

bool CBurner::SupportsCDText() const { return device_ != nullptr && (device_->capabilities & PLATTER_CAP_CDTEXT) != 0; }
bool CBurner::SupportsBurnProof() const {
    return device_ != nullptr && (device_->capabilities & PLATTER_CAP_BURNPROOF) != 0;
}
int CBurner::GetMinSpeed() const { return device_ != nullptr ? device_->lowestSpeed : 0; }
int CBurner::GetMaxSpeed() const { return device_ != nullptr ? device_->highestSpeed : 0; }
int CBurner::GetSpeedOfIndex(int number) const {
    return device_ != nullptr ? device_->GetSpeedOfSpeedNumber(number) : 0;
}

int CBurner::GetWriteSpeed() const {
    int number = prefs_.BurnerPrefs[kBurnerWriteSpeed];
    // 255 in the saved speed means the highest speed the writer has.
    if (number == 255) number = GetMaxSpeed();
    // The Zent engine numbers its speeds by their multiple of 1X.
    if (drives_.Engine() == 1) return number;
    return GetSpeedOfIndex(number);
}

int CBurner::GetNumCDRBurnSpeeds() const { return device_ != nullptr ? device_->GetNumWriteSpeeds() : 0; }
int CBurner::GetCDRBurnSpeed(int index) const { return device_ != nullptr ? device_->GetWriteSpeed(index) : 0; }
int CBurner::GetClosestSpeed(int speed) const {
    // Without a writer the asked speed is given back unchanged.
    return device_ != nullptr ? device_->GetClosestSupportedSpeed(speed) : speed;
}

int CBurner::MaxMilsPerCD(bool askDevice) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // A ripping page has the drive: keep what is known.
    if (host_.WriterPageRipping()) return status_.StoredCapacity();
    if (device_ == nullptr) return 0;
    // While writing, or while any page rips, the drive is left alone and the stored capacity is
    // returned.
    if (!status_.IsWriting() && !host_.AnyPageRipping()) {
        // The preferred size is in minutes, less 10 ms: 74 gives 4,439,990 ms. A capacity not
        // above 0 leaves the stored one as it was.
        int capacity = prefs_.iDefaultMediaSize * 60000 - 10;
        // Every engine reads the disc in the drive: a disc too small for a
        // layout is then laid out for what it holds.
        if ((prefs_.bAutoDetectMediaSize != 0 || askDevice) && device_->IsDiscReady())
            capacity = device_->GetCapacity(1);
        if (capacity > 0) status_.SetStoredCapacity(capacity);
    }
    return status_.StoredCapacity();
}

int CBurner::DiscCapacityMs() { return MaxMilsPerCD(false); }

std::int32_t CBurner::BurnCapacityMs() {
    std::int32_t capacity = burnCapacityMs_.load();
    // Until a running burn fixes a capacity, each call asks the drive again; the value last used
    // for a layout is always kept in layoutCapacityMs_.
    if (capacity <= 0) {
        capacity = MaxMilsPerCD(true);
        // Without a writer nothing is fixed: the burn fails before it writes.
        if (capacity > 0 && status_.WorkerRunning()) burnCapacityMs_.store(capacity);
    }
    layoutCapacityMs_.store(capacity);
    return capacity;
}

bool CBurner::BurnOrRipRunning() { return status_.WorkerRunning() || host_.AnyPageRipping(); }

int CBurner::RefreshMediaStatus() {
    // Read a second time when the first read gives 0; needs a chosen writer.
    device_->RefreshStatus();
    if (device_->mediaStatus.load() == 0) device_->RefreshStatus();
    return device_->mediaStatus.load();
}

// The drive answers "ready" for any disc; only a blank one can be written.
bool CBurner::BlankDiscReady() {
    if (!device_->IsDiscReady()) return false;
    const int status = device_->mediaStatus.load();
    return status == PLATTER_MEDIA_BLANK_CDR || status == PLATTER_MEDIA_BLANK_CDRW;
}

int CBurner::NextIdleState(int current, int status, bool blank) const {
    // The library reports an empty drive as "no disc"; 0 means the same.
    if (status == 0 || status == PLATTER_MEDIA_NONE) return kBurnStateNoDisc;
    // Example: a written disc while the state is Burnt stays Burnt; any other written disc shows
    // as unwritable; otherwise a blank disc shows as blank and anything else keeps the state it
    // had.
    if (current != kBurnStateBurnt && status == PLATTER_MEDIA_WRITTEN) return kBurnStateUnwritableDisc;
    return blank ? kBurnStateBlankDisc : current;
}

void CBurner::PollDriveState() {
    if (prefs_.bRefreshCDStateWhenIdle == 0) return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (device_ == nullptr || host_.WriterPageRipping()) return;
    const int current = status_.State();
    // Only an idle state outside Waiting to Burning, with no write under way, is re-read from the
    // drive; the text and logo change only when the state differs from the one last shown.
    if (!(current >= kBurnStateWaiting && current <= kBurnStateBurning) && !status_.IsWriting()) {
        const int status = RefreshMediaStatus();
        status_.SetState(NextIdleState(current, status, BlankDiscReady()));
    }
    if (status_.State() != shownState_) ShowState(status_.State());
}

void CBurner::ShowState(int newState) {
    char text[256];
    GetStateText(text, sizeof text);
    host_.SetStateText(text);
    if (const int logo = LogoModeFor(newState); logo >= 0) host_.SetLogoMode(logo);
    // A blank disc has its capacity read again; the states from NoDisc to UnknownDisc reset it to
    // the default.
    if (newState == kBurnStateBlankDisc)
        MaxMilsPerCD(false);
    else if (newState >= kBurnStateNoDisc && newState <= kBurnStateUnknownDisc)
        status_.SetStoredCapacity(kBurnDefaultCapacityMs);
    host_.RefreshTotalsAndTitle();
    shownState_ = newState;
}

void CBurner::SetRequest(int value) {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        status_.SetRequest(value);
    }
    // Waiters are woken only after the lock is let go.
    WakeWaiters();
}

bool CBurner::RequestIs(int value) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return status_.Request() == value;
}

void CBurner::SetState(int value) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    status_.SetState(value);
}

bool CBurner::IsDiscReady() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (status_.IsWriting() || device_ == nullptr) return false;
    return BlankDiscReady();
}

double CBurner::CurrentSpeed() const {
    // A speed measured during the write wins over the set one.
    if (status_.SpeedMeasured()) return status_.MeasuredSpeed();
    return GetWriteSpeed();
}

int CBurner::GetTimeRemaining() {
    const int current = status_.State();
    if (IsWriteState(current)) {
        const double speed = CurrentSpeed();
        // On the Zent engine, once its percentage is at least 1, its own remaining time is used.
        if (ZentEngine() && drives_.PercentDone() >= 1) return drives_.CalcBurnTimeRemaining();
        if (!ZentEngine() && status_.WriteStart() == kNoWriteStart) return 0;
        // A speed that is zero, negative or NaN gives unknown.
        if (!(speed > 0)) return kUnknownTimeLeft;
        const double writeMs = status_.TotalBurnLength() / speed;
        if (ZentEngine()) return static_cast<int>(writeMs);
        const double elapsed = static_cast<double>(Now() - status_.WriteStart());
        if (elapsed < writeMs) return static_cast<int>(writeMs - elapsed);
        // Slower than estimated: the tracks written so far give the pace.
        const int written = status_.MsWritten();
        if (written <= 0 || !(elapsed > 0)) return kUnknownTimeLeft;
        // Example: 3,600,000 ms at speed 10 needs 360,000 ms; after 400,000 ms with 3,000,000 ms
        // written the pace is 7.5, so 600,000 / 7.5 = 80,000 ms remain.
        const double pace = written / elapsed;
        return static_cast<int>(std::max(0, status_.TotalBurnLength() - written) / pace);
    }
    if (current == kBurnStateConverting) {
        const std::int64_t elapsed = Now() - status_.ConversionStart();
        const int converted = status_.MsConverted();
        // Nothing converted or no time passed: no rate to go by.
        if (elapsed <= 0 || converted <= 0) return 0;
        // The rate is converted ms per elapsed ms, and it is stored in the preferences for
        // EstimateBurnTime.
        const double rate = static_cast<double>(converted) / static_cast<double>(elapsed);
        prefs_.waveConvertRate.store(rate);
        return static_cast<int>(std::max(0, status_.MsToConvert() - converted) / rate);
    }
    return 0;
}

double CBurner::GetProgress() {
    const int current = status_.State();
    double progress = 0.0;
    if (IsWriteState(current) && status_.WriteStart() != kNoWriteStart) {
        if (ZentEngine()) {
            progress = drives_.PercentDone() * 0.01;
        } else {
            const double speed = CurrentSpeed();
            const int writeMs = speed > 0 ? static_cast<int>(status_.TotalBurnLength() / speed) : 0;
            if (writeMs > 0) progress = static_cast<double>(Now() - status_.WriteStart()) / writeMs;
        }
    } else if (current == kBurnStateConverting && status_.MsToConvert() > 0) {
        progress = static_cast<double>(status_.MsConverted()) / status_.MsToConvert();
    }
    // Clamped, so a write running past its estimate shows 1 rather than more.
    return std::clamp(progress, 0.0, 1.0);
}

int CBurner::EstimateBurnTime(int lengthMs, int speed, bool convertFirst) const {
    // Conversion time counts only when a finite positive rate has been measured. Writing takes the
    // length plus 16 s of lead-in and lead-out over the speed, at least 1: 3,600,000 ms at 8 gives
    // 452,000 ms.
    const double rate = prefs_.waveConvertRate.load();
    const bool rateKnown = std::isfinite(rate) && rate > 0;
    const int conversion = convertFirst && rateKnown ? static_cast<int>(lengthMs / rate) : 0;
    return conversion + (lengthMs + kLeadInOutMs) / std::max(speed, 1);
}
