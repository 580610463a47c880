// The four factory programs as CLAP presets. CLAP has no program list: a
// host's preset browser finds built-in programs through the preset-discovery
// factory, whose one provider declares one location inside the plug-in and
// lists each program there with its name and a load key, the program's
// number as text ("0" to "3"). The plug-in's preset-load table takes the key
// back (ClapPlugin).
#pragma once

#include <cstdint>

#include "clapapi/ClapInterface.h"

namespace ostrel::clap {

// The program a load key names, or -1 for anything else (null included).
int32_t programOfPresetKey(const char* key);

// The factory answered for both discovery IDs.
extern const clap_preset_discovery_factory kClapPresetDiscoveryFactory;

}  // namespace ostrel::clap
