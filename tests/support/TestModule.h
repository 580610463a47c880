// The built modules as the tests load them: once per test program, kept
// loaded, each instance made with the recording host callback.
#pragma once

#include <string>
#include <vector>

#include "host/EffectInstance.h"
#include "host/ModuleLibrary.h"

namespace testing_support {

// A module under test and the name of its wide kernel.
struct ModuleUnderTest {
    const char* kernel;  // "shipped" or "portable"
    const char* path;
};

// The shipped module (AVX and FMA on a processor that has them) and the test
// build that always takes the portable kernel.
const std::vector<ModuleUnderTest>& modulesUnderTest();
const char* shippedModulePath();

// Loads a module once per process and keeps it loaded; fails the test if it
// cannot be loaded.
ostrel::host::ModuleLibrary& loadedModule(const std::string& path);

// A new instance from the shipped module, made with HostCallback::callback.
ostrel::host::EffectInstance newEffect();
// A new instance from the module at path.
ostrel::host::EffectInstance newEffect(const std::string& path);

}  // namespace testing_support
