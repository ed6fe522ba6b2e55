/*
 * Builds a complete SVG line chart as one string, from the XML header to the closing tag.
 * svgDocument does the drawing itself: it finds a time span common to the panels, then loops over
 * them, scaling the values of each one separately and appending frame, grid and curve. The helpers
 * above it format numbers, escape text and choose ranges and ticks. The order of the appends is
 * the painting order.
 */
#include "host/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvhost {

namespace {
// Sizes in SVG user units. A panel takes kPanelHeight + kGap = 310 of height, and the gap has to
// fit time labels 16 below one frame and a title 8 above the next.
constexpr double kWidth = 960;
constexpr double kPanelHeight = 260;
constexpr double kLeft = 80;
constexpr double kRight = 30;
constexpr double kTop = 90;
constexpr double kGap = 50;

// Fixed-point text for coordinates and labels; the buffer bounds the length, so extreme values are
// truncated.
std::string number(double v, int decimals = 2)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Replaces the characters that have a meaning in XML, the double quote included, so the result
// also fits inside a quoted attribute.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Tries 0, 1, 2 and more decimals until the scaled step is a whole number within 1e-9: a step of
// 0.2 needs 1, a step of 20 needs none. It stops at 6 even if the step is still not whole.
int decimalsFor(double step)
{
    int decimals = 0;
    while (decimals < 6 &&
           std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}

// Range of the finite values, widened by a twentieth on both sides so the curve does not touch the
// frame: 20 to 40 becomes 19 to 41.
std::pair<double, double> valueRange(const PlotPanel& panel)
{
    double lo = 0, hi = 0;
    bool any = false;
    for (auto [t, v] : panel.points) {
        // An infinity would make the scale useless, so it must not reach min and max.
        if (!std::isfinite(v)) continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    // Also covers a panel without finite values, and keeps the later division by hi - lo away from
    // zero.
    if (hi - lo < 1e-9) {  // a flat line still gets a visible band
        lo -= 1;
        hi += 1;
    }
    const double pad = 0.05 * (hi - lo);
    return {lo - pad, hi + pad};
}
}  // namespace

std::vector<double> niceTicks(double lo, double hi, int aim)
{
    std::vector<double> ticks;
    // An empty, reversed or NaN range has no ticks; callers must cope with an empty result.
    if (!(hi > lo) || aim < 1) return ticks;
    const double raw = (hi - lo) / aim;
    // The power of ten at or below raw. For 0 to 7 and aim 10, raw is 0.7 and power 0.1; 0.5 is
    // too fine, so the step becomes 1.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // Starts at the first multiple of step that is not below lo. The small allowance at hi makes
    // up for error gathered by repeated addition.
    for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step)
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

std::string svgDocument(const Plot& plot)
{
    // These defaults stand when no panel has points, which gives an axis from 0 to 1. Otherwise
    // the first point replaces them.
    double t0 = 0, t1 = 1;
    bool any = false;
    for (const PlotPanel& p : plot.panels)
        for (auto [t, v] : p.points) {
            t0 = any ? std::min(t0, t) : t;
            t1 = any ? std::max(t1, t) : t;
            any = true;
        }
    if (!(t1 > t0)) t1 = t0 + 1;
    // Brings time 0 into view for data that starts later, while a negative start is kept: 2 to 5
    // becomes 0 to 5, but -1 to 3 stays.
    t0 = std::min(t0, 0.0);

    const double plotWidth = kWidth - kLeft - kRight;
    const double height = kTop + static_cast<double>(plot.panels.size()) * (kPanelHeight + kGap) + 20;
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth, 0) + "\" height=\"" +
           number(height, 0) + "\" viewBox=\"0 0 " + number(kWidth, 0) + " " + number(height, 0) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + number(kLeft, 0) + "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">" +
           escaped(plot.title) + "</text>\n";
    svg += "<text x=\"" + number(kLeft, 0) + "\" y=\"50\" fill=\"#444\">" + escaped(plot.subtitle) + "</text>\n";

    // Computed once outside the loop, so the vertical grid lines of stacked panels line up.
    const std::vector<double> timeTicks = niceTicks(t0, t1, 10);
    const int timeDecimals = timeTicks.size() > 1 ? decimalsFor(timeTicks[1] - timeTicks[0]) : 1;
    for (std::size_t i = 0; i < plot.panels.size(); ++i) {
        const PlotPanel& panel = plot.panels[i];
        const double top = kTop + static_cast<double>(i) * (kPanelHeight + kGap);
        const double bottom = top + kPanelHeight;
        const auto range = valueRange(panel);  // named pair: clang 14 cannot capture structured bindings
        const double lo = range.first;
        const double hi = range.second;
        // Both mappings capture this panel's locals by reference and are used within the same
        // iteration. Time t0 falls on the left edge; value lo falls on the bottom edge, as y grows
        // downwards.
        auto x = [&](double t) { return kLeft + (t - t0) / (t1 - t0) * plotWidth; };
        auto y = [&](double v) { return bottom - (v - lo) / (hi - lo) * kPanelHeight; };

        svg += "<g>\n<rect x=\"" + number(kLeft) + "\" y=\"" + number(top) + "\" width=\"" + number(plotWidth) +
               "\" height=\"" + number(kPanelHeight) + "\" fill=\"none\" stroke=\"#888\"/>\n";
        svg += "<text x=\"" + number(kLeft) + "\" y=\"" + number(top - 8) + "\" font-weight=\"bold\">" +
               escaped(panel.title) + " (" + escaped(panel.unit) + ")</text>\n";
        const std::vector<double> valueTicks = niceTicks(lo, hi, 6);
        const int valueDecimals = valueTicks.size() > 1 ? decimalsFor(valueTicks[1] - valueTicks[0]) : 1;
        for (double v : valueTicks) {
            // The exact comparison finds the zero line because niceTicks stores near-zero ticks as
            // 0.0.
            svg += "<line x1=\"" + number(kLeft) + "\" x2=\"" + number(kLeft + plotWidth) + "\" y1=\"" + number(y(v)) +
                   "\" y2=\"" + number(y(v)) + "\" stroke=\"" + (v == 0.0 ? "#999" : "#e4e4e4") + "\"/>\n";
            svg += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(y(v) + 4) + "\" text-anchor=\"end\">" +
                   number(v, valueDecimals) + "</text>\n";
        }
        for (double t : timeTicks) {
            svg += "<line x1=\"" + number(x(t)) + "\" x2=\"" + number(x(t)) + "\" y1=\"" + number(top) + "\" y2=\"" +
                   number(bottom) + "\" stroke=\"#eeeeee\"/>\n";
            svg += "<text x=\"" + number(x(t)) + "\" y=\"" + number(bottom + 16) + "\" text-anchor=\"middle\">" +
                   number(t, timeDecimals) + "</text>\n";
        }
        // Comes after the grid so that the curve stays visible on top of it.
        svg += "<polyline fill=\"none\" stroke=\"" + panel.colour + "\" stroke-width=\"1.5\" points=\"";
        for (auto [t, v] : panel.points)
            if (std::isfinite(v)) svg += number(x(t)) + "," + number(y(v)) + " ";
        svg += "\"/>\n</g>\n";
    }
    svg += "<text x=\"" + number(kLeft + plotWidth / 2) + "\" y=\"" + number(height - 8) +
           "\" text-anchor=\"middle\">time (s)</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace qvhost
