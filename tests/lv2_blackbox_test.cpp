// The LV2 binary as a host drives it: loaded from its file, reached through
// lv2_descriptor alone, its controls and audio ports connected to the test's
// buffers. Every output is compared bit for bit with the reference for the
// run lengths used: whole blocks of eight through the wide path, the rest
// through the scalar path, as in the VST 2 module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>

#include "tests/lv2_harness.h"
#include "tests/processing_harness.h"
#include "tests/support/SkipUnavailable.h"

namespace {

using lv2_testing::BinaryUnderTest;
using lv2_testing::Instance;
using processing::CoefficientSet;
using processing::GuardedChannel;
using processing::Layout;
using processing::Placement;

// One run of frames through instance with the given layout and content,
// checked against the reference for the controls the instance holds: the
// outputs bit for bit, the guards of every buffer and, for separate buffers,
// the inputs unchanged.
void expectRunLikeReference(const Instance& instance, const Layout& layout,
                            const std::vector<float>& content0,
                            const std::vector<float>& content1) {
    processing::expectCallLikeReference(
        [&instance](float** inputs, float** outputs, int32_t frames) {
            instance.connectAudio(inputs[0], inputs[1], outputs[0], outputs[1]);
            instance.run(static_cast<uint32_t>(frames));
        },
        reference::coefficientsFor(processing::heldToRange(instance.controls)), layout, content0,
        content1);
}

class Lv2Binaries : public ::testing::TestWithParam<BinaryUnderTest> {};

std::string kernelName(const ::testing::TestParamInfo<BinaryUnderTest>& info) {
    return info.param.kernel;
}

// ---- the entry

TEST_P(Lv2Binaries, EntryAnswersOneDescriptorWithTheUri) {
    const LV2_Descriptor* descriptor = lv2_testing::ostrelDescriptor(GetParam().path);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->URI, lv2_testing::kPluginUri);
    EXPECT_NE(descriptor->instantiate, nullptr);
    EXPECT_NE(descriptor->connect_port, nullptr);
    EXPECT_NE(descriptor->run, nullptr);
    EXPECT_NE(descriptor->cleanup, nullptr);
    for (uint32_t index : {1u, 2u, 1000u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(lv2_testing::descriptorAt(GetParam().path, index), nullptr) << "index " << index;
    }
    // The same record every time: hosts may compare or keep it.
    EXPECT_EQ(lv2_testing::descriptorAt(GetParam().path, 0), descriptor);
}

TEST_P(Lv2Binaries, OffersNoExtensionData) {
    const LV2_Descriptor* descriptor = lv2_testing::ostrelDescriptor(GetParam().path);
    ASSERT_NE(descriptor, nullptr);
    if (descriptor->extension_data == nullptr) {
        return;
    }
    for (const char* uri :
         {"http://lv2plug.in/ns/ext/state#interface", "http://lv2plug.in/ns/ext/worker#interface",
          "http://lv2plug.in/ns/ext/options#interface", "", "urn:tarnwick:ostrel"}) {
        EXPECT_EQ(descriptor->extension_data(uri), nullptr) << uri;
    }
}

// ---- processing: frame counts 0 to 40 and larger, factory programs and
// random values (a third of them outside 0 to 1), every buffer layout

class Lv2Layouts : public ::testing::TestWithParam<std::tuple<BinaryUnderTest, Layout>> {};

TEST_P(Lv2Layouts, RunMatchesReferenceBitForBit) {
    const BinaryUnderTest& binary = std::get<0>(GetParam());
    OSTREL_SKIP_UNAVAILABLE(binary);
    const Layout& layout = std::get<1>(GetParam());
    std::mt19937 random(20250107u);
    for (const CoefficientSet& set : processing::coefficientSets(6, 11u)) {
        Instance instance(lv2_testing::ostrelDescriptor(binary.path));
        ASSERT_TRUE(instance);
        instance.setControls(set.values);
        for (int32_t frames : processing::sweptFrameCounts()) {
            SCOPED_TRACE(set.name + ", " + std::to_string(frames) + " frames");
            const std::vector<float> content0 = processing::mixedContent(random, frames);
            const std::vector<float> content1 = processing::mixedContent(random, frames);
            expectRunLikeReference(instance, layout, content0, content1);
            if (HasFailure()) {
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, Lv2Layouts,
    ::testing::Combine(::testing::ValuesIn(lv2_testing::kernelBinariesUnderTest()),
                       ::testing::ValuesIn(processing::allLayouts())),
    [](const ::testing::TestParamInfo<std::tuple<BinaryUnderTest, Layout>>& info) {
        return std::string(std::get<0>(info.param).kernel) + "_" + std::get<1>(info.param).name;
    });

// ---- controls

// Every run reads the controls anew, also when the host changes a value in
// place or connects a control to another float.
TEST_P(Lv2Binaries, EveryRunAppliesTheControlsAsTheyStand) {
    Instance instance(lv2_testing::ostrelDescriptor(GetParam().path));
    ASSERT_TRUE(instance);
    std::mt19937 random(5u);
    const Layout separate = processing::allLayouts()[0];
    const auto& programs = reference::factoryPrograms();
    for (size_t round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        instance.setControls(programs[round % programs.size()].values);
        const std::vector<float> content0 = processing::mixedContent(random, 21);
        const std::vector<float> content1 = processing::mixedContent(random, 21);
        expectRunLikeReference(instance, separate, content0, content1);
    }

    // A control connected elsewhere: the instance follows the new float.
    float otherGainIn = 0.9f;
    instance.setControls(programs[0].values);
    instance.connect(lv2_testing::kFirstControl, &otherGainIn);
    reference::ParameterValues values = programs[0].values;
    values[0] = otherGainIn;
    const std::vector<float> content = processing::mixedContent(random, 19);
    std::vector<float> expected0(content.size());
    std::vector<float> expected1(content.size());
    reference::process(reference::coefficientsFor(values), content.data(), content.data(),
                       expected0.data(), expected1.data(), 19);
    std::vector<float> output0(content.size());
    std::vector<float> output1(content.size());
    instance.connectAudio(content.data(), content.data(), output0.data(), output1.data());
    instance.run(19);
    EXPECT_TRUE(processing::sameBits("left", content, expected0, output0));
    EXPECT_TRUE(processing::sameBits("right", content, expected1, output1));
}

// ---- instantiation

TEST_P(Lv2Binaries, AnySampleRateGivesTheSameBits) {
    static const LV2_Feature kUnknown = {"urn:tarnwick:ostrel-test:unknown-feature", nullptr};
    static const LV2_Feature* const kFeatures[] = {&kUnknown, nullptr};
    std::mt19937 random(17u);
    const Layout separate = processing::allLayouts()[0];
    for (double rate : {1.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 768000.0, 0.0,
                        -48000.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE("sample rate " + std::to_string(rate));
        Instance instance(lv2_testing::ostrelDescriptor(GetParam().path), rate, kFeatures);
        ASSERT_TRUE(instance);
        instance.setControls(reference::factoryPrograms()[1].values);
        const std::vector<float> content0 = processing::mixedContent(random, 37);
        const std::vector<float> content1 = processing::mixedContent(random, 37);
        expectRunLikeReference(instance, separate, content0, content1);
    }
}

TEST_P(Lv2Binaries, InstancesAreIndependent) {
    const LV2_Descriptor* descriptor = lv2_testing::ostrelDescriptor(GetParam().path);
    Instance first(descriptor);
    Instance second(descriptor);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    first.setControls(reference::factoryPrograms()[1].values);
    second.setControls(reference::factoryPrograms()[3].values);
    std::mt19937 random(23u);
    const Layout inPlace = processing::allLayouts()[4];
    for (int round = 0; round < 4; ++round) {
        for (const Instance* instance : {&first, &second}) {
            const std::vector<float> content0 = processing::mixedContent(random, 29);
            const std::vector<float> content1 = processing::mixedContent(random, 29);
            expectRunLikeReference(*instance, inPlace, content0, content1);
        }
    }
}

// ---- ports a host left unconnected or numbered wrongly

// A host must connect every port before running; one that does not gets no
// output rather than a crash, and no buffer is touched.
TEST_P(Lv2Binaries, RunWithAnUnconnectedPortTouchesNothing) {
    const LV2_Descriptor* descriptor = lv2_testing::ostrelDescriptor(GetParam().path);
    for (uint32_t missing = 0; missing < lv2_testing::kPortCount; ++missing) {
        SCOPED_TRACE("port " + std::to_string(missing) + " unconnected");
        Instance instance(descriptor);
        ASSERT_TRUE(instance);
        instance.setControls(reference::factoryPrograms()[0].values);
        GuardedChannel input0(16, 0);
        GuardedChannel input1(16, 0);
        GuardedChannel output0(16, 0);
        GuardedChannel output1(16, 0);
        input0.fill(std::vector<float>(16, 0.25f));
        input1.fill(std::vector<float>(16, -0.25f));
        output0.fill(std::vector<float>(16, 7.0f));
        output1.fill(std::vector<float>(16, -7.0f));
        const std::vector<std::vector<uint32_t>> before = {input0.snapshot(), input1.snapshot(),
                                                           output0.snapshot(), output1.snapshot()};
        if (missing >= lv2_testing::kFirstControl) {
            instance.connect(missing, nullptr);
        }
        float* audio[4] = {input0.frames(), input1.frames(), output0.frames(), output1.frames()};
        for (uint32_t port = 0; port < 4; ++port) {
            instance.connect(port, port == missing ? nullptr : audio[port]);
        }
        instance.run(16);
        instance.run(0);
        EXPECT_EQ(input0.snapshot(), before[0]);
        EXPECT_EQ(input1.snapshot(), before[1]);
        EXPECT_EQ(output0.snapshot(), before[2]);
        EXPECT_EQ(output1.snapshot(), before[3]);
    }
}

TEST_P(Lv2Binaries, PortNumbersBeyondTheLastAreIgnored) {
    Instance instance(lv2_testing::ostrelDescriptor(GetParam().path));
    ASSERT_TRUE(instance);
    instance.setControls(reference::factoryPrograms()[2].values);
    GuardedChannel stray(8, 0);
    stray.fill(std::vector<float>(8, 3.0f));
    const std::vector<uint32_t> strayBits = stray.snapshot();
    for (uint32_t port : {10u, 11u, 255u, 0x80000000u, 0xFFFFFFFFu}) {
        instance.connect(port, stray.frames());
    }
    std::mt19937 random(29u);
    const std::vector<float> content0 = processing::mixedContent(random, 24);
    const std::vector<float> content1 = processing::mixedContent(random, 24);
    expectRunLikeReference(instance, processing::allLayouts()[0], content0, content1);
    EXPECT_EQ(stray.snapshot(), strayBits);
}

// activate and deactivate are optional for a host; when it calls them they
// change nothing.
TEST_P(Lv2Binaries, ActivateAndDeactivateChangeNothing) {
    const LV2_Descriptor* descriptor = lv2_testing::ostrelDescriptor(GetParam().path);
    Instance instance(descriptor);
    ASSERT_TRUE(instance);
    instance.setControls(reference::factoryPrograms()[3].values);
    std::mt19937 random(31u);
    const Layout separate = processing::allLayouts()[0];
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        instance.activate();
        const std::vector<float> content0 = processing::mixedContent(random, 13);
        const std::vector<float> content1 = processing::mixedContent(random, 13);
        expectRunLikeReference(instance, separate, content0, content1);
        instance.deactivate();
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Lv2Binaries,
                         ::testing::ValuesIn(lv2_testing::binariesUnderTest()), kernelName);

}  // namespace
