// The coefficients as an effect shares them with its wide kernels, filled
// from one set of values: for the tests and benchmarks that call a kernel
// directly. Header only.
#pragma once

#include <atomic>

#include "effect/ShapingKernels.h"

namespace testing_support {

class SharedCoefficientValues {
public:
    explicit SharedCoefficientValues(const ostrel::ShapingCoefficients& c) {
        const float values[] = {c.inputGainFactor, c.curve1Knee, c.curve2Scale,
                                c.curveCrossfade,  c.wet,        c.outputGainFactor};
        for (int i = 0; i < 6; ++i) {
            cells_[i].store(values[i], std::memory_order_relaxed);
        }
    }
    SharedCoefficientValues(const SharedCoefficientValues&) = delete;
    SharedCoefficientValues& operator=(const SharedCoefficientValues&) = delete;

    const ostrel::SharedCoefficients& cells() const { return cells_; }
    // As the effect sets a coefficient: one store, from any thread.
    void store(int index, float value) { cells_[index].store(value, std::memory_order_relaxed); }

private:
    ostrel::SharedCoefficients cells_;
};

}  // namespace testing_support
