// The bundle as an LV2 host sees it through lilv, the library most Linux
// hosts load plug-ins with: the description found on LV2_PATH, its ports,
// ranges, defaults and features, the four presets read from presets.ttl with
// their names and values, and audio rendered through an instance lilv made,
// with each preset applied as a host applies it. Expected values come from
// the reference's factory programs.
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "effect/EffectIdentity.h"
#include "effect/FactoryPrograms.h"
#include "effect/ParameterTable.h"
#include "tests/lv2_harness.h"
#include "tests/processing_harness.h"

namespace {

// A prefix: the tests append a class or property name to it, so "AudioPort" gives the full URI of
// the audio port class.
constexpr const char* kCore = "http://lv2plug.in/ns/lv2core#";
constexpr const char* kPresets = "http://lv2plug.in/ns/ext/presets#Preset";
constexpr const char* kLabel = "http://www.w3.org/2000/01/rdf-schema#label";

// The URID map a host gives its plug-ins and lilv's state functions.
class UridMap {
public:
    // The feature points at map_ and the map's handle points back at this object, so a UridMap
    // must stay at its address for as long as lilv or a plug-in may use either.
    UridMap() : feature_{"http://lv2plug.in/ns/ext/urid#map", &map_} {
        map_.handle = this;
        // The lambda captures nothing, so it converts to the C function pointer LV2 asks for; the
        // handle leads back to the object.
        map_.map = [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
            auto& ids = static_cast<UridMap*>(handle)->ids_;
            auto found = ids.find(uri);
            if (found != ids.end()) {
                return found->second;
            }
            // Numbers start at 1 because LV2 reserves 0 for a URI that could not be mapped. The
            // first URI gets 1 and the second 2; as entries are never removed, no number is given
            // twice.
            const LV2_URID id = static_cast<LV2_URID>(ids.size() + 1);
            ids.emplace(uri, id);
            return id;
        };
    }
    LV2_URID_Map* map() { return &map_; }
    const LV2_Feature* feature() const { return &feature_; }

private:
    // Keyed by the text rather than the pointer, so the same URI passed from another buffer finds
    // its earlier number.
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_;
    LV2_Feature feature_;
};

// A world that knows only the build's bundle folder.
class Lv2World : public ::testing::Test {
protected:
    // The search path has to be set before lilv_world_load_all, which reads it to find bundles.
    // The assertion at the end is fatal, so a test body runs only with a plugin_ that was found.
    void SetUp() override {
        world_ = lilv_world_new();
        LilvNode* path = lilv_new_string(world_, lv2_testing::bundleFolder());
        lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, path);
        lilv_node_free(path);
        lilv_world_load_all(world_);
        LilvNode* uri = lilv_new_uri(world_, lv2_testing::kPluginUri);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin_, nullptr)
            << lv2_testing::kPluginUri << " not found in " << lv2_testing::bundleFolder();
    }
    // Google Test calls this after a fatal failure in SetUp too. The plug-in belongs to the world
    // and goes with it, which is why plugin_ is never freed separately.
    void TearDown() override { lilv_world_free(world_); }

    // The caller owns the node returned and must free it before the world goes.
    LilvNode* uri(const std::string& text) { return lilv_new_uri(world_, text.c_str()); }
    bool portIs(const LilvPort* port, const char* coreClass) {
        LilvNode* node = uri(std::string(kCore) + coreClass);
        const bool is = lilv_port_is_a(plugin_, port, node);
        lilv_node_free(node);
        return is;
    }

    // The presets by label, each as symbol -> value, read the way a host
    // restores one.
    std::map<std::string, std::map<std::string, float>> presets() {
        std::map<std::string, std::map<std::string, float>> result;
        LilvNode* presetClass = uri(kPresets);
        LilvNode* label = uri(kLabel);
        // Finds the resources of the preset class that the bundle's data ties to this plug-in.
        LilvNodes* related = lilv_plugin_get_related(plugin_, presetClass);
        LILV_FOREACH(nodes, i, related) {
            const LilvNode* preset = lilv_nodes_get(related, i);
            // Discovery reads only the bundle's manifest. The label and the port values are in the
            // file the manifest refers to, so they must be loaded before the two lookups below.
            lilv_world_load_resource(world_, preset);
            LilvNodes* labels = lilv_world_find_nodes(world_, preset, label, nullptr);
            // A preset without a label is entered under the empty name, where no factory program
            // is looked up.
            std::string name = labels ? lilv_node_as_string(lilv_nodes_get_first(labels)) : "";
            lilv_nodes_free(labels);
            LilvState* state = lilv_state_new_from_world(world_, urids_.map(), preset);
            EXPECT_NE(state, nullptr) << lilv_node_as_uri(preset);
            if (state == nullptr) {
                // The expectation has already failed the test; skipping the preset avoids reading
                // values from a null state.
                continue;
            }
            std::map<std::string, float>& values = result[name];
            // Calls the function once for each port value of the state. It captures nothing, so
            // the map travels through the data pointer.
            lilv_state_emit_port_values(
                state,
                [](const char* symbol, void* data, const void* value, uint32_t size,
                   uint32_t type) {
                    (void)type;
                    auto* into = static_cast<std::map<std::string, float>*>(data);
                    float number = 0.0f;
                    // Only a value of a float's size is copied; one of another size is entered as
                    // 0. The copy goes through memcpy because a const void* promises no alignment
                    // for a float.
                    if (size == sizeof(float)) {
                        std::memcpy(&number, value, sizeof(number));
                    }
                    (*into)[symbol] = number;
                },
                &values);
            lilv_state_free(state);
        }
        lilv_nodes_free(related);
        lilv_node_free(label);
        lilv_node_free(presetClass);
        return result;
    }

    // Null until SetUp has run, and created anew for each test, so resources loaded by one test
    // are not seen by the next.
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    UridMap urids_;
};

// Two flags describe the four port classes: audio false means a control port, and input false
// means an output port.
struct ExpectedPort {
    const char* symbol;
    const char* name;
    bool audio;
    bool input;
};

// The position is the port number, so parameter p is entry kFirstControl + p: parameter 0 is
// gain_in at 4 and parameter 5 is gain_out at 9. The preset tests below take their symbols from
// here as well, so the order must follow the port numbers.
const ExpectedPort kPorts[] = {
    {"in_left", "Left in", true, true},    {"in_right", "Right in", true, true},
    {"out_left", "Left out", true, false}, {"out_right", "Right out", true, false},
    {"gain_in", "GainIn", false, true},    {"shape1", "Shape1", false, true},
    {"shape2", "Shape2", false, true},     {"shape_mix", "Shape1/2", false, true},
    {"wet", "Wet", false, true},           {"gain_out", "GainOut", false, true},
};

TEST_F(Lv2World, DescribesPortsRangesAndDefaults) {
    EXPECT_TRUE(lilv_plugin_verify(plugin_));
    // lilv hands over the nodes of plug-in and port names, so these are freed; the symbol read
    // further down stays lilv's own and must not be.
    LilvNode* name = lilv_plugin_get_name(plugin_);
    EXPECT_STREQ(lilv_node_as_string(name), "Ostrel (Optimized)");
    lilv_node_free(name);
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin_), lv2_testing::kPortCount);
    const reference::ParameterValues& defaults = reference::factoryPrograms()[0].values;
    for (uint32_t index = 0; index < lv2_testing::kPortCount; ++index) {
        const ExpectedPort& expected = kPorts[index];
        SCOPED_TRACE(expected.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, index);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin_, port)), expected.symbol);
        LilvNode* portName = lilv_port_get_name(plugin_, port);
        EXPECT_STREQ(lilv_node_as_string(portName), expected.name);
        lilv_node_free(portName);
        // Each class is tested together with its opposite, so a port declared as both audio and
        // control, or as both input and output, fails too.
        EXPECT_EQ(portIs(port, "AudioPort"), expected.audio);
        EXPECT_EQ(portIs(port, "ControlPort"), !expected.audio);
        EXPECT_EQ(portIs(port, "InputPort"), expected.input);
        EXPECT_EQ(portIs(port, "OutputPort"), !expected.input);
        // The range is checked for control ports alone.
        if (expected.audio) {
            continue;
        }
        LilvNode* deflt = nullptr;
        LilvNode* minimum = nullptr;
        LilvNode* maximum = nullptr;
        // Gives new nodes for the caller to free, or null for a part the description leaves out;
        // hence the assertion before they are read.
        lilv_port_get_range(plugin_, port, &deflt, &minimum, &maximum);
        ASSERT_TRUE(deflt && minimum && maximum);
        // Ports 4 to 9 become parameters 0 to 5.
        const size_t parameter = index - lv2_testing::kFirstControl;
        // Compared as bits, so the decimal text in the Turtle file must read back as exactly the
        // float of the reference; a neighbouring float would fail.
        EXPECT_EQ(reference::bitsOf(lilv_node_as_float(deflt)),
                  reference::bitsOf(defaults[parameter]));
        EXPECT_EQ(lilv_node_as_float(minimum), 0.0f);
        EXPECT_EQ(lilv_node_as_float(maximum), 1.0f);
        lilv_node_free(deflt);
        lilv_node_free(minimum);
        lilv_node_free(maximum);
    }
}

// The Turtle files are written by the build's generator from the effect's
// own table, which every other format reads; this fails when the generator
// and the table disagree. Each control port and each preset, as lilv reads
// them, must be the table's: symbol, name, range and default, program names
// and values, the URI, the plug-in's name and description.
TEST_F(Lv2World, DescriptionIsTheModelsTable) {
    LilvNode* name = lilv_plugin_get_name(plugin_);
    EXPECT_STREQ(lilv_node_as_string(name), ostrel::kIdentity.name);
    lilv_node_free(name);
    // The URI node belongs to the plug-in and is not freed, unlike the name above.
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_get_uri(plugin_)), ostrel::kIdentity.lv2Uri);
    LilvNode* commentUri = uri("http://www.w3.org/2000/01/rdf-schema#comment");
    LilvNodes* comments = lilv_plugin_get_value(plugin_, commentUri);
    // Requires a single comment, so a second one, for instance in another language, would fail
    // here before the text is compared.
    ASSERT_EQ(lilv_nodes_size(comments), 1u);
    EXPECT_STREQ(lilv_node_as_string(lilv_nodes_get_first(comments)),
                 ostrel::kIdentity.description);
    lilv_nodes_free(comments);
    lilv_node_free(commentUri);
    for (int32_t parameter = 0; parameter < ostrel::kParameterCount; ++parameter) {
        const ostrel::ParameterDescription& expected = ostrel::kParameterTable[parameter];
        SCOPED_TRACE(expected.symbol);
        // The table's order must be the order of the control ports: entry 0 is compared with port
        // 4, entry 1 with port 5, and so on.
        const LilvPort* port = lilv_plugin_get_port_by_index(
            plugin_, lv2_testing::kFirstControl + static_cast<uint32_t>(parameter));
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin_, port)), expected.symbol);
        LilvNode* portName = lilv_port_get_name(plugin_, port);
        EXPECT_STREQ(lilv_node_as_string(portName), expected.name);
        lilv_node_free(portName);
        LilvNode* deflt = nullptr;
        LilvNode* minimum = nullptr;
        LilvNode* maximum = nullptr;
        lilv_port_get_range(plugin_, port, &deflt, &minimum, &maximum);
        ASSERT_TRUE(deflt && minimum && maximum);
        EXPECT_EQ(reference::bitsOf(lilv_node_as_float(deflt)),
                  reference::bitsOf(expected.defaultValue));
        // Both bounds are compared as bits as well, so a minimum of negative zero would differ
        // from one of zero, though the two are equal as floats.
        EXPECT_EQ(reference::bitsOf(lilv_node_as_float(minimum)),
                  reference::bitsOf(expected.minimum));
        EXPECT_EQ(reference::bitsOf(lilv_node_as_float(maximum)),
                  reference::bitsOf(expected.maximum));
        lilv_node_free(deflt);
        lilv_node_free(minimum);
        lilv_node_free(maximum);
    }
    const auto found = presets();
    // Presets are keyed by label, so two with the same label would merge into one entry and leave
    // the count short.
    ASSERT_EQ(found.size(), static_cast<size_t>(ostrel::kFactoryProgramCount));
    for (const ostrel::FactoryProgram& program : ostrel::kFactoryPrograms) {
        SCOPED_TRACE(program.name);
        auto preset = found.find(program.name);
        // Fatal, because the loop below reads through the iterator.
        ASSERT_NE(preset, found.end()) << "no preset labelled " << program.name;
        for (int32_t parameter = 0; parameter < ostrel::kParameterCount; ++parameter) {
            const char* symbol = ostrel::kParameterTable[parameter].symbol;
            auto value = preset->second.find(symbol);
            ASSERT_NE(value, preset->second.end()) << "no value for " << symbol;
            EXPECT_EQ(reference::bitsOf(value->second),
                      reference::bitsOf(program.values[parameter]))
                << symbol;
        }
    }
}

TEST_F(Lv2World, IsHardRealTimeCapableAndNeedsNoFeature) {
    // A required feature would make hosts that lack it refuse the plug-in, so the list must be
    // empty.
    LilvNodes* required = lilv_plugin_get_required_features(plugin_);
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
    LilvNode* hardRt = uri(std::string(kCore) + "hardRTCapable");
    // Declaring inPlaceBroken would forbid a host to use one buffer for input and output. It must
    // be absent, and the last test below runs the plug-in that way.
    LilvNode* inPlaceBroken = uri(std::string(kCore) + "inPlaceBroken");
    EXPECT_TRUE(lilv_plugin_has_feature(plugin_, hardRt));
    EXPECT_FALSE(lilv_plugin_has_feature(plugin_, inPlaceBroken));
    lilv_node_free(hardRt);
    lilv_node_free(inPlaceBroken);
    EXPECT_FALSE(lilv_plugin_has_latency(plugin_));
}

TEST_F(Lv2World, PresetsAreTheFactoryProgramsWithTheirValues) {
    const auto found = presets();
    ASSERT_EQ(found.size(), reference::factoryPrograms().size());
    for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
        SCOPED_TRACE(program.name);
        auto preset = found.find(program.name);
        ASSERT_NE(preset, found.end()) << "no preset labelled " << program.name;
        // With exactly six values and each of the six symbols found below, a preset cannot carry a
        // value for any other port.
        ASSERT_EQ(preset->second.size(), 6u);
        for (size_t parameter = 0; parameter < 6; ++parameter) {
            const char* symbol = kPorts[lv2_testing::kFirstControl + parameter].symbol;
            auto value = preset->second.find(symbol);
            ASSERT_NE(value, preset->second.end()) << "no value for " << symbol;
            EXPECT_EQ(reference::bitsOf(value->second),
                      reference::bitsOf(program.values[parameter]))
                << symbol << ": " << reference::hexBits(value->second) << ", expected "
                << reference::hexBits(program.values[parameter]);
        }
    }
}

// Each preset as a host applies it: its values into the control ports of an
// instance lilv made, then runs of 0 to 40 frames and longer, in place and
// not, bit for bit against the reference.
TEST_F(Lv2World, InstanceWithEachPresetMatchesReference) {
    const auto found = presets();
    // The list ends with null, as LV2 requires. The map behind the feature is a member of the
    // fixture and so outlives the instances made here.
    const LV2_Feature* features[] = {urids_.feature(), nullptr};
    std::mt19937 random(41u);
    for (const auto& preset : found) {
        SCOPED_TRACE(preset.first);
        // A fresh instance for each preset, so nothing set by the preset before it can influence
        // the result.
        LilvInstance* instance = lilv_plugin_instantiate(plugin_, 44100.0, features);
        ASSERT_NE(instance, nullptr);
        // The instance gets the addresses of these floats, so they are declared outside the loops
        // over frames and stay in place through every run.
        float controls[6] = {};
        reference::ParameterValues values{};
        for (size_t parameter = 0; parameter < 6; ++parameter) {
            // at throws when the preset lacks the symbol, which Google Test reports as a failure
            // instead of rendering with a made-up value.
            values[parameter] =
                preset.second.at(kPorts[lv2_testing::kFirstControl + parameter].symbol);
            controls[parameter] = values[parameter];
            lilv_instance_connect_port(
                instance, lv2_testing::kFirstControl + static_cast<uint32_t>(parameter),
                &controls[parameter]);
        }
        // Computed once, since the controls keep their values through all runs of this preset.
        const reference::Coefficients coefficients = reference::coefficientsFor(values);
        // LV2's order is kept here: instantiate, activate, run any number of times, deactivate,
        // free.
        lilv_instance_activate(instance);
        for (bool inPlace : {false, true}) {
            // The lengths lie around multiples of eight, where whole blocks give way to single
            // frames: 7 has no block, 8 exactly one, 9 one and a frame, and 4099 is 512 blocks and
            // 3 frames. A run of 0 frames must be accepted too.
            for (int32_t frames : {0, 1, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 39, 40, 1000, 4099}) {
                SCOPED_TRACE(std::string(inPlace ? "in place, " : "separate, ") +
                             std::to_string(frames) + " frames");
                std::vector<float> left = processing::mixedContent(random, frames);
                std::vector<float> right = processing::mixedContent(random, frames);
                std::vector<float> expectedLeft(left.size());
                std::vector<float> expectedRight(right.size());
                // The expected output is worked out before the plug-in runs, because an in-place
                // run overwrites left and right.
                reference::process(coefficients, left.data(), right.data(), expectedLeft.data(),
                                   expectedRight.data(), frames);
                // Filled with 5 so that a sample the plug-in fails to write does not pass for
                // silence.
                std::vector<float> outLeft(left.size(), 5.0f);
                std::vector<float> outRight(right.size(), 5.0f);
                // The inputs are copied for the comparison below, which would otherwise be handed
                // the output as input after an in-place run.
                const std::vector<float> inLeft = left;
                const std::vector<float> inRight = right;
                // The buffers are new in each round, so all four audio ports are connected again;
                // the addresses from the round before are no longer valid.
                lilv_instance_connect_port(instance, lv2_testing::kInputLeft, left.data());
                lilv_instance_connect_port(instance, lv2_testing::kInputRight, right.data());
                // In place, each output shares the buffer of its own channel's input; left and
                // right are not crossed.
                lilv_instance_connect_port(instance, lv2_testing::kOutputLeft,
                                           inPlace ? left.data() : outLeft.data());
                lilv_instance_connect_port(instance, lv2_testing::kOutputRight,
                                           inPlace ? right.data() : outRight.data());
                lilv_instance_run(instance, static_cast<uint32_t>(frames));
                // The result is in the input buffer after an in-place run and in the separate one
                // otherwise.
                EXPECT_TRUE(
                    processing::sameBits("left", inLeft, expectedLeft, inPlace ? left : outLeft));
                EXPECT_TRUE(processing::sameBits("right", inRight, expectedRight,
                                                 inPlace ? right : outRight));
            }
        }
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

}  // namespace
