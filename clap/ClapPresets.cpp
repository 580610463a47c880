/*
 * Offers the built-in programs to a CLAP host's preset browser. The factory table leads the host
 * to a single provider: createProvider allocates it and binds it to the host's indexer, its init
 * declares one location, and its metadata call then reports a name and load key per program.
 * programOfPresetKey reads the same key table the other way, so a key handed out during discovery
 * comes back as the program's index. A provider lives until its destroy callback.
 */
#include "clap/ClapPresets.h"

#include <cstring>
#include <new>

#include "clap/ClapDescriptor.h"
#include "effect/EffectIdentity.h"
#include "effect/FactoryPrograms.h"

namespace ostrel::clap {

namespace {

constexpr const char* kProviderId = "net.tarnwick.ostrel.factory-programs";
constexpr const char* kPresetKeys[kFactoryProgramCount] = {"0", "1", "2", "3"};
// With a count of five the key array would still compile, holding a null fifth key that
// programOfPresetKey would pass to strcmp; this stops the build instead.
static_assert(kFactoryProgramCount == 4, "one key per factory program");

constexpr clap_preset_discovery_provider_descriptor kProviderDescriptor = {
    CLAP_VERSION, kProviderId, "Ostrel factory programs", kIdentity.vendor};

// One provider, as a host's indexer asked for it.
struct Provider {
    // The host gets a pointer to this member only; provider_data inside it leads back to the whole
    // record.
    clap_preset_discovery_provider object;
    // Borrowed from the host and not freed by providerDestroy.
    const clap_preset_discovery_indexer* indexer;
};

const clap_preset_discovery_indexer* indexerOf(const clap_preset_discovery_provider* provider) {
    return static_cast<const Provider*>(provider->provider_data)->indexer;
}

bool providerInit(const clap_preset_discovery_provider* provider) {
    const clap_preset_discovery_indexer* indexer = indexerOf(provider);
    if (indexer->declare_location == nullptr) {
        return false;
    }
    // Lives on the stack, so the pointer given to the indexer is good only during that call. The
    // path is null because the presets sit inside the plug-in.
    const clap_preset_discovery_location location = {
        CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory programs",
        CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
    return indexer->declare_location(indexer, &location);
}

// Frees the record that contains the provider object itself, so the host's pointer is dead
// afterwards.
void providerDestroy(const clap_preset_discovery_provider* provider) {
    delete static_cast<Provider*>(provider->provider_data);
}

bool providerMetadata(const clap_preset_discovery_provider*, uint32_t kind, const char*,
                      const clap_preset_discovery_metadata_receiver* receiver) {
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || receiver == nullptr ||
        receiver->begin_preset == nullptr) {
        return false;
    }
    const clap_universal_plugin_id pluginId = {"clap", kIdentity.clapId};
    for (int32_t program = 0; program < kFactoryProgramCount; ++program) {
        // A false return means the host wants no more presets. That ends the loop early but is no
        // error, so the result is still true.
        if (!receiver->begin_preset(receiver, kFactoryPrograms[program].name,
                                    kPresetKeys[program])) {
            break;
        }
        // Applies to the preset just begun, so it has to follow begin_preset.
        if (receiver->add_plugin_id != nullptr) {
            receiver->add_plugin_id(receiver, &pluginId);
        }
    }
    return true;
}

const void* providerExtension(const clap_preset_discovery_provider*, const char*) {
    return nullptr;
}

uint32_t providerCount(const clap_preset_discovery_factory*) { return 1; }

const clap_preset_discovery_provider_descriptor* providerDescriptor(
    const clap_preset_discovery_factory*, uint32_t index) {
    return index == 0 ? &kProviderDescriptor : nullptr;
}

// Builds the provider without calling the indexer, as the interface asks.
const clap_preset_discovery_provider* createProvider(const clap_preset_discovery_factory*,
                                                     const clap_preset_discovery_indexer* indexer,
                                                     const char* providerId) {
    // The null tests come first because strcmp and the version check read through these pointers.
    if (indexer == nullptr || providerId == nullptr || std::strcmp(providerId, kProviderId) != 0 ||
        !clap_version_is_compatible(indexer->clap_version)) {
        return nullptr;
    }
    // Yields null when memory runs out, as an exception must not cross into the host.
    // provider_data starts null because the record's address is not known yet.
    Provider* provider =
        new (std::nothrow_t{}) Provider{{&kProviderDescriptor, nullptr, providerInit,
                                         providerDestroy, providerMetadata, providerExtension},
                                        indexer};
    if (provider == nullptr) {
        return nullptr;
    }
    provider->object.provider_data = provider;
    return &provider->object;
}

}  // namespace

// Compares the whole text without parsing a number: "2" gives 2, while "02" and "4" give -1.
int32_t programOfPresetKey(const char* key) {
    if (key == nullptr) {
        return -1;
    }
    for (int32_t program = 0; program < kFactoryProgramCount; ++program) {
        if (std::strcmp(key, kPresetKeys[program]) == 0) {
            return program;
        }
    }
    return -1;
}

// The extern declaration in the header gives this const table external linkage; without it the
// table would be private to this source file.
const clap_preset_discovery_factory kClapPresetDiscoveryFactory = {
    providerCount, providerDescriptor, createProvider};

}  // namespace ostrel::clap
