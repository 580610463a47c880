// AudioEffectX: the extended opcodes 25 to 79, one overridable request
// operation for each with its default answer, the flag setters of the
// extension, and wrappers for the host's services.
#pragma once

#include <cstdint>

#include "frame/BaseEffect.h"
#include "frame/ExtensionRecords.h"

namespace ostrel::frame {

// Where an operation has its body here, the default takes no action and returns a fixed answer,
// apart from the flag setters and the echo in setTotalSampleToProcess. An effect overrides just
// the operations it supports. The operations are virtual, so their order of declaration sets their
// order in the virtual table: one inserted in the middle shifts those after it for code built
// against the earlier order.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
        : AudioEffect(audioMaster, numPrograms, numParams) {}
    // The base destructor is virtual, which this override depends on. The delete through an
    // AudioEffect pointer in descriptorDispatcher therefore destroys the most-derived object.
    ~AudioEffectX() override = default;

    // Takes the place of the base dispatcher, so a call through an AudioEffect pointer arrives
    // here. A derived class that overrides it again must pass on the opcodes it does not handle
    // itself, or the operations below are no longer reached through it.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) override;
    void resume() override;

    // Request operations and host services, in the order of their slots.
    virtual bool canBeAutomated(int32_t index) {
        (void)index;
        // Unlike the other yes-or-no defaults given here, this one agrees. The index is not
        // checked, so an index out of range gets true as well.
        return true;
    }
    virtual bool string2Parameter(int32_t index, char* text) {
        (void)index, (void)text;
        // The text is not read and no parameter changes, so false tells the caller that nothing
        // was converted.
        return false;
    }
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties) {
        (void)index, (void)properties;
        // The record stays untouched, so a caller must not read it after false. Its type is only
        // declared, and an override needs the full layout before it can fill in a field.
        return false;
    }
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) {
        (void)category, (void)index, (void)text;
        return false;
    }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    virtual int32_t beginLoadBank(VstPatchChunkInfo* info) {
        (void)info;
        // In the VST 2 convention 1 accepts the bank and -1 refuses it; 0 takes neither side. The
        // same holds for beginLoadProgram.
        return 0;
    }
    virtual int32_t beginLoadProgram(VstPatchChunkInfo* info) {
        (void)info;
        return 0;
    }
    virtual bool ioChanged();
    virtual double updateSampleRate();
    virtual int32_t updateBlockSize();
    virtual int32_t getInputLatency();
    virtual int32_t getOutputLatency();
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties) {
        (void)index, (void)properties;
        return false;
    }
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties) {
        (void)index, (void)properties;
        return false;
    }
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input,
                                       VstSpeakerArrangement* output) {
        (void)input, (void)output;
        return false;
    }
    // Both arguments are addresses of pointers: an override answers by pointing them at records,
    // not by filling records of the caller. Those records must outlive the call, so they cannot be
    // local variables.
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input,
                                       VstSpeakerArrangement** output);
    virtual bool setBypass(bool on) {
        (void)on;
        // The requested state is not stored. An override that returns true takes on the bypass
        // itself and has to remember the state.
        return false;
    }
    virtual bool setPanLaw(int32_t type, float value) {
        (void)type, (void)value;
        return false;
    }
    virtual bool setProcessPrecision(int32_t precision) {
        (void)precision;
        return false;
    }
    virtual int32_t getNumMidiInputChannels() { return 0; }
    virtual int32_t getNumMidiOutputChannels() { return 0; }
    virtual VstTimeInfo* getTimeInfo(int32_t filter);
    virtual int32_t getCurrentProcessLevel();
    virtual int32_t getAutomationState();
    virtual int32_t processEvents(VstEvents* events) {
        (void)events;
        return 0;
    }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    virtual bool processVarIo(VstVariableIo* varIo) {
        (void)varIo;
        return false;
    }
    // Echoes the request and keeps nothing: 4096 in gives 4096 back. An effect that needs the
    // total must store it in an override.
    virtual int32_t setTotalSampleToProcess(int32_t value) { return value; }
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    virtual int32_t getHostVendorVersion();
    virtual intptr_t hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    virtual int32_t canHostDo(char* text);
    virtual int32_t getHostLanguage();
    // Despite its name this is a setter and returns nothing: true sets the descriptor flag and
    // false clears it. The other setters that call setFlag work the same way.
    virtual void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
    virtual void noSoundInStop(bool state) { setFlag(effFlagsNoSoundInStop, state); }
    // In VST 2 a 0 leaves the tail unspecified, while 1 states that there is none. An effect
    // without a tail that wants to say so must override this.
    virtual int32_t getTailSize() { return 0; }
    virtual void* getDirectory();
    virtual bool getEffectName(char* name) {
        (void)name;
        // The buffer is not written, not even with a terminator, so after false the caller must
        // not treat it as text. The vendor and product strings below behave alike.
        return false;
    }
    virtual bool getVendorString(char* text) {
        (void)text;
        return false;
    }
    virtual bool getProductString(char* text) {
        (void)text;
        return false;
    }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
        (void)index, (void)value, (void)ptr, (void)opt;
        return 0;
    }
    // 1 yes, -1 no, 0 unknown; this frame claims and denies nothing.
    virtual int32_t canDo(char* text) {
        (void)text;
        return 0;
    }
    virtual int32_t getVstVersion() { return kVstVersion; }
    virtual int32_t getPlugCategory();
    virtual int32_t getMidiProgramName(int32_t channel, MidiProgramName* name) {
        (void)channel, (void)name;
        return 0;
    }
    virtual int32_t getCurrentMidiProgram(int32_t channel, MidiProgramName* current) {
        (void)channel, (void)current;
        // The answer is -1 and not 0, because 0 would name the first program.
        return -1;
    }
    virtual int32_t getMidiProgramCategory(int32_t channel, MidiProgramCategory* category) {
        (void)channel, (void)category;
        return 0;
    }
    virtual bool hasMidiProgramsChanged(int32_t channel) {
        (void)channel;
        return false;
    }
    virtual bool getMidiKeyName(int32_t channel, MidiKeyName* keyName) {
        (void)channel, (void)keyName;
        return false;
    }
    virtual bool updateDisplay();
    virtual bool sizeWindow(int32_t width, int32_t height);
    virtual bool openFileSelector(VstFileSelect* select);
    virtual bool closeFileSelector(VstFileSelect* select);
    virtual int32_t shellGetNextPlugin(char* name) {
        (void)name;
        // A shell is enumerated by repeated calls until one returns 0, so this default ends the
        // enumeration at the first call, with name unwritten.
        return 0;
    }
    virtual bool offlineRead(VstOfflineTask* offline, int32_t option, bool readSource);
    virtual bool offlineWrite(VstOfflineTask* offline, int32_t option);
    virtual bool offlineStart(VstAudioFile* files, int32_t numAudioFiles, int32_t numNewAudioFiles);
    virtual int32_t offlineGetCurrentPass();
    virtual int32_t offlineGetCurrentMetaPass();
    virtual bool offlineNotify(VstAudioFile* files, int32_t numAudioFiles, bool start) {
        (void)files, (void)numAudioFiles, (void)start;
        return false;
    }
    virtual bool offlinePrepare(VstOfflineTask* offline, int32_t count) {
        (void)offline, (void)count;
        return false;
    }
    virtual bool offlineRun(VstOfflineTask* offline, int32_t count) {
        (void)offline, (void)count;
        return false;
    }
    virtual void wantMidi(int32_t filter);
    // Wrappers for host opcodes that the interface marks deprecated.
    virtual int32_t tempoAt(int32_t position);
    virtual int32_t getNumAutomatableParameters();
    virtual int32_t getParameterQuantization();
    virtual bool needIdle();
    virtual AEffect* getPreviousPlug(int32_t input);
    virtual AEffect* getNextPlug(int32_t output);
    virtual int32_t willReplaceOrAccumulate();
    virtual void extIsAsync(bool state) { setFlag(effFlagsExtIsAsync, state); }
    virtual void extHasBuffer(bool state) { setFlag(effFlagsExtHasBuffer, state); }
    virtual void setOutputSampleRate(float rate);
    virtual VstSpeakerArrangement* getInputSpeakerArrangement();
    virtual VstSpeakerArrangement* getOutputSpeakerArrangement();
    virtual void* openWindow(VstWindow* window);
    virtual bool closeWindow(VstWindow* window);
    virtual bool getChunkFile(void* nativePath);
};

}  // namespace ostrel::frame
