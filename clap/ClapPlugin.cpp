#include "clap/ClapPlugin.h"

#include <cstring>
#include <new>

#include "base/BoundedText.h"
#include "clap/ClapDescriptor.h"
#include "clap/ClapEventSource.h"
#include "clap/ClapParameters.h"
#include "clap/ClapPresets.h"
#include "effect/EffectState.h"
#include "effect/ParameterText.h"
#include "effect/TextLimits.h"

namespace ostrel {

using namespace clap;

namespace {

constexpr uint32_t kChannels = 2;
constexpr clap_id kMainPortId = 0;

// A channel array the call may read or write: two channels, both there.
bool stereoChannels(const clap_audio_buffer* buffers, uint32_t count) {
    return buffers != nullptr && count >= 1 && buffers[0].channel_count >= kChannels &&
           buffers[0].data32 != nullptr && buffers[0].data32[0] != nullptr &&
           buffers[0].data32[1] != nullptr;
}

}  // namespace

const clap_plugin_audio_ports ClapPlugin::kAudioPorts = {portCount, portInfo};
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
      hostPresetLoad(nullptr) {}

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
bool ClapPlugin::activate(const clap_plugin*, double, uint32_t, uint32_t) { return true; }

void ClapPlugin::deactivate(const clap_plugin*) {}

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
    const bool audio = stereoChannels(call->audio_inputs, call->audio_inputs_count) &&
                       stereoChannels(call->audio_outputs, call->audio_outputs_count);
    if (!audio) {
        // The changes still count, as in a flush; the host gets no output.
        self->model.processWithChanges(nullptr, nullptr, 0, changes);
        return call->frames_count == 0 ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_ERROR;
    }
    self->model.processWithChanges(call->audio_inputs[0].data32, call->audio_outputs[0].data32,
                                   call->frames_count, changes);
    call->audio_outputs[0].constant_mask = 0;
    return CLAP_PROCESS_CONTINUE;
}

const void* ClapPlugin::extension(const clap_plugin*, const char* id) {
    if (id == nullptr) {
        return nullptr;
    }
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) {
        return &kAudioPorts;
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

// ---- audio ports: one stereo main input and one stereo main output, a pair
// that may share buffers.

uint32_t ClapPlugin::portCount(const clap_plugin*, bool) { return 1; }

bool ClapPlugin::portInfo(const clap_plugin*, uint32_t index, bool isInput,
                          clap_audio_port_info* info) {
    if (index != 0 || info == nullptr) {
        return false;
    }
    // Hosts may hand over an uncleared structure: every member is written.
    std::memset(info, 0, sizeof(*info));
    info->id = kMainPortId;
    boundedCopy(info->name, isInput ? "Input" : "Output", CLAP_NAME_SIZE - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = kChannels;
    info->port_type = CLAP_PORT_STEREO;
    info->in_place_pair = kMainPortId;
    return true;
}

// ---- params: plain values 0 to 1, the model's own; whatever comes in is held
// to that range, so the host never reads back a value outside it.

uint32_t ClapPlugin::parameterCount(const clap_plugin*) {
    return static_cast<uint32_t>(kParameterCount);
}

bool ClapPlugin::parameterInfo(const clap_plugin*, uint32_t index, clap_param_info* info) {
    if (index >= static_cast<uint32_t>(kParameterCount) || info == nullptr) {
        return false;
    }
    const ParameterDescription& description = kParameterTable[index];
    std::memset(info, 0, sizeof(*info));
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
    if (text == nullptr || capacity == 0 || !valueInRange(index, value, held) ||
        !formatParameterText(index, held, display)) {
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
    of(plugin)->model.processWithChanges(nullptr, nullptr, 0, changes);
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

}  // namespace ostrel
