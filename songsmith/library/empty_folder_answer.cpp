/*
 * Reads the standing answer from its preference and changes it only when the user presses Yes.
 */
#include "songsmith/library/empty_folder_answer.h"

#include "songsmith/prefs/preferences.h"

bool CEmptyFolderAnswer::Standing() const { return prefs_.ImportDelEmptyFolder != 0; }

bool CEmptyFolderAnswer::Answer(int button, bool always) {
    if (button != kYes) return false;
    prefs_.ImportDelEmptyFolder = always ? 1 : 0;
    return true;
}
