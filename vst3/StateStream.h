// The model's state blob through a host's stream. Only the blob's own bytes
// are read or written, from the stream's current position on: a host may
// hand over a stream that holds more than this plug-in's state (Ardour
// passes its whole preset), so nothing seeks.
#pragma once

#include <cstdint>

#include "vst3/Vst3Interfaces.h"

namespace ostrel::vst3 {

// Reads exactly size bytes, in as many reads as the stream needs; false on
// an error, a stream that ends first, or a count the stream gets wrong.
bool readExactly(IBStream* stream, uint8_t* bytes, int32_t size);
// Writes exactly size bytes; false unless the stream took them all.
bool writeExactly(IBStream* stream, const uint8_t* bytes, int32_t size);

}  // namespace ostrel::vst3
