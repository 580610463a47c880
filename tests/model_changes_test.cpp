// The call rule with time-stamped changes: a call split at each change's
// frame gives, piece by piece, what separate calls of those many frames
// give with the values set in between, and what the independent reference
// gives for that partition. Run on every wide kernel this processor has.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "effect/EffectModel.h"
#include "tests/model_support.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"

using namespace ostrel;
using model_test::Kernel;
using model_test::processWithChanges;

namespace {

// One call to test: its length in frames and the changes in the order they are handed over, which
// may be unsorted or lie past the end. The name serves the failure messages.
struct ChangeCase {
    std::string name;
    int32_t frames;
    std::vector<ParameterChange> changes;
};

// Indexed by parameter number, like the values in startAt. The six values differ from one another,
// so a mix-up of two parameters can show.
constexpr reference::ParameterValues kStart = {0.5f, 0.3f, 0.7f, 0.25f, 0.8f, 0.45f};

// Each change moves a parameter far enough that a wrong split shows.
ParameterChange change(uint32_t frame, int32_t index, float value) {
    return ParameterChange{frame, index, value};
}

std::vector<ChangeCase> changeCases() {
    std::vector<ChangeCase> cases;
    // 40 is a multiple of eight; 9, 17 and 67 leave 1, 1 and 3 frames over.
    for (int32_t frames : {9, 17, 40, 67}) {
        const uint32_t n = static_cast<uint32_t>(frames);
        const std::string at = "_of" + std::to_string(frames);
        cases.push_back({"none" + at, frames, {}});
        for (uint32_t frame : {0u, 1u, 7u, 8u, 9u}) {
            // Skips frame 9 of 9, which is the end of the call and has its own case below.
            if (frame < n) {
                cases.push_back(
                    {"at" + std::to_string(frame) + at, frames, {change(frame, kGainIn, 0.95f)}});
            }
        }
        cases.push_back({"atLastFrame" + at, frames, {change(n - 1, kShape1, 0.9f)}});
        // No frame is left to be shaped with this value, but the model must still hold it after
        // the call.
        cases.push_back({"atEnd" + at, frames, {change(n, kWet, 0.1f)}});
        cases.push_back({"pastEnd" + at, frames, {change(n + 100, kGainOut, 1.0f)}});
        // List order decides within a frame: gain_in ends at 0.2, and no sample is processed with
        // 1.0.
        cases.push_back(
            {"severalAtOneFrame" + at,
             frames,
             {change(5, kGainIn, 1.0f), change(5, kGainIn, 0.2f), change(5, kShapeMix, 0.9f)}});
        // With 40 or 67 frames the list is in order. With 9 the frames are 0, 3, 4, 12, 7, 10, so
        // the change for 7 comes after the call has already reached its end; with 17, frame 15
        // follows 16.
        cases.push_back({"spread" + at,
                         frames,
                         {change(0, kShape2, 0.1f), change(3, kGainIn, 0.8f),
                          change(n / 2, kWet, 1.0f), change(n / 2 + 8, kShape1, 0.0f),
                          change(n - 2, kGainOut, 0.25f), change(n + 1, kGainIn, 0.5f)}});
        // Valid indexes run from 0 to 5. The unknown ones change no value, though the reference
        // still cuts the call at frame 4.
        cases.push_back({"unknownIndexIgnored" + at,
                         frames,
                         {change(4, 7, 0.9f), change(4, -1, 0.9f), change(6, kWet, 0.3f)}});
        // A list out of order: the late change is made where the call stands.
        cases.push_back(
            {"outOfOrder" + at, frames, {change(8, kGainIn, 0.9f), change(2, kShape2, 1.0f)}});
    }
    return cases;
}

// Levels reach beyond full scale, to 1.5 either way. The generator is passed by reference so that
// successive calls give different samples.
std::vector<float> content(std::mt19937& random, int32_t frames) {
    std::uniform_real_distribution<float> level(-1.5f, 1.5f);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (float& sample : samples) {
        sample = level(random);
    }
    return samples;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// The reference's output for the partition the changes make: pieces cut at
// each change's frame (at most the end, never before the frames done), the
// change made after each piece.
Stereo referenceOutput(const Stereo& input, const ChangeCase& test) {
    // The copy just provides the size; the pieces together cover the call from 0 to its end and
    // overwrite it.
    Stereo output = input;
    reference::ParameterValues values = kStart;
    int32_t done = 0;
    // An end at or before the frames done does nothing, so a late change takes effect where the
    // call stands. For changes at 8 and then 2, the second is made at frame 8.
    auto piece = [&](int32_t end) {
        if (end > done) {
            reference::process(reference::coefficientsFor(values), input.left.data() + done,
                               input.right.data() + done, output.left.data() + done,
                               output.right.data() + done, end - done);
            done = end;
        }
    };
    for (const ParameterChange& c : test.changes) {
        // Compared in 64 bits, as a large unsigned frame would turn negative in 32. A change at
        // 109 in a call of 9 frames cuts at 9.
        piece(static_cast<int32_t>(std::min<int64_t>(c.frame, test.frames)));
        if (c.index >= 0 && c.index < 6) {
            values[static_cast<size_t>(c.index)] = c.value;
        }
    }
    // The rest after the last change, or the whole call when there was none.
    piece(test.frames);
    return output;
}

// Comparing bits tells 0.0 from -0.0, which == would not. The assertion leaves just this function
// at the first difference, so the calling test goes on with its other checks.
void expectSameBits(const Stereo& expected, const Stereo& actual, const std::string& what) {
    for (size_t frame = 0; frame < expected.left.size(); ++frame) {
        ASSERT_EQ(reference::bitsOf(expected.left[frame]), reference::bitsOf(actual.left[frame]))
            << what << ", channel 0, frame " << frame;
        ASSERT_EQ(reference::bitsOf(expected.right[frame]), reference::bitsOf(actual.right[frame]))
            << what << ", channel 1, frame " << frame;
    }
}

void startAt(EffectModel& model) {
    for (int32_t index = 0; index < kParameterCount; ++index) {
        model.setParameter(index, kStart[static_cast<size_t>(index)]);
    }
}

class ProcessWithChanges : public testing::TestWithParam<Kernel> {};

// Computes each case three ways from the same input: one call with changes, separate calls with
// the values set in between, and the reference. The first result is compared with both others,
// once with separate buffers and once in place.
TEST_P(ProcessWithChanges, EqualsSeparateCallsAndTheReference) {
    std::mt19937 random(20261225u);
    for (const ChangeCase& test : changeCases()) {
        for (bool inPlace : {false, true}) {
            const std::string what = test.name + (inPlace ? ", in place" : ", separate buffers");
            // Braces evaluate from left to right, so the left channel draws from the generator
            // first and the samples are the same on each run.
            const Stereo input{content(random, test.frames), content(random, test.frames)};

            EffectModel engine(GetParam().function);
            startAt(engine);
            // In place, the output starts as a copy of the input and is also what the engine
            // reads. Otherwise it is filled with 7, far outside the input's range, so that a frame
            // left unwritten stands out.
            Stereo split = inPlace ? input
                                   : Stereo{std::vector<float>(input.left.size(), 7.0f),
                                            std::vector<float>(input.right.size(), 7.0f)};
            const float* inputs[2] = {inPlace ? split.left.data() : input.left.data(),
                                      inPlace ? split.right.data() : input.right.data()};
            float* outputs[2] = {split.left.data(), split.right.data()};
            processWithChanges(engine, inputs, outputs, test.frames, test.changes);

            // The same pieces as calls of their own, values set in between.
            EffectModel separate(GetParam().function);
            startAt(separate);
            Stereo pieces{input.left, input.right};
            int64_t done = 0;
            for (const ParameterChange& c : test.changes) {
                // Held between the frames done and the call's length, like the reference's cut: a
                // late change gives an empty piece, one past the end gives the remainder.
                const int64_t end =
                    std::max<int64_t>(done, std::min<int64_t>(c.frame, test.frames));
                const float* pieceIn[2] = {&pieces.left[static_cast<size_t>(done)],
                                           &pieces.right[static_cast<size_t>(done)]};
                float* pieceOut[2] = {&pieces.left[static_cast<size_t>(done)],
                                      &pieces.right[static_cast<size_t>(done)]};
                separate.process(pieceIn, pieceOut, end - done);
                done = end;
                // Set after the piece, so the value applies from the change's own frame onward.
                // Unknown indexes are passed on too, so the model itself has to ignore them.
                separate.setParameter(c.index, c.value);
            }
            const float* tailIn[2] = {pieces.left.data() + done, pieces.right.data() + done};
            float* tailOut[2] = {pieces.left.data() + done, pieces.right.data() + done};
            separate.process(tailIn, tailOut, test.frames - done);

            // Agreement with the separate calls alone would miss an error common to both models;
            // the reference does not share their code.
            expectSameBits(pieces, split, what + ", against separate calls");
            expectSameBits(referenceOutput(input, test), split, what + ", against the reference");
            // Every change was made, the ones at or past the end included.
            for (int32_t index = 0; index < kParameterCount; ++index) {
                EXPECT_EQ(reference::bitsOf(separate.parameter(index)),
                          reference::bitsOf(engine.parameter(index)))
                    << what << ", parameter " << index << " after the call";
            }
        }
    }
}

// A flush: no audio, only changes. They are all made, and no sample is
// touched, whichever buffer is missing.
TEST_P(ProcessWithChanges, WithoutAudioMakesEveryChangeAndTouchesNoSample) {
    // The same samples serve as input and output, so a write through the one valid output pointer
    // would show as a value other than 3.
    std::vector<float> guard(16, 3.0f);
    const float* inputs[2] = {guard.data(), guard.data()};
    float* outputs[2] = {guard.data(), nullptr};
    struct Flush {
        const char* name;
        const float* const* inputs;
        float* const* outputs;
        int64_t frames;
    };
    // Four ways for a call to carry no audio. The first has no channel arrays at all; the second
    // has them, but the right output pointer is null.
    const Flush flushes[] = {
        {"null arrays", nullptr, nullptr, 16},
        {"a null channel", inputs, outputs, 16},
        {"zero frames", inputs, outputs, 0},
        {"negative frames", inputs, outputs, -8},
    };
    for (const Flush& flush : flushes) {
        EffectModel engine(GetParam().function);
        startAt(engine);
        // The change at frame 100 lies past each of these lengths and must be made all the same.
        processWithChanges(
            engine, flush.inputs, flush.outputs, flush.frames,
            std::vector<ParameterChange>{change(0, kGainIn, 0.9f), change(3, kWet, 0.2f),
                                         change(100, kGainOut, 0.7f)});
        EXPECT_EQ(engine.parameter(kGainIn), 0.9f) << flush.name;
        EXPECT_EQ(engine.parameter(kWet), 0.2f) << flush.name;
        EXPECT_EQ(engine.parameter(kGainOut), 0.7f) << flush.name;
        for (float sample : guard) {
            ASSERT_EQ(sample, 3.0f) << flush.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ProcessWithChanges,
                         testing::ValuesIn(model_test::availableKernels()),
                         [](const testing::TestParamInfo<Kernel>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to be unique, so kernel names must keep to that.
                             return info.param.name;
                         });

}  // namespace
