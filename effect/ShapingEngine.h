// The effect's core, shared by every plug-in format: the six normalised
// parameter values, the coefficients derived from them, and the processing
// of one call's frames. A format's adapter (the VST 2 effect, the LV2
// plug-in) owns one and forwards to it, so the same values and the same
// block partition give the same bits in every format.
//
// Threads: the host may change values from one thread while another
// processes and a third reads. Each value and each coefficient is a single
// atomic float, stored whole and loaded whole with relaxed order; they stand
// alone, so a block may see some coefficients of a change already new and
// others still old, and nothing here locks or allocates.
#pragma once

#include <atomic>
#include <cstdint>

#include "effect/ParameterTable.h"
#include "effect/ShapingKernels.h"

namespace ostrel {

class ShapingEngine {
public:
    // Every value and coefficient starts at 0.0; the wide kernel is chosen
    // here, once, for this processor.
    ShapingEngine();

    // Stores the normalised value of parameter index and recomputes its
    // coefficient. An index out of range changes nothing.
    void setValue(int32_t index, float value);
    // The normalised value last stored, or 0.0 for an index out of range.
    float value(int32_t index) const;
    // The coefficient derived from it, or 0.0 for an index out of range.
    float coefficient(int32_t index) const;
    // One snapshot of all six coefficients.
    ShapingCoefficients coefficients() const;

    // Shapes frames 0 to frameCount - 1 of both channels: the whole blocks of
    // eight on the wide path, with one snapshot of the coefficients taken
    // before the first block, then the remaining frames on the scalar path,
    // which reads the coefficients afresh for every frame. An output may be
    // the very buffer of its input. Nothing is read or written when
    // frameCount is 0 or less.
    void process(const float* input0, const float* input1, float* output0, float* output1,
                 int32_t frameCount) const {
        // Whole blocks only, as hosts mostly send: nothing is left to do
        // after the wide kernel, so the call is a plain jump to it, with no
        // stack frame here. Every other frame count takes the general path,
        // out of line.
        if (frameCount > 0 && frameCount % kBlockFrames == 0) {
            wideBlocks(coefficientValues, input0, input1, output0, output1,
                       frameCount / kBlockFrames);
            return;
        }
        processWithScalarTail(input0, input1, output0, output1, frameCount);
    }

private:
    static constexpr int32_t kBlockFrames = 8;

    // process for any frame count: the whole blocks, then the scalar path.
    void processWithScalarTail(const float* input0, const float* input1, float* output0,
                               float* output1, int32_t frameCount) const;

    std::atomic<float> normalisedValues[kParameterCount];
    // In parameter order, which is the order of ShapingCoefficients.
    SharedCoefficients coefficientValues;
    WideBlocksFunction wideBlocks;
};

}  // namespace ostrel
