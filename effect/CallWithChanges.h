// One call of a format whose parameter changes carry a frame (VST 3, CLAP),
// walked by the format's adapter: it hands over each change, translated
// from its host's event into the model's record, as it reads it, and this
// shapes the frames up to that change, makes it, and at the end shapes the
// rest. The model never reads the format's events itself.
//
// The call is split at each change's frame, and each piece is shaped
// exactly as a call of that many frames (or passed through, while the
// model is bypassed): the output is that of a VST 2 host that cut its calls
// at the changes' frames and set the values in between. Changes at one
// frame apply in the order they come; a change at or past the end applies
// after the last frame, and one with a frame earlier than one already
// reached applies where the call stands. With null buffers or no frames
// every change is made and no sample is touched, as in a flush.
//
// Runs on the audio thread: no allocation, no lock.
#pragma once

#include <cstdint>

#include "effect/EffectModel.h"
#include "effect/ParameterChange.h"

namespace ostrel {

// Inline: a call with one change is two pieces and a change, and the
// adapter's walk, this and the model's piece compile into one function.
class CallWithChanges {
public:
    CallWithChanges(EffectModel& model, const float* const* inputs, float* const* outputs,
                    int64_t frameCount)
        : model_(model), inputs_{nullptr, nullptr}, outputs_{nullptr, nullptr}, frameCount_(0) {
        const bool audio = inputs != nullptr && outputs != nullptr && inputs[0] != nullptr &&
                           inputs[1] != nullptr && outputs[0] != nullptr && outputs[1] != nullptr &&
                           frameCount > 0;
        if (audio) {
            inputs_[0] = inputs[0];
            inputs_[1] = inputs[1];
            outputs_[0] = outputs[0];
            outputs_[1] = outputs[1];
            frameCount_ = frameCount;
        }
    }
    CallWithChanges(const CallWithChanges&) = delete;
    CallWithChanges& operator=(const CallWithChanges&) = delete;

    // Shapes the frames before change's frame that are not shaped yet, then
    // makes the change.
    void change(const ParameterChange& change) {
        const int64_t at = change.frame < frameCount_ ? change.frame : frameCount_;
        if (at > done_) {
            model_.processPiece(inputs_, outputs_, done_, at - done_);
            done_ = at;
        }
        model_.applyChange(change);
    }
    // Shapes the frames after the last change.
    void finish() {
        if (done_ < frameCount_) {
            model_.processPiece(inputs_, outputs_, done_, frameCount_ - done_);
            done_ = frameCount_;
        }
    }

private:
    EffectModel& model_;
    const float* inputs_[2];
    float* outputs_[2];
    int64_t frameCount_;
    int64_t done_ = 0;
};

}  // namespace ostrel
