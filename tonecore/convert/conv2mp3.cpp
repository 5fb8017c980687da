/*
 * Writes an MP3 file by driving an encoder library loaded at run time through four bound entry
 * points. Create binds them, checks the PCM source, creates the file, fills the configuration
 * through the overridable SetupConfig and opens an encoder stream. WriteStreamData turns each PCM
 * block into 16-bit values in the target's channel layout, queues them, and encodes whole chunks
 * of the size the encoder asked for, writing each result to the file. FinalData encodes what is
 * left, flushes the encoder, closes the stream and calls AfterStreamFinished. CloseEncoderStream
 * and FreeBuffers tear this state down, and Create runs both first so that an object can be
 * created again.
 */
#include "tonecore/convert/conv2mp3.h"

#include <algorithm>
#include <new>

#include "platform/dynamic_module.h"
#include "platform/last_error.h"
#include "tonecore/convert/conv2file_format.h"
#include "tonecore/engine/conversion_errors.h"
#include "tonecore/convert/converter_factory.h"
#include "tonecore/engine/engine_errors.h"
#include "tonecore/convert/mp3_format_rules.h"
#include "tonecore/pcm/pcm_format.h"

namespace {

template <typename T>
bool Bind(void* module, const char* name, T* entry) {
    *entry = reinterpret_cast<T>(GetModuleSymbol(module, name));
    // A missing symbol gives false, and the && chain in BindEntryPoints stops at the first one.
    return *entry != nullptr;
}

// Two channels to one: the average, which cannot leave the 16-bit range.
std::int16_t MixToMono(std::int32_t left, std::int32_t right) {
    // Division truncates toward zero: (32767 + 32767) / 2 = 32767 and (-3 + 0) / 2 = -1.
    return static_cast<std::int16_t>((left + right) / 2);
}

std::int32_t SampleAt(const std::uint8_t* pcm, std::size_t index, int bits) {
    if (bits == 8) return WidenSample8(pcm[index]);
    // index counts samples, not bytes. A 16-bit sample is read little-endian and sign-extended
    // through int16_t, so bytes 0x00 0x80 give -32768.
    return static_cast<std::int16_t>(pcm[2 * index] | (pcm[2 * index + 1] << 8));
}

}  // namespace

CConv2MP3::CConv2MP3() {
    conversionType_ = FILE_CONVERSION_MP3;
    formatType_ = WAVE_FORMAT_MPEGLAYER3;
    defaultExt_ = "mp3";
}

CConv2MP3::~CConv2MP3() {
    // Closes a stream still open, as after WriteStreamData with no FinalData, before the buffers
    // go.
    CloseEncoderStream();
    FreeBuffers();
}

bool CConv2MP3::GetEncoderDll() { return EncoderModule() != nullptr; }

void* CConv2MP3::EncoderModule() { return LoadMP3EncoderLibrary(GetMP3EncoderType()); }

bool CConv2MP3::BindEntryPoints(void* module) {
    return Bind(module, "beInitStream", &entries_.init) && Bind(module, "beEncodeChunk", &entries_.encode) &&
           Bind(module, "beDeinitStream", &entries_.deinit) && Bind(module, "beCloseStream", &entries_.close);
}

void CConv2MP3::SetupConfig(const CConv2FileFormat* /*target*/, const WAVEFORMATEX* /*source*/) {}

bool CConv2MP3::AfterStreamFinished(const char* /*path*/) { return true; }

int CConv2MP3::Create(const char* path, CConv2FileFormat* target, const WAVEFORMATEX* source) {
    if (target == nullptr || source == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!GetEncoderDll()) return 0;
    // EncoderModule is asked again here for the module handle that GetEncoderDll only tested. A
    // failure in GetEncoderDll above sets no error in this method.
    if (!BindEntryPoints(EncoderModule())) {
        SetLastError(TONECORE_ERR_MP3_ENCODER);
        return 0;
    }
    // The encoder takes 8-bit or 16-bit PCM as this converter widens it;
    // anything else would be encoded as noise.
    WAVEFORMATEX pcmSource = *source;
    // A copy is checked and later kept as source_, so later writes use the checked format and the
    // caller's structure is left alone.
    if (::ValidateFormat(&pcmSource, WAVE_FORMAT_PCM) == 0) {
        SetLastError(TONECORE_ERR_UNSUPPORTED_FORMAT);
        return 0;
    }
    CloseEncoderStream();
    FreeBuffers();
    if (CFileObj::Create(path) == 0) return 0;
    config_.reset(new (std::nothrow) TEncoderConfig{});
    if (config_ == nullptr) {
        CFileObj::Close();
        SetLastError(TONECORE_ERR_OUT_OF_MEMORY);
        return 0;
    }
    SetupConfig(target, &pcmSource);
    source_ = pcmSource;
    targetMode_ = target->mode;
    // A chunk size of 0 is refused, because the division below would then fail and the write loop
    // would never advance.
    if (entries_.init(config_.get(), &samplesPerChunk_, &outputBytes_, &stream_) != ENCODER_OK ||
        samplesPerChunk_ == 0) {
        CFileObj::Close();
        FreeBuffers();
        SetLastError(TONECORE_ERR_MP3_ENCODER);
        return 0;
    }
    streamOpen_ = true;
    // About half a second of the target's PCM per write, in whole chunks.
    const std::uint32_t values = (target->nAvgBytesPerSec / 2 / samplesPerChunk_ + 1) * samplesPerChunk_;
    try {
        output_.assign(outputBytes_, 0);
        pending_.reserve(values + samplesPerChunk_);
    } catch (const std::bad_alloc&) {
        CloseEncoderStream();
        CFileObj::Close();
        FreeBuffers();
        SetLastError(TONECORE_ERR_OUT_OF_MEMORY);
        return 0;
    }
    // The size in bytes of that many 16-bit values, 177408 in the example. GetDesiredBufferSize
    // reports it, and it is -1 after FreeBuffers.
    bufferBytes_ = static_cast<std::int32_t>(values * 2);
    return 1;
}

std::int32_t CConv2MP3::GetDesiredBufferSize() { return bufferBytes_; }

void CConv2MP3::AppendEncoderValues(const std::uint8_t* pcm, std::size_t bytes) {
    const int bits = source_.wBitsPerSample;
    const std::size_t channels = source_.nChannels;
    // Only whole frames are queued, so a partial frame at the end of a block is not.
    const std::size_t frames = bytes / (channels * static_cast<std::size_t>(bits / 8));
    const bool monoTarget = targetMode_ == kMP3ModeMono;
    const std::size_t perFrame = monoTarget ? 1 : 2;
    pending_.reserve(pending_.size() + frames * perFrame);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::int32_t left = SampleAt(pcm, f * channels, bits);
        // Only the first two channels of each frame are read, and a mono source repeats its left
        // sample.
        const std::int32_t right = channels == 2 ? SampleAt(pcm, f * channels + 1, bits) : left;
        if (monoTarget) {
            pending_.push_back(MixToMono(left, right));
        } else {
            // A mono source in a stereo stream: the same sample on both sides.
            pending_.push_back(static_cast<std::int16_t>(left));
            pending_.push_back(static_cast<std::int16_t>(right));
        }
    }
}

std::int64_t CConv2MP3::EncodeChunk(const std::int16_t* values, std::uint32_t count) {
    std::uint32_t produced = 0;
    if (entries_.encode(stream_, count, values, output_.data(), &produced) != ENCODER_OK ||
        produced > output_.size()) {
        CloseEncoderStream();
        SetLastError(TONECORE_ERR_MP3_ENCODER);
        return -1;
    }
    // 0 when the encoder held the chunk back without producing output.
    if (produced == 0) return 0;
    if (Write(output_.data(), produced) != static_cast<std::int64_t>(produced)) {
        CloseEncoderStream();
        // Keeps an error the file layer already set.
        if (GetLastError() == ERROR_SUCCESS) SetLastError(TONECORE_ERR_SHORT_WRITE);
        return -1;
    }
    return produced;
}

std::int64_t CConv2MP3::WriteStreamData(const void* pcm, std::int64_t bytes, std::int64_t* accepted) {
    if (accepted != nullptr) *accepted = 0;
    if (config_ == nullptr || !streamOpen_ || pcm == nullptr || bytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    AppendEncoderValues(static_cast<const std::uint8_t*>(pcm), static_cast<std::size_t>(bytes));
    std::int64_t written = 0;
    std::size_t encoded = 0;
    // Example: 2500 values with chunks of 1152 encode two chunks (2304 values), and 196 wait.
    while (encoded + samplesPerChunk_ <= pending_.size()) {
        const std::int64_t chunkBytes = EncodeChunk(pending_.data() + encoded, samplesPerChunk_);
        if (chunkBytes < 0) return -1;
        written += chunkBytes;
        encoded += samplesPerChunk_;
    }
    // The values short of a whole chunk wait for the next block, or for the
    // end of the stream.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(encoded));
    // The whole block counts as accepted, including the values still waiting in the queue.
    if (accepted != nullptr) *accepted = bytes;
    return written;
}

// Does nothing; the leftover values are flushed in FinalData.
std::int64_t CConv2MP3::EndWriteStream() { return 0; }

std::int64_t CConv2MP3::FinalData(const char* path, const char* /*text*/, int* done, TMusicInfo* /*info*/) {
    if (done != nullptr) *done = 0;
    if (config_ == nullptr || !streamOpen_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::int64_t written = 0;
    // The last values, less than a chunk: the stream's final moments.
    if (!pending_.empty()) {
        written = EncodeChunk(pending_.data(), static_cast<std::uint32_t>(pending_.size()));
        if (written < 0) return -1;
        pending_.clear();
    }
    std::uint32_t produced = 0;
    // deinit flushes the frames the encoder still holds into output_.
    if (entries_.deinit(stream_, output_.data(), &produced) != ENCODER_OK || produced > output_.size()) {
        CloseEncoderStream();
        SetLastError(TONECORE_ERR_MP3_ENCODER);
        return -1;
    }
    const bool complete = Write(output_.data(), produced) == static_cast<std::int64_t>(produced);
    // The stream is closed and the buffers freed whether or not the write succeeded, so no stream
    // stays open after FinalData.
    CloseEncoderStream();
    FreeBuffers();
    if (!complete) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(TONECORE_ERR_SHORT_WRITE);
        return -1;
    }
    written += produced;
    // Without a path the file's own path is used. The hook's result is ignored.
    AfterStreamFinished(path != nullptr ? path : FilePath());
    if (done != nullptr) *done = 1;
    return written;
}

void CConv2MP3::CloseEncoderStream() {
    if (!streamOpen_) return;
    // The flag is cleared first, so a second call, such as the destructor's after a failure, does
    // nothing.
    streamOpen_ = false;
    entries_.close(stream_);
}

void CConv2MP3::FreeBuffers() {
    config_.reset();
    // Swapping with an empty vector releases the memory, which clear would keep.
    std::vector<std::uint8_t>().swap(output_);
    std::vector<std::int16_t>().swap(pending_);
    bufferBytes_ = -1;
}

bool CConv2MP3::SupportsMPEGVersion(std::int32_t version) const {
    switch (version) {
        case kMPEGVersion1:
            return SupportsMPEG1();
        case kMPEGVersion2:
            return SupportsMPEG2();
        case kMPEGVersion2_5:
            return SupportsMPEG2_5();
        // Any other version number gives false.
        default:
            return false;
    }
}
