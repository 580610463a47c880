/*
 * Fills a new program record with placeholder content, which stands until a factory program is
 * loaded over it.
 */
#include "effect/OstrelProgram.h"

#include "base/BoundedText.h"

namespace ostrel {

namespace {

constexpr float kInitValue = 0.5f;

}  // namespace

OstrelProgram::OstrelProgram() {
    for (std::atomic<float>& value : values) {
        value.store(kInitValue, std::memory_order_relaxed);
    }
    boundedCopy(name, "Init", kProgramNameLimit);
}

}  // namespace ostrel
