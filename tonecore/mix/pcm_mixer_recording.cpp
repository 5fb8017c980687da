/*
 * Records from a wave-in device into a ring of equal buffers and passes each filled buffer to the
 * recording sound. StartRecording opens the device, sizes the ring and queues every buffer;
 * ContinueRecording collects finished buffers strictly in ring order from nextBuffer_, hands each
 * to the sound and queues it again; EndRecording collects what is left and CloseDevice tears
 * everything down. CheckLatestRecordings works from the device's byte position, mapping it onto
 * the ring to measure levels without dequeuing anything. The public operations take the engine
 * lock; device_, buffers_, nextBuffer_ and bytesSeen_ are the state they share.
 */
#include "tonecore/mix/pcm_mixer_recording.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/last_error.h"
#include "platform/tick.h"
#include "platform/wait_clock.h"
#include "platform/wave_out.h"
#include "tonecore/engine/engine_errors.h"
#include "tonecore/engine/engine_lock.h"
#include "tonecore/pcm/pcm_block.h"
#include "tonecore/pcm/pcm_format.h"
#include "tonecore/sound/pcm_sound.h"

namespace {

// Levels are reported after this much new sound.
constexpr std::uint32_t kPeakStepMs = 80;
// Buffers of the full-duplex test, and how long its input runs before the
// output is written.
constexpr std::uint32_t kDuplexBufferBytes = 2048;
constexpr std::uint32_t kDuplexWaitMs = 10;
// Full scale of a 16-bit sample, the unit of reported levels.
constexpr double kFullScale = 32767.0;

// Unsigned 8-bit PCM is silent at 0x80 and signed 16-bit at 0; every width other than 16 is filled
// with 0x80.
std::uint8_t SilenceFor(const WAVEFORMATEX& format) { return format.wBitsPerSample == 16 ? 0 : 0x80; }

}  // namespace

// The lock is held across both steps, so this object is never seen enlisted without its recording
// record.
CPCMMixerRecording::CPCMMixerRecording(const _tInitMixer* init) {
    CEngineLockGuard engine(EngineLock());
    Enlist(this);
    InitRecording(init);
}

// The recording is ended while the object is still enlisted, and only then withdrawn.
CPCMMixerRecording::~CPCMMixerRecording() {
    CEngineLockGuard engine(EngineLock());
    EndRecording();
    Withdraw(this);
}

// A null init leaves both records as they are; the result is 1 either way.
int CPCMMixerRecording::InitRecording(const _tInitMixer* init) {
    CEngineLockGuard engine(EngineLock());
    if (init != nullptr) {
        recordInit_ = *init;
        active_ = *init;
    }
    return 1;
}

CPCMSound* CPCMMixerRecording::GetRecordingSound() { return sound_; }

int CPCMMixerRecording::Recording() { return recording_; }

void CPCMMixerRecording::UpdatePeak(double /*left*/, double /*right*/, std::uint32_t /*position*/) {}

int CPCMMixerRecording::Record(CPCMSound* sound, WAVEFORMATEX* format) {
    CEngineLockGuard engine(EngineLock());
    if (recording_) EndRecording();
    // sound_ is set only after the start succeeds, because a failed start closes the device and
    // clears sound_.
    const int result = StartRecording(format, recordInit_.bufferCount, recordInit_.bufferBytes);
    if (result) sound_ = sound;
    return result;
}

// dwBytesRecorded is reset so a count left over from the previous pass is never read as fresh
// data.
bool CPCMMixerRecording::QueueBuffer(_pcm_mix_buffer& buffer) {
    std::fill(buffer.data.begin(), buffer.data.end(), SilenceFor(active_.format));
    buffer.header.dwBytesRecorded = 0;
    return waveInPrepareHeader(device_, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
           waveInAddBuffer(device_, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

int CPCMMixerRecording::StartRecording(WAVEFORMATEX* format, int buffers, std::uint32_t bufferBytes) {
    CEngineLockGuard engine(EngineLock());
    if (format == nullptr) return 0;
    if (device_ != nullptr) EndRecording();
    if (waveInOpen(&device_, recordInit_.device, format, 0, 0, CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        device_ = nullptr;
        SetLastError(TONECORE_ERR_WAVE_IN_FAILED);
        return 0;
    }
    // The record is rebuilt from recordInit_ on every start, so values overridden by an earlier
    // call do not carry over.
    active_ = recordInit_;
    if (buffers != 0) {
        active_.bufferCount = buffers;
        active_.bufferBytes = bufferBytes;
    }
    active_.format = *format;
    // Buffers hold whole frames, so the bytes recorded name a buffer and a
    // place in it (CheckLatestRecordings).
    if (format->nBlockAlign > 0) active_.bufferBytes -= active_.bufferBytes % format->nBlockAlign;
    // Every failure from here on closes the device again: a device left
    // open would keep the card from the next recording.
    if (active_.bufferCount <= 0 || active_.bufferBytes == 0) {
        SetLastError(TONECORE_ERR_WAVE_IN_FAILED);
        CloseDevice();
        return 0;
    }
    try {
        // A throwing allocation lands in the catch below with the device still open, and the
        // device is closed there.
        buffers_.resize(static_cast<std::size_t>(active_.bufferCount));
        for (_pcm_mix_buffer& buffer : buffers_) {
            buffer.data.assign(active_.bufferBytes, 0);
            buffer.header = WAVEHDR{};
            buffer.header.lpData = reinterpret_cast<char*>(buffer.data.data());
            buffer.header.dwBufferLength = active_.bufferBytes;
            buffer.free = 0;
        }
    } catch (const std::bad_alloc&) {
        SetLastError(TONECORE_ERR_OUT_OF_MEMORY);
        CloseDevice();
        return 0;
    }
    for (_pcm_mix_buffer& buffer : buffers_) {
        if (!QueueBuffer(buffer)) {
            SetLastError(TONECORE_ERR_WAVE_IN_FAILED);
            CloseDevice();
            return 0;
        }
    }
    bytesSeen_ = 0;
    // Example: 44100 Hz stereo 16-bit gives 176400 bytes/s × 80 / 1000 = 14112, already a multiple
    // of the block size 4, so levels are reported every 14112 bytes.
    const std::uint32_t step = active_.format.nAvgBytesPerSec * kPeakStepMs / 1000;
    peakStep_ = active_.format.nBlockAlign > 0 ? step - step % active_.format.nBlockAlign : step;
    if (waveInStart(device_) != MMSYSERR_NOERROR) {
        SetLastError(TONECORE_ERR_WAVE_IN_FAILED);
        EndRecording();
        return 0;
    }
    nextBuffer_ = 0;
    recording_ = 1;
    startTick_ = SteadyMilliseconds();
    return 1;
}

// With no sound, or nothing recorded, this counts as accepted, so the buffer is simply queued
// again; frames stays 0 when the block size is 0.
bool CPCMMixerRecording::HandToSound(_pcm_mix_buffer& buffer) {
    if (sound_ == nullptr || buffer.header.dwBytesRecorded == 0) return true;
    _bufferType block;
    block.format = &active_.format;
    block.size = buffer.header.dwBytesRecorded;
    block.frames = active_.format.nBlockAlign > 0 ? block.size / active_.format.nBlockAlign : 0;
    block.data = buffer.data.data();
    return sound_->WriteData(&block) != RENDER_FAILED;
}

int CPCMMixerRecording::ContinueRecording() {
    CEngineLockGuard engine(EngineLock());
    if (device_ == nullptr) return 0;
    CheckLatestRecordings();
    // device_ is checked on every turn because EndRecording inside the loop closes the device and
    // clears buffers_.
    while (device_ != nullptr && !buffers_.empty()) {
        _pcm_mix_buffer& buffer = buffers_[nextBuffer_];
        if ((WaveHeaderFlags(&buffer.header) & WHDR_DONE) == 0) break;
        buffer.free = 0;
        // The header is unprepared before the sound reads the data, and WHDR_DONE is cleared so
        // the same buffer is not collected twice.
        waveInUnprepareHeader(device_, &buffer.header, sizeof(WAVEHDR));
        SetWaveHeaderFlags(&buffer.header, WaveHeaderFlags(&buffer.header) & ~WHDR_DONE);
        if (!HandToSound(buffer)) {
            // Marked, so that the end does not offer the sound this buffer
            // a second time.
            buffer.free = 1;
            EndRecording();
            break;
        }
        if (!QueueBuffer(buffer)) {
            EndRecording();
            break;
        }
        // The ring only advances after a buffer has been requeued, so the next pass resumes at the
        // oldest outstanding buffer.
        nextBuffer_ = (nextBuffer_ + 1) % buffers_.size();
    }
    return recording_;
}

std::uint64_t CPCMMixerRecording::DevicePosition() {
    const WAVEFORMATEX& format = active_.format;
    MMTIME time{};
    time.wType = TIME_BYTES;
    // When the device cannot report a position, it is estimated from the milliseconds since the
    // start and the byte rate.
    if (waveInGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR) {
        const std::int64_t elapsed = SteadyMilliseconds() - startTick_;
        return static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed, 0)) * format.nAvgBytesPerSec / 1000;
    }
    switch (time.wType) {
    case TIME_SAMPLES:
        // Sample and millisecond positions are converted to bytes; for example, 500 ms at 176400
        // bytes/s is 88200.
        return std::uint64_t{time.u.sample} * format.nBlockAlign;
    case TIME_MS:
        return std::uint64_t{time.u.ms} * format.nAvgBytesPerSec / 1000;
    default:
        return time.u.cb;
    }
}

void CPCMMixerRecording::CheckLatestRecordings() {
    CEngineLockGuard engine(EngineLock());
    if (device_ == nullptr || buffers_.empty() || active_.bufferBytes == 0) return;
    const std::uint64_t position = DevicePosition();
    // A position behind bytesSeen_, or less than one peak step ahead of it, gives no report.
    if (position < bytesSeen_ || position - bytesSeen_ < peakStep_) return;
    const WAVEFORMATEX& format = active_.format;
    const std::uint32_t align = std::max<std::uint32_t>(format.nBlockAlign, 1);
    std::int32_t left = 0;
    std::int32_t right = 0;
    // The device fills the buffers in turn, so a byte count names a buffer
    // and a place in it; a scan never runs past a buffer's end.
    while (bytesSeen_ < position) {
        // Example with 3 buffers of 4096 bytes, bytesSeen_ 10000 and position 13000: the first
        // piece is buffer 2 from 1808 to 4096, after which bytesSeen_ is 12288; the second is
        // buffer 0 from 0 to 712.
        const std::size_t index = static_cast<std::size_t>(bytesSeen_ / active_.bufferBytes % buffers_.size());
        std::uint64_t offset = bytesSeen_ % active_.bufferBytes;
        offset -= offset % align;
        const std::uint64_t end =
            std::min<std::uint64_t>(active_.bufferBytes, offset + (position - bytesSeen_));
        const std::uint8_t* data = buffers_[index].data.data();
        if (end > offset) GetMaxSample(data + offset, data + end, &format, left, right);
        // When a piece would be empty, advancing by one block keeps the loop moving toward
        // position.
        const std::uint64_t advance = end > offset ? end - offset : align;
        bytesSeen_ += advance;
    }
    // The same left and right go to every piece, so this single report covers the whole span; the
    // position is cut to 32 bits.
    UpdatePeak(left / kFullScale, right / kFullScale, static_cast<std::uint32_t>(position));
}

void CPCMMixerRecording::EndRecording() {
    CEngineLockGuard engine(EngineLock());
    if (device_ == nullptr) return;
    waveInStop(device_);
    for (std::size_t walked = 0; walked < buffers_.size(); ++walked) {
        // The walk starts at nextBuffer_, so buffers reach the sound in the order they were
        // recorded.
        _pcm_mix_buffer& buffer = buffers_[(nextBuffer_ + walked) % buffers_.size()];
        if ((WaveHeaderFlags(&buffer.header) & WHDR_DONE) == 0) continue;
        waveInUnprepareHeader(device_, &buffer.header, sizeof(WAVEHDR));
        SetWaveHeaderFlags(&buffer.header, WaveHeaderFlags(&buffer.header) & ~WHDR_DONE);
        // A refused buffer is not offered again, nor anything after it:
        // the sound has said it takes no more.
        if (buffer.free == 1) break;
        if (!HandToSound(buffer)) break;
        // The data of a buffer that has been handed over is released at once; CloseDevice frees
        // the rest.
        buffer.data.clear();
    }
    CloseDevice();
}

void CPCMMixerRecording::CloseDevice() {
    // The device hands every queued buffer back before it goes, so no
    // memory is freed while the device may still write into it.
    waveInReset(device_);
    for (_pcm_mix_buffer& buffer : buffers_) waveInUnprepareHeader(device_, &buffer.header, sizeof(WAVEHDR));
    waveInClose(device_);
    device_ = nullptr;
    // The buffers are released only after the reset and close, once the device has stopped writing
    // into them.
    buffers_.clear();
    nextBuffer_ = 0;
    recording_ = 0;
    sound_ = nullptr;
}

int CPCMMixerRecording::StopRecordingAtom(CAudioAtom* atom) {
    CEngineLockGuard engine(EngineLock());
    // sound_ is compared through its CAudioAtom base, because that is how callers name the atom.
    if (atom == nullptr || atom != static_cast<CAudioAtom*>(sound_)) return 0;
    EndRecording();
    return 1;
}

int CPCMMixerRecording::FullDuplexTest(std::uint32_t device, WAVEFORMATEX* inFormat, WAVEFORMATEX* outFormat) {
    if (inFormat == nullptr || outFormat == nullptr) return 0;
    HWAVEIN input = nullptr;
    if (waveInOpen(&input, device, inFormat, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return 0;
    HWAVEOUT output = nullptr;
    if (waveOutOpen(&output, device, outFormat, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        waveInClose(input);
        return 0;
    }
    std::vector<char> outData(kDuplexBufferBytes, inFormat->wBitsPerSample == 8 ? static_cast<char>(0x80) : 0);
    std::vector<char> inData(kDuplexBufferBytes, 0);
    WAVEHDR outHeader{};
    outHeader.lpData = outData.data();
    outHeader.dwBufferLength = kDuplexBufferBytes;
    WAVEHDR inHeader{};
    inHeader.lpData = inData.data();
    inHeader.dwBufferLength = kDuplexBufferBytes;
    if (waveOutPrepareHeader(output, &outHeader, sizeof outHeader) != MMSYSERR_NOERROR) {
        waveOutClose(output);
        waveInClose(input);
        return 0;
    }
    if (waveInPrepareHeader(input, &inHeader, sizeof inHeader) == MMSYSERR_NOERROR) {
        if (waveInAddBuffer(input, &inHeader, sizeof inHeader) == MMSYSERR_NOERROR &&
            waveInStart(input) == MMSYSERR_NOERROR) {
            // The wait clock: tests move it on instead of sleeping.
            Sleep(kDuplexWaitMs);
            if (waveOutWrite(output, &outHeader, sizeof outHeader) == MMSYSERR_NOERROR) waveOutReset(output);
            waveInStop(input);
        }
        // The buffer may still be queued after a stop: a reset hands it back
        // before it is let go.
        waveInReset(input);
        waveInUnprepareHeader(input, &inHeader, sizeof inHeader);
    }
    waveOutUnprepareHeader(output, &outHeader, sizeof outHeader);
    waveOutClose(output);
    waveInClose(input);
    // The result is 1 whenever both devices opened, whether or not the queued transfers succeeded.
    return 1;
}
