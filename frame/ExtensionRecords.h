// Records that extended opcodes and host services pass by address. No
// operation of this module reads or writes their contents, so they are
// declared only; an effect that uses one supplies its layout.
#pragma once

namespace ostrel::frame {

struct VstEvents;
struct VstPinProperties;
struct VstSpeakerArrangement;
struct VstParameterProperties;
struct VstPatchChunkInfo;
struct VstVariableIo;
struct VstAudioFile;
struct VstOfflineTask;
struct VstTimeInfo;
struct VstFileSelect;
struct VstWindow;
struct MidiProgramName;
struct MidiProgramCategory;
struct MidiKeyName;

}  // namespace ostrel::frame
