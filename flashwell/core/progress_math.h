#pragma once

// Geometry and text of the banded progress bar, free of any drawing code.

#include <cstdint>
#include <string>

namespace flashwell {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

struct ProgressPlan {
    bool empty = true;  // whole area in the button-face colour, no text
    int bandCount = 0;  // N
    int fillEnd = 0;    // right edge of the band that contains E
    int fillTarget = 0; // E
    int percent = 0;
    std::string text; // "%3.0f %%" of the percentage, when shown
};

int BandCount(Rgb start, Rgb end);

// Left edge of band i of n over a width, truncated like i * (width / n).
int BandEdge(int i, int n, int width);

ProgressPlan PlanProgress(int lower, int upper, int position, int width, Rgb start, Rgb end,
                          bool showPercent);

} // namespace flashwell
