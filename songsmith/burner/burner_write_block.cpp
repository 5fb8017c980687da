// The write block of one copy: an entry per prepared track (the file to
// write, its kind, the silence after it and its length), then the write
// settings the user chose.
#include <algorithm>
#include <cstdint>
#include <string>

#include "filekit/log.h"
#include "songsmith/burner/burn_file_type.h"
#include "songsmith/burner/burn_sound_steps.h"
#include "songsmith/burner/burner.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/track_list.h"
#include "utilities/text_format.h"

namespace {

// Gap silence is written only when the fade preferences' transitionMode equals this value. Burn
// modes 1 and 5 never write it.
constexpr std::int32_t kTransitionGap = 1;
constexpr int kModeWholeSession = 1;
constexpr int kModeOnTheFly = 5;
// Only a song with no temp file and this format tag is typed as an original WAV.
constexpr int kTagPcm = 1;

// Whole sectors of a gap: 75 a second, in 64 bits so long gaps cannot
// overflow.
std::int32_t GapSectors(std::int32_t gapMs) {
    // There are two integer divisions, so part-sectors are dropped. At 75 sectors a second, 2000
    // ms gives 150 sectors, while 10 ms gives 0.
    return static_cast<std::int32_t>(std::int64_t{gapMs} * PLATTER_BYTES_PER_SECOND / 1000 / PLATTER_SECTOR_BYTES);
}

// Every type other than MP3 and original WAV logs the converted line, and that includes
// PLATTER_FILE_WAV_CONVERTED.
const char* KindLine(std::uint8_t fileType) {
    switch (fileType) {
        case PLATTER_FILE_MP3: return "            Burning original MP3";
        case PLATTER_FILE_WAV_ORIGINAL: return "            Burning original WAV";
        default: return "            *****Burning CONVERTED WAV";
    }
}

}  // namespace

// Each entry.path points into paths, so paths must stay alive and unchanged for as long as the
// block is used.
void CBurner::FillTrackEntries(TWriteDiscParams& block, std::array<std::string, PLATTER_MAX_TRACKS>& paths) {
    block.firstTrack = 1;
    block.trackCount = 0;
    if (tracks_ == nullptr) return;
    const TFadePreferences fade = BurnFadeSettings(prefs_);
    const int burnMode = status_.Mode();
    // Gaps are written as silence between track files only when the tracks
    // were prepared one by one.
    const bool gaps = fade.transitionMode == kTransitionGap && fade.gapMs > 0 && burnMode != kModeWholeSession &&
                      burnMode != kModeOnTheFly;
    // The list stays locked for the whole loop and is unlocked before trackCount is set.
    tracks_->Lock();
    // The count is the smallest of the three values, which keeps each slot inside both arrays.
    // With 5 prepared tracks and 3 in the list, 3 entries are filled.
    const int count = std::min({status_.PreparedTracks(), tracks_->GetCount(), PLATTER_MAX_TRACKS});
    int s = 0;
    // An abort ends the loop early, and s is then the number of entries filled.
    for (; s < count && !status_.Aborted(); ++s) {
        const CCDTrack* track = tracks_->GetAt(s);
        const TONECORE_CMusicInfo info = track->GetMusicInfo();
        const std::string temp = track->GetTempFile();
        const std::string song = track->GetPath();
        const auto slot = static_cast<std::size_t>(s);
        // A prepared temp file is written in place of the song.
        paths[slot] = temp.empty() ? song : temp;
        TWriteTrackEntry& entry = block.tracks[slot];
        entry.path = paths[slot].c_str();
        // Every track except the last gets the gap. With 3 tracks, tracks 1 and 2 get it and track
        // 3 gets 0.
        entry.gapSectors = gaps && s + 1 < count ? GapSectors(fade.gapMs) : 0;
        entry.bytesPerSector = PLATTER_SECTOR_BYTES;
        // MP3 is checked first. Any temp file, or a format that is not PCM, makes the track a
        // converted WAV.
        if (BurnFileIsMp3(paths[slot], song))
            entry.fileType = PLATTER_FILE_MP3;
        else if (temp.empty() && info.waveFormat.wFormatTag == kTagPcm)
            entry.fileType = PLATTER_FILE_WAV_ORIGINAL;
        else
            entry.fileType = PLATTER_FILE_WAV_CONVERTED;
        entry.lengthBytes = static_cast<std::int32_t>(TrackLengthBytes(status_.TrackLength(s)));
        char length[kLengthStringSize];
        MakeLengthString(status_.TrackLength(s), length, sizeof length, 0);
        LogFmt("Track %d: Original File Path = %s\r\n    Format = %s %s Length=%s", s + 1, song.c_str(),
               info.formatText, track->IsIncompleteWarned() ? " [Possible incomplete song]" : "", length);
        Log(KindLine(entry.fileType));
    }
    tracks_->Unlock();
    // Only entries that were filled are counted, including after an abort.
    block.trackCount = static_cast<std::uint8_t>(s);
}

// Each flag is stored as 0 or 1, and both callbacks receive this burner as their context.
void CBurner::FillWriteSettings(TWriteDiscParams& block) {
    const TBurnerPrefs& choices = prefs_.BurnerPrefs;
    block.writeSpeed = static_cast<std::uint8_t>(choices[kBurnerWriteSpeed]);
    block.burnProof = status_.BurnProofInUse() ? 1 : 0;
    block.testWrite = status_.IsTest() ? 1 : 0;
    block.cdText = choices[kBurnerCdText] != 0 ? 1 : 0;
    block.burnerPrefsValue1 = choices[kBurnerParamFlag] != 0 ? 1 : 0;
    block.burnerPrefsValue2 = choices[kBurnerParamNumber1];
    block.burnerPrefsValue3 = choices[kBurnerParamNumber2];
    block.onTheFly = status_.Mode() == kModeOnTheFly ? 1 : 0;
    block.eventCallback = BurnEventCallback;
    block.eventContext = this;
    block.audioCallback = BurnAudioCallback;
    block.audioContext = this;
    block.totalLengthMs = status_.TotalBurnLength();
}
