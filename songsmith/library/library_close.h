#pragma once
// The song library saved and closed at the program's end, into the folder
// the preferences name. When it cannot be saved there (no room, no right to
// write), the user is asked: try again, choose another folder (which the
// preferences then name), or give up, which leaves the library unsaved and
// the preferences naming the folder they named before.

#include <functional>

class CPreferences;
class SVTENG_CSongvault;

// The user's answer when the library could not be saved.
enum class ELibrarySaveAnswer { kRetry, kNewFolder, kGiveUp };

// False when the user gave up. askSaveFailed asks (the Save Database
// dialog); the other folder comes from the UI services' folder chooser,
// owned by owner.
bool CloseSongLibrary(SVTENG_CSongvault& library, CPreferences& prefs, void* owner,
                      const std::function<ELibrarySaveAnswer()>& askSaveFailed);
