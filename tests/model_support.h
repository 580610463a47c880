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

// The portable kernel, and the vector kernel where the processor has it.
inline std::vector<Kernel> availableKernels() {
    std::vector<Kernel> kernels{{"portable", ostrel::shapeWideBlocksPortable}};
#if defined(__x86_64__)
    if (ostrel::processorHasAvxAndFma()) {
        kernels.push_back({"avx", ostrel::shapeWideBlocksAvx});
    }
#elif defined(__aarch64__)
    kernels.push_back({"neon", ostrel::shapeWideBlocksNeon});
#endif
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
