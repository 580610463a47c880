// The four built formats seen from outside: ostrel render, info and curve
// with --plugin on the VST 2 module, the VST 3 bundle, the CLAP file and the
// LV2 bundle, each output compared sample for sample with the shaping
// reference and with the others; and the messages for files that are not
// what their path promises.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/cli_harness.h"
#include "tests/cli_shaping_reference.h"
#include "tests/support/Interleaved.h"

namespace {

using namespace cli_test;
namespace ref = shaping_reference;
using nlohmann::json;

// Runs the ostrel command once for each built plug-in format and holds the results against three
// yardsticks: the shaping reference, the output of the first format in the list, and a table of
// what each format should report. The loops take their formats from builtFormats(), so a format
// added there is rendered, drawn and queried, and it also needs a row in the info test's table.
// expectedChannel() and the render test's command line describe one scenario twice, once as
// reference calls and once as options, and must change together. The last tests cover lookup by
// URI and the error text for wrong files.
struct BuiltFormat {
    const char* name;
    const char* path;
};

// VST 2 must stay first: the render test takes the first output as its baseline and names it "VST
// 2" in its failure text. The LV2 entry exists only in builds that define its bundle path.
const std::vector<BuiltFormat>& builtFormats() {
    static const std::vector<BuiltFormat> formats = {
        {"VST 2", OSTREL_MODULE_FILE},
        {"VST 3", OSTREL_VST3_BUNDLE},
        {"CLAP", OSTREL_CLAP_FILE},
#if defined(OSTREL_LV2_BUNDLE)
        {"LV2", OSTREL_LV2_BUNDLE},
#endif
    };
    return formats;
}

// Compares bits, not values: 0.0 and -0.0 count as different, and two NaNs with the same bits
// count as equal. On a mismatch, where receives the first difference; on success it is left as it
// was.
bool sameSamples(const std::vector<float>& a, const std::vector<float>& b, std::string& where) {
    if (a.size() != b.size()) {
        where = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
            where = "sample " + std::to_string(i) + ": " + std::to_string(a[i]) + " against " +
                    std::to_string(b[i]);
            return false;
        }
    }
    return true;
}

// A change the render is given, and the same for the reference.
struct Automation {
    size_t frame;
    // Index into the reference's parameter values, in the order listed here.
    size_t parameter;  // GainIn, Shape1, Shape2, Shape1/2, Wet, GainOut
    float value;
    // The same change as the three fields above, spelled for --automate. The table's spellings
    // vary on purpose of coverage: a lower-case name and a bare index appear beside the plain
    // names.
    const char* option;
};

// Changes inside a block, two at one frame, one on a block's first frame and
// one on its last, one in the last, short block.
const std::vector<Automation> kAutomation = {
    {3, 0, 0.75f, "3:GainIn=0.75"},   {700, 1, 0.25f, "700:Shape1=0.25"},
    {700, 2, 0.5f, "700:shape2=0.5"}, {1024, 3, 0.125f, "1024:Shape1/2=0.125"},
    {1535, 4, 0.9f, "1535:Wet=0.9"},  {2049, 5, 0.3f, "2049:GainOut=0.3"},
    {2050, 5, 0.6f, "2050:5=0.6"},
};

// The output a VST 2 host gives that cuts each call of 512 frames at the
// changes' frames and sets the values between the pieces.
std::vector<float> expectedChannel(const std::vector<float>& in) {
    // The starting values mirror the command line of the render test: --program Max, then Wet,
    // index 4, set to 0.7.
    ref::Parameters values = ref::kMax;
    values[4] = 0.7f;  // --set Wet=0.7
    std::vector<float> out(in.size());
    size_t next = 0;
    for (size_t start = 0; start < in.size(); start += 512) {
        const size_t end = std::min(start + 512, in.size());
        size_t at = start;
        while (at < end) {
            // Takes in all changes due by this frame, so two at frame 700 act together. This
            // relies on kAutomation being sorted by frame. It also guarantees progress: the next
            // change left lies beyond at, so no piece is empty.
            while (next < kAutomation.size() && kAutomation[next].frame <= at) {
                values[kAutomation[next].parameter] = kAutomation[next].value;
                ++next;
            }
            size_t pieceEnd = end;
            // A change exactly on the block's end does not cut it. The block 512 to 1024 is split
            // at 700 into 188 and 324 frames, and the change at 1024 waits for the next block. The
            // change at 1535 leaves a piece of one frame.
            if (next < kAutomation.size() && kAutomation[next].frame < end) {
                pieceEnd = kAutomation[next].frame;
            }
            // Coefficients are worked out anew for each piece, and values carries over from block
            // to block, so a change lasts until a later one replaces it.
            ref::processCall(in.data() + at, out.data() + at, pieceEnd - at,
                             reference::coefficientsFor(values));
            at = pieceEnd;
        }
    }
    return out;
}

TEST(Formats, RenderWithTheSameChangesGivesTheSameSamplesInEveryFormat) {
    TemporaryFolder folder;
    const std::string in = folder.file("in.wav");
    const size_t frames = 2100;  // four whole blocks and a short one
    const std::vector<float> left = testSignal(frames, 1.5f, 7u);
    const std::vector<float> right = testSignal(frames, 0.9f, 8u);
    // Float samples keep the input exact; rounding to integers in the file would break the bitwise
    // comparison with the reference.
    writeFloats(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000,
                testing_support::interleaved(left, right));
    const std::vector<float> expectedLeft = expectedChannel(left);
    const std::vector<float> expectedRight = expectedChannel(right);

    std::vector<float> first;
    for (const BuiltFormat& format : builtFormats()) {
        SCOPED_TRACE(format.name);
        const std::string out = folder.file(std::string("out-") + format.name + ".wav");
        std::vector<std::string> arguments = {"render", in,          out,   "--plugin", format.path,
                                              "-q",     "--program", "Max", "--set",    "Wet=0.7"};
        // Each change goes in as its own --automate option, in the table's order.
        for (const Automation& change : kAutomation) {
            arguments.push_back("--automate");
            arguments.push_back(change.option);
        }
        const RunResult run = runOstrel(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const FloatAudio output = readFloats(out);
        ASSERT_EQ(output.info.channels, 2);
        std::string where;
        EXPECT_TRUE(sameSamples(expectedLeft, channel(output.samples, 2, 0), where))
            << "left, " << where;
        EXPECT_TRUE(sameSamples(expectedRight, channel(output.samples, 2, 1), where))
            << "right, " << where;
        // The first format run sets the baseline. The comparison covers the interleaved samples,
        // so both channels at once.
        if (first.empty()) {
            first = output.samples;
        } else {
            EXPECT_TRUE(sameSamples(first, output.samples, where)) << "against VST 2, " << where;
        }
    }
}

TEST(Formats, CurveIsTheSameInEveryFormat) {
    std::string first;
    for (const BuiltFormat& format : builtFormats()) {
        SCOPED_TRACE(format.name);
        const RunResult run = runOstrel({"curve", "--plugin", format.path, "--program", "Medium",
                                         "--set", "Shape2=0.3", "--points", "37"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The 37 points asked for and one line more.
        EXPECT_EQ(linesOf(run.out).size(), 38u);
        if (first.empty()) {
            first = run.out;
        } else {
            // The printed text must match character for character, number formatting included.
            EXPECT_EQ(run.out, first);
        }
    }
}

// Collects the names at the top level only, without their values; as a set, the result does not
// depend on the order of the fields.
std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.insert(it.key());
    }
    return keys;
}

// What each format offers besides the six: VST 3 its program-change
// parameter and its bypass, CLAP its bypass.
struct Offer {
    const char* format;
    // The six shared parameters plus the entries of extra: 6 + 2 for VST 3, 6 + 1 for CLAP.
    size_t parameters;
    const char* id;
    std::map<std::string, std::string> extra;  // name: "bypass" or "programChange"
};

TEST(Formats, InfoGivesTheSameFieldsForEveryFormat) {
    const std::vector<Offer> offers = {
        {"VST 2", 6, "QOXT", {}},
        {"VST 3",
         8,
         "EC6D613492C540E2984ADACD32C3C597",
         {{"Program", "programChange"}, {"Bypass", "bypass"}}},
        {"CLAP", 7, "net.tarnwick.ostrel", {{"Bypass", "bypass"}}},
        {"LV2", 6, "urn:tarnwick:ostrel", {}},
    };
    const char* six[] = {"GainIn", "Shape1", "Shape2", "Shape1/2", "Wet", "GainOut"};
    // Filled from the first parameter of the first format and kept across the loop, so every later
    // parameter, extras included, must have exactly the same fields.
    std::set<std::string> commonKeys;
    for (const BuiltFormat& format : builtFormats()) {
        SCOPED_TRACE(format.name);
        const RunResult run =
            runOstrel({"info", "--json", "--plugin", format.path, "--set", "Wet=0.25"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const json info = json::parse(run.out);
        const Offer* offer = nullptr;
        for (const Offer& candidate : offers) {
            // Converted to std::string because comparing two const char pointers would compare
            // addresses. A row whose format is not built, such as LV2, is simply never looked up.
            if (std::string(candidate.format) == format.name) {
                offer = &candidate;
            }
        }
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(info.at("format"), format.name);
        EXPECT_EQ(info.at("identity").at("name"), "Ostrel (Optimized)");
        EXPECT_EQ(info.at("identity").at("vendor"), "Tarnwick");
        EXPECT_EQ(info.at("identity").at("id"), offer->id);
        EXPECT_EQ(info.at("audio").at("inputs"), 2);
        EXPECT_EQ(info.at("audio").at("outputs"), 2);
        EXPECT_EQ(info.at("audio").at("latency"), 0);
        const json& parameters = info.at("parameters");
        ASSERT_EQ(parameters.size(), offer->parameters);
        for (size_t i = 0; i < parameters.size(); ++i) {
            const json& parameter = parameters[i];
            const std::string name = parameter.at("name");
            // The shared six must come first and in this order; a format's extras follow them.
            if (i < 6) {
                EXPECT_EQ(name, six[i]);
                EXPECT_EQ(parameter.at("minimum"), 0.0);
                EXPECT_EQ(parameter.at("maximum"), 1.0);
                EXPECT_EQ(parameter.at("bypass"), false);
            }
            // A name absent from extra must have both flags false. "Bypass" must have only bypass
            // set, and "Program" only programChange.
            const auto extra = offer->extra.find(name);
            EXPECT_EQ(parameter.at("bypass"),
                      extra != offer->extra.end() && extra->second == "bypass")
                << name;
            EXPECT_EQ(parameter.at("programChange"),
                      extra != offer->extra.end() && extra->second == "programChange")
                << name;
            const std::set<std::string> keys = keysOf(parameter);
            if (commonKeys.empty()) {
                commonKeys = keys;
            }
            EXPECT_EQ(keys, commonKeys) << name;
        }
        // 0.25 is exact in binary, so equality holds even if the value passed through a float.
        EXPECT_EQ(parameters[4].at("value").get<double>(), 0.25) << "--set reached the value";
        std::set<std::string> programs;
        for (const json& program : info.at("programs")) {
            programs.insert(program.at("name").get<std::string>());
        }
        // Compared as sets, so the order of the programs is not checked.
        EXPECT_EQ(programs, (std::set<std::string>{"Subtle", "Max", "Medium", "Default"}));
        for (const char* key :
             {"module", "binary", "format", "identity", "audio", "parameters", "programs"}) {
            EXPECT_TRUE(info.contains(key)) << key;
        }
    }
}

#if defined(OSTREL_LV2_BUNDLE)
TEST(Formats, AnLv2PluginIsFoundByItsUriOnLv2Path) {
    // LV2_PATH lists the folders that hold bundles, not the bundles themselves, hence the parent.
    const std::string folder = std::filesystem::path(OSTREL_LV2_BUNDLE).parent_path().string();
    setenv("LV2_PATH", folder.c_str(), 1);
    const RunResult run = runOstrel({"info", "--json", "--plugin", "urn:tarnwick:ostrel"});
    const RunResult missing = runOstrel({"info", "--plugin", "urn:tarnwick:nothing"});
    // Cleared before the first assertion, since a failing ASSERT returns at once and would leave
    // the variable set for later tests.
    unsetenv("LV2_PATH");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(json::parse(run.out).at("format"), "LV2");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("urn:tarnwick:nothing: no LV2 plug-in of this URI on LV2_PATH"),
              std::string::npos)
        << missing.err;
}
#endif

// A file or folder that is not what its name says: one message naming what
// was expected, exit 1, never a crash.
struct WrongFile {
    // Becomes part of the test's name, so it must be unique and hold only characters googletest
    // accepts there.
    const char* name;
    // The ending matters: the same CLAP file is refused as a VST 2 module when named clap.so and
    // as a VST 3 module when named clap.vst3.
    const char* path;     // made in the test's folder
    const char* content;  // "text", "folder", "vst2", "clap" or "vst3folder"
    const char* message;
};
// googletest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const WrongFile& c, std::ostream* os) { *os << c.name; }

class FormatErrors : public ::testing::TestWithParam<WrongFile> {};

TEST_P(FormatErrors, NameWhatWasExpected) {
    const WrongFile& c = GetParam();
    TemporaryFolder folder;
    const std::string path = folder.file(c.path);
    const std::string content = c.content;
    if (content == "text") {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // ostrel runs.
        std::ofstream(path) << "not a module\n";
    } else if (content == "folder") {
        std::filesystem::create_directory(path);
    } else if (content == "vst2") {
        std::filesystem::copy_file(OSTREL_MODULE_FILE, path);
    } else if (content == "clap") {
        std::filesystem::copy_file(OSTREL_CLAP_FILE, path);
    } else if (content == "vst3folder") {
        // Creates Contents as well, so the bundle has its outer shape but no binary.
        std::filesystem::create_directories(path + "/Contents/Resources");
    }
    const RunResult run = runOstrel({"info", "--plugin", path});
    EXPECT_EQ(run.exitCode, 1) << run.out;
    // A crash would end the process by a signal; a refusal must be an ordinary exit.
    EXPECT_EQ(run.signal, 0);
    // Matches a part of the output, so a row's message may stop before text that varies, as
    // "Contents/" does.
    EXPECT_NE(run.err.find(std::string("ostrel: cannot load module ") + path + ": " + c.message),
              std::string::npos)
        << run.err;
}

// The LV2 rows need no built LV2 bundle, because their files are made by the test; they run in
// every build.
INSTANTIATE_TEST_SUITE_P(
    Wrong, FormatErrors,
    ::testing::Values(
        WrongFile{"Missing", "none.clap", "", "no such file or folder"},
        WrongFile{"TextAsClap", "text.clap", "text", "cannot load it as a CLAP plug-in"},
        WrongFile{"Vst2AsClap", "vst2.clap", "vst2", "no clap_entry; not a CLAP plug-in file"},
        WrongFile{"ClapAsVst2", "clap.so", "clap",
                  "no VSTPluginMain or main entry; not a VST 2 module"},
        WrongFile{"ClapAsVst3", "clap.vst3", "clap", "no ModuleEntry; not a VST 3 module"},
        WrongFile{"Vst3BundleWithoutBinary", "Empty.vst3", "vst3folder",
                  "a VST 3 bundle without Contents/"},
        WrongFile{"Lv2BundleWithoutManifest", "empty.lv2", "folder",
                  "an LV2 bundle needs a manifest.ttl"},
        WrongFile{"Lv2BundleThatIsAFile", "file.lv2", "text",
                  "a file, but an LV2 bundle is a folder"},
        WrongFile{"FolderAsVst2", "plain", "folder", "a folder, not a VST 2 module file"}),
    [](const ::testing::TestParamInfo<WrongFile>& info) { return std::string(info.param.name); });

}  // namespace
