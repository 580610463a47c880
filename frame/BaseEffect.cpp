/*
 * Connects one effect object to its host in both directions. The constructor fills the descriptor
 * that the host calls through, the dispatcher turns a numbered request into a call of an
 * overridable operation, and most other members are neutral defaults for a derived effect to
 * replace. Calls to the host leave through callHost, which adds the descriptor's address. The
 * descriptor and the object share a lifetime: the host holds the record, and the record holds the
 * object's address.
 */
#include "frame/BaseEffect.h"

#include <cstring>

#include "base/BoundedText.h"
#include "frame/Forwarders.h"
#include "frame/Opcodes.h"

namespace ostrel::frame {

namespace {

// Goes into descriptor.uniqueID at construction; setUniqueID overwrites it.
constexpr int32_t kBaseUniqueId = fourCharCode('N', 'o', 'E', 'f');
// Works out to 0x4E764566, which is positive, so widening it to the dispatcher's intptr_t answer
// adds no sign bits.
constexpr int32_t kIdentifyAnswer = fourCharCode('N', 'v', 'E', 'f');
// Upper end of the dispatcher's range check. A case added to the switch for a higher opcode would
// not be reached unless this moves too.
constexpr int32_t kLastCoreOpcode = effSetChunk;

}  // namespace

// Stores the callback without calling it, so building an effect asks nothing of the host. The
// sample rate and block size are starting values that hold until setSampleRate and setBlockSize
// replace them.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster),
      editor(nullptr),
      sampleRate(44100.0f),
      blockSize(1024),
      numPrograms(numPrograms),
      numParams(numParams),
      curProgram(0) {
    // Zero the whole record first: hosts see the alignment gaps and future too.
    std::memset(static_cast<void*>(&descriptor), 0, sizeof(descriptor));
    // Fields not assigned from here on keep the zero from the memset, among them initialDelay,
    // user and both reserved words.
    descriptor.magic = kEffectMagic;
    descriptor.dispatcher = descriptorDispatcher;
    descriptor.process = descriptorProcess;
    descriptor.setParameter = descriptorSetParameter;
    descriptor.getParameter = descriptorGetParameter;
    descriptor.numPrograms = numPrograms;
    descriptor.numParams = numParams;
    descriptor.numInputs = 1;
    descriptor.numOutputs = 2;
    descriptor.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer turned into void*, so it must be cast back to AudioEffect*
    // and not straight to a derived type.
    descriptor.object = this;
    descriptor.uniqueID = kBaseUniqueId;
    descriptor.version = 1;
    descriptor.processReplacing = descriptorProcessReplacing;
    // Inside a constructor this virtual call runs the base version, not an override. It ORs a bit
    // into flags, so it has to come after the memset.
    canProcessReplacing(true);
    // The pointer is set for every effect, but effFlagsCanDoubleReplacing stays clear until
    // canDoubleReplacing(true).
    descriptor.processDoubleReplacing = descriptorProcessDoubleReplacing;
}

// Owns the editor, so an attached one must come from new and be deleted nowhere else. The derived
// part of the effect is already gone here, so the editor's destructor must not use it.
AudioEffect::~AudioEffect() { delete editor; }

// Which arguments carry meaning depends on the opcode. The operations are called virtually, so a
// derived effect changes an answer by overriding the operation, not this switch. Text opcodes
// without a buffer do nothing and answer 0.
intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
    // Negative opcodes and those above 24 fall out as unsigned numbers.
    if (static_cast<uint32_t>(opcode) > static_cast<uint32_t>(kLastCoreOpcode)) {
        return 0;
    }
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // Full width and signed: 2^32 + 1 is not program 1.
        if (value < static_cast<intptr_t>(numPrograms)) {
            setProgram(static_cast<int32_t>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr) {
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (text != nullptr) {
            getProgramName(text);
        }
        return 0;
    case effGetParamLabel:
        if (text != nullptr) {
            getParameterLabel(index, text);
        }
        return 0;
    case effGetParamDisplay:
        if (text != nullptr) {
            getParameterDisplay(index, text);
        }
        return 0;
    case effGetParamName:
        if (text != nullptr) {
            getParameterName(index, text);
        }
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        // Zero switches the effect off; any other value switches it on.
        if (value == 0) {
            suspend();
        } else {
            resume();
        }
        return 0;
    case effEditGetRect:
        if (editor != nullptr) {
            // ptr is the address where the editor leaves its rectangle pointer; the answer says
            // whether it did.
            return editor->getRect(static_cast<void**>(ptr)) ? 1 : 0;
        }
        return 0;
    case effEditOpen:
        if (editor != nullptr) {
            return editor->open(ptr) ? 1 : 0;
        }
        return 0;
    case effEditClose:
        if (editor != nullptr) {
            editor->close();
        }
        return 0;
    case effEditIdle:
        if (editor != nullptr) {
            editor->idle();
        }
        return 0;
    case effIdentify:
        return kIdentifyAnswer;
    // A nonzero index asks for a single preset, zero for the whole bank. The answer is the size of
    // the data in bytes, 0 for none.
    case effGetChunk:
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    // Numbers from 0 to 24 that have no case above end here.
    default:
        return 0;
    }
}

// Leaves the output buffers as they were, so an effect that calls canDoubleReplacing(true) must
// override this.
void AudioEffect::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {
    (void)inputs, (void)outputs, (void)sampleFrames;
}

void AudioEffect::process(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs, (void)outputs, (void)sampleFrames;
}

void AudioEffect::setParameter(int32_t index, float value) { (void)index, (void)value; }

float AudioEffect::getParameter(int32_t index) {
    (void)index;
    return 0.0f;
}

// The new value is in place before the host hears of it, so a host that reads the parameter back
// during the callback sees it.
void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setProgramName(char* name) { (void)name; }

void AudioEffect::getProgramName(char* name) { boundedCopy(name, "", 0); }

void AudioEffect::getParameterLabel(int32_t index, char* label) {
    (void)index;
    boundedCopy(label, "", 0);
}

void AudioEffect::getParameterDisplay(int32_t index, char* text) {
    (void)index;
    boundedCopy(text, "", 0);
}

void AudioEffect::getParameterName(int32_t index, char* text) {
    (void)index;
    boundedCopy(text, "", 0);
}

int32_t AudioEffect::getChunk(void** data, bool isPreset) {
    (void)data, (void)isPreset;
    return 0;
}

int32_t AudioEffect::setChunk(void* data, int32_t byteSize, bool isPreset) {
    (void)data, (void)byteSize, (void)isPreset;
    return 0;
}

// Callers never get 0: a missing host and a host that answers 0 both count as version 1, while an
// answer such as 2400 passes through.
int32_t AudioEffect::getMasterVersion() {
    if (audioMaster == nullptr) {
        return 1;
    }
    const auto version = static_cast<int32_t>(callHost(audioMasterVersion));
    return version == 0 ? 1 : version;
}

int32_t AudioEffect::getCurrentUniqueId() {
    return static_cast<int32_t>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

// The host answers 0 for a connected pin, so a missing host also counts as connected. The value
// argument picks the side: 0 for inputs, 1 for outputs.
bool AudioEffect::isInputConnected(int32_t input) {
    return static_cast<int32_t>(callHost(audioMasterPinConnected, input, 0)) == 0;
}

bool AudioEffect::isOutputConnected(int32_t output) {
    return static_cast<int32_t>(callHost(audioMasterPinConnected, output, 1)) == 0;
}

// Changes the given bits and keeps the rest: with flags at 16, setting 32 gives 48, and then
// clearing 16 gives 32.
void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state) {
        descriptor.flags |= flag;
    } else {
        descriptor.flags &= ~flag;
    }
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt) {
    if (audioMaster == nullptr) {
        return 0;
    }
    // The answer stays at pointer width because some host services return an address in it.
    return audioMaster(&descriptor, opcode, index, value, ptr, opt);
}

}  // namespace ostrel::frame
