// The VST 3 binary's life in a host: many instances made and taken down,
// the module loaded and unloaded many times, each time working as before.
#include <gtest/gtest.h>

#include <random>

#include "tests/processing_harness.h"
#include "tests/vst3_harness.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace {

using namespace vst3_testing;

// Each test runs once per binary under test and gets its plug-ins from that binary's factory. One
// test takes a single factory and makes every instance from it, while the other opens the module
// afresh each round. Both compare processed audio with the reference computation, on input seeded
// from the loop counter, so a failing pass gets the same input when run again.
class Vst3Lifetime : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(Vst3Lifetime, AThousandInstancesMadeAndTakenDown) {
    IPluginFactory* factory = factoryOf(GetParam().path);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        HostApplication host;
        {
            Plugin plugin(factory);
            ASSERT_TRUE(plugin) << "cycle " << cycle;
            // A second initialise after terminate, as validators do.
            ASSERT_EQ(plugin.component->terminate(), kResultOk);
            ASSERT_EQ(plugin.component->initialize(&plugin.host), kResultOk);
            // Cycles 0, 100 and so on up to 900 also process audio, ten in all, on a component
            // that has been initialised twice.
            if (cycle % 100 == 0) {
                std::mt19937 random(static_cast<uint32_t>(cycle));
                const std::vector<float> content0 = processing::mixedContent(random, 33);
                const std::vector<float> content1 = processing::mixedContent(random, 33);
                // No parameters are set here, so the expected coefficients require a new instance
                // to start with the values of factory program 0.
                processing::expectCallLikeReference(
                    [&plugin](float** inputs, float** outputs, int32_t count) {
                        EXPECT_EQ(plugin.process(inputs, outputs, count), kResultOk);
                    },
                    reference::coefficientsFor(reference::factoryPrograms()[0].values),
                    processing::allLayouts()[4], content0, content1);
            }
        }
        ASSERT_EQ(host.references.load(), 1u);
    }
}

TEST_P(Vst3Lifetime, LoadedAndUnloadedManyTimes) {
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Declared before the plug-in, so it is destroyed after it: the plug-in's code must still
        // be loaded while its destructor runs.
        LoadedModule module(GetParam().path);
        ASSERT_TRUE(module) << module.error();
        Plugin plugin(module.factory());
        ASSERT_TRUE(plugin);
        // Neighbouring rounds use different programs (round 5 takes program 1, round 6 program 2),
        // so values left over from the round before would show as a mismatch.
        const reference::ParameterValues values =
            reference::factoryPrograms()[static_cast<size_t>(round % 4)].values;
        plugin.setValues(values);
        std::mt19937 random(static_cast<uint32_t>(round));
        const std::vector<float> content0 = processing::mixedContent(random, 29);
        const std::vector<float> content1 = processing::mixedContent(random, 29);
        processing::expectCallLikeReference(
            [&plugin](float** inputs, float** outputs, int32_t count) {
                EXPECT_EQ(plugin.process(inputs, outputs, count), kResultOk);
            },
            reference::coefficientsFor(values), processing::allLayouts()[0], content0, content1);
    }
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
    // Gone after the last unload: nothing keeps the module in the process.
    EXPECT_EQ(dlopen(GetParam().path, RTLD_NOW | RTLD_NOLOAD), nullptr);
#endif
}

INSTANTIATE_TEST_SUITE_P(Kernels, Vst3Lifetime, ::testing::ValuesIn(binariesUnderTest()),
                         [](const ::testing::TestParamInfo<BinaryUnderTest>& info) {
                             // GoogleTest needs these names unique, and made of letters, digits
                             // and underscores.
                             return std::string(info.param.kernel);
                         });

}  // namespace
