// The built modules as the tests load them: once per test program, kept
// loaded, each instance made with the recording host callback.
#pragma once

#include <string>
#include <vector>

#include "host/EffectInstance.h"
#include "host/ModuleLibrary.h"

namespace testing_support {

// A built module's path as the build names it: relative to the test
// program's folder in the Windows build, absolute elsewhere.
std::string builtModulePath(const char* path);

// A module under test and the name of its wide kernel.
struct ModuleUnderTest {
    const char* kernel;  // "shipped", "avx512", "avx" or "portable"
    const char* path;
    // Why this processor cannot run the module's kernel, or null where it
    // can: tests of that module then skip, saying so.
    const char* unavailable = nullptr;
};

// The shipped module (the kernel this processor is given) and the test
// build that always takes the portable kernel.
const std::vector<ModuleUnderTest>& modulesUnderTest();
// Every wide kernel, each in a module of its own: the shipped module, the
// test builds forced to the AVX-512 and to the AVX kernel (unavailable where
// the processor lacks the instructions), and the portable one. The shipped
// module's kernel is one of the others; which one, a host cannot tell.
const std::vector<ModuleUnderTest>& kernelModulesUnderTest();
const char* shippedModulePath();

// Another format's binaries, one for each kernel of kernelModulesUnderTest().
struct KernelTwins {
    std::string shipped;
    std::string avx512;
    std::string avx;
    std::string portable;

    // The binary with the kernel of the VST 2 module given.
    const std::string& of(const ModuleUnderTest& module) const;
};

// Loads a module once per process and keeps it loaded; fails the test if it
// cannot be loaded.
ostrel::host::ModuleLibrary& loadedModule(const std::string& path);

// A new instance from the shipped module, made with HostCallback::callback.
ostrel::host::EffectInstance newEffect();
// A new instance from the module at path.
ostrel::host::EffectInstance newEffect(const std::string& path);

}  // namespace testing_support
