#include "frame/Entry.h"

#include "frame/Opcodes.h"

#if defined(_WIN32)
#define OSTREL_EXPORT __declspec(dllexport)
#else
#define OSTREL_EXPORT __attribute__((visibility("default")))
#endif

namespace ostrel::frame {

extern "C" OSTREL_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    // A host without a callback is outside the interface; refuse it rather
    // than call through null.
    if (audioMaster == nullptr) {
        return nullptr;
    }
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    AudioEffect* effect = createEffect(audioMaster);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

// On Windows, the module's generated .def exports the same function a second time as
// main. Elsewhere:
#if !defined(_WIN32) && !defined(OSTREL_ENTRY_IN_PROGRAM)
// The older export name: the same function under a second symbol. A C++
// function may not be called main, so the alias gets its name from the
// assembler. Test programs that link the entry in have a main of their own
// and define OSTREL_ENTRY_IN_PROGRAM.
extern "C" OSTREL_EXPORT AEffect* vstPluginMainAlias(audioMasterCallback audioMaster) __asm__(
    "main") __attribute__((alias("VSTPluginMain")));
#endif

}  // namespace ostrel::frame
