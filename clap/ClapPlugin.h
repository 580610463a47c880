// One CLAP plug-in instance: the clap_plugin object the host holds, the
// effect model, and the host tables fetched in init. Each function of the
// object and of its extension tables is a plain function that finds the
// instance through plugin_data and translates the call into the model's.
//
// Threads, as the interface tags them: parameter values live in the model's
// atomics, so get_value, value_to_text and state load on the main thread
// may overlap process on the audio thread. process, flush, reset,
// start_processing and stop_processing allocate nothing, take no lock and
// call nothing of the host. Program changes (preset load) run on the main
// thread only, where the model's name lock is allowed.
#pragma once

#include <atomic>

#include "clapapi/ClapInterface.h"
#include "effect/EffectModel.h"

namespace ostrel::clap {

class ClapPlugin {
public:
    // A new instance for host, or null when memory runs out. The host
    // pointer stays valid until destroy; nothing of it is called before init.
    static const clap_plugin* create(const clap_host* host);

private:
    explicit ClapPlugin(const clap_host* host);

    static ClapPlugin* of(const clap_plugin* plugin);

    // clap_plugin
    static bool init(const clap_plugin* plugin);
    static void destroy(const clap_plugin* plugin);
    static bool activate(const clap_plugin* plugin, double sampleRate, uint32_t minFrames,
                         uint32_t maxFrames);
    static void deactivate(const clap_plugin* plugin);
    static bool startProcessing(const clap_plugin* plugin);
    static void stopProcessing(const clap_plugin* plugin);
    static void reset(const clap_plugin* plugin);
    static clap_process_status process(const clap_plugin* plugin, const clap_process* process);
    static const void* extension(const clap_plugin* plugin, const char* id);
    static void onMainThread(const clap_plugin* plugin);

    // audio ports, and their two configurations: stereo and mono
    static uint32_t portCount(const clap_plugin* plugin, bool isInput);
    static bool portInfo(const clap_plugin* plugin, uint32_t index, bool isInput,
                         clap_audio_port_info* info);
    static uint32_t configCount(const clap_plugin* plugin);
    static bool configInfo(const clap_plugin* plugin, uint32_t index,
                           clap_audio_ports_config* config);
    static bool selectConfig(const clap_plugin* plugin, clap_id id);
    static clap_id currentConfig(const clap_plugin* plugin);
    static bool configPortInfo(const clap_plugin* plugin, clap_id id, uint32_t index, bool isInput,
                               clap_audio_port_info* info);
    static bool canApplyConfiguration(const clap_plugin* plugin,
                                      const clap_audio_port_configuration_request* requests,
                                      uint32_t count);
    static bool applyConfiguration(const clap_plugin* plugin,
                                   const clap_audio_port_configuration_request* requests,
                                   uint32_t count);
    // The channel count both main ports would have after requests, or 0
    // when they ask for something this effect does not offer.
    uint32_t channelsAfter(const clap_audio_port_configuration_request* requests,
                           uint32_t count) const;

    // params
    static uint32_t parameterCount(const clap_plugin* plugin);
    static bool parameterInfo(const clap_plugin* plugin, uint32_t index, clap_param_info* info);
    static bool parameterValue(const clap_plugin* plugin, clap_id id, double* value);
    static bool valueToText(const clap_plugin* plugin, clap_id id, double value, char* text,
                            uint32_t capacity);
    static bool textToValue(const clap_plugin* plugin, clap_id id, const char* text, double* value);
    static void flush(const clap_plugin* plugin, const clap_input_events* in,
                      const clap_output_events* out);

    // state
    static bool saveState(const clap_plugin* plugin, const clap_ostream* stream);
    static bool loadState(const clap_plugin* plugin, const clap_istream* stream);

    // tail
    static uint32_t tail(const clap_plugin* plugin);

    // preset load
    static bool loadPreset(const clap_plugin* plugin, uint32_t kind, const char* location,
                           const char* key);

    static const clap_plugin_audio_ports kAudioPorts;
    static const clap_plugin_audio_ports_config kAudioPortsConfig;
    static const clap_plugin_audio_ports_config_info kAudioPortsConfigInfo;
    static const clap_plugin_configurable_audio_ports kConfigurableAudioPorts;
    static const clap_plugin_params kParams;
    static const clap_plugin_state kState;
    static const clap_plugin_tail kTail;
    static const clap_plugin_preset_load kPresetLoad;

    clap_plugin object;
    const clap_host* host;
    // Fetched in init; null when the host has none.
    const clap_host_params* hostParams;
    const clap_host_preset_load* hostPresetLoad;
    // The main ports' channel count, 2 or 1; changed on the main thread
    // only while deactivated, read by process.
    std::atomic<uint32_t> channels;
    std::atomic<bool> active;
    EffectModel model;
};

}  // namespace ostrel::clap
