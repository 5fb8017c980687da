// The states of the session's menu items, set each time a menu opens, as
// songsmith/session/session_menu_states.h works them out.
#include <QAction>

#include "songsmith/app/ui/session_commands.h"
#include "songsmith/base/ui/prog_string.h"
#include "songsmith/player/song_player.h"
#include "songsmith/session/session_menu_states.h"

// Only items whose data holds an id the menu-state module accepts are touched; all other items
// keep their text and state.
void CSessionCommands::UpdateMenuItem(QAction* item) {
    const int command = item->data().toInt();
    if (!IsSessionMenuCommand(command)) return;
    TSessionMenuFacts facts = SessionMenuFacts(partners_.session, partners_.undo, partners_.prefs);
    // The player and the Find page are unknown to the state module, so these facts are filled
    // here: no player means not playing, and no counter means zero songs found.
    facts.playing = partners_.player != nullptr && partners_.player->IsPlaying();
    facts.foundSongs = partners_.foundSongs ? partners_.foundSongs() : 0;
    const TSessionMenuItemState state = SessionMenuItemState(command, facts);
    if (state.key != nullptr) item->setText(ProgString(state.key));
    // Each state part is optional, and an unset part leaves the item as it was; a checked state
    // also makes the item checkable.
    if (state.enabled) item->setEnabled(*state.enabled);
    if (state.checked) {
        item->setCheckable(true);
        item->setChecked(*state.checked);
    }
}
