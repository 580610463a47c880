// The VST 3 interface's basic types, result codes, the ID type (each
// interface's ID stands beside it, in Vst3Interfaces.h) and constants, as the
// binary interface defines them on 64-bit Linux (x86-64, aarch64) and 64-bit
// Windows. Written from the interface's published facts; everything here is
// what crosses the module's boundary, so sizes are pinned with static_assert.
#pragma once

#include <cstdint>

namespace ostrel::vst3 {

// Every interface method and GetPluginFactory: each 64-bit target has one
// calling convention, the interface's (the module is 64-bit only).
#define OSTREL_VST3_CALL

using tresult = int32_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char8*;
using CString = const char8*;
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using SampleRate = double;
using TSamples = int64_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using Sample32 = float;
using Sample64 = double;

static_assert(sizeof(TChar) == 2, "UTF-16 code units");
static_assert(sizeof(String128) == 256, "128 UTF-16 units");
static_assert(sizeof(void*) == 8, "64-bit targets only");

// Windows takes COM's HRESULTs; Linux and macOS small integers.
#if defined(_WIN32)
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kNoInterface = -1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// An interface or class ID as the 16 bytes in memory (TUID).
struct Tuid {
    char bytes[16];
};
static_assert(sizeof(Tuid) == 16, "a TUID is 16 bytes");

// The bytes of the ID whose text form is the words l1 l2 l3 l4. Linux and
// macOS keep every word most significant byte first; Windows lays the first
// eight bytes out as a GUID's Data1, Data2 and Data3, least significant byte
// first, and the last eight as they read.
constexpr Tuid tuidOfWords(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    Tuid id{};
    const uint32_t words[4] = {l1, l2, l3, l4};
    for (int word = 0; word < 4; ++word) {
        for (int byte = 0; byte < 4; ++byte) {
            id.bytes[word * 4 + byte] =
                static_cast<char>(static_cast<uint8_t>(words[word] >> (24 - 8 * byte)));
        }
    }
#if defined(_WIN32)
    const Tuid text = id;
    const int order[8] = {3, 2, 1, 0, 5, 4, 7, 6};
    for (int byte = 0; byte < 8; ++byte) {
        id.bytes[byte] = text.bytes[order[byte]];
    }
#endif
    return id;
}

// The same from the 16 bytes in the order of the text form.
constexpr Tuid tuidOfTextBytes(const uint8_t (&text)[16]) {
    uint32_t words[4] = {};
    for (int word = 0; word < 4; ++word) {
        for (int byte = 0; byte < 4; ++byte) {
            words[word] = (words[word] << 8) | text[word * 4 + byte];
        }
    }
    return tuidOfWords(words[0], words[1], words[2], words[3]);
}

constexpr bool sameTuid(const char* a, const Tuid& b) {
    for (int byte = 0; byte < 16; ++byte) {
        if (a[byte] != b.bytes[byte]) {
            return false;
        }
    }
    return true;
}

// Constants.
constexpr MediaType kAudio = 0;
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;
constexpr BusType kMain = 0;
constexpr BusType kAux = 1;
constexpr uint32_t kBusDefaultActive = 1u << 0;
constexpr int32_t kSample32 = 0;
constexpr int32_t kSample64 = 1;
constexpr int32_t kRealtime = 0;
constexpr int32_t kPrefetch = 1;
constexpr int32_t kOffline = 2;
constexpr uint32_t kNoTail = 0;
constexpr SpeakerArrangement kSpeakerL = 1u << 0;
constexpr SpeakerArrangement kSpeakerR = 1u << 1;
constexpr SpeakerArrangement kSpeakerM = 1u << 19;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kEmptyArrangement = 0;

constexpr int32_t kParameterCanAutomate = 1 << 0;
constexpr int32_t kParameterIsReadOnly = 1 << 1;
constexpr int32_t kParameterIsList = 1 << 3;
constexpr int32_t kParameterIsHidden = 1 << 4;
constexpr int32_t kParameterIsProgramChange = 1 << 15;
constexpr int32_t kParameterIsBypass = 1 << 16;
constexpr ParamID kNoParamId = 0xFFFFFFFFu;

constexpr int32_t kReloadComponent = 1 << 0;
constexpr int32_t kParamValuesChanged = 1 << 2;

constexpr int32_t kFactoryUnicode = 1 << 4;
constexpr int32_t kManyInstances = 0x7FFFFFFF;
constexpr uint32_t kDistributable = 1u << 0;

constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

constexpr int32_t kSeekSet = 0;
constexpr int32_t kSeekCur = 1;
constexpr int32_t kSeekEnd = 2;

constexpr const char* kAudioEffectClass = "Audio Module Class";
constexpr const char* kComponentControllerClass = "Component Controller Class";
constexpr const char* kSdkVersionString = "VST 3.7.14";

}  // namespace ostrel::vst3
