// The VST 3 interfaces the module implements or calls, each as a class of
// pure virtual methods in vtable order, single inheritance from its base, no
// data and no virtual destructor: the layout GCC, Clang, MinGW and MSVC give
// such a class is the interface's binary form, one vtable pointer. Comments
// give each method's vtable slot; each interface's ID stands right before it
// and its size is pinned right after it.
#pragma once

#include <cstdint>

#include "vst3api/Vst3Structs.h"
#include "vst3api/Vst3Types.h"

namespace ostrel::vst3 {

// The same ID as COM's IUnknown. The four words are the ID as it is printed; tuidOfWords lays them
// out as 16 bytes in the platform's order.
constexpr Tuid kFUnknownIid = tuidOfWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
// The root of the interfaces below: its three methods fill slots 0 to 2 of each vtable, so any
// interface pointer also works as an FUnknown*. Slots are fixed by declaration order, so a method
// inserted or moved here would shift those of all derived interfaces.
class FUnknown {
public:
    // iid points to 16 raw bytes, not to text: this very interface's ID begins with zero bytes, so
    // a string comparison would stop at once. As in COM, a pointer handed out through obj carries
    // a reference that the caller must release.
    virtual tresult OSTREL_VST3_CALL queryInterface(const char* iid, void** obj) = 0;  // 0
    virtual uint32_t OSTREL_VST3_CALL addRef() = 0;                                    // 1
    // Returns the count left. An object may delete itself at zero, as Vst3Processor does, so the
    // caller must not use the pointer after giving up its own reference.
    virtual uint32_t OSTREL_VST3_CALL release() = 0;                                   // 2
};
// This pin catches a data member or a second polymorphic base. It does not catch methods added,
// removed or swapped, since the object stays one pointer in size; for those the slot numbers are
// the guide.
static_assert(sizeof(FUnknown) == sizeof(void*), "FUnknown: one vtable pointer");

constexpr Tuid kIPluginBaseIid = tuidOfWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
// The IDs' bytes are in the order each platform's hosts compare them.
#if defined(_WIN32)
static_assert(static_cast<uint8_t>(kIPluginBaseIid.bytes[0]) == 0xDB &&
                  static_cast<uint8_t>(kIPluginBaseIid.bytes[4]) == 0x6E &&
                  static_cast<uint8_t>(kIPluginBaseIid.bytes[8]) == 0x83,
              "Windows: GUID order in the first eight bytes");
#else
// Here each word is stored highest byte first: 0x22888DDB starts with 0x22, 0x156E45AE puts 0x15
// at byte 4 and 0x8358B348 puts 0x83 at byte 8. The casts matter where char is signed: 0x83 would
// otherwise read as a negative number and never match.
static_assert(static_cast<uint8_t>(kIPluginBaseIid.bytes[0]) == 0x22 &&
                  static_cast<uint8_t>(kIPluginBaseIid.bytes[4]) == 0x15 &&
                  static_cast<uint8_t>(kIPluginBaseIid.bytes[8]) == 0x83,
              "Linux: the words as they read");
#endif
// The shared start of IComponent and IEditController, which is why the methods of both begin at
// slot 5.
class IPluginBase : public FUnknown {
public:
    // The context is the host's object. An implementation that keeps it has to hold a reference,
    // as Vst3Processor does until terminate.
    virtual tresult OSTREL_VST3_CALL initialize(FUnknown* context) = 0;  // 3
    // The place to let go of the host's objects, before the last release. Vst3Processor drops its
    // context and its peer here, and again in its destructor in case terminate was not called.
    virtual tresult OSTREL_VST3_CALL terminate() = 0;                    // 4
};
static_assert(sizeof(IPluginBase) == sizeof(void*), "IPluginBase: one vtable pointer");

constexpr Tuid kIPluginFactoryIid = tuidOfWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
// What a host meets first: it lists the classes by index, then creates one by its ID.
class IPluginFactory : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;             // 3
    // Sets the range of index for the class queries: 0 to this count - 1.
    virtual int32_t OSTREL_VST3_CALL countClasses() = 0;                                 // 4
    virtual tresult OSTREL_VST3_CALL getClassInfo(int32_t index, PClassInfo* info) = 0;  // 5
    // Both IDs are 16 raw bytes despite the string type. cid chooses the class and iid the
    // interface wanted of the new object, whose reference passes to the caller through obj.
    virtual tresult OSTREL_VST3_CALL createInstance(FIDString cid, FIDString iid,
                                                    void** obj) = 0;  // 6
};
static_assert(sizeof(IPluginFactory) == sizeof(void*), "IPluginFactory: one vtable pointer");

constexpr Tuid kIPluginFactory2Iid = tuidOfWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
// A later version derives from the one before and appends its methods, so the old slots keep their
// numbers and a host that knows only the older interface can use the same pointer.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult OSTREL_VST3_CALL getClassInfo2(int32_t index, PClassInfo2* info) = 0;  // 7
};
static_assert(sizeof(IPluginFactory2) == sizeof(void*), "IPluginFactory2: one vtable pointer");

constexpr Tuid kIPluginFactory3Iid = tuidOfWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
class IPluginFactory3 : public IPluginFactory2 {
public:
    // The class table once more, with UTF-16 texts in place of the 8-bit ones.
    virtual tresult OSTREL_VST3_CALL getClassInfoUnicode(int32_t index,
                                                         PClassInfoW* info) = 0;  // 8
    // Gives the factory itself the host's context; the objects it creates get theirs through
    // initialize.
    virtual tresult OSTREL_VST3_CALL setHostContext(FUnknown* context) = 0;       // 9
};
static_assert(sizeof(IPluginFactory3) == sizeof(void*), "IPluginFactory3: one vtable pointer");

constexpr Tuid kIBStreamIid = tuidOfWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
// The host's byte stream, through which states are saved and restored: setState reads from it and
// getState writes to it.
class IBStream : public FUnknown {
public:
    // A read may deliver fewer bytes than asked for, so numBytesRead has to be checked as well as
    // the result.
    virtual tresult OSTREL_VST3_CALL read(void* buffer, int32_t numBytes,
                                          int32_t* numBytesRead) = 0;  // 3
    // The buffer is only read from, but its type is not const, so writing constant data takes a
    // cast.
    virtual tresult OSTREL_VST3_CALL write(void* buffer, int32_t numBytes,
                                           int32_t* numBytesWritten) = 0;                   // 4
    // mode says whether pos counts from the start, the current position or the end; result
    // receives the new position.
    virtual tresult OSTREL_VST3_CALL seek(int64_t pos, int32_t mode, int64_t* result) = 0;  // 5
    virtual tresult OSTREL_VST3_CALL tell(int64_t* pos) = 0;                                // 6
};
static_assert(sizeof(IBStream) == sizeof(void*), "IBStream: one vtable pointer");

constexpr Tuid kIComponentIid = tuidOfWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
// The processing half of the effect as the host manages it: buses, activation and state. The audio
// itself goes through IAudioProcessor, which the host gets by querying the same object.
class IComponent : public IPluginBase {
public:
    // Writes 16 raw bytes without a terminator into the caller's buffer. The ID leads the host
    // from the processor to the controller class it must create beside it.
    virtual tresult OSTREL_VST3_CALL getControllerClassId(char* classId) = 0;            // 5
    virtual tresult OSTREL_VST3_CALL setIoMode(IoMode mode) = 0;                         // 6
    // Bus indices count from 0 separately for each pair of type and direction, up to this count -
    // 1.
    virtual int32_t OSTREL_VST3_CALL getBusCount(MediaType type, BusDirection dir) = 0;  // 7
    virtual tresult OSTREL_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32_t index,
                                                BusInfo& bus) = 0;  // 8
    virtual tresult OSTREL_VST3_CALL getRoutingInfo(RoutingInfo& inInfo,
                                                    RoutingInfo& outInfo) = 0;  // 9
    virtual tresult OSTREL_VST3_CALL activateBus(MediaType type, BusDirection dir, int32_t index,
                                                 TBool state) = 0;   // 10
    virtual tresult OSTREL_VST3_CALL setActive(TBool state) = 0;     // 11
    virtual tresult OSTREL_VST3_CALL setState(IBStream* state) = 0;  // 12
    // The host also passes what is written here to the controller's setComponentState, so a change
    // to the format concerns both classes.
    virtual tresult OSTREL_VST3_CALL getState(IBStream* state) = 0;  // 13
};
static_assert(sizeof(IComponent) == sizeof(void*), "IComponent: one vtable pointer");

constexpr Tuid kIParamValueQueueIid = tuidOfWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
// One parameter's changes within one process call, as points in time.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID OSTREL_VST3_CALL getParameterId() = 0;  // 3
    virtual int32_t OSTREL_VST3_CALL getPointCount() = 0;   // 4
    // sampleOffset counts from the start of the block and value is normalised, 0 to 1. Both are
    // outputs, to be used only when the result reports success.
    virtual tresult OSTREL_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset,
                                              ParamValue& value) = 0;  // 5
    virtual tresult OSTREL_VST3_CALL addPoint(int32_t sampleOffset, ParamValue value,
                                              int32_t& index) = 0;  // 6
};
static_assert(sizeof(IParamValueQueue) == sizeof(void*), "IParamValueQueue: one vtable pointer");

constexpr Tuid kIParameterChangesIid = tuidOfWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
// The changed parameters of one process call, with one queue for each. ProcessData may carry a
// null pointer in its place, which process treats as no changes.
class IParameterChanges : public FUnknown {
public:
    virtual int32_t OSTREL_VST3_CALL getParameterCount() = 0;                        // 3
    virtual IParamValueQueue* OSTREL_VST3_CALL getParameterData(int32_t index) = 0;  // 4
    // id is passed by reference, so the call carries an address; taking it by value would break
    // the binary form. index receives the queue's place in the list.
    virtual IParamValueQueue* OSTREL_VST3_CALL addParameterData(const ParamID& id,
                                                                int32_t& index) = 0;  // 5
};
static_assert(sizeof(IParameterChanges) == sizeof(void*), "IParameterChanges: one vtable pointer");

constexpr Tuid kIAudioProcessorIid = tuidOfWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
// Derives from FUnknown, not from IComponent, so a class with both has a vtable pointer for each.
// Its queryInterface must hand out the pointer converted to the interface asked for, as
// Vst3Processor does with static_cast.
class IAudioProcessor : public FUnknown {
public:
    // A proposal that may be refused. Vst3Processor then keeps its buses as they were, and the
    // host can read them with getBusArrangement.
    virtual tresult OSTREL_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                        SpeakerArrangement* outputs,
                                                        int32_t numOuts) = 0;  // 3
    virtual tresult OSTREL_VST3_CALL getBusArrangement(BusDirection dir, int32_t index,
                                                       SpeakerArrangement& arr) = 0;        // 4
    virtual tresult OSTREL_VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) = 0;  // 5
    virtual uint32_t OSTREL_VST3_CALL getLatencySamples() = 0;                              // 6
    virtual tresult OSTREL_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;              // 7
    virtual tresult OSTREL_VST3_CALL setProcessing(TBool state) = 0;                        // 8
    // Runs on the audio thread, so it must not block or allocate. A call may have no samples and
    // serve just to deliver parameter changes.
    virtual tresult OSTREL_VST3_CALL process(ProcessData& data) = 0;                        // 9
    virtual uint32_t OSTREL_VST3_CALL getTailSamples() = 0;                                 // 10
};
static_assert(sizeof(IAudioProcessor) == sizeof(void*), "IAudioProcessor: one vtable pointer");

constexpr Tuid kIProcessContextRequirementsIid =
    tuidOfWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
// An interface of its own, because adding a method to IAudioProcessor would change a published
// vtable. The result is a set of flags, and 0 asks for nothing.
class IProcessContextRequirements : public FUnknown {
public:
    virtual uint32_t OSTREL_VST3_CALL getProcessContextRequirements() = 0;  // 3
};
static_assert(sizeof(IProcessContextRequirements) == sizeof(void*),
              "IProcessContextRequirements: one vtable pointer");

constexpr Tuid kIComponentHandlerIid = tuidOfWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
// Implemented by the host and called by the controller, to report edits made on the plug-in's
// side.
class IComponentHandler : public FUnknown {
public:
    // Opens a gesture: performEdit calls follow and endEdit closes it, all with the same id, so
    // that the host can record the whole movement as one edit.
    virtual tresult OSTREL_VST3_CALL beginEdit(ParamID id) = 0;                                // 3
    virtual tresult OSTREL_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;  // 4
    virtual tresult OSTREL_VST3_CALL endEdit(ParamID id) = 0;                                  // 5
    // The flags name what has changed, such as parameter values or titles, so that the host reads
    // it again.
    virtual tresult OSTREL_VST3_CALL restartComponent(int32_t flags) = 0;                      // 6
};
static_assert(sizeof(IComponentHandler) == sizeof(void*), "IComponentHandler: one vtable pointer");

constexpr Tuid kIEditControllerIid = tuidOfWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
// The controlling half: parameters, their texts and conversions, and the view. Its setState and
// getState have the same signatures as IComponent's but sit in slots 6 and 7 instead of 12 and 13
// and concern the controller's own state.
class IEditController : public IPluginBase {
public:
    // Receives the processor's state, not the controller's, so that the parameter values shown
    // match those being processed.
    virtual tresult OSTREL_VST3_CALL setComponentState(IBStream* state) = 0;  // 5
    virtual tresult OSTREL_VST3_CALL setState(IBStream* state) = 0;           // 6
    virtual tresult OSTREL_VST3_CALL getState(IBStream* state) = 0;           // 7
    virtual int32_t OSTREL_VST3_CALL getParameterCount() = 0;                 // 8
    // paramIndex is a position from 0 to getParameterCount() - 1, whereas the methods below take
    // the parameter's ID.
    virtual tresult OSTREL_VST3_CALL getParameterInfo(int32_t paramIndex,
                                                      ParameterInfo& info) = 0;  // 9
    // string is a String128, so at most 127 units and the terminator fit.
    virtual tresult OSTREL_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                           TChar* string) = 0;  // 10
    virtual tresult OSTREL_VST3_CALL getParamValueByString(ParamID id, TChar* string,
                                                           ParamValue& valueNormalized) = 0;  // 11
    virtual ParamValue OSTREL_VST3_CALL
    normalizedParamToPlain(ParamID id,
                           ParamValue valueNormalized) = 0;  // 12
    // The inverse of normalizedParamToPlain. For a stepped parameter the pair should return to the
    // same step: if kProgramSteps were 4, valueOfProgram(2) would give 0.5 and programOfValue(0.5)
    // would take 0.5 * 5 = 2.5 down to 2.
    virtual ParamValue OSTREL_VST3_CALL plainParamToNormalized(ParamID id,
                                                               ParamValue plainValue) = 0;  // 13
    virtual ParamValue OSTREL_VST3_CALL getParamNormalized(ParamID id) = 0;                 // 14
    virtual tresult OSTREL_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;  // 15
    virtual tresult OSTREL_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;   // 16
    // Declared as void* instead of a view interface: a pointer comes back the same way whatever it
    // points to. Null means that there is no view.
    virtual void* OSTREL_VST3_CALL createView(FIDString name) = 0;                          // 17
};
static_assert(sizeof(IEditController) == sizeof(void*), "IEditController: one vtable pointer");

constexpr Tuid kIUnitInfoIid = tuidOfWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
// Describes how parameters are grouped into units and which program lists they use. The controller
// offers it beside IEditController.
class IUnitInfo : public FUnknown {
public:
    virtual int32_t OSTREL_VST3_CALL getUnitCount() = 0;                                  // 3
    virtual tresult OSTREL_VST3_CALL getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;  // 4
    virtual int32_t OSTREL_VST3_CALL getProgramListCount() = 0;                           // 5
    virtual tresult OSTREL_VST3_CALL getProgramListInfo(int32_t listIndex,
                                                        ProgramListInfo& info) = 0;  // 6
    // Takes the list's ID, which getProgramListInfo reports, not its index; in this module the
    // list has ID 1 but would be found at index 0.
    virtual tresult OSTREL_VST3_CALL getProgramName(ProgramListID listId, int32_t programIndex,
                                                    TChar* name) = 0;  // 7
    virtual tresult OSTREL_VST3_CALL getProgramInfo(ProgramListID listId, int32_t programIndex,
                                                    CString attributeId, TChar* value) = 0;  // 8
    virtual tresult OSTREL_VST3_CALL hasProgramPitchNames(ProgramListID listId,
                                                          int32_t programIndex) = 0;  // 9
    virtual tresult OSTREL_VST3_CALL getProgramPitchName(ProgramListID listId, int32_t programIndex,
                                                         int16_t midiPitch,
                                                         TChar* name) = 0;  // 10
    virtual UnitID OSTREL_VST3_CALL getSelectedUnit() = 0;                  // 11
    virtual tresult OSTREL_VST3_CALL selectUnit(UnitID unitId) = 0;         // 12
    virtual tresult OSTREL_VST3_CALL getUnitByBus(MediaType type, BusDirection dir,
                                                  int32_t busIndex, int32_t channel,
                                                  UnitID& unitId) = 0;  // 13
    virtual tresult OSTREL_VST3_CALL setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                                        IBStream* data) = 0;  // 14
};
static_assert(sizeof(IUnitInfo) == sizeof(void*), "IUnitInfo: one vtable pointer");

// A declaration is enough, since notify passes just a pointer. Calling a method on a message would
// need the full interface.
class IMessage;

constexpr Tuid kIConnectionPointIid = tuidOfWords(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
// Links processor and controller, which may be joined directly or through an object of the host's,
// so the peer must not be cast to a concrete class.
class IConnectionPoint : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL connect(IConnectionPoint* other) = 0;     // 3
    virtual tresult OSTREL_VST3_CALL disconnect(IConnectionPoint* other) = 0;  // 4
    virtual tresult OSTREL_VST3_CALL notify(IMessage* message) = 0;            // 5
};
static_assert(sizeof(IConnectionPoint) == sizeof(void*), "IConnectionPoint: one vtable pointer");

constexpr Tuid kIHostApplicationIid = tuidOfWords(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
// The host's side of the context given to initialize, reached by querying that context for this
// ID.
class IHostApplication : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL getName(TChar* name) = 0;                              // 3
    // Creates objects of the host's own, such as messages. The IDs are raw bytes that are only
    // read, though the parameters are not const.
    virtual tresult OSTREL_VST3_CALL createInstance(char* cid, char* iid, void** obj) = 0;  // 4
};
static_assert(sizeof(IHostApplication) == sizeof(void*), "IHostApplication: one vtable pointer");

}  // namespace ostrel::vst3
