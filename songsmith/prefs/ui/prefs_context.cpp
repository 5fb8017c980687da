/*
 * Reads the engine from the live drive library when there is one, else from the stored preference.
 */
#include "songsmith/prefs/ui/prefs_context.h"

#include "platter/platter.h"
#include "songsmith/prefs/preferences.h"

bool ZentEngineInUse(const TPrefsContext& context) {
    const int engine = context.platter != nullptr ? context.platter->burningEngine.load()
                                                  : context.prefs.WhichBurningEngine;
    return engine == kEngineZent;
}
