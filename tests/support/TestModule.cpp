/*
 * Finds the built modules, works out which kernels this processor can run, and hands the tests
 * lists of binaries and fresh effect instances. Paths are resolved once into static strings, and
 * the lists hold raw pointers into them. A kernel that cannot run stays in its list with a reason,
 * so a test can skip it aloud. Effects come from a module that is loaded on first use and shared
 * by later calls with the same path.
 */
#include "tests/support/TestModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "host/HostCallback.h"
#include "tests/support/LoadedOnce.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#endif

using namespace ostrel::frame;

namespace testing_support {

// The Windows build names the modules relative to the test program's folder,
// which holds under Wine and on Windows alike; elsewhere the paths are
// absolute.
std::string builtModulePath(const char* path) {
#if defined(_WIN32)
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder(program, length);
    // Cuts after the last separator and keeps it, so "C:/t/run.exe" leaves "C:/t/". With no
    // separator, npos + 1 wraps to 0 and the folder becomes empty, which leaves path as it was
    // given.
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + path;
#else
    return path;
#endif
}

namespace {

// Returns a static string because the lists keep its c_str(), which must stay valid until the
// program ends.
const std::string& shippedPath() {
    static const std::string path = builtModulePath(OSTREL_MODULE_PATH);
    return path;
}

const std::string& portablePath() {
    static const std::string path = builtModulePath(OSTREL_PORTABLE_MODULE_PATH);
    return path;
}

#if defined(__x86_64__) || defined(_M_X64)
const std::string& avxPath() {
    static const std::string path = builtModulePath(OSTREL_AVX_MODULE_PATH);
    return path;
}

const std::string& avx512Path() {
    static const std::string path = builtModulePath(OSTREL_AVX512_MODULE_PATH);
    return path;
}

// The tests' own look at the processor, apart from the module's: CPUID and
// XCR0 as the processor manuals describe them.
uint64_t savedStateMask() {
    uint32_t low = 0;
    uint32_t high = 0;
    // Register 0 is XCR0, returned in edx:eax. The instruction faults unless the operating system
    // has enabled it, so callers must have seen the OSXSAVE bit first.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}

const char* avxUnavailable() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return "this processor has no CPUID leaf 1";
    }
    const unsigned int avxFmaOsxsave = (1u << 28) | (1u << 12) | (1u << 27);
    // The order matters: || stops at a missing OSXSAVE bit, before xgetbv could fault. Mask 0x6
    // asks for both the SSE and the AVX register state.
    if ((ecx & avxFmaOsxsave) != avxFmaOsxsave || (savedStateMask() & 0x6) != 0x6) {
        return "this processor (or its operating system) has no AVX and FMA: kernel not run";
    }
    return nullptr;
}

const char* avx512Unavailable() {
    // Also guards the XCR0 read further down, since passing this check proves OSXSAVE is set.
    if (avxUnavailable() != nullptr) {
        return "this processor (or its operating system) has no AVX and FMA, so no AVX-512: "
               "kernel not run";
    }
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    constexpr unsigned int kFoundationAndVectorLength = (1u << 16) | (1u << 31);
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 ||
        (ebx & kFoundationAndVectorLength) != kFoundationAndVectorLength) {
        return "this processor has no AVX-512F and VL: kernel not run";
    }
    // 0xE6 is the AVX check's 0x6 plus bits 5 to 7, the AVX-512 state. A mask of 0x7 passes the
    // AVX check but gives 0x6 here, so the kernel is refused.
    if ((savedStateMask() & 0xE6) != 0xE6) {
        return "the operating system does not save the 512-bit registers (XCR0): kernel not run";
    }
    return nullptr;
}
#endif

}  // namespace

const std::vector<ModuleUnderTest>& modulesUnderTest() {
    static const std::vector<ModuleUnderTest> modules = {
        {"shipped", shippedPath().c_str()},
        {"portable", portablePath().c_str()},
    };
    return modules;
}

// The x86 kernels exist only in x86-64 builds; elsewhere the shipped module
// holds the target's own vector kernel.
const std::vector<ModuleUnderTest>& kernelModulesUnderTest() {
    static const std::vector<ModuleUnderTest> modules = {
        {"shipped", shippedPath().c_str()},
#if defined(__x86_64__) || defined(_M_X64)
        {"avx512", avx512Path().c_str(), avx512Unavailable()},
        {"avx", avxPath().c_str(), avxUnavailable()},
#endif
        {"portable", portablePath().c_str()},
    };
    return modules;
}

const char* shippedModulePath() { return shippedPath().c_str(); }

const std::string& KernelTwins::of(const ModuleUnderTest& module) const {
    // Copied into a string so that the comparisons below look at the characters, not at pointers.
    const std::string kernel = module.kernel;
    if (kernel == "shipped") {
        return shipped;
    }
    if (kernel == "avx512") {
        return avx512;
    }
    if (kernel == "avx") {
        return avx;
    }
    // A kernel this list does not know would otherwise be tested as the
    // portable one without anyone noticing.
    EXPECT_EQ(kernel, "portable") << "no twin for this kernel";
    return portable;
}

// The entries point into both arguments, so the strings must outlive the list; a temporary would
// leave dangling pointers.
std::vector<BinaryUnderTest> shippedAndPortable(const std::string& shipped,
                                                const std::string& portable) {
    return {{"shipped", shipped.c_str(), shippedPath().c_str()},
            {"portable", portable.c_str(), portablePath().c_str()}};
}

std::vector<BinaryUnderTest> kernelBinaries(const KernelTwins& twins) {
    std::vector<BinaryUnderTest> all;
    for (const ModuleUnderTest& module : kernelModulesUnderTest()) {
        // Pairs each twin with the module of the same kernel name and carries the skip reason
        // over. The pointers reach into twins, which must outlive the result.
        all.push_back({module.kernel, twins.of(module).c_str(), module.path, module.unavailable});
    }
    return all;
}

ostrel::host::ModuleLibrary& loadedModule(const std::string& path) {
    std::string error;
    ostrel::host::ModuleLibrary* module = loadedOnce<ostrel::host::ModuleLibrary>(path, error);
    if (module == nullptr) {
        ADD_FAILURE() << "cannot load " << path << ": " << error;
        // A reference cannot be null, so there is nothing to return; the failure is recorded first
        // so that the loader's reason is printed.
        std::abort();
    }
    return *module;
}

ostrel::host::EffectInstance newEffect() { return newEffect(shippedPath()); }

ostrel::host::EffectInstance newEffect(const std::string& path) {
    AEffect* effect = loadedModule(path).entry()(ostrel::host::HostCallback::callback);
    // A null effect is reported but still wrapped, as ASSERT_NE cannot be used in a function that
    // returns a value. Callers test the instance before using it.
    EXPECT_NE(effect, nullptr) << "the entry function of " << path << " returned null";
    return ostrel::host::EffectInstance(effect);
}

}  // namespace testing_support
