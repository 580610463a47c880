/*
 * Adds the opcodes beyond the core range and the services an effect can ask of its host. Going in,
 * the dispatcher turns the raw index, value and ptr into typed arguments, calls the matching
 * operation or the editor, and hands what it does not know to the base dispatcher. Going out,
 * small wrappers pack their arguments into callHost and convert the integer answer to a flag,
 * number or pointer. The two sides meet in resume, which uses the effect's own canDo answer to
 * decide whether to ask the host for MIDI.
 */
#include "frame/ExtendedEffect.h"

#include "frame/Opcodes.h"

namespace ostrel::frame {

namespace {

constexpr intptr_t yesNo(bool answer) { return answer ? 1 : 0; }

}  // namespace

// Operations that give a yes or no pass through yesNo; those with richer answers, such as counts,
// sizes or three-way results, return their number unchanged. Most record pointers go on as they
// came, so an override has to test for null before using one.
intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
    // For opcodes whose value is a plain number. Cases that need all the bits use value itself:
    // 2^32 becomes 0 here, yet still switches bypass on below.
    const auto value32 = static_cast<int32_t>(value);
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return yesNo(canBeAutomated(index));
    case effString2Parameter:
        // Null text is passed on, unlike in the name opcodes: by the interface it asks whether the
        // parameter can be set from text at all.
        return yesNo(string2Parameter(index, text));
    case effGetProgramNameIndexed:
        // Text opcodes given no buffer write nothing and answer 0.
        return text != nullptr ? yesNo(getProgramNameIndexed(value32, index, text)) : 0;
    case effGetInputProperties:
        return yesNo(getInputProperties(index, static_cast<VstPinProperties*>(ptr)));
    case effGetOutputProperties:
        return yesNo(getOutputProperties(index, static_cast<VstPinProperties*>(ptr)));
    case effGetPlugCategory:
        return getPlugCategory();
    case effOfflineNotify:
        // value carries the number of files, and a nonzero index marks the start.
        return yesNo(offlineNotify(static_cast<VstAudioFile*>(ptr), value32, index != 0));
    case effOfflinePrepare:
        return yesNo(offlinePrepare(static_cast<VstOfflineTask*>(ptr), value32));
    case effOfflineRun:
        return yesNo(offlineRun(static_cast<VstOfflineTask*>(ptr), value32));
    case effProcessVarIo:
        return yesNo(processVarIo(static_cast<VstVariableIo*>(ptr)));
    case effSetSpeakerArrangement:
        // The input arrangement arrives as an address inside value, so it needs the full width;
        // value32 would cut it in half.
        return yesNo(setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                           static_cast<VstSpeakerArrangement*>(ptr)));
    case effSetBypass:
        return yesNo(setBypass(value != 0));
    case effGetEffectName:
        return text != nullptr ? yesNo(getEffectName(text)) : 0;
    case effGetVendorString:
        return text != nullptr ? yesNo(getVendorString(text)) : 0;
    case effGetProductString:
        return text != nullptr ? yesNo(getProductString(text)) : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // Three-way answer: 1 for yes, -1 for no, 0 for don't know. Passing it through yesNo would
        // turn a no into a yes.
        return canDo(text);
    case effGetTailSize:
        // By the interface 0 means the effect gives no tail size and 1 means it has no tail, so
        // the number must reach the host unchanged.
        return getTailSize();
    case effGetParameterProperties:
        return yesNo(getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)));
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
        // The key travels spread over the arguments: the character in index, the virtual key in
        // value and the modifiers in opt.
        return editor != nullptr ? yesNo(editor->onKeyDown(index, value32, opt)) : 0;
    case effEditKeyUp:
        return editor != nullptr ? yesNo(editor->onKeyUp(index, value32, opt)) : 0;
    case effSetEditKnobMode:
        return editor != nullptr ? yesNo(editor->setKnobMode(value32)) : 0;
    case effGetMidiProgramName:
        return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case effGetCurrentMidiProgram:
        return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
    case effGetMidiProgramCategory:
        return getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr));
    case effHasMidiProgramsChanged:
        return yesNo(hasMidiProgramsChanged(index));
    case effGetMidiKeyName:
        return yesNo(getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)));
    case effBeginSetProgram:
        return yesNo(beginSetProgram());
    case effEndSetProgram:
        return yesNo(endSetProgram());
    case effGetSpeakerArrangement: {
        // Both pointers are written through; a null address gets nothing.
        auto** input = reinterpret_cast<VstSpeakerArrangement**>(value);
        auto** output = static_cast<VstSpeakerArrangement**>(ptr);
        if (input == nullptr || output == nullptr) {
            return 0;
        }
        return yesNo(getSpeakerArrangement(input, output));
    }
    case effShellGetNextPlugin:
        return shellGetNextPlugin(text);
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return setTotalSampleToProcess(value32);
    case effSetPanLaw:
        // The kind of law comes in value and its level in opt.
        return yesNo(setPanLaw(value32, opt));
    case effBeginLoadBank:
        // Another three-way answer: -1 refuses the bank, 1 accepts it and 0 means the check is not
        // supported. The program case below works the same way.
        return beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr));
    case effBeginLoadProgram:
        return beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr));
    case effSetProcessPrecision:
        // The interface uses 0 for 32-bit and 1 for 64-bit samples.
        return yesNo(setProcessPrecision(value32));
    case effGetNumMidiInputChannels:
        return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
        return getNumMidiOutputChannels();
    default:
        // The core opcodes, the deprecated ones and everything unknown; a
        // qualified call, since an overridable one would come back here.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// Runs when the host switches the effect on and asks it for MIDI events if the effect can use
// them. A synth asks in any case, another effect only if its canDo claims the capability. An
// override that still wants MIDI has to call this version or wantMidi itself.
void AudioEffectX::resume() {
    if ((descriptor.flags & effFlagsIsSynth) == 0) {
        // A local array because canDo takes a writable char*, to which a string literal does not
        // convert.
        char capability[] = "receiveVstMidiEvent";
        // Compared with 1 because -1, a definite no, would pass a plain truth test.
        if (canDo(capability) != 1) {
            return;
        }
    }
    wantMidi(1);
}

// Clears both results before answering false, so a caller that ignores the answer finds null and
// not a stale address. Both arguments must be valid; the dispatcher has checked them by then.
bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input,
                                         VstSpeakerArrangement** output) {
    *input = nullptr;
    *output = nullptr;
    return false;
}

// Derived from the flag, so an effect marked as a synth reports the right category without an
// override.
int32_t AudioEffectX::getPlugCategory() {
    return (descriptor.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

// Host services. callHost answers 0 without a call when there is no host,
// which gives each of them its empty answer.

bool AudioEffectX::beginEdit(int32_t index) { return callHost(audioMasterBeginEdit, index) != 0; }

// Closes the edit that beginEdit opened for the same parameter. The setParameterAutomated calls
// between the two form one gesture for the host, so the calls must be paired.
bool AudioEffectX::endEdit(int32_t index) { return callHost(audioMasterEndEdit, index) != 0; }

// Tells the host that the inputs, outputs or delay in the descriptor have changed, so those fields
// have to be written first.
bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

// Takes over the host's rate if it is positive: 48000 is stored as 48000.0, while 0, the answer
// without a host, keeps the present rate. The field is written directly, so an override of
// setSampleRate does not run, and an effect with rate-dependent state must update it itself.
double AudioEffectX::updateSampleRate() {
    const intptr_t answer = callHost(audioMasterGetSampleRate);
    if (answer > 0) {
        sampleRate = static_cast<float>(answer);
    }
    return sampleRate;
}

// Works like updateSampleRate: a positive answer replaces blockSize without going through
// setBlockSize, and the size then in force is returned.
int32_t AudioEffectX::updateBlockSize() {
    const auto answer = static_cast<int32_t>(callHost(audioMasterGetBlockSize));
    if (answer > 0) {
        blockSize = answer;
    }
    return blockSize;
}

int32_t AudioEffectX::getInputLatency() {
    return static_cast<int32_t>(callHost(audioMasterGetInputLatency));
}

int32_t AudioEffectX::getOutputLatency() {
    return static_cast<int32_t>(callHost(audioMasterGetOutputLatency));
}

// filter is a bit mask of the time fields wanted and travels in value. The result is the host's
// own record, not to be freed, and is null without a host or when the host has no time to give, so
// test it before use.
VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

// The 0 given without a host is also the interface's number for an unknown level.
int32_t AudioEffectX::getCurrentProcessLevel() {
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

int32_t AudioEffectX::getAutomationState() {
    return static_cast<int32_t>(callHost(audioMasterGetAutomationState));
}

// Without a host the buffer is not written, so text should be read only after a true answer. It
// needs room for kVstMaxVendorStrLen characters and the NUL.
bool AudioEffectX::getHostVendorString(char* text) {
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

int32_t AudioEffectX::getHostVendorVersion() {
    return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

int32_t AudioEffectX::canHostDo(char* text) {
    return callHost(audioMasterCanDo, 0, 0, text) != 0 ? 1 : 0;
}

int32_t AudioEffectX::getHostLanguage() {
    return static_cast<int32_t>(callHost(audioMasterGetLanguage));
}

// The answer is an address packed into an integer; it points to the host's memory and is null
// without a host.
void* AudioEffectX::getDirectory() {
    return reinterpret_cast<void*>(callHost(audioMasterGetDirectory));
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

// The width travels in index and the height in value.
bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

// The host fills in the record and may allocate memory for the paths. After a successful call the
// same record has to go to closeFileSelector, which lets the host release it.
bool AudioEffectX::openFileSelector(VstFileSelect* select) {
    if (select == nullptr) {
        return false;
    }
    return callHost(audioMasterOpenFileSelector, 0, 0, select) != 0;
}

bool AudioEffectX::closeFileSelector(VstFileSelect* select) {
    if (select == nullptr) {
        return false;
    }
    return callHost(audioMasterCloseFileSelector, 0, 0, select) != 0;
}

// index tells the host which side to read, 1 for the source file and 0 otherwise, while option
// travels in value.
bool AudioEffectX::offlineRead(VstOfflineTask* offline, int32_t option, bool readSource) {
    return callHost(audioMasterOfflineRead, readSource ? 1 : 0, option, offline) != 0;
}

bool AudioEffectX::offlineWrite(VstOfflineTask* offline, int32_t option) {
    return callHost(audioMasterOfflineWrite, 0, option, offline) != 0;
}

bool AudioEffectX::offlineStart(VstAudioFile* files, int32_t numAudioFiles,
                                int32_t numNewAudioFiles) {
    // The two counts go out in the opposite order to the parameters: offlineStart(files, 5, 2)
    // sends index 2 and value 5.
    return callHost(audioMasterOfflineStart, numNewAudioFiles, numAudioFiles, files) != 0;
}

int32_t AudioEffectX::offlineGetCurrentPass() {
    return callHost(audioMasterOfflineGetCurrentPass) != 0 ? 1 : 0;
}

int32_t AudioEffectX::offlineGetCurrentMetaPass() {
    return callHost(audioMasterOfflineGetCurrentMetaPass) != 0 ? 1 : 0;
}

// The filter travels in value, and the host's answer is dropped, so the caller does not learn
// whether events will come.
void AudioEffectX::wantMidi(int32_t filter) { callHost(audioMasterWantMidi, 0, filter); }

// The host gives the tempo in beats per minute times 10000, so 120 comes back as 1200000; 0 means
// no answer.
int32_t AudioEffectX::tempoAt(int32_t position) {
    return static_cast<int32_t>(callHost(audioMasterTempoAt, 0, position));
}

int32_t AudioEffectX::getNumAutomatableParameters() {
    return static_cast<int32_t>(callHost(audioMasterGetNumAutomatableParameters));
}

int32_t AudioEffectX::getParameterQuantization() {
    return static_cast<int32_t>(callHost(audioMasterGetParameterQuantization));
}

bool AudioEffectX::needIdle() { return callHost(audioMasterNeedIdle) != 0; }

AEffect* AudioEffectX::getPreviousPlug(int32_t input) {
    (void)input;
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetPreviousPlug));
}

AEffect* AudioEffectX::getNextPlug(int32_t output) {
    (void)output;
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetNextPlug));
}

// By the interface 0 means not supported, 1 replacing and 2 accumulating, so the number is kept
// whole.
int32_t AudioEffectX::willReplaceOrAccumulate() {
    return static_cast<int32_t>(callHost(audioMasterWillReplaceOrAccumulate));
}

void AudioEffectX::setOutputSampleRate(float rate) {
    // The rate is a float and travels in opt; the other arguments carry nothing.
    callHost(audioMasterSetOutputSampleRate, 0, 0, nullptr, rate);
}

VstSpeakerArrangement* AudioEffectX::getInputSpeakerArrangement() {
    // Null without a host, so callers test the pointer before reading through it; the same goes
    // for the output arrangement below.
    return reinterpret_cast<VstSpeakerArrangement*>(
        callHost(audioMasterGetInputSpeakerArrangement));
}

VstSpeakerArrangement* AudioEffectX::getOutputSpeakerArrangement() {
    return reinterpret_cast<VstSpeakerArrangement*>(
        callHost(audioMasterGetOutputSpeakerArrangement));
}

// Gives the host's handle for the new window, or null. The same record goes to closeWindow later.
void* AudioEffectX::openWindow(VstWindow* window) {
    return reinterpret_cast<void*>(callHost(audioMasterOpenWindow, 0, 0, window));
}

bool AudioEffectX::closeWindow(VstWindow* window) {
    return callHost(audioMasterCloseWindow, 0, 0, window) != 0;
}

// The host writes the path into the caller's buffer. No size goes with the request, so the buffer
// must be large enough beforehand, and a null one is refused before the host could write to it.
bool AudioEffectX::getChunkFile(void* nativePath) {
    if (nativePath == nullptr) {
        return false;
    }
    return callHost(audioMasterGetChunkFile, 0, 0, nativePath) != 0;
}

}  // namespace ostrel::frame
