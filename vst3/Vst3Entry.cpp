// The module's entry points: GetPluginFactory, and the load and unload
// calls of the platform (ModuleEntry and ModuleExit on Linux, InitDll and
// ExitDll on Windows). The module holds nothing that needs setting up or
// tearing down, so the calls only count, for hosts that pair them.
#include <atomic>

#include "vst3/Vst3Factory.h"

#if defined(_WIN32)
#define OSTREL_EXPORT __declspec(dllexport)
#else
#define OSTREL_EXPORT __attribute__((visibility("default")))
#endif

namespace {

std::atomic<int> entries{0};

bool enter() {
    entries.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool leave() {
    // An exit without its entry is the host's mistake; it answers false.
    int count = entries.load(std::memory_order_relaxed);
    while (count > 0 &&
           !entries.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
    return count > 0;
}

}  // namespace

extern "C" {

OSTREL_EXPORT ostrel::vst3::IPluginFactory* OSTREL_VST3_CALL GetPluginFactory() {
    ostrel::vst3::Vst3Factory& factory = ostrel::vst3::moduleFactory();
    factory.addRef();
    return &factory;
}

#if defined(_WIN32)
OSTREL_EXPORT bool InitDll() { return enter(); }
OSTREL_EXPORT bool ExitDll() { return leave(); }
#else
OSTREL_EXPORT bool ModuleEntry(void*) { return enter(); }
OSTREL_EXPORT bool ModuleExit() { return leave(); }
#endif

}  // extern "C"
