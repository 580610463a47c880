#include "clap/ClapPlugin.h"

#include <cstring>
#include <new>

#include "base/BoundedText.h"
#include "clap/ClapDescriptor.h"
#include "clap/ClapEventSource.h"
#include "clap/ClapParameters.h"
#include "clap/ClapPresets.h"
#include "effect/CallWithChanges.h"
#include "effect/EffectState.h"
#include "effect/ParameterText.h"
#include "effect/TextLimits.h"

namespace ostrel::clap {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr clap_id kMainPortId = 0;

// A call's events, each translated into the model's change as it is read
// and handed over; the model shapes the frames between them. Inline, so a
// call with audio keeps what its caller knows of the buffers.
[[gnu::always_inline]] inline void processEvents(EffectModel& model, ClapEventSource& events,
                                                 const float* const* inputs, float* const* outputs,
                                                 int64_t frameCount) {
    CallWithChanges call(model, inputs, outputs, frameCount);
    ParameterChange change;
    while (events.next(change)) {
        call.change(change);
    }
    call.finish();
}

// The two port configurations, by ID: their channel count is the ID's.
constexpr clap_id kStereoConfigId = 0;
constexpr clap_id kMonoConfigId = 1;
constexpr uint32_t channelsOfConfig(clap_id id) { return id == kMonoConfigId ? 1 : 2; }
constexpr clap_id configOfChannels(uint32_t channels) {
    return channels == 1 ? kMonoConfigId : kStereoConfigId;
}
const char* portTypeOf(uint32_t channels) {
    return channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
}

// The main port's channels as the effect's two, when the call carries all
// of them: a mono channel stands for both, so that its output is the left
// one of a stereo call with the same input on both.
bool mainChannels(const clap_audio_buffer* buffers, uint32_t count, uint32_t channels,
                  float* pair[2]) {
    if (buffers == nullptr || count < 1 || buffers[0].channel_count < channels ||
        buffers[0].data32 == nullptr) {
        return false;
    }
    pair[0] = buffers[0].data32[0];
    pair[1] = buffers[0].data32[channels == 1 ? 0 : 1];
    return pair[0] != nullptr && pair[1] != nullptr;
}

bool isConstant(const float* samples, uint32_t count) {
    uint32_t first = 0;
    std::memcpy(&first, samples, sizeof(first));
    for (uint32_t frame = 1; frame < count; ++frame) {
        uint32_t bits = 0;
        std::memcpy(&bits, samples + frame, sizeof(bits));
        if (bits != first) {
            return false;
        }
    }
    return true;
}

}  // namespace

const clap_plugin_audio_ports ClapPlugin::kAudioPorts = {portCount, portInfo};
const clap_plugin_audio_ports_config ClapPlugin::kAudioPortsConfig = {configCount, configInfo,
                                                                      selectConfig};
const clap_plugin_audio_ports_config_info ClapPlugin::kAudioPortsConfigInfo = {currentConfig,
                                                                               configPortInfo};
const clap_plugin_configurable_audio_ports ClapPlugin::kConfigurableAudioPorts = {
    canApplyConfiguration, applyConfiguration};
const clap_plugin_params ClapPlugin::kParams = {parameterCount, parameterInfo, parameterValue,
                                                valueToText,    textToValue,   flush};
const clap_plugin_state ClapPlugin::kState = {saveState, loadState};
const clap_plugin_tail ClapPlugin::kTail = {tail};
const clap_plugin_preset_load ClapPlugin::kPresetLoad = {loadPreset};

ClapPlugin::ClapPlugin(const clap_host* host_)
    : object{&kClapDescriptor, this,           init,  destroy, activate,  deactivate,
             startProcessing,  stopProcessing, reset, process, extension, onMainThread},
      host(host_),
      hostParams(nullptr),
      hostPresetLoad(nullptr),
      channels(2),
      active(false) {}

const clap_plugin* ClapPlugin::create(const clap_host* host) {
    // The tag is a temporary rather than std::nothrow, whose definition lives
    // in the C++ runtime the module does not link.
    ClapPlugin* instance = new (std::nothrow_t{}) ClapPlugin(host);
    return instance == nullptr ? nullptr : &instance->object;
}

ClapPlugin* ClapPlugin::of(const clap_plugin* plugin) {
    return static_cast<ClapPlugin*>(plugin->plugin_data);
}

// ---- clap_plugin

bool ClapPlugin::init(const clap_plugin* plugin) {
    ClapPlugin* self = of(plugin);
    if (self->host != nullptr && self->host->get_extension != nullptr) {
        self->hostParams = static_cast<const clap_host_params*>(
            self->host->get_extension(self->host, CLAP_EXT_PARAMS));
        self->hostPresetLoad = static_cast<const clap_host_preset_load*>(
            self->host->get_extension(self->host, CLAP_EXT_PRESET_LOAD));
        if (self->hostPresetLoad == nullptr) {
            self->hostPresetLoad = static_cast<const clap_host_preset_load*>(
                self->host->get_extension(self->host, CLAP_EXT_PRESET_LOAD_COMPAT));
        }
    }
    return true;
}

void ClapPlugin::destroy(const clap_plugin* plugin) { delete of(plugin); }

// The effect is memoryless and its arithmetic does not depend on the rate:
// any rate and any block range are fine, and nothing is allocated here, so
// activation cannot run out of memory (creation is where memory is taken).
bool ClapPlugin::activate(const clap_plugin* plugin, double, uint32_t, uint32_t) {
    of(plugin)->active.store(true, kRelaxed);
    return true;
}

void ClapPlugin::deactivate(const clap_plugin* plugin) {
    of(plugin)->active.store(false, kRelaxed);
}

bool ClapPlugin::startProcessing(const clap_plugin*) { return true; }

void ClapPlugin::stopProcessing(const clap_plugin*) {}

// Nothing is kept between calls: nothing to clear.
void ClapPlugin::reset(const clap_plugin*) {}

clap_process_status ClapPlugin::process(const clap_plugin* plugin, const clap_process* call) {
    if (call == nullptr) {
        return CLAP_PROCESS_ERROR;
    }
    ClapPlugin* self = of(plugin);
    ClapEventSource changes(call->in_events);
    const uint32_t channels = self->channels.load(kRelaxed);
    float* inputs[2];
    float* outputs[2];
    const bool audio =
        mainChannels(call->audio_inputs, call->audio_inputs_count, channels, inputs) &&
        mainChannels(call->audio_outputs, call->audio_outputs_count, channels, outputs);
    // Silence in gives silence out at every setting (every value is in
    // range, so every gain finite, and the bypass passes silence through):
    // the host may let the plug-in sleep while its input is quiet.
    if (!audio) {
        // The changes still count, as in a flush; the host gets no output.
        processEvents(self->model, changes, nullptr, nullptr, 0);
        return call->frames_count == 0 ? CLAP_PROCESS_CONTINUE_IF_NOT_QUIET : CLAP_PROCESS_ERROR;
    }
    const uint32_t frames = call->frames_count;
    if (changes.empty()) {
        // No event: the plain call, as a VST 2 host makes it.
        self->model.processWithoutChanges(inputs, outputs, frames);
    } else if (frames > 0) {
        // mainChannels has checked the buffers: saying so lets the
        // compiler drop the call's and the pieces' own checks.
        if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr ||
            outputs[1] == nullptr) {
            __builtin_unreachable();
        }
        ParameterChange change;
        if (changes.single()) {
            // One event, the commonest automated call: a piece, the change
            // and a piece, with no walk kept across the call into the host.
            if (changes.next(change)) {
                self->model.processWithOneChange(inputs, outputs, frames, change);
            } else {
                self->model.processWithoutChanges(inputs, outputs, frames);
            }
        } else {
            processEvents(self->model, changes, inputs, outputs, frames);
        }
    } else {
        processEvents(self->model, changes, nullptr, nullptr, 0);
    }
    // An output channel is marked constant when its input was and it came
    // out constant too (a change within the call, or the tail after the
    // blocks, may make it vary). Most inputs are marked as varying: no
    // output is then looked at.
    const uint64_t inputConstant = call->audio_inputs[0].constant_mask & (channels == 1 ? 1u : 3u);
    uint64_t outputConstant = 0;
    if (inputConstant != 0 && frames > 0) {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            if ((inputConstant >> channel & 1u) != 0 && isConstant(outputs[channel], frames)) {
                outputConstant |= uint64_t{1} << channel;
            }
        }
    }
    call->audio_outputs[0].constant_mask = outputConstant;
    return CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
}

const void* ClapPlugin::extension(const clap_plugin*, const char* id) {
    if (id == nullptr) {
        return nullptr;
    }
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) {
        return &kAudioPorts;
    }
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS_CONFIG) == 0) {
        return &kAudioPortsConfig;
    }
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS_CONFIG_INFO) == 0 ||
        std::strcmp(id, CLAP_EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT) == 0) {
        return &kAudioPortsConfigInfo;
    }
    if (std::strcmp(id, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS) == 0 ||
        std::strcmp(id, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT) == 0) {
        return &kConfigurableAudioPorts;
    }
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) {
        return &kParams;
    }
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) {
        return &kState;
    }
    if (std::strcmp(id, CLAP_EXT_TAIL) == 0) {
        return &kTail;
    }
    if (std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0 ||
        std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT) == 0) {
        return &kPresetLoad;
    }
    return nullptr;
}

void ClapPlugin::onMainThread(const clap_plugin*) {}

// ---- audio ports: one main input and one main output, a pair that may
// share buffers, both stereo or both mono.

uint32_t ClapPlugin::portCount(const clap_plugin*, bool) { return 1; }

namespace {

bool writePortInfo(uint32_t index, bool isInput, uint32_t channels, clap_audio_port_info* info) {
    if (index != 0 || info == nullptr) {
        return false;
    }
    // Hosts may hand over an uncleared structure: every member is written.
    std::memset(info, 0, sizeof(*info));
    info->id = kMainPortId;
    boundedCopy(info->name, isInput ? "Input" : "Output", CLAP_NAME_SIZE - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = channels;
    info->port_type = portTypeOf(channels);
    info->in_place_pair = kMainPortId;
    return true;
}

}  // namespace

bool ClapPlugin::portInfo(const clap_plugin* plugin, uint32_t index, bool isInput,
                          clap_audio_port_info* info) {
    return writePortInfo(index, isInput, of(plugin)->channels.load(kRelaxed), info);
}

uint32_t ClapPlugin::configCount(const clap_plugin*) { return 2; }

bool ClapPlugin::configInfo(const clap_plugin*, uint32_t index, clap_audio_ports_config* config) {
    if (index > kMonoConfigId || config == nullptr) {
        return false;
    }
    const uint32_t channels = channelsOfConfig(index);
    std::memset(config, 0, sizeof(*config));
    config->id = index;
    boundedCopy(config->name, channels == 1 ? "Mono" : "Stereo", CLAP_NAME_SIZE - 1);
    config->input_port_count = 1;
    config->output_port_count = 1;
    config->has_main_input = true;
    config->main_input_channel_count = channels;
    config->main_input_port_type = portTypeOf(channels);
    config->has_main_output = true;
    config->main_output_channel_count = channels;
    config->main_output_port_type = portTypeOf(channels);
    return true;
}

bool ClapPlugin::selectConfig(const clap_plugin* plugin, clap_id id) {
    ClapPlugin* self = of(plugin);
    if (id > kMonoConfigId || self->active.load(kRelaxed)) {
        return false;
    }
    self->channels.store(channelsOfConfig(id), kRelaxed);
    return true;
}

clap_id ClapPlugin::currentConfig(const clap_plugin* plugin) {
    return configOfChannels(of(plugin)->channels.load(kRelaxed));
}

bool ClapPlugin::configPortInfo(const clap_plugin*, clap_id id, uint32_t index, bool isInput,
                                clap_audio_port_info* info) {
    return id <= kMonoConfigId && writePortInfo(index, isInput, channelsOfConfig(id), info);
}

uint32_t ClapPlugin::channelsAfter(const clap_audio_port_configuration_request* requests,
                                   uint32_t count) const {
    if (requests == nullptr && count > 0) {
        return 0;
    }
    uint32_t input = channels.load(kRelaxed);
    uint32_t output = input;
    for (uint32_t index = 0; index < count; ++index) {
        const clap_audio_port_configuration_request& request = requests[index];
        const uint32_t wanted = request.channel_count;
        const bool knownType = request.port_type == nullptr ||
                               std::strcmp(request.port_type, portTypeOf(wanted == 1 ? 1 : 2)) == 0;
        if (request.port_index != 0 || (wanted != 1 && wanted != 2) || !knownType) {
            return 0;
        }
        (request.is_input ? input : output) = wanted;
    }
    // Both ports alike: stereo to stereo or mono to mono.
    return input == output ? input : 0;
}

bool ClapPlugin::canApplyConfiguration(const clap_plugin* plugin,
                                       const clap_audio_port_configuration_request* requests,
                                       uint32_t count) {
    const ClapPlugin* self = of(plugin);
    return !self->active.load(kRelaxed) && self->channelsAfter(requests, count) != 0;
}

bool ClapPlugin::applyConfiguration(const clap_plugin* plugin,
                                    const clap_audio_port_configuration_request* requests,
                                    uint32_t count) {
    ClapPlugin* self = of(plugin);
    const uint32_t after = self->channelsAfter(requests, count);
    if (self->active.load(kRelaxed) || after == 0) {
        return false;
    }
    self->channels.store(after, kRelaxed);
    return true;
}

// ---- params: plain values 0 to 1, the model's own; whatever comes in is held
// to that range, so the host never reads back a value outside it.

uint32_t ClapPlugin::parameterCount(const clap_plugin*) { return kClapParameterCount; }

bool ClapPlugin::parameterInfo(const clap_plugin*, uint32_t index, clap_param_info* info) {
    if (index >= kClapParameterCount || info == nullptr) {
        return false;
    }
    std::memset(info, 0, sizeof(*info));
    if (index == kBypassId) {
        info->id = kBypassId;
        info->flags = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
        boundedCopy(info->name, kBypassName, CLAP_NAME_SIZE - 1);
        info->min_value = 0.0;
        info->max_value = 1.0;
        info->default_value = 0.0;
        return true;
    }
    const ParameterDescription& description = kParameterTable[index];
    info->id = parameterIdOf(static_cast<int32_t>(index));
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    boundedCopy(info->name, description.name, CLAP_NAME_SIZE - 1);
    info->min_value = description.minimum;
    info->max_value = description.maximum;
    info->default_value = description.defaultValue;
    return true;
}

bool ClapPlugin::parameterValue(const clap_plugin* plugin, clap_id id, double* value) {
    const int32_t index = parameterIndexOf(id);
    if (id == kBypassId && value != nullptr) {
        *value = of(plugin)->model.bypassed() ? 1.0 : 0.0;
        return true;
    }
    if (index < 0 || value == nullptr) {
        return false;
    }
    *value = of(plugin)->model.parameter(index);
    return true;
}

// The text of the value given, held into the range, not of the current one:
// the VST 2 display.
bool ClapPlugin::valueToText(const clap_plugin*, clap_id id, double value, char* text,
                             uint32_t capacity) {
    const int32_t index = parameterIndexOf(id);
    char display[kParameterTextLimit + 1];
    float held = 0.0f;
    bool on = false;
    if (text == nullptr || capacity == 0) {
        return false;
    }
    if (id == kBypassId) {
        if (!bypassStateOf(value, on)) {
            return false;
        }
        boundedCopy(display, bypassText(on), kParameterTextLimit);
    } else if (!valueInRange(index, value, held) || !formatParameterText(index, held, display)) {
        return false;
    }
    // The display holds at most kParameterTextLimit characters.
    const uint32_t textLimit = static_cast<uint32_t>(kParameterTextLimit);
    const uint32_t limit = capacity - 1 < textLimit ? capacity - 1 : textLimit;
    boundedCopy(text, display, static_cast<int32_t>(limit));
    return true;
}

bool ClapPlugin::textToValue(const clap_plugin*, clap_id id, const char* text, double* value) {
    const int32_t index = parameterIndexOf(id);
    bool on = false;
    if (id == kBypassId && value != nullptr && parseBypassText(text, on)) {
        *value = on ? 1.0 : 0.0;
        return true;
    }
    float parsed = 0.0f;
    float held = 0.0f;
    if (index < 0 || value == nullptr || !parseParameterText(index, text, parsed) ||
        !valueInRange(index, parsed, held)) {
        return false;
    }
    *value = held;
    return true;
}

void ClapPlugin::flush(const clap_plugin* plugin, const clap_input_events* in,
                       const clap_output_events*) {
    ClapEventSource changes(in);
    processEvents(of(plugin)->model, changes, nullptr, nullptr, 0);
}

// ---- state: the model's blob, moved through streams that may take or give
// fewer bytes than asked.

bool ClapPlugin::saveState(const clap_plugin* plugin, const clap_ostream* stream) {
    if (stream == nullptr || stream->write == nullptr) {
        return false;
    }
    uint8_t blob[kStateSize];
    of(plugin)->model.saveState(blob);
    uint64_t written = 0;
    while (written < kStateSize) {
        const uint64_t wanted = kStateSize - written;
        const int64_t moved = stream->write(stream, blob + written, wanted);
        if (moved <= 0 || static_cast<uint64_t>(moved) > wanted) {
            return false;
        }
        written += static_cast<uint64_t>(moved);
    }
    return true;
}

bool ClapPlugin::loadState(const clap_plugin* plugin, const clap_istream* stream) {
    if (stream == nullptr || stream->read == nullptr) {
        return false;
    }
    // One byte more than a blob holds: a longer stream is no blob of ours.
    uint8_t blob[kStateSize + 1];
    uint64_t received = 0;
    while (received < sizeof(blob)) {
        const uint64_t wanted = sizeof(blob) - received;
        const int64_t moved = stream->read(stream, blob + received, wanted);
        if (moved == 0) {
            break;
        }
        if (moved < 0 || static_cast<uint64_t>(moved) > wanted) {
            return false;
        }
        received += static_cast<uint64_t>(moved);
    }
    return of(plugin)->model.loadState(blob, static_cast<size_t>(received));
}

// ---- tail: none, the effect is memoryless.

uint32_t ClapPlugin::tail(const clap_plugin*) { return 0; }

// ---- preset load: the factory programs, as the discovery provider lists
// them, on the main thread.

bool ClapPlugin::loadPreset(const clap_plugin* plugin, uint32_t kind, const char* location,
                            const char* key) {
    ClapPlugin* self = of(plugin);
    const int32_t program =
        kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN ? programOfPresetKey(key) : -1;
    if (program < 0) {
        const clap_host_preset_load* table = self->hostPresetLoad;
        if (table != nullptr && table->on_error != nullptr) {
            table->on_error(self->host, kind, location, key, 0, "no such Ostrel factory program");
        }
        return false;
    }
    self->model.selectProgram(program);
    if (self->hostParams != nullptr && self->hostParams->rescan != nullptr) {
        self->hostParams->rescan(self->host, CLAP_PARAM_RESCAN_VALUES);
    }
    if (self->hostPresetLoad != nullptr && self->hostPresetLoad->loaded != nullptr) {
        self->hostPresetLoad->loaded(self->host, kind, location, key);
    }
    return true;
}

}  // namespace ostrel::clap
