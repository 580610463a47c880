// The CLAP file as a host's scanner meets it: the entry and its version, the
// factories it answers, the one descriptor, creation and the host version
// rule, the extensions, the audio ports and the parameters. Every structure
// the plug-in fills arrives uncleared, as some hosts hand it over.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/clap_harness.h"
#include "tests/reference/ShapingReference.h"

namespace {

using namespace clap_testing;

// Has no skip step in SetUp, unlike the fixture of the conventions tests. An entry or a factory
// that comes back null fails the first assertion of the test that asked for it.
class ClapEntry : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(ClapEntry, EntryTargetsClap1_2AndSurvivesRepeatedInit) {
    const clap_plugin_entry* entry = entryOf(GetParam().path);
    ASSERT_NE(entry, nullptr);
    // The version is written out as numbers, not taken from the CLAP headers, so building against
    // other headers shows up here.
    EXPECT_EQ(entry->clap_version.major, 1u);
    EXPECT_EQ(entry->clap_version.minor, 2u);
    EXPECT_EQ(entry->clap_version.revision, 10u);
    // These are function pointers in a table the binary exports, so each is checked before
    // anything is called through it.
    ASSERT_NE(entry->init, nullptr);
    ASSERT_NE(entry->deinit, nullptr);
    ASSERT_NE(entry->get_factory, nullptr);
    // Wrappers and hosts may call init more than once before deinit.
    for (int round = 0; round < 3; ++round) {
        // Initialisation has to be counted: with the harness's own call the count goes from 1 to 4
        // here and back to 1 in the loop below. If the first deinit tore everything down, the
        // factory request at the end would fail.
        EXPECT_TRUE(entry->init(GetParam().path));
    }
    for (int round = 0; round < 3; ++round) {
        entry->deinit();
    }
    // Still initialised once (by the harness): the factory still works.
    EXPECT_NE(pluginFactoryOf(GetParam().path), nullptr);
}

TEST_P(ClapEntry, FactoriesAreFoundByContentAndOthersAreRefused) {
    const clap_plugin_entry* entry = entryOf(GetParam().path);
    ASSERT_NE(entry, nullptr);
    // Copies, at addresses of their own: IDs are compared by content.
    const std::string plugin = "clap.plugin-factory";
    const std::string discovery = "clap.preset-discovery-factory/2";
    const std::string discoveryCompat = "clap.preset-discovery-factory/draft-2";
    const void* pluginFactory = entry->get_factory(plugin.c_str());
    EXPECT_NE(pluginFactory, nullptr);
    const void* discoveryFactory = entry->get_factory(discovery.c_str());
    EXPECT_NE(discoveryFactory, nullptr);
    // The draft name must lead to the very same table as the final one, not to a second copy.
    EXPECT_EQ(entry->get_factory(discoveryCompat.c_str()), discoveryFactory);
    EXPECT_NE(discoveryFactory, pluginFactory);
    // Near misses on either side: a suffix too many, capitals, a name cut short, and factories
    // CLAP knows but this binary does not offer. Comparing only a prefix, or ignoring case, would
    // let some of them through.
    for (const char* id : {"", "clap.plugin-factory/2", "CLAP.PLUGIN-FACTORY", "clap.plugin",
                           "clap.preset-discovery-factory", "clap.plugin-invalidation-factory/1",
                           "clap.plugin-state-converter-factory/1"}) {
        EXPECT_EQ(entry->get_factory(id), nullptr) << id;
    }
    // A null id has to be turned away before it is compared as a string.
    EXPECT_EQ(entry->get_factory(nullptr), nullptr);
}

TEST_P(ClapEntry, OneDescriptorWithTheIdentity) {
    const clap_plugin_factory* factory = pluginFactoryOf(GetParam().path);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->get_plugin_count(factory), 1u);
    const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->clap_version.major, 1u);
    EXPECT_EQ(descriptor->clap_version.minor, 2u);
    EXPECT_EQ(descriptor->clap_version.revision, 10u);
    EXPECT_STREQ(descriptor->id, "net.tarnwick.ostrel");
    EXPECT_STREQ(descriptor->name, "Ostrel (Optimized)");
    EXPECT_STREQ(descriptor->vendor, "Tarnwick");
    EXPECT_STREQ(descriptor->version, "1.0.0");
    // Optional texts are there, empty or not: some hosts read them unchecked.
    for (const char* text : {descriptor->url, descriptor->manual_url, descriptor->support_url,
                             descriptor->description}) {
        EXPECT_NE(text, nullptr);
    }
    ASSERT_NE(descriptor->features, nullptr);
    std::vector<std::string> features;
    for (const char* const* feature = descriptor->features; *feature != nullptr; ++feature) {
        features.push_back(*feature);
        // Stops the walk at 16 entries, so a list without its closing null fails with a message
        // instead of running on through memory.
        ASSERT_LT(features.size(), 16u) << "no terminating null";
    }
    // The order counts as well, since the two vectors are compared element by element.
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "distortion", "stereo"}));
    // Beyond the first index past the end, the large values catch a signed comparison: as a 32-bit
    // int 0xFFFFFFFF is -1, which would pass a test for less than 1.
    for (uint32_t index : {1u, 2u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(factory->get_plugin_descriptor(factory, index), nullptr) << index;
    }
    // The same pointer again, so a host may keep the descriptor between calls.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), descriptor);
}

TEST_P(ClapEntry, CreationFollowsTheIdAndTheHostVersion) {
    const clap_plugin_factory* factory = pluginFactoryOf(GetParam().path);
    ASSERT_NE(factory, nullptr);
    const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
    struct Row {
        const char* name;
        // The version the host claims to have. The rows accept any major version from 1 upwards
        // whatever the minor is, so 1.99.0 and 2.0.0 pass while 0.26.0 does not.
        clap_version version;
        const char* id;
        bool created;
    };
    const Row rows[] = {
        {"1.2.10", {1, 2, 10}, "net.tarnwick.ostrel", true},
        {"1.0.0", {1, 0, 0}, "net.tarnwick.ostrel", true},
        {"1.99.0", {1, 99, 0}, "net.tarnwick.ostrel", true},
        {"2.0.0, no upper bound", {2, 0, 0}, "net.tarnwick.ostrel", true},
        {"0.26.0, a pre-release", {0, 26, 0}, "net.tarnwick.ostrel", false},
        {"0.0.0", {0, 0, 0}, "net.tarnwick.ostrel", false},
        {"another id", {1, 2, 10}, "net.tarnwick.ostrel2", false},
        {"an empty id", {1, 2, 10}, "", false},
        {"a null id", {1, 2, 10}, nullptr, false},
        {"the id in capitals", {1, 2, 10}, "NET.TARNWICK.OSTREL", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new host for each row, so that its count of calls starts from zero.
        TestHost host;
        // Must be set before create_plugin, which decides by it.
        host.raw().clap_version = row.version;
        // Works on the raw pointer without the Plugin wrapper, to look at the moment between
        // creation and init. Whatever is created here must therefore be destroyed by hand below.
        const clap_plugin* plugin = factory->create_plugin(factory, host.host(), row.id);
        EXPECT_EQ(plugin != nullptr, row.created);
        // Nothing of the host may be called before the plug-in's init.
        EXPECT_EQ(host.callsOfAnyKind(), 0);
        if (plugin != nullptr) {
            // The instance has to point to the factory's own descriptor, not to a copy with the
            // same texts.
            EXPECT_EQ(plugin->desc, descriptor);
            EXPECT_TRUE(plugin->init(plugin));
            plugin->destroy(plugin);
        }
    }
    // Without a host there is no version to judge, so even the right id gives nothing.
    EXPECT_EQ(factory->create_plugin(factory, nullptr, "net.tarnwick.ostrel"), nullptr);
}

// The list has eleven names for eight tables, because three of them are draft names. The pointer
// comparisons further down tie each of those to its final name.
TEST_P(ClapEntry, ExtensionsAreTheEightTablesAndNothingElse) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const clap_plugin* raw = plugin.raw();
    for (const char* id :
         {"clap.audio-ports", "clap.params", "clap.state", "clap.tail", "clap.preset-load/2",
          "clap.preset-load.draft/2", "clap.audio-ports-config", "clap.audio-ports-config-info/1",
          "clap.audio-ports-config-info/draft-0", "clap.configurable-audio-ports/1",
          "clap.configurable-audio-ports.draft1"}) {
        // A copy has an address of its own, so a plug-in that compared pointers instead of text
        // would fail.
        const std::string copy = id;
        EXPECT_NE(raw->get_extension(raw, copy.c_str()), nullptr) << id;
    }
    EXPECT_EQ(raw->get_extension(raw, "clap.preset-load/2"),
              raw->get_extension(raw, "clap.preset-load.draft/2"));
    EXPECT_EQ(raw->get_extension(raw, "clap.audio-ports-config-info/1"),
              raw->get_extension(raw, "clap.audio-ports-config-info/draft-0"));
    EXPECT_EQ(raw->get_extension(raw, "clap.configurable-audio-ports/1"),
              raw->get_extension(raw, "clap.configurable-audio-ports.draft1"));
    // Some are extensions this plug-in does not offer; others differ from an offered name by a
    // little, such as a trailing space, an added ".x" or another version number.
    for (const char* id : {"clap.gui", "clap.note-ports", "clap.latency", "clap.render",
                           "clap.state-context/2", "clap.voice-info", "clap.params.x", "",
                           "clap.audio-ports ", "clap.audio-ports-config-info/2"}) {
        EXPECT_EQ(raw->get_extension(raw, id), nullptr) << id;
    }
    EXPECT_EQ(raw->get_extension(raw, nullptr), nullptr);
    const auto* tail = plugin.extension<clap_plugin_tail>(CLAP_EXT_TAIL);
    ASSERT_NE(tail, nullptr);
    // No tail: the sound ends with the input. The answer must be the same before and after the
    // plug-in is running.
    EXPECT_EQ(tail->get(raw), 0u);
    ASSERT_TRUE(plugin.run());
    EXPECT_EQ(tail->get(raw), 0u);
}

// One stereo main input and one stereo main output, a pair that may share
// buffers; the same while active.
TEST_P(ClapEntry, AudioPortsAreOneStereoPairInPlace) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const clap_plugin_audio_ports* ports = plugin.audioPorts();
    ASSERT_NE(ports, nullptr);
    // The inactive pass has to come first, because the second one activates the plug-in and
    // nothing in the loop turns it off again.
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        if (active) {
            ASSERT_TRUE(plugin.activate(48000.0, 32, 4096));
        }
        for (bool input : {true, false}) {
            SCOPED_TRACE(input ? "input" : "output");
            EXPECT_EQ(ports->count(plugin.raw(), input), 1u);
            clap_audio_port_info info;
            std::memset(&info, 0xCD, sizeof(info));
            ASSERT_TRUE(ports->get(plugin.raw(), 0, input, &info));
            EXPECT_EQ(info.id, 0u);
            // Looks for the closing null within the array first. Only then is strlen allowed,
            // since on an unterminated name it would read past the end.
            const void* end = std::memchr(info.name, 0, sizeof(info.name));
            ASSERT_NE(end, nullptr) << "name unterminated";
            EXPECT_GT(std::strlen(info.name), 0u);
            EXPECT_EQ(info.flags, CLAP_AUDIO_PORT_IS_MAIN);
            EXPECT_EQ(info.channel_count, 2u);
            EXPECT_STREQ(info.port_type, "stereo");
            EXPECT_EQ(info.in_place_pair, 0u);
            // Only index 0 exists in either direction. The request has to be refused by its return
            // value, as info still holds the good answer from before.
            for (uint32_t index : {1u, 2u, 0xFFFFFFFFu}) {
                EXPECT_FALSE(ports->get(plugin.raw(), index, input, &info)) << index;
            }
        }
    }
}

// The six parameters: fixed IDs 0 to 5, the names hosts show, range 0 to 1,
// program 0's values as defaults, automatable and nothing more; then the
// bypass, ID 6, a stepped switch that starts off.
TEST_P(ClapEntry, SixParametersAndTheBypassWithTheirNamesRangesAndDefaults) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const clap_plugin_params* params = plugin.params();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->count(plugin.raw()), 7u);
    const char* const names[] = {"GainIn", "Shape1", "Shape2", "Shape1/2", "Wet", "GainOut"};
    // The expected defaults come from the reference programs, so the plug-in's defaults and
    // program 0 cannot drift apart unnoticed.
    const reference::ParameterValues& defaults = reference::factoryPrograms()[0].values;
    for (uint32_t index = 0; index < 6; ++index) {
        SCOPED_TRACE(names[index]);
        clap_param_info info;
        std::memset(&info, 0xCD, sizeof(info));
        ASSERT_TRUE(params->get_info(plugin.raw(), index, &info));
        // The id equals the index here, and saved automation depends on the id. Reordering the
        // parameters would fail on this line or on the names.
        EXPECT_EQ(info.id, index);
        EXPECT_EQ(info.flags, CLAP_PARAM_IS_AUTOMATABLE);
        // A null cookie tells the host that there is no shortcut to pass along, so events find
        // their parameter by id.
        EXPECT_EQ(info.cookie, nullptr);
        ASSERT_NE(std::memchr(info.name, 0, sizeof(info.name)), nullptr);
        EXPECT_STREQ(info.name, names[index]);
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        // The program values are widened to double before comparing. A float such as 0.1f is not
        // 0.1 once widened, so a default written as a double literal could fail.
        EXPECT_EQ(info.default_value, static_cast<double>(defaults[index]));
        // A new instance already holds its defaults, with no program loaded and no event sent.
        EXPECT_EQ(plugin.value(index), static_cast<double>(defaults[index]));
    }
    clap_param_info info;
    std::memset(&info, 0xCD, sizeof(info));
    ASSERT_TRUE(params->get_info(plugin.raw(), 6, &info));
    EXPECT_EQ(info.id, 6u);
    // Compared as a whole, so a missing flag fails, and so does an extra one.
    EXPECT_EQ(info.flags, CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE);
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_STREQ(info.name, "Bypass");
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.min_value, 0.0);
    EXPECT_EQ(info.max_value, 1.0);
    EXPECT_EQ(info.default_value, 0.0);
    EXPECT_EQ(plugin.value(6), 0.0);
    // Seven parameters make index 7 the first to be refused.
    for (uint32_t index : {7u, 8u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(params->get_info(plugin.raw(), index, &info)) << index;
    }
    // A marker value: after three refused requests it must still be 42, so get_value may not write
    // anything for an id it does not know.
    double value = 42.0;
    for (clap_id id : {7u, 100u, CLAP_INVALID_ID}) {
        EXPECT_FALSE(params->get_value(plugin.raw(), id, &value)) << id;
    }
    EXPECT_EQ(value, 42.0);
}

// A scanner's round: the same answers before, during and after activation,
// with a host that has no extension at all.
TEST_P(ClapEntry, AScannerWithoutHostExtensionsGetsTheSameAnswers) {
    TestHost host;
    host.offersParams = false;
    host.offersPresetLoad = false;
    host.offersThreadCheck = false;
    // Replaces the harness's lookup altogether, so the plug-in gets null for any extension it asks
    // about. This has to happen before the Plugin is made, as a plug-in may look up host
    // extensions from its init on.
    host.raw().get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; };
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const clap_plugin_params* params = plugin.params();
    ASSERT_NE(params, nullptr);
    // Round 0 asks while inactive and round 1 while active, on the same instance.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            ASSERT_TRUE(plugin.activate(48000.0, 32, 4096));
        }
        EXPECT_EQ(plugin.audioPorts()->count(plugin.raw(), true), 1u);
        EXPECT_EQ(params->count(plugin.raw()), 7u);
        clap_param_info info;
        EXPECT_TRUE(params->get_info(plugin.raw(), 5, &info));
        EXPECT_STREQ(info.name, "GainOut");
    }
}

// Takes its binaries from binariesUnderTest(), a different list from the one the conventions tests
// use.
INSTANTIATE_TEST_SUITE_P(Kernels, ClapEntry, ::testing::ValuesIn(binariesUnderTest()), kernelName);

}  // namespace
