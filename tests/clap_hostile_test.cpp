// What a broken host or a damaged project can hand a CLAP plug-in: values
// beyond 0 to 1 in its events, its texts and a saved state, and an event
// list whose count lies. Every value is held to its range and read back so,
// a lying list costs a bounded number of lookups, and with every value in
// range no output sample is ever beyond full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/clap_harness.h"
#include "tests/hostile_values.h"
#include "tests/processing_harness.h"
#include "tests/support/ValuesInRange.h"

namespace {

using namespace clap_testing;

class ClapHostile : public ::testing::TestWithParam<BinaryUnderTest> {
protected:
    void SetUp() override { OSTREL_SKIP_UNAVAILABLE(GetParam()); }
};

struct Output {
    std::vector<float> left, right;
};

template <typename Events>
Output processed(const Plugin& plugin, const std::vector<float>& content0,
                 const std::vector<float>& content1, const Events* events) {
    std::vector<float> in0 = content0;
    std::vector<float> in1 = content1;
    Output out{std::vector<float>(in0.size(), 9.0f), std::vector<float>(in1.size(), -9.0f)};
    const float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out.left.data(), out.right.data()};
    EXPECT_EQ(plugin.process(inputs, outputs, static_cast<uint32_t>(in0.size()), events),
              CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    return out;
}

TEST_P(ClapHostile, EventValuesAreHeldToTheRangeAndReadBackSo) {
    testing_support::forEveryHostileValueCall(
        [this](const testing_support::HostileValueCall& call) {
            TestHost host;
            Plugin plugin(GetParam().path, host);
            ASSERT_TRUE(plugin && plugin.run());
            const clap_id id = static_cast<clap_id>(call.row.index);
            EventList events;
            events.addValue(0, id, call.row.value);
            const Output out = processed(plugin, call.silence, call.quarter, &events);
            EXPECT_EQ(plugin.value(id), static_cast<double>(call.expectedValue()));
            EXPECT_EQ(reference::bitsOf(processing::stateValue(plugin.saveState(), call.row.index)),
                      reference::bitsOf(call.expectedValue()));
            testing_support::expectHeldValuesOutput(call, out.left, out.right);
            // A flush takes them alike.
            Plugin flushed(GetParam().path, host);
            ASSERT_TRUE(flushed);
            flushed.flush(events);
            EXPECT_EQ(flushed.values(), plugin.values());
        });
}

TEST_P(ClapHostile, StateValuesAreHeldOrTheStateRefused) {
    for (const processing::HostileValue& row : processing::hostileValues()) {
        SCOPED_TRACE(row.name);
        TestHost host;
        Plugin donor(GetParam().path, host);
        ASSERT_TRUE(donor);
        const float stored = processing::storedFloatOf(row.value);
        const std::vector<uint8_t> blob =
            processing::withStateValue(donor.saveState(), row.index, stored);
        Plugin plugin(GetParam().path, host);
        ASSERT_TRUE(plugin);
        const std::vector<uint8_t> before = plugin.saveState();
        if (!std::isfinite(stored)) {
            EXPECT_FALSE(plugin.loadState(blob));
            EXPECT_EQ(plugin.saveState(), before);
            continue;
        }
        ASSERT_TRUE(plugin.loadState(blob));
        EXPECT_EQ(plugin.value(static_cast<clap_id>(row.index)), static_cast<double>(row.held));
        const std::vector<uint8_t> saved = plugin.saveState();
        EXPECT_EQ(reference::bitsOf(processing::stateValue(saved, row.index)),
                  reference::bitsOf(row.held));
        EXPECT_EQ(processing::withStateValue(saved, row.index, stored), blob)
            << "only the value is changed";
        // What a fresh instance loads from the saved state is the same again.
        Plugin again(GetParam().path, host);
        ASSERT_TRUE(again && again.loadState(saved));
        EXPECT_EQ(again.saveState(), saved);
    }
}

TEST_P(ClapHostile, TextsReadBackAsValuesInTheRange) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const clap_plugin_params* params = plugin.params();
    const struct {
        clap_id id;
        const char* text;
        double value;
    } rows[] = {
        {0, "12.04", 1.0},  // a gain of 4, beyond the largest of 2
        {4, "250", 1.0},    // percent
        {4, "-40", 0.0},    // percent
        {1, "7.5", 1.0},    // the value itself
        {1, "-0.5 Shape1", 0.0},
    };
    for (const auto& row : rows) {
        double value = -42.0;
        ASSERT_TRUE(params->text_to_value(plugin.raw(), row.id, row.text, &value)) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
}

// An input list that reports far more events than it holds and answers null
// beyond them; every lookup counted.
class LyingEvents {
public:
    explicit LyingEvents(const EventList& events) : real_(events.list()) {
        list_.ctx = this;
        list_.size = [](const clap_input_events*) { return UINT32_MAX; };
        list_.get = [](const clap_input_events* list, uint32_t index) {
            LyingEvents* self = static_cast<LyingEvents*>(list->ctx);
            ++self->lookups;
            return index < self->real_->size(self->real_) ? self->real_->get(self->real_, index)
                                                          : nullptr;
        };
    }
    const clap_input_events* list() const { return &list_; }
    int64_t lookups = 0;

private:
    const clap_input_events* real_;
    clap_input_events list_{};
};

// The most events one call reads, whatever the host reports.
constexpr int64_t kEventLookupBound = 65536;

TEST_P(ClapHostile, ALyingEventCountCostsABoundedNumberOfLookups) {
    std::mt19937 random(2027u);
    const std::vector<float> content0 = processing::mixedContent(random, 64);
    const std::vector<float> content1 = processing::mixedContent(random, 64);
    EventList events;
    events.addValue(0, 0, 0.25);
    events.addValue(5, 4, 0.125);
    events.addValue(13, 0, 0.75);
    TestHost host;
    Plugin honest(GetParam().path, host);
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(honest && plugin && honest.run() && plugin.run());
    const Output expected = processed(honest, content0, content1, &events);
    LyingEvents lying(events);
    const Output out = processed(plugin, content0, content1, lying.list());
    EXPECT_TRUE(processing::sameBits("left", content0, expected.left, out.left));
    EXPECT_TRUE(processing::sameBits("right", content1, expected.right, out.right));
    EXPECT_EQ(plugin.values(), honest.values());
    EXPECT_LE(lying.lookups, kEventLookupBound);
    // A flush is read to the same bound.
    lying.lookups = 0;
    plugin.params()->flush(plugin.raw(), lying.list(), nullptr);
    EXPECT_LE(lying.lookups, kEventLookupBound);
}

// With every value in 0 to 1 and any finite input, whatever the events and
// the call's length, no sample is NaN, infinite or beyond full scale.
TEST_P(ClapHostile, InRangeValuesNeverGiveASampleBeyondFullScale) {
    std::mt19937 random(0xC1A9u);
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin && plugin.run());
    for (int round = 0; round < 300; ++round) {
        // From one frame: a call of none hands over no buffers.
        const uint32_t frames = 1 + static_cast<uint32_t>(random() % 300);
        EventList events;
        uint32_t time = 0;
        const uint32_t changeCount = static_cast<uint32_t>(random() % 12);
        for (uint32_t change = 0; change < changeCount; ++change) {
            time += static_cast<uint32_t>(random() % (frames / 4 + 2));
            const double value = testing_support::valueInRangeWithEnds<double>(random, 8);
            events.addValue(time, static_cast<clap_id>(random() % 6), value);
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(frames) + " frames");
        const std::vector<float> in0 =
            processing::anyFiniteSamples(random, static_cast<int32_t>(frames));
        const std::vector<float> in1 =
            processing::anyFiniteSamples(random, static_cast<int32_t>(frames));
        const Output out = processed(plugin, in0, in1, &events);
        ASSERT_TRUE(processing::withinFullScale("left", out.left));
        ASSERT_TRUE(processing::withinFullScale("right", out.right));
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapHostile, ::testing::ValuesIn(kernelBinariesUnderTest()),
                         kernelName);

}  // namespace
