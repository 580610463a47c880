// The records the VST 3 interface passes by pointer, laid out as on every
// 64-bit target (natural alignment). Each size and offset a host relies on
// is pinned below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3api/Vst3Types.h"

namespace ostrel::vst3 {

// Carries plain data between host and module, which are compiled separately and agree only on byte
// offsets. Text sits inline in fixed arrays, so copying a record copies its strings, while audio,
// events and parameter changes are reached through pointers. ProcessData ties the processing side
// together: it points at arrays of AudioBusBuffers, at a ProcessContext and at the two interfaces
// declared here, for which a forward declaration is enough because only pointers are stored.
// Reordering, resizing or adding a member, or giving a record a virtual method, changes what the
// other side reads.
class IParameterChanges;
class IEventList;

struct PFactoryInfo {
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32_t flags;
};
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4, "PFactoryInfo");
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
                  offsetof(PFactoryInfo, flags) == 448,
              "PFactoryInfo fields");

struct PClassInfo {
    // Raw ID bytes, not a string: a zero byte may occur anywhere, so compare all 16 as sameTuid
    // does.
    char cid[16];
    int32_t cardinality;
    char8 category[32];
    char8 name[64];
};
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4, "PClassInfo");
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
                  offsetof(PClassInfo, name) == 52,
              "PClassInfo fields");

// Begins with the same members as PClassInfo, so the name still ends at byte 116, where classFlags
// follows without padding.
struct PClassInfo2 {
    char cid[16];
    int32_t cardinality;
    char8 category[32];
    char8 name[64];
    uint32_t classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4, "PClassInfo2");
static_assert(offsetof(PClassInfo2, classFlags) == 116 &&
                  offsetof(PClassInfo2, subCategories) == 120 &&
                  offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
                  offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2 fields");

// The wide form mixes encodings: category and subCategories stay 8-bit while the other texts are
// UTF-16. The name therefore takes 128 bytes instead of 64, which moves classFlags from 116 to 180
// (52 + 128).
struct PClassInfoW {
    char cid[16];
    int32_t cardinality;
    char8 category[32];
    char16 name[64];
    uint32_t classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4, "PClassInfoW");
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
                  offsetof(PClassInfoW, subCategories) == 184 &&
                  offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, version) == 440 &&
                  offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW fields");

struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    // An array held in place, 256 bytes long, so busType lands at 12 + 256 = 268. Its capacity is
    // 128 code units, terminator included.
    String128 name;
    BusType busType;
    uint32_t flags;
};
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4, "BusInfo");
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12 &&
                  offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272,
              "BusInfo fields");

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo");

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    // The three integers before it end at byte 12, and the double's 8-byte alignment inserts four
    // bytes of padding to reach 16.
    SampleRate sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8, "ProcessSetup");
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 &&
                  offsetof(ProcessSetup, sampleRate) == 16,
              "ProcessSetup fields");

struct AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;
    // Both pointers share offset 16, and nothing in this record tells which applies. The sample
    // size in force decides: kSample32 selects the float buffers, kSample64 the double ones.
    // Reading the other member would misinterpret the samples.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8, "AudioBusBuffers");
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 &&
                  offsetof(AudioBusBuffers, channelBuffers32) == 16 &&
                  offsetof(AudioBusBuffers, channelBuffers64) == 16,
              "AudioBusBuffers fields");

struct FrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};
static_assert(sizeof(FrameRate) == 8 && alignof(FrameRate) == 4, "FrameRate");

struct Chord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};
static_assert(sizeof(Chord) == 4 && alignof(Chord) == 2, "Chord");

struct ProcessContext {
    // Besides transport state, its bits tell which of the optional fields below hold valid values,
    // so test the matching bit before using one.
    uint32_t state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64_t systemTime;
    TSamples continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    // Four bytes with 2-byte alignment, so it fits at 88 and leaves the next integer at 92 without
    // padding.
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    // Ends at byte 108; four bytes of tail padding round the record up to 112, a multiple of its
    // 8-byte alignment.
    int32_t samplesToNextClock;
};
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8, "ProcessContext");
static_assert(offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, chord) == 88 &&
                  offsetof(ProcessContext, frameRate) == 96 &&
                  offsetof(ProcessContext, samplesToNextClock) == 104,
              "ProcessContext fields");

struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    // The fifth integer ends at byte 20, so four bytes of padding precede the first pointer at 24.
    // Seven pointers of 8 bytes then give 24 + 56 = 80.
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    // Optional, so check for null before reading it.
    ProcessContext* processContext;
};
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8, "ProcessData");
static_assert(offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, outputs) == 32 &&
                  offsetof(ProcessData, inputParameterChanges) == 40 &&
                  offsetof(ProcessData, outputParameterChanges) == 48 &&
                  offsetof(ProcessData, inputEvents) == 56 &&
                  offsetof(ProcessData, outputEvents) == 64 &&
                  offsetof(ProcessData, processContext) == 72,
              "ProcessData fields");

struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // Counts steps, not values: 0 means continuous, and n means n + 1 discrete values. With 3, the
    // normalized positions are 0, 1/3, 2/3 and 1.
    int32_t stepCount;
    // Needs no padding: the ID and three strings take 4 + 3 * 256 = 772 bytes, and stepCount
    // brings the offset to 776, already a multiple of 8.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8, "ParameterInfo");
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
                  offsetof(ParameterInfo, units) == 516 &&
                  offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
                  offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo fields");

struct UnitInfo {
    UnitID id;
    // Links units into a tree by ID; the root, kRootUnitId, has kNoParentUnitId here.
    UnitID parentUnitId;
    String128 name;
    // Refers to a ProgramListInfo by its id, or is kNoProgramListId when the unit has no programs.
    ProgramListID programListId;
};
static_assert(sizeof(UnitInfo) == 268 && alignof(UnitInfo) == 4, "UnitInfo");
static_assert(offsetof(UnitInfo, name) == 8 && offsetof(UnitInfo, programListId) == 264,
              "UnitInfo fields");

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};
static_assert(sizeof(ProgramListInfo) == 264 && alignof(ProgramListInfo) == 4, "ProgramListInfo");
static_assert(offsetof(ProgramListInfo, name) == 4 &&
                  offsetof(ProgramListInfo, programCount) == 260,
              "ProgramListInfo fields");

}  // namespace ostrel::vst3
