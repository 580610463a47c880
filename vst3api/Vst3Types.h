// The VST 3 interface's basic types, result codes, IDs and constants, as the
// binary interface defines them on 64-bit Linux (x86-64, aarch64) and 64-bit
// Windows. Written from the interface's published facts; everything here is
// what crosses the module's boundary, so sizes are pinned with static_assert.
#pragma once

#include <cstdint>

namespace ostrel::vst3 {

// Every interface method and GetPluginFactory: __stdcall on 32-bit Windows
// only; the one convention of each 64-bit target everywhere else.
#if defined(_WIN32) && !defined(_WIN64)
#define OSTREL_VST3_CALL __stdcall
#else
#define OSTREL_VST3_CALL
#endif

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

// Interface IDs.
constexpr Tuid kFUnknownIid = tuidOfWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
constexpr Tuid kIPluginBaseIid = tuidOfWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr Tuid kIPluginFactoryIid = tuidOfWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr Tuid kIPluginFactory2Iid = tuidOfWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr Tuid kIPluginFactory3Iid = tuidOfWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
constexpr Tuid kIComponentIid = tuidOfWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr Tuid kIAudioProcessorIid = tuidOfWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr Tuid kIProcessContextRequirementsIid =
    tuidOfWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
constexpr Tuid kIEditControllerIid = tuidOfWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr Tuid kIEditController2Iid = tuidOfWords(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
constexpr Tuid kIUnitInfoIid = tuidOfWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
constexpr Tuid kIConnectionPointIid = tuidOfWords(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
constexpr Tuid kIMessageIid = tuidOfWords(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
constexpr Tuid kIAttributeListIid = tuidOfWords(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
constexpr Tuid kIBStreamIid = tuidOfWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr Tuid kIParameterChangesIid = tuidOfWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr Tuid kIParamValueQueueIid = tuidOfWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
constexpr Tuid kIEventListIid = tuidOfWords(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
constexpr Tuid kIComponentHandlerIid = tuidOfWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr Tuid kIComponentHandler2Iid = tuidOfWords(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
constexpr Tuid kIUnitHandlerIid = tuidOfWords(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
constexpr Tuid kIHostApplicationIid = tuidOfWords(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
constexpr Tuid kIPlugInterfaceSupportIid =
    tuidOfWords(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);

#if defined(_WIN32)
static_assert(static_cast<uint8_t>(kIPluginBaseIid.bytes[0]) == 0xDB &&
                  static_cast<uint8_t>(kIPluginBaseIid.bytes[4]) == 0x6E &&
                  static_cast<uint8_t>(kIPluginBaseIid.bytes[8]) == 0x83,
              "Windows: GUID order in the first eight bytes");
#else
static_assert(static_cast<uint8_t>(kIPluginBaseIid.bytes[0]) == 0x22 &&
                  static_cast<uint8_t>(kIPluginBaseIid.bytes[4]) == 0x15 &&
                  static_cast<uint8_t>(kIPluginBaseIid.bytes[8]) == 0x83,
              "Linux: the words as they read");
#endif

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
