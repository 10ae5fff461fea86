#pragma once
// Pixel geometry of the EQ picture: frequency and gain axes, drag limits, the
// rules that say which points may move on which page, and the axis labels.

#include "sonavel/eq/cardinal_spline.h"
#include "sonavel/eq/filter_response.h"

#include <span>
#include <string>
#include <vector>

namespace dq5 {

inline constexpr int TopDb = 15;     // gain at pixel row 0
inline constexpr int BottomDb = -27; // gain at the last pixel row
inline constexpr int DragTopDb = 12; // highest gain a dragged point reaches
inline constexpr int DragBottomDb = -24;
inline constexpr int DynamicEqBottomDb = -12; // lowest dragged gain on the dynamic EQ page
inline constexpr int PointImageSize = 16;     // the square point images
inline constexpr double LowestDragHz = 19.5;
inline constexpr double HighestDragHz = 20600;
inline constexpr double SubwooferFilterTopHz = 303;

// Room around the picture for the dB labels (left) and the frequency labels (below).
inline constexpr int AxisMarginLeft = 46;
inline constexpr int AxisMarginTop = 6;
inline constexpr int AxisMarginRight = 6;
inline constexpr int AxisMarginBottom = 16;

// Design size of the picture.
inline constexpr int DesignPictureWidth = 938;
inline constexpr int DesignPictureHeight = 287;

struct EqGeometry {
    int Width = 0;
    int Height = 0;
    double PixelsPerStep = 1.0; // picture width / grid steps

    EqGeometry() = default;
    EqGeometry(int width, int height);

    double FreqToX(double hertz) const;
    double XToFreq(double x) const;
    double GainToY(double db) const;
    double YToGain(double y) const;
};

// Pixel position of each grid value of a channel response (N + 1 points):
// x = round(j * W / N), y = round(GainToY(dB)). `out` holds GridPositions points.
void CurveSamplesOf(const EqCurve& response, const EqGeometry& g, std::span<SplinePoint> out);

// Thresholds below which a drag does not move a point, and the allowed range of
// a point image's Top.
struct DragLimits {
    int MoveThresholdX = 0;
    int MoveThresholdY = 0;
    int TopLimit = 0;
    int BottomLimit = 0;
};
DragLimits DragLimitsFor(const EqGeometry& g, int imageSize = PointImageSize);

// Page indices of the main window's page area.
namespace page {
inline constexpr int Music = 0;
inline constexpr int Microphone = 1;
inline constexpr int Effects = 2;
inline constexpr int Outputs = 3;
inline constexpr int Hint = 4;
inline constexpr int Recording = 5;
inline constexpr int Aux = 6;
inline constexpr int System = 7;
inline constexpr int DynamicEq = 8;
} // namespace page

enum class PointMove { Free, HorizontalOnly, None };

// How point image `index` (0..19 bands, 20 high-pass, 21 low-pass) may move on page `pageIndex`.
PointMove PointMoveRule(int pageIndex, int index);

// True when the visible "EQ Bypass" label stops point `index` on `pageIndex`.
bool BypassBlocksMove(int pageIndex, int index);

// One run-time axis label: dB labels "EQLabelY0".."EQLabelY10" (only 0..6 shown)
// and frequency labels "EQLabelX11".."EQLabelX20", placed on the panel that holds
// the picture's panel at (panelLeft, panelTop).
struct AxisLabel {
    std::string Name;
    std::string Text;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool RightAligned = false; // dB labels; frequency labels are centred
    bool Shown = false;
};
std::vector<AxisLabel> AxisLabels(const EqGeometry& g, int panelLeft, int panelTop);

} // namespace dq5
