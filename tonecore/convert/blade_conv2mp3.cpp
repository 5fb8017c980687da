/*
 * Adapts the MP3 converter to an encoder that makes only MPEG-1. Each format callback first lets
 * the base converter fit the format, then raises the sample rate into the MPEG-1 range and snaps
 * the bitrate to an MPEG-1 value. SetupConfig copies the fitted target into the MP3 configuration
 * record that CConv2MP3::Create passes to the encoder's init entry point.
 */
#include "tonecore/convert/blade_conv2mp3.h"

#include <algorithm>

#include "tonecore/convert/conv2file_format.h"
#include "tonecore/load/bit_rate_lists.h"
#include "tonecore/convert/mp3_format_rules.h"

namespace {

// The encoder makes only MPEG-1, whose lowest rate is 32000 Hz: lower rates
// are doubled or quadrupled into its range.
std::uint32_t RaiseToMPEG1Rate(std::uint32_t rate) {
    // Example: 8000 becomes 32000, 11025 becomes 44100, 16000 becomes 32000 and 22050 becomes
    // 44100.
    if (rate < 16000) return rate * 4;
    if (rate < 32000) return rate * 2;
    return rate;
}

}  // namespace

CBladeConv2MP3::CBladeConv2MP3() {
    encoder_ = MP3_ENCODER_BLADE;
    capabilities_ = kCanMPEG1;
    capabilities2_ = kCanDualChannel;
}

void CBladeConv2MP3::MakeMostNaturalFormatCallback(CConv2FileFormat* f, const WAVEFORMATEX* source,
                                                   const TSourceDecoder* decoder) {
    // The base fitting runs first, so the rate and mode read below are the ones it chose.
    CConv2MP3::MakeMostNaturalFormatCallback(f, source, decoder);
    if (f == nullptr) return;
    const std::uint32_t rate = f->nSamplesPerSec;
    const bool mono = f->mode == kMP3ModeMono;
    // The usual bitrate of each rate band; mono streams take half.
    std::int32_t natural = 0;
    // The band is chosen from the rate before it is raised. A 22050 Hz stereo target gets 96 and a
    // mono one gets 48. Below 16000 Hz mono also gets 32, because halving applies only from 16000
    // up.
    if (rate < 16000) {
        natural = 32;
    } else if (rate < 32000) {
        natural = rate == 16000 ? 64 : 96;
    } else {
        natural = rate == 32000 ? 128 : 192;
    }
    if (mono && rate >= 16000) natural /= 2;
    f->nSamplesPerSec = RaiseToMPEG1Rate(rate);
    // A bitrate that is already set is snapped to an MPEG-1 value, and the band's bitrate is used
    // only when it is 0.
    f->bitrate = f->bitrate != 0 ? FindMostNaturalMPEG1BitRate(f->bitrate) : natural;
}

void CBladeConv2MP3::UserMaximumsCallback(CConv2FileFormat* t, const CConv2FileFormat* m) {
    CConv2MP3::UserMaximumsCallback(t, m);
    if (t == nullptr || m == nullptr) return;
    t->mpegVersion = kMPEGVersion1;
    // The lower of the target's and the maximum's bitrate is used, then snapped.
    t->bitrate = FindMostNaturalMPEG1BitRate(std::min(t->bitrate, m->bitrate));
    t->nSamplesPerSec = RaiseToMPEG1Rate(t->nSamplesPerSec);
}

void CBladeConv2MP3::UpdateSettingsAfterEncoderChange(CConv2FileFormat* f) {
    if (f == nullptr) return;
    f->mpegVersion = kMPEGVersion1;
    f->bitrate = FindMostNaturalMPEG1BitRate(f->bitrate);
    f->nSamplesPerSec = RaiseToMPEG1Rate(f->nSamplesPerSec);
    // The values are fitted before the base runs, the reverse of the callbacks' order, so the base
    // update works on MPEG-1 values.
    CConv2MP3::UpdateSettingsAfterEncoderChange(f);
}

bool CBladeConv2MP3::ValidateFormat(CConv2FileFormat* f) {
    // A bitrate outside the MPEG-1 list fails here, before the base checks run.
    if (f == nullptr || !IsMPEGVersionBitRate(kMPEGVersion1, f->bitrate)) return false;
    return CConv2MP3::ValidateFormat(f);
}

// target is dereferenced without a check; Create rejects a null target before it calls this. Mode
// and bitrate are narrowed to the record's field widths.
void CBladeConv2MP3::SetupConfig(const CConv2FileFormat* target, const WAVEFORMATEX* /*source*/) {
    TEncoderConfigMP3& record = Config()->mp3;
    record.configKind = kEncoderConfigMP3;
    record.sampleRate = target->nSamplesPerSec;
    record.mode = static_cast<std::uint8_t>(target->mode);
    record.bitrate = static_cast<std::uint16_t>(target->bitrate);
    record.privateBit = target->privateBit;
    record.crc = target->crc;
    record.copyright = target->copyrightBit;
    record.original = target->originalBit;
}
