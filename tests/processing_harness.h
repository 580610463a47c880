// What the processing tests share: guarded channel buffers, buffer layouts,
// input content, coefficient sets a host can set up, and bit-for-bit
// comparison against the reference.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "host/EffectInstance.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "tests/support/SkipUnavailable.h"
#include "tests/support/TestModule.h"

namespace testing_support {

// Test parameters print as their kernel's name.
inline void PrintTo(const ModuleUnderTest& module, std::ostream* out) { *out << module.kernel; }

}  // namespace testing_support

namespace processing {

using testing_support::ModuleUnderTest;

inline const ModuleUnderTest& moduleOf(const ModuleUnderTest& module) { return module; }
template <typename... Rest>
const ModuleUnderTest& moduleOf(const std::tuple<ModuleUnderTest, Rest...>& param) {
    return std::get<0>(param);
}

// A test of one module's processing, its module first among its parameters:
// it skips where this processor cannot run that module's kernel.
template <typename Param>
class KernelModuleTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { OSTREL_SKIP_UNAVAILABLE(moduleOf(this->GetParam())); }
};

// A signalling NaN: arithmetic never produces one, so a guard that still
// holds it was not written.
constexpr uint32_t kGuardBits = 0x7FBADBADu;

// One channel's samples with guard floats before and after. The first frame
// sits offset floats past a 32-byte boundary.
class GuardedChannel {
public:
    GuardedChannel(int32_t frames, int32_t offset);

    float* frames() { return storage_.data() + start_; }
    const float* frames() const { return storage_.data() + start_; }
    int32_t frameCount() const { return frameCount_; }

    void fill(const std::vector<float>& content);
    std::vector<float> values() const;
    // Every float outside the frames still holds the guard.
    ::testing::AssertionResult guardsIntact(const char* what) const;
    // The bits of the whole storage, guards included.
    std::vector<uint32_t> snapshot() const;

private:
    std::vector<float> storage_;
    size_t start_;
    int32_t frameCount_;
};

enum class Placement {
    separate,  // four buffers
    inPlace,   // each output is its own input
    crossed,   // output 0 is input 1's buffer and output 1 is input 0's
};

struct Layout {
    const char* name;
    Placement placement;
    int32_t inputOffset;
    int32_t outputOffset;  // separate buffers only
};

const std::vector<Layout>& allLayouts();

inline void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

// How a host gets the effect to a set of coefficients: a factory program
// selected with effSetProgram, or six values given to setParameter.
struct CoefficientSet {
    std::string name;
    int32_t program;  // -1: use values
    reference::ParameterValues values;

    void applyTo(const ostrel::host::EffectInstance& effect) const;
    reference::Coefficients coefficients() const;
};

CoefficientSet factoryProgram(int32_t index);
CoefficientSet parameterValues(std::string name, const reference::ParameterValues& values);
// The four factory programs, then count sets of random values of which
// roughly one in three lies outside 0 to 1.
std::vector<CoefficientSet> coefficientSets(int32_t randomCount, uint32_t seed);

// What a format that declares the range 0 to 1 makes of values a host sends
// (every format but VST 2): each held into the range, -0 and minus infinity
// as +0, plus infinity as 1. A NaN is no value; none is given here.
float heldToRange(float value);
reference::ParameterValues heldToRange(const reference::ParameterValues& values);

// A value that a project file, an automation lane or a broken host may send
// for one parameter, and what a format that declares 0 to 1 holds it to.
struct HostileValue {
    const char* name;
    int32_t index;
    double value;
    bool isNumber;  // false: a NaN, which is no value and changes nothing
    float held;
};
// Infinities, NaNs, huge and just-outside values, on every parameter.
const std::vector<HostileValue>& hostileValues();

// A hostile value as a saved state stores it, a float: a double beyond the
// float range becomes an infinity of its sign, as rounding makes it.
float storedFloatOf(double value);
// The state blob's value of parameter index (little-endian floats from byte
// 8), and the blob with it replaced.
float stateValue(const std::vector<uint8_t>& blob, int32_t index);
std::vector<uint8_t> withStateValue(std::vector<uint8_t> blob, int32_t index, float value);

// Samples of any finite bit pattern, the largest magnitudes and subnormals
// among them, and a sine of the given amplitude.
std::vector<float> anyFiniteSamples(std::mt19937& random, int32_t frames);
std::vector<float> sine(int32_t frames, float amplitude);

// The reference's output for one channel of input, shaped as one call with
// the given values.
std::vector<float> referenceOutput(const reference::ParameterValues& values,
                                   const std::vector<float>& input);

// True when every sample is a number within -1 to 1; otherwise the first one
// that is not, in the failure message.
::testing::AssertionResult withinFullScale(const char* what, const std::vector<float>& samples);

// The frame counts every format's processing is swept over: 0 to 40, where
// blocks and tails meet in every way, then around 64 and some long calls.
std::vector<int32_t> sweptFrameCounts();

// Audio-like values mixed with tiny, huge and special ones and with samples
// of arbitrary bits (NaN, infinities, subnormals).
std::vector<float> mixedContent(std::mt19937& random, int32_t frames);
// Samples of uniformly random bits.
std::vector<float> arbitraryBits(std::mt19937& random, int32_t frames);

// One processing call of a plug-in format: two input and two output
// channels, the frame count.
using ProcessCall = std::function<void(float** inputs, float** outputs, int32_t frames)>;

// Runs one call with the given layout and content and checks the outputs
// against the reference for coefficients bit for bit, the guards of every
// buffer, and, for separate buffers, that the inputs are unchanged.
void expectCallLikeReference(const ProcessCall& process,
                             const reference::Coefficients& coefficients, const Layout& layout,
                             const std::vector<float>& content0,
                             const std::vector<float>& content1);

// The same through the VST 2 effect's processReplacing.
void expectProcessedLikeReference(const ostrel::host::EffectInstance& effect,
                                  const reference::Coefficients& coefficients, const Layout& layout,
                                  const std::vector<float>& content0,
                                  const std::vector<float>& content1);

// Bit-for-bit comparison of frames; names the path each mismatching frame
// took and the input it had.
::testing::AssertionResult sameBits(const char* channel, const std::vector<float>& input,
                                    const std::vector<float>& expected,
                                    const std::vector<float>& actual);

using reference::hexBits;

}  // namespace processing
