// Creation when memory runs out, as a host meets it: this program puts its
// own malloc in place of the C library's (failing_allocation.cpp), and the
// plug-in, which imports malloc, reaches it through the dynamic linker. The
// Nth allocation fails, for N = 1, 2, ... until creation succeeds; each
// failed one must answer null and give back every block it obtained. The
// same for a preset provider; and activation, which needs no memory, still
// succeeds when none is left.
#include <gtest/gtest.h>

#include <vector>

#include "tests/clap_harness.h"
#include "tests/failing_allocation.h"

namespace {

using namespace clap_testing;
using failing_allocation::expectCleanFailures;
using failing_allocation::Window;

class ClapOutOfMemory : public ::testing::TestWithParam<BinaryUnderTest> {};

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
    Window& window = failing_allocation::window();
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
    EXPECT_EQ(status, CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    EXPECT_EQ(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapOutOfMemory, ::testing::ValuesIn(binariesUnderTest()),
                         kernelName);

}  // namespace
