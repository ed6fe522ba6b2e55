// Line charts as a standalone SVG file: panels stacked over one time axis.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qvhost {

struct PlotPanel {
    std::string title;                              // "Pitch deviation"
    std::string unit;                               // "cents"
    std::string colour;                             // "#1f77b4"
    std::vector<std::pair<double, double>> points;  // (time in seconds, value)
};

struct Plot {
    std::string title;
    std::string subtitle;
    std::vector<PlotPanel> panels;
};

std::string svgDocument(const Plot& plot);

// Tick positions for [lo, hi]: steps of 1, 2 or 5 times a power of ten.
std::vector<double> niceTicks(double lo, double hi, int aim = 6);

}  // namespace qvhost
