// The bundle through Debian's LV2 tools, as a user meets it: lv2info shows
// what a host sees, and lv2apply renders a sound file through it. LV2_PATH
// names the build's bundle folder alone, so no other plug-in is loaded.
//
// lv2apply's partition: a probe plug-in of the tests' own records the length
// of every run; lv2apply runs one frame at a time, so every frame of its
// render takes the scalar path. The render is compared bit for bit with the
// reference for the partition the probe saw.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lv2_harness.h"
#include "tests/processing_harness.h"
#include "tests/support/Interleaved.h"

namespace {

// Passed to lv2apply as the plug-in to run in lv2applyPartition, with LV2_PATH set to the probe's
// folder. It has to equal the URI that the probe's own bundle declares, or lv2apply finds nothing
// to load.
constexpr const char* kProbeUri = "urn:tarnwick:ostrel-test:partition-probe";
// Same order as the entries of reference::ParameterValues: the render test pairs
// kControlSymbols[i] with values[i]. Reordering one without the other would send a value to the
// wrong control.
const char* const kControlSymbols[] = {"gain_in",   "shape1", "shape2",
                                       "shape_mix", "wet",    "gain_out"};

// The status stays -1 when the shell could not be started or did not exit normally, so a
// comparison with 0 fails in those cases too.
struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error
};

// Makes one shell word of the text. Inside single quotes the shell takes everything literally
// except the quote itself, so a quote closes the word, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// The first argument is the tool's own name. The LV2_PATH assignment stands before it on the
// command line, so it holds for that command alone and leaves the test process's environment as it
// was.
ToolRun runTool(const std::string& lv2Path, const std::vector<std::string>& arguments) {
    std::string command = "LV2_PATH=" + quoted(lv2Path);
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    // popen hands over standard output alone; joining standard error to it puts the tool's own
    // messages into the test's failure text.
    command += " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t got = 0;
    // Reads until the tool closes its end, before pclose waits for it. fread adds no terminator,
    // so the count it returned is what gets appended.
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        run.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code, so it has to be unpacked. A command the shell
    // cannot find arrives here as 127, and a shell ended by a signal as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Asks the shell, so the search follows the same PATH as runTool's command. The name goes in
// unquoted and must be a plain word.
bool toolInstalled(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A macro because GTEST_SKIP returns from the function it stands in: within a helper function it
// would leave the helper and let the test carry on. The package must be a string literal, since it
// is joined to the message at compile time.
#define REQUIRE_TOOL(tool, package)                        \
    do {                                                   \
        if (!toolInstalled(tool)) {                        \
            GTEST_SKIP() << "\nmissing package: " package; \
        }                                                  \
    } while (false)

// A file of the running test's own: CTest may run the tests side by side.
std::string scratchFile(const std::string& name) {
    // This is null outside a running test, so the function may be called just from a test body or
    // its helpers. Both lv2apply tests probe with the same file names; the prefix keeps them
    // apart, as in Lv2Apply.RunsOneFramePerRun-probe-in.wav.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(OSTREL_LV2_SCRATCH_FOLDER) + "/" + test->test_suite_name() + "." +
           test->name() + "-" + name;
}

// Both channels must have the same length; the frame count is taken from the left one.
bool writeStereo(const std::string& path, const std::vector<float>& left,
                 const std::vector<float>& right) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    // Float samples go into the file without rounding to integers, which the bit-for-bit
    // comparison of the render depends on.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const std::vector<float> interleaved = testing_support::interleaved(left, right);
    const sf_count_t frames = static_cast<sf_count_t>(left.size());
    const bool written = sf_writef_float(file, interleaved.data(), frames) == frames;
    // The close comes first in the expression so that it also happens after a short write. Its
    // result counts because closing can still have data to put on disk.
    return sf_close(file) == 0 && written;
}

// The two channels of a float file; false unless it is a two-channel file of
// 32-bit floats.
bool readStereo(const std::string& path, std::vector<float>& left, std::vector<float>& right) {
    // libsndfile wants the structure zeroed before a file is opened for reading; it fills in the
    // fields itself.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return false;
    }
    const bool floats = info.channels == 2 && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * 2);
    const bool read = sf_readf_float(file, interleaved.data(), info.frames) == info.frames;
    sf_close(file);
    // The vectors are replaced from here on even if the result is false, whereas a file that
    // cannot be opened leaves them untouched. Callers must look at the result first.
    left.clear();
    right.clear();
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        left.push_back(interleaved[i]);
        right.push_back(interleaved[i + 1]);
    }
    return floats && read;
}

// The run lengths lv2apply uses for a file of frameCount frames, read from
// what the probe wrote. Empty (and a test failure) when the probe's output
// does not hold a consistent partition.
std::vector<int32_t> lv2applyPartition(int32_t frameCount) {
    const std::string input = scratchFile("probe-in.wav");
    const std::string output = scratchFile("probe-out.wav");
    const std::vector<float> silence(static_cast<size_t>(frameCount), 0.0f);
    EXPECT_TRUE(writeStereo(input, silence, silence));
    const ToolRun run =
        runTool(OSTREL_LV2_PROBE_FOLDER, {"lv2apply", "-i", input, "-o", output, kProbeUri});
    EXPECT_EQ(run.status, 0) << run.output;
    // The probe's left channel holds the length of the run a frame belongs to, the right channel
    // its position in that run. Runs of 3 and 1 frames read as lengths 3 3 3 1 and positions 0 1 2
    // 0, and give the partition {3, 1}.
    std::vector<float> lengths;
    std::vector<float> positions;
    EXPECT_TRUE(readStereo(output, lengths, positions)) << output;
    EXPECT_EQ(lengths.size(), static_cast<size_t>(frameCount));
    std::vector<int32_t> partition;
    size_t frame = 0;
    while (frame < lengths.size()) {
        const int32_t length = static_cast<int32_t>(lengths[frame]);
        // A length of zero would keep the loop on the same frame for ever, and one past the end
        // would read beyond the positions. With both refused, a returned partition adds up to
        // exactly the frames read.
        if (length <= 0 || frame + static_cast<size_t>(length) > lengths.size()) {
            ADD_FAILURE() << "no run length at frame " << frame;
            return {};
        }
        // The length is read at the run's first frame alone; counting the positions confirms it.
        // Had a run been shorter than it claimed, the position would fall back to 0 early.
        for (int32_t i = 0; i < length; ++i) {
            if (positions[frame + static_cast<size_t>(i)] != static_cast<float>(i)) {
                ADD_FAILURE() << "frame " << frame + static_cast<size_t>(i)
                              << " is not at position " << i << " of its run";
                return {};
            }
        }
        partition.push_back(length);
        frame += static_cast<size_t>(length);
    }
    return partition;
}

// ---- lv2info

// The port blocks of lv2info's listing, keyed by their "Port N:" line, each
// as field -> value.
std::vector<std::vector<std::pair<std::string, std::string>>> portBlocks(const std::string& text) {
    std::vector<std::vector<std::pair<std::string, std::string>>> blocks;
    std::istringstream lines(text);
    std::string line;
    // Lines before the first port heading belong to the plug-in as a whole and are dropped;
    // blocks.back() would have no block to return for them.
    bool inPort = false;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            continue;
        }
        const std::string content = line.substr(start);
        if (content.rfind("Port ", 0) == 0) {
            blocks.emplace_back();
            inPort = true;
            continue;
        }
        const size_t colon = content.find(':');
        // A line that starts with a URI also contains a colon and would otherwise be stored as a
        // field called http.
        if (!inPort || colon == std::string::npos || content.rfind("http", 0) == 0) {
            continue;
        }
        // "Default:   0.5" is stored as Default and 0.5. With nothing after the colon the search
        // finds no position, and the value is stored empty.
        const size_t value = content.find_first_not_of(" \t", colon + 1);
        blocks.back().emplace_back(content.substr(0, colon),
                                   value == std::string::npos ? "" : content.substr(value));
    }
    return blocks;
}

std::string field(const std::vector<std::pair<std::string, std::string>>& block,
                  const std::string& name) {
    for (const auto& entry : block) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return "<none>";
}

// Six decimals, as lv2info prints its numbers, so that values can be compared as text: 0.5 becomes
// 0.500000.
std::string fixed6(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

TEST(Lv2Info, ShowsPortsRangesDefaultsAndPresets) {
    REQUIRE_TOOL("lv2info", "lilv-utils");
    const ToolRun run = runTool(lv2_testing::bundleFolder(), {"lv2info", lv2_testing::kPluginUri});
    ASSERT_EQ(run.status, 0) << run.output;
    SCOPED_TRACE(run.output);
    EXPECT_NE(run.output.find("Name:              Ostrel (Optimized)\n"), std::string::npos);
    EXPECT_NE(run.output.find("Optional Features: http://lv2plug.in/ns/lv2core#hardRTCapable\n"),
              std::string::npos);
    EXPECT_EQ(run.output.find("Required Features"), std::string::npos);
    EXPECT_NE(run.output.find("Binary:            file://" + lv2_testing::bundlePath() +
                              "ostrel_lv2.so\n"),
              std::string::npos);

    // Presets: one line each, in no particular order.
    const size_t presets = run.output.find("Presets:");
    // Must stop the test here: substr throws when its start is npos.
    ASSERT_NE(presets, std::string::npos);
    const std::string presetList = run.output.substr(presets, run.output.find("Port 0:") - presets);
    for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
        // The newline in the search keeps a program's name from matching the beginning of a longer
        // one.
        EXPECT_NE(presetList.find(std::string(" ") + program.name + "\n"), std::string::npos)
            << program.name;
    }

    // The index in this table is the port number: four audio ports, then the six controls in the
    // order of kControlSymbols.
    const struct {
        const char* symbol;
        const char* name;
        const char* direction;
    } expected[] = {
        {"in_left", "Left in", "InputPort"},
        {"in_right", "Right in", "InputPort"},
        {"out_left", "Left out", "OutputPort"},
        {"out_right", "Right out", "OutputPort"},
        {"gain_in", "GainIn", "InputPort"},
        {"shape1", "Shape1", "InputPort"},
        {"shape2", "Shape2", "InputPort"},
        {"shape_mix", "Shape1/2", "InputPort"},
        {"wet", "Wet", "InputPort"},
        {"gain_out", "GainOut", "InputPort"},
    };
    const auto blocks = portBlocks(run.output);
    // An assertion rather than an expectation, because the loop below indexes ten blocks.
    ASSERT_EQ(blocks.size(), 10u);
    for (size_t port = 0; port < 10; ++port) {
        SCOPED_TRACE("port " + std::to_string(port));
        EXPECT_EQ(field(blocks[port], "Symbol"), expected[port].symbol);
        EXPECT_EQ(field(blocks[port], "Name"), expected[port].name);
        const std::string portText =
            run.output.substr(run.output.find("Port " + std::to_string(port) + ":"));
        const std::string kind = port < 4 ? "AudioPort" : "ControlPort";
        EXPECT_NE(portText.find("lv2core#" + kind), std::string::npos);
        EXPECT_NE(portText.find(std::string("lv2core#") + expected[port].direction),
                  std::string::npos);
        if (port < 4) {
            EXPECT_EQ(field(blocks[port], "Default"), "<none>");
            continue;
        }
        EXPECT_EQ(field(blocks[port], "Minimum"), "0.000000");
        EXPECT_EQ(field(blocks[port], "Maximum"), "1.000000");
        // The defaults are those of the first factory program. Controls start at port 4, so port 4
        // is checked against values[0] and port 9 against values[5].
        EXPECT_EQ(field(blocks[port], "Default"),
                  fixed6(reference::factoryPrograms()[0].values[port - 4]));
    }
}

// ---- lv2apply

TEST(Lv2Apply, RunsOneFramePerRun) {
    REQUIRE_TOOL("lv2apply", "lilv-utils");
    for (int32_t frames : {1, 9, 1000, 4099}) {
        const std::vector<int32_t> partition = lv2applyPartition(frames);
        // Expects as many ones as there are frames. The empty list that lv2applyPartition returns
        // on failure does not match either.
        EXPECT_EQ(partition, std::vector<int32_t>(static_cast<size_t>(frames), 1))
            << frames << " frames";
    }
}

TEST(Lv2Apply, RenderMatchesReferenceBitForBit) {
    REQUIRE_TOOL("lv2apply", "lilv-utils");
    constexpr int32_t kFrames = 4099;
    const std::vector<int32_t> partition = lv2applyPartition(kFrames);
    // Without a partition the reference loop would not run and the expected output would stay at
    // zeros.
    ASSERT_FALSE(partition.empty());

    std::vector<reference::ParameterValues> settings;
    for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
        settings.push_back(program.values);
    }
    settings.push_back({0.8f, 0.3f, 0.7f, 0.2f, 0.9f, 0.6f});
    // Puts each control at one end of its range.
    settings.push_back({0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f});

    // One fixed-seed generator serves the whole loop: each setting gets fresh samples, yet a
    // failure repeats on the next run.
    std::mt19937 random(47u);
    const std::string input = scratchFile("render-in.wav");
    const std::string output = scratchFile("render-out.wav");
    for (const reference::ParameterValues& values : settings) {
        std::vector<std::string> arguments = {"lv2apply", "-i", input, "-o", output};
        std::string description;
        // Builds -c symbol value for each control; 0.8f is written as 0.800000012 and read back as
        // the same float.
        for (size_t parameter = 0; parameter < 6; ++parameter) {
            char text[32];
            // Nine significant digits bring a float back exactly.
            std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(values[parameter]));
            arguments.insert(arguments.end(), {"-c", kControlSymbols[parameter], text});
            description += std::string(" ") + kControlSymbols[parameter] + "=" + text;
        }
        arguments.push_back(lv2_testing::kPluginUri);
        SCOPED_TRACE(description);

        const std::vector<float> left = processing::mixedContent(random, kFrames);
        const std::vector<float> right = processing::mixedContent(random, kFrames);
        ASSERT_TRUE(writeStereo(input, left, right));
        const ToolRun run = runTool(lv2_testing::bundleFolder(), arguments);
        ASSERT_EQ(run.status, 0) << run.output;

        std::vector<float> expectedLeft(left.size());
        std::vector<float> expectedRight(right.size());
        const reference::Coefficients coefficients = reference::coefficientsFor(values);
        size_t start = 0;
        // The reference is called with the probed run lengths, not once for the whole file,
        // because the split decides which path computes a frame. The coefficients are worked out
        // once, as the controls stay put during a render.
        for (int32_t length : partition) {
            reference::process(coefficients, left.data() + start, right.data() + start,
                               expectedLeft.data() + start, expectedRight.data() + start, length);
            start += static_cast<size_t>(length);
        }
        std::vector<float> renderedLeft;
        std::vector<float> renderedRight;
        ASSERT_TRUE(readStereo(output, renderedLeft, renderedRight));
        EXPECT_TRUE(processing::sameBits("left", left, expectedLeft, renderedLeft));
        EXPECT_TRUE(processing::sameBits("right", right, expectedRight, renderedRight));
    }
}

}  // namespace
