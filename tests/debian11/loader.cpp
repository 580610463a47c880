// A minimal plug-in host, compiled inside the Debian 11 root with that
// system's own compiler and run there against the release ostrel.so: it
// loads the module with dlopen, creates the effect through VSTPluginMain and
// drives it as a host does. Each check is one command:
//
//   loader identity MODULE   descriptor, names, vendor, interface version
//   loader programs MODULE   factory program names and parameter values
//   loader process  MODULE   output bits of blocks of many sizes, separate and
//                            in-place buffers, against the reference
//   loader reload   MODULE   repeated load, create, process, close, unload
//
// It prints one line per failed check and exits 1 if any failed. It takes
// the interface's declarations from the frame's two headers, as every host
// of the project does, and nothing else of the module's sources.
#include <dlfcn.h>
#include <gnu/libc-version.h>

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/Descriptor.h"
#include "frame/Opcodes.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "tests/reference/SpecialInputs.h"

using namespace ostrel::frame;

namespace {

using reference::bitsOf;
using reference::floatOf;

// A 64-bit host, as the descriptor's layout assumes (checked in its header).
static_assert(sizeof(void*) == 8, "a 64-bit host");

using EntryProc = AEffect* (*)(audioMasterCallback host);

constexpr int32_t kLargestBlock = 1000;

// ---- Checks ---------------------------------------------------------------

int failures = 0;

void fail(const std::string& what) {
    ++failures;
    std::printf("FAIL %s\n", what.c_str());
}

void expectInt(const char* what, long long actual, long long expected) {
    if (actual != expected) {
        fail(std::string(what) + ": got " + std::to_string(actual) + ", expected " +
             std::to_string(expected));
    }
}

void expectText(const char* what, const std::string& actual, const std::string& expected) {
    if (actual != expected) {
        fail(std::string(what) + ": got \"" + actual + "\", expected \"" + expected + "\"");
    }
}

// ---- Hosting --------------------------------------------------------------

int versionQueries = 0;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == audioMasterVersion) {
        ++versionQueries;
        return 2400;
    }
    return 0;
}

// The module loaded and one effect created and opened, as a host does it;
// closed and unloaded again by the destructor.
class HostedEffect {
public:
    explicit HostedEffect(const char* path) {
        library_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) {
            fail(std::string("dlopen: ") + dlerror());
            return;
        }
        const auto entry = reinterpret_cast<EntryProc>(dlsym(library_, "VSTPluginMain"));
        if (entry == nullptr) {
            fail("VSTPluginMain is not exported");
            return;
        }
        AEffect* effect = entry(hostCallback);
        if (effect == nullptr) {
            fail("VSTPluginMain answered null");
            return;
        }
        if (effect->magic != kEffectMagic) {
            fail("the descriptor's magic is not VstP");
            return;
        }
        effect_ = effect;
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(effSetBlockSize, 0, kLargestBlock);
    }

    ~HostedEffect() {
        if (effect_ != nullptr) {
            if (resumed_) {
                dispatch(effMainsChanged, 0, 0);
            }
            dispatch(effClose);
        }
        if (library_ != nullptr && dlclose(library_) != 0) {
            fail(std::string("dlclose: ") + dlerror());
        }
    }

    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    bool ready() const { return effect_ != nullptr; }
    AEffect* descriptor() const { return effect_; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }

    // A text query into a buffer far larger than any answer, filled first
    // with a pattern, so that a missing terminator shows.
    std::string text(int32_t opcode, int32_t index, size_t limit) const {
        char buffer[256];
        std::memset(buffer, 'x', sizeof(buffer));
        dispatch(opcode, index, 0, buffer);
        const void* end = std::memchr(buffer, '\0', limit + 1);
        if (end == nullptr) {
            fail("text of opcode " + std::to_string(opcode) + " not terminated within " +
                 std::to_string(limit) + " characters");
            return std::string();
        }
        return std::string(buffer);
    }

    void resume() {
        if (!resumed_) {
            dispatch(effMainsChanged, 0, 1);
            resumed_ = true;
        }
    }

private:
    void* library_ = nullptr;
    AEffect* effect_ = nullptr;
    bool resumed_ = false;
};

// ---- Signals and settings -------------------------------------------------

using reference::kHardWetA;
using reference::kHardWetB;

// The identity checks' fixed input, shared with the suite.
std::vector<float> inputChannel(int channel, size_t frames) {
    return reference::identityInput(channel, frames);
}

struct Setting {
    const char* name;
    int program;
    int changedIndex;  // -1: the program's values as they are
    float changedValue;
};

const Setting kSettings[] = {
    {"Subtle", 0, -1, 0.0f},
    {"Max", 1, -1, 0.0f},
    {"Medium", 2, -1, 0.0f},
    {"Default", 3, -1, 0.0f},
    {"Subtle, wet hard A", 0, 4, kHardWetA},
    {"Subtle, wet hard B", 0, 4, kHardWetB},
    {"Default, quiet input", 3, 0, 0.01f},
    {"Default, no wet", 3, 4, 0.0f},
    {"Max, shape 1 at 0.4", 1, 1, 0.4f},
};

// Block sizes around the eight-frame width of the wide path, played one
// after the other over one signal, so that the blocks also start at many
// offsets from the buffer's start.
const int32_t kFrameCounts[] = {0, 1, 7, 8, 9, 13, 15, 16, 17, 64, 66, kLargestBlock};

// Frames past the end of each output block that must stay untouched.
constexpr size_t kGuardFrames = 8;
constexpr uint32_t kUntouched = 0x7FA5A5A5u;

reference::ParameterValues settingValues(const Setting& setting) {
    reference::ParameterValues values =
        reference::factoryPrograms()[static_cast<size_t>(setting.program)].values;
    if (setting.changedIndex >= 0) {
        values[static_cast<size_t>(setting.changedIndex)] = setting.changedValue;
    }
    return values;
}

void applySetting(const HostedEffect& effect, const Setting& setting) {
    effect.dispatch(effSetProgram, 0, setting.program);
    if (setting.changedIndex >= 0) {
        effect.descriptor()->setParameter(effect.descriptor(), setting.changedIndex,
                                          setting.changedValue);
    }
}

// Compares one processed block with the reference, frame by frame, and the
// guard frames after it; reports the first differences only.
void compareBlock(const std::string& where, const std::vector<float>* actual,
                  const std::vector<float>* expected, size_t frames) {
    int reported = 0;
    for (int channel = 0; channel < 2; ++channel) {
        for (size_t frame = 0; frame < frames + kGuardFrames; ++frame) {
            const uint32_t got = bitsOf(actual[channel][frame]);
            const uint32_t want = frame < frames ? bitsOf(expected[channel][frame]) : kUntouched;
            if (got != want && reported++ < 4) {
                char line[160];
                std::snprintf(line, sizeof(line),
                              "%s: channel %d frame %zu: 0x%08" PRIX32 ", expected 0x%08" PRIX32
                              "%s",
                              where.c_str(), channel, frame, got, want,
                              frame < frames ? "" : " (past the block: untouched)");
                fail(line);
            }
        }
    }
}

// ---- The checks -----------------------------------------------------------

int checkIdentity(const char* path) {
    std::printf("C library %s\n", gnu_get_libc_version());
    HostedEffect effect(path);
    if (!effect.ready()) {
        return 1;
    }
    const AEffect& d = *effect.descriptor();
    expectInt("unique ID", d.uniqueID, fourCharCode('Q', 'O', 'X', 'T'));
    expectInt("inputs", d.numInputs, 2);
    expectInt("outputs", d.numOutputs, 2);
    expectInt("parameters", d.numParams, 6);
    expectInt("programs", d.numPrograms, 4);
    expectInt("replacing processing flag", d.flags & effFlagsCanReplacing, effFlagsCanReplacing);
    if (d.processReplacing == nullptr) {
        fail("no replacing process function");
    }
    expectText("effect name", effect.text(effGetEffectName, 0, 32), "Ostrel (Optimized)");
    expectText("vendor", effect.text(effGetVendorString, 0, 64), "Tarnwick");
    expectInt("interface version", effect.dispatch(effGetVstVersion), 2400);
    if (versionQueries > 0) {
        std::printf("the module asked the host's version %d times\n", versionQueries);
    }
    return failures == 0 ? 0 : 1;
}

int checkPrograms(const char* path) {
    HostedEffect effect(path);
    if (!effect.ready()) {
        return 1;
    }
    for (int program = 0; program < 4; ++program) {
        const reference::FactoryProgram& expected =
            reference::factoryPrograms()[static_cast<size_t>(program)];
        effect.dispatch(effSetProgram, 0, program);
        expectInt("current program", effect.dispatch(effGetProgram), program);
        expectText("program name", effect.text(effGetProgramName, 0, 24), expected.name);
        for (int32_t index = 0; index < 6; ++index) {
            const float value = effect.descriptor()->getParameter(effect.descriptor(), index);
            const float want = expected.values[static_cast<size_t>(index)];
            if (bitsOf(value) != bitsOf(want)) {
                fail(std::string(expected.name) + " parameter " + std::to_string(index) + ": " +
                     reference::hexBits(value) + ", expected " + reference::hexBits(want));
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

// Plays the frame counts one after the other over the same two input
// channels, with output buffers of their own or in place.
void processSetting(const HostedEffect& effect, const Setting& setting, bool inPlace,
                    const std::vector<float>* signal) {
    const reference::Coefficients c = reference::coefficientsFor(settingValues(setting));
    size_t position = 0;
    for (const int32_t frames : kFrameCounts) {
        const auto count = static_cast<size_t>(frames);
        std::vector<float> expected[2];
        std::vector<float> actual[2];
        std::vector<float> inputs[2];
        for (int channel = 0; channel < 2; ++channel) {
            const auto first = signal[channel].begin() + static_cast<std::ptrdiff_t>(position);
            inputs[channel].assign(first, first + static_cast<std::ptrdiff_t>(count));
            inputs[channel].resize(count + kGuardFrames, floatOf(kUntouched));
            expected[channel] = inputs[channel];
            actual[channel].assign(count + kGuardFrames, floatOf(kUntouched));
        }
        reference::process(c, inputs[0].data(), inputs[1].data(), expected[0].data(),
                           expected[1].data(), frames);
        float* in[2] = {inputs[0].data(), inputs[1].data()};
        float* out[2] = {actual[0].data(), actual[1].data()};
        if (inPlace) {
            actual[0] = inputs[0];
            actual[1] = inputs[1];
            in[0] = actual[0].data();
            in[1] = actual[1].data();
            out[0] = actual[0].data();
            out[1] = actual[1].data();
        }
        effect.descriptor()->processReplacing(effect.descriptor(), in, out, frames);
        const std::string where = std::string(setting.name) + (inPlace ? ", in place" : "") +
                                  ", block of " + std::to_string(frames) + " at frame " +
                                  std::to_string(position);
        // In place, the frames past the block hold the untouched pattern too.
        compareBlock(where, actual, expected, count);
        for (int channel = 0; channel < 2 && !inPlace; ++channel) {
            const auto first = signal[channel].begin() + static_cast<std::ptrdiff_t>(position);
            if (!std::equal(first, first + static_cast<std::ptrdiff_t>(count),
                            inputs[channel].begin(),
                            [](float a, float b) { return bitsOf(a) == bitsOf(b); })) {
                fail(where + ": the input of channel " + std::to_string(channel) + " was changed");
            }
        }
        position += count;
    }
}

int checkProcess(const char* path) {
    HostedEffect effect(path);
    if (!effect.ready()) {
        return 1;
    }
    effect.resume();
    size_t total = 0;
    for (const int32_t frames : kFrameCounts) {
        total += static_cast<size_t>(frames);
    }
    const std::vector<float> signal[2] = {inputChannel(0, total), inputChannel(1, total)};
    int blocks = 0;
    for (const Setting& setting : kSettings) {
        applySetting(effect, setting);
        for (const bool inPlace : {false, true}) {
            processSetting(effect, setting, inPlace, signal);
            blocks += static_cast<int>(sizeof(kFrameCounts) / sizeof(kFrameCounts[0]));
        }
    }
    std::printf("%d blocks of %zu frames in all compared bit for bit\n", blocks, 2 * total);
    return failures == 0 ? 0 : 1;
}

int checkReload(const char* path) {
    constexpr int kCycles = 25;
    const std::vector<float> signal[2] = {inputChannel(0, 13), inputChannel(1, 13)};
    const Setting& setting = kSettings[1];
    const reference::Coefficients c = reference::coefficientsFor(settingValues(setting));
    std::vector<float> expected[2] = {std::vector<float>(13 + kGuardFrames, floatOf(kUntouched)),
                                      std::vector<float>(13 + kGuardFrames, floatOf(kUntouched))};
    reference::process(c, signal[0].data(), signal[1].data(), expected[0].data(),
                       expected[1].data(), 13);
    for (int cycle = 0; cycle < kCycles && failures == 0; ++cycle) {
        HostedEffect effect(path);
        if (!effect.ready()) {
            break;
        }
        expectInt("unique ID", effect.descriptor()->uniqueID, fourCharCode('Q', 'O', 'X', 'T'));
        effect.resume();
        applySetting(effect, setting);
        std::vector<float> inputs[2] = {signal[0], signal[1]};
        std::vector<float> actual[2] = {std::vector<float>(13 + kGuardFrames, floatOf(kUntouched)),
                                        std::vector<float>(13 + kGuardFrames, floatOf(kUntouched))};
        float* in[2] = {inputs[0].data(), inputs[1].data()};
        float* out[2] = {actual[0].data(), actual[1].data()};
        effect.descriptor()->processReplacing(effect.descriptor(), in, out, 13);
        compareBlock("cycle " + std::to_string(cycle), actual, expected, 13);
    }
    if (failures == 0) {
        std::printf("%d cycles of load, create, process, close and unload\n", kCycles);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s identity|programs|process|reload MODULE\n", argv[0]);
        return 2;
    }
    const std::string check = argv[1];
    const char* path = argv[2];
    int result = 2;
    if (check == "identity") {
        result = checkIdentity(path);
    } else if (check == "programs") {
        result = checkPrograms(path);
    } else if (check == "process") {
        result = checkProcess(path);
    } else if (check == "reload") {
        result = checkReload(path);
    } else {
        std::fprintf(stderr, "unknown check %s\n", check.c_str());
        return 2;
    }
    // A check that ended early still reports what failed before it.
    if (result == 0 && failures != 0) {
        result = 1;
    }
    std::printf("%s: %s\n", check.c_str(), result == 0 ? "passed" : "failed");
    return result;
}
