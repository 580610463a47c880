// The built modules as the tests load them: once per test program, kept
// loaded, each instance made with the recording host callback.
#pragma once

#include <ostream>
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

// A binary of another format under test: the name of its wide kernel, its
// path, the VST 2 module built with the same kernel (for the tests that
// compare the two; null where none is named), and why this processor cannot
// run that kernel (null where it can).
struct BinaryUnderTest {
    const char* kernel;  // "shipped", "avx512", "avx" or "portable"
    const char* path;
    const char* vst2Path = nullptr;
    const char* unavailable = nullptr;
};

inline void PrintTo(const BinaryUnderTest& binary, std::ostream* out) { *out << binary.kernel; }

// The shipped binary and the portable test build of another format, each
// with its VST 2 twin.
std::vector<BinaryUnderTest> shippedAndPortable(const std::string& shipped,
                                                const std::string& portable);
// The binaries of twins, one for each kernel of kernelModulesUnderTest(),
// each with that VST 2 module and whether this processor runs it. The
// strings are kept by the caller (a static).
std::vector<BinaryUnderTest> kernelBinaries(const KernelTwins& twins);

// Loads a module once per process and keeps it loaded; fails the test if it
// cannot be loaded.
ostrel::host::ModuleLibrary& loadedModule(const std::string& path);

// A new instance from the shipped module, made with HostCallback::callback.
ostrel::host::EffectInstance newEffect();
// A new instance from the module at path.
ostrel::host::EffectInstance newEffect(const std::string& path);

}  // namespace testing_support
