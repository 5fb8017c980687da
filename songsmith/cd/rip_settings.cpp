/*
 * Turns the rip preferences into what a rip needs. RipSettingsFrom copies them into a TRipSettings
 * snapshot while the preferences are locked, so later steps never read the shared preferences.
 * MakeRipTarget turns the chosen format into the converter's target: its type, encoder, wave
 * format, extension, library format and tag type. EstimateRipBytes and CheckRipSpace size a rip in
 * kilobytes from the same settings, compared against the folder's free space. PrepareRipFolder
 * returns a folder that exists, ending in '/'.
 */
#include "songsmith/cd/rip_settings.h"

#include <cstdlib>

#include "platform/wave_format.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/prefs/preferences.h"
#include "songvault/records.h"
#include "tonecore/convert/conv2mp3.h"
#include "tonecore/convert/conv2wma_file.h"
#include "utilities/file_system.h"
#include "utilities/shell_folders.h"

namespace {

// An empty folder stays empty rather than becoming "/", so a missing preference is not taken for
// the root.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Narrows an int preference to a 16-bit field of TRipSettings with a plain cast.
std::int16_t Short(int value) { return static_cast<std::int16_t>(value); }

// The MP3 target of the user's preset, as the MP3 converter derives it.
CConv2FileFormat Mp3PresetFormat(const TRipSettings& settings) {
    CConv2FileFormat format(WAVE_FORMAT_MPEGLAYER3);
    // The converter fills format from the quality preset and tag type. EstimateRipBytes reads only
    // its bitrate; MakeRipTarget keeps the rest.
    CConv2MP3 rules;
    rules.GetFormatFromPreset(&format, settings.mp3Quality, static_cast<_tTagTypedef>(settings.mp3TagType),
                              SOUND_QUALITY_KEEP);
    return format;
}

CConv2FileFormat WmaPresetFormat(const TRipSettings& settings) {
    CConv2FileFormat format(kWindowsMediaAudioTag);
    // The preset number is stored before the fill. The tag type passed is the format's own, not
    // settings.wmaUseTags.
    format.preset = settings.wmaQuality;
    GetFormatFromPreset(&format, settings.wmaQuality, static_cast<_tTagTypedef>(format.tagType));
    return format;
}

}  // namespace

TRipSettings RipSettingsFrom(CPreferences& prefs) {
    TRipSettings s;
    // The lock covers only the copying. KeyedText below reads no preferences, so it runs after
    // Unlock.
    prefs.Lock();
    s.ripPath = WithSlash(prefs.RipPath);
    s.tempFolder = WithSlash(prefs.Marovelle_Temp_Dir);
    s.artistSubfolder = prefs.RipArtistSubfolder != 0;
    s.useArtist = prefs.RipUseArtist != 0;
    s.useAlbum = prefs.RipUseAlbum != 0;
    s.useTrack = prefs.RipUseTrack != 0;
    s.destTemp = prefs.RipDestTemp != 0;
    s.jitter = Short(prefs.RipJitter);
    s.errorMode = Short(prefs.RipError);
    s.retries = Short(prefs.RipRetries);
    s.speed = Short(prefs.RipSpeed);
    s.format = prefs.RipFormat;
    s.mp3Encoder = prefs.FormatMP3Encoder;
    s.mp3Quality = prefs.FormatMP3Quality;
    s.mp3TagType = prefs.FormatMP3TagType;
    s.mp3Vbr = prefs.FormatMP3VarBitRate;
    s.wavQuality = prefs.FormatWAVQuality;
    s.wavRate = prefs.FormatWAVSampleRate;
    s.wavChannels = prefs.FormatWAVChannels;
    s.wavBits = prefs.FormatWAVBitRate;
    s.wavUseTags = prefs.FormatWAVUseTags;
    s.wmaQuality = prefs.FormatWMAQuality;
    s.wmaUseTags = prefs.FormatWMAUseTags;
    prefs.Unlock();
    s.encodedBy = KeyedText("Program Name");
    return s;
}

bool MakeRipTarget(const TRipSettings& settings, std::int32_t songTagType, TRipTarget& target) {
    // The song's tag type is the default. WAV and WMA replace it (with 4 and 3) only when their
    // tag switch is on; MP3 always uses its own.
    target.tagType = songTagType;
    switch (settings.format) {
        case kRipFormatWav:
            target.type = FILE_CONVERSION_WAV;
            target.encoder = 0;
            target.format = CConv2FileFormat(WAVE_FORMAT_PCM);
            target.format.SetSoundQuality(settings.wavQuality);
            target.format.nSamplesPerSec = static_cast<std::uint32_t>(settings.wavRate);
            target.format.nChannels = static_cast<std::uint16_t>(settings.wavChannels);
            target.format.wBitsPerSample = static_cast<std::uint16_t>(settings.wavBits);
            // Derived from the rate, channels and bits set just above, so it must come after them.
            target.format.CalcBlockAlignNAvgBytesPerSec();
            target.format.usePreset = 0;
            // With destTemp set, the WAV is written under a .tmp extension.
            target.extension = settings.destTemp ? ".tmp" : ".wav";
            target.songFormat = SVT_FORMAT_WAV;
            if (settings.wavUseTags != 0) target.tagType = 4;
            return true;
        case kRipFormatMp3:
            target.type = FILE_CONVERSION_MP3;
            target.encoder = settings.mp3Encoder;
            target.format = Mp3PresetFormat(settings);
            // The user's settings as the preset filled them, not the preset
            // itself again (that would drop the VBR switch).
            target.format.soundQuality = SOUND_QUALITY_USER;
            target.format.usePreset = 0;
            if (settings.mp3Vbr != 0) target.format.enableVBR = 1;
            target.format.tagType = settings.mp3TagType;
            target.extension = ".mp3";
            target.songFormat = SVT_FORMAT_MP3;
            target.tagType = settings.mp3TagType;
            return true;
        case kRipFormatWma:
            target.type = FILE_CONVERSION_WMA;
            target.encoder = 0;
            target.format = WmaPresetFormat(settings);
            target.format.soundQuality = SOUND_QUALITY_USER;
            // Unlike WAV and MP3, WMA keeps its preset switched on.
            target.format.usePreset = 1;
            target.extension = ".wma";
            target.songFormat = SVT_FORMAT_WMA;
            if (settings.wmaUseTags != 0) target.tagType = 3;
            return true;
        default:
            // An unknown format leaves target with only tagType written.
            return false;
    }
}

// WAV example: 2 channels, 16 bits and 44100 Hz give 2*16*44100/8 = 176400 bytes a second, so 60 s
// is 10584000 bytes. An MP3 bitrate of 128 gives 128*1024/8 = 16384 bytes a second. Negative
// fields count as 0.
std::uint64_t EstimateRipBytes(const TRipSettings& settings, std::int64_t seconds) {
    if (seconds <= 0) return 0;
    const auto s = static_cast<std::uint64_t>(seconds);
    switch (settings.format) {
        case kRipFormatWav:
            return static_cast<std::uint64_t>(std::max(settings.wavChannels, 0)) *
                   static_cast<std::uint64_t>(std::max(settings.wavBits, 0)) *
                   static_cast<std::uint64_t>(std::max(settings.wavRate, 0)) / 8 * s;
        case kRipFormatMp3:
            return static_cast<std::uint64_t>(std::max(Mp3PresetFormat(settings).bitrate, 0)) * 1024 / 8 * s;
        case kRipFormatWma:
            return static_cast<std::uint64_t>(std::max(WmaPresetFormat(settings).bitrate, 0)) * 1024 / 8 * s;
        default:
            return 0;
    }
}

TRipSpace CheckRipSpace(const TRipSettings& settings, const std::vector<std::int64_t>& trackSeconds,
                        const std::string& folder, const TFreeKbFunction& freeKb) {
    TRipSpace space;
    for (const std::int64_t seconds : trackSeconds)
        space.required += static_cast<std::int64_t>(EstimateRipBytes(settings, seconds) >> 10) + 1;
    // A given freeKb replaces the disk query. The +1 before truncation rounds a fractional free
    // amount up.
    const double free = freeKb ? freeKb(folder.c_str()) : GetKBFree(folder.c_str());
    space.available = static_cast<std::int64_t>(free + 1);
    return space;
}

std::string PrepareRipFolder(const std::string& ripPath) {
    const std::string folder = WithSlash(ripPath);
    // Fallbacks in order: the folder as it is, the folder once created, the music folder, HOME,
    // then "/".
    if (!folder.empty() && IsValidDirectory(folder.c_str()) != 0) return folder;
    if (!folder.empty() && CreateMultiLevelDir(folder.c_str()) != 0 && IsValidDirectory(folder.c_str()) != 0)
        return folder;
    char music[4096] = {};
    if (GetMyMusicPath(music, sizeof music, true) && IsValidDirectory(music) != 0) return WithSlash(music);
    const char* home = std::getenv("HOME");
    return WithSlash(home != nullptr && *home != '\0' ? home : "/");
}
