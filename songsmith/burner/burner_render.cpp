// The whole session rendered at once: the tracks laid out in one sound
// group against the disc's capacity, then rendered into one WAV file per
// track or, on the fly, into the drive library's sink.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "songsmith/session/burn_layout.h"
#include "songsmith/burner/burn_sound_steps.h"
#include "songsmith/burner/burner.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/song_sounds.h"
#include "songsmith/session/track_list.h"
#include "tonecore/mix/pcm_mixer.h"
#include "tonecore/pcm/pcm_buffer.h"
#include "tonecore/sound/sound_group.h"

namespace {

constexpr std::int32_t kTransitionMix = 2;
// A session longer than the disc ends this long before the capacity.
constexpr std::int32_t kCapacityMarginMs = 7000;
// "excessTreatment": the track cut at the capacity fades out.
constexpr int kFadeOutExcess = 2;

// A place on the disc as the sound group and the track ends hold it.
std::int32_t ClampedMs(std::int64_t ms) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 0, INT32_MAX)); }

}  // namespace

// The mixer's write function in front of a caller's sink: the user's abort
// stops the rendering at the next buffer. It counts what the sink took and
// whether the sink asked to stop.
struct CBurner::TRenderSink {
    CBurner* burner;
    TPcmSink sink;
    void* context;
    std::int64_t taken = 0;
    bool stopped = false;
};

int CBurner::RenderSinkWrite(char* data, std::int32_t& bytes, void* user) {
    auto& target = *static_cast<TRenderSink*>(user);
    if (target.burner->status_.Aborted()) return 1;
    const int code = target.sink(data, bytes, target.context);
    target.taken += std::max(bytes, 0);
    target.stopped = code != 0;
    return code;
}

bool CBurner::RenderGroup(CPCMMixer& mixer, CSoundGroup& group, std::int32_t lengthMs, TPcmSink sink,
                          void* sinkContext) {
    renderFailed_ = false;
    renderBytes_ = 0;
    status_.SetRenderPosition(0);
    TRenderSink target{this, sink, sinkContext};
    const int ran = mixer.MixToDataSink(&group, RenderSinkWrite, &target, &kBurnCdFormat, lengthMs, -1);
    if (ran != 1 || renderFailed_ || status_.Aborted()) return false;
    // The mixer ends where the group's last sound ends: tracks of the disc
    // that lie past it (songs shorter than the tracks that hold them) are
    // silence.
    const std::int64_t frameBytes = kBurnCdFormat.nBlockAlign;
    const std::int64_t wanted = std::int64_t{std::max(lengthMs, 0)} * PLATTER_BYTES_PER_SECOND / 1000 / frameBytes * frameBytes;
    std::vector<char> silence(PLATTER_BYTES_PER_SECOND, '\0');
    while (!target.stopped && target.taken < wanted && !status_.Aborted()) {
        auto bytes = static_cast<std::int32_t>(std::min<std::int64_t>(wanted - target.taken, silence.size()));
        const std::int64_t before = target.taken;
        RenderSinkWrite(silence.data(), bytes, &target);
        if (target.taken == before) break;
    }
    return !renderFailed_ && !status_.Aborted();
}

void CBurner::SetTrackList(CTrackList* tracks) {
    tracks_ = tracks;
    if (tracks != nullptr && !envelopesChosen_) envelopes_ = PlayerEnvelopes(*tracks, prefs_);
}

std::int32_t BurnAudioCallback(void* controller, TPcmSink sink, void* sinkContext) {
    return static_cast<CBurner*>(controller)->MixSessionToWav(sink, sinkContext, false, true);
}

void CBurner::BeginConversion(bool countsTracks) {
    status_.SetConversionStart(Now());
    status_.SetMsConverted(0);
    bytesConverted_ = 0;
    nextPauseMs_.reset();
    if (countsTracks) status_.SetCurrentTrack(0);
}

void CBurner::FailPreparation(EBurnError error) {
    status_.SetErrorIndex(error);
    SetState(kBurnStateNoDisc);
    status_.SetWritePhase(kBurnPhaseNothingYet);
}

std::optional<std::vector<std::int32_t>> CBurner::OpenBurnSounds(int count, bool automatic) {
    std::vector<std::int32_t> lengths;
    for (int c = 0; c < count && !status_.Aborted(); ++c) {
        CCDTrack* track = tracks_->GetAt(c);
        if (track == nullptr || !track->OpenSound() || track->GetSound() == nullptr) return std::nullopt;
        // Idle until the rendering reaches it.
        if (CPCMBuffer* buffer = track->GetSound()->GetBuffer()) buffer->LowActivityMode();
        lengths.push_back(BurnRangeOf(*track, automatic).lengthMs);
    }
    return lengths;
}

int CBurner::LayOutSession(CSoundGroup& group, int count, std::int32_t capacity) {
    const TFadePreferences fade = BurnFadeSettings(prefs_);
    const bool automatic = prefs_.bTrimSoundsAutomatically != 0;
    // Every song is opened before the first is placed: opening may correct
    // a track's length (a song replaced since it was analysed, trims past
    // its end), and where a song lies depends on the songs after it.
    std::optional<std::vector<std::int32_t>> lengths = OpenBurnSounds(count, automatic);
    if (!lengths) return -1;
    if (status_.Aborted()) return 0;
    // The disc takes the tracks as the session's totals count them.
    CDiscLayout layout(fade, true, std::move(*lengths));
    int placed = 0;
    for (int c = 0; c < count && !status_.Aborted(); ++c) {
        CCDTrack* track = tracks_->GetAt(c);
        CSongSound& sound = *track->GetSound();
        const TBurnRange range = BurnRangeOf(*track, automatic);
        PrepareBurnSound(sound, range);
        const bool first = c == 0;
        const bool last = c + 1 == count;
        if (fade.transitionMode == kTransitionMix)
            ApplyBurnFade(envelopes_, sound, track->GetVolume(), range.lengthMs, !first, !last);
        else
            ApplyBurnGain(envelopes_, sound);
        const CDiscLayout::TPlace place = layout.Add();
        // Every place before this one lay within the capacity.
        const std::int32_t start = ClampedMs(place.songStartMs);
        sound.Add(&group, start);
        status_.SetTrackEnd(c, ClampedMs(place.trackEndMs));
        if (CPCMBuffer* buffer = sound.GetBuffer()) buffer->LowActivityMode();
        placed = c + 1;

        const std::int64_t discLength = std::max<std::int64_t>(group.Length(0), place.trackEndMs);
        if (discLength <= capacity) continue;
        // Nothing is left off that the user did not agree to: the burn asks.
        if (!MayLeaveOff(capacity)) return kLeaveOffUnagreed;
        leftOff_.store(true);
        // Past the capacity: this track ends a margin before it, and is left
        // out when too little of it would remain.
        const std::int64_t over = discLength - capacity;
        const std::int64_t cut = range.lengthMs - over - kCapacityMarginMs;
        const std::int32_t previousEnd = status_.TrackEnd(c);
        if (cut < kMinDiscTrackMs || start + cut < previousEnd + kMinDiscTrackMs) {
            // Out of the group before the group is measured, so nothing of
            // it is rendered past the capacity.
            sound.Remove();
            status_.ClearTrack(c);
            placed = c;
        } else {
            const auto cutMs = static_cast<std::int32_t>(cut);
            sound.SetVirtualLength(cutMs);
            // Its start stays as the transitions made it: faded in only
            // inside a mix.
            if (prefs_.excessTreatment == kFadeOutExcess)
                ApplyBurnCutFade(envelopes_, sound, track->GetVolume(), cutMs,
                                 fade.transitionMode == kTransitionMix && !first, prefs_.excessFadeTime);
            const std::int32_t offset = sound.AbsoluteOffset();
            sound.Remove();
            sound.Add(&group, offset);
            // The last track now: it ends where its sound ends.
            status_.SetTrackEnd(c, start + cutMs);
        }
        break;
    }
    return placed;
}

int CBurner::MixSessionToWav(TPcmSink sink, void* sinkContext, bool files, bool render) {
    if (tracks_ == nullptr) return 0;
    // Rendered on the fly, the audio goes out while the drive writes: the
    // write's track events count the tracks, and the rendering (on the
    // drive library's thread, started alongside them) leaves the count be.
    BeginConversion(files || !render);
    if (files) SetState(kBurnStateConverting);
    TBurnGroup group = MakeBurnGroup();
    status_.ClearTrackLayout();
    // The capacity is asked before the list is locked: the controller's lock
    // is never taken inside the list's.
    const std::int32_t capacity = BurnCapacityMs();

    leaveOffUnagreed_.store(false);
    leftOff_.store(false);
    tracks_->Lock();
    const int count = std::min(tracks_->GetCount(), PLATTER_MAX_TRACKS);
    const int placed = LayOutSession(*group, count, capacity);
    // What the files are made from, taken with the layout.
    const std::string inputs = files && render ? WholeSessionInputs(count) : std::string();
    tracks_->Unlock();

    int result = std::max(placed, 0);
    if (placed == kLeaveOffUnagreed) {
        leaveOffUnagreed_.store(true);
    } else if (placed < 0) {
        status_.SetAborted(true);
        FailPreparation(kBurnErrorSoundNotLoaded);
    }
    // The disc holds every placed track whole: a short last song too.
    const std::int32_t length =
        result > 0 ? std::max(group->Length(0), status_.TrackEnd(result)) : 0;
    status_.SetMsToConvert(length);
    status_.SetTotalBurnLength(length);
    status_.SetPreparedTracks(result);
    renderBytes_ = 0;
    status_.SetRenderPosition(0);

    if (result > 0 && render && !status_.Aborted()) {
        // The first file is made once every song has opened, so a missing
        // song leaves no file behind.
        if (files && !OpenTrackWav(0)) {
            result = 0;
        } else {
            const std::unique_ptr<CPCMMixer> mixer = MakeBurnMixer();
            const bool rendered = RenderGroup(*mixer, *group, length, sink, sinkContext);
            if (files) CloseTrackWav();
            if (!rendered || (files && !closedWell_)) result = 0;
        }
    }
    if (status_.ErrorIndex() != kBurnErrorNone) result = 0;

    tracks_->Lock();
    for (int c = 0; c < count; ++c)
        if (CCDTrack* track = tracks_->GetAt(c)) {
            track->CloseSound();
            // Complete files may serve a later burn of the same session.
            if (files && render && result > 0 && c < result) track->SetTempFileInputs(inputs + std::to_string(c));
        }
    tracks_->Unlock();
    group.reset();
    status_.SetLastPreparationResult(result);
    return result;
}
