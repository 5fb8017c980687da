#pragma once
// The tests' way to script a burn's state: the controller's status is
// read-only to the program outside the controller, but a test that stands in
// for the worker or the drive sets what they would have set.

#include "songsmith/burner/burner.h"

class CBurnerStatusSeam {
public:
    static CBurnerStatus& Of(CBurner& burner) { return burner.status_; }
};

namespace burner_test {

inline CBurnerStatus& StatusOf(CBurner& burner) {
    return CBurnerStatusSeam::Of(burner);
}

}  // namespace burner_test
