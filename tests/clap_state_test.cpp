// The state extension: the blob saved through a stream that takes few bytes
// at a time and loaded through one that gives few, on a fresh instance, with
// the values, the program and the output restored; a table of bad blobs and
// failing streams, each refused with nothing changed.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/clap_harness.h"
#include "tests/processing_harness.h"

namespace {

using namespace clap_testing;

class ClapState : public ::testing::TestWithParam<BinaryUnderTest> {};

uint32_t littleEndianWord(const std::vector<uint8_t>& blob, size_t at) {
    return static_cast<uint32_t>(blob[at]) | static_cast<uint32_t>(blob[at + 1]) << 8 |
           static_cast<uint32_t>(blob[at + 2]) << 16 | static_cast<uint32_t>(blob[at + 3]) << 24;
}

void putWord(std::vector<uint8_t>& blob, size_t at, uint32_t word) {
    for (size_t byte = 0; byte < 4; ++byte) {
        blob[at + byte] = static_cast<uint8_t>(word >> (8 * byte));
    }
}

const reference::ParameterValues kValues = {0.8125f, 0.3f, 0.65f, 0.2f, 0.95f, 0.4f};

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
    ASSERT_TRUE(target && target.run());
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

struct BadBlob {
    const char* name;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> make;
    int failAfter;  // reads that succeed before the stream fails; -1: never
};

TEST_P(ClapState, BadBlobsAreRefusedAndChangeNothing) {
    TestHost host;
    Plugin donor(GetParam().path, host);
    ASSERT_TRUE(donor);
    donor.flushValues({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    const std::vector<uint8_t> good = donor.saveState();
    ASSERT_EQ(good.size(), 136u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<BadBlob> rows = {
        {"empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; }, -1},
        {"one byte", [](std::vector<uint8_t>) { return std::vector<uint8_t>{'O'}; }, -1},
        {"the magic alone",
         [](std::vector<uint8_t> b) { return std::vector<uint8_t>(b.begin(), b.begin() + 4); }, -1},
        {"one byte short",
         [](std::vector<uint8_t> b) {
             b.pop_back();
             return b;
         },
         -1},
        {"one byte more",
         [](std::vector<uint8_t> b) {
             b.push_back(0);
             return b;
         },
         -1},
        {"twice the blob",
         [](std::vector<uint8_t> b) {
             b.insert(b.end(), b.begin(), b.end());
             return b;
         },
         -1},
        {"another magic",
         [](std::vector<uint8_t> b) {
             b[3] = 'X';
             return b;
         },
         -1},
        {"version 0",
         [](std::vector<uint8_t> b) {
             putWord(b, 4, 0);
             return b;
         },
         -1},
        {"version 3",
         [](std::vector<uint8_t> b) {
             putWord(b, 4, 3);
             return b;
         },
         -1},
        {"version 1 with the flags of version 2",
         [](std::vector<uint8_t> b) {
             putWord(b, 4, 1);
             return b;
         },
         -1},
        {"version 2 without its flags",
         [](std::vector<uint8_t> b) {
             b.resize(132);
             return b;
         },
         -1},
        {"a flag this version does not know",
         [](std::vector<uint8_t> b) {
             putWord(b, 132, 2);
             return b;
         },
         -1},
        {"version big-endian 1",
         [](std::vector<uint8_t> b) {
             putWord(b, 4, 0x01000000u);
             return b;
         },
         -1},
        {"a NaN value",
         [nan](std::vector<uint8_t> b) {
             putWord(b, 8 + 4 * 3, reference::bitsOf(nan));
             return b;
         },
         -1},
        {"plus infinity",
         [](std::vector<uint8_t> b) {
             putWord(b, 8 + 4 * 5, 0x7F800000u);
             return b;
         },
         -1},
        {"minus infinity",
         [](std::vector<uint8_t> b) {
             putWord(b, 8 + 4 * 0, 0xFF800000u);
             return b;
         },
         -1},
        {"program 4",
         [](std::vector<uint8_t> b) {
             putWord(b, 32, 4);
             return b;
         },
         -1},
        {"program -1",
         [](std::vector<uint8_t> b) {
             putWord(b, 32, 0xFFFFFFFFu);
             return b;
         },
         -1},
        {"a name without its NUL",
         [](std::vector<uint8_t> b) {
             std::memset(b.data() + 36 + 24, 'A', 24);
             return b;
         },
         -1},
        {"all zeros", [](std::vector<uint8_t> b) { return std::vector<uint8_t>(b.size(), 0); }, -1},
        {"a stream that fails at once", [](std::vector<uint8_t> b) { return b; }, 0},
        {"a stream that fails midway", [](std::vector<uint8_t> b) { return b; }, 3},
    };
    for (const BadBlob& row : rows) {
        SCOPED_TRACE(row.name);
        Plugin plugin(GetParam().path, host);
        ASSERT_TRUE(plugin);
        const auto* presets = plugin.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
        ASSERT_TRUE(presets->from_location(plugin.raw(), 1, nullptr, "3"));
        plugin.flushValues({0.9f, 0.8f, 0.7f, 0.6f, 0.55f, 0.45f});
        const std::vector<double> valuesBefore = plugin.values();
        const std::vector<uint8_t> stateBefore = plugin.saveState();
        MemoryInputStream in(row.make(good), 10, row.failAfter);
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
    const Row rows[] = {{"error at once", UINT64_MAX, 0, false},
                        {"error midway", 10, 3, false},
                        {"nothing taken at once", UINT64_MAX, 0, true},
                        {"nothing taken midway", 7, 5, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryOutputStream out(row.chunk, row.failAfter, row.zero);
        EXPECT_FALSE(plugin.state()->save(plugin.raw(), out.stream()));
        EXPECT_LE(out.calls, row.failAfter + 1) << "kept writing after a failure";
    }
    EXPECT_FALSE(plugin.state()->save(plugin.raw(), nullptr));
    EXPECT_FALSE(plugin.state()->load(plugin.raw(), nullptr));
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapState, ::testing::ValuesIn(binariesUnderTest()), kernelName);

}  // namespace
