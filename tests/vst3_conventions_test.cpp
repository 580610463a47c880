// The VST 3 plug-in as its hosts use it beyond one stereo track: program
// points a host resends, mono buses, the designated bypass, all driven
// through the factory's processor and controller as a host drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/processing_harness.h"
#include "tests/vst3_harness.h"

namespace {

using namespace vst3_testing;
using processing::GuardedChannel;

constexpr ParamID kProgramId = 6;
constexpr ParamID kBypassId = 7;

class Vst3Conventions : public ::testing::TestWithParam<BinaryUnderTest> {
protected:
    void SetUp() override { OSTREL_SKIP_UNAVAILABLE(GetParam()); }
    IPluginFactory* factory() const { return factoryOf(GetParam().path); }
};

float stateValue(Plugin& plugin, int32_t index) {
    return processing::stateValue(plugin.processorState(), index);
}

int32_t stateProgram(Plugin& plugin) {
    const std::vector<uint8_t> blob = plugin.processorState();
    return static_cast<int32_t>(blob.at(32) | blob.at(33) << 8 | blob.at(34) << 16 |
                                blob.at(35) << 24);
}

void restoreInto(Plugin& plugin, const std::vector<uint8_t>& state) {
    MemoryStream processorStream(state);
    ASSERT_EQ(plugin.component->setState(&processorStream), kResultOk);
    MemoryStream controllerStream(state);
    ASSERT_EQ(plugin.controller->setComponentState(&controllerStream), kResultOk);
}

// The processor's state, the controller's values and the program agree.
::testing::AssertionResult agree(Plugin& plugin) {
    for (int32_t index = 0; index < 6; ++index) {
        const float processor = stateValue(plugin, index);
        const double controller =
            plugin.controller->getParamNormalized(static_cast<ParamID>(index));
        if (reference::bitsOf(processor) != reference::bitsOf(static_cast<float>(controller))) {
            return ::testing::AssertionFailure() << "parameter " << index << ": processor "
                                                 << processor << ", controller " << controller;
        }
    }
    const double program = plugin.controller->getParamNormalized(kProgramId);
    if (program != stateProgram(plugin) / 3.0) {
        return ::testing::AssertionFailure()
               << "program: processor " << stateProgram(plugin) << ", controller " << program;
    }
    return ::testing::AssertionSuccess();
}

// The order a validator found: the program set on the controller (twice),
// the state saved from the processor and restored into both, then a process
// call that still carries the old program point, then a save. A point that
// names the current program selects nothing, so the restored values stay.
TEST_P(Vst3Conventions, AResentProgramPointKeepsTheRestoredValues) {
    Plugin plugin(factory());
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin.controller->setParamNormalized(kProgramId, 1.0 / 3.0), kResultOk);
    ASSERT_EQ(plugin.controller->setParamNormalized(kProgramId, 1.0 / 3.0), kResultOk);
    ParameterChanges program;
    program.add(kProgramId, 0, 1.0 / 3.0);
    ASSERT_EQ(plugin.flush(&program), kResultOk);
    // The user turns GainIn; the host sets it on both sides.
    ASSERT_EQ(plugin.controller->setParamNormalized(0, 0.686063), kResultOk);
    ParameterChanges gain;
    gain.add(0, 0, 0.686063);
    ASSERT_EQ(plugin.flush(&gain), kResultOk);

    const std::vector<uint8_t> state = plugin.processorState();
    restoreInto(plugin, state);
    ASSERT_TRUE(agree(plugin));

    std::mt19937 random(0x527Cu);
    std::vector<float> in0 = processing::mixedContent(random, 64);
    std::vector<float> in1 = processing::mixedContent(random, 64);
    const std::vector<float> content0 = in0;
    std::vector<float> out0(64), out1(64);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    ParameterChanges old;
    old.add(kProgramId, 0, 1.0 / 3.0);
    ASSERT_EQ(plugin.process(inputs, outputs, 64, &old), kResultOk);

    EXPECT_EQ(plugin.processorState(), state);
    EXPECT_EQ(stateValue(plugin, 0), 0.686063f);
    EXPECT_TRUE(agree(plugin));
    reference::ParameterValues values = reference::factoryPrograms()[1].values;
    values[0] = 0.686063f;
    std::vector<float> expected(64), unused(64);
    reference::process(reference::coefficientsFor(values), content0.data(), content0.data(),
                       expected.data(), unused.data(), 64);
    EXPECT_TRUE(processing::sameBits("left", content0, expected, out0));
}

// Any order of what a host does on either side: choose a program (the
// controller takes it and the host sends the processor the point and the
// values it was told of), set a value on both, resend the current program's
// point to the processor alone, save and restore, process or flush. After
// every call the processor, the controller and the host agree.
TEST_P(Vst3Conventions, ProcessorControllerAndHostAgreeAfterAnyOrderOfCalls) {
    std::mt19937 random(0x33F7u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int session = 0; session < 8; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        Plugin plugin(factory());
        ASSERT_TRUE(plugin);
        auto pending = std::make_unique<ParameterChanges>();
        bool anyPending = false;
        auto send = [&](bool audio) {
            std::vector<float> in0(37, 0.25f), in1(37, -0.5f), out0(37), out1(37);
            float* inputs[2] = {in0.data(), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            if (audio) {
                EXPECT_EQ(plugin.process(inputs, outputs, 37, anyPending ? pending.get() : nullptr),
                          kResultOk);
            } else {
                EXPECT_EQ(plugin.flush(anyPending ? pending.get() : nullptr), kResultOk);
            }
            pending = std::make_unique<ParameterChanges>();
            anyPending = false;
        };
        for (int step = 0; step < 60; ++step) {
            switch (random() % 6) {
            case 0: {
                const int32_t chosen = static_cast<int32_t>(random() % 4);
                plugin.handler.edits.clear();
                ASSERT_EQ(plugin.controller->setParamNormalized(kProgramId, chosen / 3.0),
                          kResultOk);
                pending->add(kProgramId, 0, chosen / 3.0);
                // The host sends on every value it was told of.
                for (const ComponentHandler::Edit& edit : plugin.handler.edits) {
                    if (edit.call == 'p') {
                        pending->add(edit.id, 0, edit.value);
                    }
                }
                anyPending = true;
                break;
            }
            case 1: {
                const ParamID id = static_cast<ParamID>(random() % 6);
                const double value = unit(random);
                ASSERT_EQ(plugin.controller->setParamNormalized(id, value), kResultOk);
                pending->add(id, 0, value);
                anyPending = true;
                break;
            }
            case 2:
                pending->add(kProgramId, 0, plugin.controller->getParamNormalized(kProgramId));
                anyPending = true;
                break;
            case 3:
                send(false);
                restoreInto(plugin, plugin.processorState());
                break;
            default:
                send(random() % 2 == 0);
                break;
            }
            if (!anyPending) {
                ASSERT_TRUE(agree(plugin)) << "step " << step;
            }
        }
    }
}

// One main bus each way with the given channels; the call's buffers are
// guarded, so a channel the host did not give is never touched.
struct MonoCall {
    tresult result;
    std::vector<float> outputs[2];
    bool guardsIntact;
};

MonoCall processBuses(Plugin& plugin, const std::vector<float>& input, int32_t outputCount,
                      IParameterChanges* changes) {
    const int32_t frames = static_cast<int32_t>(input.size());
    GuardedChannel in(frames, 1);
    in.fill(input);
    GuardedChannel out0(frames, 3);
    GuardedChannel out1(frames, 2);
    float* inputChannels[1] = {in.frames()};
    float* outputChannels[2] = {out0.frames(), out1.frames()};
    AudioBusBuffers inBus{};
    inBus.numChannels = 1;
    inBus.channelBuffers32 = inputChannels;
    AudioBusBuffers outBus{};
    outBus.numChannels = outputCount;
    outBus.channelBuffers32 = outputChannels;
    MonoCall call{
        plugin.processBuses(inBus, outBus, frames, changes), {out0.values(), out1.values()}, true};
    call.guardsIntact = in.guardsIntact("input") && out0.guardsIntact("output 0") &&
                        out1.guardsIntact("output 1") &&
                        processing::sameBits("input kept", input, input, in.values());
    return call;
}

struct ChangePattern {
    const char* name;
    std::vector<std::pair<ParamID, std::pair<int32_t, double>>> points;
};

std::vector<ChangePattern> changePatterns(int32_t frames) {
    return {
        {"no change", {}},
        {"one mid-block", {{0, {frames / 2, 0.9}}}},
        {"one off the grid", {{4, {3, 0.2}}}},
        {"bypass between",
         {{kBypassId, {frames / 3, 1.0}}, {kBypassId, {frames - frames / 4, 0.0}}}},
        {"several", {{1, {1, 0.7}}, {5, {9, 0.3}}, {3, {frames - 1, 0.8}}}},
    };
}

void addPoints(ParameterChanges& changes, const ChangePattern& pattern) {
    for (const auto& point : pattern.points) {
        changes.add(point.first, point.second.first, point.second.second);
    }
}

// A mono bus's output is, bit for bit, the left output of a stereo call
// with the same input on both channels, for every frame count and change
// pattern; mono in with stereo out feeds both from the one channel.
TEST_P(Vst3Conventions, AMonoChannelIsTheLeftOfAStereoCallWithTheSameInput) {
    std::mt19937 random(0x3030u);
    std::vector<int32_t> counts = processing::sweptFrameCounts();
    counts.erase(std::remove_if(counts.begin(), counts.end(), [](int32_t n) { return n > 5000; }),
                 counts.end());
    for (bool stereoOut : {false, true}) {
        for (int32_t frames : counts) {
            if (frames == 0) {
                continue;
            }
            const std::vector<float> input = processing::mixedContent(random, frames);
            for (const ChangePattern& pattern : changePatterns(frames)) {
                SCOPED_TRACE(std::string(stereoOut ? "mono to stereo, " : "mono, ") + pattern.name +
                             ", " + std::to_string(frames) + " frames");
                Plugin mono(factory());
                Plugin stereo(factory());
                ASSERT_TRUE(mono && stereo);
                SpeakerArrangement in = kMono;
                SpeakerArrangement out = stereoOut ? kStereo : kMono;
                ASSERT_EQ(mono.processor->setBusArrangements(&in, 1, &out, 1), kResultOk);
                mono.setValues(reference::factoryPrograms()[1].values);
                stereo.setValues(reference::factoryPrograms()[1].values);
                ParameterChanges monoChanges;
                ParameterChanges stereoChanges;
                addPoints(monoChanges, pattern);
                addPoints(stereoChanges, pattern);
                const MonoCall call = processBuses(mono, input, stereoOut ? 2 : 1, &monoChanges);
                EXPECT_EQ(call.result, kResultOk);
                EXPECT_TRUE(call.guardsIntact);
                std::vector<float> in0 = input, in1 = input, out0(input.size()), out1(input.size());
                float* inputs[2] = {in0.data(), in1.data()};
                float* outputs[2] = {out0.data(), out1.data()};
                ASSERT_EQ(stereo.process(inputs, outputs, frames, &stereoChanges), kResultOk);
                EXPECT_TRUE(processing::sameBits("mono", input, out0, call.outputs[0]));
                if (stereoOut) {
                    EXPECT_TRUE(
                        processing::sameBits("right of mono", input, out1, call.outputs[1]));
                }
                EXPECT_EQ(mono.processorState(), stereo.processorState());
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

// While the bypass is on, every output sample is its input sample; it
// switches at its frame like any other change, the other parameters still
// take theirs, and it is saved and restored with the state, processor and
// controller alike.
TEST_P(Vst3Conventions, TheBypassPassesInputThroughFromItsFrameAndIsSaved) {
    std::mt19937 random(0xB7Au);
    const int32_t frames = 77;
    const std::vector<float> content0 = processing::mixedContent(random, frames);
    const std::vector<float> content1 = processing::mixedContent(random, frames);
    const reference::ParameterValues start = reference::factoryPrograms()[1].values;
    Plugin plugin(factory());
    ASSERT_TRUE(plugin);
    plugin.setValues(start);
    ParameterChanges changes;
    changes.add(kBypassId, 13, 1.0);
    changes.add(0, 20, 0.9);
    changes.add(kBypassId, 40, 0.0);
    std::vector<float> in0 = content0, in1 = content1, out0(frames, 5.0f), out1(frames, 5.0f);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    ASSERT_EQ(plugin.process(inputs, outputs, frames, &changes), kResultOk);

    // Expected: frames 0 to 12 shaped with the start values as a call of
    // their own, 13 to 39 the input, 40 on shaped with GainIn 0.9.
    std::vector<float> expected0(frames), expected1(frames);
    reference::process(reference::coefficientsFor(start), content0.data(), content1.data(),
                       expected0.data(), expected1.data(), 13);
    std::copy(content0.begin() + 13, content0.begin() + 40, expected0.begin() + 13);
    std::copy(content1.begin() + 13, content1.begin() + 40, expected1.begin() + 13);
    reference::ParameterValues later = start;
    later[0] = 0.9f;
    reference::process(reference::coefficientsFor(later), content0.data() + 40,
                       content1.data() + 40, expected0.data() + 40, expected1.data() + 40,
                       frames - 40);
    EXPECT_TRUE(processing::sameBits("left", content0, expected0, out0));
    EXPECT_TRUE(processing::sameBits("right", content1, expected1, out1));
    EXPECT_EQ(stateValue(plugin, 0), 0.9f);

    // On at the end of a call: saved, and restored on both sides.
    ParameterChanges on;
    on.add(kBypassId, 0, 1.0);
    ASSERT_EQ(plugin.flush(&on), kResultOk);
    const std::vector<uint8_t> state = plugin.processorState();
    ASSERT_EQ(state.size(), 136u);
    EXPECT_EQ(state[132], 1u);
    Plugin restored(factory());
    ASSERT_TRUE(restored);
    restoreInto(restored, state);
    EXPECT_EQ(restored.controller->getParamNormalized(kBypassId), 1.0);
    EXPECT_EQ(restored.processorState(), state);
    std::vector<float> again0 = content0, again1 = content1, through0(frames), through1(frames);
    float* againIn[2] = {again0.data(), again1.data()};
    float* againOut[2] = {through0.data(), through1.data()};
    ASSERT_EQ(restored.process(againIn, againOut, frames), kResultOk);
    EXPECT_TRUE(processing::sameBits("left, restored", content0, content0, through0));
    EXPECT_TRUE(processing::sameBits("right, restored", content1, content1, through1));
    // The controller's switch: one step, "On" and "Off".
    String128 text;
    ASSERT_EQ(restored.controller->getParamStringByValue(kBypassId, 1.0, text), kResultOk);
    EXPECT_EQ(utf8Of(text), "On");
    ASSERT_EQ(restored.controller->getParamStringByValue(kBypassId, 0.25, text), kResultOk);
    EXPECT_EQ(utf8Of(text), "Off");
    ParamValue value = -1.0;
    std::u16string off = u"Off";
    ASSERT_EQ(restored.controller->getParamValueByString(kBypassId, off.data(), value), kResultOk);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(restored.controller->normalizedParamToPlain(kBypassId, 0.6), 1.0);
    EXPECT_EQ(restored.controller->plainParamToNormalized(kBypassId, 0.0), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Vst3Conventions, ::testing::ValuesIn(kernelBinariesUnderTest()),
                         [](const ::testing::TestParamInfo<BinaryUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
