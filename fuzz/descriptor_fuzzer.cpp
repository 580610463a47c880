// Fuzzing through the descriptor. libFuzzer's bytes are decoded into a
// sequence of host calls on a fresh effect: dispatcher calls with any opcode,
// index, value, ptr and opt; setParameter and getParameter with any index and
// any float bit pattern; processReplacing (and the two process functions the
// effect does not support) with any frame count on buffers of any float bit
// patterns, in place or not; effClose at the end.
//
// After each call the program checks what a host may rely on, and aborts
// (libFuzzer keeps the input) when something fails:
// - nothing is written outside the buffers handed over (guard bytes around
//   each; under AddressSanitizer the guards are poisoned as well), and a
//   buffer the call may not write keeps every byte;
// - every text written is terminated within its limit plus one byte, and the
//   fixed texts are exactly the effect's;
// - each answer is the one the interface gives for that opcode;
// - getParameter returns, bit for bit, what was last set (or what the last
//   program selected holds), and 0.0 outside 0 to 5;
// - each output sample is, bit for bit, the one the shaping steps give for
//   its input, computed independently of the module by the tests' reference
//   in tests/reference (a NaN from the scalar path may be any NaN); while
//   every parameter value is within 0 to 1 its magnitude is at most 1.0,
//   unless it is a NaN from the scalar path;
// - frames at or after the frame count, and all frames for a count of 0 or
//   less, are not touched;
// - the module calls its host only for the version query at creation.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/Descriptor.h"
#include "frame/Entry.h"
#include "frame/Opcodes.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzFailure.h"
#include "host/HostCallback.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define OSTREL_POISON(address, size) __asan_poison_memory_region((address), (size))
#define OSTREL_UNPOISON(address, size) __asan_unpoison_memory_region((address), (size))
#endif
#endif
#if !defined(OSTREL_POISON)
#define OSTREL_POISON(address, size) ((void)(address), (void)(size))
#define OSTREL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

using namespace ostrel::frame;

const char fuzzing::kFuzzerName[] = "descriptor fuzzer";
using fuzzing::check;
using fuzzing::fail;
// Front to back, every read past the end 0.
using ByteReader = fuzzing::FuzzBytes;

namespace {

using reference::bitsOf;
using reference::floatOf;

// Values worth meeting often: the edges of the range, signed zeros,
// subnormals, the scalar path's threshold, huge values, infinities, NaNs.
constexpr uint32_t kSpecialBits[] = {
    0x00000000u,
    0x80000000u,
    0x00000001u,
    0x80000001u,
    0x007FFFFFu,
    0x807FFFFFu,
    0x00800000u,
    0x2B8CBCCCu /* 1e-12 */,
    0x3089705Fu /* 1e-9 */,
    0x3089705Eu,
    0x3089705Du,
    0x3DCCCCCDu /* 0.1 */,
    0x3F000000u /* 0.5 */,
    0x3F800000u /* 1 */,
    0xBF800000u,
    0x3F7FFFFFu,
    0x3F800001u,
    0x40000000u /* 2 */,
    0xC0800000u /* -4 */,
    0xBF000000u,
    0x3FC00000u /* 1.5 */,
    0x7F7FFFFFu,
    0xFF7FFFFFu,
    0x7F800000u,
    0xFF800000u,
    0x7FC00000u,
    0xFFC00000u,
    0x7F800001u,
    0x7FFFFFFFu,
    0x4B18967Fu /* 9999999 */,
    0x4CBEBC20u /* 1e8 */,
    0x3E000347u /* 0.1250125 */,
};
constexpr size_t kSpecialCount = sizeof(kSpecialBits) / sizeof(kSpecialBits[0]);

// A float: often in 0 to 1, often special, else any bit pattern.
float readValue(ByteReader& in) {
    const uint8_t mode = in.u8();
    if (mode < 64) {
        return static_cast<float>(mode) / 63.0f;
    }
    if (mode < 128) {
        return floatOf(kSpecialBits[mode % kSpecialCount]);
    }
    return floatOf(in.u32());
}

// An index: often near 0 to 5, else any 32-bit integer.
int32_t readIndex(ByteReader& in) {
    const uint8_t mode = in.u8();
    if (mode < 160) {
        return static_cast<int32_t>(mode % 9) - 1;
    }
    return static_cast<int32_t>(in.u32());
}

// A dispatcher value: often small, else any 64-bit integer.
intptr_t readDispatchValue(ByteReader& in) {
    const uint8_t mode = in.u8();
    if (mode < 128) {
        return static_cast<intptr_t>(mode % 8) - 2;
    }
    return static_cast<intptr_t>(in.u64());
}

// Memory handed to the module with guard bytes on both sides.
class Guarded {
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xE7;

    Guarded(size_t size, uint8_t fill) : storage_(kGuard + size + kGuard, kGuardByte), size_(size) {
        std::memset(data(), fill, size);
        poison();
    }
    ~Guarded() { OSTREL_UNPOISON(storage_.data(), storage_.size()); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    uint8_t* data() { return storage_.data() + kGuard; }
    size_t size() const { return size_; }

    void checkGuards(const char* what) {
        OSTREL_UNPOISON(storage_.data(), storage_.size());
        for (size_t i = 0; i < kGuard; ++i) {
            check(storage_[i] == kGuardByte, what, -static_cast<long long>(kGuard - i));
            check(storage_[kGuard + size_ + i] == kGuardByte, what, static_cast<long long>(i));
        }
        poison();
    }

private:
    void poison() {
        OSTREL_POISON(storage_.data(), kGuard);
        OSTREL_POISON(storage_.data() + kGuard + size_, kGuard);
    }

    std::vector<uint8_t> storage_;
    size_t size_;
};

// The host callback counts every call; after creation the module may call
// its host no more.
int64_t hostCallsAfterCreation = 0;

void checkNoHostCallSinceCreation() {
    check(ostrel::host::HostCallback::callCount() == hostCallsAfterCreation,
          "the module called its host",
          ostrel::host::HostCallback::callCount() - hostCallsAfterCreation);
}

constexpr const char* kParameterNames[6] = {"GainIn",   "Shape1", "Shape2",
                                            "Shape1/2", "Wet",    "GainOut"};
constexpr const char* kParameterLabels[6] = {"dB", "Shape1", "Shape2", "% Shape1", "%", "dB"};

// What the host knows of the effect's state from its own calls.
struct Model {
    reference::ParameterValues parameters;
    int32_t program = 0;

    void select(int32_t index) {
        program = index;
        parameters = reference::factoryPrograms()[static_cast<size_t>(index)].values;
    }
    bool parametersWithinRange() const {
        for (float value : parameters) {
            if (!(value >= 0.0f && value <= 1.0f)) {
                return false;
            }
        }
        return true;
    }
};

bool sameBits(float a, float b) { return bitsOf(a) == bitsOf(b); }

// A written text: terminated within limit + 1 bytes.
std::string writtenText(Guarded& buffer, int limit, const char* what) {
    const char* text = reinterpret_cast<const char*>(buffer.data());
    const void* end = std::memchr(text, '\0', static_cast<size_t>(limit) + 1);
    check(end != nullptr, what, limit);
    return std::string(text);
}

bool unchanged(Guarded& buffer, uint8_t fill) {
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (buffer.data()[i] != fill) {
            return false;
        }
    }
    return true;
}

// A display: a number of at most eight characters, or one of the fixed texts.
bool isDisplayText(const std::string& text, bool decibels) {
    if (text == "Huge!" || text == "NaN" || (decibels && text == "-oo")) {
        return true;
    }
    if (text.empty() || text.size() > 8) {
        return false;
    }
    size_t i = text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    size_t points = 0;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            ++digits;
        } else if (text[i] == '.') {
            ++points;
        } else {
            return false;
        }
    }
    return digits > 0 && points <= 1;
}

// Where a text opcode writes, and its limit in characters.
int outputTextLimit(int32_t opcode) {
    switch (opcode) {
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        return 8;
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return 23;
    case effGetEffectName:
        return 32;
    case effGetVendorString:
    case effGetProductString:
        return 64;
    default:
        return -1;
    }
}

bool readsInputText(int32_t opcode) {
    return opcode == effSetProgramName || opcode == effString2Parameter || opcode == effCanDo;
}

// The answer the interface gives where it does not depend on ptr.
intptr_t fixedAnswer(int32_t opcode, intptr_t value, const Model& model) {
    switch (opcode) {
    case effGetProgram:
        return model.program;
    case effIdentify:
        return 0x4E764566;
    case effCanBeAutomated:
        return 1;
    case effGetVendorVersion:
        return 1;
    case effGetVstVersion:
        return 2400;
    case effGetCurrentMidiProgram:
        return -1;
    case effSetTotalSampleToProcess:
        return static_cast<int32_t>(value);
    default:
        return 0;
    }
}

class Session {
public:
    Session(AEffect* effect, ByteReader& in) : effect_(effect), in_(in) { model_.select(0); }

    // Runs steps until the bytes end or an effClose comes; returns false
    // when the sequence asked for the close itself.
    void run() {
        constexpr int kMaxSteps = 200;
        for (int step = 0; step < kMaxSteps && !in_.empty(); ++step) {
            const uint8_t kind = in_.u8() % 8;
            if (kind <= 2) {
                if (!dispatch()) {
                    return;
                }
            } else if (kind == 3) {
                setParameter();
            } else if (kind == 4) {
                getParameter(readIndex(in_));
            } else if (kind <= 6) {
                processReplacing();
            } else {
                processUnsupported();
            }
            checkNoHostCallSinceCreation();
        }
    }

private:
    void setParameter() {
        const int32_t index = readIndex(in_);
        const float value = readValue(in_);
        effect_->setParameter(effect_, index, value);
        if (index >= 0 && index < 6) {
            model_.parameters[static_cast<size_t>(index)] = value;
        }
        getParameter(index);
    }

    void getParameter(int32_t index) {
        const float expected =
            index >= 0 && index < 6 ? model_.parameters[static_cast<size_t>(index)] : 0.0f;
        const float answer = effect_->getParameter(effect_, index);
        check(sameBits(answer, expected), "getParameter differs from the value last set", index);
    }

    // Returns false for effClose, which ends the sequence.
    bool dispatch() {
        const uint8_t mode = in_.u8();
        const int32_t opcode =
            mode < 192 ? static_cast<int32_t>(mode % 82) - 1 : static_cast<int32_t>(in_.u32());
        if (opcode == effClose) {
            return false;
        }
        const int32_t index = readIndex(in_);
        intptr_t value = readDispatchValue(in_);
        const float opt = readValue(in_);
        const uint8_t pointerChoice = in_.u8();
        const bool nullPointer = pointerChoice % 4 == 0;

        if (opcode == effGetSpeakerArrangement) {
            speakerArrangement(index, opt, pointerChoice);
            return true;
        }
        const int limit = outputTextLimit(opcode);
        if (limit >= 0) {
            outputText(opcode, index, value, opt, limit, nullPointer);
            return true;
        }
        if (readsInputText(opcode)) {
            inputText(opcode, index, value, opt, nullPointer);
            return true;
        }
        if (opcode == effSetSpeakerArrangement && pointerChoice % 2 == 1) {
            // Both arguments are addresses of records here.
            Guarded input(64, 0x5A);
            Guarded output(64, 0x5A);
            value = reinterpret_cast<intptr_t>(input.data());
            const intptr_t answer =
                effect_->dispatcher(effect_, opcode, index, value, output.data(), opt);
            check(answer == 0, "effSetSpeakerArrangement answered", answer);
            input.checkGuards("write around an arrangement record");
            output.checkGuards("write around an arrangement record");
            check(unchanged(input, 0x5A) && unchanged(output, 0x5A),
                  "effSetSpeakerArrangement wrote into a record");
            return true;
        }
        // Every other opcode: ptr is null or a buffer (a record, a data
        // pointer, a chunk) that nothing here may write.
        Guarded untouchable(256, 0x5A);
        void* ptr = nullPointer ? nullptr : untouchable.data();
        const intptr_t answer = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
        untouchable.checkGuards("write around a buffer no opcode may write");
        check(unchanged(untouchable, 0x5A), "a buffer was written", opcode);
        check(answer == fixedAnswer(opcode, value, model_), "unexpected answer", opcode);
        if (opcode == effSetProgram && value < 4) {
            const auto program = static_cast<int32_t>(value);
            if (program >= 0 && program < 4) {
                model_.select(program);
            }
        }
        return true;
    }

    void outputText(int32_t opcode, int32_t index, intptr_t value, float opt, int limit,
                    bool nullPointer) {
        const auto size = static_cast<size_t>(limit) + 1;
        Guarded buffer(size, 0xA5);
        void* ptr = nullPointer ? nullptr : buffer.data();
        const intptr_t answer = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
        buffer.checkGuards("write outside a text buffer");
        const bool wroteNothing = unchanged(buffer, 0xA5);
        if (nullPointer) {
            check(answer == 0, "a text opcode without a buffer answered", opcode);
            return;
        }
        const bool parameterText =
            opcode == effGetParamLabel || opcode == effGetParamDisplay || opcode == effGetParamName;
        const bool validParameter = index >= 0 && index < 6;
        if (parameterText) {
            check(answer == 0, "a parameter text opcode answered", opcode);
            if (!validParameter) {
                check(wroteNothing, "a parameter text out of range was written", index);
                return;
            }
            const std::string text = writtenText(buffer, limit, "parameter text unterminated");
            if (opcode == effGetParamName) {
                check(text == kParameterNames[index], "wrong parameter name", index);
            } else if (opcode == effGetParamLabel) {
                check(text == kParameterLabels[index], "wrong parameter label", index);
            } else {
                check(isDisplayText(text, index == 0 || index == 5), "not a display text", index);
            }
            return;
        }
        if (opcode == effGetProgramNameIndexed) {
            if (index < 0 || index > 3) {
                check(answer == 0, "effGetProgramNameIndexed out of range answered", index);
                check(wroteNothing, "effGetProgramNameIndexed out of range wrote", index);
                return;
            }
            check(answer == 1, "effGetProgramNameIndexed answered", answer);
            writtenText(buffer, limit, "indexed program name unterminated");
            return;
        }
        if (opcode == effGetProgramName) {
            check(answer == 0, "effGetProgramName answered", answer);
            writtenText(buffer, limit, "program name unterminated");
            return;
        }
        check(answer == 1, "a name opcode answered", opcode);
        const std::string text = writtenText(buffer, limit, "name unterminated");
        const char* expected = opcode == effGetVendorString ? "Tarnwick" : "Ostrel (Optimized)";
        check(text == expected, "wrong name", opcode);
    }

    void inputText(int32_t opcode, int32_t index, intptr_t value, float opt, bool nullPointer) {
        // A text of any length and any bytes, in a block of exactly its size.
        const size_t length = in_.u8();
        std::vector<char> text(length + 1, '\0');
        for (size_t i = 0; i < length; ++i) {
            text[i] = static_cast<char>(in_.u8());
        }
        void* ptr = nullPointer ? nullptr : text.data();
        const std::vector<char> before = text;
        const intptr_t answer = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
        check(answer == 0, "an opcode reading a text answered", opcode);
        check(text == before, "an input text was written", opcode);
        if (opcode != effSetProgramName) {
            return;
        }
        // The stored name is the text cut to 23 characters ("Init" gets its number).
        Guarded name(24, 0xA5);
        effect_->dispatcher(effect_, effGetProgramName, 0, 0, name.data(), 0.0f);
        name.checkGuards("write outside a program name buffer");
        const std::string stored = writtenText(name, 23, "program name unterminated");
        if (nullPointer) {
            return;
        }
        const std::string given = std::string(text.data()).substr(0, 23);
        const std::string expected =
            given == "Init" ? "Init " + std::to_string(model_.program + 1) : given;
        check(stored == expected, "the program name is not the text given, cut to 23");
    }

    void speakerArrangement(int32_t index, float opt, uint8_t pointerChoice) {
        // Each address null or that of a pointer the module may set to null.
        Guarded input(sizeof(void*), 0x5A);
        Guarded output(sizeof(void*), 0x5A);
        const bool inputNull = (pointerChoice & 1) != 0;
        const bool outputNull = (pointerChoice & 2) != 0;
        const intptr_t value = inputNull ? 0 : reinterpret_cast<intptr_t>(input.data());
        void* ptr = outputNull ? nullptr : output.data();
        const intptr_t answer =
            effect_->dispatcher(effect_, effGetSpeakerArrangement, index, value, ptr, opt);
        input.checkGuards("write around an arrangement pointer");
        output.checkGuards("write around an arrangement pointer");
        check(answer == 0, "effGetSpeakerArrangement answered", answer);
        void* inputPointer;
        void* outputPointer;
        std::memcpy(&inputPointer, input.data(), sizeof(void*));
        std::memcpy(&outputPointer, output.data(), sizeof(void*));
        if (inputNull || outputNull) {
            check(unchanged(input, 0x5A) && unchanged(output, 0x5A),
                  "effGetSpeakerArrangement with a null address wrote");
        } else {
            check(inputPointer == nullptr && outputPointer == nullptr,
                  "effGetSpeakerArrangement left a pointer set");
        }
    }

    // A frame count: mostly 0 to capacity, sometimes any negative number.
    int32_t readFrameCount(size_t capacity) {
        const uint8_t mode = in_.u8();
        if (mode < 224) {
            return static_cast<int32_t>(in_.u8() % (capacity + 1));
        }
        return -1 - static_cast<int32_t>(in_.u32() & 0x7FFFFFFFu);
    }

    void fillSamples(float* samples, size_t count) {
        const uint8_t mode = in_.u8() % 3;
        if (mode == 0) {
            for (size_t i = 0; i < count; ++i) {
                samples[i] = floatOf(in_.u32());
            }
        } else if (mode == 1) {
            const float value = readValue(in_);
            for (size_t i = 0; i < count; ++i) {
                samples[i] = value;
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                samples[i] = floatOf(kSpecialBits[in_.u8() % kSpecialCount]);
            }
        }
    }

    void processReplacing() {
        constexpr uint32_t kUnwritten = 0x7FA5A5A5u;  // a signalling NaN no arithmetic yields
        const size_t capacity = in_.u8();
        const int32_t frames = readFrameCount(capacity);
        const uint8_t layout = in_.u8();
        const bool inPlace[2] = {(layout & 1) != 0, (layout & 2) != 0};
        const bool sharedInput = !inPlace[0] && !inPlace[1] && (layout & 4) != 0;
        const size_t offset = (layout >> 3) % 8;  // misaligned starts, in floats
        const size_t bytes = (offset + capacity) * sizeof(float);

        Guarded in0(bytes, 0), in1(bytes, 0), out0(bytes, 0), out1(bytes, 0);
        Guarded* inputBuffers[2] = {&in0, sharedInput ? &in0 : &in1};
        Guarded* outputBuffers[2] = {inPlace[0] ? &in0 : &out0, inPlace[1] ? &in1 : &out1};
        float* inputs[2];
        float* outputs[2];
        std::vector<float> inputCopy[2];
        for (int channel = 0; channel < 2; ++channel) {
            inputs[channel] = reinterpret_cast<float*>(inputBuffers[channel]->data()) + offset;
            outputs[channel] = reinterpret_cast<float*>(outputBuffers[channel]->data()) + offset;
        }
        fillSamples(inputs[0], capacity);
        if (!sharedInput) {
            fillSamples(inputs[1], capacity);
        }
        for (int channel = 0; channel < 2; ++channel) {
            if (!inPlace[channel]) {
                for (size_t i = 0; i < capacity; ++i) {
                    outputs[channel][i] = floatOf(kUnwritten);
                }
            }
            inputCopy[channel].assign(inputs[channel], inputs[channel] + capacity);
        }

        effect_->processReplacing(effect_, inputs, outputs, frames);

        for (Guarded* buffer : {&in0, &in1, &out0, &out1}) {
            buffer->checkGuards("write outside an audio buffer");
        }
        // The expected samples: the shaping steps of the shared reference.
        const reference::Coefficients coefficients = reference::coefficientsFor(model_.parameters);
        const bool withinRange = model_.parametersWithinRange();
        const size_t count = frames > 0 ? static_cast<size_t>(frames) : 0;
        const size_t wideFrames = count / 8 * 8;
        for (int channel = 0; channel < 2; ++channel) {
            const std::vector<float>& x = inputCopy[channel];
            for (size_t i = 0; i < capacity; ++i) {
                const float out = outputs[channel][i];
                if (i >= count) {
                    const float before = inPlace[channel] ? x[i] : floatOf(kUnwritten);
                    check(sameBits(out, before), "a frame beyond the count was written",
                          static_cast<long long>(i));
                    continue;
                }
                const bool wide = i < wideFrames;
                const float expected = wide ? reference::wideLane(coefficients, x[i])
                                            : reference::scalarSample(coefficients, x[i]);
                // Which NaN comes out of the scalar path depends on the order
                // the compiler gives the operands; that it is a NaN does not.
                const bool matches =
                    sameBits(out, expected) || (!wide && std::isnan(expected) && std::isnan(out));
                if (!matches) {
                    std::fprintf(stderr,
                                 "channel %d frame %zu of %d: input %08x output %08x expected "
                                 "%08x; G %08x k %08x s %08x c %08x w %08x H %08x\n",
                                 channel, i, frames, bitsOf(x[i]), bitsOf(out), bitsOf(expected),
                                 bitsOf(coefficients.inputGain), bitsOf(coefficients.knee),
                                 bitsOf(coefficients.scale), bitsOf(coefficients.crossfade),
                                 bitsOf(coefficients.wet), bitsOf(coefficients.outputGain));
                    fail(wide ? "wide path output differs from the shaping steps"
                              : "scalar path output differs from the shaping steps",
                         static_cast<long long>(i));
                }
                if (withinRange) {
                    check(std::fabs(out) <= 1.0f || (std::isnan(out) && !wide),
                          "output magnitude above 1.0", static_cast<long long>(i));
                }
            }
            if (!inPlace[channel] && capacity > 0) {
                check(std::memcmp(inputs[channel], x.data(), capacity * sizeof(float)) == 0,
                      "an input buffer was written", channel);
            }
        }
    }

    // The accumulating and double-precision process functions do nothing.
    void processUnsupported() {
        const size_t capacity = in_.u8() % 64;
        const int32_t frames = readFrameCount(capacity);
        const bool doublePrecision = (in_.u8() & 1) != 0;
        const size_t bytes = capacity * (doublePrecision ? sizeof(double) : sizeof(float));
        Guarded in0(bytes, 0x3C), in1(bytes, 0x3C), out0(bytes, 0x3C), out1(bytes, 0x3C);
        if (doublePrecision) {
            double* inputs[2] = {reinterpret_cast<double*>(in0.data()),
                                 reinterpret_cast<double*>(in1.data())};
            double* outputs[2] = {reinterpret_cast<double*>(out0.data()),
                                  reinterpret_cast<double*>(out1.data())};
            effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
        } else {
            float* inputs[2] = {reinterpret_cast<float*>(in0.data()),
                                reinterpret_cast<float*>(in1.data())};
            float* outputs[2] = {reinterpret_cast<float*>(out0.data()),
                                 reinterpret_cast<float*>(out1.data())};
            effect_->process(effect_, inputs, outputs, frames);
        }
        for (Guarded* buffer : {&in0, &in1, &out0, &out1}) {
            buffer->checkGuards("write outside an audio buffer");
            check(unchanged(*buffer, 0x3C), "an unsupported process function wrote a buffer");
        }
    }

    AEffect* effect_;
    ByteReader& in_;
    Model model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostrel::host::HostCallback::reset();
    AEffect* effect = VSTPluginMain(ostrel::host::HostCallback::callback);
    check(effect != nullptr, "the entry function returned null");
    check(ostrel::host::HostCallback::callCount() == 1, "creation called the host more than once",
          ostrel::host::HostCallback::callCount());
    // A second instance that the sequence never touches.
    AEffect* bystander = VSTPluginMain(ostrel::host::HostCallback::callback);
    check(bystander != nullptr, "the entry function returned null");
    hostCallsAfterCreation = ostrel::host::HostCallback::callCount();

    ByteReader in(data, size);
    Session session(effect, in);
    session.run();

    check(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f) == 1,
          "effClose did not answer 1");
    for (int32_t index = 0; index < 6; ++index) {
        check(sameBits(bystander->getParameter(bystander, index),
                       reference::factoryPrograms()[0].values[static_cast<size_t>(index)]),
              "another instance's calls changed this one", index);
    }
    check(bystander->dispatcher(bystander, effClose, 0, 0, nullptr, 0.0f) == 1,
          "effClose did not answer 1");
    checkNoHostCallSinceCreation();
    return 0;
}
