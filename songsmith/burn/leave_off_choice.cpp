/*
 * Builds the will-not-fit question from the session's burn length, the drive's capacity and the
 * stored answer, then stores what the asker returns and tells the controller the user agreed.
 * Stored values outside the offered lengths or treatments are skipped when read and when written.
 */
#include "songsmith/burn/leave_off_choice.h"

#include "songsmith/burner/burner.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/track_list.h"

namespace {

constexpr int kMsPerSecond = 1000;

TLeaveOffChoice SavedChoice(const CPreferences& prefs) {
    TLeaveOffChoice saved;
    // The stored length to the nearest second, when it is one offered.
    const int seconds = (prefs.excessFadeTime + kMsPerSecond / 2) / kMsPerSecond;
    if (seconds >= kLeaveOffFewestSeconds && seconds <= kLeaveOffMostSeconds) saved.fadeSeconds = seconds;
    if (prefs.excessTreatment == kLeaveOffCut || prefs.excessTreatment == kLeaveOffFade)
        saved.treatment = prefs.excessTreatment;
    return saved;
}

void StoreChoice(CPreferences& prefs, const TLeaveOffChoice& choice) {
    // A zero or out-of-range field keeps the stored value, so a partial choice changes only what
    // it names.
    if (choice.fadeSeconds >= kLeaveOffFewestSeconds && choice.fadeSeconds <= kLeaveOffMostSeconds)
        prefs.excessFadeTime = choice.fadeSeconds * kMsPerSecond;
    if (choice.treatment == kLeaveOffCut || choice.treatment == kLeaveOffFade)
        prefs.excessTreatment = choice.treatment;
}

}  // namespace

TLeaveOffQuestion MakeLeaveOffQuestion(CPreferences& prefs, CBurner& burner, CTrackList& tracks) {
    TLeaveOffQuestion question;
    question.sessionMs = tracks.GetBurnLength(prefs.bTrimSoundsAutomatically != 0, true);
    question.capacityMs = burner.MaxMilsPerCD(true);
    question.saved = SavedChoice(prefs);
    return question;
}

bool AskToLeaveOff(CPreferences& prefs, CBurner& burner, CTrackList& tracks, ILeaveOffAsker& asker) {
    const TLeaveOffQuestion question = MakeLeaveOffQuestion(prefs, burner, tracks);
    const std::optional<TLeaveOffChoice> choice = asker.ChooseLeaveOff(question);
    // The user did not go on: nothing is stored and the controller is not told.
    if (!choice) return false;
    StoreChoice(prefs, *choice);
    // The burn may leave off what does not fit the disc the user was shown.
    burner.AgreeToLeaveOff(question.capacityMs);
    return true;
}
