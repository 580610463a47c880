// What a broken host or a damaged project can hand a VST 3 plug-in: values
// beyond 0 to 1 in its queues and in a saved state, and change lists whose
// counts lie. Every value is held to its range, processor and controller
// agree on it, a lying host's call costs a bounded number of lookups, and
// with every value in range no output sample is ever beyond full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "tests/hostile_values.h"
#include "tests/processing_harness.h"
#include "tests/support/ValuesInRange.h"
#include "tests/vst3_harness.h"

namespace {

using namespace vst3_testing;

// Runs each test once per kernel binary and skips those this machine cannot run. The factory comes
// from the per-process loader, so tests share the loaded binary but make their own Plugin
// instances.
class Vst3Hostile : public ::testing::TestWithParam<BinaryUnderTest> {
protected:
    void SetUp() override { OSTREL_SKIP_UNAVAILABLE(GetParam()); }
    IPluginFactory* factory() const { return factoryOf(GetParam().path); }
};

// Runs one block through the plug-in and returns both output channels. The inputs are copied
// because process takes pointers to mutable samples. The frame count comes from the first channel
// alone, so both contents must have the same length.
std::pair<std::vector<float>, std::vector<float>> processed(Plugin& plugin,
                                                            const std::vector<float>& content0,
                                                            const std::vector<float>& content1,
                                                            IParameterChanges* changes) {
    std::vector<float> in0 = content0;
    std::vector<float> in1 = content1;
    // Prefilled with 9 and -9, both beyond full scale, so a sample the plug-in never wrote fails
    // the range checks instead of passing as silence.
    std::vector<float> out0(in0.size(), 9.0f);
    std::vector<float> out1(in1.size(), -9.0f);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    EXPECT_EQ(plugin.process(inputs, outputs, static_cast<int32_t>(in0.size()), changes),
              kResultOk);
    return {out0, out1};
}

TEST_P(Vst3Hostile, QueueValuesAreHeldToTheRange) {
    testing_support::forEveryHostileValueCall(
        [this](const testing_support::HostileValueCall& call) {
            // A new instance for each value, so nothing held from an earlier one can hide a wrong
            // result.
            Plugin plugin(factory());
            ASSERT_TRUE(plugin);
            ParameterChanges changes;
            // Placed at offset 0, so the change applies from the block's first sample.
            changes.add(static_cast<ParamID>(call.row.index), 0, call.row.value);
            const auto out = processed(plugin, call.silence, call.quarter, &changes);
            // The value is read back from the saved state and compared by bits, which tells -0
            // from 0 and does not depend on how NaN compares.
            EXPECT_EQ(
                reference::bitsOf(processing::stateValue(plugin.processorState(), call.row.index)),
                reference::bitsOf(call.expectedValue()));
            testing_support::expectHeldValuesOutput(call, out.first, out.second);
        });
}

// The same values in a saved state: a finite one is held, and processor
// and controller take it alike; one that is no finite number is refused by
// both.
TEST_P(Vst3Hostile, StateValuesAreHeldOrRefusedAlikeByProcessorAndController) {
    for (const processing::HostileValue& row : processing::hostileValues()) {
        SCOPED_TRACE(row.name);
        // The donor only supplies a well-formed state; one value in it is then replaced, so a
        // refusal can be due to that value alone.
        Plugin donor(factory());
        ASSERT_TRUE(donor);
        const float stored = processing::storedFloatOf(row.value);
        const std::vector<uint8_t> blob =
            processing::withStateValue(donor.processorState(), row.index, stored);
        // Judged on the float that goes into the state, not on the row's own value, since the
        // float is what the plug-in reads.
        const bool finite = std::isfinite(stored);

        Plugin plugin(factory());
        ASSERT_TRUE(plugin);
        const std::vector<uint8_t> before = plugin.processorState();
        // Two streams over equal bytes, because reading moves a stream's position and the
        // controller must start at the beginning too.
        MemoryStream processorStream(blob);
        MemoryStream controllerStream(blob);
        EXPECT_EQ(plugin.component->setState(&processorStream), finite ? kResultOk : kResultFalse);
        EXPECT_EQ(plugin.controller->setComponentState(&controllerStream),
                  finite ? kResultOk : kResultFalse);
        const std::vector<uint8_t> after = plugin.processorState();
        if (!finite) {
            // A refused state must leave no trace: the state saved afterwards equals the one taken
            // before the attempt, byte for byte.
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(reference::bitsOf(processing::stateValue(after, row.index)),
                  reference::bitsOf(row.held));
        // Putting the hostile value back into the new state must rebuild the blob exactly, which
        // shows that all its other bytes came through unchanged.
        EXPECT_EQ(processing::withStateValue(after, row.index, stored), blob)
            << "only the value is changed";
        for (int32_t index = 0; index < 6; ++index) {
            // Compared exactly, without a tolerance: the controller must report the very float the
            // processor saved, widened to double.
            EXPECT_EQ(plugin.controller->getParamNormalized(static_cast<ParamID>(index)),
                      static_cast<double>(processing::stateValue(after, index)))
                << "parameter " << index;
        }
        // The held value is also put to work in a block of audio, whose left channel must stay
        // within full scale.
        const std::vector<float> quarter = processing::sine(37, 0.25f);
        EXPECT_TRUE(processing::withinFullScale(
            "sine", processed(plugin, quarter, quarter, nullptr).first));
    }
}

// A change list that reports far more queues than it holds, and queues that
// report far more points: answered with null and failure beyond the real
// ones, and every lookup counted.
class LyingQueue final : public HostObject<IParamValueQueue> {
public:
    LyingQueue(ParamID id, std::vector<std::pair<int32_t, double>> points)
        : id_(id), points_(std::move(points)) {}
    ParamID OSTREL_VST3_CALL getParameterId() override { return id_; }
    int32_t OSTREL_VST3_CALL getPointCount() override {
        // The reported count has no relation to points_, so a reader that trusts it would make
        // over two billion lookups for a single queue.
        return std::numeric_limits<int32_t>::max();
    }
    tresult OSTREL_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset,
                                      ParamValue& value) override {
        // Counted before the range check, so failed lookups weigh on the bound as well.
        ++lookups;
        if (index < 0 || static_cast<size_t>(index) >= points_.size()) {
            // Both output arguments stay as they were, so a reader that ignores the result would
            // use stale values.
            return kResultFalse;
        }
        sampleOffset = points_[static_cast<size_t>(index)].first;
        value = points_[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL addPoint(int32_t, ParamValue, int32_t&) override {
        return kResultFalse;
    }
    // 64 bits wide, because two queues read to their reported ends would give 4,294,967,294
    // lookups together, more than 32 signed bits hold.
    int64_t lookups = 0;

protected:
    const Tuid& interfaceId() const override { return kIParamValueQueueIid; }

private:
    ParamID id_;
    std::vector<std::pair<int32_t, double>> points_;
};

// Passes on real queues under a count of the test's choosing. It holds bare pointers and owns none
// of them, so the queues must outlive the list and every call that reads it.
class LyingChanges final : public HostObject<IParameterChanges> {
public:
    LyingChanges(std::vector<IParamValueQueue*> queues, int32_t reportedCount)
        : queues_(std::move(queues)), reportedCount_(reportedCount) {}
    int32_t OSTREL_VST3_CALL getParameterCount() override { return reportedCount_; }
    IParamValueQueue* OSTREL_VST3_CALL getParameterData(int32_t index) override {
        ++lookups;
        // An index beyond the real queues gives null, which the plug-in has to tolerate whenever
        // the reported count is too high.
        return index >= 0 && static_cast<size_t>(index) < queues_.size()
                   ? queues_[static_cast<size_t>(index)]
                   : nullptr;
    }
    IParamValueQueue* OSTREL_VST3_CALL addParameterData(const ParamID&, int32_t&) override {
        return nullptr;
    }
    int64_t lookups = 0;

protected:
    const Tuid& interfaceId() const override { return kIParameterChangesIid; }

private:
    std::vector<IParamValueQueue*> queues_;
    int32_t reportedCount_;
};

// The bound on what one call asks a host for: the queues a host may send
// (64) and the points of all of them (65,536).
constexpr int64_t kQueueLookupBound = 64;
constexpr int64_t kPointLookupBound = 65536;

// An honest host's run sets the expected output and state. Each row then sends the same points
// through a list that lies in one or both ways, and must give the same bits and the same state
// within the lookup bounds.
TEST_P(Vst3Hostile, ALyingHostsCountsCostABoundedNumberOfLookups) {
    const std::vector<std::pair<int32_t, double>> gainPoints = {{0, 0.25}, {13, 0.75}};
    const std::vector<std::pair<int32_t, double>> wetPoints = {{5, 0.125}};
    // A fixed seed keeps the audio the same from run to run, so a failure can be repeated.
    std::mt19937 random(2027u);
    const std::vector<float> content0 = processing::mixedContent(random, 64);
    const std::vector<float> content1 = processing::mixedContent(random, 64);

    Plugin honest(factory());
    ASSERT_TRUE(honest);
    ParameterChanges truth;
    for (const auto& point : gainPoints) {
        truth.add(0, point.first, point.second);
    }
    for (const auto& point : wetPoints) {
        truth.add(4, point.first, point.second);
    }
    const auto expected = processed(honest, content0, content1, &truth);

    struct Row {
        const char* name;
        bool lyingQueues;
        bool lyingList;
    };
    for (const Row& row :
         {Row{"queues report INT32_MAX points", true, false},
          Row{"the list reports INT32_MAX queues", false, true}, Row{"both", true, true}}) {
        SCOPED_TRACE(row.name);
        Plugin plugin(factory());
        ASSERT_TRUE(plugin);
        LyingQueue gain(0, gainPoints);
        LyingQueue wet(4, wetPoints);
        ParameterChanges honestList;
        for (const auto& point : gainPoints) {
            honestList.add(0, point.first, point.second);
        }
        for (const auto& point : wetPoints) {
            honestList.add(4, point.first, point.second);
        }
        std::vector<IParamValueQueue*> queues = {&gain, &wet};
        if (!row.lyingQueues) {
            // Used when only the list lies. The queues stand in the order their IDs were first
            // added, so index 0 is parameter 0 with its two points and index 1 is parameter 4.
            // They belong to honestList, which lives to the end of the row.
            queues = {honestList.getParameterData(0), honestList.getParameterData(1)};
        }
        // Two is the true count, so in the first row only the queues lie.
        LyingChanges list(queues, row.lyingList ? std::numeric_limits<int32_t>::max() : 2);
        IParameterChanges* changes = &list;
        const auto out = processed(plugin, content0, content1, changes);
        EXPECT_TRUE(processing::sameBits("left", content0, expected.first, out.first));
        EXPECT_TRUE(processing::sameBits("right", content1, expected.second, out.second));
        // The honest instance has processed exactly one block, as has this one, so their states
        // can be compared directly.
        EXPECT_EQ(plugin.processorState(), honest.processorState());
        EXPECT_LE(list.lookups, kQueueLookupBound);
        // The bound is on both queues together, not on each. In the row with honest queues neither
        // object is in the list, so the sum stays 0 and the list's own bound is what counts.
        EXPECT_LE(gain.lookups + wet.lookups, kPointLookupBound);
    }
}

// With every value in 0 to 1 and any finite input, whatever the changes and
// the call's length, no sample is NaN, infinite or beyond full scale.
TEST_P(Vst3Hostile, InRangeValuesNeverGiveASampleBeyondFullScale) {
    std::mt19937 random(0x0575u);
    // One instance serves all 300 rounds, so each block starts from whatever values and signal
    // history the earlier ones left behind.
    Plugin plugin(factory());
    ASSERT_TRUE(plugin);
    for (int round = 0; round < 300; ++round) {
        // Gives 0 to 299 frames, so calls without any audio occur among the others.
        const int32_t frames = static_cast<int32_t>(random() % 300);
        ParameterChanges changes;
        const uint32_t changeCount = static_cast<uint32_t>(random() % 12);
        for (uint32_t change = 0; change < changeCount; ++change) {
            const double value = testing_support::valueInRangeWithEnds<double>(random, 8);
            // Offsets run from 0 to frames inclusive, so a change may lie one past the last
            // sample. The added 1 also keeps the divisor from being zero when a round has no
            // frames.
            changes.add(static_cast<ParamID>(random() % 6),
                        static_cast<int32_t>(random() % static_cast<uint32_t>(frames + 1)), value);
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(frames) + " frames");
        const std::vector<float> in0 = processing::anyFiniteSamples(random, frames);
        const std::vector<float> in1 = processing::anyFiniteSamples(random, frames);
        const auto out = processed(plugin, in0, in1, &changes);
        // ASSERT ends the test at the first bad block, since later rounds would run on the same
        // instance and only repeat its trouble.
        ASSERT_TRUE(processing::withinFullScale("left", out.first));
        ASSERT_TRUE(processing::withinFullScale("right", out.second));
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Vst3Hostile, ::testing::ValuesIn(kernelBinariesUnderTest()),
                         [](const ::testing::TestParamInfo<BinaryUnderTest>& info) {
                             // The kernel name becomes part of the test's name, so it must be
                             // unique in the list and hold only letters, digits and underscores,
                             // as GoogleTest requires.
                             return std::string(info.param.kernel);
                         });

}  // namespace
