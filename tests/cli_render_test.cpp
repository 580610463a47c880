// ostrel render, end to end: the binary is run as a user runs it, on files
// made here, and its output files are read back and compared bit for bit.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "tests/cli_harness.h"
#include "tests/cli_shaping_reference.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "tests/support/Interleaved.h"

namespace {

using namespace cli_test;
namespace ref = shaping_reference;

// Compares two channels bit for bit and names the first frame that differs.
::testing::AssertionResult sameBits(const std::vector<float>& expected,
                                    const std::vector<float>& actual) {
    // The length test comes first because the loop below indexes both vectors by the size of the
    // expected one; a shorter actual vector would be read past its end.
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << "length " << actual.size() << ", expected " << expected.size();
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        // Bit patterns are compared rather than values: with == a zero of the wrong sign would
        // pass, and two identical NaNs would count as different.
        if (reference::bitsOf(expected[i]) != reference::bitsOf(actual[i])) {
            return ::testing::AssertionFailure()
                   << "frame " << i << ": " << reference::hexBits(actual[i]) << ", expected "
                   << reference::hexBits(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Returns frames * 2 interleaved stereo samples, the same on every call. The ten special values
// come first and fill five frames, so the left channel starts 0, -1, -32768, -12345, -2 and the
// right channel 1, 32767, 12345, 2, 16384. Both ends of the 16-bit range are therefore present as
// soon as frames is at least 5.
std::vector<short> pcm16Signal(size_t frames) {
    std::vector<short> samples;
    const short special[] = {0, 1, -1, 32767, -32768, 12345, -12345, 2, -2, 16384};
    for (short s : special) samples.push_back(s);
    unsigned state = 12345u;
    while (samples.size() < frames * 2) {
        // A linear congruential generator on unsigned arithmetic, whose overflow wraps by
        // definition, so the sequence does not depend on a library's random engine.
        state = state * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after very short periods; the lowest one merely alternates.
        samples.push_back(static_cast<short>(state >> 16));
    }
    // Only matters for fewer than five frames, where the special values alone are already too
    // many; otherwise the loop stopped at exactly this size.
    samples.resize(frames * 2);
    return samples;
}

// With no wet signal and both gains at unity the effect passes every sample
// through unchanged, so integer files come back exactly, in their own format.
struct IdentityCase {
    // Becomes the suffix of the test's name through the lambda of the suite below, so it must be
    // unique there and, as GoogleTest requires, hold only letters and digits.
    const char* name;
    const char* file;
    int format;
    int sampleRate;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class RenderIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(RenderIdentity, WetZeroAndUnityGainsReproduceIntegerInput) {
    const IdentityCase& c = GetParam();
    TemporaryFolder folder;
    const std::string in = folder.file(c.file);
    const std::string out = folder.file(std::string("out-") + c.file);
    const size_t frames = 1237;  // not a multiple of 8 nor of the block
    const std::vector<short> input = pcm16Signal(frames);
    writeShorts(in, c.format, 2, c.sampleRate, input);
    // The expected values are read back from the input file by the same function as the output, so
    // both sides have the same scaling whatever the encoding: the 16-bit sample 1 is 65536 here,
    // from the 24-bit file as well.
    const std::vector<int> inputInts = readInts(in);

    // The program is named last on purpose of the check: the three settings have to hold on top of
    // it, wherever --program stands on the command line.
    const RunResult run = runOstrel({"render", in, out, "--set", "Wet=0", "--set", "GainIn=0.5",
                                     "--set", "GainOut=0.5", "--program", "Max"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SF_INFO info{};
    const std::vector<int> output = readInts(out, &info);
    EXPECT_EQ(info.format, c.format) << "the output keeps the input's format";
    EXPECT_EQ(info.samplerate, c.sampleRate);
    EXPECT_EQ(info.channels, 2);
    // Must stop the test on a mismatch, since the loop indexes both vectors by the output's size.
    ASSERT_EQ(output.size(), inputInts.size());
    for (size_t i = 0; i < output.size(); ++i) {
        // The assertion ends the test at the first wrong sample; otherwise one shifted file could
        // give up to 2474 failure messages.
        ASSERT_EQ(output[i], inputInts[i]) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderIdentity,
    ::testing::Values(
        IdentityCase{"Wav16", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
        IdentityCase{"Wav24At96k", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000},
        IdentityCase{"Aiff16At22k", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050},
        IdentityCase{"Flac16At48k", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) {
        return std::string(info.param.name);
    });

// The "Max" program through whole blocks and the scalar tails of the blocks,
// against the reference, on a stereo float file.
struct BlockCase {
    const char* name;
    // Arguments that select the block size, empty to leave the host at its default.
    std::vector<std::string> blockOption;
    // The block size given to the reference. It has to agree with blockOption, or with the host's
    // default of 512 when that is empty, because the reference splits the signal at these
    // boundaries and the scalar tails would otherwise fall on different frames.
    size_t blockSize;
    // Only the exact text "portable" selects the portable build; any other text runs the shipped
    // one.
    const char* module;  // "shipped" or "portable"
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class RenderMax : public ::testing::TestWithParam<BlockCase> {};

TEST_P(RenderMax, MatchesReferenceSampleForSample) {
    const BlockCase& c = GetParam();
    TemporaryFolder folder;
    const std::string in = folder.file("noise.wav");
    const std::string out = folder.file("max.wav");
    // 1237 frames leave an incomplete last block at each size used: 2 * 512 + 213, 12 * 100 + 37
    // and 247 * 5 + 2, while a block of 2048 holds the whole file at once.
    const size_t frames = 1237;
    // The channels differ in both seed and limit, so swapped or mixed channels cannot match the
    // reference. Values beyond full scale survive the trip to the module because the file stores
    // floats.
    const std::vector<float> left = testSignal(frames, 1.5f, 1u);
    const std::vector<float> right = testSignal(frames, 0.8f, 2u);
    writeFloats(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000,
                testing_support::interleaved(left, right));

    std::vector<std::string> arguments = {"render", in, out, "--program", "Max"};
    arguments.insert(arguments.end(), c.blockOption.begin(), c.blockOption.end());
    arguments.push_back("--module");
    // The conversion to std::string makes this a comparison of text; two const char pointers would
    // be compared by address.
    arguments.push_back(std::string(c.module) == "portable" ? portableModule() : shippedModule());
    const RunResult run = runOstrel(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const FloatAudio output = readFloats(out);
    EXPECT_EQ(output.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // The calls to channel() below split the samples by two, which is only meaningful once this
    // holds.
    ASSERT_EQ(output.info.channels, 2);
    const reference::Coefficients max = reference::coefficientsFor(ref::kMax);
    EXPECT_TRUE(
        sameBits(ref::processInBlocks(left, c.blockSize, max), channel(output.samples, 2, 0)))
        << "left";
    EXPECT_TRUE(
        sameBits(ref::processInBlocks(right, c.blockSize, max), channel(output.samples, 2, 1)))
        << "right";
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RenderMax,
    ::testing::Values(BlockCase{"DefaultBlockShipped", {}, 512, "shipped"},
                      BlockCase{"DefaultBlockPortable", {}, 512, "portable"},
                      BlockCase{
                          "Block100EveryBlockHasAScalarTail", {"--block", "100"}, 100, "shipped"},
                      BlockCase{"Block5ScalarOnly", {"--block", "5"}, 5, "shipped"},
                      BlockCase{"Block2048OneCall", {"--block", "2048"}, 2048, "shipped"}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// The host's side of the conversation, as the recording test effect logs it.
TEST(Render, DrivesTheModuleAsAWorkstationDoes) {
    TemporaryFolder folder;
    const std::string in = folder.file("in.wav");
    const std::string log = folder.file("calls.log");
    // testSignal counts single values, so 2 * 250 of them make 250 stereo frames, which the blocks
    // of 100 divide into 100, 100 and 50.
    writeFloats(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 22050, testSignal(2 * 250, 1.0f, 11u));
    // The log's path reaches the effect through the environment, so it has to be set before ostrel
    // starts. It is removed right after the run, so that later tests do not log into a folder that
    // no longer exists.
    setenv("OSTREL_TEST_EFFECT_LOG", log.c_str(), 1);
    const RunResult run =
        runOstrel({"render", in, folder.file("out.wav"), "--module", testEffect("recording"),
                   "--block", "100", "--program", "Only", "--set", "Level=0.25"});
    unsetenv("OSTREL_TEST_EFFECT_LOG");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream file(log);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string calls((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // The whole log is compared, so an additional, missing or reordered call fails too. The order
    // carries the rules: rate and block size are set before the effect is switched on, the program
    // before the parameter that modifies it, and the last call gets the 50 frames that remain
    // instead of a padded block.
    EXPECT_EQ(calls,
              "entry\n"
              "dispatch 0 value 0 opt 0\n"       // effOpen
              "dispatch 10 value 0 opt 22050\n"  // effSetSampleRate: the file's rate
              "dispatch 11 value 100 opt 0\n"    // effSetBlockSize
              "dispatch 2 value 0 opt 0\n"       // effSetProgram
              "setParameter 0 0.25\n"
              "dispatch 12 value 1 opt 0\n"  // effMainsChanged: on
              "process 100\n"
              "process 100\n"
              "process 50\n"
              "dispatch 12 value 0 opt 0\n"  // effMainsChanged: off
              "dispatch 1\n");               // effClose
}

TEST(Render, MonoInputFeedsBothInputsAndGivesStereo) {
    TemporaryFolder folder;
    const std::string in = folder.file("mono.wav");
    const std::string out = folder.file("stereo.wav");
    // In a mono file each value is a frame: 777 frames, one default block of 512 and a rest of
    // 265.
    const std::vector<float> mono = testSignal(777, 1.2f, 3u);
    writeFloats(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, mono);

    const RunResult run = runOstrel({"render", in, out, "--program", "Default"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const FloatAudio output = readFloats(out);
    ASSERT_EQ(output.info.channels, 2);
    EXPECT_EQ(output.info.samplerate, 44100);
    // One expected channel serves both sides, since left and right get the same input. The 512 is
    // the host's default block size, as no --block is given.
    const std::vector<float> expected =
        ref::processInBlocks(mono, 512, reference::coefficientsFor(ref::kDefault));
    EXPECT_TRUE(sameBits(expected, channel(output.samples, 2, 0))) << "left";
    EXPECT_TRUE(sameBits(expected, channel(output.samples, 2, 1))) << "right";
}

TEST(Render, FormatOptionChoosesTheOutputFormat) {
    TemporaryFolder folder;
    const std::string in = folder.file("in.wav");
    const std::string out = folder.file("out.flac");
    writeShorts(in, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, pcm16Signal(300));
    const RunResult run = runOstrel({"render", in, out, "--format", "flac:pcm24"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SF_INFO info{};
    // Called for the file information alone; the returned samples are dropped, as this test only
    // checks format and length.
    readInts(out, &info);
    EXPECT_EQ(info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(info.frames, 300);
}

// OUT's type comes from its extension when libsndfile knows it, with the
// input's encoding where that type can hold it and the type's usual one
// otherwise; other names keep the input's type; --format overrides both.
struct ExtensionCase {
    const char* name;
    int inputFormat;
    const char* output;
    // Appended after the fixed arguments; empty when the name alone decides the type.
    std::vector<std::string> options;
    // The complete libsndfile code, container and encoding together, as it is compared without
    // masking.
    int expectedFormat;
};
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

class RenderOutputType : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(RenderOutputType, FollowsTheExtensionUnlessFormatIsGiven) {
    const ExtensionCase& c = GetParam();
    TemporaryFolder folder;
    // The extension says nothing about the type, so the input's format has to be found from the
    // file's content, and a case that expects the input's type to be kept cannot pass by reading
    // this name.
    const std::string in = folder.file("in.input");
    const size_t frames = 700;
    // Sixteen-bit values, which every lossless type and encoding here holds exactly.
    const std::vector<short> pcm = pcm16Signal(frames);
    std::vector<float> samples;
    // Exact for every 16-bit value: a float has room for 24 significant bits and dividing by a
    // power of two changes only the exponent. For example 16384 gives 0.5 and -32768 gives -1.0.
    for (short s : pcm) samples.push_back(static_cast<float>(s) / 32768.0f);
    // The mask leaves only the encoding, so the test holds for any container. Both branches write
    // the same signal, which lets the samples vector be the expected result for either kind of
    // input.
    if ((c.inputFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        writeFloats(in, c.inputFormat, 2, 44100, samples);
    } else {
        writeShorts(in, c.inputFormat, 2, 44100, pcm);
    }
    const std::string out = folder.file(c.output);
    // Unity gains and no wet signal: the samples pass through unchanged.
    std::vector<std::string> arguments = {"render", in,           out,     "--set",      "Wet=0",
                                          "--set",  "GainIn=0.5", "--set", "GainOut=0.5"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult run = runOstrel(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const FloatAudio output = readFloats(out);
    // Format codes are bit fields, so they are printed in hexadecimal, where container and
    // encoding can be told apart.
    EXPECT_EQ(output.info.format, c.expectedFormat)
        << std::hex << "0x" << output.info.format << ", expected 0x" << c.expectedFormat;
    EXPECT_EQ(output.info.frames, static_cast<sf_count_t>(frames));
    EXPECT_EQ(output.info.channels, 2);
    // Vorbis is lossy, so for it only the format, length and channel count are checked.
    if ((c.expectedFormat & SF_FORMAT_SUBMASK) != SF_FORMAT_VORBIS) {
        EXPECT_TRUE(sameBits(samples, output.samples)) << "a lossless type gives the samples back";
    }
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// The last three cases pair --format with a name. Asking for wavex with a .wav name is accepted,
// while RenderError below expects flac with the same name to be refused. A float input to FLAC
// becomes 24-bit, which still holds the 16-bit test values exactly.
INSTANTIATE_TEST_SUITE_P(
    Extensions, RenderOutputType,
    ::testing::Values(
        ExtensionCase{
            "FlacKeepsSixteenBits", kWav16, "out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        ExtensionCase{"FlacFromFloatTakesTwentyFourBits",
                      kWavFloat,
                      "out.flac",
                      {},
                      SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        ExtensionCase{
            "UpperCaseExtension", kWav16, "OUT.FLAC", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        ExtensionCase{"Aif", kWav16, "out.aif", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        ExtensionCase{"Aiff", kWavFloat, "out.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        ExtensionCase{"Caf", kWavFloat, "out.caf", {}, SF_FORMAT_CAF | SF_FORMAT_FLOAT},
        ExtensionCase{"W64", kWav16, "out.w64", {}, SF_FORMAT_W64 | SF_FORMAT_PCM_16},
        ExtensionCase{"Rf64", kWav16, "out.rf64", {}, SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
        ExtensionCase{"OggTakesVorbis", kWav16, "out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        ExtensionCase{"WavFromFlac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out.wav", {}, kWav16},
        ExtensionCase{"WavKeepsTheInputsWavex",
                      SF_FORMAT_WAVEX | SF_FORMAT_PCM_16,
                      "out.wav",
                      {},
                      SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        ExtensionCase{"UnknownExtensionKeepsTheInputsType",
                      SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                      "out.audio",
                      {},
                      SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        ExtensionCase{"NoExtensionKeepsTheInputsType",
                      SF_FORMAT_CAF | SF_FORMAT_PCM_16,
                      "out",
                      {},
                      SF_FORMAT_CAF | SF_FORMAT_PCM_16},
        ExtensionCase{
            "FormatChoosesTheEncoding", kWav16, "out.wav", {"--format", "wav:float"}, kWavFloat},
        ExtensionCase{"FormatWavexForAWavName",
                      kWav16,
                      "out.wav",
                      {"--format", "wavex"},
                      SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        ExtensionCase{"FormatForANameWithoutAKnownType",
                      kWav16,
                      "out.audio",
                      {"--format", "flac"},
                      SF_FORMAT_FLAC | SF_FORMAT_PCM_16}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) {
        return std::string(info.param.name);
    });

TEST(Render, SucceedsQuietlyOnStandardErrorWhenItIsNoTerminal) {
    TemporaryFolder folder;
    const std::string in = folder.file("in.wav");
    writeFloats(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, testSignal(20000, 1.0f, 4u));
    const RunResult run =
        runOstrel({"render", in, folder.file("out.wav"), "--module", testEffect("slow")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compared with the empty string, so a stray warning fails the test just as a progress bar
    // would.
    EXPECT_EQ(run.err, "") << "no progress bar when standard error is a file";
    EXPECT_NE(run.out.find("Wrote "), std::string::npos) << run.out;
}

TEST(Render, ReplacesAnExistingOutputAndLeavesNoTemporaryFile) {
    TemporaryFolder folder;
    const std::string in = folder.file("in.wav");
    const std::string out = folder.file("out.wav");
    writeFloats(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, testSignal(200, 1.0f, 5u));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ostrel runs.
    std::ofstream(out) << "old";
    const RunResult run = runOstrel({"render", in, out, "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // With --quiet even the "Wrote" line, which the test above expects on standard output, is left
    // out.
    EXPECT_EQ(run.out, "");
    // 200 interleaved values are 100 frames. Reading them back also shows that the old text has
    // been replaced by audio.
    EXPECT_EQ(readFloats(out).info.frames, 100);
    // entries() lists hidden files as well, so a leftover temporary file would show up even with a
    // leading dot.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

// Every error gives one message, a non-zero exit and no output file; an
// output that existed before stays as it was.
struct ErrorCase {
    const char* name;
    // An argument starting with "@" names a path in the test's folder, "@" alone being the folder
    // itself; one starting with "%" names a variant of the test effect; others are passed on as
    // they are.
    std::vector<std::string> arguments;  // IN, OUT and MODULE stand for paths in the folder
    // A part of the expected message, searched for anywhere in standard error.
    const char* message;
    // When true, out.wav holds known text before the run and must hold the same text afterwards.
    bool existingOutput;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class RenderError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RenderError, GivesItsMessageAndLeavesNoOutput) {
    const ErrorCase& c = GetParam();
    TemporaryFolder folder;
    // All the input files are made for every case, whether it uses them or not. The 600 values are
    // 300 frames here and 200 in the three-channel file.
    writeFloats(folder.file("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100,
                testSignal(600, 1.0f, 6u));
    writeFloats(folder.file("three.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3, 44100,
                testSignal(600, 1.0f, 7u));
    // These two exist and can be opened but have the wrong content, which separates "not audio"
    // and "not a module" from a missing file.
    std::ofstream(folder.file("text.wav")) << "this is not audio\n";
    std::ofstream(folder.file("text.so")) << "this is not a module\n";
    const std::string existing = "the output from before";
    if (c.existingOutput) {
        std::ofstream(folder.file("out.wav")) << existing;
    }
    // Taken after the last file is created and before the run; a file added to the folder later in
    // the setup would look like output left behind by ostrel.
    const std::vector<std::string> before = folder.entries();

    std::vector<std::string> arguments = {"render"};
    for (const std::string& argument : c.arguments) {
        // rfind with position 0 can only match at the start, so this tests for a prefix. For
        // "@out.wav" the rest, "out.wav", is joined to the folder; for "@" the rest is empty and
        // the folder's own path results.
        if (argument.rfind("@", 0) == 0) {
            arguments.push_back(folder.file(argument.substr(1)));
        } else if (argument.rfind("%", 0) == 0) {
            arguments.push_back(testEffect(argument.substr(1)));
        } else {
            arguments.push_back(argument);
        }
    }
    const RunResult run = runOstrel(arguments);
    EXPECT_NE(run.exitCode, 0);
    // Needed beside the exit code check: a process killed by a signal has exitCode -1, which would
    // pass as non-zero.
    EXPECT_EQ(run.signal, 0) << "ended by a signal";
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(linesOf(run.err).size(), 1u) << "one message:\n" << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.entries(), before) << "no output, no temporary file";
    if (c.existingOutput) {
        std::ifstream file(folder.file("out.wav"));
        std::string content((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
        EXPECT_EQ(content, existing);
    }
}

// Programs and parameters can be given by index as well as by name, hence the cases "4" and "6".
// The text "nan" has a case of its own because common number parsers accept it, yet it must be
// refused like a word.
INSTANTIATE_TEST_SUITE_P(
    Errors, RenderError,
    ::testing::Values(
        ErrorCase{"MissingInput", {"@missing.wav", "@out.wav"}, "cannot read", false},
        ErrorCase{"UnreadableInput", {"@text.wav", "@out.wav"}, "cannot read", false},
        ErrorCase{"InputIsAFolder", {"@", "@out.wav"}, "it is a folder", false},
        ErrorCase{"ThreeChannels", {"@three.wav", "@out.wav"}, "has 3 channels", false},
        ErrorCase{"UnknownProgramName",
                  {"@in.wav", "@out.wav", "--program", "Loud"},
                  "unknown program \"Loud\"",
                  false},
        ErrorCase{"ProgramIndexOutOfRange",
                  {"@in.wav", "@out.wav", "--program", "4"},
                  "unknown program \"4\"",
                  false},
        ErrorCase{"UnknownParameter",
                  {"@in.wav", "@out.wav", "--set", "Drive=0.5"},
                  "unknown parameter \"Drive\"",
                  true},
        ErrorCase{"ParameterIndexOutOfRange",
                  {"@in.wav", "@out.wav", "--set", "6=0.5"},
                  "unknown parameter \"6\"",
                  false},
        ErrorCase{"ValueNotANumber",
                  {"@in.wav", "@out.wav", "--set", "Wet=half"},
                  "is not a number",
                  true},
        ErrorCase{"ValueNotFinite",
                  {"@in.wav", "@out.wav", "--set", "Wet=nan"},
                  "is not a number",
                  false},
        ErrorCase{"ValueOutOfRange",
                  {"@in.wav", "@out.wav", "--set", "Wet=1.5"},
                  "outside 0 to 1",
                  false},
        ErrorCase{"AssignmentWithoutValue",
                  {"@in.wav", "@out.wav", "--set", "Wet"},
                  "expected NAME=VALUE",
                  false},
        ErrorCase{"ModuleMissing",
                  {"@in.wav", "@out.wav", "--module", "@none.so"},
                  "cannot load module",
                  true},
        ErrorCase{"ModuleNotLoadable",
                  {"@in.wav", "@out.wav", "--module", "@text.so"},
                  "cannot load module",
                  false},
        ErrorCase{"ModuleWithOneOutput",
                  {"@in.wav", "@out.wav", "--module", "%one_output"},
                  "not an effect with two outputs",
                  false},
        ErrorCase{"ModuleGivesNoEffect",
                  {"@in.wav", "@out.wav", "--module", "%null_entry"},
                  "gave no effect",
                  false},
        ErrorCase{"OutputFolderMissing", {"@in.wav", "@nowhere/out.wav"}, "does not exist", false},
        ErrorCase{"OutputIsAFolder", {"@in.wav", "@"}, "it is a folder", false},
        ErrorCase{"UnknownFormat",
                  {"@in.wav", "@out.wav", "--format", "mod"},
                  "unknown type \"mod\"",
                  true},
        ErrorCase{"ImpossibleFormat",
                  {"@in.wav", "@out.flac", "--format", "flac:float"},
                  "cannot write flac with float samples",
                  false},
        ErrorCase{"FormatContradictsTheExtension",
                  {"@in.wav", "@out.wav", "--format", "flac"},
                  "--format flac contradicts the name out.wav",
                  true},
        ErrorCase{"FormatWithEncodingContradictsTheExtension",
                  {"@in.wav", "@out.ogg", "--format", "wav:pcm16"},
                  "--format wav:pcm16 contradicts the name out.ogg",
                  false}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(Render, ArgumentErrorsExitNonZeroWithoutOutput) {
    TemporaryFolder folder;
    writeFloats(folder.file("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100,
                testSignal(10, 1.0f, 8u));
    // The three command lines lack OUT, give a block size of zero and give one that is not a
    // number. The wording of the message is left open here; only its presence is checked.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"render", folder.file("in.wav")},
          std::vector<std::string>{"render", folder.file("in.wav"), folder.file("out.wav"),
                                   "--block", "0"},
          std::vector<std::string>{"render", folder.file("in.wav"), folder.file("out.wav"),
                                   "--block", "many"}}) {
        const RunResult run = runOstrel(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments.back();
        EXPECT_FALSE(run.err.empty()) << arguments.back();
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"in.wav"});
}

TEST(Render, InterruptRemovesTheTemporaryFileAndWritesNoOutput) {
    TemporaryFolder folder;
    const std::string in = folder.file("long.wav");
    // The slow test effect takes 2 ms per block: about 2 s for this file.
    writeFloats(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100,
                testSignal(512 * 1000 * 2, 1.0f, 9u));
    // Started through Process and not runOstrel, which would return only after the render had
    // ended and leave nothing to interrupt.
    Process process({"render", in, folder.file("out.wav"), "--module", testEffect("slow")});
    // Wait until the render has begun writing its temporary file.
    for (int i = 0; i < 400 && folder.entries().size() < 2; ++i) {
        // The folder starts with one entry, long.wav, so a second one means that ostrel has
        // created a file. The wait is bounded at 400 * 5 ms, about 2 s, so a render that never
        // starts writing cannot hang the test.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Moves the signal into the middle of the render. The pause has to stay well below the 2 s the
    // render takes, or ostrel could finish first and leave its output.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    process.sendSignal(SIGINT);
    const RunResult run = process.wait();
    // 128 plus 2, the number of SIGINT, as shells report it. The process must handle the signal
    // and exit by itself: if the signal ended it, exitCode would be -1.
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
    // Neither the temporary file seen by the loop above nor out.wav may remain.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"long.wav"});
}

TEST(Render, DrawsAProgressBarWhenStandardErrorIsATerminal) {
    TemporaryFolder folder;
    const std::string in = folder.file("in.wav");
    const std::string out = folder.file("out.wav");
    // About 1 s through the slow test effect: long enough for the bar to appear.
    writeFloats(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100,
                testSignal(512 * 500 * 2, 1.0f, 10u));
    std::vector<std::string> argv = {ostrelPath(), "render",   in,
                                     out,          "--module", testEffect("slow")};
    std::vector<char*> pointers;
    // execv wants pointers to writable characters. They point into the strings of argv, which must
    // therefore not be changed or resized from here on.
    for (std::string& argument : argv) pointers.push_back(argument.data());
    // execv finds the end of the arguments by this null pointer.
    pointers.push_back(nullptr);

    int terminal = -1;
    // The child gets the new pseudo-terminal as its standard input, output and error, so the
    // progress bar and the final message both arrive in screen. The argument list is built before
    // the fork, leaving the child nothing to do but start the program.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv(pointers[0], pointers.data());
        // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and 127 then fails the status check below.
        _exit(127);
    }
    std::string screen;
    char buffer[4096];
    // The output is read to its end before waitpid: a child blocked on a full terminal buffer
    // would never exit, and the two processes would wait for each other.
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program has ended
        screen.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    // WEXITSTATUS has a meaning only after a normal exit, so this check has to come first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
    EXPECT_NE(screen.find("rendering ["), std::string::npos) << screen;
    EXPECT_NE(screen.find("%"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Wrote "), std::string::npos) << screen;
    // Half the number of values written, as the file is stereo: 500 blocks of 512 frames, none
    // lost while the bar was drawn.
    EXPECT_EQ(readFloats(out).info.frames, 512 * 500);
}

}  // namespace
