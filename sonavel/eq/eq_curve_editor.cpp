// EQ curve view logic: redraw, point dragging, Q stepping, drag flush, analyser pace.
#include "sonavel/eq/eq_curve_editor.h"

#include "sonavel/eq/audio_source.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace dq5 {

namespace {

constexpr int S = PointImageSize;
constexpr int HalfS = S / 2; // images are placed by their centre pixel
constexpr int DynamicEqModule = 2;
constexpr int OutputPageModule = 8; // the output page's editor rows
// The number of horizontal pixels the pointer must travel, with the right button held, before one
// Q step is taken.
constexpr int QStepPixels = 3;
constexpr int StepUp = 1;
constexpr int StepDown = 11;
// Right-button release makes the frequency edit active again only below this point.
constexpr int FreqEditAgainBelow = 15;

int Px(double v) {
    return static_cast<int>(RoundHalfEven(v));
}

// Fixed-point text with the given number of decimals: Fixed(1000, 2) gives "1000.00".
std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Estimates the label size as 7 pixels per character of the longest line and 13 per line.
// "3.0dB\nQ:0.71\n1000.00Hz" has a longest line of 9 characters over 3 lines, giving 63 by 39. The
// constructor installs this as the default measure.
std::pair<int, int> RoughMeasure(const std::string& text) {
    int lines = 1;
    int longest = 0;
    int run = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    return {7 * longest, 13 * lines};
}

} // namespace

std::string PointImageName(int index) {
    if (index == HpfImage) {
        return "HPF";
    }
    if (index == LpfImage) {
        return "LPF";
    }
    // Point images other than the two filter images are numbered from 1: index 0 gives "EP1".
    return "EP" + std::to_string(index + 1);
}

std::string PointLabelText(const EQPoint& p, bool highPass, bool lowPass) {
    if (highPass) {
        return "HPF:" + Fixed(p.Frequency, 2) + "Hz";
    }
    if (lowPass) {
        return "LPF:" + Fixed(p.Frequency, 2) + "Hz";
    }
    // Filter labels show only the frequency. Band labels show gain, Q and frequency on three
    // lines.
    return Fixed(p.Gain, 1) + "dB\nQ:" + Fixed(p.Q, 2) + "\n" + Fixed(p.Frequency, 2) + "Hz";
}

EqCurveEditor::EqCurveEditor(EqViewHost& host) : host_(host), measure_(RoughMeasure) {}

EqCurveEditor::~EqCurveEditor() {
    // No block may arrive while the analyser is being torn down.
    if (source_) {
        source_->Stop();
    }
}

void EqCurveEditor::SetPanelOrigin(int left, int top) {
    panelLeft_ = left;
    panelTop_ = top;
    // The axis labels are placed from the panel origin, so they follow a move of the panel.
    axis_ = AxisLabels(geometry_, panelLeft_, panelTop_);
}

const PointImageState& EqCurveEditor::Image(int index) const {
    // An out-of-range index is clamped to the nearest image instead of reading outside the array.
    return images_[static_cast<std::size_t>(std::clamp(index, 0, PointImageCount - 1))];
}

void EqCurveEditor::Changed() {
    if (changed_) {
        changed_();
    }
}

// Mode 0 builds a fresh grid and picture. The curve gets CurvePoints + 1 columns spread evenly, so
// the last sample lands exactly on `width`.
void EqCurveEditor::Create(int width, int height) {
    geometry_ = EqGeometry(width, height);
    DrawEQGrid(0);
    limits_ = DragLimitsFor(geometry_);
    for (int j = 0; j <= CurvePoints; ++j) {
        curve_[static_cast<std::size_t>(j)] = {
            RoundHalfEven(j * static_cast<double>(width) / CurvePoints), 0};
    }
    Changed();
}

void EqCurveEditor::SetGhost(int module, const HighLowData* row) {
    // A negative module or a null row clears the ghost curve. Calls that change nothing return
    // before any recompute or redraw: the ghost is already clear, or the module and all SlotRoom
    // values are the same.
    if (module < 0 || row == nullptr) {
        if (ghostModule_ < 0) {
            return;
        }
        ghostModule_ = -1;
    } else {
        if (module == ghostModule_ && std::equal(ghostRow_.begin(), ghostRow_.end(), row)) {
            return;
        }
        ghostModule_ = module;
        // `row` must hold at least SlotRoom values.
        std::copy_n(row, SlotRoom, ghostRow_.begin());
    }
    ComputeGhost();
    changedAll_ = true;
    Changed();
}

void EqCurveEditor::ComputeGhost() {
    ghost_.clear();
    if (ghostModule_ < 0) {
        return;
    }
    EqCurve sum{};
    // A negative result means there is no curve for this module, and the ghost stays empty.
    if (ChannelCurve(ghostModule_, ghostRow_.data(), sum) < 0) {
        return;
    }
    ghost_.reserve(CurvePoints);
    for (int j = 0; j < CurvePoints; ++j) {
        // One ghost point is made per curve step across the current width. The ghost must
        // therefore be recomputed whenever the geometry changes, as Resize does.
        ghost_.emplace_back(j * static_cast<double>(geometry_.Width) / CurvePoints,
                            geometry_.GainToY(sum[static_cast<std::size_t>(j)]));
    }
}

void EqCurveEditor::Resize(int width, int height) {
    // The geometry must be set before the ghost and the drag limits are derived from it. The
    // second redraw targets the host's current point, so its label is placed again.
    if (width < 2 || height < 2) {
        return; // nothing to draw on; keep the last picture
    }
    geometry_ = EqGeometry(width, height);
    ComputeGhost();
    limits_ = DragLimitsFor(geometry_);
    DrawEQGrid(1);
    const int m = CurrentModule();
    RedrawEQCurve(AllPoints, m);
    RedrawEQCurve(host_.CurrentPoint(PageIndex()), m);
    Changed();
}

void EqCurveEditor::StartAnalyserCapture(std::unique_ptr<AudioSource> source) {
    // The old source is stopped first. Its handler runs on the capture thread and feeds
    // `analyser_`, so two sources must never feed it at once.
    if (source_) {
        source_->Stop();
    }
    source_ = std::move(source);
    const bool started = source_ && source_->Start([this](const std::uint8_t* data, std::size_t n) {
        analyser_.OnAudioRecord(data, n);
    });
    // A null source or a failed start drops the source and marks audio as not found, and
    // SwitchAnalyser then refuses to turn the analyser on.
    if (!started) {
        source_.reset();
        analyser_.SetAudioFound(false);
    }
}

void EqCurveEditor::DrawEQGrid(int mode) {
    // Modes 0 and 1 rebuild the grid image and discard the picture. Mode 2 keeps the picture.
    if (mode != 2) {
        geometry_.PixelsPerStep = static_cast<double>(geometry_.Width) / CurvePoints;
        background_ = PaintGrid(geometry_);
        axis_ = AxisLabels(geometry_, panelLeft_, panelTop_);
        picture_ = QImage();
    }
    // The picture is reused only when it is a separate buffer of the same size and format. A
    // QImage assigned from the grid shares the grid's data until it is written, and the constBits
    // comparison detects that case.
    const bool own = !picture_.isNull() && picture_.size() == background_.size() &&
                     picture_.format() == background_.format() &&
                     picture_.constBits() != background_.constBits();
    const auto w = static_cast<std::size_t>(background_.width());
    if (!own) {
        // This copy starts with no curve and no bars: every dirty span is empty, and every bar
        // start is the height.
        picture_ = background_;
        changedAll_ = true;
        dirtyColumns_.assign(w, ColumnSpan{});
        barStart_.assign(w, background_.height());
        return;
    }
    // Only what was drawn over since the last restore differs from the grid; a large
    // picture is not copied whole on every drag step.
    RestoreUnderCurve();
    // A bar start equal to the height means that column has no bar rows, so SetBars clears any
    // bars still drawn.
    noBars_.assign(w, background_.height());
    SetBars(noBars_);
}

// Each column is restored only within the rows the curve painted over. Rows at or below that
// column's bar start get the bar colour, not the grid, so the spectrum survives a curve redraw.
// This relies on the picture and the grid sharing size, format and line stride, which DrawEQGrid
// checks before calling it.
void EqCurveEditor::RestoreUnderCurve() {
    const int h = picture_.height();
    uchar* bits = picture_.bits();
    const uchar* grid = background_.constBits();
    const auto bpl = static_cast<std::size_t>(picture_.bytesPerLine());
    const QRgb bar = eqcolour::Bars.rgb();
    for (std::size_t x = 0; x < dirtyColumns_.size(); ++x) {
        ColumnSpan& s = dirtyColumns_[x];
        const int bars = barStart_[x];
        for (int y = std::max(0, s.Top); y <= std::min(h - 1, s.Bottom); ++y) {
            auto* px = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * bpl) + x;
            *px = y >= bars
                      ? bar
                      : reinterpret_cast<const QRgb*>(grid + static_cast<std::size_t>(y) * bpl)[x];
        }
        MarkChanged(static_cast<int>(x), s.Top, s.Bottom);
        s = ColumnSpan{};
    }
}

void EqCurveEditor::SetBars(std::span<const int> starts) {
    // Each column changes only between its old and its new bar top.
    uchar* bits = picture_.bits();
    const uchar* grid = background_.constBits();
    const auto bpl = static_cast<std::size_t>(picture_.bytesPerLine());
    const QRgb bar = eqcolour::Bars.rgb();
    const std::size_t columns = std::min(starts.size(), barStart_.size());
    for (std::size_t x = 0; x < columns; ++x) {
        const int from = barStart_[x];
        const int to = starts[x];
        // If the old bar start is 100 and the new one 80, rows 80 to 99 become bar. If the old
        // start is 80 and the new one 100, rows 80 to 99 go back to grid.
        for (int y = std::min(from, to); y < std::max(from, to); ++y) {
            const std::size_t line = static_cast<std::size_t>(y) * bpl;
            reinterpret_cast<QRgb*>(bits + line)[x] =
                y >= to ? bar : reinterpret_cast<const QRgb*>(grid + line)[x];
        }
        MarkChanged(static_cast<int>(x), std::min(from, to), std::max(from, to) - 1);
        // barStart_ is the only record of which rows hold bars. RestoreUnderCurve relies on it
        // being kept current here.
        barStart_[x] = to;
    }
}

void EqCurveEditor::MarkChanged(int x, int top, int bottom) {
    if (top > bottom || x < 0) {
        return;
    }
    // A change in picture width discards the earlier marks, because the column indexes no longer
    // match.
    if (changedColumns_.size() != static_cast<std::size_t>(picture_.width())) {
        changedColumns_.assign(static_cast<std::size_t>(picture_.width()), ColumnSpan{});
    }
    if (static_cast<std::size_t>(x) >= changedColumns_.size()) {
        return;
    }
    ColumnSpan& c = changedColumns_[static_cast<std::size_t>(x)];
    // An empty span takes the new rows as they are. Otherwise the span grows to the union of old
    // and new.
    if (c.Top > c.Bottom) {
        c = {top, bottom};
    } else {
        c.Top = std::min(c.Top, top);
        c.Bottom = std::max(c.Bottom, bottom);
    }
}

// Returns everything changed since the last call and clears the record, so each change is reported
// once.
QRegion EqCurveEditor::TakeChangedRegion() {
    QRegion r;
    if (changedAll_) {
        r = QRegion(picture_.rect());
    } else {
        // Columns in groups, so that a curve across the picture is a few dozen
        // rectangles rather than one per column or one covering all its rows.
        constexpr int Group = 64;
        const int w = static_cast<int>(changedColumns_.size());
        for (int x0 = 0; x0 < w; x0 += Group) {
            int top = std::numeric_limits<int>::max();
            int bottom = -1;
            const int x1 = std::min(w, x0 + Group);
            for (int x = x0; x < x1; ++x) {
                const ColumnSpan& c = changedColumns_[static_cast<std::size_t>(x)];
                if (c.Top <= c.Bottom) {
                    top = std::min(top, c.Top);
                    bottom = std::max(bottom, c.Bottom);
                }
            }
            if (top <= bottom) {
                r += QRect(x0, top, x1 - x0, bottom - top + 1);
            }
        }
    }
    changedAll_ = false;
    std::fill(changedColumns_.begin(), changedColumns_.end(), ColumnSpan{});
    return r.intersected(picture_.rect());
}

bool EqCurveEditor::OutputsLocked() const {
    // The outputs page refuses point edits while the host's manual mode is 0.
    return PageIndex() == page::Outputs && host_.ManualMode() == 0;
}

bool EqCurveEditor::AuxWithoutTab() const {
    return PageIndex() == page::Aux && host_.AuxTabIndex() == -1;
}

void EqCurveEditor::SetDragging(bool on) {
    const bool was = drag_.Dragging;
    // Pending values are flushed while the drag flag is still set. The host is told about the
    // gesture only when the state flips, so a repeated SetDragging(false) has no effect.
    if (was && !on) {
        SendDragValues(false); // the drag's last values belong to its step
    }
    drag_.Dragging = on;
    analyser_.SetDragging(on);
    if (was != on) {
        host_.PointGesture(on);
    }
}

int EqCurveEditor::BandOfImage(int index) const {
    if (CurrentModule() == DynamicEqModule) {
        return index; // the dynamic EQ's points are its bands
    }
    // Other modules take the band from the point's caption, counted from 1: "3" gives band 2. Text
    // that is not a number, a number followed by more text, or 0 gives -1.
    const std::string caption = host_.PointLabelCaption(PageIndex(), index);
    int n = 0;
    const auto [end, ec] = std::from_chars(caption.data(), caption.data() + caption.size(), n);
    if (ec != std::errc() || end != caption.data() + caption.size() || n < 1) {
        return -1;
    }
    return n - 1;
}

ModuleAddr EqCurveEditor::BandAddress(int index, int k) const {
    const int band = BandOfImage(index);
    if (band < 0) {
        return -1;
    }
    const int m = CurrentModule();
    // `k` selects the band's slot. The callers here use 1 for frequency, 2 for gain and 3 for Q.
    return MakeAddr(m, EqSlot(m, band, k));
}

void EqCurveEditor::ActivateBandEdit(int index, int k) {
    const ModuleAddr a = BandAddress(index, k);
    // The -1 returned for an unknown band is filtered out here.
    if (InStore(a)) {
        host_.ActivateEdit(a);
    }
}

// ---------------------------------------------------------------------------------
// Curve redraw

void EqCurveEditor::RedrawEQCurve(int band, int module) {
    // AllPoints redraws every point. Any other value redraws one band and its label. The module
    // must lie in 0..24.
    if (band < 0 || band > AllPoints || host_.RedrawSuspended() || module < 0 || module >= 25) {
        return;
    }
    // The AUX page shows either its lower or its upper bands, depending on whether the host has
    // made its point labels transparent.
    const bool auxUpper = module == AuxModule && host_.AuxPointLabelsTransparent();
    const AuxBands aux = auxUpper ? AuxBands::Upper : AuxBands::Lower;
    int loaded = 0;
    const int out = host_.OutputSelect();
    const ChannelLayout layout = ChannelLayoutOf(module);
    if (module == OutputPageModule && (out == 18 || out == 19) && layout.HasFilters()) {
        // The subwoofer's filter boxes show a stored frequency above their scale at
        // its top; the curve shows the filters where the boxes say.
        std::array<HighLowData, SlotRoom> row{};
        const HighLowData* stored = host_.Store().UiRow(module);
        // Only the module's own SlotCount values are copied; the rest of the row stays zero.
        std::copy_n(stored, SlotCount[static_cast<std::size_t>(module)], row.begin());
        const int top = RangeOf(Scale::SubFreqPane)->High;
        // The slot after each filter's type slot holds that filter's frequency, the same layout
        // Dispatch writes to.
        for (const int slot : {layout.HighPassSlot + 1, layout.LowPassSlot + 1}) {
            row[static_cast<std::size_t>(slot)] =
                std::min(row[static_cast<std::size_t>(slot)], top);
        }
        loaded = LoadEQPoints(table_, band, module, row.data(), aux);
    } else {
        loaded = LoadEQPoints(table_, band, module, host_.Store(), aux);
    }
    // A negative result leaves the picture as it was.
    if (loaded < 0) {
        return;
    }
    const int bands = LastBandOf(loaded) + 1;
    const int filters = FilterPointsOf(loaded);
    // Only a full redraw records loadedModule_, which Dispatch uses, and sets which images are
    // shown: the band images, the high-pass image for one or more filters, and the low-pass image
    // as well for two.
    if (band == AllPoints) {
        loadedModule_ = module;
        for (int i = 0; i < PointImageCount; ++i) {
            images_[static_cast<std::size_t>(i)].Visible = i < bands;
        }
        images_[HpfImage].Visible = filters >= 1;
        images_[LpfImage].Visible = filters >= 2;
    }
    const int lastPoint = LastPointOf(loaded);
    // Mode 2 erases the previous curve and keeps the bars.
    DrawEQGrid(2);

    table_.Compute(band, lastPoint);
    // While a drag is in progress the images stay where the pointer put them. Otherwise they are
    // placed from the computed points.
    if (!drag_.Dragging) {
        for (int i = 0; i <= lastPoint; ++i) {
            if (band != AllPoints && band != i) {
                continue;
            }
            EQPoint& p = table_.Points[static_cast<std::size_t>(i)];
            // Points after the bands are the high-pass and then the low-pass filter.
            const int image = i < bands ? i : (i == bands ? HpfImage : LpfImage);
            if (i >= bands) {
                // Filter points are drawn on the 0 dB line.
                p.Gain = 0;
            }
            PointImageState& img = images_[static_cast<std::size_t>(image)];
            img.Left = Px(geometry_.FreqToX(p.Frequency) - HalfS);
            img.Top = Px(geometry_.GainToY(p.Gain) - HalfS);
        }
    }

    PlaceLabel(band, lastPoint, bands);

    // The spectrum is redrawn as an overlay here because the grid was already restored above and
    // the curve is painted below.
    if (analyser_.On() && CurrentModule() == AuxModule) {
        DrawSpectrum(true);
    }

    ChannelResponse(table_, lastPoint, module, sum_);
    if (band == AllPoints) {
        CurveSamplesOf(sum_, geometry_, curve_);
    } else {
        // A full redraw resamples both coordinates. A single band recomputes only the Y values.
        for (int j = 0; j <= CurvePoints; ++j) { // the columns stay those of the last full redraw
            SplinePoint& pt = curve_[static_cast<std::size_t>(j)];
            pt.Y = RoundHalfEven(geometry_.GainToY(sum_[static_cast<std::size_t>(j)]));
        }
    }
    if (module == AuxModule) {
        // On the AUX page, images 0–2 belong to the lower bands and 3–5 to the upper ones. This
        // overrides the visibility set above.
        for (int i = 0; i < 6; ++i) {
            images_[static_cast<std::size_t>(i)].Visible = auxUpper ? i >= 3 : i < 3;
        }
    }
    PaintCurve();
    Changed();
}

void EqCurveEditor::PlaceLabel(int band, int lastPoint, int bands) {
    // The label is hidden after a full redraw and for a band past the last loaded point.
    if (band == AllPoints || band > lastPoint) {
        label_.Visible = false;
        return;
    }
    const EQPoint& p = table_.Points[static_cast<std::size_t>(band)];
    const bool highPass = band == bands;
    const bool lowPass = band == bands + 1;
    const int anchor = highPass ? HpfImage : (lowPass ? LpfImage : band);
    label_.Text = PointLabelText(p, highPass, lowPass);
    const auto [w, h] = measure_(label_.Text);
    label_.Width = w;
    label_.Height = h;
    label_.Visible = true;
    const PointImageState& a = images_[static_cast<std::size_t>(anchor)];
    // The label is centred over its image, placed below the image for a gain of 0 dB or more and
    // above it for a negative gain.
    label_.Left = a.Left - w / 2 + HalfS;
    label_.Top = p.Gain >= 0 ? a.Top + S : a.Top - h - 1;
}

void EqCurveEditor::PaintCurve() {
    // The rows the painter touches are added to dirtyColumns_, so the next restore erases exactly
    // this curve, and to the changed region for repaint.
    painter_.Paint(picture_, std::span<const SplinePoint>(curve_.data(), CurvePoints),
                   curveColour_);
    const std::span<const ColumnSpan> drawn = painter_.Touched();
    const std::size_t columns = std::min(drawn.size(), dirtyColumns_.size());
    for (std::size_t x = 0; x < columns; ++x) {
        const ColumnSpan& d = drawn[x];
        if (d.Top > d.Bottom) {
            continue;
        }
        ColumnSpan& c = dirtyColumns_[x];
        c = c.Top > c.Bottom ? d : ColumnSpan{std::min(c.Top, d.Top), std::max(c.Bottom, d.Bottom)};
        MarkChanged(static_cast<int>(x), d.Top, d.Bottom);
    }
}

// ---------------------------------------------------------------------------------
// Drag flush and tick

void EqCurveEditor::Dispatch(bool frequency) {
    // Nothing is sent before a point has been dragged (LastIndex < 0) or before a full redraw has
    // set loadedModule_.
    const int i = drag_.LastIndex;
    const int m = loadedModule_;
    if (i < 0 || m < 0) {
        return;
    }
    const double raw = frequency ? drag_.PendingFreqRaw : drag_.PendingGainRaw;
    // Band images send frequency to slot 1 and gain to slot 2 of their band.
    if (i < HpfImage) {
        host_.ApplyValue(frequency ? DragTarget::BandFrequency : DragTarget::BandGain,
                         MakeAddr(m, EqSlot(m, i, frequency ? 1 : 2)), raw);
        return;
    }
    const int hp = HighPassSlot(m);
    // A filter sends only its frequency, and only when the module has a high-pass slot. Its
    // pending gain is dropped.
    if (frequency && hp >= 0) {
        // Filter points have no gain; their frequency sits behind the type slot.
        host_.ApplyValue(DragTarget::FilterFrequency, MakeAddr(m, hp + 1 + (i == LpfImage ? 2 : 0)),
                         raw);
    }
}

void EqCurveEditor::SendDragValues(bool checkRedraw) {
    // When the host's last change differs from what was last drawn, the band it names is redrawn
    // first, so the curve follows values changed through the edits.
    if (checkRedraw) {
        const LastChange lc = host_.LastChanged();
        if (!(lc == drawn_)) {
            drawn_ = lc;
            const int p = EqParamOf(lc.Address);
            if (p != NoEqParam) {
                RedrawEQCurve(p / 256, ModuleOf(lc.Address));
            }
        }
    }
    const bool freq = drag_.PendingFreqRaw != drag_.SentFreqRaw;
    const bool gain = drag_.PendingGainRaw != drag_.SentGainRaw;
    // Only values that differ from what was sent go out. When both differ, frequency goes before
    // gain.
    if (freq && gain) {
        Dispatch(true);
        drag_.SentFreqRaw = drag_.PendingFreqRaw;
        drag_.SentGainRaw = drag_.PendingGainRaw;
        Dispatch(false);
    } else if (freq) {
        Dispatch(true);
        drag_.SentFreqRaw = drag_.PendingFreqRaw;
    } else if (gain) {
        drag_.SentGainRaw = drag_.PendingGainRaw;
        Dispatch(false);
    }
}

void EqCurveEditor::Timer1Timer() {
    // Each timer tick flushes pending drag values and then advances the analyser.
    SendDragValues(true);
    AnalyserTick();
}

void EqCurveEditor::AnalyserTick() {
    // The analyser is told whether the AUX module is shown and asks for a draw only when it has
    // new bars to show.
    if (analyser_.Tick(CurrentModule() == AuxModule) == SpectrumAnalyser::TickResult::Draw) {
        DrawSpectrum(false);
    }
}

void EqCurveEditor::DrawSpectrum(bool overlay) {
    if (picture_.isNull()) {
        return;
    }
    // A standalone draw restores under the curve first and repaints the curve afterwards. The
    // overlay call from RedrawEQCurve leaves both of these steps to that function.
    if (!overlay) {
        // The empty grid under the new bars, as DrawEQGrid(2) would leave it, but
        // only the pixels that change are written.
        RestoreUnderCurve();
    }
    analyser_.BarRows(geometry_, barRows_);
    barTops_.resize(barRows_.size());
    // Bar rows are rounded to pixels before being turned into a bar start for each column.
    std::transform(barRows_.begin(), barRows_.end(), barTops_.begin(), Px);
    BarStarts(barTops_, picture_.width(), picture_.height(), newBarStart_);
    SetBars(newBarStart_);
    if (!overlay) {
        PaintCurve();
        Changed();
    }
}

bool EqCurveEditor::SwitchAnalyser(bool on) {
    const bool found = analyser_.AudioFound();
    // The analyser turns on only when audio was found. Otherwise it is switched off and a full
    // redraw clears the bars. The return value says whether audio exists, so a request to switch
    // on without audio returns false.
    if (on && found) {
        analyser_.SetOn(true);
        return true;
    }
    analyser_.SetOn(false);
    RedrawEQCurve(AllPoints, CurrentModule());
    return found;
}

// ---------------------------------------------------------------------------------
// Mouse

void EqCurveEditor::EP1MouseDown(int index, MouseButton button, int x, int y) {
    if (AuxWithoutTab() || button == MouseButton::Other) {
        return;
    }
    drag_.PressX = x;
    drag_.PressY = y;
    // Dragging is switched on before the checks. For an invalid image, or before start-up, it is
    // switched straight off again, so the host sees a gesture begin and end.
    SetDragging(true);
    drag_.DragIndex = index >= 0 && index < PointImageCount ? index : -1;
    if (drag_.DragIndex == -1 || !host_.StartupDone()) {
        SetDragging(false); // nothing to drag before start-up is done
        return;
    }
    const int m = CurrentModule();

    // The right button starts no drag. It selects Q stepping through Image1MouseMove.
    if (button == MouseButton::Right) {
        SetDragging(false);
        if (OutputsLocked()) {
            return;
        }
        // Only band images have a Q edit.
        if (index < HpfImage) {
            ActivateBandEdit(index, 3); // the Q edit
        }
        drag_.RightMode = true;
        // Q steps compare picture positions.
        drag_.PressX = Image(index).Left + x;
        drag_.PressY = Image(index).Top + y;
        return;
    }

    drag_.RightMode = false;
    if (OutputsLocked()) {
        SetDragging(false);
        return;
    }
    // A left press on a band activates its frequency edit. On a filter image it redraws that
    // filter's point, and its label comes up.
    if (index < HpfImage) {
        ActivateBandEdit(index, 1);
    } else {
        const ChannelLayout layout = ChannelLayoutOf(m);
        if (layout.HasFilters()) {
            RedrawEQCurve(layout.Bands + index - HpfImage, m); // shows its label
        }
    }
    // A new drag sends only what it changes: start from the values the image shows.
    SendDragValues(false);
    const PointImageState& img = Image(index);
    // The drag starts from the image centre, rounded to whole hertz and clamped to the drag range.
    // Pending and sent values are equal, so nothing is sent until a move changes them.
    const double freq = std::round(geometry_.XToFreq(img.Left + HalfS));
    const double gain =
        std::clamp(geometry_.YToGain(img.Top + HalfS), static_cast<double>(DragBottomDb),
                   static_cast<double>(DragTopDb));
    drag_.PendingFreqRaw = drag_.SentFreqRaw = ParseValue(Scale::BandFreq, freq);
    drag_.PendingGainRaw = drag_.SentGainRaw = ParseValue(Scale::BandGain, gain);
}

void EqCurveEditor::EP1MouseMove(int /*index*/, int x, int y) {
    if (!drag_.Dragging || drag_.DragIndex == -1 || AuxWithoutTab()) {
        return;
    }
    const int i = drag_.DragIndex;
    int dX = x - drag_.PressX;
    int dY = y - drag_.PressY;
    // Moves smaller than both thresholds are ignored.
    if (std::abs(dX) < limits_.MoveThresholdX && std::abs(dY) < limits_.MoveThresholdY) {
        return;
    }
    const int pg = PageIndex();
    const PointMove rule = PointMoveRule(pg, i);
    // Points the rule forbids do not move, and neither do points that bypass blocks while the EQ
    // pass label is visible.
    if (rule == PointMove::None || (host_.EqPassLabelVisible() && BypassBlocksMove(pg, i))) {
        return;
    }
    if (rule == PointMove::HorizontalOnly) {
        dY = 0;
    }

    PointImageState& img = images_[static_cast<std::size_t>(i)];
    img.Left += dX;
    img.Top = std::clamp(img.Top + dY, limits_.TopLimit, limits_.BottomLimit);
    // The low-pass image is snapped back inside the right edge. With S 16 and width 800, Left 795
    // becomes 792 and Left 788 becomes 784.
    if (i == LpfImage) {
        const int r = geometry_.Width; // the picture sits at Left 0
        if (img.Left > r - HalfS) {
            img.Left = r - HalfS;
        } else if (img.Left > r - S) {
            img.Left = r - S;
        }
    }
    if (img.Left < geometry_.FreqToX(LowestDragHz) - HalfS) {
        img.Left = Px(geometry_.FreqToX(LowestDragHz)) - HalfS;
    }

    drag_.DragFreq = std::round(geometry_.XToFreq(img.Left + HalfS));
    drag_.DragGain = geometry_.YToGain(img.Top + HalfS);

    const int out = host_.OutputSelect();
    // On outputs 18 and 19 the filter images stop at SubwooferFilterTopHz, while all other points
    // stop at HighestDragHz. The image is moved back to match.
    if ((out == 18 || out == 19) && i >= HpfImage) {
        if (drag_.DragFreq > SubwooferFilterTopHz) {
            drag_.DragFreq = SubwooferFilterTopHz;
            img.Left = Px(geometry_.FreqToX(SubwooferFilterTopHz) - HalfS);
        }
    } else if (drag_.DragFreq > HighestDragHz) {
        drag_.DragFreq = HighestDragHz;
        img.Left = Px(geometry_.FreqToX(HighestDragHz) - HalfS);
    }

    drag_.DragGain = std::clamp(drag_.DragGain, static_cast<double>(DragBottomDb),
                                static_cast<double>(DragTopDb));
    // The dynamic EQ page has its own gain floor, and the image is lifted to it.
    if (pg == page::DynamicEq && drag_.DragGain < DynamicEqBottomDb) {
        drag_.DragGain = DynamicEqBottomDb;
        img.Top = Px(geometry_.GainToY(DynamicEqBottomDb) - HalfS);
    }

    // The index is recorded before any flush, so Dispatch targets this point. Earlier pending
    // values are flushed first; the new ones are sent only if they differ from what went out.
    drag_.LastIndex = i;
    SendDragValues(true);
    drag_.PendingFreqRaw = ParseValue(Scale::BandFreq, drag_.DragFreq);
    drag_.PendingGainRaw = ParseValue(Scale::BandGain, drag_.DragGain);
    if (drag_.PendingFreqRaw != drag_.SentFreqRaw || drag_.PendingGainRaw != drag_.SentGainRaw) {
        SendDragValues(false);
    }
    Changed();
}

void EqCurveEditor::EP1MouseUp(int index, MouseButton button) {
    // Only the left button ends a point drag. Ending it flushes the last values, then reactivates
    // the band's frequency edit.
    if (button != MouseButton::Left) {
        return;
    }
    drag_.RightMode = false;
    if (!drag_.Dragging || AuxWithoutTab()) {
        return;
    }
    SetDragging(false);
    if (index >= 0 && index < HpfImage && !OutputsLocked()) {
        ActivateBandEdit(index, 1);
    }
}

void EqCurveEditor::Image1MouseMove(bool rightHeld, int x, int y) {
    if (!rightHeld || !drag_.RightMode || drag_.DragIndex < 0 || drag_.DragIndex >= HpfImage) {
        return;
    }
    // Each step of 3 pixels sends one Q step and moves the reference to the current position, so a
    // long move steps repeatedly. A smaller move does nothing.
    if (x - drag_.PressX >= QStepPixels) {
        host_.StepActiveEdit(StepUp);
    } else if (drag_.PressX - x >= QStepPixels) {
        host_.StepActiveEdit(StepDown);
    } else {
        return;
    }
    SetDragging(false);
    drag_.PressX = x;
    drag_.PressY = y;
    // Records the stepped image as the last index, as a drag move does.
    drag_.LastIndex = drag_.DragIndex;
}

void EqCurveEditor::Image1MouseUp(MouseButton button) {
    if (button != MouseButton::Right || !drag_.RightMode || OutputsLocked()) {
        return;
    }
    SetDragging(false);
    drag_.RightMode = false;
    // After Q stepping, the frequency edit is activated again only for images below
    // FreqEditAgainBelow.
    if (drag_.DragIndex >= 0 && drag_.DragIndex < FreqEditAgainBelow) {
        ActivateBandEdit(drag_.DragIndex, 1);
    }
}

void EqCurveEditor::EQlabelMouseUp() {
    // Releasing the button over the label ends any drag or Q stepping.
    drag_.RightMode = false;
    SetDragging(false);
}

bool EqCurveEditor::FormMouseWheel(int delta) {
    // Returns whether the wheel was taken. A zero delta is taken without a step.
    if (!host_.WheelActive()) {
        return false;
    }
    if (delta > 0) {
        host_.StepActiveEdit(StepUp);
    } else if (delta < 0) {
        host_.StepActiveEdit(StepDown);
    }
    return true;
}

} // namespace dq5
