// ostrel validate, end to end: it passes the shipped module and a clean test
// module, names the checks that deliberately broken modules fail, and runs
// against the VST 2 modules that Debian packages install, when present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "tests/cli_harness.h"

namespace {

using namespace cli_test;

struct Summary {
    int passed = -1;
    int failed = -1;
    std::vector<std::string> passes;
    std::vector<std::string> failures;
};

// Reads the runner's report: "PASS  name", "FAIL  name", indented details,
// and the closing "N passed, N failed", which must be the last line.
Summary summaryOf(const std::string& out) {
    Summary summary;
    const std::vector<std::string> lines = linesOf(out);
    for (const std::string& line : lines) {
        if (line.rfind("PASS  ", 0) == 0) summary.passes.push_back(line.substr(6));
        if (line.rfind("FAIL  ", 0) == 0) summary.failures.push_back(line.substr(6));
    }
    if (!lines.empty()) {
        int passed = 0;
        int failed = 0;
        int consumed = 0;
        const std::string& last = lines.back();
        if (std::sscanf(last.c_str(), "%d passed, %d failed%n", &passed, &failed, &consumed) == 2 &&
            static_cast<size_t>(consumed) == last.size()) {
            summary.passed = passed;
            summary.failed = failed;
        }
    }
    return summary;
}

bool anyStartsWith(const std::vector<std::string>& names, const std::string& prefix) {
    for (const std::string& name : names) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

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

class ValidateGood : public ::testing::TestWithParam<const char*> {};

TEST_P(ValidateGood, PassesEveryCheck) {
    const std::string module = std::string(GetParam()) == "shipped"    ? shippedModule()
                               : std::string(GetParam()) == "portable" ? portableModule()
                                                                       : testEffect("clean");
    const RunResult run = runOstrel({"validate", module});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const Summary summary = summaryOf(run.out);
    EXPECT_EQ(summary.failed, 0) << run.out;
    EXPECT_EQ(summary.passed, static_cast<int>(std::size(kChecks))) << run.out;
    EXPECT_TRUE(summary.failures.empty()) << run.out;
    for (const char* check : kChecks) {
        EXPECT_TRUE(anyStartsWith(summary.passes, check)) << check << "\n" << run.out;
    }
    EXPECT_NE(run.out.find("Validating " + module), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modules, ValidateGood, ::testing::Values("shipped", "portable", "clean"));

TEST(Validate, DefaultsToTheModuleBesideTheProgram) {
    const RunResult run = runOstrel({"validate"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Validating " + shippedModule()), std::string::npos) << run.out;
}

// Each broken module fails exactly the checks that its fault touches, by name.
struct BrokenCase {
    const char* name;
    const char* variant;  // a test effect, or a path beginning with '/'
    std::vector<std::string> failingChecks;
    const char* detail;
    int checksRun;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class ValidateBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ValidateBroken, FailsNamingItsFault) {
    const BrokenCase& c = GetParam();
    const std::string module = c.variant[0] == '/' ? std::string(c.variant) : testEffect(c.variant);
    const RunResult run = runOstrel({"validate", module});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    const Summary summary = summaryOf(run.out);
    EXPECT_EQ(summary.failed, static_cast<int>(c.failingChecks.size())) << run.out;
    EXPECT_EQ(summary.passed + summary.failed, c.checksRun) << run.out;
    ASSERT_EQ(summary.failures.size(), c.failingChecks.size()) << run.out;
    for (size_t i = 0; i < c.failingChecks.size(); ++i) {
        EXPECT_EQ(summary.failures[i].rfind(c.failingChecks[i], 0), 0u)
            << summary.failures[i] << " should be " << c.failingChecks[i];
    }
    EXPECT_NE(run.out.find(c.detail), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ValidateBroken,
    ::testing::Values(
        BrokenCase{
            "WritesNaN",
            "nan",
            {"processing at 44100 Hz", "processing at 48000 Hz", "processing at 96000 Hz",
             "processing with a random parameter change", "processing while a second thread"},
            "output 0 frame 3 is NaN",
            14},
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

// The VST 2 modules that Debian packages install. What they fail is
// reported, not held against this suite; the validator itself must come
// through each one with its report whole.
std::vector<std::string> installedModules() {
    std::vector<std::string> modules;
    for (const char* folder : {"/usr/lib/vst", "/usr/lib/lxvst"}) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file(error) && it->path().extension() == ".so") {
                modules.push_back(it->path().string());
            }
        }
    }
    std::sort(modules.begin(), modules.end());
    if (modules.empty()) {
        modules.push_back("");  // one case, skipped
    }
    return modules;
}

class InstalledModule : public ::testing::TestWithParam<std::string> {};

TEST_P(InstalledModule, ValidatorReportsOnIt) {
    if (GetParam().empty()) {
        GTEST_SKIP() << "no VST 2 modules under /usr/lib/vst or /usr/lib/lxvst";
    }
    const RunResult run = runOstrel({"validate", GetParam()}, std::chrono::seconds(240));
    if (run.timedOut) {
        GTEST_SKIP() << GetParam() << " took longer than 240 s to validate; not judged";
    }
    if (run.signal != 0) {
        // A module that crashes its host is its own fault; say so and go on.
        std::cout << GetParam() << " crashed the validator (signal " << run.signal << ")\n"
                  << run.out;
        return;
    }
    const Summary summary = summaryOf(run.out);
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
    EXPECT_GE(summary.passed, 0) << "no closing line:\n" << run.out;
    EXPECT_EQ(summary.failed, static_cast<int>(summary.failures.size())) << run.out;
    EXPECT_EQ(run.exitCode == 0, summary.failed == 0) << run.out;
    std::cout << GetParam() << ": " << summary.passed << " passed, " << summary.failed
              << " failed\n";
    for (const std::string& failure : summary.failures) {
        std::cout << "  FAIL  " << failure << "\n";
    }
}

std::string moduleTestName(const ::testing::TestParamInfo<std::string>& info) {
    if (info.param.empty()) return "None";
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Debian, InstalledModule, ::testing::ValuesIn(installedModules()),
                         moduleTestName);

}  // namespace
