// Loading and unloading the module many times in one process, as hosts do
// when they scan their plug-in folders: the heap must come back to where it
// was. This program loads the modules itself and keeps none loaded, so every
// load below is a fresh one that runs the module's initialisation.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/Descriptor.h"
#include "frame/Opcodes.h"
#include "host/HostCallback.h"
#include "host/ModuleLibrary.h"
#include "tests/support/HeapUsage.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using testing_support::heapInUse;
using testing_support::ModuleUnderTest;

void loadUseAndUnload(const char* path) {
    std::string error;
    std::unique_ptr<ostrel::host::ModuleLibrary> module =
        ostrel::host::ModuleLibrary::open(path, error);
    ASSERT_NE(module, nullptr) << error;
    AEffect* effect = module->entry()(ostrel::host::HostCallback::callback);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

class Unload : public ::testing::TestWithParam<ModuleUnderTest> {};

// Found by Valgrind: a C++ runtime inside the module once set aside a 71 KiB
// pool for exceptions at every load and never gave it back at unload. The
// module carries no runtime now; nothing of a load may outlive its unload.
TEST_P(Unload, ModuleLoadedAndUnloadedFiftyTimesGivesBackItsMemory) {
    constexpr int kLoads = 50;
    // Far less than one load's worth of memory in all; the allocator's own
    // bookkeeping moves a little from load to load.
    constexpr size_t kSlack = 16 * 1024;
    loadUseAndUnload(GetParam().path);
    const size_t before = heapInUse();
    for (int load = 0; load < kLoads; ++load) {
        loadUseAndUnload(GetParam().path);
    }
    const size_t after = heapInUse();
    EXPECT_LE(after, before + kSlack)
        << (after - before) / kLoads << " bytes kept per load and unload";
}

INSTANTIATE_TEST_SUITE_P(Modules, Unload, ::testing::ValuesIn(testing_support::modulesUnderTest()),
                         [](const ::testing::TestParamInfo<ModuleUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
