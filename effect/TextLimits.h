// The lengths of the texts the effect hands out, in characters without the
// terminating NUL. Every format's adapter writes them with bounded copies,
// into buffers of at least one byte more.
#pragma once

#include <cstdint>

namespace ostrel {

// Parameter names, labels and display texts.
constexpr int32_t kParameterTextLimit = 8;
// Program names as stored and shown.
constexpr int32_t kProgramNameLimit = 23;

}  // namespace ostrel
