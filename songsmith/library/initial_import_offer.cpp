// The offer of the Library page's first import.
#include "songsmith/library/initial_import_offer.h"

#include "platform/registry_store.h"
#include "songsmith/prefs/preferences.h"

bool OfferInitialImport(CPreferences& prefs, const std::function<int()>& askOptions) {
    if (prefs.ImportInitial != 0 || prefs.bAgreedToLicense == 0) return false;
    const int answer = askOptions();
    // Marked and saved before the answer is checked, so any answer other than 1 also ends the
    // offer.
    prefs.ImportInitial = 1;
    prefs.SaveNow(HKEY_CURRENT_USER);
    return answer == 1;
}
