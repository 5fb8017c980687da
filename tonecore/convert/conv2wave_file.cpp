/*
 * Writes PCM audio into a RIFF WAVE file through a chunk writer that writes into this same file
 * object by way of alias_. Create opens the file, writes the fmt chunk with the target layout and
 * opens the data stream; when the source and target layouts differ, it starts a PCM converter that
 * every WriteStreamData block then passes through. EndWriteStream drains the converter, pads to
 * whole CD sectors when asked, and closes the data stream; FinalData then adds the INFO list.
 * Validation accepts only PCM at 11025, 22050 or 44100 Hz.
 */
#include "tonecore/convert/conv2wave_file.h"

#include <new>
#include <vector>

#include "filekit/riff_format.h"
#include "platform/last_error.h"
#include "tonecore/convert/conv2file_format.h"
#include "tonecore/engine/conversion_errors.h"
#include "tonecore/engine/engine_settings.h"
#include "tonecore/pcm/pcm_format.h"
#include "tonecore/sound/pcm_sound.h"
#include "tonecore/tags/wave_info_list.h"

namespace {

// Only these four fields decide whether conversion is needed; for example, 44100 Hz stereo 16-bit
// on both sides lets the bytes pass through unchanged.
bool SameLayout(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.wFormatTag == b.wFormatTag && a.nSamplesPerSec == b.nSamplesPerSec && a.nChannels == b.nChannels &&
           a.wBitsPerSample == b.wBitsPerSample;
}

// The only rates ValidateFormat accepts; MakeMostNaturalFormatCallback moves any rate onto one of
// them.
bool IsWaveRate(std::uint32_t rate) { return rate == 11025 || rate == 22050 || rate == 44100; }

}  // namespace

// alias_ is bound to this object, so the RIFF writer's chunks land in this file.
CConv2WaveFile::CConv2WaveFile() : alias_(this) {
    conversionType_ = FILE_CONVERSION_WAV;
    formatType_ = WAVE_FORMAT_PCM;
    defaultExt_ = "wav";
}

CConv2WaveFile::~CConv2WaveFile() { CloseRiffWriter(); }

void CConv2WaveFile::CloseRiffWriter() { riff_.Close(); }

// The RIFF writer is closed before the file under it.
void CConv2WaveFile::Close() {
    CloseRiffWriter();
    CFileObj::Close();
}

// Returns 1 on success and 0 on failure with the last error set. Any earlier RIFF stream is closed
// first so it cannot stay attached to the new file.
int CConv2WaveFile::Create(const char* path, CConv2FileFormat* target, const WAVEFORMATEX* source) {
    CloseRiffWriter();
    if (target == nullptr || source == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (CFileObj::Create(path) == 0) return 0;
    source_ = *source;
    // The alias takes the file's write mode before the RIFF writer is created on it.
    alias_.SetWriteMode(WriteMode());
    if (riff_.Create(&alias_, FourCC("WAVE")) == 0) return 0;
    target->MakeIntoWaveFormatEx(&target_);
    SetNeedToResample(SameLayout(source_, target_) ? 0 : 1);
    if (NeedToResample() != 0) {
        // Both sides must be PCM the engine's converter handles; there is no
        // other way to a WAV target.
        WAVEFORMATEX from = source_;
        // Copies are checked because ValidateFormat takes them by non-const pointer; the checked
        // source copy is the one kept.
        WAVEFORMATEX to = target_;
        if (::ValidateFormat(&from, WAVE_FORMAT_PCM) == 0 || ::ValidateFormat(&to, WAVE_FORMAT_PCM) == 0) {
            SetLastError(TONECORE_ERR_UNSUPPORTED_FORMAT);
            return 0;
        }
        source_ = from;
        conversion_.Start(from, to);
    }
    // The fmt chunk describes target_, the layout actually written, not the source.
    if (riff_.WriteSubChunk(FourCC("fmt "), &target_, sizeof target_) == 0) return 0;
    return riff_.StartWriteStream(RIFF_ID_DATA) != 0 ? 1 : 0;
}

// A short write counts as failure. An error the RIFF writer already set is kept, otherwise the
// short-write code is used, which is why callers clear the last error before calling.
bool CConv2WaveFile::WriteData(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return true;
    const auto wanted = static_cast<std::int64_t>(count);
    if (riff_.WriteStreamData(bytes, wanted) == wanted) return true;
    if (GetLastError() == ERROR_SUCCESS) SetLastError(TONECORE_ERR_SHORT_WRITE);
    return false;
}

// Returns the bytes written to the file, which with conversion is what the converter produced and
// may differ from the input. On success accepted reports the whole input.
std::int64_t CConv2WaveFile::WriteStreamData(const void* pcm, std::int64_t bytes, std::int64_t* accepted) {
    if (accepted != nullptr) *accepted = 0;
    if (pcm == nullptr || bytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    const auto* data = static_cast<const std::uint8_t*>(pcm);
    std::int64_t written = bytes;
    if (NeedToResample() == 0) {
        SetLastError(ERROR_SUCCESS);
        if (!WriteData(data, static_cast<std::size_t>(bytes))) return -1;
    } else {
        std::span<const std::uint8_t> produced;
        if (!conversion_.Convert(data, static_cast<std::size_t>(bytes), &produced)) {
            SetLastError(TONECORE_ERR_UNSUPPORTED_FORMAT);
            return -1;
        }
        SetLastError(ERROR_SUCCESS);
        if (!WriteData(produced.data(), produced.size())) return -1;
        written = static_cast<std::int64_t>(produced.size());
    }
    if (accepted != nullptr) *accepted = bytes;
    return written;
}

std::int64_t CConv2WaveFile::EndWriteStream() {
    std::int64_t added = 0;
    SetLastError(ERROR_SUCCESS);
    if (NeedToResample() != 0) {
        // Finish hands back whatever the converter still held.
        const std::span<const std::uint8_t> rest = conversion_.Finish();
        if (!WriteData(rest.data(), rest.size())) return -1;
        added += static_cast<std::int64_t>(rest.size());
    }
    if (GetWaveCDBlockAlign() != 0) {
        // The data is burned in whole sectors: zeros up to the next one.
        const std::int64_t partial = riff_.CurrentStreamDataCount() % kCDSectorBytes;
        if (partial != 0) {
            const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kCDSectorBytes - partial), 0);
            if (!WriteData(zeros.data(), zeros.size())) return -1;
            added += static_cast<std::int64_t>(zeros.size());
        }
    }
    // Returns only the bytes added here by draining and padding, or -1.
    return riff_.EndWriteStream() != 0 ? added : -1;
}

// Tags go into the RIFF INFO list here; WriteTag writes nothing.
std::int64_t CConv2WaveFile::FinalData(const char* /*path*/, const char* software, int* done, TMusicInfo* info) {
    return WriteWaveInfoList(riff_, software, done, info, &wholeTexts_);
}

void CConv2WaveFile::GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tag,
                                         _tSoundQualityTypedef quality) {
    // Whatever the preset, the base fills the rest and the layout is fixed at 44100 Hz stereo
    // 16-bit, with block align and byte rate recomputed from it.
    CConv2FileObj::GetFormatFromPreset(target, preset, tag, quality);
    if (target == nullptr) return;
    target->nSamplesPerSec = 44100;
    target->nChannels = 2;
    target->wBitsPerSample = 16;
    target->CalcBlockAlignNAvgBytesPerSec();
}

void CConv2WaveFile::GetTargetFormatStr(char* out, std::int32_t size, CConv2FileFormat* target) {
    if (out == nullptr || size <= 0) return;
    out[0] = '\0';
    if (target == nullptr) return;
    WAVEFORMATEX head{};
    target->MakeIntoWaveFormatEx(&head);
    SoundFormatToString(&head, out, static_cast<std::size_t>(size), nullptr);
}

void CConv2WaveFile::MakeMostNaturalFormatCallback(CConv2FileFormat* format, const WAVEFORMATEX* /*source*/,
                                                   const TSourceDecoder* /*decoder*/) {
    if (format == nullptr) return;
    // For example, 48000 becomes 44100, 32000 becomes 44100, 24000 and 16000 become 22050, and
    // 8000 becomes 11025.
    if (format->nSamplesPerSec >= 32000) {
        format->nSamplesPerSec = 44100;
    } else if (format->nSamplesPerSec < 16000) {
        format->nSamplesPerSec = 11025;
    } else {
        format->nSamplesPerSec = 22050;
    }
}

// The maximums are ignored; only the rate is snapped.
void CConv2WaveFile::UserMaximumsCallback(CConv2FileFormat* target, const CConv2FileFormat* /*maximums*/) {
    MakeMostNaturalFormatCallback(target, nullptr, nullptr);
}

bool CConv2WaveFile::ValidateFormat(CConv2FileFormat* format) {
    if (format == nullptr || format->wFormatTag != WAVE_FORMAT_PCM || !IsWaveRate(format->nSamplesPerSec)) {
        return false;
    }
    // A preset is accepted only as preset 1.
    if (format->usePreset != 0 && format->preset != 1) return false;
    const TConversionTypeRow* row = ConversionTypeRow(FILE_CONVERSION_WAV);
    const std::int32_t quality = format->soundQuality;
    if (quality < 0 || quality > 3 || row->soundQualityMap[quality] != quality) return false;
    if (format->cbSize != CConv2FileFormat::kExtensionBytes) return false;
    // The preset flag is rewritten: set only for CD quality.
    format->usePreset = quality == SOUND_QUALITY_CD ? 1 : 0;
    return format->Validate();
}

std::int64_t CConv2WaveFile::WriteTag(const char* /*path*/, const char* /*text*/, TMusicInfo* /*info*/,
                                      CFileObj* /*source*/) {
    return 0;
}

// Loads this open file as a sound to learn its length and the fitted target format, then computes
// milliseconds × 0.001 × bytes per second; 60000 ms at 176400 bytes per second gives 10584000.
// Returns 0 when the file is closed, the seek or allocation fails, or the load fails.
double CConv2WaveFile::GetBytesToWrite(CConv2FileFormat* target, const WAVEFORMATEX* /*source*/,
                                       double milliseconds) {
    // The fixed buffer and peak spacing of a load that only measures.
    constexpr std::int32_t kBufferMs = 2000;
    constexpr std::int32_t kMsPerPeak = 20;
    if (!IsOpen() || Seek(0, 0) == 0) return 0.0;
    CPCMSound* sound = new (std::nothrow) CPCMSound;
    if (sound == nullptr) return 0.0;
    CAudioAtom* atom = sound;
    double bytes = 0.0;
    if (sound->InitialLoad(this, kBufferMs, 0, 0, 0, 0, kMsPerPeak, nullptr, nullptr) != 0) {
        if (milliseconds < 0.0) milliseconds = sound->Length(0);
        CConv2FileFormat fitted(WAVE_FORMAT_PCM);
        GetTargetFormat(&fitted, target, sound);
        bytes = milliseconds * 0.001 * fitted.nAvgBytesPerSec;
    }
    // The sound is freed through its base pointer on every path after allocation.
    DeleteAtom(&atom);
    return bytes;
}
