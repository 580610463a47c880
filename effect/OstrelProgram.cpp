#include "effect/OstrelProgram.h"

#include "frame/BoundedText.h"

namespace {

constexpr int32_t kNameLimit = 23;

struct FactoryProgram {
    const char* name;
    float gainIn;
    float shape1;
    float shape2;
    float shapeMix;
    float wet;
    float gainOut;
};

// A constant table: nothing to construct at load or destroy at unload.
constexpr FactoryProgram kFactoryPrograms[kFactoryProgramCount] = {
    {"Subtle", 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f},
    {"Max", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f},
    {"Medium", 0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f},
    // 0.1250125 is not exact in single precision; the nearest float is 0x3E000347.
    {"Default", 0.1250125f, 0.75f, 0.25f, 0.75f, 1.0f, 0.5f},
};

}  // namespace

OstrelProgram::OstrelProgram()
    : gainIn(0.5f), shape1(0.5f), shape2(0.5f), shapeMix(0.5f), wet(0.5f), gainOut(0.5f) {
    boundedCopy(name, "Init", kNameLimit);
}

void loadFactoryProgram(int32_t index, OstrelProgram& record) {
    const FactoryProgram& factory = kFactoryPrograms[index];
    record.gainIn = factory.gainIn;
    record.shape1 = factory.shape1;
    record.shape2 = factory.shape2;
    record.shapeMix = factory.shapeMix;
    record.wet = factory.wet;
    record.gainOut = factory.gainOut;
    boundedCopy(record.name, factory.name, kNameLimit);
}
