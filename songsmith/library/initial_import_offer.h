#pragma once
// The Library page's first import, offered once: at the first start, after
// the user has accepted the agreement (a search of the computer waits for
// that). Whatever the answer, it is not offered again, and that is stored at
// once, so a run that ends in a crash does not ask again.

#include <functional>

class CPreferences;

// Asks through askOptions (the Import Options dialog, which sets what the
// import looks for; 1: OK) when the import is due. True when the user chose
// to import now.
bool OfferInitialImport(CPreferences& prefs, const std::function<int()>& askOptions);
