/*
 * Undo passes the recorded flag and redo passes 1 minus it, so a recorded 0 redoes as 1.
 */
#include "songsmith/library/node_flag_atom.h"

void CNodeFlagAtom::Perform(int redo) {
    const std::shared_ptr<const TCheckMarkSetter> setMark = setMark_.lock();
    if (setMark && *setMark) (*setMark)(kind_, id_, redo != 0 ? 1 - flag_ : flag_);
}
