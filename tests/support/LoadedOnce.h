// A module of any format as the tests hold it: opened through the host's
// loader (Module::open) on first use, then kept loaded for the rest of the
// test program, so that every test meets one loaded copy as a host's
// session does. Null, with the loader's reason, where it does not open.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace testing_support {

template <typename Module>
Module* loadedOnce(const std::string& path, std::string& error) {
    static std::map<std::string, std::unique_ptr<Module>> loaded;
    auto found = loaded.find(path);
    if (found == loaded.end()) {
        std::unique_ptr<Module> module = Module::open(path, error);
        if (!module) {
            return nullptr;
        }
        found = loaded.emplace(path, std::move(module)).first;
    }
    return found->second.get();
}

}  // namespace testing_support
