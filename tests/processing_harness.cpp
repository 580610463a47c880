/*
 * Builds the inputs and buffers for processing tests and compares what a processor writes with a
 * reference implementation, bit for bit. A call check first computes the expected output from the
 * input content, then copies that content into guarded, offset buffers, points the outputs where
 * the layout says, runs the call and inspects outputs, guards and inputs. Random content and
 * coefficient sets draw from Mersenne Twister generators, so the order of the draws is part of
 * what a seed reproduces. Comparisons work on bit patterns because NaNs never compare equal as
 * floats and +0 equals -0.
 */
#include "tests/processing_harness.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace ostrel::frame;

namespace processing {

namespace {

// At least this many guard floats lie on either side of the frames, so a stray write of up to 64
// bytes past an end still lands inside the storage, where it can be seen.
constexpr size_t kGuardFloats = 16;
constexpr size_t kAlignmentFloats = 8;  // 32 bytes

}  // namespace

// The storage has room for both guards, the alignment search, the offset and the frames. With 5
// frames and offset 3 it holds 16 + 8 + 3 + 5 + 16 = 48 floats; the frames start at index 26 at
// the latest and end before 31, which leaves 17 guards behind them. A negative frame count becomes
// an empty channel. start_ depends on the address of this storage, so a copy of the channel keeps
// the index but may lose the alignment.
GuardedChannel::GuardedChannel(int32_t frames, int32_t offset)
    : storage_(kGuardFloats + kAlignmentFloats + static_cast<size_t>(offset) +
                   static_cast<size_t>(frames < 0 ? 0 : frames) + kGuardFloats,
               reference::floatOf(kGuardBits)),
      start_(kGuardFloats),
      frameCount_(frames < 0 ? 0 : frames) {
    // A float's address is a multiple of 4, so at most 7 steps reach a 32-byte boundary; the
    // kAlignmentFloats in the storage size pay for them.
    while (reinterpret_cast<uintptr_t>(storage_.data() + start_) % (kAlignmentFloats * 4) != 0) {
        ++start_;
    }
    // The offset comes after the alignment: offset 1 puts the first frame exactly 4 bytes past the
    // boundary, whatever the allocator returned.
    start_ += static_cast<size_t>(offset);
}

void GuardedChannel::fill(const std::vector<float>& content) {
    // A failed ASSERT returns from fill only; the caller goes on with the frames as they were.
    ASSERT_EQ(content.size(), static_cast<size_t>(frameCount_));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!content.empty()) {
        std::memcpy(frames(), content.data(), content.size() * sizeof(float));
    }
}

std::vector<float> GuardedChannel::values() const {
    return std::vector<float>(frames(), frames() + frameCount_);
}

::testing::AssertionResult GuardedChannel::guardsIntact(const char* what) const {
    for (size_t i = 0; i < storage_.size(); ++i) {
        const bool insideFrames = i >= start_ && i < start_ + static_cast<size_t>(frameCount_);
        // The guard is a NaN, so a float comparison would report every guard as changed.
        if (!insideFrames && reference::bitsOf(storage_[i]) != kGuardBits) {
            // Counted from the first frame: -1 is the float just before it, and frameCount_ is the
            // first one after the last frame.
            const long position = static_cast<long>(i) - static_cast<long>(start_);
            return ::testing::AssertionFailure()
                   << what << ": the guard at frame " << position << " was overwritten with "
                   << hexBits(storage_[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Returned as integers so that two snapshots can be compared with ==, which would fail on floats
// because the guards are NaNs.
std::vector<uint32_t> GuardedChannel::snapshot() const {
    std::vector<uint32_t> bits(storage_.size());
    std::memcpy(bits.data(), storage_.data(), bits.size() * sizeof(uint32_t));
    return bits;
}

// Offsets count floats, so 1 and 3 put the buffers 4 and 12 bytes past a 32-byte boundary.
// In-place and crossed rows leave the output offset at 0, since their outputs reuse the input
// buffers.
const std::vector<Layout>& allLayouts() {
    static const std::vector<Layout> layouts = {
        {"separate", Placement::separate, 0, 0},
        {"separate_offset1", Placement::separate, 1, 1},
        {"separate_offset3", Placement::separate, 3, 3},
        {"separate_input1_output3", Placement::separate, 1, 3},
        {"in_place", Placement::inPlace, 0, 0},
        {"in_place_offset1", Placement::inPlace, 1, 0},
        {"in_place_offset3", Placement::inPlace, 3, 0},
        {"crossed_offset1", Placement::crossed, 1, 0},
    };
    return layouts;
}

// A program number wins over the values, which are then not sent. Otherwise the six values go out
// one by one, in index order.
void CoefficientSet::applyTo(const ostrel::host::EffectInstance& effect) const {
    if (program >= 0) {
        effect.dispatch(effSetProgram, 0, program);
        return;
    }
    for (int32_t index = 0; index < 6; ++index) {
        effect.setParameter(index, values[static_cast<size_t>(index)]);
    }
}

reference::Coefficients CoefficientSet::coefficients() const {
    return reference::coefficientsFor(values);
}

// The program's values are kept beside its number although applyTo sends just the number:
// coefficients() derives the expected output from them.
CoefficientSet factoryProgram(int32_t index) {
    const reference::FactoryProgram& program =
        reference::factoryPrograms()[static_cast<size_t>(index)];
    return CoefficientSet{std::string("program ") + program.name, index, program.values};
}

CoefficientSet parameterValues(std::string name, const reference::ParameterValues& values) {
    return CoefficientSet{std::move(name), -1, values};
}

float heldToRange(float value) {
    if (value >= 1.0f) {
        return 1.0f;
    }
    // Written as a test for greater than zero so that -0 fails it and returns +0.
    return value > 0.0f ? value : 0.0f;
}

reference::ParameterValues heldToRange(const reference::ParameterValues& values) {
    reference::ParameterValues held = values;
    for (float& value : held) {
        value = heldToRange(value);
    }
    return held;
}

const std::vector<HostileValue>& hostileValues() {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    // Built once, on the first call. The lambda needs no capture because it reads nothing but the
    // values of constexpr constants.
    static const std::vector<HostileValue> rows = [] {
        std::vector<HostileValue> table = {
            {"GainOut +inf", 5, kInfinity, true, 1.0f},
            {"GainIn +inf", 0, kInfinity, true, 1.0f},
            {"Wet -inf", 4, -kInfinity, true, 0.0f},
            {"Shape2 -1e30", 2, -1e30, true, 0.0f},
            {"GainOut -1", 5, -1.0, true, 0.0f},
            {"GainIn 1e300", 0, 1e300, true, 1.0f},
            {"Shape1 2", 1, 2.0, true, 1.0f},
            {"Shape1/2 -0", 3, -0.0, true, 0.0f},
            {"Wet just above 1", 4, 1.0000001, true, 1.0f},
            {"GainIn NaN", 0, kNan, false, 0.0f},
            {"GainOut -NaN", 5, -kNan, false, 0.0f},
        };
        return table;
    }();
    return rows;
}

// Converting a finite double beyond the float range is undefined in C++, so such values are caught
// before the cast: 1e300 becomes plus infinity, while -1e30 still fits and is merely rounded. A
// NaN fails both comparisons and reaches the cast.
float storedFloatOf(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -kLargest) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// Index 5 is read from bytes 28 to 31. Putting the bytes together with shifts gives the same
// result on any byte order: 00 00 80 3F becomes 0x3F800000, which is 1.0. A blob too short for the
// index makes at() throw std::out_of_range.
float stateValue(const std::vector<uint8_t>& blob, int32_t index) {
    const size_t at = 8 + 4 * static_cast<size_t>(index);
    uint32_t bits = 0;
    for (size_t byte = 0; byte < 4; ++byte) {
        bits |= static_cast<uint32_t>(blob.at(at + byte)) << (8 * byte);
    }
    return reference::floatOf(bits);
}

// The blob is taken by value, so the caller's own blob keeps its old value. The byte order and the
// length check match stateValue.
std::vector<uint8_t> withStateValue(std::vector<uint8_t> blob, int32_t index, float value) {
    const size_t at = 8 + 4 * static_cast<size_t>(index);
    const uint32_t bits = reference::bitsOf(value);
    for (size_t byte = 0; byte < 4; ++byte) {
        blob.at(at + byte) = static_cast<uint8_t>(bits >> (8 * byte));
    }
    return blob;
}

std::vector<float> anyFiniteSamples(std::mt19937& random, int32_t frames) {
    std::vector<float> samples(static_cast<size_t>(frames > 0 ? frames : 0));
    for (float& sample : samples) {
        uint32_t bits = static_cast<uint32_t>(random());
        // A quarter of the samples among the largest magnitudes, where the
        // gains overflow.
        if (random() % 4 == 0) {
            // Sets the upper six of the eight exponent bits, which leaves an exponent field of 252
            // to 255 and so a magnitude of at least 2^125. The field can become 255 here, so this
            // must come before the check for infinities and NaNs.
            bits |= 0x7E000000u;
        }
        // An exponent field of all ones is an infinity or a NaN. Clearing its lowest bit gives
        // 254, the largest finite exponent: plus infinity, 0x7F800000, becomes 0x7F000000, which
        // is 2^127.
        if ((bits & 0x7F800000u) == 0x7F800000u) {
            bits &= 0xFF7FFFFFu;
        }
        sample = reference::floatOf(bits);
    }
    return samples;
}

// The phase advances 0.05 radians a frame, so a cycle takes about 126 frames and the first sample
// is 0.
std::vector<float> sine(int32_t frames, float amplitude) {
    std::vector<float> samples(static_cast<size_t>(frames > 0 ? frames : 0));
    for (size_t frame = 0; frame < samples.size(); ++frame) {
        samples[frame] =
            amplitude * static_cast<float>(std::sin(0.05 * static_cast<double>(frame)));
    }
    return samples;
}

// The same input feeds both reference channels, and the second output is dropped.
std::vector<float> referenceOutput(const reference::ParameterValues& values,
                                   const std::vector<float>& input) {
    std::vector<float> output(input.size());
    std::vector<float> unused(input.size());
    reference::process(reference::coefficientsFor(values), input.data(), input.data(),
                       output.data(), unused.data(), static_cast<int32_t>(input.size()));
    return output;
}

::testing::AssertionResult withinFullScale(const char* what, const std::vector<float>& samples) {
    for (size_t frame = 0; frame < samples.size(); ++frame) {
        const float sample = samples[frame];
        // The negation makes a NaN fail, as it satisfies neither comparison.
        if (!(sample >= -1.0f && sample <= 1.0f)) {
            return ::testing::AssertionFailure()
                   << what << " frame " << frame << " of " << samples.size() << " is "
                   << reference::hexBits(sample);
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<CoefficientSet> coefficientSets(int32_t randomCount, uint32_t seed) {
    std::vector<CoefficientSet> sets;
    for (int32_t index = 0; index < 4; ++index) {
        sets.push_back(factoryProgram(index));
    }
    // The standard fixes mt19937's sequence but not how the distributions use it, so a seed
    // repeats its sets with the same standard library. Adding or moving a draw changes the sets
    // that follow.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> inRange(0.0f, 1.0f);
    std::uniform_real_distribution<float> wide(-0.6f, 1.8f);
    const float picks[] = {-0.3f, 1.7f, 0.0f, 1.0f, 0.5f};
    for (int32_t n = 0; n < randomCount; ++n) {
        reference::ParameterValues values{};
        std::string text;
        for (float& value : values) {
            // Of six kinds, three draw from 0 to 1, two from the wider range and one from the
            // fixed picks, which hit both ends of the range exactly.
            const uint32_t kind = static_cast<uint32_t>(random() % 6);
            if (kind < 3) {
                value = inRange(random);
            } else if (kind < 5) {
                value = wide(random);
            } else {
                value = picks[random() % 5];
            }
            char number[32];
            // Nine significant digits identify a float exactly, so a finite value can be rebuilt
            // from the set's name in a failure message.
            std::snprintf(number, sizeof(number), "%s%.9g", text.empty() ? "" : ", ",
                          static_cast<double>(value));
            text += number;
        }
        sets.push_back(parameterValues("values {" + text + "}", values));
    }
    return sets;
}

std::vector<float> mixedContent(std::mt19937& random, int32_t frames) {
    std::uniform_real_distribution<float> audio(-2.5f, 2.5f);
    std::uniform_real_distribution<float> tiny(-3e-9f, 3e-9f);
    std::uniform_real_distribution<float> large(-1e6f, 1e6f);
    const float specials[] = {
        0.0f,
        -0.0f,
        std::numeric_limits<float>::denorm_min(),
        reference::floatOf(0x007FFFFFu),
        1e-12f,
        1e-9f,
        1.0f,
        -1.0f,
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        reference::floatOf(0xFFC00001u),
    };
    std::vector<float> content(static_cast<size_t>(frames < 0 ? 0 : frames));
    for (float& sample : content) {
        // Of 20 kinds, 12 are audio-like; tiny, large, special and arbitrary-bit samples get 2
        // each, so 60 percent and four times 10 percent.
        const uint32_t kind = static_cast<uint32_t>(random() % 20);
        if (kind < 12) {
            sample = audio(random);
        } else if (kind < 14) {
            sample = tiny(random);
        } else if (kind < 16) {
            sample = large(random);
        } else if (kind < 18) {
            sample = specials[random() % (sizeof(specials) / sizeof(specials[0]))];
        } else {
            sample = reference::floatOf(static_cast<uint32_t>(random()));
        }
    }
    return content;
}

// Infinities and NaNs stay in, unlike in anyFiniteSamples: about one sample in 256 has the
// all-ones exponent.
std::vector<float> arbitraryBits(std::mt19937& random, int32_t frames) {
    std::vector<float> content(static_cast<size_t>(frames < 0 ? 0 : frames));
    for (float& sample : content) {
        sample = reference::floatOf(static_cast<uint32_t>(random()));
    }
    return content;
}

// Both contents must have the same length, because the frame count is taken from the first.
// Failures are recorded with EXPECT, so one bad channel does not hide the results of the other
// checks.
void expectCallLikeReference(const ProcessCall& process,
                             const reference::Coefficients& coefficients, const Layout& layout,
                             const std::vector<float>& content0,
                             const std::vector<float>& content1) {
    const int32_t frames = static_cast<int32_t>(content0.size());
    std::vector<float> expected0(content0.size());
    std::vector<float> expected1(content1.size());
    // Computed from the content vectors rather than the channel buffers, so a call that overwrites
    // its inputs cannot disturb the expected values.
    reference::process(coefficients, content0.data(), content1.data(), expected0.data(),
                       expected1.data(), frames);

    GuardedChannel input0(frames, layout.inputOffset);
    GuardedChannel input1(frames, layout.inputOffset);
    GuardedChannel output0(frames, layout.outputOffset);
    GuardedChannel output1(frames, layout.outputOffset);
    input0.fill(content0);
    input1.fill(content1);
    // Whatever the host left in the outputs must not matter.
    output0.fill(std::vector<float>(content0.size(), 12345.0f));
    output1.fill(std::vector<float>(content1.size(), -12345.0f));
    // Must be taken before the call, and after fill, to show what the call itself changed.
    const std::vector<uint32_t> inputBits0 = input0.snapshot();
    const std::vector<uint32_t> inputBits1 = input1.snapshot();

    float* inputs[2] = {input0.frames(), input1.frames()};
    float* outputs[2] = {output0.frames(), output1.frames()};
    // These follow the buffer that receives each output, so the comparison below reads the right
    // one in every layout.
    GuardedChannel* written0 = &output0;
    GuardedChannel* written1 = &output1;
    if (layout.placement == Placement::inPlace) {
        outputs[0] = inputs[0];
        outputs[1] = inputs[1];
        written0 = &input0;
        written1 = &input1;
    } else if (layout.placement == Placement::crossed) {
        // Here writing output 0 destroys input 1, so the processor has to read both inputs of a
        // frame before it writes either output.
        outputs[0] = inputs[1];
        outputs[1] = inputs[0];
        written0 = &input1;
        written1 = &input0;
    }
    process(inputs, outputs, frames);

    EXPECT_TRUE(sameBits("channel 0", content0, expected0, written0->values()));
    EXPECT_TRUE(sameBits("channel 1", content1, expected1, written1->values()));
    EXPECT_TRUE(input0.guardsIntact("input 0"));
    EXPECT_TRUE(input1.guardsIntact("input 1"));
    EXPECT_TRUE(output0.guardsIntact("output 0"));
    EXPECT_TRUE(output1.guardsIntact("output 1"));
    // In the other placements the input buffers hold the outputs, so a change there is expected.
    if (layout.placement == Placement::separate) {
        EXPECT_EQ(input0.snapshot(), inputBits0) << "input 0 was written";
        EXPECT_EQ(input1.snapshot(), inputBits1) << "input 1 was written";
    }
}

void expectProcessedLikeReference(const ostrel::host::EffectInstance& effect,
                                  const reference::Coefficients& coefficients, const Layout& layout,
                                  const std::vector<float>& content0,
                                  const std::vector<float>& content1) {
    expectCallLikeReference(
        [&effect](float** inputs, float** outputs, int32_t frames) {
            effect.processReplacing(inputs, outputs, frames);
        },
        coefficients, layout, content0, content1);
}

::testing::AssertionResult sameBits(const char* channel, const std::vector<float>& input,
                                    const std::vector<float>& expected,
                                    const std::vector<float>& actual) {
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << channel << ": " << actual.size() << " frames, expected " << expected.size();
    }
    const int32_t frames = static_cast<int32_t>(expected.size());
    // Frames below this index are labelled wide and the rest scalar; the label does not affect the
    // comparison.
    const int32_t wideEnd = reference::wideFrameCount(frames);
    int32_t mismatches = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (int32_t i = 0; i < frames; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (reference::bitsOf(expected[at]) == reference::bitsOf(actual[at])) {
            continue;
        }
        // Details stop after six mismatches to keep the message readable, while the count below
        // covers all of them.
        if (mismatches < 6) {
            result << "\n  " << channel << " frame " << i << " of " << frames << " ("
                   << (i < wideEnd ? "wide" : "scalar") << " path): input " << hexBits(input[at])
                   << ", expected " << hexBits(expected[at]) << ", got " << hexBits(actual[at]);
        }
        ++mismatches;
    }
    if (mismatches == 0) {
        return ::testing::AssertionSuccess();
    }
    result << "\n  " << mismatches << " frames differ";
    return result;
}

// Gives 47 counts, beginning with 0 for a call without frames.
std::vector<int32_t> sweptFrameCounts() {
    std::vector<int32_t> counts;
    for (int32_t n = 0; n <= 40; ++n) {
        counts.push_back(n);
    }
    for (int32_t n : {63, 64, 65, 1000, 4099, 65537}) {
        counts.push_back(n);
    }
    return counts;
}

}  // namespace processing
