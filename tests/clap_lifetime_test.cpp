// Lifetimes as hosts stretch them: a thousand instances made and destroyed
// in turn, each processing once; many instances side by side; the file
// loaded, scanned and unloaded many times in one process.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/ClapModule.h"
#include "tests/clap_harness.h"
#include "tests/processing_harness.h"

namespace {

using namespace clap_testing;

// Each test here runs once for every file in binariesUnderTest(). Two of them make their instances
// through Plugin, which creates, initialises and destroys them; the third calls the library's
// entry, factory and plug-in function pointers by hand, because it has to finish each round with
// deinit and an unload. Sound is compared bit for bit with the reference, and parameter values are
// compared exactly, with no tolerance.
class ClapLifetime : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(ClapLifetime, AThousandCreateAndDestroyCycles) {
    std::mt19937 random(73u);
    const std::vector<float> content0 = processing::mixedContent(random, 16);
    const std::vector<float> content1 = processing::mixedContent(random, 16);
    const reference::ParameterValues values = reference::factoryPrograms()[0].values;
    // The reference output is computed once, before the loop, so every cycle is held to the same
    // bits and a late cycle cannot drift from the first.
    std::vector<float> expected0(16);
    std::vector<float> expected1(16);
    reference::process(reference::coefficientsFor(values), content0.data(), content1.data(),
                       expected0.data(), expected1.data(), 16);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        // The host is declared before the plug-in, so it is destroyed after it and stays valid
        // through the plug-in's teardown at the end of each cycle.
        TestHost host;
        Plugin plugin(GetParam().path, host);
        ASSERT_TRUE(plugin) << "cycle " << cycle;
        ASSERT_TRUE(plugin.run());
        // New zeroed buffers in each cycle keep results of the previous one from passing as this
        // one's.
        std::vector<float> out0(16);
        std::vector<float> out1(16);
        const float* inputs[2] = {content0.data(), content1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        plugin.process(inputs, outputs, 16);
        ASSERT_TRUE(processing::sameBits("left", content0, expected0, out0)) << "cycle " << cycle;
        ASSERT_TRUE(processing::sameBits("right", content1, expected1, out1));
    }
}

TEST_P(ClapLifetime, ManyInstancesAreIndependent) {
    TestHost host;
    std::vector<std::unique_ptr<Plugin>> plugins;
    for (int index = 0; index < 64; ++index) {
        plugins.push_back(std::make_unique<Plugin>(GetParam().path, host));
        ASSERT_TRUE(*plugins.back());
        // A multiple of 1/64 is exact in a float, for example 37/64 = 0.578125, so the value can
        // be compared with EXPECT_EQ later.
        plugins.back()->flushValues(
            {static_cast<float>(index) / 64.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    }
    // Values are read only after all 64 instances were set. If they shared storage, each would
    // answer the last one written, 63/64.
    for (int index = 0; index < 64; ++index) {
        EXPECT_EQ(plugins[static_cast<size_t>(index)]->value(0),
                  static_cast<double>(static_cast<float>(index) / 64.0f));
    }
}

// Load, init, scan, create, deinit, unload, again and again: the library
// keeps nothing that outlives an unload.
TEST_P(ClapLifetime, LoadAndUnloadManyTimes) {
    for (int cycle = 0; cycle < 100; ++cycle) {
        std::string error;
        // Opened (loaded, clap_entry found, init called) and, at the end of
        // each cycle, deinitialised and unloaded.
        std::unique_ptr<ostrel::host::ClapModule> module =
            ostrel::host::ClapModule::open(GetParam().path, error);
        ASSERT_NE(module, nullptr) << error;
        const clap_plugin_entry* entry = module->entry();
        const auto* factory =
            static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE(factory, nullptr);
        ASSERT_EQ(factory->get_plugin_count(factory), 1u);
        ASSERT_STREQ(factory->get_plugin_descriptor(factory, 0)->id, kPluginId);
        TestHost host;
        const clap_plugin* plugin = factory->create_plugin(factory, host.host(), kPluginId);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->init(plugin));
        ASSERT_TRUE(plugin->activate(plugin, 48000.0, 32, 4096));
        plugin->deactivate(plugin);
        plugin->destroy(plugin);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapLifetime, ::testing::ValuesIn(binariesUnderTest()),
                         kernelName);

}  // namespace
