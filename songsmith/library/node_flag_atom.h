#pragma once
// The undo step of a Library check mark: the node's kind, its database id
// and its mark before the change. Undo puts that mark back, redo its
// opposite, through the setter of the check marks that recorded it; once
// those are gone (the page closed) the step does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "utilities/undo_manager.h"

// Sets the mark of the node of that kind and id, marks only.
using TCheckMarkSetter = std::function<void(std::uint32_t kind, std::int32_t id, int value)>;

class CNodeFlagAtom : public CUndoAtom {
public:
    CNodeFlagAtom(std::weak_ptr<const TCheckMarkSetter> setMark, std::uint32_t kind, std::int32_t id, int flag)
        : setMark_(std::move(setMark)), kind_(kind), id_(id), flag_(flag) {}

    CUndoAtom* Clone() const override { return new CNodeFlagAtom(*this); }
    void Perform(int redo) override;
    void GetText(char*, int) override {}

    std::uint32_t Kind() const { return kind_; }
    std::int32_t Id() const { return id_; }
    int Flag() const { return flag_; }

private:
    std::weak_ptr<const TCheckMarkSetter> setMark_;
    std::uint32_t kind_;
    std::int32_t id_;
    int flag_;
};
