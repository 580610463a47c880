// The scalar path and the portable wide path, in plain C++ for baseline
// x86-64 and for any other target.
//
// The outputs are the x86-64 module's everywhere. IEEE 754 fixes every bit
// but the NaNs, and there x86 and AArch64 part: x86 passes on the first NaN
// operand, quieted, where AArch64 prefers a signalling one (and in
// default-NaN mode passes on none); an operation on two numbers that has no
// answer (0 * infinity, infinity / infinity, infinity - infinity) gives x86's
// default NaN 0xFFC00000 and AArch64's 0x7FC00000. Every operation whose
// NaN can reach an output goes through asOnX86, which gives x86's NaN with
// the operands in the order written, on every target: left to itself, the
// compiler may swap the operands of a multiplication, which matters where
// two NaNs meet (only a NaN coefficient brings a second one). The vector
// kernels' tails keep the same order.
#include <cmath>
#include <cstring>

#include "base/FloatBits.h"
#include "effect/CoefficientSnapshot.h"
#include "effect/FusedMultiplyAdd.h"
#include "effect/ShapingKernels.h"

namespace ostrel {

namespace {

constexpr uint32_t kSignMask = 0x80000000u;
constexpr double kScalarThreshold = 1e-9;
constexpr float kLargestFinite = 3.40282347e+38f;

constexpr uint32_t kQuietBit = 0x00400000u;
constexpr uint32_t kX86DefaultNaN = 0xFFC00000u;

// The result of an operation on a and b as x86 gives it: a NaN operand's
// own NaN, quieted, the first one's if both are; the default NaN for an
// invalid operation. Made explicit on x86 too, where the compiler may swap
// the operands of a commutative operation and so pick the other NaN.
inline float asOnX86(float result, float a, float b) {
    if (!std::isnan(result)) {
        return result;
    }
    if (std::isnan(a)) {
        return floatOf(bitsOf(a) | kQuietBit);
    }
    if (std::isnan(b)) {
        return floatOf(bitsOf(b) | kQuietBit);
    }
    return floatOf(kX86DefaultNaN);
}

float add(float a, float b) { return asOnX86(a + b, a, b); }
float subtract(float a, float b) { return asOnX86(a - b, a, b); }
float multiply(float a, float b) { return asOnX86(a * b, a, b); }
float divide(float a, float b) { return asOnX86(a / b, a, b); }

// One lane of the wide path, operation for operation.
float shapeLane(const ShapingCoefficients& c, float x) {
    // x * G; a NaN sample is its own product, as in the wide kernel. The
    // product's sign is the output's, so 0 * infinity must give x86's NaN;
    // past it, any NaN ends as 1.0.
    const uint32_t gained = bitsOf(std::isnan(x) ? x : multiply(x, c.inputGainFactor));
    const uint32_t sign = gained & kSignMask;
    const float m = floatOf(gained & ~kSignMask);
    const float y1 = m / (m + c.curve1Knee);
    const float y2 = (m * c.curve2Scale) / (m + 0.5f);
    const float y = fusedMultiplyAdd(y1 - y2, c.curveCrossfade, y2);
    const float z = fusedMultiplyAdd(y - m, c.wet, m);
    const float product = z * c.outputGainFactor;
    // As minps: the first operand if it is less, else the second; NaN gives 1.0.
    const float limited = product < 1.0f ? product : 1.0f;
    return floatOf(bitsOf(limited) | sign);
}

}  // namespace

void shapeWideBlocksPortable(const SharedCoefficients& shared, const float* input0,
                             const float* input1, float* output0, float* output1,
                             int32_t blockCount) {
    const ShapingCoefficients coefficients = loadCoefficients(shared);
    for (int32_t block = 0; block < blockCount; ++block) {
        const int32_t i = block * 8;
        float x0[8];
        float x1[8];
        std::memcpy(x0, input0 + i, sizeof(x0));
        std::memcpy(x1, input1 + i, sizeof(x1));
        float r0[8];
        float r1[8];
        for (int lane = 0; lane < 8; ++lane) {
            r0[lane] = shapeLane(coefficients, x0[lane]);
            r1[lane] = shapeLane(coefficients, x1[lane]);
        }
        std::memcpy(output0 + i, r0, sizeof(r0));
        std::memcpy(output1 + i, r1, sizeof(r1));
    }
}

void shapeScalarTailPortable(const SharedCoefficients& shared, const float* input0,
                             const float* input1, float* output0, float* output1,
                             int32_t frameCount) {
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        const ShapingCoefficients snapshot = loadCoefficients(shared);
        const float x0 = input0[frame];
        const float x1 = input1[frame];
        output0[frame] = shapeScalarSample(snapshot, x0);
        output1[frame] = shapeScalarSample(snapshot, x1);
    }
}

void shapePiecePortable(const SharedCoefficients& shared, const float* input0, const float* input1,
                        float* output0, float* output1, int32_t frameCount) {
    shapeBlocksThenTail(shapeWideBlocksPortable, shapeScalarTailPortable, shared, input0, input1,
                        output0, output1, frameCount);
}

float shapeScalarSample(const ShapingCoefficients& c, float x) {
    float sign = 1.0f;
    // Strictly negative only: -0 and NaN keep the positive factor.
    if (x < 0.0f) {
        x = -x;
        sign = -1.0f;
    }
    // Every NaN this path makes reaches the output: each step keeps x86's.
    float m = multiply(x, c.inputGainFactor);
    if (static_cast<double>(m) < kScalarThreshold) {
        m = 0.0f;
    }
    const float y1 = divide(m, add(m, c.curve1Knee));
    const float y2 = divide(multiply(c.curve2Scale, m), add(m, 0.5f));
    const float y = add(multiply(subtract(y1, y2), c.curveCrossfade), y2);
    float z = add(multiply(subtract(y, m), c.wet), m);
    z = multiply(z, c.outputGainFactor);
    // A finite sample never comes out as NaN: where its gained or scaled
    // magnitude overflows, the curves meet infinity with infinity, and full
    // scale is what the wide path makes of that. A NaN or infinite sample
    // passes as NaN.
    if (z > 1.0f || (z != z && x <= kLargestFinite)) {
        z = 1.0f;
    }
    return multiply(z, sign);
}

}  // namespace ostrel
