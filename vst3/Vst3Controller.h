// The edit controller class: the six parameters and the program parameter
// with their infos and texts (the model's, locale-independent), the factory
// programs as the root unit's program list, no editor, and a connection
// point that keeps its peer and passes no messages.
//
// Threads: the host's UI thread. The values are atomic all the same, so a
// host that reads them from another thread reads whole values.
#pragma once

#include <atomic>
#include <cstdint>

#include "vst3/ReferenceCount.h"
#include "vst3/Vst3Layout.h"
#include "vst3api/Vst3Interfaces.h"

namespace ostrel::vst3 {

// Lives by its reference count: release deletes the object at zero, so it must be created with new
// and never deleted directly or placed on the stack. One set of addRef, release and queryInterface
// overrides serves all three base interfaces, whichever pointer the host holds.
class Vst3Controller final : public IEditController, public IUnitInfo, public IConnectionPoint {
public:
    Vst3Controller();
    // Reached through release, which deletes by this exact type; as the class is final, there is
    // no derived part to miss.
    ~Vst3Controller();
    // A copy would carry the host pointers without owning references to them, and both objects
    // would then drop the same ones.
    Vst3Controller(const Vst3Controller&) = delete;
    Vst3Controller& operator=(const Vst3Controller&) = delete;

    // FUnknown
    tresult OSTREL_VST3_CALL queryInterface(const char* iid, void** obj) override;
    uint32_t OSTREL_VST3_CALL addRef() override;
    uint32_t OSTREL_VST3_CALL release() override;

    // IPluginBase
    tresult OSTREL_VST3_CALL initialize(FUnknown* context) override;
    tresult OSTREL_VST3_CALL terminate() override;

    // IEditController
    tresult OSTREL_VST3_CALL setComponentState(IBStream* state) override;
    tresult OSTREL_VST3_CALL setState(IBStream* state) override;
    tresult OSTREL_VST3_CALL getState(IBStream* state) override;
    int32_t OSTREL_VST3_CALL getParameterCount() override;
    tresult OSTREL_VST3_CALL getParameterInfo(int32_t paramIndex, ParameterInfo& info) override;
    tresult OSTREL_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                   TChar* string) override;
    tresult OSTREL_VST3_CALL getParamValueByString(ParamID id, TChar* string,
                                                   ParamValue& valueNormalized) override;
    ParamValue OSTREL_VST3_CALL normalizedParamToPlain(ParamID id,
                                                       ParamValue valueNormalized) override;
    ParamValue OSTREL_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    // Answers 0 for an unknown ID, which looks the same as a real value of 0.
    ParamValue OSTREL_VST3_CALL getParamNormalized(ParamID id) override;
    // Choosing another program rewrites the model's parameters as well and calls the host's
    // handler before it returns, so the caller must expect to be re-entered.
    tresult OSTREL_VST3_CALL setParamNormalized(ParamID id, ParamValue value) override;
    tresult OSTREL_VST3_CALL setComponentHandler(IComponentHandler* handler) override;
    void* OSTREL_VST3_CALL createView(FIDString name) override;

    // IUnitInfo
    int32_t OSTREL_VST3_CALL getUnitCount() override;
    tresult OSTREL_VST3_CALL getUnitInfo(int32_t unitIndex, UnitInfo& info) override;
    int32_t OSTREL_VST3_CALL getProgramListCount() override;
    tresult OSTREL_VST3_CALL getProgramListInfo(int32_t listIndex, ProgramListInfo& info) override;
    tresult OSTREL_VST3_CALL getProgramName(ProgramListID listId, int32_t programIndex,
                                            TChar* name) override;
    tresult OSTREL_VST3_CALL getProgramInfo(ProgramListID listId, int32_t programIndex,
                                            CString attributeId, TChar* value) override;
    tresult OSTREL_VST3_CALL hasProgramPitchNames(ProgramListID listId,
                                                  int32_t programIndex) override;
    tresult OSTREL_VST3_CALL getProgramPitchName(ProgramListID listId, int32_t programIndex,
                                                 int16_t midiPitch, TChar* name) override;
    UnitID OSTREL_VST3_CALL getSelectedUnit() override;
    tresult OSTREL_VST3_CALL selectUnit(UnitID unitId) override;
    tresult OSTREL_VST3_CALL getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex,
                                          int32_t channel, UnitID& unitId) override;
    tresult OSTREL_VST3_CALL setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                                IBStream* data) override;

    // IConnectionPoint
    tresult OSTREL_VST3_CALL connect(IConnectionPoint* other) override;
    tresult OSTREL_VST3_CALL disconnect(IConnectionPoint* other) override;
    tresult OSTREL_VST3_CALL notify(IMessage* message) override;

private:
    void dropHostReferences();

    // Normalized values, 0 to 1, at the index of their parameter ID. The program's slot holds
    // valueOfProgram of its index, the bypass's exactly 0 or 1. Each value is atomic but the set
    // is not: a read from another thread during a program change can see old and new values side
    // by side.
    std::atomic<double> values_[kControllerParameterCount];
    // Starts at the creator's one reference, which the factory gives up after its first query.
    ReferenceCount references_;
    FUnknown* context_;
    // Null until setComponentHandler supplies one; setParamNormalized checks it before reporting
    // edits.
    IComponentHandler* handler_;
    // Set by connect; dropped by disconnect, terminate or destruction.
    IConnectionPoint* peer_;
};

}  // namespace ostrel::vst3
