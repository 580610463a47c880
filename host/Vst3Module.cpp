/*
 * Turns a path into a running VST 3 module and takes it down again. open resolves the path to a
 * binary, loads it, wraps the handle in a Vst3Module and lets enter call the entry function and
 * fetch the factory. The object owns the handle from the moment it is built, so when enter fails,
 * the destructor does the clean-up. It undoes just the steps that factory_ and entered_ record as
 * done.
 */
#include "host/Vst3Module.h"

#include <filesystem>
#include <system_error>

#include "host/DynamicLibrary.h"

namespace ostrel::host {

using namespace ostrel::vst3;

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr const char* kArchitecture = "x86_64-win";
constexpr const char* kBinarySuffix = ".vst3";
#elif defined(__aarch64__)
constexpr const char* kArchitecture = "aarch64-linux";
constexpr const char* kBinarySuffix = ".so";
#else
constexpr const char* kArchitecture = "x86_64-linux";
constexpr const char* kBinarySuffix = ".so";
#endif

using InitFunction = bool (*)(void*);
using ExitFunction = bool (*)();
using FactoryFunction = IPluginFactory* (*)();

}  // namespace

std::string vst3BinaryOf(const std::string& path, std::string& error) {
    std::error_code fileError;
    // A path that does not exist is no directory either, so it is returned as it is and the
    // failure shows when the library is loaded.
    if (!fs::is_directory(path, fileError)) {
        return path;
    }
    const fs::path bundle(path);
    // On x86-64 Linux, Gain.vst3 leads to Gain.vst3/Contents/x86_64-linux/Gain.so: the stem drops
    // the bundle's extension before the binary's is added.
    const fs::path binary =
        bundle / "Contents" / kArchitecture / (bundle.stem().string() + kBinarySuffix);
    if (!fs::is_regular_file(binary, fileError)) {
        error = path + ": a VST 3 bundle without " + binary.lexically_relative(bundle).string() +
                ", its binary for this platform";
        return std::string();
    }
    return binary.string();
}

std::unique_ptr<Vst3Module> Vst3Module::open(const std::string& path, std::string& error) {
    const std::string binary = vst3BinaryOf(path, error);
    if (binary.empty()) {
        return nullptr;
    }
    std::string reason;
    void* library = loadLibrary(binary, reason);
    if (library == nullptr) {
        error = binary + ": cannot load it as a VST 3 module: " + reason;
        return nullptr;
    }
    std::unique_ptr<Vst3Module> module(new Vst3Module(binary, library));
    if (!module->enter(error)) {
        return nullptr;
    }
    return module;
}

bool Vst3Module::enter(std::string& error) {
#if defined(_WIN32)
    // InitDll is optional on Windows; ModuleEntry is required elsewhere.
    auto init = findFunction<ExitFunction>(library_, "InitDll");
    // A missing InitDll is passed over; one that is there and answers false ends the loading.
    if (init != nullptr && !init()) {
        error = binary_ + ": InitDll failed";
        return false;
    }
#else
    auto init = findFunction<InitFunction>(library_, "ModuleEntry");
    if (init == nullptr) {
        error = binary_ + ": no ModuleEntry; not a VST 3 module";
        return false;
    }
    if (!init(library_)) {
        error = binary_ + ": ModuleEntry failed";
        return false;
    }
#endif
    // Set as soon as the entry has succeeded, before the factory is looked up, so that the exit
    // function is still called if one of the next steps fails.
    entered_ = true;
    auto getFactory = findFunction<FactoryFunction>(library_, "GetPluginFactory");
    if (getFactory == nullptr) {
        error = binary_ + ": no GetPluginFactory; not a VST 3 module";
        return false;
    }
    factory_ = getFactory();
    if (factory_ == nullptr) {
        error = binary_ + ": GetPluginFactory gave no factory";
        return false;
    }
    return true;
}

Vst3Module::~Vst3Module() {
    // The factory's code lives in the library, so it is released before the exit function runs and
    // before the unloading. It is null when enter did not get that far.
    if (factory_ != nullptr) {
        factory_->release();
    }
    if (entered_) {
#if defined(_WIN32)
        auto exit = findFunction<ExitFunction>(library_, "ExitDll");
#else
        auto exit = findFunction<ExitFunction>(library_, "ModuleExit");
#endif
        if (exit != nullptr) {
            exit();
        }
    }
    unloadLibrary(library_);
}

void* Vst3Module::symbol(const char* name) const { return findSymbol(library_, name); }

}  // namespace ostrel::host
