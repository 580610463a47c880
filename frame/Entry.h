// The module's entry: the exported function a host calls once per effect
// instance, and the factory behind it.
#pragma once

#include "frame/BaseEffect.h"

namespace ostrel::frame {

// Creates one effect object, or returns null when memory runs out. Declared
// here and defined by the effect that the module carries.
AudioEffect* createEffect(audioMasterCallback audioMaster);

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

}  // namespace ostrel::frame
