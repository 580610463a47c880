#include "effect/OstrelProgram.h"

#include "frame/BoundedText.h"

namespace {

constexpr int32_t kNameLimit = 23;

// Values in parameter-index order: gainIn, shape1, shape2, shapeMix, wet, gainOut.
struct FactoryProgram {
    const char* name;
    float values[6];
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

OstrelProgram::OstrelProgram()
    : gainIn(0.5f), shape1(0.5f), shape2(0.5f), shapeMix(0.5f), wet(0.5f), gainOut(0.5f) {
    boundedCopy(name, "Init", kNameLimit);
}

void loadFactoryProgram(int32_t index, OstrelProgram& record) {
    const FactoryProgram& factory = kFactoryPrograms[index];
    record.gainIn = factory.values[0];
    record.shape1 = factory.values[1];
    record.shape2 = factory.values[2];
    record.shapeMix = factory.values[3];
    record.wet = factory.values[4];
    record.gainOut = factory.values[5];
    boundedCopy(record.name, factory.name, kNameLimit);
}
