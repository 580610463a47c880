// AudioEffect: the base of every effect. It owns the descriptor handed to the
// host, gives every overridable operation a harmless default, and answers
// the core opcodes 0 to 24.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/Descriptor.h"
#include "frame/EffectEditor.h"

namespace ostrel::frame {

// A derived effect has to supply processReplacing, the one pure virtual operation. The overridable
// operations form a table whose order matters, so adding, removing or moving a virtual member
// shifts the slots after it.
class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    // A copy would carry a descriptor whose object field still points at the first effect, and the
    // host would know nothing of the copy's record.
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Overridable operations, in the order of their slots.
    virtual ~AudioEffect();
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    // An override that recalculates for the new rate should also call this one, or getSampleRate
    // keeps returning the old rate. The same holds for setBlockSize and getBlockSize.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames);
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);
    virtual void setParameterAutomated(int32_t index, float value);
    // Relaxed order gives a whole, untorn number and nothing more: data written before setProgram
    // is not thereby visible to the thread that reads the number here.
    virtual int32_t getProgram() { return curProgram.load(std::memory_order_relaxed); }
    // Stores the number without a range check, so an effect that uses it as an index must know it
    // is in range.
    virtual void setProgram(int32_t program) {
        curProgram.store(program, std::memory_order_relaxed);
    }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset);
    // This and the other descriptor setters write straight into the record the host holds. Values
    // set while the effect is being constructed are in place before the host receives the record;
    // after a later change of inputs, outputs or delay, AudioEffectX::ioChanged tells the host.
    virtual void setUniqueID(int32_t id) { descriptor.uniqueID = id; }
    virtual void setNumInputs(int32_t inputs) { descriptor.numInputs = inputs; }
    virtual void setNumOutputs(int32_t outputs) { descriptor.numOutputs = outputs; }
    // Switching this off clears the flag but leaves the function pointer in the descriptor.
    virtual void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    virtual void canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }
    virtual void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
    virtual void setInitialDelay(int32_t delay) { descriptor.initialDelay = delay; }
    virtual EffectEditor* getEditor() { return editor; }
    // Points into this object, so it is valid only as long as the effect lives. VSTPluginMain
    // hands this address to the host.
    virtual AEffect* getAeffect() { return &descriptor; }
    virtual float getSampleRate() { return sampleRate; }
    virtual int32_t getBlockSize() { return blockSize; }
    virtual int32_t getMasterVersion();
    virtual int32_t getCurrentUniqueId();
    virtual void masterIdle();
    virtual void dB2string(float value, char* text, int32_t maxLen);
    virtual void Hz2string(float samples, char* text, int32_t maxLen);
    virtual void ms2string(float samples, char* text, int32_t maxLen);
    virtual void float2string(float value, char* text, int32_t maxLen);
    virtual void int2string(int32_t value, char* text, int32_t maxLen);
    virtual void process(float** inputs, float** outputs, int32_t sampleFrames);
    virtual float getVu() { return 0.0f; }
    virtual void hasVu(bool state) { setFlag(effFlagsHasVu, state); }
    virtual void hasClip(bool state) { setFlag(effFlagsHasClip, state); }
    virtual void canMono(bool state) { setFlag(effFlagsCanMono, state); }
    virtual void setRealtimeQualities(int32_t qualities) { descriptor.realQualities = qualities; }
    virtual void setOfflineQualities(int32_t qualities) { descriptor.offQualities = qualities; }
    virtual bool isInputConnected(int32_t input);
    virtual bool isOutputConnected(int32_t output);

protected:
    void setFlag(int32_t flag, bool state);
    // Calls the host, or answers 0 without a call when there is no host.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    // May be null, which is why host calls go through callHost.
    audioMasterCallback audioMaster;
    // Null when the effect has no editor; the editor opcodes test for that. Once set, it belongs
    // to this object.
    EffectEditor* editor;
    float sampleRate;
    int32_t blockSize;
    // The dispatcher checks program changes against this copy. The descriptor has its own, filled
    // from the same constructor argument, and changing one does not change the other.
    int32_t numPrograms;
    int32_t numParams;
    // Read by the audio thread's parameter changes while another thread may
    // select a program: atomic, and standing alone.
    std::atomic<int32_t> curProgram;
    // Held by value, so its address stays the same for the effect's whole life; callHost passes
    // that address with each call.
    AEffect descriptor;
};

}  // namespace ostrel::frame
