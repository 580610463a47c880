// What the model tests share: the wide kernels this processor can run, and a
// list of time-stamped changes read as a format's event list is.
#pragma once

#include <string>
#include <vector>

#include "effect/CallWithChanges.h"
#include "effect/EffectModel.h"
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

// One call with a list of changes, walked as a format's adapter walks it.
inline void processWithChanges(ostrel::EffectModel& model, const float* const* inputs,
                               float* const* outputs, int64_t frameCount,
                               const std::vector<ostrel::ParameterChange>& changes) {
    ostrel::CallWithChanges call(model, inputs, outputs, frameCount);
    for (const ostrel::ParameterChange& change : changes) {
        call.change(change);
    }
    call.finish();
}

}  // namespace model_test
