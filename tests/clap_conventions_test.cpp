// The CLAP plug-in as its hosts use it beyond one stereo track: the stereo
// and mono port configurations, the designated bypass, and sleeping while
// the input is quiet, all driven through clap_entry as a host drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/clap_harness.h"
#include "tests/processing_harness.h"
#include "tests/support/ValuesInRange.h"

namespace {

using namespace clap_testing;
using processing::GuardedChannel;

// Comes right after the six shaping parameters, IDs 0 to 5, so a loop with id < 6 leaves the
// bypass alone and one with id < 7 sets it too.
constexpr clap_id kBypassId = 6;

// Each test runs once for each binary in the list at the end of the file. GetParam() is that
// binary, and its path is what every Plugin here is made from.
class ClapConventions : public ::testing::TestWithParam<BinaryUnderTest> {
protected:
    // A skip raised in SetUp keeps the test body from running, so the bodies need no check of
    // their own before they load the binary.
    void SetUp() override { OSTREL_SKIP_UNAVAILABLE(GetParam()); }
};

const clap_plugin_audio_ports_config* configs(const Plugin& plugin) {
    return plugin.extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
}
const clap_plugin_audio_ports_config_info* configInfo(const Plugin& plugin) {
    return plugin.extension<clap_plugin_audio_ports_config_info>(CLAP_EXT_AUDIO_PORTS_CONFIG_INFO);
}
const clap_plugin_configurable_audio_ports* configurable(const Plugin& plugin) {
    return plugin.extension<clap_plugin_configurable_audio_ports>(
        CLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
}

// Asks port 0 in both directions what it is now, so a configuration that changed only the input or
// only the output is caught. The expected type follows from the count: 1 means "mono", and
// anything else is taken as "stereo". A failed assertion leaves only this helper, and the calling
// test goes on.
void expectPorts(const Plugin& plugin, uint32_t channels) {
    for (bool input : {true, false}) {
        clap_audio_port_info info;
        // Garbage instead of zeros: a field the plug-in forgets to write then holds 0xCD bytes and
        // fails its check, while an in_place_pair or flag left at zero could pass by luck.
        std::memset(&info, 0xCD, sizeof(info));
        ASSERT_TRUE(plugin.audioPorts()->get(plugin.raw(), 0, input, &info));
        EXPECT_EQ(info.channel_count, channels);
        EXPECT_STREQ(info.port_type, channels == 1 ? "mono" : "stereo");
        // The port in the other direction that may share this one's buffer. It must stay port 0 in
        // mono as in stereo.
        EXPECT_EQ(info.in_place_pair, 0u);
        EXPECT_EQ(info.flags, CLAP_AUDIO_PORT_IS_MAIN);
    }
}

TEST_P(ClapConventions, TwoPortConfigurationsStereoAndMono) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const auto* list = configs(plugin);
    const auto* info = configInfo(plugin);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(list->count(plugin.raw()), 2u);
    // The id and the position in the list happen to be equal, but they are used apart: list->get
    // takes the position and info->get takes the id.
    const struct {
        clap_id id;
        const char* name;
        uint32_t channels;
        const char* type;
    } expected[] = {{0, "Stereo", 2, "stereo"}, {1, "Mono", 1, "mono"}};
    for (uint32_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(expected[index].name);
        clap_audio_ports_config config;
        std::memset(&config, 0xCD, sizeof(config));
        ASSERT_TRUE(list->get(plugin.raw(), index, &config));
        EXPECT_EQ(config.id, expected[index].id);
        EXPECT_STREQ(config.name, expected[index].name);
        EXPECT_EQ(config.input_port_count, 1u);
        EXPECT_EQ(config.output_port_count, 1u);
        EXPECT_TRUE(config.has_main_input);
        EXPECT_TRUE(config.has_main_output);
        EXPECT_EQ(config.main_input_channel_count, expected[index].channels);
        EXPECT_EQ(config.main_output_channel_count, expected[index].channels);
        EXPECT_STREQ(config.main_input_port_type, expected[index].type);
        EXPECT_STREQ(config.main_output_port_type, expected[index].type);
        clap_audio_port_info port;
        // Reads a configuration's port by id without selecting it. At this point stereo is still
        // the current one, so the mono row shows that the answer comes from the id asked for and
        // not from the present state.
        ASSERT_TRUE(info->get(plugin.raw(), expected[index].id, 0, false, &port));
        EXPECT_EQ(port.channel_count, expected[index].channels);
    }
    clap_audio_ports_config config;
    // Two configurations make 1 the last index, so 2 is the first that must be refused.
    EXPECT_FALSE(list->get(plugin.raw(), 2, &config));
    clap_audio_port_info port;
    // Two separate refusals: here the configuration is unknown, and in the next line the
    // configuration exists but its port 1 does not.
    EXPECT_FALSE(info->get(plugin.raw(), 2, 0, true, &port));
    EXPECT_FALSE(info->get(plugin.raw(), 0, 1, true, &port));

    // The stereo one to begin with; selecting changes what the ports say.
    EXPECT_EQ(info->current_config(plugin.raw()), 0u);
    expectPorts(plugin, 2);
    ASSERT_TRUE(list->select(plugin.raw(), 1));
    EXPECT_EQ(info->current_config(plugin.raw()), 1u);
    expectPorts(plugin, 1);
    // A refused selection must leave the earlier choice in place, which is why the current
    // configuration is read again below and has to be 1 still.
    EXPECT_FALSE(list->select(plugin.raw(), 2));
    EXPECT_FALSE(list->select(plugin.raw(), CLAP_INVALID_ID));
    EXPECT_EQ(info->current_config(plugin.raw()), 1u);
    // Not while active.
    ASSERT_TRUE(plugin.activate());
    // Id 0 is valid, and the same call succeeds after deactivate(), so being active is the only
    // reason for this refusal. The ports must still read mono afterwards.
    EXPECT_FALSE(list->select(plugin.raw(), 0));
    expectPorts(plugin, 1);
    plugin.deactivate();
    ASSERT_TRUE(list->select(plugin.raw(), 0));
    expectPorts(plugin, 2);
}

TEST_P(ClapConventions, AHostMayAskForMonoOrStereoPorts) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const auto* ports = configurable(plugin);
    ASSERT_NE(ports, nullptr);
    using Request = clap_audio_port_configuration_request;
    // The fields are the direction, the port index, the channel count, the port type and the
    // type's details, which are null throughout.
    const Request monoIn{true, 0, 1, CLAP_PORT_MONO, nullptr};
    const Request monoOut{false, 0, 1, CLAP_PORT_MONO, nullptr};
    const Request stereoIn{true, 0, 2, CLAP_PORT_STEREO, nullptr};
    const Request stereoOut{false, 0, 2, CLAP_PORT_STEREO, nullptr};
    // The rows build on each other, as one instance goes through them in order. For a refused row,
    // channels is what the last accepted row left: "mono in only" expects 2 because "stereo both
    // ways" came before it, and "three channels" expects 1 because "no type" had set mono. Moving
    // or adding a row can change what later rows must expect.
    const struct {
        const char* name;
        std::vector<Request> requests;
        bool accepted;
        uint32_t channels;  // after it, when accepted
    } rows[] = {
        {"mono both ways", {monoIn, monoOut}, true, 1},
        {"stereo both ways", {stereoOut, stereoIn}, true, 2},
        {"mono in only", {monoIn}, false, 2},
        {"mono out, stereo in", {stereoIn, monoOut}, false, 2},
        {"no type", {{true, 0, 1, nullptr, nullptr}, {false, 0, 1, nullptr, nullptr}}, true, 1},
        {"nothing", {}, true, 1},
        {"three channels",
         {{true, 0, 3, nullptr, nullptr}, {false, 0, 3, nullptr, nullptr}},
         false,
         1},
        {"a type that is not the count's",
         {{true, 0, 1, CLAP_PORT_STEREO, nullptr}, {false, 0, 1, CLAP_PORT_STEREO, nullptr}},
         false,
         1},
        {"port 1", {{true, 1, 2, CLAP_PORT_STEREO, nullptr}}, false, 1},
        {"stereo again", {stereoIn, stereoOut}, true, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t count = static_cast<uint32_t>(row.requests.size());
        // An empty vector's data() may or may not be null, so the empty request is passed as an
        // explicit null with a count of 0. It must be accepted and change nothing.
        const Request* requests = row.requests.empty() ? nullptr : row.requests.data();
        // The question comes before the attempt, and both must give the same answer. A host that
        // relies on the first would otherwise meet a refusal it was told not to expect.
        EXPECT_EQ(ports->can_apply_configuration(plugin.raw(), requests, count), row.accepted);
        EXPECT_EQ(ports->apply_configuration(plugin.raw(), requests, count), row.accepted);
        expectPorts(plugin, row.channels);
    }
    // Not while active.
    ASSERT_TRUE(plugin.activate());
    // This pair was accepted as the first row, so only the active state can cause the refusals.
    // The ports stay at the two channels set by the last row.
    const Request both[] = {monoIn, monoOut};
    EXPECT_FALSE(ports->can_apply_configuration(plugin.raw(), both, 2));
    EXPECT_FALSE(ports->apply_configuration(plugin.raw(), both, 2));
    expectPorts(plugin, 2);
}

// What is left of one process call once its buffers are gone: the samples are held in vectors of
// their own, so two results can be compared after both calls have ended.
struct Call {
    clap_process_status status;
    std::vector<float> outputs[2];
    // The output buffer's mask as the plug-in left it, with bit n standing for channel n.
    uint64_t constantMask;
    // More than the guards: it also turns false when input 0 was changed, or when a mono call
    // changed the second channel of either buffer.
    bool guardsIntact;
};

// One process call over ports of the given channel count, its buffers
// guarded so that a channel the host did not give is never touched.
Call processPorts(const Plugin& plugin, const std::vector<float> (&input)[2], uint32_t channels,
                  const EventList& events, uint64_t inputConstant = 0) {
    // The length of input[0] sets the frame count for all four channels, so input[1] must be just
    // as long.
    const int32_t frames = static_cast<int32_t>(input[0].size());
    GuardedChannel in0(frames, 1), in1(frames, 2), out0(frames, 3), out1(frames, 0);
    in0.fill(input[0]);
    in1.fill(input[1]);
    // A value to recognise: samples the plug-in fails to write still read 7, and in a mono call
    // the whole second output has to.
    const std::vector<float> untouched(input[0].size(), 7.0f);
    out0.fill(untouched);
    out1.fill(untouched);
    // Both pointers are filled in even for a mono call, where only the channel count says that the
    // second is not on offer. A plug-in that ignores the count then writes into memory that is
    // checked below.
    float* inputs[2] = {in0.frames(), in1.frames()};
    float* outputs[2] = {out0.frames(), out1.frames()};
    clap_audio_buffer inBuffer{inputs, nullptr, channels, 0, inputConstant};
    // The mask starts with every bit set, so a plug-in that never writes it cannot meet an
    // expected 0, 1 or 3.
    clap_audio_buffer outBuffer{outputs, nullptr, channels, 0, ~uint64_t{0}};
    clap_process call{};
    // In CLAP, -1 says that the host has no steady time to give. The transport stays null from the
    // initialiser, which means a free-running host.
    call.steady_time = -1;
    call.frames_count = static_cast<uint32_t>(frames);
    call.audio_inputs = &inBuffer;
    call.audio_outputs = &outBuffer;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    call.in_events = events.list();
    OutputEvents out;
    call.out_events = out.list();
    // Members in braces are initialised from left to right, so process() has run before the
    // outputs and the mask are read. Reordering the members of Call would break that.
    Call result{plugin.raw()->process(plugin.raw(), &call),
                {out0.values(), out1.values()},
                outBuffer.constant_mask,
                true};
    result.guardsIntact = in0.guardsIntact("input 0") && in1.guardsIntact("input 1") &&
                          out0.guardsIntact("output 0") && out1.guardsIntact("output 1") &&
                          processing::sameBits("input 0 kept", input[0], input[0], in0.values());
    if (channels == 1) {
        result.guardsIntact =
            result.guardsIntact &&
            processing::sameBits("input 1 untouched", input[1], input[1], in1.values());
        result.guardsIntact =
            result.guardsIntact &&
            processing::sameBits("output 1 untouched", untouched, untouched, result.outputs[1]);
    }
    return result;
}

// Each event is a frame, then a parameter id and its new value.
struct EventPattern {
    const char* name;
    std::vector<std::pair<uint32_t, std::pair<clap_id, double>>> events;
};

// Some positions follow the block length so that changes land inside it. With 64 frames the single
// change comes at 32, and the bypass goes on at 21 (64 / 3) and off at 48 (64 - 16).
std::vector<EventPattern> eventPatterns(uint32_t frames) {
    return {
        {"no event", {}},
        {"one mid-block", {{frames / 2, {0, 0.9}}}},
        {"one off the grid", {{3, {4, 0.2}}}},
        {"bypass between",
         {{frames / 3, {kBypassId, 1.0}}, {frames - frames / 4, {kBypassId, 0.0}}}},
        {"several", {{1, {1, 0.7}}, {9, {5, 0.3}}, {frames - 1, {3, 0.8}}}},
    };
}

EventList eventsOf(const EventPattern& pattern) {
    EventList events;
    for (const auto& event : pattern.events) {
        events.addValue(event.first, event.second.first, event.second.second);
    }
    return events;
}

// A mono port's output is, bit for bit, the left output of a stereo call
// with the same input on both channels, for every frame count and event
// pattern, and no buffer beyond the one channel is touched.
TEST_P(ClapConventions, AMonoChannelIsTheLeftOfAStereoCallWithTheSameInput) {
    // A fixed seed gives the same content on every run, so a failure can be repeated.
    std::mt19937 random(0x3031u);
    std::vector<int32_t> counts = processing::sweptFrameCounts();
    // With 0 frames, frames - 1 in eventPatterns would wrap round to 4294967295. The upper limit
    // bounds the work, since each count costs five patterns with two plug-in instances each.
    counts.erase(
        std::remove_if(counts.begin(), counts.end(), [](int32_t n) { return n == 0 || n > 5000; }),
        counts.end());
    for (int32_t frames : counts) {
        const std::vector<float> content = processing::mixedContent(random, frames);
        // The second channel holds something else: a mono call never reads it.
        const std::vector<float> monoInput[2] = {content, std::vector<float>(content.size(), 0.5f)};
        const std::vector<float> stereoInput[2] = {content, content};
        for (const EventPattern& pattern : eventPatterns(static_cast<uint32_t>(frames))) {
            SCOPED_TRACE(std::string(pattern.name) + ", " + std::to_string(frames) + " frames");
            TestHost host;
            // A new pair for each pattern, so parameter changes from one pattern cannot carry over
            // into the next.
            Plugin mono(GetParam().path, host);
            Plugin stereo(GetParam().path, host);
            ASSERT_TRUE(mono && stereo);
            // Has to come before run(), as a configuration cannot be selected while the plug-in is
            // active.
            ASSERT_TRUE(configs(mono)->select(mono.raw(), 1));
            ASSERT_TRUE(mono.run() && stereo.run());
            const std::vector<float> start(reference::factoryPrograms()[1].values.begin(),
                                           reference::factoryPrograms()[1].values.end());
            mono.flushValues(start);
            stereo.flushValues(start);
            const Call monoCall = processPorts(mono, monoInput, 1, eventsOf(pattern));
            const Call stereoCall = processPorts(stereo, stereoInput, 2, eventsOf(pattern));
            EXPECT_EQ(monoCall.status, CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
            EXPECT_TRUE(monoCall.guardsIntact);
            EXPECT_TRUE(
                processing::sameBits("mono", content, stereoCall.outputs[0], monoCall.outputs[0]));
            // Equal sound could hide an event that was lost in both or had no audible effect in
            // one, so the parameter values after the call are compared as well.
            EXPECT_EQ(mono.values(), stereo.values());
            // EXPECT does not leave the test, so this stops at the first failing combination,
            // which the trace names, instead of repeating the failure for all that follow.
            if (HasFailure()) {
                return;
            }
        }
    }
}

// While the bypass is on, every output sample is its input sample; it
// switches at its frame like any other change, the other parameters still
// take theirs, and it is saved with the state.
TEST_P(ClapConventions, TheBypassPassesInputThroughFromItsFrameAndIsSaved) {
    std::mt19937 random(0xB7Bu);
    // The two bypass events cut the block in three: frames 0 to 12 are shaped with the start
    // values, 13 to 39 pass through, and 40 to 76 are shaped again.
    const int32_t frames = 77;
    const std::vector<float> input[2] = {processing::mixedContent(random, frames),
                                         processing::mixedContent(random, frames)};
    const reference::ParameterValues start = reference::factoryPrograms()[1].values;
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin && plugin.run());
    plugin.flushValues(std::vector<float>(start.begin(), start.end()));
    EventList events;
    events.addValue(13, kBypassId, 1.0);
    // Falls inside the bypassed stretch, so it cannot be heard at frame 20. It has to show from
    // frame 40 on, which proves that the bypass does not swallow other changes.
    events.addValue(20, 0, 0.9);
    events.addValue(40, kBypassId, 0.0);
    const Call call = processPorts(plugin, input, 2, events);
    EXPECT_TRUE(call.guardsIntact);

    std::vector<float> expected[2] = {std::vector<float>(frames), std::vector<float>(frames)};
    reference::process(reference::coefficientsFor(start), input[0].data(), input[1].data(),
                       expected[0].data(), expected[1].data(), 13);
    reference::ParameterValues later = start;
    later[0] = 0.9f;
    // The reference gets only coefficients and buffers, nothing from the first stretch. Starting
    // it afresh at frame 40 can match the plug-in only as long as no sample depends on those
    // before it.
    reference::process(reference::coefficientsFor(later), input[0].data() + 40,
                       input[1].data() + 40, expected[0].data() + 40, expected[1].data() + 40,
                       frames - 40);
    for (int channel = 0; channel < 2; ++channel) {
        // Fills the gap of 27 frames that the two reference runs left, with the input itself. The
        // comparison is of bits, so even a gain of almost 1 would fail.
        std::copy(input[channel].begin() + 13, input[channel].begin() + 40,
                  expected[channel].begin() + 13);
        EXPECT_TRUE(processing::sameBits(channel == 0 ? "left" : "right", input[channel],
                                         expected[channel], call.outputs[channel]));
    }
    // Compared with 0.9f and not 0.9, as the double sent in the event comes back rounded to single
    // precision.
    EXPECT_EQ(plugin.value(0), 0.9f);
    EXPECT_EQ(plugin.value(kBypassId), 0.0);

    // Stepped: on only at 1, values beyond held.
    for (const auto& row :
         {std::pair<double, double>{0.99, 0.0}, {1.0, 1.0}, {7.0, 1.0}, {-1.0, 0.0}, {1.0, 1.0}}) {
        // Each row is the value sent and the value read back. The last row must turn the bypass
        // on, because the state saved below is taken from what this loop leaves behind.
        EventList one;
        one.addValue(0, kBypassId, row.first);
        plugin.flush(one);
        EXPECT_EQ(plugin.value(kBypassId), row.second) << row.first;
    }
    // On: saved, and restored.
    const std::vector<uint8_t> state = plugin.saveState();
    ASSERT_EQ(state.size(), 136u);
    // Fixes the place of the bypass within the 136 bytes, so a change in the layout of the saved
    // state fails here even if saving and loading still agree with each other.
    EXPECT_EQ(state[132], 1u);
    Plugin restored(GetParam().path, host);
    ASSERT_TRUE(restored && restored.loadState(state));
    EXPECT_EQ(restored.value(kBypassId), 1.0);
    EXPECT_EQ(restored.saveState(), state);
    ASSERT_TRUE(restored.run());
    // No events are sent, so only the loaded state can have turned the bypass on.
    const Call through = processPorts(restored, input, 2, EventList());
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_TRUE(processing::sameBits("restored", input[channel], input[channel],
                                         through.outputs[channel]));
    }
}

// Silence in gives silence out at every setting, so the plug-in lets the
// host put it to sleep while the input is quiet; an output channel is
// marked constant when its input was marked so and it came out constant.
TEST_P(ClapConventions, QuietInputMayPutThePlugInToSleep) {
    std::mt19937 random(0x51EEu);
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin && plugin.run());
    for (int round = 0; round < 100; ++round) {
        EventList events;
        // Goes up to 6, so the bypass is drawn at random too. All seven values are set at frame 0,
        // which leaves nothing of the previous round's settings in effect.
        for (clap_id id = 0; id < 7; ++id) {
            events.addValue(0, id, testing_support::valueInRangeWithEnds<double>(random, 4));
        }
        const int32_t frames = 1 + static_cast<int32_t>(random() % 100);
        // One channel holds zeros and the other negative zeros. The check below compares values,
        // and -0.0f equals 0.0f, so the sign of a zero in the output does not matter.
        const std::vector<float> silence[2] = {
            std::vector<float>(static_cast<size_t>(frames), 0.0f),
            std::vector<float>(static_cast<size_t>(frames), -0.0f)};
        const Call call = processPorts(plugin, silence, 2, events, 3);
        ASSERT_EQ(call.status, CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        for (int channel = 0; channel < 2; ++channel) {
            for (float sample : call.outputs[channel]) {
                ASSERT_EQ(sample, 0.0f) << "round " << round;
            }
        }
    }
    // Constant inputs, marked or not, and a change within the call, with
    // the values of "Max" and the bypass off.
    EventList none;
    EventList max;
    for (clap_id id = 0; id < 6; ++id) {
        max.addValue(0, id, reference::factoryPrograms()[1].values[id]);
    }
    max.addValue(0, kBypassId, 0.0);
    // The rounds above left random settings behind. Flushing known ones first makes the masks
    // below depend only on the inputs and on the events sent with each call.
    plugin.flush(max);
    const std::vector<float> constant[2] = {std::vector<float>(24, 0.25f),
                                            std::vector<float>(24, -0.75f)};
    // The output is constant in all three calls, but only the channels whose input was marked may
    // be reported: 0 gives 0, 1 gives 1 and 3 gives 3.
    EXPECT_EQ(processPorts(plugin, constant, 2, none, 0).constantMask, 0u);
    EXPECT_EQ(processPorts(plugin, constant, 2, none, 1).constantMask, 1u);
    EXPECT_EQ(processPorts(plugin, constant, 2, none, 3).constantMask, 3u);
    EventList change;
    // From frame 8 on the output has another level, 8 samples of one and 16 of the other, so
    // neither channel is constant although both inputs are.
    change.addValue(8, 0, 0.9);
    EXPECT_EQ(processPorts(plugin, constant, 2, change, 3).constantMask, 0u);
    // A marked channel that is not constant after all is not marked out.
    std::vector<float> varying[2] = {constant[0], constant[1]};
    // One odd sample in channel 1 while the host's mask still claims both are constant: bit 1 has
    // to be dropped and bit 0 kept, so 3 becomes 1.
    varying[1][5] = 0.5f;
    EXPECT_EQ(processPorts(plugin, varying, 2, none, 3).constantMask, 1u);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapConventions, ::testing::ValuesIn(kernelBinariesUnderTest()),
                         kernelName);

}  // namespace
