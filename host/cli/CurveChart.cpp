/*
 * Turns a set of measured curves into text, either a complete SVG document or a CSV table. For the
 * chart, the largest finite output first fixes the vertical scale, and everything placed by value
 * then goes through xFor() and yFor(), so grid, labels, unity line and curves stay aligned. The
 * SVG is appended piece by piece from back to front, and the legend entries are gathered while the
 * curves are drawn. The CSV does no scaling or clamping and writes the values as they were
 * measured. Nothing is kept between calls.
 */
#include "host/cli/CurveChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrel::cli {

namespace {

// Colours told apart also by people with the common colour-vision
// deficiencies (Okabe and Ito).
constexpr const char* kColours[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                    "#E69F00", "#56B4E9", "#000000"};

// Chart geometry in SVG units: the plot area runs from 84 to 732 across and from 78 to 488 down,
// so it is 648 by 410. The margins around it hold the titles, tick labels and footnote.
constexpr double kWidth = 760;
constexpr double kHeight = 580;
constexpr double kPlotLeft = 84;
constexpr double kPlotRight = kWidth - 28;
constexpr double kPlotTop = 78;
constexpr double kPlotBottom = kHeight - 92;
// Inputs are charted from -2 to +2 whatever the curve set holds; only the output axis adapts.
constexpr double kInputLimit = 2.0;

// Works byte by byte. The cast to unsigned char matters where char is signed: bytes of 0x80 and
// above, as in UTF-8 names, would otherwise be negative and turn into question marks.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters are not allowed in XML text.
            out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
        }
    }
    return out;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A tick label: "-1.5", "0", "0.25".
std::string tickLabel(double value) {
    // Catches values a rounding error away from zero, and negative zero, which %g would print as
    // "-0".
    if (std::fabs(value) < 1e-9) {
        return "0";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    std::string label = text;
    if (label[0] == '-') {
        label = "\u2212" + label.substr(1);  // a real minus sign
    }
    return label;
}

struct Scale {
    double limit;     // the axis runs from -limit to +limit
    double gridStep;  // a grid line every step
    double labelStep;
};

// Output scale: at least ±1.25 so that full scale sits inside the chart with
// room to spare; wider, in round steps, for a module whose output goes beyond.
Scale outputScale(const CurveSet& set) {
    // Infinities and NaNs are left out, since one of them would make the scale useless. A set with
    // no finite output stays at 0 and gets the smallest scale.
    double largest = 0.0;
    for (const MeasuredCurve& curve : set.curves) {
        for (const std::vector<float>* channel : {&curve.left, &curve.right}) {
            for (float value : *channel) {
                if (std::isfinite(value)) {
                    largest = std::max(largest, std::fabs(static_cast<double>(value)));
                }
            }
        }
    }
    if (largest <= 1.2) {
        return Scale{1.25, 0.25, 0.5};
    }
    const double steps[] = {0.5, 1, 2, 2.5, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000};
    for (double step : steps) {
        // Adds five per cent of headroom and rounds up to a whole number of steps; the first step
        // that needs at most five of them on each side is taken. For a peak of 3, step 0.5 would
        // need 7 steps (3.15 / 0.5 = 6.3, rounded up), so step 1 is chosen: limit 4, grid lines
        // every 0.5, labels every 1.
        const double limit = std::ceil(largest * 1.05 / step) * step;
        if (limit / step <= 5) {
            return Scale{limit, step / 2, step};
        }
    }
    // Reached when even steps of 1000 would need more than five, which is for peaks above about
    // 4761. The limit is then the next whole number, without headroom.
    const double limit = std::ceil(largest);
    return Scale{limit, limit / 4, limit / 2};
}

// Maps -2 to 84, 0 to 408 and +2 to 732.
double xFor(double input) {
    return kPlotLeft + (input + kInputLimit) / (2 * kInputLimit) * (kPlotRight - kPlotLeft);
}

// SVG's y axis points down, so the height is subtracted from the bottom edge. With a limit of
// 1.25, an output of 1 lies at nine tenths of the height: 488 - 0.9 * 410 = 119.
double yFor(double output, const Scale& scale) {
    return kPlotBottom - (output + scale.limit) / (2 * scale.limit) * (kPlotBottom - kPlotTop);
}

// One path through the finite points; a non-finite output breaks the line.
std::string curvePath(const std::vector<float>& inputs, const std::vector<float>& outputs,
                      const Scale& scale) {
    std::string path;
    bool drawing = false;
    for (size_t i = 0; i < inputs.size() && i < outputs.size(); ++i) {
        const double y = outputs[i];
        if (!std::isfinite(y)) {
            // The next finite point then starts with a move instead of a line, so two finite
            // outputs, a NaN and another finite output give "M L M" and no line across the gap.
            drawing = false;
            continue;
        }
        // Values far off the chart are pinned just outside it; the clip hides them.
        const double clamped = std::clamp(y, -scale.limit * 2, scale.limit * 2);
        path +=
            (drawing ? " L" : " M") + number(xFor(inputs[i])) + "," + number(yFor(clamped, scale));
        drawing = true;
    }
    // Each piece begins with a blank, so the first one is cut off. Without a finite output the
    // path stays empty.
    return path.empty() ? path : path.substr(1);
}

// Decides whether the right channel needs a path of its own. A NaN compares unequal even to
// itself, so NaNs in both channels at the same point have to be accepted as equal explicitly; a
// NaN in just one channel is a difference.
bool channelsDiffer(const MeasuredCurve& curve) {
    for (size_t i = 0; i < curve.left.size() && i < curve.right.size(); ++i) {
        const float l = curve.left[i];
        const float r = curve.right[i];
        if (l != r && !(std::isnan(l) && std::isnan(r))) {
            return true;
        }
    }
    return false;
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b becomes "a""b".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

std::string csvNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

}  // namespace

// SVG paints elements in document order, so the order of the add() calls decides what covers what:
// background and grid first, then the curves, and the legend on top of them.
std::string drawCurveChart(const CurveSet& set, const ChartTexts& texts) {
    const Scale scale = outputScale(set);
    std::string svg;
    const auto add = [&svg](const std::string& text) { svg += text + "\n"; };

    add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" +
        number(kHeight) + "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) +
        "\" font-family=\"DejaVu Sans, Verdana, Arial, Helvetica, sans-serif\">");
    add("<title>" + escaped(texts.title) + "</title>");
    add("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
    add("<defs><clipPath id=\"plot\"><rect x=\"" + number(kPlotLeft) + "\" y=\"" +
        number(kPlotTop) + "\" width=\"" + number(kPlotRight - kPlotLeft) + "\" height=\"" +
        number(kPlotBottom - kPlotTop) + "\"/></clipPath></defs>");

    // Title and subtitle.
    add("<text x=\"" + number(kPlotLeft) +
        "\" y=\"32\" font-size=\"19\" font-weight=\"bold\" "
        "fill=\"#222222\">" +
        escaped(texts.title) + "</text>");
    add("<text x=\"" + number(kPlotLeft) + "\" y=\"56\" font-size=\"14\" fill=\"#555555\">" +
        escaped(texts.subtitle) + "</text>");

    // Grid, then the axes through zero, then the frame.
    add("<g stroke=\"#e3e3e3\" stroke-width=\"1\">");
    for (double x = -kInputLimit; x <= kInputLimit + 1e-9; x += 0.25) {
        add("<line x1=\"" + number(xFor(x)) + "\" y1=\"" + number(kPlotTop) + "\" x2=\"" +
            number(xFor(x)) + "\" y2=\"" + number(kPlotBottom) + "\"/>");
    }
    // The small allowance keeps the line on the upper edge if the summed steps end slightly above
    // the limit. A limit of 1.25 with a step of 0.25 gives 11 lines, both edges included.
    for (double y = -scale.limit; y <= scale.limit + 1e-9; y += scale.gridStep) {
        add("<line x1=\"" + number(kPlotLeft) + "\" y1=\"" + number(yFor(y, scale)) + "\" x2=\"" +
            number(kPlotRight) + "\" y2=\"" + number(yFor(y, scale)) + "\"/>");
    }
    add("</g>");
    // Full scale, where Ostrel's ceiling lies.
    add("<g stroke=\"#c4c4c4\" stroke-width=\"1\">");
    // Both lines fall inside the frame, because outputScale() never returns a limit below 1.25.
    for (double y : {-1.0, 1.0}) {
        add("<line x1=\"" + number(kPlotLeft) + "\" y1=\"" + number(yFor(y, scale)) + "\" x2=\"" +
            number(kPlotRight) + "\" y2=\"" + number(yFor(y, scale)) + "\"/>");
    }
    add("</g>");
    add("<g stroke=\"#9a9a9a\" stroke-width=\"1.2\">");
    add("<line x1=\"" + number(xFor(0)) + "\" y1=\"" + number(kPlotTop) + "\" x2=\"" +
        number(xFor(0)) + "\" y2=\"" + number(kPlotBottom) + "\"/>");
    add("<line x1=\"" + number(kPlotLeft) + "\" y1=\"" + number(yFor(0, scale)) + "\" x2=\"" +
        number(kPlotRight) + "\" y2=\"" + number(yFor(0, scale)) + "\"/>");
    add("</g>");
    add("<rect x=\"" + number(kPlotLeft) + "\" y=\"" + number(kPlotTop) + "\" width=\"" +
        number(kPlotRight - kPlotLeft) + "\" height=\"" + number(kPlotBottom - kPlotTop) +
        "\" fill=\"none\" stroke=\"#444444\" stroke-width=\"1.2\"/>");

    // Tick labels.
    add("<g font-size=\"13\" fill=\"#333333\">");
    for (double x = -kInputLimit; x <= kInputLimit + 1e-9; x += 0.5) {
        add("<text x=\"" + number(xFor(x)) + "\" y=\"" + number(kPlotBottom + 20) +
            "\" text-anchor=\"middle\">" + tickLabel(x) + "</text>");
    }
    // Labels on round values (-1, -0.5, 0, ...), whatever the limit.
    const double firstLabel = std::ceil(-scale.limit / scale.labelStep - 1e-9) * scale.labelStep;
    // With a limit of 1.25 and a step of 0.5, -2.5 rounds up to -2 and the labels run from -1 to
    // 1. The 1e-9 taken off before rounding up keeps the lowest label when the limit is a whole
    // number of steps but the division comes out slightly high.
    for (double y = firstLabel; y <= scale.limit + 1e-9; y += scale.labelStep) {
        // A text's y is its baseline, so 4.5 more moves the label down until it is about centred
        // on its grid line.
        add("<text x=\"" + number(kPlotLeft - 9) + "\" y=\"" + number(yFor(y, scale) + 4.5) +
            "\" text-anchor=\"end\">" + tickLabel(y) + "</text>");
    }
    add("</g>");

    // Axis titles.
    add("<text x=\"" + number((kPlotLeft + kPlotRight) / 2) + "\" y=\"" + number(kPlotBottom + 46) +
        "\" font-size=\"14\" text-anchor=\"middle\" fill=\"#222222\">input sample value "
        "(full scale = 1)</text>");
    add("<text transform=\"translate(" + number(kPlotLeft - 52) + "," +
        number((kPlotTop + kPlotBottom) / 2) +
        ") rotate(-90)\" font-size=\"14\" text-anchor=\"middle\" fill=\"#222222\">output "
        "sample value</text>");
    if (!texts.footnote.empty()) {
        add("<text x=\"" + number(kPlotRight) + "\" y=\"" + number(kHeight - 14) +
            "\" font-size=\"11\" text-anchor=\"end\" fill=\"#777777\">" + escaped(texts.footnote) +
            "</text>");
    }

    // The unity line for comparison, then the curves, clipped to the plot.
    add("<g clip-path=\"url(#plot)\" fill=\"none\" stroke-linejoin=\"round\" "
        "stroke-linecap=\"round\">");
    // Drawn from corner to corner of the input range without clamping: with a limit of 1.25 its
    // ends at -2 and +2 lie outside the plot and the clip cuts them off.
    add("<line class=\"unity\" x1=\"" + number(xFor(-kInputLimit)) + "\" y1=\"" +
        number(yFor(-kInputLimit, scale)) + "\" x2=\"" + number(xFor(kInputLimit)) + "\" y2=\"" +
        number(yFor(kInputLimit, scale)) +
        "\" stroke=\"#8c8c8c\" stroke-width=\"1.3\" stroke-dasharray=\"5,4\"/>");
    struct LegendEntry {
        std::string name;
        const char* colour;
        bool dashed;
    };
    std::vector<LegendEntry> legend;
    for (size_t i = 0; i < set.curves.size(); ++i) {
        const MeasuredCurve& curve = set.curves[i];
        // The colours repeat after seven curves, so the eighth looks like the first.
        const char* colour = kColours[i % std::size(kColours)];
        // When the channels agree, the left one is drawn for both and the legend names the curve
        // once. Otherwise the right one follows in the same colour, dashed.
        const bool stereo = channelsDiffer(curve);
        add("<path class=\"curve\" d=\"" + curvePath(set.inputs, curve.left, scale) +
            "\" stroke=\"" + colour + "\" stroke-width=\"2.6\"/>");
        legend.push_back({stereo ? curve.name + " (left)" : curve.name, colour, false});
        if (stereo) {
            add("<path class=\"curve\" d=\"" + curvePath(set.inputs, curve.right, scale) +
                "\" stroke=\"" + colour + "\" stroke-width=\"2.2\" stroke-dasharray=\"7,4\"/>");
            legend.push_back({curve.name + " (right)", colour, true});
        }
    }
    add("</g>");
    // Has to stay the last entry: the loop that draws the rows gives its thinner stroke to
    // whichever row comes last.
    legend.push_back({"output = input", "#8c8c8c", true});

    // The legend sits in the upper left, where a curve that keeps the sign of
    // its input never goes.
    size_t longest = 0;
    for (const LegendEntry& entry : legend) {
        longest = std::max(longest, entry.name.size());
    }
    const double rowHeight = 22;
    const double boxX = kPlotLeft + 14;
    const double boxY = kPlotTop + 14;
    // The width is estimated, as no font metrics are at hand: 48 units before the text, 10 after
    // it and 7.8 for each byte of the longest name. Names with multi-byte characters therefore get
    // a wider box than they need. "output = input" alone, at 14 bytes, gives 167.2.
    const double boxWidth = 58 + 7.8 * static_cast<double>(longest);
    const double boxHeight = 12 + rowHeight * static_cast<double>(legend.size());
    add("<g class=\"legend\" font-size=\"13\" fill=\"#222222\">");
    add("<rect x=\"" + number(boxX) + "\" y=\"" + number(boxY) + "\" width=\"" + number(boxWidth) +
        "\" height=\"" + number(boxHeight) +
        "\" rx=\"4\" fill=\"#ffffff\" fill-opacity=\"0.92\" stroke=\"#bbbbbb\"/>");
    for (size_t i = 0; i < legend.size(); ++i) {
        // Rows are 22 high with 6 units of padding above and below, and each sample line runs
        // through the middle of its row: the first lies at 92 + 6 + 11 = 109.
        const double y = boxY + 6 + rowHeight * (static_cast<double>(i) + 0.5);
        add("<line x1=\"" + number(boxX + 10) + "\" y1=\"" + number(y) + "\" x2=\"" +
            number(boxX + 40) + "\" y2=\"" + number(y) + "\" stroke=\"" + legend[i].colour +
            "\" stroke-width=\"" + (i + 1 == legend.size() ? "1.3" : "2.6") + "\"" +
            (legend[i].dashed ? " stroke-dasharray=\"5,4\"" : "") + "/>");
        add("<text x=\"" + number(boxX + 48) + "\" y=\"" + number(y + 4.5) + "\">" +
            escaped(legend[i].name) + "</text>");
    }
    add("</g>");
    add("</svg>");
    return svg;
}

// A lone curve gets plain "left" and "right" columns; otherwise each column carries its curve's
// name. Both channels of each curve must hold at least as many values as inputs, because the rows
// index them directly, whereas curvePath() stops at the shorter list.
std::string curveCsv(const CurveSet& set) {
    std::string csv = "input";
    const bool single = set.curves.size() == 1;
    for (const MeasuredCurve& curve : set.curves) {
        if (single) {
            csv += ",left,right";
        } else {
            csv += "," + csvField(curve.name + " left") + "," + csvField(curve.name + " right");
        }
    }
    csv += "\n";
    for (size_t i = 0; i < set.inputs.size(); ++i) {
        csv += csvNumber(set.inputs[i]);
        for (const MeasuredCurve& curve : set.curves) {
            csv += "," + csvNumber(curve.left[i]) + "," + csvNumber(curve.right[i]);
        }
        csv += "\n";
    }
    return csv;
}

}  // namespace ostrel::cli
