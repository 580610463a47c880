// Every operation below is one single-precision operation rounded to
// nearest, unless it says double; the build never contracts a multiply and an
// add on its own, so the fused ones are exactly the fusedMultiplyAdd calls.
//
// The NaNs are x86's on every platform the tests run on, as SSE gives them:
// an operation with a NaN operand passes on the first NaN operand, quieted,
// and one on two numbers that has no answer (0 * infinity, infinity /
// infinity, infinity - infinity) gives the default NaN 0xFFC00000. ARM's
// default NaN is 0x7FC00000, and it prefers a signalling operand, so each
// operation whose NaN can reach an output says which NaN it gives.
#include "tests/reference/ShapingReference.h"

#include <cmath>

namespace reference {

namespace {

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kQuietBit = 0x00400000u;
constexpr uint32_t kInvalidOperationNaN = 0xFFC00000u;

// result, the value of an operation on a and b in that order, with its NaN
// as x86 makes it.
float withX86NaN(float result, float a, float b) {
    if (!std::isnan(result)) {
        return result;
    }
    if (std::isnan(a)) {
        return floatOf(bitsOf(a) | kQuietBit);
    }
    if (std::isnan(b)) {
        return floatOf(bitsOf(b) | kQuietBit);
    }
    return floatOf(kInvalidOperationNaN);
}

float x86Sum(float a, float b) { return withX86NaN(a + b, a, b); }
float x86Difference(float a, float b) { return withX86NaN(a - b, a, b); }
float x86Product(float a, float b) { return withX86NaN(a * b, a, b); }
float x86Quotient(float a, float b) { return withX86NaN(a / b, a, b); }

// Where a float sits on the line of representable values: an infinity
// stands where the next power of two would, 2^128, so that the halfway point
// between the largest float and infinity is the overflow threshold.
double pointOf(float value) {
    return std::isinf(value) ? std::copysign(0x1p128, static_cast<double>(value))
                             : static_cast<double>(value);
}

}  // namespace

float fusedMultiplyAdd(float a, float b, float c) {
    // The product of two floats is exact in double.
    const double product = static_cast<double>(a) * static_cast<double>(b);
    const double addend = static_cast<double>(c);
    const double sum = product + addend;
    const float rounded = static_cast<float>(sum);
    if (!std::isfinite(sum) || static_cast<double>(rounded) == sum) {
        // A sum that is a float already is the answer: the lost error is far
        // below half a float unit.
        return rounded;
    }
    // The exact error of the sum (fast two-sum, larger operand first).
    const bool productLarger = std::fabs(product) >= std::fabs(addend);
    const double larger = productLarger ? product : addend;
    const double smaller = productLarger ? addend : product;
    const double error = smaller - (sum - larger);
    // Rounding the double once more goes wrong only from the halfway point
    // between the two floats around it; there the error decides.
    const float other =
        std::nextafter(rounded, static_cast<float>(sum > rounded ? INFINITY : -INFINITY));
    const double halfway = (pointOf(rounded) + pointOf(other)) / 2.0;
    if (sum != halfway || error == 0.0) {
        return rounded;
    }
    const float upper = rounded > other ? rounded : other;
    const float lower = rounded > other ? other : rounded;
    return error > 0.0 ? upper : lower;
}

const std::array<FactoryProgram, 4>& factoryPrograms() {
    // 0.1250125 is not exact in single precision: its nearest float is
    // 0x3E000347.
    static const std::array<FactoryProgram, 4> programs = {{
        {"Subtle", {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f}},
        {"Max", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f}},
        {"Medium", {0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f}},
        {"Default", {floatOf(0x3E000347u), 0.75f, 0.25f, 0.75f, 1.0f, 0.5f}},
    }};
    return programs;
}

Coefficients coefficientsFor(const ParameterValues& values) {
    Coefficients c{};
    c.inputGain = values[0] * 2.0f;
    const double shape1 = values[1];
    const double shape2 = values[2];
    const double shapeMix = values[3];
    const double kneeProduct = shape1 * 0.4;
    c.knee = static_cast<float>(0.5 - kneeProduct);
    const double scaleProduct = shape2 * 0.5;
    c.scale = static_cast<float>(scaleProduct + 1.0);
    const double crossfadeProduct = shapeMix * 0.8;
    c.crossfade = static_cast<float>(crossfadeProduct + 0.1);
    c.wet = values[4];
    c.outputGain = values[5] * 2.0f;
    return c;
}

float wideLane(const Coefficients& c, float x) {
    // A NaN sample is its own product, whatever the gain: which of two NaN
    // operands a multiply passes on is otherwise the instruction's choice.
    // The product's sign is the output's, 0 * infinity included.
    const float gained = std::isnan(x) ? x : x86Product(x, c.inputGain);
    const uint32_t sign = bitsOf(gained) & kSignBit;
    const float m = floatOf(bitsOf(gained) & ~kSignBit);
    const float kneeSum = m + c.knee;
    const float y1 = m / kneeSum;
    const float scaled = m * c.scale;
    const float halfSum = m + 0.5f;
    const float y2 = scaled / halfSum;
    const float curveDifference = y1 - y2;
    const float y = fusedMultiplyAdd(curveDifference, c.crossfade, y2);
    const float wetDifference = y - m;
    const float z = fusedMultiplyAdd(wetDifference, c.wet, m);
    const float product = z * c.outputGain;
    const float limited = std::isnan(product) ? 1.0f : std::fmin(product, 1.0f);
    return floatOf(bitsOf(limited) | sign);
}

float scalarSample(const Coefficients& c, float x) {
    float sign = 1.0f;
    if (x < 0.0f) {
        x = floatOf(bitsOf(x) ^ kSignBit);
        sign = -1.0f;
    }
    // Every NaN made here reaches the output.
    float m = x86Product(x, c.inputGain);
    if (static_cast<double>(m) < 1e-9) {
        m = 0.0f;
    }
    const float kneeSum = x86Sum(m, c.knee);
    const float y1 = x86Quotient(m, kneeSum);
    const float scaled = x86Product(c.scale, m);
    const float halfSum = x86Sum(m, 0.5f);
    const float y2 = x86Quotient(scaled, halfSum);
    const float curveDifference = x86Difference(y1, y2);
    const float weightedCurves = x86Product(curveDifference, c.crossfade);
    const float y = x86Sum(weightedCurves, y2);
    const float wetDifference = x86Difference(y, m);
    const float weightedWet = x86Product(wetDifference, c.wet);
    float z = x86Sum(weightedWet, m);
    z = x86Product(z, c.outputGain);
    // Full scale for a finite sample whose shaping overflowed into NaN; a
    // NaN or infinite sample's NaN passes.
    if (z > 1.0f || (std::isnan(z) && std::isfinite(x))) {
        z = 1.0f;
    }
    return x86Product(z, sign);
}

int32_t wideFrameCount(int32_t frameCount) {
    if (frameCount <= 0) {
        return 0;
    }
    return frameCount - frameCount % 8;
}

void process(const Coefficients& c, const float* input0, const float* input1, float* output0,
             float* output1, int32_t frameCount) {
    const int32_t wideEnd = wideFrameCount(frameCount);
    for (int32_t first = 0; first < wideEnd; first += 8) {
        float lanes0[8];
        float lanes1[8];
        for (int32_t lane = 0; lane < 8; ++lane) {
            lanes0[lane] = input0[first + lane];
            lanes1[lane] = input1[first + lane];
        }
        for (int32_t lane = 0; lane < 8; ++lane) {
            output0[first + lane] = wideLane(c, lanes0[lane]);
        }
        for (int32_t lane = 0; lane < 8; ++lane) {
            output1[first + lane] = wideLane(c, lanes1[lane]);
        }
    }
    for (int32_t frame = wideEnd; frame < frameCount; ++frame) {
        const float x0 = input0[frame];
        const float x1 = input1[frame];
        output0[frame] = scalarSample(c, x0);
        output1[frame] = scalarSample(c, x1);
    }
}

}  // namespace reference
