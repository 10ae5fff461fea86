// Band geometry and percentage text of the banded progress bar.
#include "flashwell/core/progress_math.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace flashwell {

int BandCount(Rgb start, Rgb end) {
    const int n =
        std::max({std::abs(end.r - start.r), std::abs(end.g - start.g), std::abs(end.b - start.b)});
    if (n != 0) {
        return n;
    }
    const int largest = std::max({start.r, start.g, start.b});
    return largest != 0 ? largest : 255;
}

int BandEdge(int i, int n, int width) {
    // Integer arithmetic gives the exact truncation; a real band width could
    // land a hair short of the right edge at the last band.
    return static_cast<int>(static_cast<long long>(i) * width / n);
}

ProgressPlan PlanProgress(int lower, int upper, int position, int width, Rgb start, Rgb end,
                          bool showPercent) {
    ProgressPlan plan;
    if (position <= lower || position > upper || width <= 0) {
        return plan;
    }
    plan.empty = false;
    plan.fillTarget = static_cast<int>(static_cast<double>(position) / upper * width);
    plan.bandCount = BandCount(start, end);
    plan.fillEnd = width;
    for (int i = 0; i < plan.bandCount; ++i) {
        const int right = BandEdge(i + 1, plan.bandCount, width);
        if (right > plan.fillTarget) {
            plan.fillEnd = right;
            break;
        }
    }
    plan.percent =
        static_cast<int>(static_cast<long long>(position - lower) * 100 / (upper - lower));
    if (showPercent) {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%3.0f %%", static_cast<double>(plan.percent));
        plan.text = buffer;
    }
    return plan;
}

} // namespace flashwell
