// The CLAP loader: the file's clap_entry, initialised with the file's path,
// its plug-in factory's first plug-in, created for a host that offers no
// extension of its own, and its params, state, audio-ports, latency and
// preset-load tables. Changes reach it as PARAM_VALUE events at their frames
// (or through params.flush while it is not processing); presets are listed
// through the preset-discovery factory's providers.
#include <cstring>

#include "clapapi/ClapInterface.h"
#include "host/ClapModule.h"
#include "host/ClapParamValueEvent.h"
#include "host/ClapProcessData.h"
#include "host/PluginLoaders.h"
#include "host/PresetList.h"

namespace ostrel::host {

using namespace ostrel::clap;

namespace {

// Reads at most capacity characters, so a fixed-size array filled to its end without a terminator
// is still read within its bounds. Null gives an empty string.
std::string textOf(const char* text, size_t capacity) {
    return text == nullptr ? std::string() : std::string(text, strnlen(text, capacity));
}

// Input events from a list of PARAM_VALUE events in time order.
class ValueEvents {
public:
    // The list carries this object's address in ctx, which is how the captureless callbacks, plain
    // function pointers to the plug-in, find the events. A copy would still point at the original,
    // hence the deleted copy operations.
    ValueEvents() {
        // Room for 64 events up front; since clear() keeps the capacity, add() allocates during
        // processing only when a call needs more than the list has held so far.
        events_.reserve(64);
        list_.ctx = this;
        list_.size = [](const clap_input_events* list) {
            return static_cast<uint32_t>(
                static_cast<const ValueEvents*>(list->ctx)->events_.size());
        };
        // The pointer handed out is into events_ itself, so it holds only until the next add() or
        // clear(). An index past the end gives null.
        list_.get = [](const clap_input_events* list, uint32_t index) -> const clap_event_header* {
            const auto* events = static_cast<const ValueEvents*>(list->ctx);
            return index < events->events_.size() ? &events->events_[index].header : nullptr;
        };
    }
    ValueEvents(const ValueEvents&) = delete;
    ValueEvents& operator=(const ValueEvents&) = delete;

    // Appends without sorting. CLAP wants input events in time order, so callers have to add them
    // with non-decreasing times.
    void add(uint32_t time, clap_id id, double value) {
        events_.push_back(clapParamValueEvent(time, id, value));
    }
    void clear() { events_.clear(); }
    bool empty() const { return events_.empty(); }
    const clap_input_events* list() const { return &list_; }

private:
    std::vector<clap_event_param_value> events_;
    clap_input_events list_{};
};

// What the plug-in sends back: its own value changes, kept for the host's
// view of the values.
class SentEvents {
public:
    SentEvents() {
        list_.ctx = this;
        // Reports each event as taken without storing it. The host's reading of a parameter comes
        // from get_value in ClapPlugin::value() instead.
        list_.try_push = [](const clap_output_events*, const clap_event_header*) { return true; };
    }
    const clap_output_events* list() const { return &list_; }

private:
    clap_output_events list_{};
};

// A growing byte buffer behind a CLAP output stream. The stream points back at this object through
// ctx, so the object has to stay where it was made while the stream is in use.
struct OutputBytes {
    std::vector<uint8_t> bytes;
    clap_ostream stream{};
    OutputBytes() {
        stream.ctx = this;
        stream.write = [](const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t {
            auto* self = static_cast<OutputBytes*>(s->ctx);
            const auto* from = static_cast<const uint8_t*>(buffer);
            // Takes the whole chunk and reports its full size, so the plug-in sees no partial
            // writes; successive writes simply join up in bytes.
            self->bytes.insert(self->bytes.end(), from, from + size);
            return static_cast<int64_t>(size);
        };
    }
};

// A CLAP input stream over bytes owned by the caller: only a reference is held, so the vector must
// outlive this object and keep its contents while the plug-in reads.
struct InputBytes {
    const std::vector<uint8_t>& bytes;
    size_t position = 0;
    clap_istream stream{};
    explicit InputBytes(const std::vector<uint8_t>& from) : bytes(from) {
        stream.ctx = this;
        stream.read = [](const clap_istream* s, void* buffer, uint64_t size) -> int64_t {
            auto* self = static_cast<InputBytes*>(s->ctx);
            const uint64_t left = self->bytes.size() - self->position;
            // A read is cut to what remains, and 0 tells the plug-in that the end is reached. With
            // 10 bytes and reads of 8, the calls return 8, then 2, then 0.
            const uint64_t count = size < left ? size : left;
            if (count > 0) {
                std::memcpy(buffer, self->bytes.data() + self->position,
                            static_cast<size_t>(count));
            }
            self->position += static_cast<size_t>(count);
            return static_cast<int64_t>(count);
        };
    }
};

// What is needed to show a preset and to load it again: locationKind, location and loadKey go back
// to the plug-in's preset-load table in selectProgram().
struct Preset {
    std::string name;
    std::string loadKey;
    uint32_t locationKind;
    std::string location;  // empty: none (inside the plug-in)
};

// Lists the presets every provider of the discovery factory declares.
class PresetIndex {
public:
    // The constructor does all the work and leaves the result in presets. For each provider, init
    // declares locations through the indexer, then collect() asks for the metadata of each
    // location kept. Without a discovery factory the list stays empty.
    explicit PresetIndex(const clap_plugin_entry* entry) {
        const void* factory = entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID);
        if (factory == nullptr) {
            // The compatibility ID is tried only when the entry doesn't know the current one.
            factory = entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT);
        }
        if (factory == nullptr) {
            return;
        }
        const auto* discovery = static_cast<const clap_preset_discovery_factory*>(factory);
        indexer_.clap_version = CLAP_VERSION;
        indexer_.name = "ostrel";
        indexer_.vendor = "Ostrel";
        indexer_.url = "";
        indexer_.version = "1";
        // Lets the declare_location callback find its way back to this object's locations_.
        indexer_.indexer_data = this;
        indexer_.declare_filetype = [](const clap_preset_discovery_indexer*,
                                       const clap_preset_discovery_filetype*) { return true; };
        indexer_.declare_location = [](const clap_preset_discovery_indexer* indexer,
                                       const clap_preset_discovery_location* location) {
            auto* self = static_cast<PresetIndex*>(indexer->indexer_data);
            // Only presets held inside the plug-in are listed. Locations of other kinds are
            // acknowledged with true, so the provider carries on, but are not searched.
            if (location != nullptr && location->kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
                // Copied into a std::string, so the provider's own text need not last beyond the
                // callback. A null location becomes empty here and turns back into null in
                // collect().
                self->locations_.push_back(
                    {location->kind, location->location == nullptr ? "" : location->location});
            }
            return true;
        };
        indexer_.declare_soundpack = [](const clap_preset_discovery_indexer*, const void*) {
            return true;
        };
        indexer_.get_extension = [](const clap_preset_discovery_indexer*,
                                    const char*) -> const void* { return nullptr; };
        const uint32_t count = discovery->count(discovery);
        // At most 64 providers are asked, which bounds the loop whatever count the factory
        // reports.
        for (uint32_t index = 0; index < count && index < 64; ++index) {
            const clap_preset_discovery_provider_descriptor* descriptor =
                discovery->get_descriptor(discovery, index);
            if (descriptor == nullptr || descriptor->id == nullptr) {
                continue;
            }
            // Must happen before the provider's init, which fills the list again; otherwise this
            // provider would also be asked about locations declared by the one before it.
            locations_.clear();
            const clap_preset_discovery_provider* provider =
                discovery->create(discovery, &indexer_, descriptor->id);
            if (provider == nullptr) {
                continue;
            }
            if (provider->init(provider)) {
                for (const auto& [kind, location] : locations_) {
                    collect(provider, kind, location);
                }
            }
            // Reached whether or not init succeeded, since a provider that was created has to be
            // destroyed either way.
            provider->destroy(provider);
        }
    }

    std::vector<Preset> presets;

private:
    // Asks one provider about one location. The provider answers by calling the receiver, and each
    // begin_preset call adds an entry to presets, so one location can yield many presets or none.
    void collect(const clap_preset_discovery_provider* provider, uint32_t kind,
                 const std::string& location) {
        clap_preset_discovery_metadata_receiver receiver{};
        // Carries the location alongside the index, because begin_preset receives only a name and
        // a key while a Preset also needs the kind and location. It lives on this stack frame, so
        // it serves only while get_metadata runs.
        struct Context {
            PresetIndex* index;
            uint32_t kind;
            const std::string* location;
        } context{this, kind, &location};
        receiver.receiver_data = &context;
        receiver.on_error = [](const clap_preset_discovery_metadata_receiver*, int32_t,
                               const char*) {};
        receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver* r,
                                   const char* name, const char* key) {
            auto* c = static_cast<Context*>(r->receiver_data);
            c->index->presets.push_back(
                {textOf(name, CLAP_NAME_SIZE), textOf(key, CLAP_PATH_SIZE), c->kind, *c->location});
            return true;
        };
        // The remaining callbacks ignore their data but still have to be set, since the provider
        // may call them through the receiver.
        receiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver*,
                                    const clap_universal_plugin_id*) {};
        receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver*,
                                       const char*) {};
        receiver.set_flags = [](const clap_preset_discovery_metadata_receiver*, uint32_t) {};
        receiver.add_creator = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
        receiver.set_description = [](const clap_preset_discovery_metadata_receiver*, const char*) {
        };
        receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver*, clap_timestamp,
                                     clap_timestamp) {};
        receiver.add_feature = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
        receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver*, const char*,
                                     const char*) {};
        // CLAP expects a null location for presets inside the plug-in, so an empty string is
        // turned back into null.
        provider->get_metadata(provider, kind, location.empty() ? nullptr : location.c_str(),
                               &receiver);
    }

    clap_preset_discovery_indexer indexer_{};
    std::vector<std::pair<uint32_t, std::string>> locations_;
};

// Drives one CLAP plug-in instance. create() must succeed before the other methods are used; then
// prepare() stores the format, activate() starts processing, process() runs blocks and
// deactivate() stops. Values outside this class are normalised and those given to the plug-in are
// plain, so each crossing goes through plainValue() or normalisedValue(). Value changes gather in
// pending_ and leave either with a process call or through a flush.
class ClapPlugin final : public HostedPlugin {
public:
    explicit ClapPlugin(std::unique_ptr<ClapModule> module)
        : module_(std::move(module)), path_(module_->path()), entry_(module_->entry()) {
        host_.clap_version = CLAP_VERSION;
        host_.host_data = this;
        host_.name = "ostrel command-line host";
        host_.vendor = "Ostrel";
        host_.url = "";
        host_.version = "1";
        // Every extension query is answered with null, and the three requests below are accepted
        // without any action.
        host_.get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; };
        host_.request_restart = [](const clap_host*) {};
        host_.request_process = [](const clap_host*) {};
        host_.request_callback = [](const clap_host*) {};
    }

    ~ClapPlugin() override {
        if (plugin_ != nullptr) {
            // A CLAP plug-in has to be stopped and deactivated before it is destroyed.
            deactivate();
            plugin_->destroy(plugin_);
        }
        // The module, declared first, goes last: deinit, then the file.
    }

    // Makes the plug-in, then reads what it offers. The order matters: extensions may be queried
    // only once init has succeeded, and the parameter list needs the params table. On failure
    // error holds the reason.
    bool create(std::string& error) {
        const clap_plugin_factory* factory = module_->pluginFactory();
        if (factory == nullptr || factory->get_plugin_count(factory) < 1) {
            error = path_ + ": its entry offers no plug-in factory with a plug-in";
            return false;
        }
        // Only the factory's first plug-in, index 0, is opened, even where the file holds several.
        descriptor_ = factory->get_plugin_descriptor(factory, 0);
        if (descriptor_ == nullptr || descriptor_->id == nullptr) {
            error = path_ + ": its plug-in factory gives no descriptor";
            return false;
        }
        plugin_ = factory->create_plugin(factory, &host_, descriptor_->id);
        if (plugin_ == nullptr) {
            error = path_ + ": its factory made no plug-in";
            return false;
        }
        if (!plugin_->init(plugin_)) {
            plugin_->destroy(plugin_);
            // Cleared so that the destructor doesn't deactivate and destroy the same instance a
            // second time.
            plugin_ = nullptr;
            error = path_ + ": the plug-in refused to initialise";
            return false;
        }
        // Each of these tables may be null when the plug-in lacks the extension, so the methods
        // that use one check it first.
        params_ = static_cast<const clap_plugin_params*>(
            plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
        state_ =
            static_cast<const clap_plugin_state*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
        ports_ = static_cast<const clap_plugin_audio_ports*>(
            plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
        latency_ = static_cast<const clap_plugin_latency*>(
            plugin_->get_extension(plugin_, CLAP_EXT_LATENCY));
        presetLoad_ = static_cast<const clap_plugin_preset_load*>(
            plugin_->get_extension(plugin_, CLAP_EXT_PRESET_LOAD));
        if (presetLoad_ == nullptr) {
            presetLoad_ = static_cast<const clap_plugin_preset_load*>(
                plugin_->get_extension(plugin_, CLAP_EXT_PRESET_LOAD_COMPAT));
        }
        const uint32_t count = params_ != nullptr ? params_->count(plugin_) : 0;
        // Parameters whose get_info fails are skipped, so a position in parameters_ can differ
        // from the plug-in's own index: if index 1 of 0 to 2 fails, parameters_[1] is the
        // plug-in's index 2. That is why later calls address a parameter by its id.
        for (uint32_t index = 0; index < count && index < 65536; ++index) {
            clap_param_info info{};
            if (!params_->get_info(plugin_, index, &info)) {
                continue;
            }
            PluginParameter parameter{};
            parameter.id = info.id;
            parameter.name = textOf(info.name, CLAP_NAME_SIZE);
            parameter.minimum = info.min_value;
            parameter.maximum = info.max_value;
            // The range has to be filled in before this line, because the conversion is handed the
            // parameter along with the plain default.
            parameter.defaultValue = normalisedValue(parameter, info.default_value);
            // Counts intervals, not values: a stepped range of 0 to 4 gives 4 steps for its 5
            // values. 0 marks a continuous parameter.
            parameter.steps = (info.flags & CLAP_PARAM_IS_STEPPED) != 0
                                  ? static_cast<int32_t>(info.max_value - info.min_value)
                                  : 0;
            parameter.automatable = (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0;
            parameter.bypass = (info.flags & CLAP_PARAM_IS_BYPASS) != 0;
            parameters_.push_back(parameter);
        }
        // The index is a temporary; only its list of presets is kept. It works from the entry, not
        // from the plug-in instance.
        presets_.entries = PresetIndex(entry_).presets;
        return true;
    }

    PluginFormat format() const override { return PluginFormat::clap; }

    PluginIdentity identity() const override {
        PluginIdentity identity;
        identity.name = textOf(descriptor_->name, CLAP_NAME_SIZE);
        identity.vendor = textOf(descriptor_->vendor, CLAP_NAME_SIZE);
        identity.version = textOf(descriptor_->version, CLAP_NAME_SIZE);
        identity.id = textOf(descriptor_->id, CLAP_NAME_SIZE);
        return identity;
    }

    std::string modulePath() const override { return path_; }
    int32_t inputChannels() const override { return mainPortChannels(true); }
    int32_t outputChannels() const override { return mainPortChannels(false); }
    int32_t latency() const override {
        return latency_ != nullptr ? static_cast<int32_t>(latency_->get(plugin_)) : 0;
    }

    // Asks the plug-in at each call instead of caching, so a change still waiting in pending_
    // doesn't show yet. Gives 0.0 when there is no params table or the query fails.
    double value(size_t index) const override {
        double plain = 0.0;
        if (params_ == nullptr || !params_->get_value(plugin_, parameters_[index].id, &plain)) {
            return 0.0;
        }
        return normalisedValue(parameters_[index], plain);
    }

    // Formats the normalised value passed in, not the parameter's current one. An empty string
    // means the plug-in gave no text.
    std::string valueText(size_t index, double value) const override {
        char text[256] = {};
        if (params_ == nullptr ||
            !params_->value_to_text(plugin_, parameters_[index].id,
                                    plainValue(parameters_[index], value), text, sizeof text)) {
            return std::string();
        }
        return textOf(text, sizeof text);
    }

    // On false, value is left as the caller had it.
    bool textToValue(size_t index, const std::string& text, double& value) const override {
        double plain = 0.0;
        if (params_ == nullptr ||
            !params_->text_to_value(plugin_, parameters_[index].id, text.c_str(), &plain)) {
            return false;
        }
        value = normalisedValue(parameters_[index], plain);
        return true;
    }

    // Queues the change at frame 0. Outside processing it is sent at once; while processing it
    // waits for the next process() call, which delivers it at the start of that block. Two calls
    // for one parameter go out in the order made, so the later one wins.
    void setValue(size_t index, double value) override {
        pending_.add(0, parameters_[index].id, plainValue(parameters_[index], value));
        if (!processing_) {
            flushPending();
        }
    }

    std::vector<std::string> programs() const override { return presets_.names(); }

    int32_t currentProgram() const override { return presets_.current; }

    bool selectProgram(int32_t index) override {
        const Preset* preset = presets_.at(index);
        if (presetLoad_ == nullptr || preset == nullptr) {
            return false;
        }
        // Sends waiting changes first, so that they don't land on top of the preset afterwards.
        flushPending();
        const char* location = preset->location.empty() ? nullptr : preset->location.c_str();
        if (!presetLoad_->from_location(plugin_, preset->locationKind, location,
                                        preset->loadKey.c_str())) {
            return false;
        }
        // Moved only once the plug-in has accepted the preset; after a failed load the previous
        // program stays current.
        presets_.current = index;
        return true;
    }

    std::vector<uint8_t> saveState() override {
        // Brings waiting values into the plug-in so that the saved state includes them.
        flushPending();
        OutputBytes output;
        // An empty result stands for both a missing state table and a save that failed partway,
        // whose bytes are dropped.
        if (state_ == nullptr || !state_->save(plugin_, &output.stream)) {
            return {};
        }
        return output.bytes;
    }

    bool restoreState(const std::vector<uint8_t>& state) override {
        // Flushed before the load, so that older changes are overwritten by the restored state and
        // not the other way round.
        flushPending();
        InputBytes input(state);
        return state_ != nullptr && state_->load(plugin_, &input.stream);
    }

    // Only stores the settings. A plug-in that is already active keeps its old rate and block size
    // until the next activate().
    void prepare(double sampleRate, int32_t maxFrames) override {
        sampleRate_ = sampleRate;
        maxFrames_ = maxFrames;
    }

    bool activate() override {
        const double sampleRate = sampleRate_;
        const int32_t maxFrames = maxFrames_;
        // CLAP allows activate only on an inactive plug-in, so calling this again, for example
        // after a new prepare(), first takes the old activation down.
        deactivate();
        if (!plugin_->activate(plugin_, sampleRate, 1, static_cast<uint32_t>(maxFrames))) {
            return false;
        }
        active_ = true;
        // If start_processing refuses, active_ stays true while processing_ is false; the next
        // deactivate() then skips stop_processing and only undoes the activation.
        processing_ = plugin_->start_processing(plugin_);
        return processing_;
    }

    // Undoes activate() in reverse order. Each flag guards its own step, so calling this twice, or
    // before any activation, does nothing.
    void deactivate() override {
        if (processing_) {
            plugin_->stop_processing(plugin_);
            processing_ = false;
        }
        if (active_) {
            plugin_->deactivate(plugin_);
            active_ = false;
        }
    }

    // Runs one block. The changes must come in frame order, with each index valid in parameters_.
    // They are added behind any setValue() changes, which sit at frame 0, so the list stays in
    // time order: one setValue() plus changes at frames 0 and 32 gives times 0, 0, 32.
    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 const TimedChange* changes, size_t changeCount) override {
        for (size_t i = 0; i < changeCount; ++i) {
            const PluginParameter& parameter = parameters_[changes[i].index];
            pending_.add(static_cast<uint32_t>(changes[i].frame), parameter.id,
                         plainValue(parameter, changes[i].value));
        }
        // The cast is there because CLAP's buffer type has no const samples. Two pointers are read
        // from both arrays, so callers must supply two entries even for a mono input.
        float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1])};
        float* out[2] = {outputs[0], outputs[1]};
        const clap_audio_buffer inBuffer = clapAudioBuffer(in, inputChannels() == 1 ? 1 : 2);
        clap_audio_buffer outBuffer = clapAudioBuffer(out, 2);
        const clap_process call = clapProcess(steadyTime_, static_cast<uint32_t>(frames), &inBuffer,
                                              &outBuffer, pending_.list(), sent_.list());
        enteringProcessing();
        plugin_->process(plugin_, &call);
        leftProcessing();
        // Advanced after the call, so the plug-in sees the position of the block's first frame:
        // with blocks of 512 the calls get 0, 512, 1024. Activation doesn't reset it.
        steadyTime_ += frames;
        // Cleared only now, since the plug-in reads the list during the call; left in place, the
        // same changes would be sent again with the next block.
        pending_.clear();
    }

private:
    // Takes port 0 as the main port. No audio-ports table, no port in that direction or a failed
    // query all count as 0 channels.
    int32_t mainPortChannels(bool input) const {
        clap_audio_port_info info{};
        if (ports_ == nullptr || ports_->count(plugin_, input) < 1 ||
            !ports_->get(plugin_, 0, input, &info)) {
            return 0;
        }
        return static_cast<int32_t>(info.channel_count);
    }

    // Outside processing, values go through params.flush.
    void flushPending() {
        // While processing, the queue is left untouched for process() to deliver, as the events
        // must not be sent by both ways.
        if (pending_.empty() || processing_ || params_ == nullptr) {
            return;
        }
        params_->flush(plugin_, pending_.list(), sent_.list());
        pending_.clear();
    }

    // Has to stay the first member: the constructor initialises path_ and entry_ from it, and
    // members are destroyed in reverse order, so the library outlasts everything that points into
    // it.
    std::unique_ptr<ClapModule> module_;
    std::string path_;
    // The plug-in is given this member's address when it is created, so it must stay valid until
    // the plug-in is destroyed.
    clap_host host_{};
    // Borrowed from module_, which handles its init and deinit.
    const clap_plugin_entry* entry_;
    const clap_plugin_descriptor* descriptor_ = nullptr;
    const clap_plugin* plugin_ = nullptr;
    const clap_plugin_params* params_ = nullptr;
    const clap_plugin_state* state_ = nullptr;
    const clap_plugin_audio_ports* ports_ = nullptr;
    const clap_plugin_latency* latency_ = nullptr;
    const clap_plugin_preset_load* presetLoad_ = nullptr;
    PresetList<Preset> presets_;
    ValueEvents pending_;
    SentEvents sent_;
    int64_t steadyTime_ = 0;
    bool active_ = false;
    // True only while active_ is true as well. It also decides the route of value changes:
    // process() when set, params.flush when not.
    bool processing_ = false;
};

}  // namespace

std::unique_ptr<HostedPlugin> openClapPlugin(const std::string& path, std::string& error) {
    return openOverModule<ClapPlugin, ClapModule>(path, error);
}

}  // namespace ostrel::host
