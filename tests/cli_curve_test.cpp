// ostrel curve, end to end: the CSV against the reference of the processor,
// and the chart's structure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/cli_harness.h"
#include "tests/cli_shaping_reference.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"

namespace {

using namespace cli_test;
namespace ref = shaping_reference;

// Header names and number rows are kept apart. Rows are stored as they come and need not be as
// long as the header.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<float>> rows;
};

// Splits on commas alone, without quoting. Empty text gives an empty header and no rows, so the
// callers' checks on header and row count fail cleanly.
Csv parseCsv(const std::string& text) {
    Csv csv;
    const std::vector<std::string> lines = linesOf(text);
    if (lines.empty()) return csv;
    std::istringstream header(lines[0]);
    for (std::string field; std::getline(header, field, ',');) csv.header.push_back(field);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<float> row;
        std::istringstream line(lines[i]);
        for (std::string field; std::getline(line, field, ',');) {
            // A field that is no number becomes 0 without an error here; the comparisons that
            // follow have to catch it.
            row.push_back(std::strtof(field.c_str(), nullptr));
        }
        csv.rows.push_back(row);
    }
    return csv;
}

// The inputs run evenly from -2.0 to 2.0.
void expectRamp(const Csv& csv, size_t points) {
    // Stops here on a wrong count, since front() and back() need at least one row. The step below
    // also needs two points or more.
    ASSERT_EQ(csv.rows.size(), points);
    EXPECT_EQ(csv.rows.front()[0], -2.0f);
    EXPECT_EQ(csv.rows.back()[0], 2.0f);
    // With 401 points the step is 4 / 400 = 0.01; with 13 it is 4 / 12, which no float holds
    // exactly. Hence the tolerance for the rows and exact equality for the two ends.
    const double step = 4.0 / static_cast<double>(points - 1);
    for (size_t i = 0; i < points; ++i) {
        EXPECT_NEAR(csv.rows[i][0], -2.0 + step * static_cast<double>(i), 1e-6) << "row " << i;
    }
}

// The outputs of one processing call over the inputs: wide path for whole
// groups of eight, scalar path for the rest.
void expectCurve(const Csv& csv, size_t column, const ref::Parameters& parameters) {
    // The inputs come from the CSV itself, not from the ramp formula, so the reference works on
    // the very floats that were printed.
    std::vector<float> inputs;
    for (const std::vector<float>& row : csv.rows) inputs.push_back(row[0]);
    std::vector<float> expected(inputs.size());
    // The whole column goes through in one call because the split decides which path a row takes:
    // 401 inputs are 50 groups of eight and one left over.
    ref::processCall(inputs.data(), expected.data(), inputs.size(),
                     reference::coefficientsFor(parameters));
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Bits are compared, so a difference in the last place or in the sign of a zero counts.
        // The CSV must therefore print enough digits to read back to the same float.
        ASSERT_EQ(reference::bitsOf(csv.rows[i][column]), reference::bitsOf(expected[i]))
            << "input " << inputs[i] << " (row " << i << ", column " << column
            << "): " << csv.rows[i][column] << ", expected " << expected[i];
    }
}

// One run of the command: the arguments added after "curve --csv", the rows expected and the
// parameters that should be in force.
struct CurveCase {
    const char* name;
    std::vector<std::string> arguments;
    size_t points;
    ref::Parameters parameters;
};
// GoogleTest finds this by its name and argument type and uses it in messages; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class Curve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curve, CsvMatchesTheReference) {
    const CurveCase& c = GetParam();
    std::vector<std::string> arguments = {"curve", "--csv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = runOstrel(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Csv csv = parseCsv(run.out);
    EXPECT_EQ(csv.header, (std::vector<std::string>{"input", "left", "right"}));
    expectRamp(csv, c.points);
    // Both channels are held to the same curve, so a channel that is mixed up or left unprocessed
    // shows.
    expectCurve(csv, 1, c.parameters);
    expectCurve(csv, 2, c.parameters);
}

// Takes its own copy, so the shared program constants stay as they are. Index 4 is the parameter
// that the command line calls Wet.
ref::Parameters withWet(ref::Parameters p, float wet) {
    p[4] = wet;
    return p;
}

// Programs are chosen by name, by number and by a name in lower case. The point counts pick the
// paths: 16 is two whole groups of eight, 13 is one group and five scalar samples.
INSTANTIATE_TEST_SUITE_P(
    Settings, Curve,
    ::testing::Values(
        CurveCase{"NewInstanceIsSubtle", {}, 401, ref::kSubtle},
        CurveCase{"Max", {"--program", "Max"}, 401, ref::kMax},
        CurveCase{"Medium", {"--program", "2"}, 401, ref::kMedium},
        CurveCase{"Default", {"--program", "default"}, 401, ref::kDefault},
        CurveCase{
            "MaxWithWet", {"--program", "Max", "--set", "Wet=0.3"}, 401, withWet(ref::kMax, 0.3f)},
        CurveCase{"SixteenPointsAllWide", {"--points", "16"}, 16, ref::kSubtle},
        CurveCase{"ThirteenPoints", {"--points", "13", "--program", "Max"}, 13, ref::kMax}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST(CurveAllPrograms, CsvHasEveryProgram) {
    const RunResult run = runOstrel({"curve", "--csv", "--all-programs"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Csv csv = parseCsv(run.out);
    EXPECT_EQ(csv.header, (std::vector<std::string>{
                              "input", "Subtle left", "Subtle right", "Max left", "Max right",
                              "Medium left", "Medium right", "Default left", "Default right"}));
    expectRamp(csv, 401);
    const ref::Parameters programs[] = {ref::kSubtle, ref::kMax, ref::kMedium, ref::kDefault};
    for (size_t p = 0; p < 4; ++p) {
        SCOPED_TRACE("program " + std::to_string(p));
        // Column 0 is the input and each program adds a pair: program 2 has columns 5 and 6, the
        // two headed Medium.
        expectCurve(csv, 1 + 2 * p, programs[p]);
        expectCurve(csv, 2 + 2 * p, programs[p]);
    }
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search goes on one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CurveChart, AllProgramsChartHasAxesGridLabelsAndLegend) {
    TemporaryFolder folder;
    const std::string svg = folder.file("curves.svg");
    const RunResult run = runOstrel({"curve", "--all-programs", "--svg", svg});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "") << "--svg alone prints no CSV";
    std::ifstream file(svg);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    EXPECT_EQ(count(text, "class=\"curve\""), 4u) << "one curve per program";
    // The angle brackets tie each program name to a complete text element; a longer text that
    // merely contains "Max" does not match.
    for (const char* label : {">Subtle<", ">Max<", ">Medium<", ">Default<", "input sample value",
                              "output sample value", "Transfer curve of Ostrel (Optimized)"}) {
        EXPECT_NE(text.find(label), std::string::npos) << label;
    }
    EXPECT_GT(count(text, "<line"), 20u) << "grid lines";
    // The chart must be the only file left behind, with no helper file beside it.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"curves.svg"});
}

TEST(CurveChart, CurveOfOneProgramAndItsCsvTogether) {
    TemporaryFolder folder;
    const std::string svg = folder.file("max.svg");
    const RunResult run = runOstrel({"curve", "--program", "Max", "--svg", svg, "--csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Asking for the CSV as well brings it back to standard output, where --svg alone prints
    // nothing.
    expectRamp(parseCsv(run.out), 401);
    std::ifstream file(svg);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(count(text, "class=\"curve\""), 1u);
    EXPECT_NE(text.find("program Max"), std::string::npos);
}

TEST(CurveErrors, ProgramAndAllProgramsExcludeEachOther) {
    const RunResult run = runOstrel({"curve", "--program", "Max", "--all-programs"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("excludes"), std::string::npos) << run.err;
}

TEST(CurveErrors, UnknownParameterIsNamed) {
    const RunResult run = runOstrel({"curve", "--set", "Tone=1"});
    EXPECT_NE(run.exitCode, 0);
    // The message has to quote the name as it was typed.
    EXPECT_NE(run.err.find("unknown parameter \"Tone\""), std::string::npos) << run.err;
}

}  // namespace

namespace {

namespace ref = shaping_reference;

// The reference itself, held to the values the effect documents for both
// paths, and shown to tell the two paths apart on these inputs: otherwise the
// render and curve tests could not see how frames are split into calls.
TEST(ShapingReference, GivesTheDocumentedValues) {
    const reference::Coefficients subtle = reference::coefficientsFor(ref::kSubtle);
    const reference::Coefficients max = reference::coefficientsFor(ref::kMax);
    // On these inputs both paths give the same float. Inputs of 2 and -4 come out at exactly full
    // scale.
    for (auto path : {reference::wideLane, reference::scalarSample}) {
        EXPECT_EQ(path(subtle, 0.5f), 0.5f);
        EXPECT_EQ(path(subtle, 1.0f), 0.833333373f);
        EXPECT_EQ(path(subtle, -1.0f), -0.833333373f);
        EXPECT_EQ(path(subtle, 0.1f), 0.133333325f);
        EXPECT_EQ(path(subtle, 2.0f), 1.0f);
        EXPECT_EQ(path(subtle, -4.0f), -1.0f);
    }
    // The two results are neighbouring floats, about 3e-8 apart, which only an exact comparison
    // can tell apart.
    EXPECT_EQ(reference::wideLane(max, 0.1f), 0.321428567f);
    EXPECT_EQ(reference::scalarSample(max, 0.1f), 0.321428537f);
    // Near zero the paths part clearly: the wide one returns slightly more than its input, the
    // scalar one exactly zero.
    EXPECT_GT(reference::wideLane(subtle, 1e-12f), 1e-12f);
    EXPECT_EQ(reference::scalarSample(subtle, 1e-12f), 0.0f);
}

TEST(ShapingReference, PathsDifferOnTheTestSignal) {
    const std::vector<float> signal = cli_test::testSignal(1237, 1.5f, 1u);
    const reference::Coefficients max = reference::coefficientsFor(ref::kMax);
    // Blocks of 5 never fill a group of eight, so every sample takes the scalar path. Blocks of
    // 512 are 64 whole groups, and the last block of 213 leaves only five samples to it.
    EXPECT_NE(ref::processInBlocks(signal, 5, max), ref::processInBlocks(signal, 512, max));
}

}  // namespace
