/*
 * Gives each command of the Find page's list menu its text key and grey state for the row under
 * the mouse; a command that is not one of the page's comes back with known false.
 */
#include "songsmith/find/find_menu.h"

#include "songsmith/base/command_ids.h"

TFindMenuItemState FindMenuItemState(int command, const TFindMenuFacts& facts) {
    TFindMenuItemState state;
    state.known = true;
    // Every item acts on the row under the mouse.
    state.grey = !facts.hotRow;
    switch (command) {
        case cmd::kStartSearch: state.key = "MUFT_Find"; break;
        case cmd::kAdvancedSearch:
            // Reached only through the page's own button.
            state.key = "MUFT_AdvFind";
            state.grey = true;
            break;
        // Play and Select name the action a click would take: Stop while that row plays, Deselect
        // while it is in the session.
        case cmd::kFindPlay: state.key = facts.playing ? "MUFT_Stop" : "MUFT_Play"; break;
        case cmd::kFindSelect: state.key = facts.inSession ? "MUFT_Deselect" : "MUFT_Select"; break;
        case cmd::kFindEditTag: state.key = "MUFT_EditTag"; break;
        case cmd::kFindOpenFolder: state.key = "MUFT_OpenFolder"; break;
        case cmd::kFindLocate: state.key = "MUFT_Locate"; break;
        case cmd::kFindLibDelete: state.key = "MUFT_LibDelete"; break;
        // An unknown command keeps the empty key, with grey set only by hotRow.
        default: state.known = false; break;
    }
    return state;
}
