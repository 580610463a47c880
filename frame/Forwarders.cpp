/*
 * Carries calls from the descriptor's plain function pointers to virtual operations on the effect
 * object. Arguments and results pass through unchanged, except on closing, which also ends the
 * object's life.
 */
#include "frame/Forwarders.h"

#include "frame/BaseEffect.h"
#include "frame/Opcodes.h"

namespace ostrel::frame {

namespace {

// The object field must hold the address of the AudioEffect base itself, since the cast from an
// untyped pointer adjusts nothing. Neither pointer is tested for null.
AudioEffect* objectOf(AEffect* effect) { return static_cast<AudioEffect*>(effect->object); }

}  // namespace

intptr_t descriptorDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt) {
    AudioEffect* object = objectOf(effect);
    if (opcode == effClose) {
        // The object answers 0 to effClose; the host is told 1 once the object,
        // and the descriptor inside it, are gone.
        object->dispatcher(opcode, index, value, ptr, opt);
        // The dispatcher has to run first, while the object is whole. After this line the effect
        // pointer dangles too, so the result cannot come from either.
        delete object;
        return 1;
    }
    return object->dispatcher(opcode, index, value, ptr, opt);
}

void descriptorProcess(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
    objectOf(effect)->process(inputs, outputs, sampleFrames);
}

void descriptorSetParameter(AEffect* effect, int32_t index, float value) {
    objectOf(effect)->setParameter(index, value);
}

float descriptorGetParameter(AEffect* effect, int32_t index) {
    return objectOf(effect)->getParameter(index);
}

void descriptorProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                int32_t sampleFrames) {
    objectOf(effect)->processReplacing(inputs, outputs, sampleFrames);
}

void descriptorProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs,
                                      int32_t sampleFrames) {
    objectOf(effect)->processDoubleReplacing(inputs, outputs, sampleFrames);
}

}  // namespace ostrel::frame
