// ostrel validate, end to end: it passes the shipped module and a clean test
// module, and names the checks that deliberately broken test modules fail,
// those that crash or hang in processing included.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/cli_harness.h"

namespace {

using namespace cli_test;

// Runs ostrel validate through runOstrel and judges it by its exit code, its signal and the report
// it prints. summaryOf turns that report into counts and check names, which the tests compare with
// tables of expected names. Two suites expect a full pass, one for effect modules and one for the
// other plug-in formats, and two more walk tables of broken builds. Expected names are prefixes of
// the printed ones, and the expected failures must stand in the order of the report. Sanitized
// builds change ASAN_OPTIONS around the run of a broken build and then put the old value back.
struct Summary {
    // Both counts stay -1 unless the closing line parses. No expected count is negative, so a
    // report cut short cannot pass for one with zero failures.
    int passed = -1;
    int failed = -1;
    // Both lists keep the order of the report, which the tests of broken builds rely on when they
    // compare by index.
    std::vector<std::string> passes;
    std::vector<std::string> failures;
};

// Reads the runner's report: "PASS  name", "FAIL  name", indented details,
// and the closing "N passed, N failed", which must be the last line.
Summary summaryOf(const std::string& out) {
    Summary summary;
    const std::vector<std::string> lines = linesOf(out);
    for (const std::string& line : lines) {
        // Searching backwards from position 0 matches at the start of the line alone, so an
        // indented detail that contains the tag is not taken for a check. The six characters
        // dropped are the tag and its two spaces: "FAIL  state: x" becomes "state: x".
        if (line.rfind("PASS  ", 0) == 0) summary.passes.push_back(line.substr(6));
        if (line.rfind("FAIL  ", 0) == 0) summary.failures.push_back(line.substr(6));
    }
    // back() on an empty vector is undefined, and a run that prints nothing gives no lines.
    if (!lines.empty()) {
        int passed = 0;
        int failed = 0;
        // Filled by %n, which sscanf reaches once " failed" has matched and which it leaves out of
        // its return value. Starting at 0 marks a line that stopped before that word.
        int consumed = 0;
        const std::string& last = lines.back();
        // Two numbers alone do not prove the line whole, since sscanf also returns 2 when the text
        // after the second number differs. The length settles it: "14 passed, 0 failed" consumes
        // 19 of 19 characters, while further text on the line would make the sizes differ.
        if (std::sscanf(last.c_str(), "%d passed, %d failed%n", &passed, &failed, &consumed) == 2 &&
            static_cast<size_t>(consumed) == last.size()) {
            summary.passed = passed;
            summary.failed = failed;
        }
    }
    return summary;
}

// Prefixes let the tables leave out the part of a check's name that varies or is long.
bool anyStartsWith(const std::vector<std::string>& names, const std::string& prefix) {
    for (const std::string& name : names) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// The size of this table is also the number of passes expected, so a check added to the validator
// needs an entry here. The count matters because the prefixes overlap: "descriptor: " is satisfied
// by "descriptor: flags" too, and a lost check would then show in the total of 14 alone.
const char* const kChecks[] = {
    "module loads",
    "entry function returns an effect descriptor",
    "descriptor: ",
    "descriptor: flags",
    "descriptor: dispatcher, parameter and processing functions",
    "identity: ",
    "parameters: ",
    "programs: ",
    "processing at 44100 Hz",
    "processing at 48000 Hz",
    "processing at 96000 Hz",
    "processing with a random parameter change every 32 frames",
    "processing while a second thread changes parameters",
    "100 instances created and closed",
};

// The parameter is a short word, which the test turns into a module path.
class ValidateGood : public ::testing::TestWithParam<const char*> {};

TEST_P(ValidateGood, PassesEveryCheck) {
    // The word is made a std::string so that == compares the text and not two pointers. A word
    // other than the first two selects the clean test effect.
    const std::string module = std::string(GetParam()) == "shipped"    ? shippedModule()
                               : std::string(GetParam()) == "portable" ? portableModule()
                                                                       : testEffect("clean");
    const RunResult run = runOstrel({"validate", module});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const Summary summary = summaryOf(run.out);
    EXPECT_EQ(summary.failed, 0) << run.out;
    // Together with the prefix search below, the exact count also catches a check that the table
    // does not know.
    EXPECT_EQ(summary.passed, static_cast<int>(std::size(kChecks))) << run.out;
    EXPECT_TRUE(summary.failures.empty()) << run.out;
    for (const char* check : kChecks) {
        EXPECT_TRUE(anyStartsWith(summary.passes, check)) << check << "\n" << run.out;
    }
    // The heading repeats the path, which shows that the module named on the command line is the
    // one that was validated.
    EXPECT_NE(run.out.find("Validating " + module), std::string::npos);
}

// Without a name generator the tests are numbered in this order, /0 to /2.
INSTANTIATE_TEST_SUITE_P(Modules, ValidateGood, ::testing::Values("shipped", "portable", "clean"));

// With no path given, the heading is the evidence of which module was chosen.
TEST(Validate, DefaultsToTheModuleBesideTheProgram) {
    const RunResult run = runOstrel({"validate"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Validating " + shippedModule()), std::string::npos) << run.out;
}

// Each broken module fails exactly the checks that its fault touches, by name.
struct BrokenCase {
    // Becomes the test's name in GoogleTest, so it must be unique in the table and hold letters
    // and digits, without spaces.
    const char* name;
    const char* variant;  // a test effect, or a path beginning with '/'
    // Prefixes in the order in which the report prints the failures.
    std::vector<std::string> failingChecks;
    // Looked for anywhere in the output, not under a particular check.
    const char* detail;
    // Passed and failed checks together. A fault that stops the run early gives a smaller number:
    // 1 when the file is missing, 2 when the entry function returns null.
    int checksRun;
    // Put after the module's path on the command line.
    std::vector<std::string> options = {};
};

// A fault in the processing function fails these five together, so the NaN, crash and hang cases
// share the list.
const std::vector<std::string> kProcessingChecks = {
    "processing at 44100 Hz", "processing at 48000 Hz", "processing at 96000 Hz",
    "processing with a random parameter change", "processing while a second thread"};
// GoogleTest finds this by the argument's type and uses it to print the parameter; its fallback
// would be a dump of the struct's bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class ValidateBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ValidateBroken, FailsNamingItsFault) {
    const BrokenCase& c = GetParam();
    // A leading slash means a path taken as it stands, which lets a case name a file that is not a
    // fixture.
    const std::string module = c.variant[0] == '/' ? std::string(c.variant) : testEffect(c.variant);
    std::vector<std::string> arguments = {"validate", module};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
#if defined(OSTREL_SANITIZED)
    // AddressSanitizer would turn the crash into its own report and exit 1;
    // the validator is to see the signal, as it does in a plain build.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    // Copied before setenv, which may invalidate the pointer that getenv gave. An unset variable
    // counts as no options.
    const std::string previous = asanOptions ? asanOptions : "";
    // Options are separated by colons and a later one overrides an earlier one, so the addition
    // goes last and the caller's other options stay in force.
    setenv("ASAN_OPTIONS", (previous + ":handle_segv=0").c_str(), 1);
    const RunResult run = runOstrel(arguments);
    // Restored straight after the run, before an assertion can leave the test, so that later runs
    // do not inherit the change.
    setenv("ASAN_OPTIONS", previous.c_str(), 1);
#else
    const RunResult run = runOstrel(arguments);
#endif
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // A fault in the module has to be reported by the validator, not bring it down as well.
    EXPECT_EQ(run.signal, 0) << "the validator itself ended by a signal\n" << run.out;
    const Summary summary = summaryOf(run.out);
    EXPECT_EQ(summary.failed, static_cast<int>(c.failingChecks.size())) << run.out;
    // With five failures out of 14 this asks for nine passes, so checks after a crash or a hang
    // must still have run.
    EXPECT_EQ(summary.passed + summary.failed, c.checksRun) << run.out;
    // Fatal, unlike its neighbours, because the loop below uses one index for both lists.
    ASSERT_EQ(summary.failures.size(), c.failingChecks.size()) << run.out;
    for (size_t i = 0; i < c.failingChecks.size(); ++i) {
        // The result is 0 for a matching start and npos otherwise.
        EXPECT_EQ(summary.failures[i].rfind(c.failingChecks[i], 0), 0u)
            << summary.failures[i] << " should be " << c.failingChecks[i];
    }
    EXPECT_NE(run.out.find(c.detail), std::string::npos) << run.out;
}

// The hang case's --timeout and the "2 s" in its detail must change together. For a null entry the
// module still loads, so two checks run and one fails.
INSTANTIATE_TEST_SUITE_P(
    Faults, ValidateBroken,
    ::testing::Values(
        BrokenCase{"WritesNaN", "nan", kProcessingChecks, "output 0 frame 3 is NaN", 14},
        BrokenCase{"CrashesInProcessing", "crash", kProcessingChecks,
                   "crashed: signal 11 (Segmentation fault)", 14},
        BrokenCase{"HangsInProcessing",
                   "hang",
                   kProcessingChecks,
                   "did not finish within 2 s; stopped",
                   14,
                   {"--timeout", "2"}},
        BrokenCase{"DisplayTextTooLong",
                   "long_display",
                   {"parameters: "},
                   "parameter 0 display at 0 is 12 characters, \"123456789012\" (limit 8)",
                   14},
        BrokenCase{"EntryGivesNoEffect",
                   "null_entry",
                   {"entry function returns an effect descriptor"},
                   "the entry function returned null",
                   2},
        BrokenCase{"NoModuleFile",
                   "/nonexistent/module.so",
                   {"module loads"},
                   "/nonexistent/module.so",
                   1}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// The checks every other format gets, through the host's one seam.
const char* const kFormatChecks[] = {
    "plug-in opens: entry, factory and an instance",
    "identity: name, vendor and ID given",
    "audio: a main input of one or two channels, a main output of two",
    "parameters: ranges, defaults, values and display texts at 0, 0.5 and 1",
    "parameter texts read back as they show, under the ",
    "processing 0 to 64 frames, 1000 and 4096, apart and in place",
    "a change of each parameter at every frame of a 64-frame call",
    "the audio thread: ",
    "20 activations at 44100 and 96000 Hz, each processing",
    "state: restored as saved, a corrupt one refused or survived",
    "16 instances at once",
    "20 loads and unloads",
};

// testClap("nan") gives test_clap_nan.clap in the fixture directory, which is fixed when the tests
// are compiled.
std::string testClap(const std::string& variant) {
    return std::string(OSTREL_FIXTURE_DIR) + "/test_clap_" + variant + ".clap";
}

std::string testVst3(const std::string& variant) {
    return std::string(OSTREL_FIXTURE_DIR) + "/test_vst3_" + variant + ".vst3";
}

class ValidateFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(ValidateFormats, PassEveryCheck) {
    const std::string which = GetParam();
    // The last branch takes whatever word is left, which is "test_clap" as long as the LV2 branch
    // and the "lv2" value below are compiled under the same condition. If they differed, "lv2"
    // would quietly validate the clean CLAP fixture.
    const std::string plugin = which == "vst3"   ? std::string(OSTREL_VST3_BUNDLE)
                               : which == "clap" ? std::string(OSTREL_CLAP_FILE)
#if defined(OSTREL_LV2_BUNDLE)
                               : which == "lv2" ? std::string(OSTREL_LV2_BUNDLE)
#endif
                               : which == "test_vst3" ? testVst3("clean")
                                                      : testClap("clean");
    const RunResult run = runOstrel({"validate", plugin});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const Summary summary = summaryOf(run.out);
    EXPECT_EQ(summary.failed, 0) << run.out;
    // As in ValidateGood, the table's size, here 12, is the exact number of passes.
    EXPECT_EQ(summary.passed, static_cast<int>(std::size(kFormatChecks))) << run.out;
    for (const char* check : kFormatChecks) {
        EXPECT_TRUE(anyStartsWith(summary.passes, check)) << check << "\n" << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, ValidateFormats,
                         ::testing::Values("vst3", "clap",
#if defined(OSTREL_LV2_BUNDLE)
                                           "lv2",
#endif
                                           "test_clap", "test_vst3"));

// Each broken CLAP or VST 3 build fails exactly the checks its fault
// touches.
struct BrokenClap {
    const char* name;
    const char* variant;  // a CLAP build; "vst3:" and the name for a VST 3 one
    // Prefixes in report order, compared one by one as in BrokenCase.
    std::vector<std::string> failingChecks;
    // The exact text "crashed" also has a meaning of its own: in sanitized builds the test looks
    // for another message in its place.
    const char* detail;
    // A plug-in that does not open stops the run after the first check.
    int checksRun = static_cast<int>(std::size(kFormatChecks));
    // The fault shows only where texts have a decimal comma.
    bool needsDecimalComma = false;
    // The fault shows only where ostrel counts heap calls and locks, which
    // it cannot under a sanitizer's runtime.
    bool needsCounting = false;
};

// Whether this system has a decimal-comma locale (the test stages build
// de_DE.UTF-8 and point LOCPATH at it); the locale is left as it was.
bool hasDecimalCommaLocale() {
    // A null locale asks without changing anything. The answer is copied because a later setlocale
    // call may overwrite the string it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    bool found = false;
    // Systems differ in the locales they have and in how they spell the encoding, so the first
    // that fits ends the search.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
        // A failed setlocale leaves the locale as it was, so localeconv is consulted after a
        // success and describes the name just tried.
        if (std::setlocale(LC_ALL, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = true;
            break;
        }
    }
    // The break above lands here too, so the old locale returns whether or not a match was found.
    std::setlocale(LC_ALL, previous.c_str());
    return found;
}
void PrintTo(const BrokenClap& c, std::ostream* os) { *os << c.name; }

class ValidateBrokenClap : public ::testing::TestWithParam<BrokenClap> {};

TEST_P(ValidateBrokenClap, FailsNamingItsFault) {
    const BrokenClap& c = GetParam();
    // Without such a locale the fault stays hidden and the expected failure would be missing. The
    // skip also leaves the test body at once.
    if (c.needsDecimalComma && !hasDecimalCommaLocale()) {
        GTEST_SKIP() << "missing locale: no de_DE.UTF-8 or other decimal-comma locale";
    }
#if defined(OSTREL_SANITIZED)
    if (c.needsCounting) {
        GTEST_SKIP() << "a sanitizer's runtime stands in for malloc and the locks: not counted";
    }
#endif
    const std::string variant = c.variant;
    // The five characters of "vst3:" select the format and are cut off: "vst3:nan" becomes
    // testVst3("nan").
    const std::string plugin =
        variant.rfind("vst3:", 0) == 0 ? testVst3(variant.substr(5)) : testClap(variant);
#if defined(OSTREL_SANITIZED)
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const std::string previous = asanOptions ? asanOptions : "";
    // The same temporary change as in ValidateBroken, so that a fixture's segmentation fault
    // reaches the validator as a signal.
    setenv("ASAN_OPTIONS", (previous + ":handle_segv=0").c_str(), 1);
    const RunResult run = runOstrel({"validate", plugin});
    setenv("ASAN_OPTIONS", previous.c_str(), 1);
#else
    const RunResult run = runOstrel({"validate", plugin});
#endif
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_EQ(run.signal, 0) << run.out;
    const Summary summary = summaryOf(run.out);
    // The NaN case, for example, fails four of the 12 checks and must pass the other eight. A
    // refused initialisation gives one failure and no pass.
    EXPECT_EQ(summary.passed + summary.failed, c.checksRun) << run.out;
    // Stops here on a mismatch, as the loop below indexes both lists.
    ASSERT_EQ(summary.failures.size(), c.failingChecks.size()) << run.out;
    for (size_t i = 0; i < c.failingChecks.size(); ++i) {
        EXPECT_EQ(summary.failures[i].rfind(c.failingChecks[i], 0), 0u)
            << summary.failures[i] << " should be " << c.failingChecks[i];
    }
#if defined(OSTREL_SANITIZED)
    // A sanitizer in the fixture (UndefinedBehaviorSanitizer, at the null access) ends the crashing
    // call itself, with a report and an exit status, before any signal.
    if (std::string(c.detail) == "crashed") {
        // Stands in for the search for "crashed" below, which the return skips; the count and the
        // names of the failed checks have been compared by now.
        EXPECT_NE(run.out.find("in the middle of the check"), std::string::npos) << run.out;
        return;
    }
#endif
    EXPECT_NE(run.out.find(c.detail), std::string::npos) << run.out;
}

// The fields are positional, so a case that sets one of the two flags must also spell out the
// number of checks, and a counting case must give false for the comma first. Instances and cycles
// count from 0: "instance 4" is the fifth and "cycle 1" the second. In the locale cases "0.50"
// comes back as "0.00" because a parse that expects a comma stops at the point. The 64 allocations
// in 64 calls are one for each call.
INSTANTIATE_TEST_SUITE_P(
    Faults, ValidateBrokenClap,
    ::testing::Values(
        BrokenClap{"WritesNaN",
                   "nan",
                   {"processing 0 to 64", "a change of each parameter", "20 activations", "state:"},
                   "1 frames: output 0 frame 0 is NaN"},
        BrokenClap{"OneOutputChannel",
                   "one_output",
                   {"audio:"},
                   "the main output has 1 channels, not two"},
        BrokenClap{
            "RefusesItsOwnState", "refuses_state", {"state:"}, "refused its own state of 8 bytes"},
        BrokenClap{"CrashesOnAnEmptyCall", "crash_on_empty", {"processing 0 to 64"}, "crashed"},
        BrokenClap{"GivesNoDisplayText",
                   "no_text",
                   {"parameters:"},
                   "parameter 0 \"Gain\": no display text at 0"},
        BrokenClap{"RefusesToInitialise",
                   "refuses_init",
                   {"plug-in opens"},
                   "the plug-in refused to initialise",
                   1},
        BrokenClap{"NamesNoVendor", "no_vendor", {"identity:"}, "the vendor is empty"},
        BrokenClap{"WritesNaNAfterALateChange",
                   "nan_after_change",
                   {"a change of each parameter"},
                   "parameter 0 changed at frame 1: output 0 frame 1 is NaN"},
        BrokenClap{"ActivatesOnlyOnce",
                   "one_activation",
                   {"20 activations"},
                   "cycle 1: refused to activate"},
        BrokenClap{"MakesOnlyFourInstances", "four_instances", {"16 instances"}, "instance 4: "},
        BrokenClap{"Vst3WritesNaN",
                   "vst3:nan",
                   {"processing 0 to 64", "a change of each parameter", "20 activations", "state:"},
                   "1 frames: output 0 frame 0 is NaN"},
        BrokenClap{"Vst3RefusesItsOwnState",
                   "vst3:refuses_state",
                   {"state:"},
                   "refused its own state of 8 bytes"},
        BrokenClap{"Vst3CrashesOnAnEmptyCall",
                   "vst3:crash_on_empty",
                   // The state check's values reach the processor in a call
                   // without audio, as VST 3 hosts flush them.
                   {"processing 0 to 64", "state:"},
                   "crashed"},
        BrokenClap{"ReadsTextsInTheLocale",
                   "locale_text",
                   {"parameter texts read back"},
                   "parameter 0 \"Gain\": \"0.50\" read back shows \"0.00\"",
                   static_cast<int>(std::size(kFormatChecks)),
                   true},
        BrokenClap{"Vst3ReadsTextsInTheLocale",
                   "vst3:locale_text",
                   {"parameter texts read back"},
                   "parameter 0 \"Gain\": \"0.50\" read back shows \"0.00\"",
                   static_cast<int>(std::size(kFormatChecks)),
                   true},
        BrokenClap{"AllocatesInProcessing",
                   "allocates",
                   {"the audio thread"},
                   "64 heap allocations and 64 releases in 64 process calls",
                   static_cast<int>(std::size(kFormatChecks)),
                   false,
                   true},
        BrokenClap{"LocksInProcessing",
                   "locks",
                   {"the audio thread"},
                   "64 locks taken in 64 process calls",
                   static_cast<int>(std::size(kFormatChecks)),
                   false,
                   true},
        BrokenClap{"RefusesASecondLoad",
                   "one_load",
                   {"20 loads and unloads"},
                   "clap_entry's init failed"}),
    [](const ::testing::TestParamInfo<BrokenClap>& info) { return std::string(info.param.name); });

}  // namespace
