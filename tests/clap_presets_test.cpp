// The four factory programs as a preset-indexing host reaches them: the
// discovery factory, its provider's one location inside the plug-in, the
// presets listed there by name and key for this plug-in, and each loaded
// through the plug-in's preset-load table, with the host told of the new
// values. Bad keys and locations are refused with nothing changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/EffectInstance.h"
#include "tests/clap_harness.h"
#include "tests/processing_harness.h"
#include "tests/support/TestModule.h"

namespace {

using namespace clap_testing;

// A host's indexer and metadata receiver, recording what the provider says.
struct Indexer {
    // One location as the provider declared it. The name is copied, while of the location pointer
    // only whether it was null is kept.
    struct Location {
        uint32_t flags;
        std::string name;
        uint32_t kind;
        bool nullLocation;
    };
    // One begin_preset call, with the abi and id pairs that add_plugin_id reported after it.
    struct Preset {
        std::string name;
        std::string key;
        std::vector<std::pair<std::string, std::string>> pluginIds;
    };

    // Both tables carry a pointer to this object, so it must stay in place while a provider uses
    // them; a copy's tables would still record into the original.
    clap_preset_discovery_indexer indexer;
    clap_preset_discovery_metadata_receiver receiver;
    // Counts calls to the four indexer functions only; the receiver's functions do not raise it.
    int calls = 0;
    int fileTypes = 0;
    std::vector<Location> locations;
    std::vector<Preset> presets;
    size_t stopAfter = SIZE_MAX;  // begin_preset answers false after this many

    Indexer() {
        // The initialiser is positional: version, name, vendor, url, host version, data pointer,
        // then the functions for file types, locations, sound packs and extensions. The lambdas
        // capture nothing, as they must to become C function pointers, and find the object through
        // indexer_data.
        indexer = {
            CLAP_VERSION,
            "Ostrel test indexer",
            "Tarnwick",
            "",
            "1.0.0",
            this,
            [](const clap_preset_discovery_indexer* i, const clap_preset_discovery_filetype*) {
                ++of(i)->calls;
                ++of(i)->fileTypes;
                return true;
            },
            [](const clap_preset_discovery_indexer* i,
               const clap_preset_discovery_location* location) {
                Indexer* self = of(i);
                ++self->calls;
                // A null name is stored as "<null>", since building a std::string from a null
                // pointer is undefined.
                self->locations.push_back({location->flags,
                                           location->name ? location->name : "<null>",
                                           location->kind, location->location == nullptr});
                return true;
            },
            [](const clap_preset_discovery_indexer* i, const void*) {
                ++of(i)->calls;
                return true;
            },
            [](const clap_preset_discovery_indexer* i, const char*) -> const void* {
                ++of(i)->calls;
                return nullptr;
            }};
        // Receiver functions not set below stay null, so a provider that called one of them would
        // crash the test.
        std::memset(&receiver, 0, sizeof(receiver));
        receiver.receiver_data = this;
        receiver.on_error = [](const clap_preset_discovery_metadata_receiver*, int32_t,
                               const char*) { ADD_FAILURE() << "the provider reported an error"; };
        receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver* r,
                                   const char* name, const char* key) {
            Indexer* self = static_cast<Indexer*>(r->receiver_data);
            EXPECT_NE(name, nullptr);
            EXPECT_NE(key, nullptr);
            self->presets.push_back({name ? name : "", key ? key : "", {}});
            // The preset is stored before the answer is worked out. With stopAfter 2 the first
            // call sees 1 < 2 and goes on, the second sees 2 < 2 and stops; a third call would
            // still be stored and so show up in the count.
            return self->presets.size() < self->stopAfter;
        };
        receiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver* r,
                                    const clap_universal_plugin_id* id) {
            Indexer* self = static_cast<Indexer*>(r->receiver_data);
            // A failed ASSERT returns from this lambda, so back() is not reached on an empty list.
            ASSERT_FALSE(self->presets.empty()) << "a plug-in id before any preset";
            self->presets.back().pluginIds.emplace_back(id->abi, id->id);
        };
    }

    static Indexer* of(const clap_preset_discovery_indexer* indexer) {
        return static_cast<Indexer*>(indexer->indexer_data);
    }
};

const clap_preset_discovery_factory* discoveryFactory(const std::string& path) {
    const clap_plugin_entry* entry = entryOf(path);
    if (entry == nullptr) {
        return nullptr;
    }
    return static_cast<const clap_preset_discovery_factory*>(
        entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
}

class ClapPresets : public ::testing::TestWithParam<BinaryUnderTest> {};

// Indexes the programs; the provider is destroyed afterwards.
std::vector<Indexer::Preset> indexedPresets(const std::string& path, Indexer& indexer) {
    const clap_preset_discovery_factory* factory = discoveryFactory(path);
    EXPECT_NE(factory, nullptr);
    // ASSERT macros need a void function, so failures here are recorded with EXPECT and followed
    // by a return of an empty list.
    if (factory == nullptr) {
        return {};
    }
    const clap_preset_discovery_provider_descriptor* descriptor =
        factory->get_descriptor(factory, 0);
    const clap_preset_discovery_provider* provider =
        factory->create(factory, &indexer.indexer, descriptor->id);
    EXPECT_NE(provider, nullptr);
    if (provider == nullptr) {
        return {};
    }
    // Needs an indexer that no provider has called yet: creation alone must stay silent, and
    // declarations come with init.
    EXPECT_EQ(indexer.calls, 0) << "create called the indexer";
    EXPECT_TRUE(provider->init(provider));
    // The plug-in location kind has no path, hence the null. Success is expected even when the
    // receiver stops the listing early.
    EXPECT_TRUE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                       &indexer.receiver));
    provider->destroy(provider);
    return indexer.presets;
}

TEST_P(ClapPresets, OneProviderWithOneLocationInsideThePlugin) {
    const clap_preset_discovery_factory* factory = discoveryFactory(GetParam().path);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->count(factory), 1u);
    const clap_preset_discovery_provider_descriptor* descriptor =
        factory->get_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->clap_version.major, 1u);
    EXPECT_EQ(descriptor->clap_version.minor, 2u);
    ASSERT_NE(descriptor->id, nullptr);
    EXPECT_GT(std::strlen(descriptor->id), 0u);
    ASSERT_NE(descriptor->name, nullptr);
    EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);
    Indexer indexer;
    EXPECT_EQ(factory->create(factory, &indexer.indexer, "net.tarnwick.other"), nullptr);
    EXPECT_EQ(factory->create(factory, &indexer.indexer, nullptr), nullptr);
    EXPECT_EQ(factory->create(factory, nullptr, descriptor->id), nullptr);
    // An indexer that states CLAP 0.26.0, a version before 1.0, must be refused although the
    // provider id is right.
    Indexer old;
    old.indexer.clap_version = {0, 26, 0};
    EXPECT_EQ(factory->create(factory, &old.indexer, descriptor->id), nullptr);

    // This is the same indexer that the refused create calls were given, so the check for zero
    // calls in indexedPresets covers those too. The returned presets are not needed here, only the
    // recorded locations.
    indexedPresets(GetParam().path, indexer);
    ASSERT_EQ(indexer.locations.size(), 1u);
    EXPECT_EQ(indexer.locations[0].flags, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
    EXPECT_EQ(indexer.locations[0].kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
    EXPECT_TRUE(indexer.locations[0].nullLocation);
    EXPECT_FALSE(indexer.locations[0].name.empty());
    EXPECT_EQ(indexer.fileTypes, 0);
}

TEST_P(ClapPresets, TheFourProgramsAreListedByNameForThisPlugin) {
    Indexer indexer;
    const std::vector<Indexer::Preset> presets = indexedPresets(GetParam().path, indexer);
    ASSERT_EQ(presets.size(), 4u);
    ostrel::host::EffectInstance vst2 = testing_support::newEffect(GetParam().vst2Path);
    ASSERT_TRUE(vst2);
    std::vector<std::string> keys;
    for (size_t program = 0; program < 4; ++program) {
        SCOPED_TRACE("program " + std::to_string(program));
        // The order counts as well as the names: preset n must be program n both in the reference
        // and in the VST 2 module.
        EXPECT_EQ(presets[program].name, reference::factoryPrograms()[program].name);
        EXPECT_EQ(presets[program].name, vst2.programNameIndexed(static_cast<int32_t>(program)));
        EXPECT_FALSE(presets[program].key.empty());
        keys.push_back(presets[program].key);
        ASSERT_EQ(presets[program].pluginIds.size(), 1u);
        EXPECT_EQ(presets[program].pluginIds[0].first, "clap");
        EXPECT_EQ(presets[program].pluginIds[0].second, kPluginId);
    }
    // Sorting brings equal keys together, which std::unique needs; it answers the end only when no
    // neighbours are equal.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end()) << "two presets share a key";

    // An indexer that stops early gets no more presets.
    Indexer early;
    early.stopAfter = 2;
    EXPECT_EQ(indexedPresets(GetParam().path, early).size(), 2u);

    // A file location is none of this provider's.
    const clap_preset_discovery_factory* factory = discoveryFactory(GetParam().path);
    Indexer files;
    const clap_preset_discovery_provider* provider =
        factory->create(factory, &files.indexer, factory->get_descriptor(factory, 0)->id);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->get_extension(provider, "clap.preset-discovery-provider.x"), nullptr);
    EXPECT_FALSE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp",
                                        &files.receiver));
    EXPECT_TRUE(files.presets.empty());
    provider->destroy(provider);
}

TEST_P(ClapPresets, EachListedPresetLoadsItsProgramAndTellsTheHost) {
    Indexer indexer;
    const std::vector<Indexer::Preset> presets = indexedPresets(GetParam().path, indexer);
    ASSERT_EQ(presets.size(), 4u);
    // One generator runs across all four programs, so each gets different content, yet every run
    // of the test repeats the same sequence.
    std::mt19937 random(71u);
    for (size_t program = 0; program < 4; ++program) {
        SCOPED_TRACE(presets[program].name);
        // A new host for each program, so the exact lists checked below hold the calls of a single
        // load.
        TestHost host;
        Plugin plugin(GetParam().path, host);
        ASSERT_TRUE(plugin);
        // Starting from six other values set through flush shows that the load replaces what the
        // instance held.
        plugin.flushValues({0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f});
        const auto* presetLoad = plugin.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
        ASSERT_NE(presetLoad, nullptr);
        ASSERT_TRUE(presetLoad->from_location(plugin.raw(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                              nullptr, presets[program].key.c_str()));
        const reference::ParameterValues& values = reference::factoryPrograms()[program].values;
        for (clap_id id = 0; id < 6; ++id) {
            // Widening a float to double is exact, so equality needs no tolerance.
            EXPECT_EQ(plugin.value(id), static_cast<double>(values[id])) << id;
        }
        // Exactly one rescan is allowed, and its flags must be the values flag alone.
        EXPECT_EQ(host.rescans, std::vector<uint32_t>{CLAP_PARAM_RESCAN_VALUES});
        EXPECT_EQ(host.loaded, std::vector<std::string>{presets[program].key});
        EXPECT_TRUE(host.loadErrors.empty());
        ASSERT_TRUE(plugin.run());
        const std::vector<float> content0 = processing::mixedContent(random, 33);
        const std::vector<float> content1 = processing::mixedContent(random, 33);
        // Reported values could be right while the sound still used old ones, so the loaded
        // program is also run on 33 frames and compared with the reference for the same values.
        processing::expectCallLikeReference(
            [&plugin](float** inputs, float** outputs, int32_t frames) {
                plugin.process(inputs, outputs, static_cast<uint32_t>(frames));
            },
            reference::coefficientsFor(values), processing::allLayouts()[0], content0, content1);
    }
}

TEST_P(ClapPresets, BadKeysAndLocationsAreRefused) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    plugin.flushValues({0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f});
    const std::vector<double> before = plugin.values();
    const auto* presetLoad = plugin.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    struct Row {
        uint32_t kind;
        const char* location;
        const char* key;
    };
    // Kind 1 is the plug-in location and 0 a file. The first seven rows have the right kind and a
    // bad key; "01" and "1 " would pass a lenient number parser, so they check that keys match
    // exactly. The last two carry the good key "1" and must fail on their kind alone.
    const Row rows[] = {{1, nullptr, "4"},     {1, nullptr, "-1"},          {1, nullptr, ""},
                        {1, nullptr, "01"},    {1, nullptr, "1 "},          {1, nullptr, "Max"},
                        {1, nullptr, nullptr}, {0, "/tmp/Max.preset", "1"}, {7, nullptr, "1"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " \"" + (row.key ? row.key : "<null>") + "\"");
        EXPECT_FALSE(presetLoad->from_location(plugin.raw(), row.kind, row.location, row.key));
        // Compared after every row, so a refused load that changed even one value is caught at the
        // row that did it.
        EXPECT_EQ(plugin.values(), before);
    }
    // One error per refused row, nine in all, including the row with the null key.
    EXPECT_EQ(host.loadErrors.size(), std::size(rows));
    EXPECT_TRUE(host.loaded.empty());
    EXPECT_TRUE(host.rescans.empty());

    // A host without the params and preset-load tables: loading still works.
    TestHost bare;
    bare.offersParams = false;
    bare.offersPresetLoad = false;
    Plugin barePlugin(GetParam().path, bare);
    ASSERT_TRUE(barePlugin);
    const auto* bareLoad = barePlugin.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    EXPECT_TRUE(bareLoad->from_location(barePlugin.raw(), 1, nullptr, "1"));
    // Parameter 5 is the last of the six, and it must hold the value of program 1, the one key "1"
    // names.
    EXPECT_EQ(barePlugin.value(5), static_cast<double>(reference::factoryPrograms()[1].values[5]));
    // With no preset-load table there is nowhere to report the error, so the return value alone
    // must tell of the refusal.
    EXPECT_FALSE(bareLoad->from_location(barePlugin.raw(), 1, nullptr, "9"));
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapPresets, ::testing::ValuesIn(binariesUnderTest()),
                         kernelName);

}  // namespace
