// An independent model of Ostrel's audio path for the tests: the mapping from
// parameter values to coefficients, the factory programs, and the two
// processing paths (whole blocks of eight frames in the wide path, the frames
// left over in the scalar path), written step by step from the algorithm's
// description. It shares no code with the module. Its NaNs are x86's on
// every platform: the first NaN operand passes on, quieted, and an invalid
// operation on two numbers gives 0xFFC00000.
#pragma once

#include <array>
#include <cstdint>

#include "tests/reference/FloatBits.h"

namespace reference {

// Parameter values in index order: gain in, shape 1, shape 2, shape mix, wet,
// gain out.
using ParameterValues = std::array<float, 6>;

struct Coefficients {
    float inputGain;   // G
    float knee;        // k, curve 1: m / (m + k)
    float scale;       // s, curve 2: s * m / (m + 0.5)
    float crossfade;   // c, weight of curve 1
    float wet;         // w, weight of the shaped value
    float outputGain;  // H
};

struct FactoryProgram {
    const char* name;
    ParameterValues values;
};

// The four factory programs, index 0 to 3.
const std::array<FactoryProgram, 4>& factoryPrograms();

// Gains: single-precision value * 2. Curve coefficients: the value widened
// to double, one multiplication and one addition or subtraction in double,
// then rounded to the nearest float.
Coefficients coefficientsFor(const ParameterValues& values);

// The wide path for one lane: sign split off the gained sample by its bit,
// fused multiply-adds for both blends, minimum with 1.0 (NaN gives 1.0).
float wideLane(const Coefficients& c, float x);

// The scalar path for one sample: sign from x < 0, gained magnitudes below
// 1e-9 (compared in double) become 0, separately rounded blends, a ceiling
// that lets the NaN of a NaN or infinite sample through and takes a finite
// sample's NaN (its shaping overflowed) to 1.0.
float scalarSample(const Coefficients& c, float x);

// The frames that go through the wide path for a block of frameCount frames:
// all whole blocks of eight, none for a count of 0 or less.
int32_t wideFrameCount(int32_t frameCount);

// One processing call: both channels, wide blocks first, then the remaining
// frames in the scalar path. Every block and every frame reads both inputs
// before writing either output, so outputs may be the input buffers, either
// way round. A frame count of 0 or less touches nothing.
void process(const Coefficients& c, const float* input0, const float* input1, float* output0,
             float* output1, int32_t frameCount);

// a * b + c rounded once, with no help from the platform's fmaf (MinGW-w64's
// rounds twice): the double sum is corrected only where it lands exactly
// halfway between two floats, the overflow threshold included, by the sign
// of its error.
float fusedMultiplyAdd(float a, float b, float c);

}  // namespace reference
