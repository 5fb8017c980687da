// Track by track preparation (burn modes 2 to 4): only the tracks that need
// it are rendered into WAV files; the others are written from their own
// files, copied first when they lie on no local disk.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "filekit/log.h"
#include "songsmith/session/burn_layout.h"
#include "songsmith/burner/burn_sound_steps.h"
#include "songsmith/burner/burner.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/song_sounds.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"
#include "tonecore/mix/pcm_mixer.h"
#include "tonecore/sound/sound_group.h"
#include "utilities/file_system.h"

namespace {

constexpr std::int32_t kTransitionGap = 1;
// The margin a track cut at the capacity keeps from it.
constexpr std::int32_t kCutMarginMs = 100;
constexpr int kFadeOutExcess = 2;
// The level songs are normalised to when not to the loudest track.
constexpr double kDefaultLevel = 0.99;
// Wave format tags.
constexpr int kTagPcm = 1;
constexpr int kTagMuLaw = 9;
constexpr int kTagMp3 = 0x55;
constexpr int kTagWma = 0x161;
// Burn modes.
constexpr int kModeShortOnly = 3;
constexpr int kModeKeepCdWav = 4;

int FormatTag(const CCDTrack& track) { return track.GetMusicInfo().waveFormat.wFormatTag; }

// Copies from to to through a file beside to, renamed over it once whole.
bool CopyWhole(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    const std::string part = to + ".part";
    std::error_code error;
    if (!fs::copy_file(from, part, fs::copy_options::overwrite_existing, error)) {
        fs::remove(part, error);
        return false;
    }
    fs::rename(part, to, error);
    if (error) {
        fs::remove(part, error);
        return false;
    }
    return true;
}

}  // namespace

double CBurner::TargetLevel(int count) {
    return prefs_.bNormalizeToLoudestTrack != 0 ? tracks_->GetLoudestPeak(count) : kDefaultLevel;
}

bool CBurner::CopyRemoteSong(int index, std::int32_t lengthMs) {
    CCDTrack* track = tracks_->GetAt(index);
    const std::string song = track->GetPath();
    if (IsOnLocalHardDrive(song.c_str())) return true;
    tracks_->Unlock();
    std::string folder;
    bool copied = false;
    auto error = kBurnErrorNone;
    if (!FolderWithRoom(BurnKilobytesFor(lengthMs), folder)) {
        error = static_cast<EBurnError>(status_.ErrorIndex());
    } else {
        const std::string copy = TrackFilePath(folder, index, ".tmm");
        tracks_->Lock();
        if (CCDTrack* copying = tracks_->GetAt(index)) copying->SetState(kTrackCopyingLocally);
        tracks_->Unlock();
        copied = CopyWhole(song, copy);
        tracks_->Lock();
        if (CCDTrack* done = tracks_->GetAt(index)) {
            if (copied) done->SetTempFile(copy.c_str());
            done->SetState(kTrackReadyButNotLoaded);
        }
        tracks_->Unlock();
        if (!copied) {
            LogFmt("Failed to copy [%s] to [%s]", song.c_str(), copy.c_str());
            // A song that is gone cannot be burned; anything else is taken
            // for a disk that filled up.
            std::error_code gone;
            error = std::filesystem::exists(song, gone) ? kBurnErrorDiskFull : kBurnErrorSoundNotLoaded;
        }
    }
    if (!copied) FailPreparation(error);
    tracks_->Lock();
    return copied;
}

// One track-by-track preparation: what it goes by, taken once at its start,
// and how far it has got.
struct CBurner::TConversionPass {
    TFadePreferences fade;
    // Files are written track by track: only gaps of silence lie between
    // them (the write adds them).
    bool gaps = false;
    bool automatic = false;
    int burnMode = 0;
    bool convertFirst = false;
    // The disc in the drive decides (after a "disc too small" answer, the
    // new disc).
    std::int32_t capacity = 0;
    bool reuse = false;
    int count = 0;
    double level = 0.0;
    // What every track file of the pass is shaped by (burner_reuse.cpp).
    std::string shared;
    TBurnGroup group;
    std::unique_ptr<CPCMMixer> mixer;
    // The disc laid out so far, in ms.
    std::int64_t runningMs = 0;
    // The tracks the pass prepares; once finished, none after the current.
    int prepared = 0;
    bool finished = false;
    EBurnError failure = kBurnErrorNone;
};

int CBurner::ConvertTracksAsNeeded() {
    if (tracks_ == nullptr) return 0;
    TConversionPass pass = BeginConversionPass();
    tracks_->Lock();
    for (int s = 0; s < pass.count && !pass.finished && !status_.Aborted(); ++s)
        if (!PrepareTrack(pass, s)) break;
    tracks_->Unlock();
    return EndConversionPass(pass);
}

CBurner::TConversionPass CBurner::BeginConversionPass() {
    TConversionPass pass;
    pass.fade = BurnFadeSettings(prefs_);
    pass.gaps = pass.fade.transitionMode == kTransitionGap && pass.fade.gapMs > 0;
    pass.automatic = prefs_.bTrimSoundsAutomatically != 0;
    pass.burnMode = status_.Mode();
    pass.convertFirst = prefs_.BurnerPrefs[kBurnerConvertFirst] != 0;
    pass.capacity = BurnCapacityMs();
    pass.reuse = status_.ReuseConverted();

    tracks_->Lock();
    pass.count = std::min(tracks_->GetCount(), PLATTER_MAX_TRACKS);
    pass.level = TargetLevel(pass.count);
    pass.shared = SharedInputs(pass.count);
    tracks_->Unlock();
    BeginConversion();
    SetState(kBurnStateConverting);
    status_.SetPreparedTracks(pass.count);
    status_.ClearTrackLayout();
    status_.SetTotalBurnLength(0);
    pass.group = MakeBurnGroup();
    pass.mixer = MakeBurnMixer();

    leaveOffUnagreed_.store(false);
    leftOff_.store(false);
    pass.prepared = pass.count;
    return pass;
}

bool CBurner::PrepareTrack(TConversionPass& pass, int index) {
    const CCDTrack& track = *tracks_->GetAt(index);
    const bool last = index + 1 == pass.count;
    const std::int32_t userLength = track.GetTrimmedLength(false);
    const std::int32_t len = DiscTrackLengthMs(userLength, pass.fade, last, pass.gaps);
    if (!MustConvert(track, pass, userLength, pass.runningMs + len)) {
        pass.runningMs += len;
        return KeepSongFile(pass, index, len);
    }
    const TBurnRange range = BurnRangeOf(track, pass.automatic);
    const std::optional<TDiscPlace> place = CutAtCapacity(pass, index, range.lengthMs, last);
    if (!place) return false;
    status_.SetTrackEnd(index, status_.TrackEnd(index) + place->onDiscMs);
    status_.AddToBurnLength(place->onDiscMs);
    // The file an earlier preparation made serves while nothing that
    // shaped it changed; every other track is converted again.
    char layout[64];
    std::snprintf(layout, sizeof layout, "d%d|c%d|f%d", place->onDiscMs, place->cut ? 1 : 0, index > 0 ? 1 : 0);
    const std::string inputs = pass.shared + SongInputs(track) + layout;
    if (pass.reuse && ReuseTrackFile(track, index, inputs)) return true;
    return RenderTrackFile(pass, index, range, *place, inputs);
}

bool CBurner::MustConvert(const CCDTrack& track, const TConversionPass& pass, std::int32_t userLengthMs,
                          std::int64_t runningMs) {
    const int tag = FormatTag(track);
    const bool cdQuality = track.IsCdQuality();
    const bool usable = pass.burnMode == kModeKeepCdWav && tag == kTagPcm && cdQuality &&
                        !track.NeedsProcessing(pass.level, false);
    // A song shorter than the disc's shortest track is converted, so its
    // file is padded to that length.
    return runningMs > pass.capacity || tag == kTagWma || userLengthMs < kMinDiscTrackMs ||
           (!usable &&
            (pass.convertFirst || !cdQuality || track.NeedsProcessing(pass.level, pass.burnMode == kModeShortOnly)));
}

std::optional<CBurner::TDiscPlace> CBurner::CutAtCapacity(TConversionPass& pass, int index, std::int32_t lengthMs,
                                                          bool last) {
    const std::int32_t onDisc = DiscTrackLengthMs(lengthMs, pass.fade, last, pass.gaps);
    pass.runningMs += onDisc;
    if (pass.runningMs <= pass.capacity) return TDiscPlace{onDisc, false};
    // Nothing is left off that the user did not agree to: the burn asks.
    if (!MayLeaveOff(pass.capacity)) {
        leaveOffUnagreed_.store(true);
        pass.prepared = 0;
        return std::nullopt;
    }
    leftOff_.store(true);
    if (pass.gaps && !last) pass.runningMs -= pass.fade.gapMs;
    const std::int64_t cutMs = lengthMs + pass.capacity - pass.runningMs - kCutMarginMs;
    pass.finished = true;
    // Too little of the track would remain: it is left off with the rest.
    if (cutMs < kMinDiscTrackMs) {
        pass.prepared = index;
        return std::nullopt;
    }
    pass.prepared = index + 1;
    return TDiscPlace{static_cast<std::int32_t>(cutMs), true};
}

bool CBurner::ReuseTrackFile(const CCDTrack& track, int index, const std::string& inputs) {
    if (!TrackFileStillMatches(track, inputs)) return false;
    LogFmt("Reusing converted track #%d [%s]", index + 1, track.GetTempFile().c_str());
    return true;
}

bool CBurner::RenderTrackFile(TConversionPass& pass, int index, const TBurnRange& range, const TDiscPlace& place,
                              const std::string& inputs) {
    CCDTrack* track = tracks_->GetAt(index);
    if (!track->OpenSound() || track->GetSound() == nullptr) {
        pass.failure = kBurnErrorSoundNotLoaded;
        return false;
    }
    CSongSound& sound = *track->GetSound();
    PrepareBurnSound(sound, range);
    if (place.cut) {
        sound.SetVirtualLength(place.onDiscMs);
        // Tracks made one by one are never mixed: only the end fades.
        if (prefs_.excessTreatment == kFadeOutExcess)
            ApplyBurnCutFade(envelopes_, sound, track->GetVolume(), place.onDiscMs, false, prefs_.excessFadeTime);
    } else {
        ApplyBurnGain(envelopes_, sound);
    }
    sound.Add(pass.group.get(), 0);
    tracks_->Unlock();
    status_.SetCurrentTrack(index);
    const bool opened = OpenTrackWav(index);
    bool rendered = false;
    if (opened && !status_.Aborted())
        rendered = RenderGroup(*pass.mixer, *pass.group, pass.group->Length(0), BurnPcmSinkCallback, this);
    if (opened) CloseTrackWav();
    tracks_->Lock();
    const bool made = opened && rendered && closedWell_;
    // A track file that could not be made whole ends the pass with nothing
    // prepared.
    if (!made) {
        pass.prepared = 0;
        pass.finished = true;
    }
    sound.Remove();
    if (CCDTrack* done = tracks_->GetAt(index)) {
        done->CloseSound();
        if (made) done->SetTempFileInputs(inputs);
    }
    return true;
}

bool CBurner::KeepSongFile(TConversionPass& pass, int index, std::int32_t lengthMs) {
    tracks_->GetAt(index)->SetTempFile("");
    if (!CopyRemoteSong(index, lengthMs)) {
        pass.prepared = 0;
        return false;
    }
    status_.SetTrackEnd(index, status_.TrackEnd(index) + lengthMs);
    status_.AddToBurnLength(lengthMs);
    return true;
}

int CBurner::EndConversionPass(TConversionPass& pass) {
    if (pass.failure != kBurnErrorNone) {
        status_.SetAborted(true);
        FailPreparation(pass.failure);
    }
    if (pass.failure != kBurnErrorNone || status_.ErrorIndex() != kBurnErrorNone) pass.prepared = 0;
    pass.group.reset();
    status_.SetPreparedTracks(pass.prepared);
    status_.SetLastPreparationResult(pass.prepared);
    return pass.prepared;
}

int CBurner::GetLengthToConvert(bool convertFirst, bool onlyShortCheck) {
    if (tracks_ == nullptr) return 0;
    const std::int32_t capacity = MaxMilsPerCD(false);
    if (convertFirst)
        return std::min(capacity, tracks_->GetBurnLength(prefs_.bTrimSoundsAutomatically != 0, true));
    std::int64_t total = 0;
    std::int64_t position = 0;
    tracks_->Lock();
    const int count = std::min(tracks_->GetCount(), PLATTER_MAX_TRACKS);
    const double level = TargetLevel(count);
    for (int s = 0; s < count; ++s) {
        const CCDTrack* track = tracks_->GetAt(s);
        const std::int32_t len = track->GetTrimmedLength(false);
        if (position + len > capacity) {
            total += capacity - position;
            break;
        }
        // WMA songs are always converted, and so are songs shorter than the
        // shortest track.
        const int tag = FormatTag(*track);
        const bool writtenAsTheyAre = (tag == kTagPcm || tag == kTagMuLaw || tag == kTagMp3) &&
                                      track->IsCdQuality() && len >= kMinDiscTrackMs &&
                                      !track->NeedsProcessing(level, onlyShortCheck);
        if (!writtenAsTheyAre) total += len;
        position += len;
    }
    tracks_->Unlock();
    return static_cast<int>(std::clamp<std::int64_t>(total, 0, INT32_MAX));
}
