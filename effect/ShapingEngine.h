// The effect's core, shared by every plug-in format: the six normalised
// parameter values, the coefficients derived from them, and the processing
// of one call's frames. A format's adapter owns one (through the model) and
// forwards to it, so the same values and the same calls give the same bits
// in every format.
//
// The call rule, the same for every format:
// - A call's frames are shaped in blocks of eight from the call's first
//   frame on, on the wide path, with one snapshot of the coefficients taken
//   before the first block; the frames after the last whole block go through
//   the scalar path, which reads the coefficients afresh for every frame.
// - A call that hands over a null channel array or a null channel, or zero
//   or fewer frames, reads and writes no sample.
// - A call longer than kLargestPiece frames is shaped in pieces of
//   kLargestPiece frames, a multiple of eight, so that its blocks and its
//   tail fall exactly where they would in one call.
// - Formats whose parameter changes carry a frame split a call at each
//   change and hand each piece over as a call of its own (the model's
//   CallWithChanges), so their bits are those of some VST 2 calls.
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
    static constexpr int32_t kBlockFrames = 8;
    static constexpr int64_t kLargestPiece = 0x7FFFFFF8;

    // Every value and coefficient starts at 0.0; the wide kernel is chosen
    // here, once, for this processor.
    ShapingEngine();
    // The same with a given wide kernel (and the piece function that goes
    // with it), for tests that run every kernel.
    explicit ShapingEngine(WideBlocksFunction wideKernel);

    // Stores the normalised value of parameter index and recomputes its
    // coefficient. An index out of range changes nothing.
    void setValue(int32_t index, float value);
    // The normalised value last stored, or 0.0 for an index out of range.
    float value(int32_t index) const;
    // The coefficient derived from it, or 0.0 for an index out of range.
    float coefficient(int32_t index) const;
    // One snapshot of all six coefficients.
    ShapingCoefficients coefficients() const;

    // One call of the call rule: inputs[0] and inputs[1] into outputs[0] and
    // outputs[1], either of which may be the very buffer of its input.
    void process(const float* const* inputs, float* const* outputs, int64_t frameCount) const {
        if (inputs == nullptr || outputs == nullptr) {
            return;
        }
        const float* input0 = inputs[0];
        const float* input1 = inputs[1];
        float* output0 = outputs[0];
        float* output1 = outputs[1];
        if (input0 == nullptr || input1 == nullptr || output0 == nullptr || output1 == nullptr) {
            return;
        }
        // Whole blocks only, as hosts mostly send: nothing is left to do
        // after the wide kernel, so the call is a plain jump to it, with no
        // stack frame here. Every other frame count takes the general path,
        // out of line.
        if (frameCount > 0 && frameCount <= kLargestPiece) {
            if (frameCount % kBlockFrames == 0) {
                wideBlocks(coefficientValues, input0, input1, output0, output1,
                           static_cast<int32_t>(frameCount / kBlockFrames));
                return;
            }
            piece(coefficientValues, input0, input1, output0, output1,
                  static_cast<int32_t>(frameCount));
            return;
        }
        processPieces(input0, input1, output0, output1, frameCount);
    }

private:
    // process for non-null buffers and any frame count.
    void processPieces(const float* input0, const float* input1, float* output0, float* output1,
                       int64_t frameCount) const;

    std::atomic<float> normalisedValues[kParameterCount];
    // In parameter order, which is the order of ShapingCoefficients.
    SharedCoefficients coefficientValues;
    WideBlocksFunction wideBlocks;
    // One piece of 1 to kLargestPiece frames: its whole blocks and its tail.
    PieceFunction piece;
};

}  // namespace ostrel
