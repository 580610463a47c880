#include "effect/OstrelProgram.h"

#include "base/BoundedText.h"

namespace ostrel {

namespace {

constexpr int32_t kNameLimit = 23;
constexpr float kInitValue = 0.5f;
constexpr auto kRelaxed = std::memory_order_relaxed;

struct FactoryProgram {
    const char* name;
    float values[kParameterCount];
};

// A constant table: nothing to construct at load or destroy at unload.
constexpr FactoryProgram kFactoryPrograms[kFactoryProgramCount] = {
    {"Subtle", {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f}},
    {"Max", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f}},
    {"Medium", {0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f}},
    // 0.1250125 is not exact in single precision; the nearest float is 0x3E000347.
    {"Default", {0.1250125f, 0.75f, 0.25f, 0.75f, 1.0f, 0.5f}},
};

}  // namespace

OstrelProgram::OstrelProgram() {
    for (std::atomic<float>& value : values) {
        value.store(kInitValue, kRelaxed);
    }
    boundedCopy(name, "Init", kNameLimit);
}

void loadFactoryProgram(int32_t index, OstrelProgram& record) {
    const FactoryProgram& factory = kFactoryPrograms[index];
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        record.values[parameter].store(factory.values[parameter], kRelaxed);
    }
    boundedCopy(record.name, factory.name, kNameLimit);
}

}  // namespace ostrel
