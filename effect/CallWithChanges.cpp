/*
 * Walks one call from its first frame to its last. change shapes up to a change and then applies
 * it, and finish, called after the last change, shapes what is left. Both share done_, the count
 * of frames already shaped: it never falls and never passes frameCount_, so no frame is shaped
 * twice.
 */
#include "effect/CallWithChanges.h"

namespace ostrel {

CallWithChanges::CallWithChanges(EffectModel& model, const float* const* inputs,
                                 float* const* outputs, int64_t frameCount)
    : model_(model),
      inputs_{nullptr, nullptr},
      outputs_{nullptr, nullptr},
      frameCount_(0),
      done_(0) {
    const bool audio = inputs != nullptr && outputs != nullptr && inputs[0] != nullptr &&
                       inputs[1] != nullptr && outputs[0] != nullptr && outputs[1] != nullptr &&
                       frameCount > 0;
    // Otherwise frameCount_ stays 0, so neither method reaches processPiece and the null pointers
    // are never offset or read.
    if (audio) {
        inputs_[0] = inputs[0];
        inputs_[1] = inputs[1];
        outputs_[0] = outputs[0];
        outputs_[1] = outputs[1];
        frameCount_ = frameCount;
    }
}

void CallWithChanges::change(const ParameterChange& change) {
    const int64_t at = change.frame < frameCount_ ? change.frame : frameCount_;
    // With 64 frames, a change at 16 shapes frames 0 to 15; a following one at 10 shapes nothing
    // and applies at 16.
    if (at > done_) {
        model_.processPiece(inputs_, outputs_, done_, at - done_);
        done_ = at;
    }
    model_.applyChange(change);
}

void CallWithChanges::finish() {
    if (done_ < frameCount_) {
        model_.processPiece(inputs_, outputs_, done_, frameCount_ - done_);
        done_ = frameCount_;
    }
}

}  // namespace ostrel
