// A write's events, reported by the drive library on its own thread: the
// state and write phase, the tracks' states, and the measured write speed.
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "filekit/log.h"
#include "platter/types.h"
#include "songsmith/burner/burner.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/track_list.h"
#include "songsmith/session/track_states.h"

namespace {

struct TEventName {
    std::int32_t code;
    const char* name;
};

// Track starts log their own line with the blocks and the track.
constexpr TEventName kEventNames[] = {
    {EVENT_GAPTYPE_PREGAP, "EVENT_GAPTYPE_PREGAP"},
    {EVENT_GAPTYPE_POSTGAP, "EVENT_GAPTYPE_POSTGAP"},
    {EVENT_GAPTYPE_LEADIN, "EVENT_GAPTYPE_LEADIN"},
    {EVENT_GAPTYPE_LEADOUT, "EVENT_GAPTYPE_LEADOUT"},
    {EVENT_EXCHANGE_DISC_START, "EVENT_EXCHANGE_DISC_START"},
    {EVENT_EXCHANGE_DISC_END, "EVENT_EXCHANGE_DISC_END"},
    {EVENT_RECORD_GAP_START, "EVENT_RECORD_GAP_START"},
    {22, "EVENT_GAPTYPE_LEADOUT"},
    {EVENT_RECORD_USERDATA_START, "EVENT_RECORD_USERDATA_START"},
    {EVENT_RECORD_USERDATA_END, "EVENT_RECORD_USERDATA_END"},
    {EVENT_RECORD_TRACK_END, "EVENT_RECORD_TRACK_END"},
    {EVENT_RECORD_LEADIN_START, "EVENT_RECORD_LEADIN_START"},
    {EVENT_RECORD_LEADIN_END, "EVENT_RECORD_LEADIN_END"},
    {EVENT_RECORD_LEADOUT_START, "EVENT_RECORD_LEADOUT_START"},
    {EVENT_RECORD_LEADOUT_END, "EVENT_RECORD_LEADOUT_END"},
    {EVENT_COMPILE_CUESHEET_START, "EVENT_COMPILE_CUESHEET_START"},
    {EVENT_COMPILE_CUESHEET_END, "EVENT_COMPILE_CUESHEET_END"},
    {45, "EVENT_OVERWRITE_FILE_PROMPT"},
    {46, "EVENT_DEBUG_VALUE"},
    {47, "EVENT_DEBUG_STRING"},
};

// Track starts log a single line with their block count and track number. Any other code logs one
// line for each table entry with that code, and a code missing from the table logs nothing.
void LogEvent(const TBurnEvent& event) {
    if (event.code == EVENT_RECORD_TRACK_START) {
        LogFmt("EVENT_RECORD_TRACK_START [#blocks to record = %d] [track #%d]", event.blocksToRecord,
               event.trackNumber);
        return;
    }
    for (const TEventName& entry : kEventNames)
        if (entry.code == event.code) Log(entry.name);
}

// Phases the track phase has reached; a later lead-out does not undo them.
bool PastTracks(int phase) { return phase == kBurnPhaseTracks || phase == kBurnPhaseFinalizing; }

}  // namespace

// The drive library's entry point: context is the CBurner the write was started with, and the
// event is passed on by reference, so it must not be null.
std::int32_t BurnEventCallback(void* context, TBurnEvent* event) {
    return static_cast<CBurner*>(context)->OnBurnEvent(*event);
}

// Returns 1 for every event, whether handled or not. Only the listed codes change the phase or
// state, and every event is logged first.
int CBurner::OnBurnEvent(const TBurnEvent& event) {
    LogEvent(event);
    switch (event.code) {
        case EVENT_GAPTYPE_LEADOUT:
            // A lead-out gap reported once the tracks have begun, or while finalizing, leaves the
            // phase where it is.
            if (!PastTracks(status_.WritePhase())) status_.SetWritePhase(kBurnPhaseLeadOut);
            break;
        case EVENT_RECORD_GAP_START:
            ShowWriting();
            // A gap started between tracks keeps the tracks phase rather than falling back to the
            // gap phase.
            if (status_.WritePhase() != kBurnPhaseTracks) status_.SetWritePhase(kBurnPhaseGap);
            break;
        case EVENT_RECORD_USERDATA_START:
            status_.SetWritePhase(kBurnPhaseNothingYet);
            ShowWriting();
            break;
        case EVENT_RECORD_USERDATA_END: status_.SetWritePhase(kBurnPhaseFinalizing); break;
        case EVENT_RECORD_TRACK_START: OnTrackStart(); break;
        case EVENT_RECORD_TRACK_END: OnTrackEnd(); break;
        case EVENT_RECORD_LEADOUT_START: status_.SetWritePhase(kBurnPhaseLeadOut); break;
        case EVENT_COMPILE_CUESHEET_START: SetState(kBurnStateCueSheet); break;
        default: break;
    }
    return 1;
}

// The state follows the status's test flag, and the logo panel restarts at level 0 in mode 2.
void CBurner::ShowWriting() {
    SetState(status_.IsTest() ? kBurnStateTesting : kBurnStateBurning);
    host_.SetLogoLevel(0);
    host_.SetLogoMode(2);
}

// Marks the track the status counts as current, with testState on a test write. It does nothing
// without a track list or when that index holds no track.
void CBurner::MarkTrack(int writingState, int testState) {
    if (tracks_ == nullptr) return;
    tracks_->Lock();
    if (CCDTrack* track = tracks_->GetAt(status_.CurrentTrack()); track != nullptr)
        track->SetState(status_.IsTest() ? testState : writingState);
    tracks_->Unlock();
}

// NextTrack advances the current index before the track is marked. Only the first track start
// records the write start and the tracks phase, and MeasureSpeed times from that start.
void CBurner::OnTrackStart() {
    status_.NextTrack();
    if (status_.WriteStart() == kNoWriteStart) {
        status_.SetWriteStart(Now());
        status_.SetWritePhase(kBurnPhaseTracks);
    }
    MarkTrack(kTrackBurning, kTrackTesting);
}

void CBurner::OnTrackEnd() {
    MarkTrack(kTrackBurnt, kTrackReadyButNotLoaded);
    const int index = status_.CurrentTrack();
    // Only an index within the status's track range adds its length to the milliseconds written.
    if (index >= 0 && index < static_cast<int>(CBurnerStatus::kMaxTracks))
        status_.AddWritten(status_.TrackLength(index));
    MeasureSpeed();
}

// After a quarter of the disc the real speed is known well enough to
// replace the chosen one in the time left.
void CBurner::MeasureSpeed() {
    // Nothing is measured for a single prepared track or before more than a quarter of the total
    // length is written. For example, 1,200,000 ms written in 150,000 ms measures 8.0; against a
    // chosen 16X the gap exceeds 1.0, so 8.0 is stored. Gaps of up to 1.0 are ignored.
    if (status_.PreparedTracks() <= 1 || status_.MsWritten() <= status_.TotalBurnLength() / 4) return;
    const std::int64_t elapsed = Now() - status_.WriteStart();
    if (status_.WriteStart() == kNoWriteStart || elapsed <= 0) return;
    const double measured = static_cast<double>(status_.MsWritten()) / static_cast<double>(elapsed);
    const int chosen = GetWriteSpeed();
    if (std::fabs(measured - chosen) <= 1.0) return;
    status_.SetMeasuredSpeed(measured);
    LogFmt("Burn speed is slower than expected! Burn speed is ~%0.2f X instead of %dX", measured, chosen);
}
