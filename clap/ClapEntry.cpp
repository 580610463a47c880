// The module's one export, the data symbol clap_entry, with the plug-in
// factory, the descriptor and the preset-discovery factory it answers. All
// of them are constants: nothing to construct at load or destroy at unload,
// so the library survives any number of load, init, deinit and unload
// cycles.
#include <cstring>

#include "clap/ClapDescriptor.h"
#include "clap/ClapPlugin.h"
#include "clap/ClapPresets.h"
#include "clapapi/ClapInterface.h"
#include "effect/EffectIdentity.h"

#if defined(_WIN32)
// Exported by the module's .def file.
#define OSTREL_CLAP_EXPORT
#else
#define OSTREL_CLAP_EXPORT __attribute__((visibility("default")))
#endif

namespace ostrel::clap {

namespace {

constexpr const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
                                     CLAP_PLUGIN_FEATURE_DISTORTION, CLAP_PLUGIN_FEATURE_STEREO,
                                     nullptr};

// The library keeps nothing that needs setting up or taking down, so hosts
// and wrappers may call init and deinit as often as they like.
bool entryInit(const char*) { return true; }

void entryDeinit() {}

uint32_t pluginCount(const clap_plugin_factory*) { return 1; }

const clap_plugin_descriptor* pluginDescriptor(const clap_plugin_factory*, uint32_t index) {
    return index == 0 ? &kClapDescriptor : nullptr;
}

const clap_plugin* createPlugin(const clap_plugin_factory*, const clap_host* host,
                                const char* pluginId) {
    if (host == nullptr || pluginId == nullptr || std::strcmp(pluginId, kIdentity.clapId) != 0 ||
        !clap_version_is_compatible(host->clap_version)) {
        return nullptr;
    }
    return ClapPlugin::create(host);
}

constexpr clap_plugin_factory kPluginFactory = {pluginCount, pluginDescriptor, createPlugin};

const void* entryFactory(const char* id) {
    if (id == nullptr) {
        return nullptr;
    }
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0) {
        return &kPluginFactory;
    }
    if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
        std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0) {
        return &kClapPresetDiscoveryFactory;
    }
    return nullptr;
}

}  // namespace

const clap_plugin_descriptor kClapDescriptor = {
    CLAP_VERSION, kIdentity.clapId,      kIdentity.name,        kIdentity.vendor, kIdentity.url, "",
    "",           kIdentity.versionText, kIdentity.description, kFeatures,
};

}  // namespace ostrel::clap

// C linkage written directly in front of the definition: inside an
// extern "C" block a const definition would get internal linkage.
extern "C" OSTREL_CLAP_EXPORT const ostrel::clap::clap_plugin_entry clap_entry = {
    ostrel::clap::CLAP_VERSION, ostrel::clap::entryInit, ostrel::clap::entryDeinit,
    ostrel::clap::entryFactory};
