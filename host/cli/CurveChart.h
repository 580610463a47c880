// The transfer curves of an effect, as measured, and their drawing as an SVG
// chart: output against input, with axes, grid, labels and a legend.
#pragma once

#include <string>
#include <vector>

namespace ostrel::cli {

struct MeasuredCurve {
    std::string name;  // the program's name, for the legend
    std::vector<float> left;
    std::vector<float> right;
};

struct CurveSet {
    std::vector<float> inputs;
    std::vector<MeasuredCurve> curves;
};

struct ChartTexts {
    std::string title;
    std::string subtitle;
    std::string footnote;
};

// A standalone SVG document.
std::string drawCurveChart(const CurveSet& set, const ChartTexts& texts);

// CSV: a header, then one row per input value; every number with nine
// significant digits, enough to give back the exact 32-bit float.
std::string curveCsv(const CurveSet& set);

}  // namespace ostrel::cli
