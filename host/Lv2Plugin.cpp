// The LV2 loader, through lilv as LV2 hosts load plug-ins: the bundle (or,
// for a URI, every bundle on LV2_PATH) read into a world, the plug-in's
// ports and presets from its description, one instance at a sample rate.
// Control ports hold a value per run call: a call is cut at each change's
// frame and the port's value set between the pieces.
#if defined(OSTREL_HOST_LV2)

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/CallSplitting.h"
#include "host/PluginLoaders.h"
#include "host/PresetList.h"

namespace ostrel::host {

namespace {

constexpr const char* kPresetClass = "http://lv2plug.in/ns/ext/presets#Preset";
constexpr const char* kLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* kMinorVersion = "http://lv2plug.in/ns/lv2core#minorVersion";
constexpr const char* kMicroVersion = "http://lv2plug.in/ns/lv2core#microVersion";
constexpr const char* kToggled = "http://lv2plug.in/ns/lv2core#toggled";
constexpr const char* kInteger = "http://lv2plug.in/ns/lv2core#integer";
constexpr const char* kEnabled = "http://lv2plug.in/ns/lv2core#enabled";

// A URID map that hands out numbers in the order it meets URIs.
class UridMap {
public:
    // The plug-in receives feature_, which points at map_, whose handle is this object. These
    // inner addresses are why a UridMap can be neither copied nor moved.
    UridMap() {
        map_.handle = this;
        map_.map = [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
            auto* self = static_cast<UridMap*>(handle);
            for (size_t i = 0; i < self->uris_.size(); ++i) {
                if (self->uris_[i] == uri) {
                    // Numbers are index + 1 because LV2 reserves 0 for "no URID". The first URI
                    // met gets 1, the second 2, and asking for the first again finds it at i = 0
                    // and returns 1.
                    return static_cast<LV2_URID>(i + 1);
                }
            }
            self->uris_.emplace_back(uri);
            return static_cast<LV2_URID>(self->uris_.size());
        };
        feature_.URI = LV2_URID__map;
        feature_.data = &map_;
    }
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;
    LV2_URID_Map* map() { return &map_; }
    const LV2_Feature* feature() const { return &feature_; }

private:
    std::vector<std::string> uris_;
    LV2_URID_Map map_{};
    LV2_Feature feature_{};
};

// An absent node becomes the empty text, so callers can pass on optional results such as a missing
// author name unchecked. The node stays the caller's to free.
std::string nodeText(const LilvNode* node) {
    return node != nullptr && lilv_node_as_string(node) != nullptr ? lilv_node_as_string(node)
                                                                   : std::string();
}

// A node the plug-in owns a copy of, freed when it goes.
struct OwnedNode {
    LilvNode* node;
    explicit OwnedNode(LilvNode* n) : node(n) {}
    ~OwnedNode() { lilv_node_free(node); }
    OwnedNode(const OwnedNode&) = delete;
    OwnedNode& operator=(const OwnedNode&) = delete;
};

// The name is what PresetList::names() lists; the URI is what selectProgram gives lilv to find the
// preset again.
struct PresetEntry {
    std::string uri;
    std::string name;
};

// One plug-in in its own lilv world. load must succeed before anything else is called, since it
// finds plugin_ and fills the port lists; prepare then sets the rate that activate instantiates
// at, and process needs a live instance. controls_ is the centre: setValue, presets and
// restoreState write plain values there, and the instance reads the same memory through its
// connected ports.
class Lv2Plugin final : public HostedPlugin {
public:
    Lv2Plugin() : world_(lilv_world_new()) {}

    ~Lv2Plugin() override {
        // The instance was made from a plug-in description the world owns, so it has to go before
        // the world. urids_, which the instance may still call, is destroyed only after this body.
        deactivate();
        lilv_world_free(world_);
    }

    bool load(const std::string& path, bool isUri, std::string& error) {
        if (isUri) {
            lilv_world_load_all(world_);
            LilvNode* uri = lilv_new_uri(world_, path.c_str());
            // The collection and the plug-ins in it belong to the world; only the URI node made
            // for the search is freed here.
            plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
            lilv_node_free(uri);
            if (plugin_ == nullptr) {
                error = path + ": no LV2 plug-in of this URI on LV2_PATH";
                return false;
            }
        } else {
            const std::string folder = path + "/";
            LilvNode* bundle = lilv_new_file_uri(world_, nullptr, folder.c_str());
            std::error_code fileError;
            // Tested before lilv loads the bundle, so that a folder without a manifest gets its
            // own reason instead of "describes no plug-in".
            if (!std::filesystem::is_regular_file(std::filesystem::path(path) / "manifest.ttl",
                                                  fileError)) {
                lilv_node_free(bundle);
                error = path + ": an LV2 bundle needs a manifest.ttl, and this one has none";
                return false;
            }
            lilv_world_load_bundle(world_, bundle);
            const LilvPlugins* all = lilv_world_get_all_plugins(world_);
            LILV_FOREACH(plugins, it, all) {
                const LilvPlugin* candidate = lilv_plugins_get(all, it);
                if (lilv_node_equals(lilv_plugin_get_bundle_uri(candidate), bundle)) {
                    // The first match wins: of a bundle that describes several plug-ins, just one
                    // is opened this way.
                    plugin_ = candidate;
                    break;
                }
            }
            lilv_node_free(bundle);
            if (plugin_ == nullptr) {
                error = path + ": an LV2 bundle that describes no plug-in";
                return false;
            }
        }
        const LilvNode* library = lilv_plugin_get_library_uri(plugin_);
        // The parsed path is a string lilv allocated, so it is copied into binary_ and released
        // with lilv_free. A missing library URI leaves binary_ empty, which the check below
        // reports.
        char* libraryPath =
            library != nullptr ? lilv_file_uri_parse(lilv_node_as_uri(library), nullptr) : nullptr;
        binary_ = libraryPath != nullptr ? libraryPath : "";
        lilv_free(libraryPath);
        std::error_code fileError;
        if (binary_.empty() || !std::filesystem::is_regular_file(binary_, fileError)) {
            error = path + ": its LV2 plug-in names no binary that exists (" + binary_ + ")";
            return false;
        }
        // Presets are read only once the ports are accepted. The comma discards readPresets' void
        // result and yields true, so a plug-in without presets still loads.
        return readPorts(error) && (readPresets(), true);
    }

    PluginFormat format() const override { return PluginFormat::lv2; }

    PluginIdentity identity() const override {
        PluginIdentity identity;
        // lilv returns the name and the author name as new nodes for the caller to free, while the
        // plug-in's URI below remains lilv's and must not be freed.
        LilvNode* name = lilv_plugin_get_name(plugin_);
        identity.name = nodeText(name);
        lilv_node_free(name);
        LilvNode* author = lilv_plugin_get_author_name(plugin_);
        identity.vendor = nodeText(author);
        lilv_node_free(author);
        identity.id = nodeText(lilv_plugin_get_uri(plugin_));
        const OwnedNode minorKey(lilv_new_uri(world_, kMinorVersion));
        const OwnedNode microKey(lilv_new_uri(world_, kMicroVersion));
        LilvNodes* minor = lilv_plugin_get_value(plugin_, minorKey.node);
        LilvNodes* micro = lilv_plugin_get_value(plugin_, microKey.node);
        // The version is given only when both numbers are described: minor 2 and micro 4 give
        // "2.4"; with either absent it keeps its initial value.
        if (minor != nullptr && micro != nullptr) {
            identity.version = std::to_string(lilv_node_as_int(lilv_nodes_get_first(minor))) + "." +
                               std::to_string(lilv_node_as_int(lilv_nodes_get_first(micro)));
        }
        lilv_nodes_free(minor);
        lilv_nodes_free(micro);
        return identity;
    }

    std::string modulePath() const override { return binary_; }
    int32_t inputChannels() const override { return static_cast<int32_t>(audioIn_.size()); }
    int32_t outputChannels() const override { return static_cast<int32_t>(audioOut_.size()); }
    int32_t latency() const override { return 0; }

    double value(size_t index) const override {
        return normalisedValue(parameters_[index], controls_[index]);
    }

    // LV2 leaves the display to the host: the plain value and its unit.
    std::string valueText(size_t index, double value) const override {
        char text[64];
        // The value goes through float first, so the text shows what the port would really hold.
        // Four significant digits: 0.123456 prints as 0.1235 and 12345.6 as 1.235e+04.
        std::snprintf(
            text, sizeof text, "%.4g",
            static_cast<double>(static_cast<float>(plainValue(parameters_[index], value))));
        return text;
    }

    void setValue(size_t index, double value) override {
        // Takes a normalised value and stores the plain one. An active instance's port is
        // connected to this very element, so the next run sees it without a further call.
        controls_[index] = static_cast<float>(plainValue(parameters_[index], value));
    }

    std::vector<std::string> programs() const override { return presets_.names(); }

    int32_t currentProgram() const override { return presets_.current; }

    bool selectProgram(int32_t index) override {
        const PresetEntry* preset = presets_.at(index);
        if (preset == nullptr) {
            return false;
        }
        LilvNode* uri = lilv_new_uri(world_, preset->uri.c_str());
        // Finds the preset's data in the world, where readPresets has already loaded it. The URID
        // map must be the one that numbered floatType_ and its siblings, or the type tests below
        // would not match.
        LilvState* state = lilv_state_new_from_world(world_, urids_.map(), uri);
        lilv_node_free(uri);
        if (state == nullptr) {
            return false;
        }
        // lilv calls back once per port value stored in the preset. The lambda captures nothing,
        // so that it can serve as a C callback, and gets this plug-in through data. Controls the
        // preset does not mention keep their present values.
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
                auto* self = static_cast<Lv2Plugin*>(data);
                // Both size and type must agree before the bytes are read as a number; values of
                // other types are passed over.
                if (size == sizeof(float) && type == self->floatType_) {
                    self->setBySymbol(symbol, *static_cast<const float*>(value));
                } else if (size == sizeof(double) && type == self->doubleType_) {
                    self->setBySymbol(symbol,
                                      static_cast<float>(*static_cast<const double*>(value)));
                } else if (size == sizeof(int32_t) && type == self->intType_) {
                    self->setBySymbol(symbol,
                                      static_cast<float>(*static_cast<const int32_t*>(value)));
                }
            },
            this);
        lilv_state_free(state);
        // Set only after the state was found, so a failed choice leaves the former program
        // current.
        presets_.current = index;
        return true;
    }

    // The control ports' values, each as its float's bits.
    std::vector<uint8_t> saveState() override {
        // Four bytes per control, in parameter order: three parameters make 12 bytes. No symbols
        // are stored, so the bytes mean something only to a plug-in with the same control inputs
        // in the same order.
        std::vector<uint8_t> state(controls_.size() * sizeof(float));
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!controls_.empty()) {
            std::memcpy(state.data(), controls_.data(), state.size());
        }
        return state;
    }

    bool restoreState(const std::vector<uint8_t>& state) override {
        // The size is the only thing checked; a mismatch leaves every control as it was.
        if (state.size() != controls_.size() * sizeof(float)) {
            return false;
        }
        if (!state.empty()) {
            // Copied in place rather than assigned as a new vector: the instance holds pointers to
            // these elements, so their addresses must not change.
            std::memcpy(controls_.data(), state.data(), state.size());
        }
        return true;
    }

    void prepare(double sampleRate, int32_t maxFrames) override {
        // Only remembered here. A new rate reaches the plug-in at the next activate, since LV2
        // fixes the rate when an instance is made.
        sampleRate_ = sampleRate;
        maxFrames_ = maxFrames;
    }

    bool activate() override {
        const double sampleRate = sampleRate_;
        // Activating again replaces the instance instead of leaking the earlier one. When
        // instantiation then fails, instance_ is null and the plug-in stays inactive.
        deactivate();
        // LV2 expects the feature list to end with a null pointer.
        const LV2_Feature* features[] = {urids_.feature(), nullptr};
        instance_ = lilv_plugin_instantiate(plugin_, sampleRate, features);
        if (instance_ == nullptr) {
            return false;
        }
        for (size_t index = 0; index < controlPorts_.size(); ++index) {
            // Connected once for the instance's life, which holds because controls_ is never
            // resized after load. Audio ports are connected anew for each piece in runPiece.
            lilv_instance_connect_port(instance_, controlPorts_[index], &controls_[index]);
        }
        // Output controls must point somewhere before run. Nothing here reads them, so they all
        // share one float.
        for (uint32_t port : otherControls_) {
            lilv_instance_connect_port(instance_, port, &scratchControl_);
        }
        lilv_instance_activate(instance_);
        return true;
    }

    void deactivate() override {
        // Does nothing without an instance, so the destructor and activate can call it at any
        // time. Clearing the pointer keeps a second call from freeing twice.
        if (instance_ != nullptr) {
            lilv_instance_deactivate(instance_);
            lilv_instance_free(instance_);
            instance_ = nullptr;
        }
    }

    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 const TimedChange* changes, size_t changeCount) override {
        // Each piece arrives as its first frame and length, and runPiece runs the plug-in on just
        // that stretch of the buffers.
        splitAtValueChanges(*this, frames, changes, changeCount, [&](int32_t first, int32_t count) {
            runPiece(inputs, outputs, first, count);
        });
    }

private:
    // The value is plain, as presets store it, and is written without conversion. A symbol that
    // names no control input, such as an output's, matches nothing and is ignored.
    void setBySymbol(const char* symbol, float value) {
        for (size_t index = 0; index < parameters_.size(); ++index) {
            if (parameters_[index].symbol == symbol) {
                controls_[index] = value;
            }
        }
    }

    void runPiece(const float* const* inputs, float* const* outputs, int32_t offset,
                  int32_t frames) {
        // The buffers are connected at the piece's offset, because run always starts at the first
        // frame of what a port points to: a piece from frame 100 reads inputs[0] + 100. The caller
        // must supply a pointer for each audio port, up to two in each direction.
        for (size_t channel = 0; channel < audioIn_.size() && channel < 2; ++channel) {
            // lilv takes a non-const pointer for inputs and outputs alike, hence the cast.
            lilv_instance_connect_port(instance_, audioIn_[channel],
                                       const_cast<float*>(inputs[channel]) + offset);
        }
        for (size_t channel = 0; channel < audioOut_.size() && channel < 2; ++channel) {
            lilv_instance_connect_port(instance_, audioOut_[channel], outputs[channel] + offset);
        }
        // Just the run call lies between the two notices, so connecting ports is not put down to
        // the plug-in's processing.
        enteringProcessing();
        lilv_instance_run(instance_, static_cast<uint32_t>(frames));
        leftProcessing();
    }

    // Sorts the ports by kind in index order, so the nth audio input port is input channel n. Each
    // control input adds one element to parameters_, controlPorts_ and controls_ alike; the rest
    // of the class relies on the three sharing an index.
    bool readPorts(std::string& error) {
        const OwnedNode audio(lilv_new_uri(world_, LV2_CORE__AudioPort));
        const OwnedNode control(lilv_new_uri(world_, LV2_CORE__ControlPort));
        const OwnedNode input(lilv_new_uri(world_, LV2_CORE__InputPort));
        const OwnedNode output(lilv_new_uri(world_, LV2_CORE__OutputPort));
        const OwnedNode toggled(lilv_new_uri(world_, kToggled));
        const OwnedNode integer(lilv_new_uri(world_, kInteger));
        const OwnedNode enabled(lilv_new_uri(world_, kEnabled));
        const OwnedNode optional(lilv_new_uri(world_, LV2_CORE__connectionOptional));
        // Mapped on a fresh map, these three get 1, 2 and 3. selectProgram compares preset value
        // types with them.
        floatType_ = urids_.map()->map(urids_.map()->handle, "http://lv2plug.in/ns/ext/atom#Float");
        doubleType_ =
            urids_.map()->map(urids_.map()->handle, "http://lv2plug.in/ns/ext/atom#Double");
        intType_ = urids_.map()->map(urids_.map()->handle, "http://lv2plug.in/ns/ext/atom#Int");
        const uint32_t count = lilv_plugin_get_num_ports(plugin_);
        std::vector<float> minimum(count), maximum(count), defaults(count);
        // lilv writes NaN where the description gives no bound or default, which the isnan tests
        // below replace.
        lilv_plugin_get_port_ranges_float(plugin_, minimum.data(), maximum.data(), defaults.data());
        for (uint32_t index = 0; index < count; ++index) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, index);
            if (lilv_port_is_a(plugin_, port, audio.node)) {
                (lilv_port_is_a(plugin_, port, input.node) ? audioIn_ : audioOut_).push_back(index);
                continue;
            }
            // A port of another kind, such as an atom port, is skipped when its connection is
            // optional; otherwise the load fails, as the plug-in could not be run without it.
            if (!lilv_port_is_a(plugin_, port, control.node)) {
                if (!lilv_port_has_property(plugin_, port, optional.node)) {
                    error = nodeText(lilv_plugin_get_uri(plugin_)) + ": its port " +
                            std::to_string(index) +
                            " is neither audio nor control, which this host cannot connect";
                    return false;
                }
                continue;
            }
            if (!lilv_port_is_a(plugin_, port, input.node)) {
                otherControls_.push_back(index);
                continue;
            }
            PluginParameter parameter{};
            // The id is the port's index, not the parameter's: with audio on ports 0 and 1, the
            // control on port 2 is parameter 0 with id 2.
            parameter.id = index;
            LilvNode* name = lilv_port_get_name(plugin_, port);
            parameter.name = nodeText(name);
            lilv_node_free(name);
            parameter.symbol = nodeText(lilv_port_get_symbol(plugin_, port));
            parameter.minimum = std::isnan(minimum[index]) ? 0.0 : minimum[index];
            parameter.maximum = std::isnan(maximum[index]) ? 1.0 : maximum[index];
            // Without a default the minimum serves: a range from 20 starts at 20, and a port with
            // no range at all becomes 0 to 1 starting at 0. The range must be set first, as
            // normalisedValue is given the parameter.
            const double plainDefault =
                std::isnan(defaults[index]) ? parameter.minimum : defaults[index];
            parameter.defaultValue = normalisedValue(parameter, plainDefault);
            if (lilv_port_has_property(plugin_, port, toggled.node)) {
                // Steps count intervals, not values: a toggle has 1, and an integer range of 0 to
                // 4 has 4 steps for its five values. Toggled is tested first and wins when a port
                // has both properties.
                parameter.steps = 1;
            } else if (lilv_port_has_property(plugin_, port, integer.node)) {
                parameter.steps = static_cast<int32_t>(parameter.maximum - parameter.minimum);
            }
            parameter.automatable = true;
            parameter.bypass = lilv_port_has_property(plugin_, port, enabled.node);
            parameters_.push_back(parameter);
            controlPorts_.push_back(index);
            // The control holds the plain default, while parameter.defaultValue holds the
            // normalised one.
            controls_.push_back(static_cast<float>(plainDefault));
        }
        return true;
    }

    void readPresets() {
        const OwnedNode presetClass(lilv_new_uri(world_, kPresetClass));
        const OwnedNode label(lilv_new_uri(world_, kLabel));
        LilvNodes* related = lilv_plugin_get_related(plugin_, presetClass.node);
        LILV_FOREACH(nodes, it, related) {
            const LilvNode* preset = lilv_nodes_get(related, it);
            // A plug-in's presets are often only named in the manifest, with their label and
            // values in a file of their own. Loading it here lets the label search below and
            // selectProgram find them.
            lilv_world_load_resource(world_, preset);
            LilvNodes* labels = lilv_world_find_nodes(world_, preset, label.node, nullptr);
            std::string name = labels != nullptr ? nodeText(lilv_nodes_get_first(labels)) : "";
            lilv_nodes_free(labels);
            // A preset without a label is listed under its URI, so every entry has a name.
            presets_.entries.push_back({nodeText(preset), name.empty() ? nodeText(preset) : name});
        }
        lilv_nodes_free(related);
    }

    LilvWorld* world_;
    UridMap urids_;
    // Borrowed from world_ and never freed here.
    const LilvPlugin* plugin_ = nullptr;
    // Null while inactive.
    LilvInstance* instance_ = nullptr;
    std::string binary_;
    std::vector<uint32_t> audioIn_;
    std::vector<uint32_t> audioOut_;
    std::vector<uint32_t> controlPorts_;  // one per parameter
    std::vector<uint32_t> otherControls_;
    // Plain values, one per parameter.
    std::vector<float> controls_;
    float scratchControl_ = 0.0f;
    PresetList<PresetEntry> presets_;
    LV2_URID floatType_ = 0;
    LV2_URID doubleType_ = 0;
    LV2_URID intType_ = 0;
};

}  // namespace

// Anything that does not exist on disk is taken for a plug-in URI, so a mistyped folder is
// reported as a URI not found on LV2_PATH. An existing path must be a folder.
std::unique_ptr<HostedPlugin> openLv2Plugin(const std::string& path, std::string& error) {
    std::error_code fileError;
    const bool isUri = !std::filesystem::exists(path, fileError);
    if (!isUri && !std::filesystem::is_directory(path, fileError)) {
        error = path + ": a file, but an LV2 bundle is a folder (NAME.lv2/ with its manifest.ttl)";
        return nullptr;
    }
    auto plugin = std::make_unique<Lv2Plugin>();
    // On failure the half-loaded plug-in is destroyed on return, and its world with it.
    if (!plugin->load(path, isUri, error)) {
        return nullptr;
    }
    return plugin;
}

}  // namespace ostrel::host

#else

#include "host/PluginLoaders.h"

namespace ostrel::host {

// Stands in when the host is built without OSTREL_HOST_LV2: it fails whatever the path, so callers
// need no condition of their own.
std::unique_ptr<HostedPlugin> openLv2Plugin(const std::string& path, std::string& error) {
    error = path +
            ": this build of the host has no LV2 support (it needs lilv, Debian's "
            "liblilv-dev)";
    return nullptr;
}

}  // namespace ostrel::host

#endif
