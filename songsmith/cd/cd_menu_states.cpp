/*
 * Decides the label key and greyed state of each CD page menu command from a snapshot of the
 * page's facts. A command it doesn't handle comes back with known false, so the caller can leave
 * that item alone. While a burn step runs, every known item is greyed.
 */
#include "songsmith/cd/cd_menu_states.h"

#include "songsmith/base/command_ids.h"

// Burn steps are drive states 5 to 9, inclusive of both ends.
bool IsBurnStepState(int driveState) { return driveState >= 5 && driveState <= 9; }

// kRip is not in this list, although CdMenuItemState labels it.
bool IsCdPageCommand(int command) {
    switch (command) {
        case cmd::kCdSelectOne:
        case cmd::kCdEditTag:
        case cmd::kCdPlay:
        case cmd::kCdSelectAll:
        case cmd::kCdClearAll:
        case cmd::kCdLookup:
        case kCdSpareCommand:
            return true;
        default:
            return false;
    }
}

TCdMenuItemState CdMenuItemState(int command, const TCdMenuFacts& facts) {
    TCdMenuItemState item;
    item.known = true;
    switch (command) {
        case cmd::kCdSelectOne:
            // Deselect needs a current row; with none, the item reads Select and is grey.
            item.key = facts.hasCurrentRow && facts.currentMarked ? "MUCT_Deselect1" : "MUCT_Select1";
            item.grey = !facts.hasCurrentRow;
            break;
        case cmd::kCdEditTag:
            item.key = "MUCT_EditTag";
            item.grey = !facts.hasCurrentRow;
            break;
        case cmd::kCdPlay:
            item.key = facts.hasCurrentRow && facts.currentPlaying ? "MUCT_Stop" : "MUCT_Play";
            item.grey = !facts.hasCurrentRow;
            break;
        case cmd::kRip:
            item.key = facts.ripping ? "MUCT_StopRip" : "MUCT_Rip";
            item.grey = !facts.anyToRip;
            break;
        case cmd::kCdSelectAll:
            item.key = facts.anyMarked ? "MUCT_DeselectAll" : "MUCT_SelectAll";
            item.grey = !facts.anyRows;
            break;
        case cmd::kCdClearAll:
            item.key = "MUCT_ClearAll";
            item.grey = !facts.anyRipped;
            break;
        // The spare command gets no key and is always grey.
        case kCdSpareCommand:
            item.grey = true;
            break;
        // Lookup keeps whatever label it has; only its grey state follows the disc.
        case cmd::kCdLookup:
            item.grey = !facts.lookUpEnabled;
            break;
        default:
            // This returns before the burn check, so an unknown command is neither labelled nor
            // greyed.
            item.known = false;
            return item;
    }
    // This is applied last, so a burn step overrides an enabled item: with drive state 7, Rip is
    // grey even when rows wait to rip.
    if (IsBurnStepState(facts.driveState)) item.grey = true;
    return item;
}
