// The model's state blob through a host's stream. Only the blob's own bytes
// are read or written, from the stream's current position on: a host may
// hand over a stream that holds more than this plug-in's state (Ardour
// passes its whole preset), so nothing seeks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3api/Vst3Interfaces.h"

namespace ostrel::vst3 {

// Reads exactly size bytes, in as many reads as the stream needs; false on
// an error, a stream that ends first, or a count the stream gets wrong.
bool readExactly(IBStream* stream, uint8_t* bytes, int32_t size);
// Writes exactly size bytes; false unless the stream took them all.
bool writeExactly(IBStream* stream, const uint8_t* bytes, int32_t size);

// Reads one state blob from where the stream stands: its header, then as
// many bytes as the header's version says, and not one more (a host may
// hand over a stream with more of its own after the blob). blob holds
// kStateSize bytes; size is what was read. False for a stream that fails or
// ends early and for a header of no blob the model takes.
bool readStateBlob(IBStream* stream, uint8_t* blob, size_t& size);

}  // namespace ostrel::vst3
