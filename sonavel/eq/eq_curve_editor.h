#pragma once
// The EQ curve view without its widgets: the picture, the point images' places,
// the value label, point dragging and Q stepping, the drag flush of the 10 ms
// tick and the analyser overlay. The widget (eq_curve_view.h) shows this state
// and forwards its mouse events here.

#include "sonavel/eq/eq_geometry.h"
#include "sonavel/eq/eq_painting.h"
#include "sonavel/eq/eq_points.h"
#include "sonavel/eq/eq_view_host.h"
#include "sonavel/eq/spectrum_analyser.h"

#include <QColor>
#include <QImage>
#include <QRegion>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace dq5 {

class AudioSource;

inline constexpr int PointImageCount = 22; // EP1..EP20, HPF, LPF
inline constexpr int HpfImage = 20;
inline constexpr int LpfImage = 21;

// Object name of point image `index`: "EP1".."EP20", "HPF", "LPF".
std::string PointImageName(int index);

enum class MouseButton { Left, Right, Other };

struct PointImageState {
    int Left = 0; // in picture coordinates (the picture sits at 0,0 of its panel)
    int Top = 0;
    bool Visible = false;
};

struct ValueLabelState {
    std::string Text; // lines separated by '\n'
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Visible = false;
};

struct DragState {
    bool Dragging = false;
    bool RightMode = false;
    int DragIndex = -1;
    int LastIndex = -1;
    int PressX = 0; // image coordinates after a left press, picture coordinates in RightMode
    int PressY = 0;
    double DragFreq = 0;
    double DragGain = 0;
    double PendingFreqRaw = 0;
    double PendingGainRaw = 0;
    double SentFreqRaw = 0;
    double SentGainRaw = 0;
};

// Value label text: "3.5dB", "Q:1.40", "1000.00Hz" on three lines for a band;
// "HPF:…Hz" or "LPF:…Hz" for a filter point.
std::string PointLabelText(const EQPoint& p, bool highPass, bool lowPass);

class EqCurveEditor {
public:
    // Size in pixels of the value label for a text.
    using MeasureText = std::function<std::pair<int, int>(const std::string& text)>;

    explicit EqCurveEditor(EqViewHost& host);
    ~EqCurveEditor();
    EqCurveEditor(const EqCurveEditor&) = delete;
    EqCurveEditor& operator=(const EqCurveEditor&) = delete;

    void SetMeasure(MeasureText measure) { measure_ = std::move(measure); }
    // Called after anything shown changed (picture, images, label).
    void SetChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }
    // Where the picture's panel sits on the panel that holds the axis labels.
    void SetPanelOrigin(int left, int top);

    // Form creation: picture of this size, empty grid, thresholds and limits.
    void Create(int width, int height);
    // The picture got a new size: grid, thresholds, limits, curve of the current page.
    void Resize(int width, int height);
    // Takes the audio input and starts it; without a usable input (or with none
    // given) AudioFound becomes false. The input is stopped before the editor goes.
    void StartAnalyserCapture(std::unique_ptr<AudioSource> source);

    void DrawEQGrid(int mode);
    void RedrawEQCurve(int band, int module);
    void SendDragValues(bool checkRedraw);
    // Body of the main window's 10 ms tick.
    void Timer1Timer();
    void AnalyserTick();
    void DrawSpectrum(bool overlay);

    // Point images; x, y in the image's own coordinates.
    void EP1MouseDown(int index, MouseButton button, int x, int y);
    void EP1MouseMove(int index, int x, int y);
    void EP1MouseUp(int index, MouseButton button);
    // The picture; x, y in picture coordinates.
    void Image1MouseMove(bool rightHeld, int x, int y);
    void Image1MouseUp(MouseButton button);
    // EQlabel and EQPassLabel.
    void EQlabelMouseUp();
    // Wheel forwarded by the main window; true when consumed.
    bool FormMouseWheel(int delta);

    // The spectrum button: false (and the analyser off) without an audio input.
    bool SwitchAnalyser(bool on);
    void SetLowTrigger(bool low) { analyser_.SetLowTrigger(low); }
    void ToggleAnalyserFrozen() { analyser_.SetFrozen(!analyser_.Frozen()); }

    void SetCurveColour(const QColor& c) { curveColour_ = c; }
    // A second, faint curve: the channel `module` as `row` (165 values) holds it (the
    // A/B comparison's other slot); module -1 removes it. The view draws it over the
    // picture.
    void SetGhost(int module, const HighLowData* row);
    const std::vector<QPointF>& Ghost() const { return ghost_; }
    QColor CurveColour() const { return curveColour_; }

    const QImage& Picture() const { return picture_; }
    // The part of the picture changed since the last call (all of it after a new
    // grid), for a view that repaints only what changed.
    QRegion TakeChangedRegion();
    const EqGeometry& Geometry() const { return geometry_; }
    const DragLimits& Limits() const { return limits_; }
    const PointImageState& Image(int index) const;
    const ValueLabelState& Label() const { return label_; }
    const std::vector<AxisLabel>& Axis() const { return axis_; }
    const DragState& Drag() const { return drag_; }
    const EQPointTable& Points() const { return table_; }
    std::span<const SplinePoint> CurveSamples() const { return curve_; }
    const std::vector<BezierSegment>& CurveSegments() const { return painter_.Segments(); }
    SpectrumAnalyser& Analyser() { return analyser_; }
    const SpectrumAnalyser& Analyser() const { return analyser_; }

private:
    int CurrentModule() const { return host_.CurrentPage() / 256; }
    int PageIndex() const { return host_.CurrentPage() % 256; }
    bool OutputsLocked() const;
    bool AuxWithoutTab() const;
    void SetDragging(bool on);
    // Band number of point image `index` on the current page, or -1.
    int BandOfImage(int index) const;
    ModuleAddr BandAddress(int index, int k) const;
    void ActivateBandEdit(int index, int k);
    void PlaceLabel(int band, int lastPoint, int bands);
    void PaintCurve();
    // Puts back what lies under the curve: the grid, or the bars where they are.
    void RestoreUnderCurve();
    // Makes the bars start at these rows (the picture height: no bar) in each column.
    void SetBars(std::span<const int> starts);
    // Rows [top, bottom] of column x changed since the view last looked.
    void MarkChanged(int x, int top, int bottom);
    void Dispatch(bool frequency);
    void Changed();

    EqViewHost& host_;
    MeasureText measure_;
    std::function<void()> changed_;
    std::unique_ptr<AudioSource> source_;

    EqGeometry geometry_;
    DragLimits limits_;
    int panelLeft_ = 0;
    int panelTop_ = 0;
    QImage picture_;
    QImage background_;
    // The picture is the grid, the analyser bars from barStart_[x] down in each
    // column, and the curve over the rows dirtyColumns_[x]: a drag step restores a
    // thin band along the curve and an analyser frame only the rows between the old
    // and the new bar tops.
    std::vector<ColumnSpan> dirtyColumns_;
    std::vector<int> barStart_;
    std::vector<int> newBarStart_;
    std::vector<int> noBars_;
    // What changed since TakeChangedRegion: everything, or spans by column.
    bool changedAll_ = true;
    std::vector<ColumnSpan> changedColumns_;
    std::vector<AxisLabel> axis_;
    QColor curveColour_{0, 0, 0};
    CurvePainter painter_;

    EQPointTable table_;
    int loadedModule_ = -1; // module of the last full load: owner of the dragged values
    std::array<PointImageState, PointImageCount> images_{};
    ValueLabelState label_;
    std::array<SplinePoint, GridPositions> curve_{};
    EqCurve sum_{};

    DragState drag_;
    LastChange drawn_;

    void ComputeGhost();
    int ghostModule_ = -1;
    std::array<HighLowData, SlotRoom> ghostRow_{};
    std::vector<QPointF> ghost_;

    SpectrumAnalyser analyser_;
    std::vector<double> barRows_;
    std::vector<int> barTops_;
};

} // namespace dq5
