// Pixel geometry of the EQ picture, page movement rules and axis label placement.
#include "sonavel/eq/eq_geometry.h"

#include "sonavel/eq/filter_response.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dq5 {

EqGeometry::EqGeometry(int width, int height)
    : Width(width), Height(height), PixelsPerStep(static_cast<double>(width) / CurvePoints) {}

double EqGeometry::FreqToX(double hertz) const {
    // The x axis starts at 10 Hz (log10 = 1) on pixel 0, and CurvePoints * PixelsPerStep equals
    // the width, so x is (log10(f) - 1) / DecadeSpan of the width; a frequency one decade up, at
    // 100 Hz, lands at 1 / DecadeSpan of it.
    return (std::log10(hertz) - 1.0) / DecadeSpan * CurvePoints * PixelsPerStep;
}

double EqGeometry::XToFreq(double x) const {
    // The inverse of FreqToX: x = 0 gives 10 Hz back.
    return std::pow(10.0, x * DecadeSpan / (CurvePoints * PixelsPerStep) + 1.0);
}

double EqGeometry::GainToY(double db) const {
    // Row 0 is TopDb and row Height - 1 is BottomDb, a 42 dB span; with the design height 287, 0
    // dB lands at 15 / 42 * 286 ≈ 102.14.
    return (TopDb - db) / static_cast<double>(TopDb - BottomDb) * (Height - 1);
}

double EqGeometry::YToGain(double y) const {
    // The inverse of GainToY: y = Height - 1 gives BottomDb.
    return TopDb - y / (Height - 1) * (TopDb - BottomDb);
}

void CurveSamplesOf(const EqCurve& response, const EqGeometry& g, std::span<SplinePoint> out) {
    // Writes only as many points as both the span and the response hold; any further entries of
    // `out` keep their old values.
    const std::size_t n = std::min(out.size(), response.size());
    for (std::size_t j = 0; j < n; ++j) {
        out[j] = {RoundHalfEven(static_cast<double>(j) * g.Width / CurvePoints),
                  RoundHalfEven(g.GainToY(response[j]))};
    }
}

DragLimits DragLimitsFor(const EqGeometry& g, int imageSize) {
    DragLimits l;
    // With the design picture of 938 x 287, the x threshold is RoundHalfEven(938 / 361 / 1.5 ≈
    // 1.73) = 2 and the y threshold is RoundHalfEven(287 / 420 ≈ 0.68) = 1.
    l.MoveThresholdX = static_cast<int>(RoundHalfEven(g.Width / 361.0 / 1.5));
    l.MoveThresholdY =
        static_cast<int>(RoundHalfEven(g.Height / static_cast<double>((TopDb - BottomDb) * 10)));
    // The limits are image Tops, so the image's centre, half a size below its Top, sits on the
    // gain row; for height 287 and size 16, TopLimit = RoundHalfEven(20.43 - 8) = 12 and
    // BottomLimit = RoundHalfEven(265.57 - 8) = 258.
    const int half = imageSize / 2;
    l.TopLimit = static_cast<int>(RoundHalfEven(g.GainToY(DragTopDb) - half));
    l.BottomLimit = static_cast<int>(RoundHalfEven(g.GainToY(DragBottomDb) - half));
    return l;
}

PointMove PointMoveRule(int pageIndex, int index) {
    struct Rule {
        int LastBand;
        PointMove Beyond;
    };
    // Indexed by the page numbers of `page`: points up to LastBand move freely and those beyond it
    // follow Beyond.
    static constexpr std::array<Rule, 9> rules = {{
        {14, PointMove::HorizontalOnly}, // music
        {19, PointMove::HorizontalOnly}, // microphone
        {6, PointMove::HorizontalOnly},  // effects
        {9, PointMove::HorizontalOnly},  // outputs
        {4, PointMove::None},            // hint EQ
        {2, PointMove::None},            // recording
        {5, PointMove::None},            // auxiliary
        {21, PointMove::Free},           // system: never shows a curve of its own
        {2, PointMove::None},            // dynamic EQ
    }};
    // A page index outside the table lets every point move.
    if (pageIndex < 0 || pageIndex >= static_cast<int>(rules.size())) {
        return PointMove::Free;
    }
    const Rule& r = rules[static_cast<std::size_t>(pageIndex)];
    // For example, on the effects page point 7 is past band 6 and moves only horizontally, and the
    // high-pass point 20 on the microphone page is past 19 and does too.
    return index <= r.LastBand ? PointMove::Free : r.Beyond;
}

bool BypassBlocksMove(int pageIndex, int index) {
    if (pageIndex == page::Music) {
        return true; // the music page stops its filter points too
    }
    // Pages 1 to 6 and the dynamic EQ page block only their freely moving points; the system page
    // and unknown pages block none.
    const bool checked = (pageIndex >= 0 && pageIndex <= page::Aux) || pageIndex == page::DynamicEq;
    return checked && PointMoveRule(pageIndex, index) == PointMove::Free;
}

std::vector<AxisLabel> AxisLabels(const EqGeometry& g, int panelLeft, int panelTop) {
    std::vector<AxisLabel> out;
    constexpr int dbWidth = 40;
    constexpr int freqWidth = 36;
    constexpr int height = 13;
    for (int i = 0; i <= 10; ++i) {
        AxisLabel l;
        // i = 0 gives -24 dB and each step adds 6, up to 36 dB at i = 10; only the first seven,
        // -24 to 12 dB, are shown.
        const int db = BottomDb + 3 + 6 * i;
        l.Name = "EQLabelY" + std::to_string(i);
        l.Text = std::to_string(db) + "dB - ";
        l.Width = dbWidth;
        l.Height = height;
        l.RightAligned = true;
        l.Shown = i <= 6;
        l.Left = panelLeft - dbWidth - 2;
        // The label's right edge lies 2 px left of the picture's panel, and its 13-px height is
        // centred on the gain row by taking off 6.
        l.Top = static_cast<int>(RoundHalfEven(g.GainToY(db))) + panelTop - height / 2;
        out.push_back(l);
    }
    struct Mark {
        double Hz;
        const char* Text;
    };
    static constexpr std::array<Mark, 10> marks = {{{20, "20Hz"},
                                                    {50, "50Hz"},
                                                    {100, "100Hz"},
                                                    {200, "200Hz"},
                                                    {500, "500Hz"},
                                                    {1000, "1KHz"},
                                                    {2000, "2KHz"},
                                                    {5000, "5KHz"},
                                                    {10000, "10KHz"},
                                                    {20000, "20KHz"}}};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        AxisLabel l;
        // Names go on from EQLabelX11 after the eleven dB labels; each label is centred on its
        // frequency's column, right below the picture.
        l.Name = "EQLabelX" + std::to_string(11 + i);
        l.Text = marks[i].Text;
        l.Width = freqWidth;
        l.Height = height;
        l.Shown = true;
        l.Left =
            static_cast<int>(RoundHalfEven(g.FreqToX(marks[i].Hz))) + panelLeft - freqWidth / 2;
        l.Top = panelTop + g.Height;
        out.push_back(l);
    }
    return out;
}

} // namespace dq5
