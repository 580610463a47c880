// Ostrel in a real host: Debian's Ardour 7. Its VST 3 scanner on the built
// bundle, and a headless session (ardour7-lua, dummy backend) that renders a
// fixed test signal through each format's plug-in (VST 3, VST 2, LV2) with
// parameters set; every exported sample is compared bit for bit with the
// reference for the calls Ardour makes, which are its engine cycles. The
// same sessions choose factory programs while the transport rolls, and put
// the plug-in on a mono track.
//
// Each test works in a scratch home of its own: Ardour's configuration
// (the dummy backend shown), the test signal's Lua script and the export
// preset from tests/fixtures/ardour, and a fresh plug-in cache. A copy of
// each module is made there, dated a few seconds back: Ardour trusts a
// cache entry only when the module is older than the entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"

namespace {

const std::string kArdourLibraries = "/usr/lib/ardour7";
const std::string kScanner = kArdourLibraries + "/ardour-vst3-scanner";
const std::string kVst2Scanner = kArdourLibraries + "/ardour-vst-scanner";
constexpr int32_t kFrames = 48000;
const reference::ParameterValues kValues = {0.9f, 0.3f, 0.7f, 0.25f, 0.8f, 0.6f};

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

// Runs command with a shell, its output and errors together.
int run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output.append(buffer, count);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// A module dated back, so a scan now makes a cache entry Ardour trusts.
void backdate(const std::string& path) {
    struct utimbuf times;
    times.actime = std::time(nullptr) - 10;
    times.modtime = times.actime;
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// What a session asks of Ardour: a track of two channels or one (strict
// I/O: the track keeps its width through the plug-in, as tracks made in
// Ardour's editor do), and the factory programs chosen, one after another,
// while the transport rolls. Each shape renders in folders of its name.
struct SessionShape {
    std::string name = "stereo";
    int channels = 2;
    bool strictIo = false;
    std::vector<std::string> programs;
    // The insert's audio line: its input and output streams.
    std::string audio = "audio 2 2\n";
};

class Ardour : public ::testing::Test {
protected:
    void SetUp() override {
        if (!exists(kScanner) || system("command -v ardour7-lua >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "missing package: ardour (no " << kScanner << " or ardour7-lua)";
        }
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home_ = std::string(OSTREL_ARDOUR_SCRATCH) + "/" + info->name();
        std::string output;
        ASSERT_EQ(run("rm -rf " + shellQuoted(home_) + " && mkdir -p " +
                          shellQuoted(home_ + "/config/ardour7/scripts") + " " +
                          shellQuoted(home_ + "/config/ardour7/export") + " " +
                          shellQuoted(home_ + "/cache") + " " + shellQuoted(home_ + "/vst3") + " " +
                          shellQuoted(home_ + "/vst"),
                      output),
                  0)
            << output;
        const std::string fixtures = OSTREL_ARDOUR_FIXTURES;
        copyFile(fixtures + "/config", home_ + "/config/ardour7/config");
        copyFile(fixtures + "/ostrel-test-signal.lua",
                 home_ + "/config/ardour7/scripts/ostrel-test-signal.lua");
        copyFile(fixtures + "/ostrel-test.preset",
                 home_ + "/config/ardour7/export/ostrel-test.preset");
    }

    std::string environment() const {
        return "env HOME=" + shellQuoted(home_) +
               " XDG_CONFIG_HOME=" + shellQuoted(home_ + "/config") +
               " XDG_CACHE_HOME=" + shellQuoted(home_ + "/cache") + " ";
    }

    // The bundle copied into the scratch home's vst3 folder; its binary.
    std::string copiedBundle() {
        const std::string bundle = home_ + "/vst3/Ostrel.vst3";
        const std::string binary = bundle + "/Contents/x86_64-linux/Ostrel.so";
        std::string output;
        EXPECT_EQ(
            run("cp -r " + shellQuoted(OSTREL_VST3_BUNDLE) + " " + shellQuoted(home_ + "/vst3/"),
                output),
            0)
            << output;
        backdate(binary);
        return bundle;
    }

    std::string scanVst3(const std::string& bundle, std::string& output) {
        EXPECT_EQ(run(environment() + "LD_LIBRARY_PATH=" + kArdourLibraries + " " + kScanner +
                          " -f -v " + shellQuoted(bundle),
                      output),
                  0)
            << output;
        std::string listing;
        run("cat " + shellQuoted(home_) + "/cache/ardour7/vst/*.v3i", listing);
        return listing;
    }

    // The paths that show Ardour the plug-in of each format: a scanned
    // copy of the VST 3 bundle or of the VST 2 module, the built LV2 bundle.
    std::string vst3Paths() {
        const std::string bundle = copiedBundle();
        std::string output;
        scanVst3(bundle, output);
        return "VST3_PATH=" + shellQuoted(home_ + "/vst3");
    }

    std::string vst2Paths() {
        const std::string module = home_ + "/vst/ostrel.so";
        copyFile(OSTREL_VST2_MODULE, module);
        backdate(module);
        std::string output;
        EXPECT_EQ(run(environment() + "LD_LIBRARY_PATH=" + kArdourLibraries + " " + kVst2Scanner +
                          " -f " + shellQuoted(module),
                      output),
                  0)
            << output;
        return "LXVST_PATH=" + shellQuoted(home_ + "/vst");
    }

    static std::string lv2Paths() { return "LV2_PATH=" + shellQuoted(OSTREL_LV2_BUNDLE_FOLDER); }

    // Renders through the plug-in of type in a session of the given shape,
    // into its own session and output folders; the Lua script's output. A
    // session that hangs is stopped after two minutes.
    std::string render(const std::string& type, const std::string& paths,
                       const SessionShape& shape) {
        std::string values;
        for (float value : kValues) {
            char text[32];
            std::snprintf(text, sizeof(text), "%.9g ", static_cast<double>(value));
            values += text;
        }
        std::string programs;
        for (const std::string& program : shape.programs) {
            programs += (programs.empty() ? "" : ",") + program;
        }
        const std::string out = outFolder(shape);
        std::string output;
        const int status =
            run("mkdir -p " + shellQuoted(out) + " && " + environment() + paths + " PLUGIN_TYPE=" +
                    type + " VALUES=" + shellQuoted(values) + " FRAMES=" + std::to_string(kFrames) +
                    " CHANNELS=" + std::to_string(shape.channels) + " STRICT_IO=" +
                    (shape.strictIo ? "1" : "0") + " PROGRAMS=" + shellQuoted(programs) +
                    " SESSION_FOLDER=" + shellQuoted(home_ + "/session-" + shape.name) +
                    " OUT_FOLDER=" + shellQuoted(out) + " timeout 120 ardour7-lua " +
                    shellQuoted(std::string(OSTREL_ARDOUR_FIXTURES) + "/render.lua"),
                output);
        EXPECT_EQ(status, 0) << (status == 124 ? "the session hung\n" : "") << output;
        return output;
    }

    std::string outFolder(const SessionShape& shape) const { return home_ + "/out-" + shape.name; }

    void expectRenderedLikeReference(const std::string& type, const std::string& paths,
                                     const SessionShape& shape = SessionShape());

    std::string home_;
};

// The test signal's sample k of channel c, as ostrel-test-signal.lua makes
// it: Lua computes in doubles, the buffer takes floats.
float testSignal(int64_t k, int c) {
    if ((k + 7 * c) % 61 == 0) {
        return static_cast<float>(k % 2 == 0 ? 1e-10 : -3e-12);
    }
    return static_cast<float>(static_cast<double>(((k * 7919 + c * 104729) % 65536) - 32768) /
                              16384.0);
}

// A 32-bit float WAV file's interleaved stereo samples.
std::vector<float> wavSamples(const std::string& path, int& channels) {
    const std::string bytes = readFile(path);
    channels = 0;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        ADD_FAILURE() << path << " is no WAV file";
        return {};
    }
    size_t at = 12;
    uint16_t format = 0;
    uint16_t bits = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt ") {
            std::memcpy(&format, bytes.data() + body, 2);
            uint16_t count;
            std::memcpy(&count, bytes.data() + body + 2, 2);
            channels = count;
            std::memcpy(&bits, bytes.data() + body + 14, 2);
        } else if (id == "data") {
            EXPECT_TRUE(format == 3 || format == 0xFFFE) << "format " << format;
            EXPECT_EQ(bits, 32);
            std::vector<float> samples(std::min<size_t>(size, bytes.size() - body) / 4);
            std::memcpy(samples.data(), bytes.data() + body, samples.size() * 4);
            return samples;
        }
        at = body + size + (size & 1);
    }
    ADD_FAILURE() << path << " has no data";
    return {};
}

// A factory program's values by name; the test's own table.
const reference::ParameterValues* programValues(const std::string& name) {
    for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
        if (name == program.name) {
            return &program.values;
        }
    }
    return nullptr;
}

void expectValueLines(const std::string& output, const std::string& prefix,
                      const reference::ParameterValues& values) {
    for (size_t index = 0; index < values.size(); ++index) {
        char line[96];
        std::snprintf(line, sizeof(line), "%s%zu %.9g\n", prefix.c_str(), index,
                      static_cast<double>(values[index]));
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
}

void Ardour::expectRenderedLikeReference(const std::string& type, const std::string& paths,
                                         const SessionShape& shape) {
    const std::string output = render(type, paths, shape);
    if (HasFailure()) {
        return;
    }
    EXPECT_NE(output.find(shape.audio), std::string::npos) << shape.audio << output;
    for (const char* name : {"GainIn", "Shape1", "Shape2", "Shape1/2", "Wet", "GainOut"}) {
        EXPECT_NE(output.find(std::string("parameter ") + name + "\n"), std::string::npos)
            << name << "\n"
            << output;
    }
    expectValueLines(output, "value ", kValues);
    // Each program was loaded with the transport rolling and the engine
    // running on; afterwards Ardour holds the program's values.
    reference::ParameterValues values = kValues;
    for (const std::string& program : shape.programs) {
        const reference::ParameterValues* programmed = programValues(program);
        ASSERT_NE(programmed, nullptr) << program;
        const size_t line = output.find("program " + program + " ");
        ASSERT_NE(line, std::string::npos) << program << "\n" << output;
        const std::string text = output.substr(line, output.find('\n', line) - line);
        const std::string moved = " true true";
        EXPECT_TRUE(text.size() > moved.size() &&
                    text.compare(text.size() - moved.size(), moved.size(), moved) == 0)
            << "the transport rolling on while the program loads: " << text;
        expectValueLines(output, "program value " + program + " ", *programmed);
        values = *programmed;
    }
    int channels = 0;
    const std::vector<float> samples = wavSamples(outFolder(shape) + "/render.wav", channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(samples.size(), static_cast<size_t>(2 * kFrames));

    // Ardour hands the plug-in whole engine cycles, each a multiple of eight
    // frames: every frame takes the wide path. The signal's first exported
    // sample is wherever its generator stood after the export's pre-roll. A
    // mono track's one channel is the signal's first, and each channel of the
    // effect is computed alone: what reaches both sides of the master is the
    // left output of a stereo call with that channel on both inputs.
    const reference::Coefficients c = reference::coefficientsFor(values);
    const int inputs = shape.channels;
    auto expected = [&c, inputs](int64_t k, int channel) {
        return reference::wideLane(c, testSignal(k, inputs == 1 ? 0 : channel));
    };
    // The window spans several of the signal's tiny samples (every 61st), so
    // starts one period of its main sequence (65536) apart cannot both fit.
    int64_t start = -1;
    for (int64_t candidate = 0; candidate < 48000 * 20 && start < 0; ++candidate) {
        bool match = true;
        for (int64_t k = 0; k < 256 && match; ++k) {
            match = reference::bitsOf(expected(candidate + k, 0)) ==
                        reference::bitsOf(samples[static_cast<size_t>(2 * k)]) &&
                    reference::bitsOf(expected(candidate + k, 1)) ==
                        reference::bitsOf(samples[static_cast<size_t>(2 * k + 1)]);
        }
        if (match) {
            start = candidate;
        }
    }
    ASSERT_GE(start, 0) << "the export does not start with the shaped test signal";
    int64_t differing = 0;
    for (int64_t k = 0; k < kFrames; ++k) {
        for (int channel = 0; channel < 2; ++channel) {
            const float actual = samples[static_cast<size_t>(2 * k + channel)];
            const float wanted = expected(start + k, channel);
            if (reference::bitsOf(actual) != reference::bitsOf(wanted)) {
                if (++differing <= 10) {
                    ADD_FAILURE() << "frame " << k << " channel " << channel << ": "
                                  << reference::hexBits(actual) << ", reference "
                                  << reference::hexBits(wanted) << " for input "
                                  << reference::hexBits(
                                         testSignal(start + k, inputs == 1 ? 0 : channel));
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
    std::printf("%s, %s: %d frames x 2 channels compared, %lld differ (signal from sample %lld)\n",
                type.c_str(), shape.name.c_str(), kFrames, static_cast<long long>(differing),
                static_cast<long long>(start));
}

TEST_F(Ardour, Vst3ScannerFindsOstrelWithTwoInputsTwoOutputs) {
    const std::string bundle = copiedBundle();
    std::string output;
    const std::string cache = scanVst3(bundle, output);
    std::printf("%s%s", output.c_str(), cache.c_str());
    EXPECT_NE(output.find("Class count: 2"), std::string::npos) << output;
    EXPECT_NE(output.find("Found Plugin: Ostrel (Optimized)"), std::string::npos) << output;
    EXPECT_NE(output.find("VST3: media: kAudio dir: kInput type: kMain n_busses: 1\n"
                          "[Info]: VST3: - bus: 0 count: 2"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("VST3: media: kAudio dir: kOutput type: kMain n_busses: 1\n"
                          "[Info]: VST3: - bus: 0 count: 2"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Skipping non-effect class: Component Controller Class"),
              std::string::npos);
    for (const char* field :
         {"uid=\"EC6D613492C540E2984ADACD32C3C597\"", "name=\"Ostrel (Optimized)\"",
          "vendor=\"Tarnwick\"", "category=\"Fx|Distortion\"", "version=\"1.0.0\"",
          "n_inputs=\"2\"", "n_outputs=\"2\"", "n_aux_inputs=\"0\"", "n_midi_inputs=\"0\""}) {
        EXPECT_NE(cache.find(field), std::string::npos) << field << "\n" << cache;
    }
}

TEST_F(Ardour, Vst3RenderMatchesReference) { expectRenderedLikeReference("VST3", vst3Paths()); }

TEST_F(Ardour, Vst2RenderMatchesReference) { expectRenderedLikeReference("LXVST", vst2Paths()); }

TEST_F(Ardour, Lv2RenderMatchesReference) { expectRenderedLikeReference("LV2", lv2Paths()); }

// Factory programs chosen through Ardour's presets while the session plays:
// two in a row, the second differing from the first in every value but
// one; the render afterwards carries the second's values. For VST 3 Ardour
// sets the program parameter on the controller and sends it to the
// processor; for VST 2 it selects the program; for LV2 it sets the ports
// from presets.ttl.
SessionShape programsWhilePlaying() {
    SessionShape shape;
    shape.name = "programs";
    shape.programs = {"Max", "Default"};
    return shape;
}

TEST_F(Ardour, Vst3ProgramsChosenWhilePlaying) {
    expectRenderedLikeReference("VST3", vst3Paths(), programsWhilePlaying());
}

TEST_F(Ardour, Vst2ProgramsChosenWhilePlaying) {
    expectRenderedLikeReference("LXVST", vst2Paths(), programsWhilePlaying());
}

TEST_F(Ardour, Lv2ProgramsChosenWhilePlaying) {
    expectRenderedLikeReference("LV2", lv2Paths(), programsWhilePlaying());
}

// A mono track, as Ardour's editor makes one (strict I/O): the plug-in's
// first input takes the track's channel, its second none, and only its first
// output goes on. Without strict I/O Ardour feeds the one channel to both
// inputs and the track goes on in stereo.
std::vector<SessionShape> monoTracks() {
    SessionShape strict;
    strict.name = "mono-strict";
    strict.channels = 1;
    strict.strictIo = true;
    strict.audio =
        "audio 1 1\ninput pin 0 0\ninput pin 1 4294967295\noutput pin 0 0\noutput pin 1 "
        "4294967295\n";
    SessionShape loose;
    loose.name = "mono-loose";
    loose.channels = 1;
    loose.audio = "audio 1 2\ninput pin 0 0\ninput pin 1 0\noutput pin 0 0\noutput pin 1 1\n";
    return {strict, loose};
}

TEST_F(Ardour, Vst3MonoTrack) {
    const std::string paths = vst3Paths();
    for (const SessionShape& shape : monoTracks()) {
        SCOPED_TRACE(shape.name);
        expectRenderedLikeReference("VST3", paths, shape);
    }
}

TEST_F(Ardour, Lv2MonoTrack) {
    for (const SessionShape& shape : monoTracks()) {
        SCOPED_TRACE(shape.name);
        expectRenderedLikeReference("LV2", lv2Paths(), shape);
    }
}

}  // namespace
