// Processing through the CLAP file, bit for bit: every buffer layout against
// the independent reference over frame counts 0 to 40 and larger; parameter
// events at a table of times, each call's pieces against the reference and
// against separate calls of the VST 2 module with the same kernel; event
// lists packed or aligned, unsorted, and full of events that are not
// parameter values; flush without audio; activation at any rate and range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "host/EffectInstance.h"
#include "tests/clap_harness.h"
#include "tests/processing_harness.h"
#include "tests/support/TestModule.h"

namespace {

using namespace clap_testing;
using processing::GuardedChannel;
using processing::Layout;
using processing::sweptFrameCounts;

// Copies the fixed-size array of parameter values into the vector that flushValues takes; the
// order stays that of the parameter IDs.
std::vector<float> valuesOf(const reference::ParameterValues& values) {
    return std::vector<float>(values.begin(), values.end());
}

// Hands the plug-in's process to the shared layout checker as a callable and lets the checker
// compare with the reference. It does not set any parameter: the caller must already have brought
// the plug-in to the values given here, or the coefficients of the two sides differ and the bits
// with them.
void expectProcessLikeReference(const Plugin& plugin, const reference::ParameterValues& values,
                                const Layout& layout, const std::vector<float>& content0,
                                const std::vector<float>& content1) {
    processing::expectCallLikeReference(
        [&plugin](float** inputs, float** outputs, int32_t frames) {
            // EXPECT rather than ASSERT, so a wrong status is recorded and the checker still goes
            // on to compare the samples.
            EXPECT_EQ(plugin.process(inputs, outputs, static_cast<uint32_t>(frames)),
                      CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        },
        reference::coefficientsFor(values), layout, content0, content1);
}

// ---- every layout, no events

class ClapLayouts : public ::testing::TestWithParam<std::tuple<BinaryUnderTest, Layout>> {};

// One instance serves all frame counts of a coefficient set, so the calls follow each other in the
// same activation, and anything a call left behind would show in the bits of the next.
TEST_P(ClapLayouts, ProcessMatchesReferenceBitForBit) {
    const BinaryUnderTest& binary = std::get<0>(GetParam());
    OSTREL_SKIP_UNAVAILABLE(binary);
    const Layout& layout = std::get<1>(GetParam());
    // The fixed seed makes a failure repeatable. The generator runs on through both loops, so the
    // content changes from count to count and from set to set.
    std::mt19937 random(20251225u);
    for (const processing::CoefficientSet& set : processing::coefficientSets(4, 17u)) {
        TestHost host;
        Plugin plugin(binary.path, host);
        ASSERT_TRUE(plugin);
        // The set's values go in as they are, before activation; they need not lie within 0 to 1.
        plugin.flushValues(valuesOf(set.values));
        ASSERT_TRUE(plugin.run());
        for (int32_t frames : sweptFrameCounts()) {
            SCOPED_TRACE(set.name + ", " + std::to_string(frames) + " frames");
            const std::vector<float> content0 = processing::mixedContent(random, frames);
            const std::vector<float> content1 = processing::mixedContent(random, frames);
            // The reference works with the values held to the range, while the plug-in was sent
            // the raw ones, so the comparison also proves that the plug-in does the holding
            // itself.
            expectProcessLikeReference(plugin, processing::heldToRange(set.values), layout,
                                       content0, content1);
            // Stops at the first failing frame count; otherwise one fault would be reported again
            // for the counts and sets that follow.
            if (HasFailure()) {
                return;
            }
        }
    }
}

// Runs every kernel with every layout. The lambda joins the two names with an underscore, since a
// test name must be unique within the suite and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kernels, ClapLayouts,
    ::testing::Combine(::testing::ValuesIn(kernelBinariesUnderTest()),
                       ::testing::ValuesIn(processing::allLayouts())),
    [](const ::testing::TestParamInfo<std::tuple<BinaryUnderTest, Layout>>& info) {
        return std::string(std::get<0>(info.param).kernel) + "_" + std::get<1>(info.param).name;
    });

// ---- events at their frames

struct Change {
    // Frame offset within the call. It may lie at or past the end, in which case the change still
    // counts for the value but no frame of this call hears it.
    uint32_t time;
    // Used directly as an index into the parameter values, so it must be 0 to 5.
    clap_id id;
    // May lie outside 0 to 1; expectedFor holds it to the range, and the plug-in is sent it
    // unchanged.
    float value;
};

// One named pattern of changes. The changes are a function of the frame count because some times
// are relative to the end of the call, which differs for each count swept.
struct TimeRow {
    const char* name;
    std::function<std::vector<Change>(uint32_t frames)> changes;
};

const std::vector<TimeRow>& timeRows() {
    // Built once on first use and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<TimeRow> rows = {
        {"none", [](uint32_t) { return std::vector<Change>{}; }},
        {"at0",
         [](uint32_t) {
             // A change at frame 0 has nothing before it: no piece is cut, and the whole call runs
             // with the new value.
             return std::vector<Change>{{0, 0, 0.9f}};
         }},
        {"at1",
         [](uint32_t) {
             return std::vector<Change>{{1, 1, 0.3f}};
         }},
        {"at7",
         [](uint32_t) {
             // In a call of more than 7 frames this cuts after frame 6. In a shorter one the time
             // is past the end, so the output keeps the old value and only the value read
             // afterwards moves.
             return std::vector<Change>{{7, 2, 0.7f}};
         }},
        {"at8",
         [](uint32_t) {
             return std::vector<Change>{{8, 3, 0.05f}};
         }},
        {"at9",
         [](uint32_t) {
             return std::vector<Change>{{9, 4, 0.25f}};
         }},
        {"atTheLastFrame",
         [](uint32_t n) {
             // With 16 frames the change falls at 15, giving pieces of 15 frames and 1. Zero
             // frames needs its own case, as the unsigned n - 1 would wrap to 0xFFFFFFFF.
             return std::vector<Change>{{n == 0 ? 0 : n - 1, 5, 1.0f}};
         }},
        {"atTheEnd",
         [](uint32_t n) {
             // The time equals the frame count, one past the last frame: the output is that of the
             // old value, yet the parameter must read 0.1 afterwards.
             return std::vector<Change>{{n, 0, 0.1f}};
         }},
        {"pastTheEnd",
         [](uint32_t n) {
             // The second time is the largest a uint32_t holds. Turned into a signed number before
             // being compared with the frame count, it would be -1 and look like a time before the
             // start.
             return std::vector<Change>{{n + 5, 1, 0.8f}, {0xFFFFFFFFu, 2, 0.2f}};
         }},
        {"severalAtOneFrame",
         [](uint32_t) {
             // Changes at one frame apply in list order, so parameter 0 ends at 0.75, not 0.2. No
             // frames lie between them, so the call is cut only once, at 9.
             return std::vector<Change>{{9, 0, 0.2f}, {9, 3, 0.9f}, {9, 0, 0.75f}};
         }},
        {"outsideTheRange",
         [](uint32_t) {
             // Held to the range these become 1 at frame 3 and 0 at frame 12.
             return std::vector<Change>{{3, 0, 1.5f}, {12, 4, -0.25f}};
         }},
        {"oneAtEachTime",
         [](uint32_t n) {
             // With 40 frames the pieces are 1, 6, 1, 1, 30 and 1 frames long. Below 10 frames the
             // list is no longer in time order: with 5 the times run 0, 1, 7, 8, 9, 4, 5, and once
             // 7 has been clamped to 5 the remaining changes all apply there.
             return std::vector<Change>{{0, 0, 0.6f}, {1, 1, 0.9f},  {7, 2, 0.1f},
                                        {8, 3, 0.3f}, {9, 4, 0.95f}, {n == 0 ? 0 : n - 1, 5, 0.35f},
                                        {n, 0, 0.4f}};
         }},
    };
    return rows;
}

// The expected output of one call with its changes: the call cut at each
// change's frame (clamped to the end; one earlier than the frame reached
// applies there), each piece as a call of its own.
struct Expected {
    // The same pieces computed twice, by the reference and by the VST 2 module; kept apart so that
    // a mismatch tells which of the two the plug-in departs from.
    std::vector<float> reference0, reference1;
    std::vector<float> vst20, vst21;
    // The values after the last change, with those at or past the end included.
    reference::ParameterValues finalValues;
};

// Works through the changes in the order given, without sorting them: each one first runs the
// frames before it with the values so far, then takes effect. Both inputs must have the same
// length, and start must already lie within 0 to 1, since it is used without being held.
Expected expectedFor(const BinaryUnderTest& binary, const reference::ParameterValues& start,
                     const std::vector<Change>& changes, const std::vector<float>& in0,
                     const std::vector<float>& in1) {
    const int32_t frames = static_cast<int32_t>(in0.size());
    Expected expected;
    expected.reference0.assign(in0.size(), 0.0f);
    expected.reference1.assign(in0.size(), 0.0f);
    expected.vst20.assign(in0.size(), 0.0f);
    expected.vst21.assign(in0.size(), 0.0f);
    // A new instance for each expectation, so nothing carries over from one frame count to the
    // next; the loop below sets all six parameters, so its defaults do not matter either.
    ostrel::host::EffectInstance vst2 = testing_support::newEffect(binary.vst2Path);
    EXPECT_TRUE(vst2);
    reference::ParameterValues values = start;
    for (int32_t index = 0; index < 6; ++index) {
        vst2.setParameter(index, values[static_cast<size_t>(index)]);
    }
    // processReplacing is given pointers to non-const samples, so it gets copies; the caller's
    // content stays const and is still needed for the comparison.
    std::vector<float> vst2In0 = in0;
    std::vector<float> vst2In1 = in1;
    int32_t done = 0;
    // Runs the frames from done up to end through both sides with the values in force, then moves
    // done on. An end at or before done does nothing, which is what makes a late-delivered earlier
    // change apply where the call stands and keeps several changes at one frame from making empty
    // calls.
    auto piece = [&](int32_t end) {
        if (end <= done) {
            return;
        }
        // The same offset goes into the inputs and the outputs, so the pieces join into one
        // continuous result.
        const size_t at = static_cast<size_t>(done);
        reference::process(reference::coefficientsFor(values), in0.data() + at, in1.data() + at,
                           expected.reference0.data() + at, expected.reference1.data() + at,
                           end - done);
        float* inputs[2] = {vst2In0.data() + at, vst2In1.data() + at};
        float* outputs[2] = {expected.vst20.data() + at, expected.vst21.data() + at};
        vst2.processReplacing(inputs, outputs, end - done);
        done = end;
    };
    for (const Change& change : changes) {
        // The frames before the change must be run before the value is replaced, or they would
        // hear it too early. The comparison is unsigned and comes before the cast, so 0xFFFFFFFF
        // clamps to the frame count instead of turning negative.
        piece(change.time < static_cast<uint32_t>(frames) ? static_cast<int32_t>(change.time)
                                                          : frames);
        // CLAP declares 0 to 1: a value beyond arrives held to it.
        values[change.id] = processing::heldToRange(change.value);
        // The VST 2 module gets the value already held, the same one the reference uses, so the
        // two sides cannot differ in how they treat a value outside the range.
        vst2.setParameter(static_cast<int32_t>(change.id), values[change.id]);
    }
    // The rest after the last change; with no changes at all this is the whole call in one piece.
    piece(frames);
    expected.finalValues = values;
    return expected;
}

// The flag chooses processing in place (true) or into separate outputs (false).
class ClapEvents : public ::testing::TestWithParam<std::tuple<BinaryUnderTest, bool>> {};

// For each row of times one instance is kept running through all frame counts. Each call is
// compared with the reference's pieces, with the VST 2 module's pieces and with the final values,
// so one call with events must equal several calls without.
TEST_P(ClapEvents, ChangesApplyAtTheirFramesAsSeparateVst2Calls) {
    const BinaryUnderTest& binary = std::get<0>(GetParam());
    OSTREL_SKIP_UNAVAILABLE(binary);
    const bool inPlace = std::get<1>(GetParam());
    const reference::ParameterValues start = reference::factoryPrograms()[1].values;
    std::mt19937 random(41u);
    std::vector<int32_t> counts = sweptFrameCounts();
    // The longest calls add time, not cases.
    counts.erase(std::remove_if(counts.begin(), counts.end(), [](int32_t n) { return n > 5000; }),
                 counts.end());
    for (const TimeRow& row : timeRows()) {
        TestHost host;
        Plugin plugin(binary.path, host);
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin.run());
        for (int32_t frames : counts) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(frames) + " frames");
            // The changes of the preceding count are still in force, as the instance is reused, so
            // each call must first be brought back to the start values that expectedFor assumes.
            plugin.flushValues(valuesOf(start));
            const std::vector<Change> changes = row.changes(static_cast<uint32_t>(frames));
            const std::vector<float> in0 = processing::mixedContent(random, frames);
            const std::vector<float> in1 = processing::mixedContent(random, frames);
            const Expected expected = expectedFor(binary, start, changes, in0, in1);

            EventList events;
            for (const Change& change : changes) {
                // The raw value is sent, also when it is 1.5 or -0.25: holding it is left to the
                // plug-in.
                events.addValue(change.time, change.id, change.value);
            }
            GuardedChannel channel0(frames, 1);
            GuardedChannel channel1(frames, 1);
            GuardedChannel output0(frames, 3);
            GuardedChannel output1(frames, 3);
            channel0.fill(in0);
            channel1.fill(in1);
            // Filler with a different sign for each side, so a frame that is never written keeps a
            // value that stands out against the expected one.
            output0.fill(std::vector<float>(in0.size(), 9.0f));
            output1.fill(std::vector<float>(in0.size(), -9.0f));
            float* inputs[2] = {channel0.frames(), channel1.frames()};
            // In place, the outputs are the very memory of the inputs, and output0 and output1 go
            // unused.
            float* outputs[2] = {inPlace ? channel0.frames() : output0.frames(),
                                 inPlace ? channel1.frames() : output1.frames()};
            EXPECT_EQ(plugin.process(inputs, outputs, static_cast<uint32_t>(frames), &events),
                      CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
            const GuardedChannel& written0 = inPlace ? channel0 : output0;
            const GuardedChannel& written1 = inPlace ? channel1 : output1;
            EXPECT_TRUE(written0.guardsIntact("output 0"));
            EXPECT_TRUE(written1.guardsIntact("output 1"));
            // The input shown with a mismatch is in0, not channel0, which no longer holds it after
            // a call in place.
            EXPECT_TRUE(processing::sameBits("left", in0, expected.reference0, written0.values()));
            EXPECT_TRUE(processing::sameBits("right", in1, expected.reference1, written1.values()));
            EXPECT_TRUE(
                processing::sameBits("left, VST 2", in0, expected.vst20, written0.values()));
            EXPECT_TRUE(
                processing::sameBits("right, VST 2", in1, expected.vst21, written1.values()));
            // Only separate buffers can show that the inputs were left alone; in place they are
            // overwritten by design.
            if (!inPlace) {
                EXPECT_EQ(channel0.values().size(), in0.size());
                EXPECT_TRUE(processing::sameBits("input 0 kept", in0, in0, channel0.values()));
                EXPECT_TRUE(processing::sameBits("input 1 kept", in1, in1, channel1.values()));
            }
            // Every change is applied, also those at or past the end.
            for (clap_id id = 0; id < 6; ++id) {
                // Widening a float to double is exact, so the values can be compared for equality
                // without a tolerance.
                EXPECT_EQ(plugin.value(id), static_cast<double>(expected.finalValues[id]))
                    << "parameter " << id;
            }
            if (HasFailure()) {
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ClapEvents,
    ::testing::Combine(::testing::ValuesIn(kernelBinariesUnderTest()), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<BinaryUnderTest, bool>>& info) {
        return std::string(std::get<0>(info.param).kernel) +
               (std::get<1>(info.param) ? "_in_place" : "_separate");
    });

// The cases that do not depend on sweeping layouts or times; each runs once per binary.
class ClapProcess : public ::testing::TestWithParam<BinaryUnderTest> {};

// Runs frames of content through plugin with events; returns both outputs.
std::vector<std::vector<float>> run(const Plugin& plugin, const std::vector<float>& in0,
                                    const std::vector<float>& in1, const EventList& events) {
    // Fresh outputs for each call, apart from the inputs, so the same content can be run through a
    // second instance. The frame count comes from in0, so in1 must be as long.
    std::vector<float> out0(in0.size());
    std::vector<float> out1(in1.size());
    const float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    EXPECT_EQ(plugin.process(inputs, outputs, static_cast<uint32_t>(in0.size()), &events),
              CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    return {out0, out1};
}

// Two fresh instances, both at start, each process one call, with
// expectedEvents and with events: the outputs' bits and the values after
// must be the same.
void expectCallsAlike(const char* path, const reference::ParameterValues& start,
                      const std::vector<float>& in0, const std::vector<float>& in1,
                      EventList& expectedEvents, EventList& events) {
    TestHost host;
    Plugin expectedPlugin(path, host);
    Plugin plugin(path, host);
    // A failed ASSERT leaves only this function; the caller's loop goes on with its next row.
    ASSERT_TRUE(expectedPlugin && plugin);
    ASSERT_TRUE(expectedPlugin.run() && plugin.run());
    // Both instances get the same start by the same route, so the event lists are the only
    // difference between the two calls.
    expectedPlugin.flushValues(valuesOf(start));
    plugin.flushValues(valuesOf(start));
    const auto expected = run(expectedPlugin, in0, in1, expectedEvents);
    const auto actual = run(plugin, in0, in1, events);
    EXPECT_TRUE(processing::sameBits("left", in0, expected[0], actual[0]));
    EXPECT_TRUE(processing::sameBits("right", in1, expected[1], actual[1]));
    // Also catches a change that altered no sample. A NaN that had been stored would fail here
    // too, as NaN is not equal to anything.
    EXPECT_EQ(plugin.values(), expectedPlugin.values());
}

// Events of every other type and space, too short, for no parameter, with
// no value or a null entry: passed over, wherever they sit in the list and
// however the list packs them.
TEST_P(ClapProcess, OnlyParameterValuesCountPackedOrAligned) {
    std::mt19937 random(43u);
    const std::vector<float> in0 = processing::mixedContent(random, 37);
    const std::vector<float> in1 = processing::mixedContent(random, 37);
    const reference::ParameterValues start = reference::factoryPrograms()[2].values;
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "aligned");
        // Both lists are packed the same way and carry the same two real changes, parameter 0 to
        // 0.8 at frame 0 and parameter 5 to 0.3 at frame 9. Whatever else is in noisy must make no
        // difference, so both calls amount to 9 frames followed by 28.
        EventList clean(packed);
        EventList noisy(packed);
        noisy.addGesture(0, 0, true);  // 20 bytes: what follows sits on a 4-byte boundary
        noisy.addValue(0, 0, 0.8);
        clean.addValue(0, 0, 0.8);
        noisy.addModulation(2, 1, 0.5);
        noisy.addTransport(3);
        noisy.addNote(4, CLAP_EVENT_NOTE_ON);
        noisy.addNote(4, CLAP_EVENT_NOTE_OFF);
        noisy.addMidi(5);
        noisy.addNull();
        // These entries sit at frame 6, between the two real changes, so one that was wrongly
        // accepted would take effect while frames are still to be processed.
        noisy.addTruncatedValue(6, 2, 0.0);
        // The parameters are 0 to 5, so 7, 1000 and CLAP_INVALID_ID name none; used as an index
        // without a check, they would reach past the values.
        noisy.addValue(6, 7, 0.0);
        noisy.addValue(6, 1000, 0.0);
        noisy.addValue(6, CLAP_INVALID_ID, 0.0);
        // Every ordered comparison with NaN is false, so a check that only asks whether a value is
        // too low or too high lets it through; it has to be refused as such.
        noisy.addValue(6, 3, std::numeric_limits<double>::quiet_NaN());
        // A parameter value's layout in another space, and unknown core types.
        clap_event_param_value foreign{};
        // In order: size, time 7, space 1, type and flags. Type and size are those of a genuine
        // parameter value, so only the space tells that this is not one.
        foreign.header = {sizeof(foreign), 7, 1, CLAP_EVENT_PARAM_VALUE, 0};
        foreign.param_id = 4;
        foreign.value = 0.0;
        // Everything after the header, copied as raw bytes with its padding, so that the size in
        // the header stays true of the event that addRaw builds.
        std::vector<uint8_t> body(sizeof(foreign) - sizeof(clap_event_header));
        std::memcpy(body.data(),
                    reinterpret_cast<const uint8_t*>(&foreign) + sizeof(foreign.header),
                    body.size());
        noisy.addRaw(foreign.header, body);
        for (uint16_t type : {uint16_t{13}, uint16_t{200}, uint16_t{0xFFFF}}) {
            clap_event_header header = foreign.header;
            // Now the space is the core one and the size still fits, so the type alone must lead
            // to the event being passed over.
            header.space_id = CLAP_CORE_EVENT_SPACE_ID;
            header.type = type;
            noisy.addRaw(header, body);
        }
        noisy.addGesture(8, 0, false);
        noisy.addValue(9, 5, 0.3, 0);  // port index 0, as some hosts send: still global
        clean.addValue(9, 5, 0.3, 0);
        if (packed) {
            // Checks the test itself: the 20-byte gesture in front leaves the next event at 20 % 8
            // = 4. Without that, the packed round would not show that 8-byte fields off their
            // natural boundary are read correctly.
            EXPECT_EQ(noisy.offsetOf(1) % 8, 4u) << "the packed list puts an event off 8 bytes";
        }

        expectCallsAlike(GetParam().path, start, in0, in1, clean, noisy);
    }
}

// A list of one event, as most automated calls bring, that is no change:
// the call is shaped as one without events and no value moves.
TEST_P(ClapProcess, ALoneEventThatIsNoChangeChangesNothing) {
    std::mt19937 random(47u);
    const std::vector<float> in0 = processing::mixedContent(random, 40);
    const std::vector<float> in1 = processing::mixedContent(random, 40);
    const reference::ParameterValues start = reference::factoryPrograms()[1].values;
    // Each row puts a single event into an empty list. Those that carry a time use 9, well inside
    // the 40 frames, where a real change would take effect.
    const std::pair<const char*, std::function<void(EventList&)>> rows[] = {
        {"NaN value",
         [](EventList& e) { e.addValue(9, 3, std::numeric_limits<double>::quiet_NaN()); }},
        {"unknown ID", [](EventList& e) { e.addValue(9, 1000, 0.5); }},
        {"null entry", [](EventList& e) { e.addNull(); }},
        {"note", [](EventList& e) { e.addNote(9, CLAP_EVENT_NOTE_ON); }},
        {"too short", [](EventList& e) { e.addTruncatedValue(9, 2, 0.0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        EventList none(false);
        EventList one(false);
        row.second(one);
        expectCallsAlike(GetParam().path, start, in0, in1, none, one);
    }
}

// A list out of order: a change whose frame lies before the frame reached
// applies where the call stands.
TEST_P(ClapProcess, AnEarlierFrameAfterALaterOneAppliesWhereTheCallStands) {
    std::mt19937 random(47u);
    const std::vector<float> in0 = processing::mixedContent(random, 30);
    const std::vector<float> in1 = processing::mixedContent(random, 30);
    const reference::ParameterValues start = reference::factoryPrograms()[3].values;
    const std::vector<Change> delivered = {
        {20, 0, 0.9f}, {5, 1, 0.6f}, {25, 2, 0.4f}, {0, 3, 0.1f}};
    // What the call does with them: 5 and 0 apply at 20 and 25.
    const std::vector<Change> effective = {
        {20, 0, 0.9f}, {20, 1, 0.6f}, {25, 2, 0.4f}, {25, 3, 0.1f}};
    const Expected expected = expectedFor(GetParam(), start, effective, in0, in1);
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin && plugin.run());
    plugin.flushValues(valuesOf(start));
    EventList events(true);
    // The plug-in gets the list as delivered, with the times 20, 5, 25, 0 in that order.
    for (const Change& change : delivered) {
        events.addValue(change.time, change.id, change.value);
    }
    const auto actual = run(plugin, in0, in1, events);
    EXPECT_TRUE(processing::sameBits("left", in0, expected.reference0, actual[0]));
    EXPECT_TRUE(processing::sameBits("right", in1, expected.reference1, actual[1]));
    EXPECT_TRUE(processing::sameBits("left, VST 2", in0, expected.vst20, actual[0]));
}

// flush applies events without audio: inactive, and active but not
// processing; get_value shows them and the next call hears them.
TEST_P(ClapProcess, FlushAppliesEventsWithoutAudio) {
    std::mt19937 random(53u);
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(state == 0 ? "inactive" : "active, not processing");
        TestHost host;
        Plugin plugin(GetParam().path, host);
        ASSERT_TRUE(plugin);
        if (state == 1) {
            ASSERT_TRUE(plugin.activate());
        }
        const reference::ParameterValues values = {0.7f, 0.2f, 0.9f, 0.15f, 0.6f, 0.45f};
        EventList events(true);
        // A transport event and the gestures stand among the values, so flush too must pass over
        // what is not a value and carry on with the list.
        events.addTransport(0);
        for (clap_id id = 0; id < 6; ++id) {
            events.addGesture(id, id, true);
            // Times do not matter without audio, however large.
            events.addValue(id * 1000u + 1u, id, values[id]);
        }
        plugin.flush(events);
        for (clap_id id = 0; id < 6; ++id) {
            EXPECT_EQ(plugin.value(id), static_cast<double>(values[id])) << id;
        }
        // Activation comes after the flush in this state, so the values must survive it to be
        // heard in the call below.
        if (state == 0) {
            ASSERT_TRUE(plugin.activate());
        }
        ASSERT_TRUE(plugin.startProcessing());
        const std::vector<float> content0 = processing::mixedContent(random, 27);
        const std::vector<float> content1 = processing::mixedContent(random, 27);
        // get_value alone could report values that processing does not use yet; the bits prove
        // that the coefficients followed as well.
        expectProcessLikeReference(plugin, values, processing::allLayouts()[0], content0, content1);
        // A flush with no list, or an empty one, changes nothing.
        plugin.raw();
        EventList empty;
        plugin.flush(empty);
        EXPECT_EQ(plugin.value(2), static_cast<double>(values[2]));
    }
}

// A call without usable audio still applies its events and touches nothing.
TEST_P(ClapProcess, ACallWithoutAudioAppliesItsEvents) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin && plugin.run());
    EventList events;
    // 0.125, like 0.25 below, is exact in binary, so it comes back equal even if it was kept as a
    // float.
    events.addValue(3, 4, 0.125);
    clap_process call{};
    call.steady_time = 0;
    // 16 frames are announced while the zeroed call has no audio ports at all, so the frame count
    // must not be relied on by itself.
    call.frames_count = 16;
    call.in_events = events.list();
    OutputEvents out;
    call.out_events = out.list();
    EXPECT_EQ(plugin.raw()->process(plugin.raw(), &call), CLAP_PROCESS_ERROR);
    EXPECT_EQ(plugin.value(4), 0.125);
    // A channel missing in a port: the same.
    std::vector<float> samples(16, 0.5f);
    float* channels[2] = {samples.data(), nullptr};
    // Two channels are declared but the second pointer is null. The same buffer serves as input
    // and output.
    clap_audio_buffer buffer{channels, nullptr, 2, 0, 0};
    call.audio_inputs = &buffer;
    call.audio_outputs = &buffer;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    // The list that in_events points to now holds both changes, 0.125 at frame 3 and then 0.25 at
    // frame 0. The one delivered last wins although its time is earlier.
    events.addValue(0, 4, 0.25);
    EXPECT_EQ(plugin.raw()->process(plugin.raw(), &call), CLAP_PROCESS_ERROR);
    EXPECT_EQ(plugin.value(4), 0.25);
    // The first channel is usable, yet it must not be written either when the second is missing.
    EXPECT_EQ(samples, std::vector<float>(16, 0.5f));
    // No events list at all: nothing breaks.
    float* both[2] = {samples.data(), samples.data() + 8};
    buffer.data32 = both;
    call.frames_count = 8;
    call.in_events = nullptr;
    EXPECT_EQ(plugin.raw()->process(plugin.raw(), &call), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    EXPECT_EQ(plugin.raw()->process(plugin.raw(), nullptr), CLAP_PROCESS_ERROR);
}

// Any sample rate and any block range; the bits do not depend on them, nor
// on stop, reset and start between calls.
TEST_P(ClapProcess, ActivationAtAnyRateAndRangeGivesTheSameBits) {
    struct Row {
        double rate;
        uint32_t minFrames, maxFrames;
    };
    // The rows reach from a block of exactly one frame to the largest int32_t as maximum, and
    // include ranges whose minimum equals their maximum.
    const Row rows[] = {{1.0, 1, 1},
                        {8000.0, 1, 64},
                        {44100.0, 32, 4096},
                        {48000.0, 4096, 4096},
                        {192000.0, 1, 2147483647u},
                        {768000.0, 512, 512},
                        {1.0e9, 1, 8}};
    std::mt19937 random(59u);
    const reference::ParameterValues values = reference::factoryPrograms()[1].values;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, " + std::to_string(row.minFrames) + " to " +
                     std::to_string(row.maxFrames));
        TestHost host;
        Plugin plugin(GetParam().path, host);
        ASSERT_TRUE(plugin);
        plugin.flushValues(valuesOf(values));
        // The values are flushed once, before the first activation, so the second cycle also
        // proves that they outlast deactivation.
        for (int cycle = 0; cycle < 2; ++cycle) {
            ASSERT_TRUE(plugin.activate(row.rate, row.minFrames, row.maxFrames));
            ASSERT_TRUE(plugin.startProcessing());
            // Keeps the call within the maximum just declared: 1 frame for the first row, 8 for
            // the last, 21 for the others.
            const int32_t frames = static_cast<int32_t>(std::min<uint32_t>(row.maxFrames, 21));
            const std::vector<float> content0 = processing::mixedContent(random, frames);
            const std::vector<float> content1 = processing::mixedContent(random, frames);
            expectProcessLikeReference(plugin, values, processing::allLayouts()[4], content0,
                                       content1);
            plugin.stopProcessing();
            // Called while active but not processing. The comparison after it uses the same values
            // and content, so a reset that put the parameters back to defaults would fail.
            plugin.raw()->reset(plugin.raw());
            ASSERT_TRUE(plugin.startProcessing());
            expectProcessLikeReference(plugin, values, processing::allLayouts()[0], content0,
                                       content1);
            plugin.stopProcessing();
            // Must come before the next cycle, which activates the same instance again.
            plugin.deactivate();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapProcess, ::testing::ValuesIn(binariesUnderTest()),
                         kernelName);

}  // namespace
