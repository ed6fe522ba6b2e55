/*
 * Draws a Plot as SVG text, with the panels stacked under a title and sharing one time axis.
 * svgDocument first derives the time span and its ticks from the points of the whole plot, then
 * gives each panel its own value range and a PanelFrame that maps time and value to pixels. The
 * helpers return pieces of markup that are joined in drawing order, so later pieces lie on top of
 * earlier ones. documentHead opens the svg element and svgDocument closes it.
 */
#include "host/signals/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvhost {

namespace {
// Layout in SVG user units: 960 - 80 - 30 leaves 850 for the plot. kLeft makes room for the value
// labels, and kGap for one panel's time labels and the next panel's title.
constexpr double kWidth = 960;
constexpr double kPanelHeight = 260;
constexpr double kLeft = 80;
constexpr double kRight = 30;
constexpr double kTop = 90;
constexpr double kGap = 50;

std::string number(double v, int decimals = 2)
{
    // snprintf cuts longer text to fit the buffer, so a huge value loses digits rather than
    // overrunning it.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again.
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

// Counts the decimals needed to write a tick step exactly, up to 6: 0.05 becomes 0.5, then 5,
// which gives 2, while 50 gives 0. The tolerance absorbs binary rounding in the products.
int decimalsFor(double step)
{
    int decimals = 0;
    while (decimals < 6 &&
           std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}

// Value span with a 5 % margin at both ends: values 0 to 10 give -0.5 to 10.5. Without a finite
// value the span is -1.1 to 1.1.
std::pair<double, double> valueRange(const PlotPanel& panel)
{
    double lo = 0, hi = 0;
    bool any = false;
    for (auto [t, v] : panel.points) {
        if (!std::isfinite(v)) continue;
        // The first finite value replaces the initial 0, so data between 100 and 110 is not
        // stretched down to zero.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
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
    // Written as a negation so that a NaN bound is rejected too; log10 below needs a positive
    // span.
    if (!(hi > lo) || aim < 1) return ticks;
    const double raw = (hi - lo) / aim;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // Takes the smallest round step that is no finer than raw. For -1.1 to 1.1 and aim 6, raw is
    // about 0.37 and power 0.1, so the step is 0.5 and the ticks run from -1 to 1.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // The slack keeps a last tick that accumulated rounding pushed just past hi. Sums close to
    // zero become exactly 0.0, which valueGrid compares against.
    for (double t = std::ceil(lo / step) * step; t <= hi + step * 1e-9; t += step)
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

namespace {

// Where one panel lies and how time and value map into it.
struct PanelFrame {
    // x() and y() divide by these spans, so t1 must differ from t0 and hi from lo; timeSpan and
    // valueRange widen flat input for that reason.
    double t0, t1;  // time span of every panel
    double lo, hi;  // value span of this panel
    double top;
    double plotWidth = kWidth - kLeft - kRight;
    double bottom() const { return top + kPanelHeight; }
    double x(double t) const { return kLeft + (t - t0) / (t1 - t0) * plotWidth; }
    // SVG's y grows downwards, hence the subtraction: lo lands on the bottom edge and hi on the
    // top.
    double y(double v) const { return bottom() - (v - lo) / (hi - lo) * kPanelHeight; }
};

// First and last time over every panel, starting at 0 at the latest.
std::pair<double, double> timeSpan(const Plot& plot)
{
    double t0 = 0, t1 = 1;
    bool any = false;
    for (const PlotPanel& p : plot.panels)
        for (auto [t, v] : p.points) {
            t0 = any ? std::min(t0, t) : t;
            t1 = any ? std::max(t1, t) : t;
            any = true;
        }
    // Points at the single time 3 give 3 to 4 here, and 0 to 4 once the start is pulled back to 0.
    if (!(t1 > t0)) t1 = t0 + 1;
    return {std::min(t0, 0.0), t1};
}

std::string documentHead(const Plot& plot, double height)
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth, 0) + "\" height=\"" +
           number(height, 0) + "\" viewBox=\"0 0 " + number(kWidth, 0) + " " + number(height, 0) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + number(kLeft, 0) + "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">" +
           escaped(plot.title) + "</text>\n";
    svg += "<text x=\"" + number(kLeft, 0) + "\" y=\"50\" fill=\"#444\">" + escaped(plot.subtitle) + "</text>\n";
    return svg;
}

// Horizontal grid lines with their values on the left.
std::string valueGrid(const PanelFrame& f)
{
    std::string svg;
    const std::vector<double> ticks = niceTicks(f.lo, f.hi, 6);
    // Precision follows the tick spacing, so neighbouring labels stay distinct; with fewer than
    // two ticks there is no spacing to measure.
    const int decimals = ticks.size() > 1 ? decimalsFor(ticks[1] - ticks[0]) : 1;
    for (double v : ticks) {
        svg += "<line x1=\"" + number(kLeft) + "\" x2=\"" + number(kLeft + f.plotWidth) + "\" y1=\"" + number(f.y(v)) +
               "\" y2=\"" + number(f.y(v)) + "\" stroke=\"" + (v == 0.0 ? "#999" : "#e4e4e4") + "\"/>\n";
        svg += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(f.y(v) + 4) + "\" text-anchor=\"end\">" +
               number(v, decimals) + "</text>\n";
    }
    return svg;
}

// Vertical grid lines with their times below.
std::string timeGrid(const PanelFrame& f, const std::vector<double>& ticks, int decimals)
{
    std::string svg;
    for (double t : ticks) {
        svg += "<line x1=\"" + number(f.x(t)) + "\" x2=\"" + number(f.x(t)) + "\" y1=\"" + number(f.top) + "\" y2=\"" +
               number(f.bottom()) + "\" stroke=\"#eeeeee\"/>\n";
        svg += "<text x=\"" + number(f.x(t)) + "\" y=\"" + number(f.bottom() + 16) + "\" text-anchor=\"middle\">" +
               number(t, decimals) + "</text>\n";
    }
    return svg;
}

std::string panelSvg(const PlotPanel& panel, const PanelFrame& f, const std::vector<double>& timeTicks,
                     int timeDecimals)
{
    std::string svg = "<g>\n<rect x=\"" + number(kLeft) + "\" y=\"" + number(f.top) + "\" width=\"" +
                      number(f.plotWidth) + "\" height=\"" + number(kPanelHeight) +
                      "\" fill=\"none\" stroke=\"#888\"/>\n";
    svg += "<text x=\"" + number(kLeft) + "\" y=\"" + number(f.top - 8) + "\" font-weight=\"bold\">" +
           escaped(panel.title) + " (" + escaped(panel.unit) + ")</text>\n";
    // Both grids go in before the polyline, so the curve is drawn over them.
    svg += valueGrid(f);
    svg += timeGrid(f, timeTicks, timeDecimals);
    svg += "<polyline fill=\"none\" stroke=\"" + panel.colour + "\" stroke-width=\"1.5\" points=\"";
    // Non-finite values are left out of the one polyline, so the line runs straight between the
    // neighbours of a gap.
    for (auto [t, v] : panel.points)
        if (std::isfinite(v)) svg += number(f.x(t)) + "," + number(f.y(v)) + " ";
    svg += "\"/>\n</g>\n";
    return svg;
}

}  // namespace

std::string svgDocument(const Plot& plot)
{
    const auto [t0, t1] = timeSpan(plot);
    // Two panels give 90 + 2 * 310 + 20 = 730; the final 20 holds the axis caption.
    const double height = kTop + static_cast<double>(plot.panels.size()) * (kPanelHeight + kGap) + 20;
    std::string svg = documentHead(plot, height);
    const std::vector<double> timeTicks = niceTicks(t0, t1, 10);
    const int timeDecimals = timeTicks.size() > 1 ? decimalsFor(timeTicks[1] - timeTicks[0]) : 1;
    for (std::size_t i = 0; i < plot.panels.size(); ++i) {
        const auto [lo, hi] = valueRange(plot.panels[i]);
        // The second panel starts at 90 + 310 = 400. plotWidth is not listed and keeps its
        // default.
        const PanelFrame frame{t0, t1, lo, hi, kTop + static_cast<double>(i) * (kPanelHeight + kGap)};
        svg += panelSvg(plot.panels[i], frame, timeTicks, timeDecimals);
    }
    svg += "<text x=\"" + number(kLeft + (kWidth - kLeft - kRight) / 2) + "\" y=\"" + number(height - 8) +
           "\" text-anchor=\"middle\">time (s)</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace qvhost
