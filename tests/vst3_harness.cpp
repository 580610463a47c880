/*
 * Gives the VST 3 tests a host's side: it finds the built binaries, loads them and drives a
 * plug-in instance through its whole life. The Plugin constructor creates the processor, asks it
 * for its controller's class, connects the two, hands the processor's state over and, unless told
 * otherwise, starts processing; the destructor undoes this. Between the two, audio calls go
 * through processBuses, while flush sends changes without audio. Class IDs are computed from text
 * so that the factory is asked with bytes in the platform's order.
 */
#include "tests/vst3_harness.h"

#include <cstdlib>
#include <cstring>

#include "host/Vst3ProcessData.h"
#include "tests/support/FormatBinaries.h"
#include "tests/support/LoadedOnce.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vst3_testing {

namespace {

// Constructed on the first call and kept for the life of the process, so the accessors below all
// read one list.
const testing_support::FormatBinaries& builtBinaries() {
    static const testing_support::FormatBinaries binaries(
        OSTREL_VST3_BINARY_PATH, OSTREL_VST3_AVX512_BINARY_PATH, OSTREL_VST3_AVX_BINARY_PATH,
        OSTREL_VST3_PORTABLE_BINARY_PATH);
    return binaries;
}

// The text form's 32 hex digits as the four words, then the platform's
// byte order: on Windows the first three fields least significant byte
// first.
Tuid classIdOf(const char* text) {
    uint8_t bytes[16] = {};
    for (int index = 0; index < 16; ++index) {
        // strtoul needs a terminated string, so each digit pair is copied out with its own zero;
        // index 0 of "EC6D..." reads "EC" and gives 0xEC.
        const char pair[3] = {text[2 * index], text[2 * index + 1], '\0'};
        bytes[index] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
    }
    Tuid id{};
#if defined(_WIN32)
    // Entry i names the source byte for place i: EC 6D 61 34 becomes 34 61 6D EC, the pairs 92 C5
    // and 40 E2 are swapped, and the last eight bytes keep their order.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
    const int order[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif
    for (int index = 0; index < 16; ++index) {
        id.bytes[index] = static_cast<char>(bytes[order[index]]);
    }
    return id;
}

}  // namespace

const std::vector<BinaryUnderTest>& binariesUnderTest() {
    return builtBinaries().shippedAndPortable();
}

const std::vector<BinaryUnderTest>& kernelBinariesUnderTest() { return builtBinaries().kernels(); }

const char* shippedBinaryPath() { return builtBinaries().shipped().c_str(); }

std::string shippedBundlePath() {
    std::string path = builtBinaries().shipped();
    for (int level = 0; level < 3; ++level) {
        // Each pass cuts the last separator and what follows, so a/b.vst3/c/d/e ends as a/b.vst3.
        // The path must hold at least three separators, since erase throws when find_last_of finds
        // none.
        path.erase(path.find_last_of("\\/"));
    }
    return path;
}

Tuid processorClassId() { return classIdOf("EC6D613492C540E2984ADACD32C3C597"); }
Tuid controllerClassId() { return classIdOf("E7F724558D5F426EA74F104A06F2EF90"); }

IPluginFactory* factoryOf(const std::string& path) {
    std::string error;
    ostrel::host::Vst3Module* module =
        testing_support::loadedOnce<ostrel::host::Vst3Module>(path, error);
    if (module == nullptr) {
        ADD_FAILURE() << "cannot load " << path << ": " << error;
        // Ends the whole test process, not just the current test, so no caller goes on after a
        // failed load.
        std::abort();
    }
    return module->factory();
}

// Uses EXPECT because ASSERT cannot return from a constructor. A failed creation leaves early with
// the later steps undone, so tests check the object through operator bool before using it.
Plugin::Plugin(IPluginFactory* factory, bool activate) {
    if (factory == nullptr) {
        ADD_FAILURE() << "no factory";
        return;
    }
    const Tuid processorId = processorClassId();
    void* object = nullptr;
    EXPECT_EQ(factory->createInstance(processorId.bytes, kIComponentIid.bytes, &object), kResultOk);
    component = static_cast<IComponent*>(object);
    if (component == nullptr) {
        return;
    }
    EXPECT_EQ(component->initialize(&host), kResultOk);
    // Cleared before each request, so that a call which fails without writing its result gives
    // null and not the previous interface under a wrong type.
    object = nullptr;
    EXPECT_EQ(component->queryInterface(kIAudioProcessorIid.bytes, &object), kResultOk);
    processor = static_cast<IAudioProcessor*>(object);

    Tuid controllerId{};
    EXPECT_EQ(component->getControllerClassId(controllerId.bytes), kResultOk);
    object = nullptr;
    EXPECT_EQ(factory->createInstance(controllerId.bytes, kIEditControllerIid.bytes, &object),
              kResultOk);
    controller = static_cast<IEditController*>(object);
    if (controller == nullptr) {
        return;
    }
    EXPECT_EQ(controller->initialize(&host), kResultOk);
    object = nullptr;
    EXPECT_EQ(controller->queryInterface(kIUnitInfoIid.bytes, &object), kResultOk);
    units = static_cast<IUnitInfo*>(object);

    const tresult connected = connect();
    EXPECT_TRUE(connected == kResultOk || connected == kNoInterface) << "connect: " << connected;
    EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);

    // The processor's state to the controller, as hosts do at creation.
    MemoryStream state;
    EXPECT_EQ(component->getState(&state), kResultOk);
    // Rewound so that the controller reads the state from its first byte and not from where the
    // writing stopped.
    state.position = 0;
    EXPECT_EQ(controller->setComponentState(&state), kResultOk);

    if (!activate || processor == nullptr) {
        return;
    }
    SpeakerArrangement stereo[1] = {kStereo};
    SpeakerArrangement stereoOut[1] = {kStereo};
    // Arrangement, setup and bus activation come while the component is still inactive; setActive
    // and then setProcessing follow last. The setup allows up to 131,072 frames in one call.
    EXPECT_EQ(processor->setBusArrangements(stereo, 1, stereoOut, 1), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 1 << 17, 48000.0};
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(component->activateBus(kAudio, kInput, 0, 1), kResultOk);
    EXPECT_EQ(component->activateBus(kAudio, kOutput, 0, 1), kResultOk);
    EXPECT_EQ(component->setActive(1), kResultOk);
    EXPECT_EQ(processor->setProcessing(1), kResultOk);
}

// Stops processing before deactivating, and both before the interfaces are taken down. The null
// checks cover a constructor that returned early.
Plugin::~Plugin() {
    if (processor != nullptr) {
        processor->setProcessing(0);
    }
    if (component != nullptr) {
        component->setActive(0);
    }
    takeDown(true);
}

tresult Plugin::process(float** inputs, float** outputs, int32_t frames, IParameterChanges* changes,
                        uint64_t inputSilence, uint64_t* outputSilence) {
    AudioBusBuffers in = ostrel::host::vst3Bus(inputs, 2);
    in.silenceFlags = inputSilence;
    AudioBusBuffers out = ostrel::host::vst3Bus(outputs, 2);
    // A plug-in that leaves the flags unwritten hands 0x5A back through outputSilence, where a
    // test can notice it.
    out.silenceFlags = 0x5A;  // whatever the host left there
    const tresult result = processBuses(in, out, frames, changes);
    if (outputSilence != nullptr) {
        *outputSilence = out.silenceFlags;
    }
    return result;
}

tresult Plugin::processBuses(AudioBusBuffers& in, AudioBusBuffers& out, int32_t frames,
                             IParameterChanges* changes) {
    ProcessData data = ostrel::host::vst3ProcessData(kRealtime, frames, &in, &out, changes);
    return processor->process(data);
}

tresult Plugin::flush(IParameterChanges* changes) {
    // Zero frames and null buses leave the changes as the only content of the call.
    ProcessData data = ostrel::host::vst3ProcessData(kRealtime, 0, nullptr, nullptr, changes);
    return processor->process(data);
}

void Plugin::setValues(const std::array<float, 6>& values) {
    ParameterChanges changes;
    for (size_t index = 0; index < values.size(); ++index) {
        // The array position serves as the parameter ID, in the order of expectedParameters.
        changes.add(static_cast<ParamID>(index), 0, values[index]);
    }
    EXPECT_EQ(flush(&changes), kResultOk);
}

std::vector<uint8_t> Plugin::processorState() {
    MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return stream.bytes;
}

std::vector<uint8_t> Plugin::controllerState() {
    MemoryStream stream;
    EXPECT_EQ(controller->getState(&stream), kResultOk);
    return stream.bytes;
}

std::string utf8Of(const char16_t* text) {
    std::string result;
    for (; *text != 0; ++text) {
        // Units from 0x80 up become one '?' each, so a surrogate pair gives two. The text must be
        // non-null and end in a zero unit.
        result.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    }
    return result;
}

std::u16string utf16Of(const std::string& text) {
    std::u16string result;
    for (char c : text) {
        // Without the step through unsigned char, a byte such as 0xE9 would be sign-extended to
        // 0xFFE9 where char is signed.
        result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return result;
}

const std::vector<ParameterExpectation>& expectedParameters() {
    static const std::vector<ParameterExpectation> parameters = {
        {0, "GainIn", "dB", 0.5},     {1, "Shape1", "Shape1", 0.0},
        {2, "Shape2", "Shape2", 0.0}, {3, "Shape1/2", "% Shape1", 0.5},
        {4, "Wet", "%", 0.5},         {5, "GainOut", "dB", 0.5},
    };
    return parameters;
}

}  // namespace vst3_testing
