// The effect as every plug-in format sees it: its parameters with their
// values and texts, its program bank, its saved state and its processing.
// A format's adapter owns one model per instance and only translates its
// format's calls into these.
//
// Threads: parameter changes, the bypass and processing are lock-free and
// allocate nothing, for the audio thread; program selection, names and
// state take the bank's name lock, for the host's other threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "effect/EffectState.h"
#include "effect/ParameterChange.h"
#include "effect/ProgramBank.h"
#include "effect/ShapingEngine.h"

namespace ostrel {

class EffectModel {
public:
    // The index of a timed change that switches the bypass: on for a value
    // of 0.5 or more. Formats with a bypass parameter map theirs to it.
    static constexpr int32_t kBypassIndex = kParameterCount;
    // The index of a timed change that chooses a factory program, the
    // program's number as its value (chooseFactoryProgram).
    static constexpr int32_t kProgramIndex = kParameterCount + 1;

    // Selects each factory program in turn and ends on program 0, so every
    // program holds its factory values and name and the parameters hold
    // program 0's values. Not bypassed.
    EffectModel();
    // The same with a given wide kernel, for tests that run every kernel.
    explicit EffectModel(WideBlocksFunction wideKernel);

    // Stores value as parameter index's value, in the engine and in the
    // current program. An index out of range changes nothing.
    void setParameter(int32_t index, float value);
    // The value last stored, or 0.0 for an index out of range.
    float parameter(int32_t index) const { return engine.value(index); }
    // The display text of parameter index's current value, into
    // kParameterTextLimit + 1 bytes; false, nothing written, out of range.
    bool parameterText(int32_t index, char* text) const;

    // Restores program index from the factory table, makes it current and
    // takes its values. An index out of range changes nothing.
    void selectProgram(int32_t index);
    int32_t currentProgram() const { return bank.current(); }
    // Chooses factory program index on the audio thread, lock-free: makes it
    // current and takes its factory values (not its name, which takes the
    // name lock). Choosing the program that is already current changes
    // nothing: a host may send an unchanged value again, and the changes the
    // user made since the program was chosen (or that a restored state
    // brought back) must stay. False, and nothing changed, for that and for
    // an index out of range.
    bool chooseFactoryProgram(int32_t index);
    // The current program's name as shown, into kProgramNameLimit + 1 bytes.
    void currentProgramName(char* name) const { bank.currentName(name); }
    void renameCurrentProgram(const char* name) { bank.renameCurrent(name); }
    // Program index's stored name; false, nothing written, out of range.
    bool programName(int32_t index, char* name) const { return bank.storedName(index, name); }

    // While bypassed, the calls of formats with a bypass pass their input through
    // unchanged, bit for bit; the parameters still take their changes.
    void setBypassed(bool bypassed) { bypassed_.store(bypassed, std::memory_order_relaxed); }
    bool bypassed() const { return bypassed_.load(std::memory_order_relaxed); }

    // Writes the state blob (EffectState.h), kStateSize bytes.
    void saveState(uint8_t* blob) const;
    // Takes the values, the current program, the names and the bypass of a
    // state blob. A blob that is refused changes nothing and answers false.
    bool loadState(const uint8_t* blob, size_t size);

    // One call by the engine's call rule, never bypassed: the VST 2 and
    // LV2 plug-ins have no bypass of their own.
    void process(const float* const* inputs, float* const* outputs, int64_t frameCount) const {
        engine.process(inputs, outputs, frameCount);
    }
    // A call of a format whose changes carry a frame (CallWithChanges walks
    // the calls that have changes) that has no change: the plain call, or
    // the pass-through while bypassed. For buffers that are there: the
    // adapter has checked its host's channels, and the engine's own checks
    // then compile away.
    void processWithoutChanges(const float* const* inputs, float* const* outputs,
                               int64_t frameCount) const {
        if (bypassed()) {
            passThroughCall(inputs, outputs, frameCount);
            return;
        }
        shapeChannels(inputs[0], inputs[1], outputs[0], outputs[1], frameCount);
    }

    const ShapingEngine& shaping() const { return engine; }

    // A timed change: setParameter, setBypassed for kBypassIndex (on from
    // 0.5), chooseFactoryProgram for kProgramIndex (the program's number).
    // Inline for a parameter, the change hosts send most.
    void applyChange(const ParameterChange& change) {
        if (isParameter(change.index)) [[likely]] {
            setParameter(change.index, change.value);
            return;
        }
        applyOtherChange(change);
    }
    // Frames first to first + frameCount - 1 of buffers that are there,
    // shaped as one call of that many frames, or passed through, bit for
    // bit, while bypassed.
    // Inline, and the pass-through out of line, so that a piece that is
    // shaped is a plain jump into the engine, with no stack frame here.
    [[gnu::always_inline]] void processPiece(const float* const* inputs, float* const* outputs,
                                             int64_t first, int64_t frameCount) const {
        if (bypassed()) [[unlikely]] {
            const float* pieceInputs[2] = {inputs[0] + first, inputs[1] + first};
            float* pieceOutputs[2] = {outputs[0] + first, outputs[1] + first};
            passThrough(pieceInputs, pieceOutputs, frameCount);
            return;
        }
        shapeChannels(inputs[0] + first, inputs[1] + first, outputs[0] + first, outputs[1] + first,
                      frameCount);
    }

    // A call of buffers that are there, with frames, and exactly one timed
    // change, the call hosts automate most: the frames before the change's
    // frame, the change, the frames from it on (a change at or past the end
    // applies after the last frame). The same pieces as CallWithChanges
    // makes of it, without its state: nothing of the call is kept in memory
    // across the change.
    [[gnu::always_inline]] void processWithOneChange(const float* const* inputs,
                                                     float* const* outputs, int64_t frameCount,
                                                     const ParameterChange& change) {
        const int64_t at = change.frame < frameCount ? change.frame : frameCount;
        if (at > 0) {
            processPiece(inputs, outputs, 0, at);
        }
        applyChange(change);
        if (at < frameCount) {
            processPiece(inputs, outputs, at, frameCount - at);
        }
    }

private:
    // applyChange for the bypass, a program, or an index that is none.
    void applyOtherChange(const ParameterChange& change);
    // The engine's call for channels that are there: saying so lets the
    // compiler drop the engine's checks for null channels.
    [[gnu::always_inline]] void shapeChannels(const float* input0, const float* input1,
                                              float* output0, float* output1,
                                              int64_t frameCount) const {
        if (input0 == nullptr || input1 == nullptr || output0 == nullptr || output1 == nullptr) {
            __builtin_unreachable();
        }
        const float* inputs[2] = {input0, input1};
        float* outputs[2] = {output0, output1};
        engine.process(inputs, outputs, frameCount);
    }
    // The bypassed call: with buffers that are there and frames, each input
    // copied to its output; otherwise nothing.
    static void passThroughCall(const float* const* inputs, float* const* outputs,
                                int64_t frameCount);
    // The bypassed piece: each input copied to its output, bit for bit.
    static void passThrough(const float* const* inputs, float* const* outputs, int64_t frameCount);

    ShapingEngine engine;
    std::atomic<bool> bypassed_;
    // The bank lives inside the model, so creating an effect is a single
    // allocation that either succeeds whole or leaves nothing behind.
    ProgramBank bank;
};

}  // namespace ostrel
