// The VST 3 interfaces the module implements or calls, each as a class of
// pure virtual methods in vtable order, single inheritance from its base, no
// data and no virtual destructor: the layout GCC, Clang, MinGW and MSVC give
// such a class is the interface's binary form. Comments give each method's
// vtable slot.
#pragma once

#include <cstdint>

#include "vst3api/Vst3Structs.h"
#include "vst3api/Vst3Types.h"

namespace ostrel::vst3 {

class FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL queryInterface(const char* iid, void** obj) = 0;  // 0
    virtual uint32_t OSTREL_VST3_CALL addRef() = 0;                                    // 1
    virtual uint32_t OSTREL_VST3_CALL release() = 0;                                   // 2
};

class IPluginBase : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL initialize(FUnknown* context) = 0;  // 3
    virtual tresult OSTREL_VST3_CALL terminate() = 0;                    // 4
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;             // 3
    virtual int32_t OSTREL_VST3_CALL countClasses() = 0;                                 // 4
    virtual tresult OSTREL_VST3_CALL getClassInfo(int32_t index, PClassInfo* info) = 0;  // 5
    virtual tresult OSTREL_VST3_CALL createInstance(FIDString cid, FIDString iid,
                                                    void** obj) = 0;  // 6
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult OSTREL_VST3_CALL getClassInfo2(int32_t index, PClassInfo2* info) = 0;  // 7
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult OSTREL_VST3_CALL getClassInfoUnicode(int32_t index,
                                                         PClassInfoW* info) = 0;  // 8
    virtual tresult OSTREL_VST3_CALL setHostContext(FUnknown* context) = 0;       // 9
};

class IBStream : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL read(void* buffer, int32_t numBytes,
                                          int32_t* numBytesRead) = 0;  // 3
    virtual tresult OSTREL_VST3_CALL write(void* buffer, int32_t numBytes,
                                           int32_t* numBytesWritten) = 0;                   // 4
    virtual tresult OSTREL_VST3_CALL seek(int64_t pos, int32_t mode, int64_t* result) = 0;  // 5
    virtual tresult OSTREL_VST3_CALL tell(int64_t* pos) = 0;                                // 6
};

class IComponent : public IPluginBase {
public:
    virtual tresult OSTREL_VST3_CALL getControllerClassId(char* classId) = 0;            // 5
    virtual tresult OSTREL_VST3_CALL setIoMode(IoMode mode) = 0;                         // 6
    virtual int32_t OSTREL_VST3_CALL getBusCount(MediaType type, BusDirection dir) = 0;  // 7
    virtual tresult OSTREL_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32_t index,
                                                BusInfo& bus) = 0;  // 8
    virtual tresult OSTREL_VST3_CALL getRoutingInfo(RoutingInfo& inInfo,
                                                    RoutingInfo& outInfo) = 0;  // 9
    virtual tresult OSTREL_VST3_CALL activateBus(MediaType type, BusDirection dir, int32_t index,
                                                 TBool state) = 0;   // 10
    virtual tresult OSTREL_VST3_CALL setActive(TBool state) = 0;     // 11
    virtual tresult OSTREL_VST3_CALL setState(IBStream* state) = 0;  // 12
    virtual tresult OSTREL_VST3_CALL getState(IBStream* state) = 0;  // 13
};

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID OSTREL_VST3_CALL getParameterId() = 0;  // 3
    virtual int32_t OSTREL_VST3_CALL getPointCount() = 0;   // 4
    virtual tresult OSTREL_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset,
                                              ParamValue& value) = 0;  // 5
    virtual tresult OSTREL_VST3_CALL addPoint(int32_t sampleOffset, ParamValue value,
                                              int32_t& index) = 0;  // 6
};

class IParameterChanges : public FUnknown {
public:
    virtual int32_t OSTREL_VST3_CALL getParameterCount() = 0;                        // 3
    virtual IParamValueQueue* OSTREL_VST3_CALL getParameterData(int32_t index) = 0;  // 4
    virtual IParamValueQueue* OSTREL_VST3_CALL addParameterData(const ParamID& id,
                                                                int32_t& index) = 0;  // 5
};

class IAudioProcessor : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                        SpeakerArrangement* outputs,
                                                        int32_t numOuts) = 0;  // 3
    virtual tresult OSTREL_VST3_CALL getBusArrangement(BusDirection dir, int32_t index,
                                                       SpeakerArrangement& arr) = 0;        // 4
    virtual tresult OSTREL_VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) = 0;  // 5
    virtual uint32_t OSTREL_VST3_CALL getLatencySamples() = 0;                              // 6
    virtual tresult OSTREL_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;              // 7
    virtual tresult OSTREL_VST3_CALL setProcessing(TBool state) = 0;                        // 8
    virtual tresult OSTREL_VST3_CALL process(ProcessData& data) = 0;                        // 9
    virtual uint32_t OSTREL_VST3_CALL getTailSamples() = 0;                                 // 10
};

class IProcessContextRequirements : public FUnknown {
public:
    virtual uint32_t OSTREL_VST3_CALL getProcessContextRequirements() = 0;  // 3
};

class IComponentHandler : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL beginEdit(ParamID id) = 0;                                // 3
    virtual tresult OSTREL_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;  // 4
    virtual tresult OSTREL_VST3_CALL endEdit(ParamID id) = 0;                                  // 5
    virtual tresult OSTREL_VST3_CALL restartComponent(int32_t flags) = 0;                      // 6
};

class IEditController : public IPluginBase {
public:
    virtual tresult OSTREL_VST3_CALL setComponentState(IBStream* state) = 0;  // 5
    virtual tresult OSTREL_VST3_CALL setState(IBStream* state) = 0;           // 6
    virtual tresult OSTREL_VST3_CALL getState(IBStream* state) = 0;           // 7
    virtual int32_t OSTREL_VST3_CALL getParameterCount() = 0;                 // 8
    virtual tresult OSTREL_VST3_CALL getParameterInfo(int32_t paramIndex,
                                                      ParameterInfo& info) = 0;  // 9
    virtual tresult OSTREL_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                           TChar* string) = 0;  // 10
    virtual tresult OSTREL_VST3_CALL getParamValueByString(ParamID id, TChar* string,
                                                           ParamValue& valueNormalized) = 0;  // 11
    virtual ParamValue OSTREL_VST3_CALL
    normalizedParamToPlain(ParamID id,
                           ParamValue valueNormalized) = 0;  // 12
    virtual ParamValue OSTREL_VST3_CALL plainParamToNormalized(ParamID id,
                                                               ParamValue plainValue) = 0;  // 13
    virtual ParamValue OSTREL_VST3_CALL getParamNormalized(ParamID id) = 0;                 // 14
    virtual tresult OSTREL_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;  // 15
    virtual tresult OSTREL_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;   // 16
    virtual void* OSTREL_VST3_CALL createView(FIDString name) = 0;                          // 17
};

class IUnitInfo : public FUnknown {
public:
    virtual int32_t OSTREL_VST3_CALL getUnitCount() = 0;                                  // 3
    virtual tresult OSTREL_VST3_CALL getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;  // 4
    virtual int32_t OSTREL_VST3_CALL getProgramListCount() = 0;                           // 5
    virtual tresult OSTREL_VST3_CALL getProgramListInfo(int32_t listIndex,
                                                        ProgramListInfo& info) = 0;  // 6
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

class IMessage;

class IConnectionPoint : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL connect(IConnectionPoint* other) = 0;     // 3
    virtual tresult OSTREL_VST3_CALL disconnect(IConnectionPoint* other) = 0;  // 4
    virtual tresult OSTREL_VST3_CALL notify(IMessage* message) = 0;            // 5
};

class IHostApplication : public FUnknown {
public:
    virtual tresult OSTREL_VST3_CALL getName(TChar* name) = 0;                              // 3
    virtual tresult OSTREL_VST3_CALL createInstance(char* cid, char* iid, void** obj) = 0;  // 4
};

}  // namespace ostrel::vst3
