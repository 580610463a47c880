// The effect descriptor record shared with the host, the host callback and
// the descriptor's function types. The layout is fixed by the plug-in
// interface: 192 bytes, little-endian, 8-byte pointers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::frame {

// Declared ahead because the function types below name it and the record in turn holds pointers of
// those types.
struct AEffect;

// Host callback: (descriptor or null, opcode, index, value, ptr, opt).
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index,
                                         intptr_t value, void* ptr, float opt);

using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index,
                                           intptr_t value, void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                    int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);

// Four-character codes carry the first character in the most significant byte.
constexpr int32_t fourCharCode(char a, char b, char c, char d) {
    // Going through unsigned char keeps a negative char from spreading sign bits over the other
    // bytes, and unsigned shifts avoid signed overflow in the top byte. For 'V', 's', 't', 'P' the
    // bytes 0x56, 0x73, 0x74 and 0x50 give 0x56737450.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// Lets a host recognise the record. In little-endian memory the bytes lie in reverse, 50 74 73 56.
constexpr int32_t kEffectMagic = fourCharCode('V', 's', 't', 'P');

// Field order and types are the binary contract. Natural alignment leaves two gaps of four bytes:
// magic ends at 4 and dispatcher starts at 8, flags ends at 60 and resvd1 starts at 64.
struct AEffect {
    int32_t magic;
    // Entry for everything that travels as an opcode. The audio and parameter calls have pointers
    // of their own, so they skip the opcode switch.
    AEffectDispatcherProc dispatcher;
    // By the interface this one adds to what the output buffers hold, whereas processReplacing
    // overwrites them.
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    // A combination of the effFlags bits below, changed through AudioEffect::setFlag.
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    // The delay the effect adds, in samples, which a host can compensate for.
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    // Belongs to the effect and holds its AudioEffect pointer; user, next to it, is left to the
    // host.
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record from offset 136 to 192. A field added before it must take its bytes from
    // here, or the size check fails.
    char future[56];
};

// With 4-byte pointers the offsets below would all shift after magic, so such a build stops here
// with a clear message.
static_assert(sizeof(void*) == 8, "the descriptor layout is the 64-bit one");
static_assert(sizeof(AEffect) == 192, "descriptor size");
// One check per field, so a reordered or resized field fails to compile by name instead of making
// the host read the wrong bytes.
static_assert(offsetof(AEffect, magic) == 0, "magic");
static_assert(offsetof(AEffect, dispatcher) == 8, "dispatcher");
static_assert(offsetof(AEffect, process) == 16, "process");
static_assert(offsetof(AEffect, setParameter) == 24, "setParameter");
static_assert(offsetof(AEffect, getParameter) == 32, "getParameter");
static_assert(offsetof(AEffect, numPrograms) == 40, "numPrograms");
static_assert(offsetof(AEffect, numParams) == 44, "numParams");
static_assert(offsetof(AEffect, numInputs) == 48, "numInputs");
static_assert(offsetof(AEffect, numOutputs) == 52, "numOutputs");
static_assert(offsetof(AEffect, flags) == 56, "flags");
static_assert(offsetof(AEffect, resvd1) == 64, "resvd1");
static_assert(offsetof(AEffect, resvd2) == 72, "resvd2");
static_assert(offsetof(AEffect, initialDelay) == 80, "initialDelay");
static_assert(offsetof(AEffect, realQualities) == 84, "realQualities");
static_assert(offsetof(AEffect, offQualities) == 88, "offQualities");
static_assert(offsetof(AEffect, ioRatio) == 92, "ioRatio");
static_assert(offsetof(AEffect, object) == 96, "object");
static_assert(offsetof(AEffect, user) == 104, "user");
static_assert(offsetof(AEffect, uniqueID) == 112, "uniqueID");
static_assert(offsetof(AEffect, version) == 116, "version");
static_assert(offsetof(AEffect, processReplacing) == 120, "processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 136, "future");

// Descriptor flags.
enum : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    // Set by AudioEffect's constructor, so effects have it unless they clear it.
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    // Besides informing the host, this steers AudioEffectX: getPlugCategory answers synth, and
    // resume asks for MIDI without consulting canDo.
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11,
    // Off until canDoubleReplacing(true). Together with effFlagsCanReplacing it gives 4096 + 16 =
    // 4112.
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Text limits, in characters without the terminating NUL.
enum : int32_t {
    kVstMaxParamStrLen = 8,
    // The effect's own kProgramNameLimit is 23, so a full name with its NUL takes 24 bytes.
    kVstMaxProgNameLen = 24,
    kVstMaxEffectNameLen = 32,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
};

enum : int32_t {
    // Same number as the answer to an opcode nobody handles, so a host sees no difference between
    // the two.
    kPlugCategUnknown = 0,
    kPlugCategSynth = 2,
};

// Version 2.4 of the interface, written as a whole number.
constexpr int32_t kVstVersion = 2400;

}  // namespace ostrel::frame
