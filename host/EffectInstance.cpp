/*
 * Forwards a host's calls through the function pointers of one effect descriptor, passing that
 * descriptor along as the first argument. The descriptor is the only state and has one owner at a
 * time: a move hands it over, and close gives it up. The text getters go through queryText, which
 * itself goes through dispatch. The forwarding calls need a descriptor that is still held, while
 * close also accepts an empty instance.
 */
#include "host/EffectInstance.h"

#include <utility>
#include <vector>

namespace ostrel::host {

using namespace ostrel::frame;

EffectInstance::~EffectInstance() { close(); }

// Leaves the source null, so that its destructor sends no second effClose.
EffectInstance::EffectInstance(EffectInstance&& other) noexcept
    : effect_(std::exchange(other.effect_, nullptr)) {}

EffectInstance& EffectInstance::operator=(EffectInstance&& other) noexcept {
    // Assigning an object to itself must not close the effect it keeps.
    if (this != &other) {
        close();
        effect_ = std::exchange(other.effect_, nullptr);
    }
    return *this;
}

intptr_t EffectInstance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void EffectInstance::setParameter(int32_t index, float value) const {
    effect_->setParameter(effect_, index, value);
}

float EffectInstance::getParameter(int32_t index) const {
    return effect_->getParameter(effect_, index);
}

void EffectInstance::processReplacing(float** inputs, float** outputs, int32_t frames) const {
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

void EffectInstance::process(float** inputs, float** outputs, int32_t frames) const {
    effect_->process(effect_, inputs, outputs, frames);
}

void EffectInstance::processDoubleReplacing(double** inputs, double** outputs,
                                            int32_t frames) const {
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

intptr_t EffectInstance::close() {
    if (effect_ == nullptr) {
        return 0;
    }
    // Cleared before the call, so that a later close, such as the destructor's, finds null and
    // returns 0. The call uses the local pointer because dispatch would read the emptied member.
    AEffect* effect = std::exchange(effect_, nullptr);
    return effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

std::string EffectInstance::queryText(int32_t opcode, int32_t index, size_t bufferSize) const {
    // For a bufferSize of 64 this is 65 zeroed bytes; an opcode that writes nothing gives an empty
    // text.
    std::vector<char> buffer(bufferSize + 1, '\0');
    dispatch(opcode, index, 0, buffer.data(), 0.0f);
    // Ends the text even where the module filled the buffer without a terminator.
    buffer[bufferSize] = '\0';
    return std::string(buffer.data());
}

// Buffers are sized generously, as careful hosts do, so that a module that
// writes past its limit shows it in the text rather than in a crash.
std::string EffectInstance::parameterName(int32_t index) const {
    return queryText(effGetParamName, index, 64);
}
std::string EffectInstance::parameterLabel(int32_t index) const {
    return queryText(effGetParamLabel, index, 64);
}
std::string EffectInstance::parameterDisplay(int32_t index) const {
    return queryText(effGetParamDisplay, index, 64);
}
std::string EffectInstance::programName() const { return queryText(effGetProgramName, 0, 64); }
std::string EffectInstance::programNameIndexed(int32_t index) const {
    return queryText(effGetProgramNameIndexed, index, 64);
}
std::string EffectInstance::effectName() const { return queryText(effGetEffectName, 0, 256); }
std::string EffectInstance::vendorString() const { return queryText(effGetVendorString, 0, 256); }
std::string EffectInstance::productString() const { return queryText(effGetProductString, 0, 256); }

}  // namespace ostrel::host
