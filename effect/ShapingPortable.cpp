// The scalar path and the portable wide path, for baseline x86-64.
#include <cmath>
#include <cstring>

#include "effect/FusedMultiplyAdd.h"
#include "effect/ShapingProcessor.h"

namespace ostrel {

namespace {

constexpr uint32_t kSignMask = 0x80000000u;
constexpr double kScalarThreshold = 1e-9;

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// One lane of the wide path, operation for operation.
float shapeLane(const ShapingCoefficients& c, float x) {
    // x * G; a NaN sample is its own product, as in the wide kernel.
    const uint32_t gained = bitsOf(std::isnan(x) ? x : x * c.inputGainFactor);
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
    constexpr auto relaxed = std::memory_order_relaxed;
    const ShapingCoefficients coefficients{
        shared[0].load(relaxed), shared[1].load(relaxed), shared[2].load(relaxed),
        shared[3].load(relaxed), shared[4].load(relaxed), shared[5].load(relaxed),
    };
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

float shapeScalarSample(const ShapingCoefficients& c, float x) {
    float sign = 1.0f;
    // Strictly negative only: -0 and NaN keep the positive factor.
    if (x < 0.0f) {
        x = -x;
        sign = -1.0f;
    }
    float m = x * c.inputGainFactor;
    if (static_cast<double>(m) < kScalarThreshold) {
        m = 0.0f;
    }
    const float y1 = m / (m + c.curve1Knee);
    const float y2 = (c.curve2Scale * m) / (m + 0.5f);
    const float y = ((y1 - y2) * c.curveCrossfade) + y2;
    float z = ((y - m) * c.wet) + m;
    z = z * c.outputGainFactor;
    if (z > 1.0f) {
        z = 1.0f;
    }
    return z * sign;
}

}  // namespace ostrel
