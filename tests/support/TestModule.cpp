#include "tests/support/TestModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "host/RecordingHost.h"

namespace testing_support {

const std::vector<ModuleUnderTest>& modulesUnderTest() {
    static const std::vector<ModuleUnderTest> modules = {
        {"shipped", OSTREL_MODULE_PATH},
        {"portable", OSTREL_PORTABLE_MODULE_PATH},
    };
    return modules;
}

const char* shippedModulePath() { return OSTREL_MODULE_PATH; }

host::ModuleLibrary& loadedModule(const std::string& path) {
    static std::map<std::string, std::unique_ptr<host::ModuleLibrary>> loaded;
    auto found = loaded.find(path);
    if (found == loaded.end()) {
        std::string error;
        auto module = host::ModuleLibrary::open(path, error);
        if (!module) {
            ADD_FAILURE() << "cannot load " << path << ": " << error;
            std::abort();
        }
        found = loaded.emplace(path, std::move(module)).first;
    }
    return *found->second;
}

host::EffectInstance newEffect() { return newEffect(OSTREL_MODULE_PATH); }

host::EffectInstance newEffect(const std::string& path) {
    AEffect* effect = loadedModule(path).entry()(host::RecordingHost::callback);
    EXPECT_NE(effect, nullptr) << "the entry function of " << path << " returned null";
    return host::EffectInstance(effect);
}

}  // namespace testing_support
