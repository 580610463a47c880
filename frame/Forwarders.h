// The six plain functions the descriptor holds. Each finds the effect object
// through the descriptor's object field and calls the operation of the same
// name on it, so the most-derived override runs.
#pragma once

#include "frame/Descriptor.h"

namespace ostrel::frame {

intptr_t descriptorDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt);
void descriptorProcess(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
void descriptorSetParameter(AEffect* effect, int32_t index, float value);
float descriptorGetParameter(AEffect* effect, int32_t index);
void descriptorProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                int32_t sampleFrames);
void descriptorProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs,
                                      int32_t sampleFrames);

}  // namespace ostrel::frame
