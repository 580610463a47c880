// ostrel info and the program's own options, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/cli_harness.h"

namespace {

using namespace cli_test;
using nlohmann::json;

// Runs the built ostrel binary as a child process and checks what its info command, version, help
// and module lookup report. The JSON tests go through infoJson, which puts the extra arguments
// after "info --json" and parses the captured standard output. Its exit check does not stop a
// failed run, so the parse that follows throws if there is no JSON to read. Expected parameters
// are rows compared by expectParameters in index order. The last test copies the program and its
// module into a temporary tree, because the result there depends on where the program lies.
json infoJson(const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"info", "--json"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const RunResult run = runOstrel(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);  // throws, failing the test, if it does not parse
}

TEST(Info, JsonHoldsTheIdentity) {
    const json info = infoJson({});
    const json& identity = info.at("identity");
    EXPECT_EQ(identity.at("effectName"), "Ostrel (Optimized)");
    EXPECT_EQ(identity.at("vendor"), "Tarnwick");
    EXPECT_EQ(identity.at("product"), "Ostrel (Optimized)");
    EXPECT_EQ(identity.at("vendorVersion"), 1);
    EXPECT_EQ(identity.at("uniqueId").at("text"), "QOXT");
    // The number holds the four characters with the first in the highest byte: 0x51 'Q', 0x4F 'O',
    // 0x58 'X', 0x54 'T'. The text form of info prints the same value as 1364154452.
    EXPECT_EQ(identity.at("uniqueId").at("number"), 0x514F5854);
    EXPECT_EQ(identity.at("interfaceVersion"), 2400);
    EXPECT_EQ(identity.at("category").at("number"), 0);
    EXPECT_EQ(info.at("module"), shippedModule()) << "the default module is the one beside ostrel";
}

TEST(Info, JsonHoldsTheDescriptor) {
    // Held by value: at() returns a reference into the temporary object from infoJson, which is
    // gone at the end of this statement.
    const json descriptor = infoJson({}).at("descriptor");
    EXPECT_EQ(descriptor.at("magic"), "VstP");
    EXPECT_EQ(descriptor.at("version"), 1);
    EXPECT_EQ(descriptor.at("programs"), 4);
    EXPECT_EQ(descriptor.at("parameters"), 6);
    EXPECT_EQ(descriptor.at("inputs"), 2);
    EXPECT_EQ(descriptor.at("outputs"), 2);
    EXPECT_EQ(descriptor.at("initialDelay"), 0);
    // 0x10 is bit 4 alone, so the list of names must hold exactly one entry.
    EXPECT_EQ(descriptor.at("flags").at("value"), 0x10);
    EXPECT_EQ(descriptor.at("flags").at("names"), json::array({"effFlagsCanReplacing"}));
}

// One expected parameter: value is the setting from 0 to 1, display is the text shown for it.
struct ParameterRow {
    const char* name;
    const char* label;
    float value;
    const char* display;
};

void expectParameters(const json& parameters, const std::vector<ParameterRow>& expected) {
    // Keeps the indexing below in range. A failed ASSERT returns only from this helper, so the
    // calling test still goes on to its next check.
    ASSERT_EQ(parameters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        EXPECT_EQ(parameters[i].at("index"), i);
        EXPECT_EQ(parameters[i].at("name"), expected[i].name);
        EXPECT_EQ(parameters[i].at("label"), expected[i].label);
        // Read back as a float, so the comparison is exact in the type the expected rows use.
        EXPECT_EQ(parameters[i].at("value").get<float>(), expected[i].value);
        EXPECT_EQ(parameters[i].at("display"), expected[i].display);
    }
}

TEST(Info, JsonListsParametersAndProgramsOfANewInstance) {
    // The gains show 0 dB at 0.5, the middle of their range, which is why unity gain is written as
    // 0.5 in the render tests too.
    const json info = infoJson({});
    expectParameters(info.at("parameters"), {{"GainIn", "dB", 0.5f, "0.000000"},
                                             {"Shape1", "Shape1", 0.0f, "0.000000"},
                                             {"Shape2", "Shape2", 0.0f, "0.000000"},
                                             {"Shape1/2", "% Shape1", 0.5f, "50.00000"},
                                             {"Wet", "%", 0.5f, "50.00000"},
                                             {"GainOut", "dB", 0.5f, "0.000000"}});
    const json& programs = info.at("programs");
    const char* names[] = {"Subtle", "Max", "Medium", "Default"};
    ASSERT_EQ(programs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(programs[i].at("name"), names[i]);
        // Checked for each program, so a second one marked as current fails as well.
        EXPECT_EQ(programs[i].at("current"), i == 0);
    }
}

TEST(Info, ShowsTheTextsOfTheChosenSettings) {
    // The names are given in lower case while the module spells them "Max" and "Wet", so they must
    // match whatever their case. Only Wet is set by hand; GainOut at 0.25 comes from the program.
    // The gain texts fit 20*log10(2*value): 1.0 gives 6.020599, and 0.25 gives -6.020599, cut to
    // eight characters as "-6.02059".
    const json info = infoJson({"--program", "max", "--set", "wet=0.25"});
    expectParameters(info.at("parameters"), {{"GainIn", "dB", 1.0f, "6.020599"},
                                             {"Shape1", "Shape1", 1.0f, "1.000000"},
                                             {"Shape2", "Shape2", 1.0f, "1.000000"},
                                             {"Shape1/2", "% Shape1", 1.0f, "100.0000"},
                                             {"Wet", "%", 0.25f, "25.00000"},
                                             {"GainOut", "dB", 0.25f, "-6.02059"}});
    EXPECT_EQ(info.at("programs")[1].at("current"), true);
}

TEST(Info, TextNamesIdentityParametersAndPrograms) {
    const RunResult run = runOstrel({"info"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The runs of spaces are part of the expected strings, so a change to the column width of the
    // text output fails here.
    for (const char* expected :
         {"Effect        Ostrel (Optimized)", "Vendor        Tarnwick",
          "Unique ID     QOXT (1364154452, 0x514F5854)", "Interface     VST 2400",
          "Flags         replacing processing (0x10)", "% Shape1", "Default",
          "Subtle  (current)"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
}

TEST(Info, ReadsAnyModule) {
    const json info = infoJson({"--module", testEffect("clean")});
    EXPECT_EQ(info.at("identity").at("effectName"), "Test effect");
    EXPECT_EQ(info.at("identity").at("uniqueId").at("text"), "TstE");
    EXPECT_EQ(info.at("parameters")[0].at("name"), "Level");
}

TEST(Program, PrintsItsVersion) {
    const RunResult run = runOstrel({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // OSTREL_PROJECT_VERSION has to be a string literal, as it is joined to its neighbours when
    // compiled. The whole output is compared, so no further line may be printed.
    EXPECT_EQ(run.out, "ostrel " OSTREL_PROJECT_VERSION "\n");
}

TEST(Program, EverySubcommandHasHelp) {
    for (const char* command : {"render", "info", "curve", "validate"}) {
        const RunResult run = runOstrel({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_NE(run.out.find(std::string("Usage: ostrel ") + command), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("Example: ostrel " + std::string(command)), std::string::npos)
            << run.out;
    }
    const RunResult run = runOstrel({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* command : {"render", "info", "curve", "validate"}) {
        EXPECT_NE(run.out.find(command), std::string::npos) << run.out;
    }
}

TEST(Program, WithoutSubcommandOrWithAnUnknownOneFails) {
    // The empty list stands for a call without a subcommand. The element type is spelled out so
    // that both entries have the same type, which a braced list in a range-for needs.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"mix"}}) {
        const RunResult run = runOstrel(arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_FALSE(run.err.empty());
    }
}

}  // namespace

namespace {

using namespace cli_test;
namespace fs = std::filesystem;

// An installed tree: bin/ostrel finds ../lib/vst/ostrel.so; a program with
// no module in either place says where it looked.
TEST(DefaultModule, IsFoundInAnInstalledTree) {
    TemporaryFolder folder;
    fs::create_directories(folder.path() / "bin");
    fs::create_directories(folder.path() / "lib" / "vst");
    fs::copy_file(ostrelPath(), folder.path() / "bin" / "ostrel");
    fs::copy_file(shippedModule(), folder.path() / "lib" / "vst" / "ostrel.so");
    const std::string program = (folder.path() / "bin" / "ostrel").string();

    Process installed({"info", "--json"}, program);
    const RunResult run = installed.wait();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compared as text, so the path must be reported without a "bin/.." in it.
    EXPECT_EQ(nlohmann::json::parse(run.out).at("module"),
              (folder.path() / "lib" / "vst" / "ostrel.so").string());

    // Only the module goes; the same copied program runs again, so the failure comes from the
    // lookup alone.
    fs::remove(folder.path() / "lib" / "vst" / "ostrel.so");
    Process alone({"info"}, program);
    const RunResult missing = alone.wait();
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("no module found"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("--module PATH"), std::string::npos) << missing.err;
}

}  // namespace
