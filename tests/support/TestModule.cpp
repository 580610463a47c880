#include "tests/support/TestModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "host/HostCallback.h"

#if defined(_WIN32)
#include <windows.h>
#endif

using namespace ostrel::frame;

namespace testing_support {

namespace {

// The Windows build names the modules relative to the test program's folder,
// which holds under Wine and on Windows alike; elsewhere the paths are
// absolute.
std::string builtModulePath(const char* path) {
#if defined(_WIN32)
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder(program, length);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + path;
#else
    return path;
#endif
}

const std::string& shippedPath() {
    static const std::string path = builtModulePath(OSTREL_MODULE_PATH);
    return path;
}

const std::string& portablePath() {
    static const std::string path = builtModulePath(OSTREL_PORTABLE_MODULE_PATH);
    return path;
}

}  // namespace

const std::vector<ModuleUnderTest>& modulesUnderTest() {
    static const std::vector<ModuleUnderTest> modules = {
        {"shipped", shippedPath().c_str()},
        {"portable", portablePath().c_str()},
    };
    return modules;
}

const char* shippedModulePath() { return shippedPath().c_str(); }

ostrel::host::ModuleLibrary& loadedModule(const std::string& path) {
    static std::map<std::string, std::unique_ptr<ostrel::host::ModuleLibrary>> loaded;
    auto found = loaded.find(path);
    if (found == loaded.end()) {
        std::string error;
        auto module = ostrel::host::ModuleLibrary::open(path, error);
        if (!module) {
            ADD_FAILURE() << "cannot load " << path << ": " << error;
            std::abort();
        }
        found = loaded.emplace(path, std::move(module)).first;
    }
    return *found->second;
}

ostrel::host::EffectInstance newEffect() { return newEffect(shippedPath()); }

ostrel::host::EffectInstance newEffect(const std::string& path) {
    AEffect* effect = loadedModule(path).entry()(ostrel::host::HostCallback::callback);
    EXPECT_NE(effect, nullptr) << "the entry function of " << path << " returned null";
    return ostrel::host::EffectInstance(effect);
}

}  // namespace testing_support
