// The burning engine and drive access chosen, confirmed and stored.
#include "songsmith/prefs/engine_choice.h"

#include "platform/message_box.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/prefs/preferences.h"

namespace {

constexpr const char* kEngineChangedKey = "PFD_EngineChanged";
constexpr const char* kAccessChangedKey = "PFD_ASPIChanged";
constexpr const char* kClosingKey = "PFD_ASPIChangedRem";

}  // namespace

EEngineChoice ApplyEngineChoice(CPreferences& prefs, int engine, int access, int inUse, void* owner) {
    // Only a matching access and an engine equal to the running one, inUse, count as unchanged; an
    // engine stored but not yet running still counts as a change.
    if (access == prefs.UseMarovelleASPI && engine == inUse) return EEngineChoice::kUnchanged;
    // The question compares with the stored engine: stored 2, running 1, chosen 2 with a new
    // access asks the access question.
    const char* question = engine != prefs.WhichBurningEngine ? kEngineChangedKey : kAccessChangedKey;
    // Any answer but OK stores nothing.
    if (ShowMessageKey(owner, question, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return EEngineChoice::kRefused;
    prefs.UseMarovelleASPI = access;
    prefs.WhichBurningEngine = engine;
    ShowMessageKey(owner, kClosingKey, MB_OK | MB_ICONWARNING);
    return EEngineChoice::kAccepted;
}
