/*
 * Holds the logic behind the dialog shown before a burn. Saved reads the "BurnerPrefs" entries
 * into a TBurnChoices. EstimateText turns a set of choices into the time text the dialog shows.
 * Start runs three warnings in a fixed order and then calls Store, which writes the choices back.
 * The conversion flag passes through this chain: the mixed-tracks warning may set it to true, and
 * both the next warning and Store then see the changed value.
 */
#include "songsmith/burn/burn_options.h"

#include <algorithm>
#include <cstdint>

#include "filekit/log.h"
#include "platform/message_box.h"
#include "songsmith/base/burner_tables.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/burn/burn_strategy.h"
#include "songsmith/burn/fader_settings.h"
#include "songsmith/burner/burner.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/track_list.h"
#include "utilities/text_format.h"

namespace {

// Asks a question by key; the answer and whether "do not ask again" was
// ticked.
int Ask(void* owner, const char* key, const char* captionKey, std::uint32_t flags, bool* dontAskAgain) {
    const std::string caption = KeyedText(captionKey);
    const int answer = ShowMessageKey(owner, key, flags, caption.c_str());
    // The tick is read right after the box closes, so it belongs to this question. A null pointer
    // means the caller has no use for it.
    if (dontAskAgain != nullptr) *dontAskAgain = GetLastDontAskAgain() != 0;
    return answer;
}

// The convert question says what No does with the engine in use: an engine
// that mixes the songs while it writes writes them mixed; otherwise each
// song is written after the one before it, unmixed.
const char* ConvertQuestionKey(bool zentEngine, int transitionMode, bool mandatoryOnly) {
    // Asks the strategy what the burn would do with convertFirst false, which is what answering No
    // leads to.
    const int modeOnNo = ChooseBurnStrategy(zentEngine, false, transitionMode, mandatoryOnly).mode;
    const bool mixedOnNo = modeOnNo == kBurnModeOnTheFly || modeOnNo == kBurnModeRenderSession;
    return mixedOnNo ? "BEM_ConvertWavWarning1" : "BEM_ConvertWavWarning1Unmixed";
}

}  // namespace

TBurnChoices CBurnOptions::Saved() const {
    const CPreferences& prefs = partners_.prefs;
    TBurnChoices saved;
    const int mode = prefs.BurnerPrefs[kBurnerMode];
    // Any stored mode other than the two test modes reads as the burn alone; for example, a stored
    // 7 becomes kBurnChoiceBurn.
    saved.mode = mode == kBurnChoiceTest || mode == kBurnChoiceTestThenBurn ? mode : kBurnChoiceBurn;
    saved.copies = prefs.BurnerPrefs[kBurnerCopies];
    saved.cdText = prefs.BurnerPrefs[kBurnerCdText] != 0;
    saved.burnProof = prefs.BurnerPrefs[kBurnerBurnProof] != 0;
    saved.convertFirst = prefs.BurnerPrefs[kBurnerConvertFirst] != 0;
    saved.speed = prefs.BurnerPrefs[kBurnerWriteSpeed];
    return saved;
}

int CBurnOptions::EstimateSpeed(int stored) const {
    const CBurner& burner = partners_.burner;
    int speed = 0;
    if (stored == kFastestSpeed) {
        // At the fastest setting, the Zent engine uses GetMaxSpeed directly, while the other
        // engine passes it through GetSpeedOfIndex.
        speed = partners_.zentEngine ? burner.GetMaxSpeed() : burner.GetSpeedOfIndex(burner.GetMaxSpeed());
    } else {
        // The Zent engine stores a multiple of 1X, so the value is used as it stands; the other
        // engine stores a speed number that must be looked up.
        speed = partners_.zentEngine ? stored : burner.GetSpeedOfIndex(stored);
    }
    // A lookup that gives 0 falls back to the writer's maximum, so the estimate never works from a
    // zero speed.
    return speed != 0 ? speed : burner.GetMaxSpeed();
}

std::string CBurnOptions::EstimateText(const TBurnChoices& choices) const {
    Log("entered CBurnDialog::UpdateBurnEstimate");
    CBurner& burner = partners_.burner;
    const int capacity = burner.MaxMilsPerCD(false);
    LogFmt("CBurnDialog::UpdateBurnEstimate: MaxMilsPerCD() = %u", static_cast<unsigned>(capacity));
    const int length =
        std::min(partners_.tracks.GetBurnLength(partners_.prefs.bTrimSoundsAutomatically != 0, true), capacity);
    const int speed = EstimateSpeed(choices.speed);
    LogFmt("CBurnDialog::UpdateBurnEstimate: curSpeed = %d", speed);
    // An empty copies box counts as one copy, and any number is held to the range 1 to 500.
    const long long copies = std::clamp(choices.copies.value_or(kMinCopies), kMinCopies, kMaxCopies);
    // A test is one pass with the laser off; the burn then writes each copy.
    // Only the first pass converts.
    const long long writes =
        (choices.mode != kBurnChoiceBurn ? 1 : 0) + (choices.mode != kBurnChoiceTest ? copies : 0);
    // The first pass may include conversion. Each further pass costs the plain write time; for
    // example, test then burn with 3 copies gives 4 writes, one converting and three plain.
    long long estimate = burner.EstimateBurnTime(length, speed, choices.convertFirst);
    if (writes > 1) estimate += (writes - 1) * burner.EstimateBurnTime(length, speed, false);
    LogFmt("CBurnDialog::UpdateBurnEstimate: estTime = %lld", estimate);
    // The buffer starts zeroed, so the string is terminated even if nothing is written into it.
    char time[kLengthStringSize] = {};
    MakeLengthString(static_cast<long>(estimate), time, sizeof time, 0);
    std::string text = FormatKeyedText("BD_Estimate", {time});
    Log("leaving CBurnDialog::UpdateBurnEstimate");
    return text;
}

bool CBurnOptions::Start(const TBurnChoices& choices, void* owner) {
    bool convert = choices.convertFirst;
    // The checks stop at the first refusal, so later warnings are not shown. Store runs only when
    // all three pass, which leaves the saved choices untouched when the user stays in the dialog.
    if (!WarnFirstBurn(choices.mode, owner) || !WarnMixedWithoutConverting(convert, owner) ||
        !WarnMandatoryConversionsOnly(convert, owner))
        return false;
    Store(choices, convert);
    return true;
}

bool CBurnOptions::WarnFirstBurn(int mode, void* owner) {
    CPreferences& prefs = partners_.prefs;
    // This warning is skipped once a disc has been burnt in this run, for any mode other than the
    // burn alone (test then burn included), or when it has been turned off.
    if (partners_.burner.Status().DiscBurntThisRun() || mode != kBurnChoiceBurn || prefs.bFirstBurnWarning == 0)
        return true;
    bool dontAsk = false;
    const int answer = Ask(owner, "BEM_FirstBurn", "BEM_FirstBurnTitle",
                           MB_YESNO | MB_ICONWARNING | kMessageBoxDontAskAgain, &dontAsk);
    // Not ticking the box keeps the warning on, even when the answer is No.
    prefs.bFirstBurnWarning = dontAsk ? 0 : 1;
    return answer == IDYES;
}

bool CBurnOptions::WarnMixedWithoutConverting(bool& convert, void* owner) {
    CPreferences& prefs = partners_.prefs;
    // The transition mode is read under the preferences lock; the other flags are read without it.
    prefs.Lock();
    const int transitionMode = prefs.fadePreferences.transitionMode;
    prefs.Unlock();
    // The question comes only when the warning is on, nothing is converted first, tracks are mixed
    // and the other engine writes.
    if (prefs.bFastBurnWarning == 0 || convert || transitionMode != kFaderKindMix || partners_.zentEngine)
        return true;
    const char* key =
        ConvertQuestionKey(partners_.zentEngine, transitionMode, prefs.bMandatoryWaveConversionsOnly != 0);
    const int answer = Ask(owner, key, "BEM_ConvertWavWarning1Title", MB_YESNOCANCEL | MB_ICONQUESTION, nullptr);
    if (answer == IDYES) convert = true;
    // Yes turns conversion on and goes ahead, and No goes ahead unconverted. Cancel, or any other
    // answer, keeps the user in the dialog.
    return answer == IDYES || answer == IDNO;
}

// Converting only what must be converted leaves out the trims, volume and
// normalising of the songs the full check would also convert.
bool CBurnOptions::WarnMandatoryConversionsOnly(bool convert, void* owner) {
    CPreferences& prefs = partners_.prefs;
    CBurner& burner = partners_.burner;
    // This warning is skipped when GetLengthToConvert gives the same length for both values of its
    // second argument, because then nothing would be left out.
    if (prefs.bMandatoryWaveConversionsOnly == 0 || convert || prefs.bConvertWavWarning3 == 0 ||
        partners_.zentEngine || burner.GetLengthToConvert(false, true) == burner.GetLengthToConvert(false, false))
        return true;
    bool dontAsk = false;
    const int answer = Ask(owner, "BEM_ConvertWavWarning3", "BEM_ConvertWavWarning3Title",
                           MB_YESNO | MB_ICONQUESTION | kMessageBoxDontAskAgain, &dontAsk);
    prefs.bConvertWavWarning3 = dontAsk ? 0 : 1;
    // Only Yes lets the burn start; the tick is stored whatever the answer.
    return answer == IDYES;
}

void CBurnOptions::Store(const TBurnChoices& choices, bool convert) {
    CPreferences& prefs = partners_.prefs;
    prefs.BurnerPrefs[kBurnerMode] = choices.mode;
    // With an empty copies box, both the stored count and the burner's chosen copies stay as they
    // were.
    if (choices.copies) {
        prefs.BurnerPrefs[kBurnerCopies] = *choices.copies;
        partners_.burner.ChooseCopies(*choices.copies);
    }
    prefs.BurnerPrefs[kBurnerCdText] = choices.cdText ? 1 : 0;
    prefs.BurnerPrefs[kBurnerBurnProof] = choices.burnProof ? 1 : 0;
    // WAV files converted under the other choice must not be reused.
    if (convert != (prefs.BurnerPrefs[kBurnerConvertFirst] != 0) && partners_.conversionOutdated)
        partners_.conversionOutdated();
    // This is written only after the comparison above, which needs the old value.
    prefs.BurnerPrefs[kBurnerConvertFirst] = convert ? 1 : 0;
    // The speed is stored raw, whether it is 255, a multiple of 1X or a speed number, according to
    // the engine.
    prefs.BurnerPrefs[kBurnerWriteSpeed] = choices.speed;
}
