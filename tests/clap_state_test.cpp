// The state extension: the blob saved through a stream that takes few bytes
// at a time and loaded through one that gives few, on a fresh instance, with
// the values, the program and the output restored; a table of bad blobs and
// failing streams, each refused with nothing changed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/clap_harness.h"
#include "tests/processing_harness.h"
#include "tests/support/BadStates.h"

namespace {

using namespace clap_testing;

class ClapState : public ::testing::TestWithParam<BinaryUnderTest> {};

// Assembles the word byte by byte, so the result is the same on a host of either byte order. The
// bytes 02 00 00 00 give 2. There is no bounds check: at + 3 must lie inside the blob.
uint32_t littleEndianWord(const std::vector<uint8_t>& blob, size_t at) {
    return static_cast<uint32_t>(blob[at]) | static_cast<uint32_t>(blob[at + 1]) << 8 |
           static_cast<uint32_t>(blob[at + 2]) << 16 | static_cast<uint32_t>(blob[at + 3]) << 24;
}

// Six different values, so that two parameters restored in each other's place would show.
const reference::ParameterValues kValues = {0.8125f, 0.3f, 0.65f, 0.2f, 0.95f, 0.4f};

// The flush must leave the program number alone: the round trip expects 2 at offset 32 next to
// values that were set after the preset load.
void setUp(const Plugin& plugin) {
    // Program 2 through preset load, then values of our own on top.
    const auto* presets = plugin.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(presets->from_location(plugin.raw(), 1, nullptr, "2"));
    plugin.flushValues(std::vector<float>(kValues.begin(), kValues.end()));
}

TEST_P(ClapState, RoundTripThroughShortWritesAndReads) {
    TestHost host;
    Plugin source(GetParam().path, host);
    ASSERT_TRUE(source);
    setUp(source);
    for (uint64_t chunk : {uint64_t{1}, uint64_t{3}, uint64_t{64}, UINT64_MAX}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        MemoryOutputStream out(chunk);
        ASSERT_TRUE(source.state()->save(source.raw(), out.stream()));
        const std::vector<uint8_t> blob = out.bytes;
        // The model's blob: magic, version 2, the six values little-endian,
        // ..., the flags (not bypassed).
        ASSERT_EQ(blob.size(), 136u);
        EXPECT_EQ(std::string(blob.begin(), blob.begin() + 4), "OSTR");
        EXPECT_EQ(littleEndianWord(blob, 4), 2u);
        EXPECT_EQ(littleEndianWord(blob, 132), 0u);
        for (size_t index = 0; index < 6; ++index) {
            EXPECT_EQ(littleEndianWord(blob, 8 + 4 * index), reference::bitsOf(kValues[index]));
        }
        EXPECT_EQ(littleEndianWord(blob, 32), 2u) << "the current program";

        Plugin restored(GetParam().path, host);
        ASSERT_TRUE(restored);
        ASSERT_TRUE(restored.loadState(blob, chunk));
        for (clap_id id = 0; id < 6; ++id) {
            EXPECT_EQ(restored.value(id), static_cast<double>(kValues[id])) << id;
        }
        EXPECT_EQ(restored.saveState(), blob);
        ASSERT_TRUE(restored.run());
        std::mt19937 random(61u);
        const std::vector<float> content0 = processing::mixedContent(random, 29);
        const std::vector<float> content1 = processing::mixedContent(random, 29);
        processing::expectCallLikeReference(
            [&restored](float** inputs, float** outputs, int32_t frames) {
                restored.process(inputs, outputs, static_cast<uint32_t>(frames));
            },
            reference::coefficientsFor(kValues), processing::allLayouts()[0], content0, content1);
    }
}

// A load while active and processing, as a host restoring a project does.
TEST_P(ClapState, LoadWhileProcessingTakesEffectInTheNextCall) {
    TestHost host;
    Plugin source(GetParam().path, host);
    ASSERT_TRUE(source);
    setUp(source);
    const std::vector<uint8_t> blob = source.saveState();
    Plugin target(GetParam().path, host);
    // The target has to be running before the load. Loading first would only repeat the case of
    // the round trip.
    ASSERT_TRUE(target && target.run());
    // Pieces of 5 bytes leave a short last one: 26 times 5 is 130, then 2.
    ASSERT_TRUE(target.loadState(blob, 5));
    std::mt19937 random(67u);
    const std::vector<float> content0 = processing::mixedContent(random, 24);
    const std::vector<float> content1 = processing::mixedContent(random, 24);
    processing::expectCallLikeReference(
        [&target](float** inputs, float** outputs, int32_t frames) {
            target.process(inputs, outputs, static_cast<uint32_t>(frames));
        },
        reference::coefficientsFor(kValues), processing::allLayouts()[4], content0, content1);
}

TEST_P(ClapState, BadBlobsAreRefusedAndChangeNothing) {
    TestHost host;
    Plugin donor(GetParam().path, host);
    ASSERT_TRUE(donor);
    donor.flushValues({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    const std::vector<uint8_t> good = donor.saveState();
    ASSERT_EQ(good.size(), testing_support::kStateSizeOfThisVersion);
    // The stream holds the blob alone, so what follows a record is refused
    // with it; and a good blob through a stream that fails is refused too.
    struct Row {
        std::string name;
        std::vector<uint8_t> bytes;
        int failAfter;  // reads that succeed before the stream fails; -1: never
    };
    std::vector<Row> rows;
    for (testing_support::BadState& bad : testing_support::badStates(good)) {
        rows.push_back({std::move(bad.name), std::move(bad.bytes), -1});
    }
    rows.push_back({"a stream that fails at once", good, 0});
    rows.push_back({"a stream that fails midway", good, 3});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Plugin plugin(GetParam().path, host);
        ASSERT_TRUE(plugin);
        const auto* presets = plugin.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
        ASSERT_TRUE(presets->from_location(plugin.raw(), 1, nullptr, "3"));
        plugin.flushValues({0.9f, 0.8f, 0.7f, 0.6f, 0.55f, 0.45f});
        const std::vector<double> valuesBefore = plugin.values();
        const std::vector<uint8_t> stateBefore = plugin.saveState();
        MemoryInputStream in(row.bytes, 10, row.failAfter);
        EXPECT_FALSE(plugin.state()->load(plugin.raw(), in.stream()));
        EXPECT_EQ(plugin.values(), valuesBefore);
        EXPECT_EQ(plugin.saveState(), stateBefore);
    }
    // The good blob itself loads, so the rows fail for their fault alone.
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    MemoryInputStream in(good, 10);
    EXPECT_TRUE(plugin.state()->load(plugin.raw(), in.stream()));
    EXPECT_FLOAT_EQ(static_cast<float>(plugin.value(5)), 0.6f);
}

TEST_P(ClapState, SaveFailsWhenTheStreamFails) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    struct Row {
        const char* name;
        uint64_t chunk;
        int failAfter;
        bool zero;
    };
    // The midway rows let some of the 132 bytes through first: 3 pieces of 10, or 5 pieces of 7. A
    // stream that takes nothing reports no error, and a writer that simply tried again would never
    // end.
    const Row rows[] = {{"error at once", UINT64_MAX, 0, false},
                        {"error midway", 10, 3, false},
                        {"nothing taken at once", UINT64_MAX, 0, true},
                        {"nothing taken midway", 7, 5, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryOutputStream out(row.chunk, row.failAfter, row.zero);
        EXPECT_FALSE(plugin.state()->save(plugin.raw(), out.stream()));
        // Allows the calls that succeed and the one that fails: with failAfter 3, at most 4.
        EXPECT_LE(out.calls, row.failAfter + 1) << "kept writing after a failure";
    }
    EXPECT_FALSE(plugin.state()->save(plugin.raw(), nullptr));
    EXPECT_FALSE(plugin.state()->load(plugin.raw(), nullptr));
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapState, ::testing::ValuesIn(binariesUnderTest()), kernelName);

}  // namespace
