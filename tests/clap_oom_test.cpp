// Creation when memory runs out, as a host meets it: this program puts its
// own malloc in place of the C library's, and the plug-in, which imports
// malloc, reaches it through the dynamic linker. While a window is open on
// this thread, the Nth allocation fails, for N = 1, 2, ... until creation
// succeeds; each failed one must answer null and give back every block it
// obtained. The same for a preset provider; and activation, which needs no
// memory, still succeeds when none is left.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "tests/clap_harness.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {

// Per thread, so that GoogleTest and other threads never meet a failure.
struct Window {
    bool open = false;
    bool failAll = false;
    int allocations = 0;  // calls seen while open, failed ones included
    int failAt = 0;       // the call that fails (1-based)
    int live = 0;         // obtained while open and not yet given back
};
thread_local Window window;

bool failsNow() {
    if (!window.open) {
        return false;
    }
    ++window.allocations;
    return window.failAll || window.allocations == window.failAt;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    void* block = __libc_malloc(size);
    if (window.open && block != nullptr) {
        ++window.live;
    }
    return block;
}

void* calloc(size_t count, size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    void* block = __libc_calloc(count, size);
    if (window.open && block != nullptr) {
        ++window.live;
    }
    return block;
}

void* realloc(void* pointer, size_t size) {
    if (failsNow()) {
        return nullptr;
    }
    if (window.open && pointer == nullptr) {
        ++window.live;
    }
    return __libc_realloc(pointer, size);
}

void free(void* pointer) {
    if (window.open && pointer != nullptr) {
        --window.live;
    }
    __libc_free(pointer);
}

}  // extern "C"

namespace {

using namespace clap_testing;

class ClapOutOfMemory : public ::testing::TestWithParam<BinaryUnderTest> {};

// Tries make with the Nth allocation failing, N = 1, 2, ...; make answers
// whether it got its object (and releases it).
void expectCleanFailures(const std::function<bool()>& make) {
    int failures = 0;
    for (int failAt = 1; failAt <= 16; ++failAt) {
        window = Window{};
        window.failAt = failAt;
        window.open = true;
        const bool made = make();
        const int seen = window.allocations;
        const int live = window.live;
        window.open = false;
        if (made) {
            EXPECT_LT(seen, failAt) << "an allocation failed and the object came anyway";
            EXPECT_EQ(live, 0) << "the object's release left blocks behind";
            break;
        }
        ++failures;
        EXPECT_EQ(live, 0) << "failing allocation " << failAt << " left blocks behind";
    }
    EXPECT_GE(failures, 1) << "no allocation was seen: the failure was never tried";
}

TEST_P(ClapOutOfMemory, CreatePluginAnswersNullAndKeepsNothing) {
    const clap_plugin_factory* factory = pluginFactoryOf(GetParam().path);
    ASSERT_NE(factory, nullptr);
    TestHost host;
    expectCleanFailures([&] {
        const clap_plugin* plugin = factory->create_plugin(factory, host.host(), kPluginId);
        if (plugin == nullptr) {
            return false;
        }
        plugin->destroy(plugin);
        return true;
    });
}

TEST_P(ClapOutOfMemory, PresetProviderAnswersNullAndKeepsNothing) {
    const clap_plugin_entry* entry = entryOf(GetParam().path);
    ASSERT_NE(entry, nullptr);
    const auto* factory = static_cast<const clap_preset_discovery_factory*>(
        entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    const char* id = factory->get_descriptor(factory, 0)->id;
    clap_preset_discovery_indexer indexer{};
    indexer.clap_version = CLAP_VERSION;
    indexer.name = "Ostrel test indexer";
    expectCleanFailures([&] {
        const clap_preset_discovery_provider* provider = factory->create(factory, &indexer, id);
        if (provider == nullptr) {
            return false;
        }
        provider->destroy(provider);
        return true;
    });
}

TEST_P(ClapOutOfMemory, ActivationAndProcessingNeedNoMemory) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    std::vector<float> samples(64, 0.25f);
    window = Window{};
    window.failAll = true;
    window.open = true;
    const bool activated = plugin.activate(44100.0, 1, 1u << 20);
    const bool started = activated && plugin.startProcessing();
    float* channels[2] = {samples.data(), samples.data() + 32};
    const clap_process_status status = plugin.process(channels, channels, 32);
    plugin.stopProcessing();
    plugin.deactivate();
    const int seen = window.allocations;
    window.open = false;
    EXPECT_TRUE(activated);
    EXPECT_TRUE(started);
    EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapOutOfMemory, ::testing::ValuesIn(binariesUnderTest()),
                         kernelName);

}  // namespace
