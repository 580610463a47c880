// The one plug-in descriptor the factory hands out, from the identity
// record. A constant: nothing to construct at load or destroy at unload.
#pragma once

#include "clapapi/ClapInterface.h"

namespace ostrel::clap {

extern const clap_plugin_descriptor kClapDescriptor;

}  // namespace ostrel::clap
