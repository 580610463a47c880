// What the model tests share: the wide kernels this processor can run, and a
// list of time-stamped changes read as a format's event list is.
#pragma once

#include <string>
#include <vector>

#include "effect/ParameterChange.h"
#include "effect/ShapingKernels.h"
#include "tests/support/WideKernels.h"

namespace model_test {

struct Kernel {
    std::string name;
    ostrel::WideBlocksFunction function;
};

// The wide kernels this processor can run, the portable one first.
inline std::vector<Kernel> availableKernels() {
    std::vector<Kernel> kernels;
    for (const testing_support::KernelCase& kernel : testing_support::wideKernelCases()) {
        if (kernel.runsHere()) {
            kernels.push_back({kernel.name, kernel.kernel});
        }
    }
    return kernels;
}

class ChangeList : public ostrel::ParameterChangeSource {
public:
    explicit ChangeList(std::vector<ostrel::ParameterChange> list) : changes(std::move(list)) {}
    bool next(ostrel::ParameterChange& change) override {
        if (position == changes.size()) {
            return false;
        }
        change = changes[position++];
        return true;
    }

private:
    std::vector<ostrel::ParameterChange> changes;
    size_t position = 0;
};

}  // namespace model_test
