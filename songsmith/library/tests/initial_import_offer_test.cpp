// The offer of the Library page's first import: asked once, only after the
// agreement, and stored at once whatever the answer.
#include <gtest/gtest.h>

#include "platform/registry_store.h"
#include "songsmith/library/initial_import_offer.h"
#include "songsmith/prefs/preferences.h"

namespace {

TEST(InitialImportOfferTest, AskedOnceAfterTheAgreement) {
    struct {
        const char* what;
        int importInitial;
        int agreed;
        int answer;
        bool asked;
        bool import;
    } const cases[] = {
        {"first start, OK", 0, 1, 1, true, true},
        {"first start, cancelled", 0, 1, 2, true, false},
        {"first start, closed", 0, 1, 0, true, false},
        {"agreement not yet accepted", 0, 0, 1, false, false},
        {"offered before", 1, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPreferences prefs;
        prefs.ImportInitial = c.importInitial;
        prefs.bAgreedToLicense = c.agreed;
        prefs.SaveNow(HKEY_CURRENT_USER);
        int asked = 0;
        EXPECT_EQ(OfferInitialImport(prefs, [&] {
                      ++asked;
                      return c.answer;
                  }),
                  c.import);
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        // Not offered again, as the next start reads it.
        CPreferences stored;
        stored.Load(HKEY_CURRENT_USER);
        EXPECT_EQ(stored.ImportInitial, c.asked || c.importInitial != 0 ? 1 : 0);
    }
}

}  // namespace
