/*
 * Answers the host's questions about parameters, units and programs, and keeps a normalized copy
 * of each value. The copy lives in values_, indexed by parameter ID, and changes in two ways:
 * setComponentState replaces it from the processor's saved state, and setParamNormalized changes
 * one value or, for another program, the whole set. Texts and conversions are worked out from the
 * arguments alone and leave that copy as it is. Only a program change calls back into the host,
 * through the handler given to setComponentHandler. References to host objects are held until
 * terminate or destruction.
 */
#include "vst3/Vst3Controller.h"

#include <cstring>

#include "effect/EffectState.h"
#include "effect/ParameterText.h"
#include "effect/TextLimits.h"
#include "vst3/HeldReference.h"
#include "vst3/InterfaceQuery.h"
#include "vst3/StateStream.h"
#include "vst3/Vst3Text.h"

namespace ostrel::vst3 {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr size_t kString128Units = 128;

// One upper bound is enough, since ParamID is unsigned and the bypass has the highest ID. It must
// pass before an ID from the host is used as an index into values_.
bool isControllerParameter(ParamID id) { return id <= kBypassParameterId; }

}  // namespace

Vst3Controller::Vst3Controller() : context_(nullptr), handler_(nullptr), peer_(nullptr) {
    for (int32_t index = 0; index < kParameterCount; ++index) {
        values_[index].store(kParameterTable[index].defaultValue, kRelaxed);
    }
    // The program and the bypass have no row in kParameterTable, so their slots get their start
    // values here: the first program, and bypass off.
    values_[kProgramParameterId].store(valueOfProgram(0), kRelaxed);
    values_[kBypassParameterId].store(0.0, kRelaxed);
}

Vst3Controller::~Vst3Controller() { dropHostReferences(); }

tresult Vst3Controller::queryInterface(const char* iid, void** obj) {
    // Each of the three base interfaces brings its own FUnknown, so a plain conversion of this
    // would be ambiguous. Going through IEditController for the FUnknown ID also gives the object
    // one fixed identity pointer, whichever interface the host asks from.
    IEditController* controller = this;
    const OfferedInterface offered[] = {
        {&kFUnknownIid, controller},
        {&kIPluginBaseIid, controller},
        {&kIEditControllerIid, controller},
        {&kIUnitInfoIid, static_cast<IUnitInfo*>(this)},
        {&kIConnectionPointIid, static_cast<IConnectionPoint*>(this)},
    };
    return answerQuery(iid, obj, offered);
}

uint32_t Vst3Controller::addRef() { return references_.add(); }

uint32_t Vst3Controller::release() {
    const uint32_t left = references_.release();
    // The count is kept in a local because no member may be touched after delete this.
    if (left == 0) {
        delete this;
    }
    return left;
}

// Runs from terminate and again from the destructor, so it has to cope with references that are
// already dropped. The second run covers a host that releases the controller without calling
// terminate.
void Vst3Controller::dropHostReferences() {
    dropReference(peer_);
    dropReference(handler_);
    dropReference(context_);
}

tresult Vst3Controller::initialize(FUnknown* context) {
    holdReference(context_, context);
    return kResultOk;
}

tresult Vst3Controller::terminate() {
    dropHostReferences();
    return kResultOk;
}

tresult Vst3Controller::setComponentState(IBStream* state) {
    if (state == nullptr) {
        return kInvalidArgument;
    }
    uint8_t blob[kStateSize];
    size_t size = 0;
    EffectState restored;
    // Everything is read and decoded into locals before the first store, so a stream that fails or
    // a blob that is refused leaves the current values as they were.
    if (!readStateBlob(state, blob, size) || !readState(blob, size, restored)) {
        return kResultFalse;
    }
    // The saved values, not the program's: restoring only names the program.
    // The reader holds them to 0 to 1, as the processor's copy is held.
    for (int32_t index = 0; index < kParameterCount; ++index) {
        values_[index].store(restored.values[index], kRelaxed);
    }
    values_[kProgramParameterId].store(valueOfProgram(restored.currentProgram), kRelaxed);
    values_[kBypassParameterId].store(restored.bypassed ? 1.0 : 0.0, kRelaxed);
    return kResultOk;
}

// Neither this nor getState touches the stream: the values belong to the processor's state and
// come back through setComponentState.
tresult Vst3Controller::setState(IBStream*) { return kResultOk; }

tresult Vst3Controller::getState(IBStream*) { return kResultOk; }

int32_t Vst3Controller::getParameterCount() { return kControllerParameterCount; }

tresult Vst3Controller::getParameterInfo(int32_t paramIndex, ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= kControllerParameterCount) {
        return kInvalidArgument;
    }
    // Fields not set below stay zero, such as the units text of the program and the bypass.
    std::memset(&info, 0, sizeof(info));
    info.id = static_cast<ParamID>(paramIndex);
    info.unitId = kRootUnitId;
    if (paramIndex == static_cast<int32_t>(kProgramParameterId)) {
        copyText(info.title, kString128Units, "Program");
        copyText(info.shortTitle, kString128Units, "Program");
        info.stepCount = kProgramSteps;
        info.defaultNormalizedValue = valueOfProgram(0);
        // Unlike the other parameters, the program is not marked as automatable.
        info.flags = kParameterIsProgramChange | kParameterIsList;
        return kResultOk;
    }
    if (paramIndex == static_cast<int32_t>(kBypassParameterId)) {
        copyText(info.title, kString128Units, kBypassName);
        copyText(info.shortTitle, kString128Units, kBypassName);
        // VST3 counts the steps between states, not the states: 1 is a two-state switch, and the 0
        // used further down means a continuous parameter.
        info.stepCount = 1;
        info.defaultNormalizedValue = 0.0;
        info.flags = kParameterCanAutomate | kParameterIsBypass;
        return kResultOk;
    }
    const ParameterDescription& parameter = kParameterTable[paramIndex];
    copyText(info.title, kString128Units, parameter.name);
    copyText(info.shortTitle, kString128Units, parameter.name);
    copyText(info.units, kString128Units, parameter.label);
    info.stepCount = 0;
    info.defaultNormalizedValue = parameter.defaultValue;
    info.flags = kParameterCanAutomate;
    return kResultOk;
}

tresult Vst3Controller::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                              TChar* string) {
    if (string == nullptr || !isControllerParameter(id)) {
        return kInvalidArgument;
    }
    if (id == kProgramParameterId) {
        copyText(string, kString128Units, kFactoryPrograms[programOfValue(valueNormalized)].name);
        return kResultOk;
    }
    if (id == kBypassParameterId) {
        copyText(string, kString128Units, bypassText(isBypassOn(valueNormalized)));
        return kResultOk;
    }
    // A NaN has its own display; everything else lies in 0 to 1.
    float value = static_cast<float>(valueNormalized);
    // The answer can be ignored because value already holds the plain cast, so formatParameterText
    // has something to show when the range check refuses the number.
    valueInRange(static_cast<int32_t>(id), valueNormalized, value);
    char text[kParameterTextLimit + 1];
    if (!formatParameterText(static_cast<int32_t>(id), value, text)) {
        return kInvalidArgument;
    }
    copyText(string, kString128Units, text);
    return kResultOk;
}

tresult Vst3Controller::getParamValueByString(ParamID id, TChar* string,
                                              ParamValue& valueNormalized) {
    if (!isControllerParameter(id)) {
        return kInvalidArgument;
    }
    char text[kString128Units];
    // Text that cannot be converted is answered with kResultFalse, as is text the parsers reject;
    // kInvalidArgument is kept for an unknown ID. On each of these paths valueNormalized is left
    // unwritten.
    if (!asciiOf(string, kString128Units, text, sizeof(text))) {
        return kResultFalse;
    }
    if (id == kProgramParameterId) {
        const int32_t program = factoryProgramNamed(text);
        if (program < 0) {
            return kResultFalse;
        }
        valueNormalized = valueOfProgram(program);
        return kResultOk;
    }
    if (id == kBypassParameterId) {
        bool on = false;
        if (!parseBypassText(text, on)) {
            return kResultFalse;
        }
        valueNormalized = on ? 1.0 : 0.0;
        return kResultOk;
    }
    float value = 0.0f;
    float held = 0.0f;
    if (!parseParameterText(static_cast<int32_t>(id), text, value) ||
        !valueInRange(static_cast<int32_t>(id), value, held)) {
        return kResultFalse;
    }
    valueNormalized = held;
    return kResultOk;
}

// The program's plain value is its index and the bypass's is 0 or 1. For the other parameters
// plain and normalized are the same number, and an unknown ID also gets its value back unchanged.
ParamValue Vst3Controller::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    if (id == kProgramParameterId) {
        return programOfValue(valueNormalized);
    }
    if (id == kBypassParameterId) {
        return isBypassOn(valueNormalized) ? 1.0 : 0.0;
    }
    return valueNormalized;
}

// Reverses normalizedParamToPlain. The bypass can use the same test both ways because its two
// scales agree at 0 and 1.
ParamValue Vst3Controller::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    if (id == kProgramParameterId) {
        return valueOfProgram(programOfPlain(plainValue));
    }
    if (id == kBypassParameterId) {
        return isBypassOn(plainValue) ? 1.0 : 0.0;
    }
    return plainValue;
}

ParamValue Vst3Controller::getParamNormalized(ParamID id) {
    return isControllerParameter(id) ? values_[id].load(kRelaxed) : 0.0;
}

tresult Vst3Controller::setParamNormalized(ParamID id, ParamValue value) {
    // NaN has to be refused here: both comparisons of the clamp are false for it, so it would pass
    // through and be stored. Other values are clamped, -0.2 to 0 and 1.7 to 1.
    if (!isControllerParameter(id) || value != value) {
        return kInvalidArgument;
    }
    const double clamped = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    if (id == kBypassParameterId) {
        values_[id].store(isBypassOn(clamped) ? 1.0 : 0.0, kRelaxed);
        return kResultOk;
    }
    if (id != kProgramParameterId) {
        values_[id].store(clamped, kRelaxed);
        return kResultOk;
    }
    // Choosing another program takes its values. The current program named
    // again selects nothing, here as on the processor: a host may resend a
    // value that has not changed, and the user's changes since must stay.
    const int32_t program = programOfValue(clamped);
    // Compared as programs rather than as raw values, so a slightly different number that still
    // means the current program changes nothing.
    if (program == programOfValue(values_[id].load(kRelaxed))) {
        return kResultOk;
    }
    // The program and all its values are stored before the host hears of them. A host that reads a
    // parameter from inside performEdit then gets the new value, and one that sends the same
    // program back stops at the check above.
    values_[id].store(valueOfProgram(program), kRelaxed);
    for (int32_t index = 0; index < kParameterCount; ++index) {
        values_[index].store(kFactoryPrograms[program].values[index], kRelaxed);
    }
    // The host hears of each value as an edit, not through a restart: Ardour
    // 7 sets a factory program holding a lock that its restartComponent takes
    // again, so a restart from inside this call never returns there.
    if (handler_ != nullptr) {
        // Each value gets its own begin, perform and end, which is how VST3 expects a complete
        // edit. Without a handler the new values still apply, but the host is not told.
        for (int32_t index = 0; index < kParameterCount; ++index) {
            const ParamID changed = static_cast<ParamID>(index);
            handler_->beginEdit(changed);
            handler_->performEdit(changed, values_[index].load(kRelaxed));
            handler_->endEdit(changed);
        }
    }
    return kResultOk;
}

tresult Vst3Controller::setComponentHandler(IComponentHandler* handler) {
    holdReference(handler_, handler);
    return kResultOk;
}

void* Vst3Controller::createView(FIDString) { return nullptr; }

int32_t Vst3Controller::getUnitCount() { return 1; }

tresult Vst3Controller::getUnitInfo(int32_t unitIndex, UnitInfo& info) {
    if (unitIndex != 0) {
        return kInvalidArgument;
    }
    std::memset(&info, 0, sizeof(info));
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copyText(info.name, kString128Units, "Root");
    // Links the list to the root unit. The same ID is reported by getProgramListInfo and required
    // by getProgramName, so the three must agree.
    info.programListId = kFactoryProgramListId;
    return kResultOk;
}

int32_t Vst3Controller::getProgramListCount() { return 1; }

tresult Vst3Controller::getProgramListInfo(int32_t listIndex, ProgramListInfo& info) {
    if (listIndex != 0) {
        return kInvalidArgument;
    }
    std::memset(&info, 0, sizeof(info));
    info.id = kFactoryProgramListId;
    copyText(info.name, kString128Units, "Factory Programs");
    info.programCount = kFactoryProgramCount;
    return kResultOk;
}

tresult Vst3Controller::getProgramName(ProgramListID listId, int32_t programIndex, TChar* name) {
    if (name == nullptr || listId != kFactoryProgramListId || !isFactoryProgram(programIndex)) {
        return kInvalidArgument;
    }
    copyText(name, kString128Units, kFactoryPrograms[programIndex].name);
    return kResultOk;
}

// Programs carry no attributes, so the answer is kResultFalse and the value buffer is not written.
tresult Vst3Controller::getProgramInfo(ProgramListID, int32_t, CString, TChar*) {
    return kResultFalse;
}

tresult Vst3Controller::hasProgramPitchNames(ProgramListID, int32_t) { return kResultFalse; }

tresult Vst3Controller::getProgramPitchName(ProgramListID, int32_t, int16_t, TChar*) {
    return kResultFalse;
}

UnitID Vst3Controller::getSelectedUnit() { return kRootUnitId; }

// Accepts any unit without recording it; getSelectedUnit goes on answering the root unit.
tresult Vst3Controller::selectUnit(UnitID) { return kResultOk; }

// No bus is mapped to a unit; unitId is left unwritten, so the caller must check the result.
tresult Vst3Controller::getUnitByBus(MediaType, BusDirection, int32_t, int32_t, UnitID&) {
    return kResultFalse;
}

tresult Vst3Controller::setUnitProgramData(int32_t, int32_t, IBStream*) { return kNotImplemented; }

tresult Vst3Controller::connect(IConnectionPoint* other) { return connectPeer(peer_, other); }

tresult Vst3Controller::disconnect(IConnectionPoint* other) { return disconnectPeer(peer_, other); }

// Messages from the peer are accepted and dropped.
tresult Vst3Controller::notify(IMessage*) { return kResultOk; }

}  // namespace ostrel::vst3
