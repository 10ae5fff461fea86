// The EQ view's logic with a fake editor around it: dragging, limits, page
// rules, Q stepping, the value label, the drag flush and the analyser overlay.
#include "fake_eq_host.h"
#include "sonavel/eq/audio_source.h"
#include "sonavel/eq/eq_curve_editor.h"
#include "sonavel/model/scales.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dq5 {
namespace {

using test::FakeEqHost;

// Design picture size; the thresholds and limits expected in the first test hold at this size.
constexpr int W = DesignPictureWidth;
constexpr int H = DesignPictureHeight;

// Audio source that only keeps the block handler, so a test can feed blocks by hand. Its Start
// always reports success.
class FakeSourceForRegion : public AudioSource {
public:
    bool Start(BlockHandler h) override {
        handler = std::move(h);
        return true;
    }
    void Stop() override {}
    BlockHandler handler;
};

// Fixture that creates the editor at the design size around a fake host. The host holds the store
// and records applied values, activations and Q steps.
class EqEditorTest : public ::testing::Test {
protected:
    void SetUp() override { ed.Create(W, H); }

    // Sets the host's page before the full redraw of the module, the order every test here uses.
    void Show(int module, int pageIndex) {
        host.ShowPage(module, pageIndex);
        ed.RedrawEQCurve(AllPoints, module);
    }

    // Mouse at picture position (x, y) while point `index` is held: the event's
    // position is in the image's own coordinates, and the image may have moved.
    void MoveTo(int index, int x, int y) {
        // Reads the image's current position on each call, so successive moves track an image that
        // has already moved.
        const PointImageState& img = ed.Image(index);
        ed.EP1MouseMove(index, x - img.Left, y - img.Top);
    }

    // Press at the centre of the image, then move in steps of at most `step`
    // pixels by (dx, dy), then release.
    void Drag(int index, int dx, int dy, int step = 4) {
        // The image centre in picture coordinates lies 8 pixels in from its top-left corner,
        // matching the press at (8,8).
        const int x0 = ed.Image(index).Left + 8;
        const int y0 = ed.Image(index).Top + 8;
        ed.EP1MouseDown(index, MouseButton::Left, 8, 8);
        // Move count is the larger of |dx| and |dy| divided by step, at least 1; dx -2000 with
        // step 10 gives 200 moves. Each target is computed from the start point, so rounding never
        // adds up.
        const int n = std::max({1, std::abs(dx) / step, std::abs(dy) / step});
        for (int i = 1; i <= n; ++i) {
            MoveTo(index, x0 + dx * i / n, y0 + dy * i / n);
        }
        ed.EP1MouseUp(index, MouseButton::Left);
    }

    // Raw values the host received for one drag target, in send order.
    std::vector<double> Sent(DragTarget t) const {
        std::vector<double> out;
        for (const auto& a : host.applied) {
            if (a.Target == t) {
                out.push_back(a.Raw);
            }
        }
        return out;
    }

    // Expected image Left for a frequency: the x of that frequency minus the 8-pixel centre
    // offset, rounded.
    int LeftAt(double hertz) const {
        return static_cast<int>(std::lround(ed.Geometry().FreqToX(hertz) - 8));
    }

    FakeEqHost host;
    // host is declared before ed, so it already exists when ed is constructed from it.
    EqCurveEditor ed{host};
};

// At the design size, a move takes 2 pixels across or 1 pixel vertically, and image tops stop
// between 12 and 258.
TEST_F(EqEditorTest, DesignSizeThresholdsAndLimits) {
    EXPECT_EQ(ed.Limits().MoveThresholdX, 2);
    EXPECT_EQ(ed.Limits().MoveThresholdY, 1);
    EXPECT_EQ(ed.Limits().TopLimit, 12);
    EXPECT_EQ(ed.Limits().BottomLimit, 258);
}

// With band 3 set, the music page shows images 0 to 14 and every image from HpfImage on. Band 3
// sits at the 1000 Hz column and the +6 dB row, the high-pass image sits on the 0 dB row, and the
// label stays hidden.
TEST_F(EqEditorTest, FullRedrawPlacesAndShowsThePointsOfTheChannel) {
    host.SetBand(0, 3, BandPeak, 204, 150, 16); // 1000 Hz, +6 dB
    Show(0, page::Music);
    for (int i = 0; i < PointImageCount; ++i) {
        EXPECT_EQ(ed.Image(i).Visible, i < 15 || i >= HpfImage) << i;
    }
    EXPECT_EQ(ed.Image(3).Left, LeftAt(1000));
    EXPECT_EQ(ed.Image(3).Top, std::lround(ed.Geometry().GainToY(6) - 8));
    EXPECT_EQ(ed.Image(HpfImage).Top, std::lround(ed.Geometry().GainToY(0) - 8));
    EXPECT_FALSE(ed.Label().Visible);

    // The dynamic page of module 2 shows only images 0 to 2.
    Show(2, page::DynamicEq);
    for (int i = 0; i < PointImageCount; ++i) {
        EXPECT_EQ(ed.Image(i).Visible, i < 3) << i;
    }
}

// Dragging band 5 far past either end stops its image at LowestDragHz or HighestDragHz. The last
// frequency raw sent is 0 at the bottom and 360 at the top, and it goes to field 1 of band 5.
TEST_F(EqEditorTest, BandStopsAtTheLowestAndHighestFrequency) {
    Show(0, page::Music);
    Drag(5, -2000, 0, 10);
    EXPECT_EQ(ed.Image(5).Left, std::lround(ed.Geometry().FreqToX(LowestDragHz)) - 8);
    ASSERT_FALSE(Sent(DragTarget::BandFrequency).empty());
    EXPECT_EQ(Sent(DragTarget::BandFrequency).back(), 0); // lowest position, 19.7 Hz
    EXPECT_EQ(host.applied.back().Address, MakeAddr(0, EqSlot(0, 5, 1)));

    Drag(5, 3000, 0, 10);
    EXPECT_EQ(ed.Image(5).Left, LeftAt(HighestDragHz));
    EXPECT_EQ(Sent(DragTarget::BandFrequency).back(), 360);
    EXPECT_EQ(ed.Drag().DragFreq, HighestDragHz);
}

// A stored filter frequency above the subwoofer's scale is shown at the scale's top,
// where its box shows it; the store keeps its value and nothing is sent.
TEST_F(EqEditorTest, SubwooferFiltersAboveTheirScaleShowAtItsTop) {
    // Module 8 stores filter raws 360 and 300. For outputs 18 and 19 both images are drawn at
    // FreqValue[142]; output 8 shows the stored values.
    host.SetFilter(8, true, 3, 360);
    host.SetFilter(8, false, 3, 300);
    const int top = static_cast<int>(std::lround(FreqValue[142]));
    for (int out : {18, 19, 8}) {
        host.outputSelect = out;
        Show(8, page::Outputs);
        const bool sub = out != 8;
        EXPECT_EQ(ed.Image(LpfImage).Left, LeftAt(sub ? top : std::lround(FreqValue[360]))) << out;
        EXPECT_EQ(ed.Image(HpfImage).Left, LeftAt(sub ? top : std::lround(FreqValue[300]))) << out;
    }
    // Drawing at the top does not touch the store: slot 19 still holds 360 and nothing was
    // applied.
    EXPECT_EQ(host.store.UiValue(MakeAddr(8, 19)), 360);
    EXPECT_TRUE(host.applied.empty());
}

// With manual 1, a low-pass drag on outputs 18 and 19 stops at SubwooferFilterTopHz and sends raw
// 142. On output 8 it reaches HighestDragHz and sends 360. Either way the value goes to slot 19.
TEST_F(EqEditorTest, SubwooferFilterPointsStopAt303Hz) {
    host.SetFilter(8, false, 3, 100);
    host.SetFilter(8, true, 3, 120);
    host.manual = 1;
    for (int out : {18, 19, 8}) {
        host.outputSelect = out;
        Show(8, page::Outputs);
        Drag(LpfImage, 1500, 0, 10);
        const bool sub = out != 8;
        EXPECT_EQ(ed.Image(LpfImage).Left, LeftAt(sub ? SubwooferFilterTopHz : HighestDragHz))
            << out;
        EXPECT_EQ(Sent(DragTarget::FilterFrequency).back(), sub ? 142 : 360) << out;
        EXPECT_EQ(host.applied.back().Address, MakeAddr(8, 19)) << out;
        // Band points are not held back on the subwoofer.
        Drag(2, 1500, 0, 10);
        EXPECT_EQ(Sent(DragTarget::BandFrequency).back(), 360) << out;
        // The channel is reset and both filters set again, so each output in the loop starts from
        // the same stored values.
        host.ResetChannel(8);
        host.SetFilter(8, false, 3, 100);
        host.SetFilter(8, true, 3, 120);
    }
}

// Where a vertical drag of band 1 ends on one page: the last gain raw sent and the gain row the
// image stops on.
struct GainCase {
    int module;
    int pageIndex;
    int dy;
    int topRaw;   // gain raw value sent last
    double topDb; // gain row the image stops on
};

class GainStops : public EqEditorTest, public ::testing::WithParamInterface<GainCase> {};

// Every case drags band 1 vertically only and expects the last value at field 2 of band 1.
TEST_P(GainStops, DraggedGainStopsAtItsRow) {
    const GainCase c = GetParam();
    Show(c.module, c.pageIndex);
    Drag(1, 0, c.dy);
    EXPECT_EQ(Sent(DragTarget::BandGain).back(), c.topRaw);
    EXPECT_EQ(ed.Image(1).Top, std::lround(ed.Geometry().GainToY(c.topDb) - 8));
    EXPECT_EQ(host.applied.back().Address, MakeAddr(c.module, EqSlot(c.module, 1, 2)));
}

// Music and microphone gains run from raw 0 at -24 dB to raw 180 at +12 dB. On the dynamic page a
// downward drag stops at raw 60, the -12 dB row.
INSTANTIATE_TEST_SUITE_P(Rows, GainStops,
                         ::testing::Values(GainCase{0, page::Music, -600, 180, 12},
                                           GainCase{0, page::Music, 600, 0, -24},
                                           GainCase{3, page::Microphone, 600, 0, -24},
                                           GainCase{2, page::DynamicEq, 600, 60, -12},
                                           GainCase{2, page::DynamicEq, -600, 180, 12}));

// The music page's high-pass image keeps its Top through a diagonal drag. Only filter frequency
// values are sent, and they go to slot 5 of module 0.
TEST_F(EqEditorTest, MusicFilterPointsMoveOnlyHorizontally) {
    host.SetFilter(0, false, 3, 60);
    Show(0, page::Music);
    const int top = ed.Image(HpfImage).Top;
    Drag(HpfImage, 80, -60);
    EXPECT_EQ(ed.Image(HpfImage).Top, top);
    EXPECT_FALSE(Sent(DragTarget::FilterFrequency).empty());
    EXPECT_TRUE(Sent(DragTarget::BandGain).empty());
    EXPECT_EQ(host.applied.back().Address, MakeAddr(0, 5));
}

// On the recording page, even the filter image stays in place and nothing is sent.
TEST_F(EqEditorTest, PointsThatMayNotMoveStayPut) {
    // Recording filters, and the points beyond the bands of the pages without filters.
    host.SetFilter(20, false, 3, 60);
    Show(20, page::Recording);
    const PointImageState before = ed.Image(HpfImage);
    Drag(HpfImage, 80, 40);
    EXPECT_EQ(ed.Image(HpfImage).Left, before.Left);
    EXPECT_EQ(ed.Image(HpfImage).Top, before.Top);
    EXPECT_TRUE(host.applied.empty());

    // On the hint page of module 22, band image 4 moves but image 5 sends nothing.
    Show(22, page::Hint);
    const PointImageState band = ed.Image(4);
    Drag(4, 40, 40);
    EXPECT_NE(ed.Image(4).Left, band.Left); // the hint bands themselves move
    host.applied.clear();
    Drag(5, 40, 40);
    EXPECT_TRUE(host.applied.empty());
}

TEST_F(EqEditorTest, MovesBelowTheThresholdsChangeNothing) {
    Show(0, page::Music);
    const PointImageState before = ed.Image(6);
    ed.EP1MouseDown(6, MouseButton::Left, 8, 8);
    // Moves are measured from the press point, not from the previous move. So 9 and 7 both stay
    // within 1 pixel of 8, while 10 is 2 pixels away and shifts the image by 2.
    ed.EP1MouseMove(6, 9, 8); // 1 pixel across: below the 2-pixel threshold
    ed.EP1MouseMove(6, 7, 8);
    EXPECT_EQ(ed.Image(6).Left, before.Left);
    EXPECT_EQ(ed.Image(6).Top, before.Top);
    ed.EP1MouseMove(6, 10, 8);
    EXPECT_EQ(ed.Image(6).Left, before.Left + 2);
    ed.EP1MouseUp(6, MouseButton::Left);
    // The tick after release sends no gain, because only the horizontal position changed.
    ed.Timer1Timer();
    EXPECT_TRUE(Sent(DragTarget::BandGain).empty());
}

// With eqBypass set, the music page keeps both its band and its high-pass image still and sends
// nothing. The microphone page keeps its band still but lets its high-pass filter move.
TEST_F(EqEditorTest, EqBypassStopsBandPointsAndTheMusicFilters) {
    host.eqBypass = true;
    host.SetFilter(0, false, 3, 60);
    host.SetFilter(3, false, 3, 60);
    Show(0, page::Music);
    const PointImageState band = ed.Image(2);
    const PointImageState hp = ed.Image(HpfImage);
    Drag(2, 60, 30);
    Drag(HpfImage, 60, 0);
    EXPECT_EQ(ed.Image(2).Left, band.Left);
    EXPECT_EQ(ed.Image(HpfImage).Left, hp.Left);
    EXPECT_TRUE(host.applied.empty());

    Show(3, page::Microphone);
    const PointImageState micBand = ed.Image(2);
    Drag(2, 60, 30);
    EXPECT_EQ(ed.Image(2).Left, micBand.Left);
    Drag(HpfImage, 60, 0); // other pages let their filters move
    EXPECT_FALSE(Sent(DragTarget::FilterFrequency).empty());
}

// With manual 0, the outputs page ignores both buttons: no drag, no right mode, no Q steps, no
// activations and no applied values.
TEST_F(EqEditorTest, OutputsInAutomaticModeCannotBeEdited) {
    host.manual = 0;
    Show(8, page::Outputs);
    const PointImageState before = ed.Image(1);
    Drag(1, 50, 50);
    EXPECT_EQ(ed.Image(1).Left, before.Left);
    EXPECT_FALSE(ed.Drag().Dragging);
    ed.EP1MouseDown(1, MouseButton::Right, 8, 8);
    EXPECT_FALSE(ed.Drag().RightMode);
    ed.Image1MouseMove(true, ed.Drag().PressX + 10, 0);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_TRUE(host.activated.empty());
    EXPECT_TRUE(host.applied.empty());
}

// Each move sends at once whichever of frequency and gain changed during that move, so the tick
// afterwards finds nothing to send. The moves go right by 2 or 3 pixels and up by 1 every third
// step.
TEST_F(EqEditorTest, DragSendsEachChangedValueOnceFromTheMoveThatChangedIt) {
    Show(0, page::Music);
    const int index = 7;
    const int x0 = ed.Image(index).Left + 8;
    const int y0 = ed.Image(index).Top + 8;
    ed.EP1MouseDown(index, MouseButton::Left, 8, 8);
    // The press activates band 7's field 1, the frequency field that the drag writes.
    EXPECT_EQ(host.activated, std::vector<ModuleAddr>{MakeAddr(0, EqSlot(0, 7, 1))});
    double freq = ed.Drag().SentFreqRaw;
    double gain = ed.Drag().SentGainRaw;
    int x = x0;
    int y = y0;
    for (int step = 0; step < 40; ++step) {
        x += 2 + step % 2;
        y -= step % 3 == 0 ? 1 : 0;
        const auto before = host.applied.size();
        MoveTo(index, x, y);
        const bool freqChanged = ed.Drag().PendingFreqRaw != freq;
        const bool gainChanged = ed.Drag().PendingGainRaw != gain;
        ASSERT_EQ(host.applied.size() - before,
                  static_cast<std::size_t>(freqChanged) + static_cast<std::size_t>(gainChanged))
            << step;
        freq = ed.Drag().PendingFreqRaw;
        gain = ed.Drag().PendingGainRaw;
        ed.Timer1Timer(); // nothing left for the tick
        ASSERT_EQ(host.applied.size() - before,
                  static_cast<std::size_t>(freqChanged) + static_cast<std::size_t>(gainChanged));
    }
    ed.EP1MouseUp(index, MouseButton::Left);
    const std::vector<double> f = Sent(DragTarget::BandFrequency);
    ASSERT_GT(f.size(), 10u);
    // No two neighbouring sent frequencies are equal, so no value goes out twice in a row. The UI
    // store holds the last value sent.
    EXPECT_TRUE(std::adjacent_find(f.begin(), f.end()) == f.end());
    EXPECT_EQ(host.store.UiValue(MakeAddr(0, EqSlot(0, 7, 1))), static_cast<int>(f.back()));
    EXPECT_EQ(host.activated.back(), MakeAddr(0, EqSlot(0, 7, 1))); // the release
}

// A press, a tick and a release without a move send nothing, for band images and filter images
// alike.
TEST_F(EqEditorTest, PressAndReleaseWithoutMovingSendsNothing) {
    host.SetBand(0, 0, BandPeak, 0, 123, 16); // 19.7 Hz, +0.6 dB
    Show(0, page::Music);
    for (int i : {0, 4, HpfImage, LpfImage}) {
        ed.EP1MouseDown(i, MouseButton::Left, 8, 8);
        ed.Timer1Timer();
        ed.EP1MouseUp(i, MouseButton::Left);
    }
    EXPECT_TRUE(host.applied.empty());
}

// When the host reports a new last change, the tick redraws that band from the store. Gain 170
// puts image 4 on the +10 dB row and shows its label, and nothing is sent.
TEST_F(EqEditorTest, TickRedrawsTheBandOfANewLastChange) {
    Show(0, page::Music);
    const ModuleAddr gain = MakeAddr(0, EqSlot(0, 4, 2));
    host.store.SetUiValue(gain, 170);
    host.last = {gain, 170};
    ed.Timer1Timer();
    EXPECT_EQ(ed.Image(4).Top, std::lround(ed.Geometry().GainToY(10) - 8));
    ASSERT_TRUE(ed.Label().Visible);
    EXPECT_EQ(ed.Label().Text.substr(0, 7), "10.0dB\n");
    EXPECT_TRUE(host.applied.empty());
}

// The right button activates band 2's field 3 and steps every 3 pixels, measured from where the
// last step happened. +3 records step 1; then going 3 back from there records 11, while 2 back
// records nothing.
TEST_F(EqEditorTest, RightButtonStepsQEveryThreePixels) {
    Show(3, page::Microphone);
    ed.EP1MouseDown(2, MouseButton::Right, 8, 8);
    EXPECT_EQ(host.activated, std::vector<ModuleAddr>{MakeAddr(3, EqSlot(3, 2, 3))});
    EXPECT_TRUE(ed.Drag().RightMode);
    const int px = ed.Image(2).Left + 8;
    ed.Image1MouseMove(true, px + 2, 100);
    ed.Image1MouseMove(true, px - 2, 100);
    EXPECT_TRUE(host.steps.empty());
    ed.Image1MouseMove(true, px + 3, 100);
    EXPECT_EQ(host.steps, std::vector<int>{1});
    ed.Image1MouseMove(true, px + 1, 100); // 2 back from the new press position
    ed.Image1MouseMove(true, px, 100);
    ed.Image1MouseMove(false, px - 20, 100); // without the button nothing steps
    EXPECT_EQ(host.steps, (std::vector<int>{1, 11}));
    EXPECT_EQ(ed.Drag().LastIndex, 2);

    // Releasing the right button ends right mode and activates field 1 of band 2 again.
    ed.Image1MouseUp(MouseButton::Right);
    EXPECT_FALSE(ed.Drag().RightMode);
    EXPECT_EQ(host.activated.back(), MakeAddr(3, EqSlot(3, 2, 1)));

    // From band 16 on the Q edit stays active after the release.
    host.activated.clear();
    // For band 15, the release adds no field-1 activation, so field 3 is the only one recorded.
    ed.EP1MouseDown(15, MouseButton::Right, 8, 8);
    ed.Image1MouseUp(MouseButton::Right);
    EXPECT_EQ(host.activated, std::vector<ModuleAddr>{MakeAddr(3, EqSlot(3, 15, 3))});
}

// A release on the value label ends right mode, so later moves with the button held step nothing.
TEST_F(EqEditorTest, LabelClickEndsRightModeAndDragging) {
    Show(0, page::Music);
    ed.EP1MouseDown(1, MouseButton::Right, 8, 8);
    ed.EQlabelMouseUp();
    EXPECT_FALSE(ed.Drag().RightMode);
    ed.Image1MouseMove(true, 900, 10);
    EXPECT_TRUE(host.steps.empty());
}

// The wheel returns false and steps nothing unless the host's wheel flag is set. Then +120 records
// 1, -120 records 11, and 0 returns true without a step.
TEST_F(EqEditorTest, WheelStepsOnlyWhileActive) {
    EXPECT_FALSE(ed.FormMouseWheel(120));
    host.wheel = true;
    EXPECT_TRUE(ed.FormMouseWheel(120));
    EXPECT_TRUE(ed.FormMouseWheel(-120));
    EXPECT_TRUE(ed.FormMouseWheel(0));
    EXPECT_EQ(host.steps, (std::vector<int>{1, 11}));
}

// With auxTab -1 on the aux page, a press starts no drag, sends nothing and activates nothing.
TEST_F(EqEditorTest, AuxPageWithoutTabIgnoresPresses) {
    Show(21, page::Aux);
    host.auxTab = -1;
    Drag(1, 40, 40);
    EXPECT_FALSE(ed.Drag().Dragging);
    EXPECT_TRUE(host.applied.empty());
    EXPECT_TRUE(host.activated.empty());
}

// Of module 21's six band images, 0 to 2 are shown, or 3 to 5 once the host's auxUpper is set and
// the page is redrawn.
TEST_F(EqEditorTest, AuxPageShowsThreeOfItsSixBands) {
    Show(21, page::Aux);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ed.Image(i).Visible, i < 3) << i;
    }
    host.auxUpper = true;
    ed.RedrawEQCurve(AllPoints, 21);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ed.Image(i).Visible, i >= 3) << i;
    }
}

// Gain has one decimal, Q and frequency two, on three lines. Either flag gives a single "HPF:" or
// "LPF:" line with the frequency alone.
TEST(PointLabelText, BandOnThreeLinesAndFilters) {
    EQPoint p;
    p.Code = BandPeak;
    p.Frequency = 1000;
    p.Gain = 3.5f;
    p.Q = 1.4f;
    EXPECT_EQ(PointLabelText(p, false, false), "3.5dB\nQ:1.40\n1000.00Hz");
    p.Gain = -12.4f;
    p.Frequency = 19.7f;
    EXPECT_EQ(PointLabelText(p, false, false), "-12.4dB\nQ:1.40\n19.70Hz");
    EXPECT_EQ(PointLabelText(p, true, false), "HPF:19.70Hz");
    p.Frequency = 20600;
    EXPECT_EQ(PointLabelText(p, false, true), "LPF:20600.00Hz");
}

// For a gain of 0 dB or more, the label sits 16 pixels below the image top, centred on the image.
// For a negative gain it sits one pixel above the image. Redraw index 16 labels the low-pass point
// and follows LpfImage.
TEST_F(EqEditorTest, LabelBelowForGainFromZeroAboveForNegative) {
    host.SetBand(0, 2, BandPeak, 204, 120, 22); // 0 dB
    host.SetBand(0, 3, BandPeak, 204, 119, 22); // -0.2 dB
    host.SetFilter(0, true, 3, 204);
    Show(0, page::Music);
    ed.RedrawEQCurve(2, 0);
    const ValueLabelState below = ed.Label();
    EXPECT_EQ(below.Top, ed.Image(2).Top + 16);
    EXPECT_EQ(below.Left, ed.Image(2).Left - below.Width / 2 + 8);
    EXPECT_EQ(below.Text, "0.0dB\nQ:1.40\n1000.00Hz");

    ed.RedrawEQCurve(3, 0);
    EXPECT_EQ(ed.Label().Top, ed.Image(3).Top - ed.Label().Height - 1);

    ed.RedrawEQCurve(16, 0);
    EXPECT_EQ(ed.Label().Text, "LPF:1000.00Hz");
    EXPECT_EQ(ed.Label().Top, ed.Image(LpfImage).Top + 16);
}

// Pressing the high-pass image shows its "HPF:" label on each listed module; module 0 uses the
// music page, the others page index 1.
TEST_F(EqEditorTest, PressOnAFilterPointShowsItsLabel) {
    host.SetFilter(7, false, 3, 60);
    for (int module : {0, 3, 5, 7, 8, 20}) {
        Show(module, module == 0 ? page::Music : 1);
        ed.EP1MouseDown(HpfImage, MouseButton::Left, 8, 8);
        ASSERT_TRUE(ed.Label().Visible) << module;
        EXPECT_EQ(ed.Label().Text.substr(0, 4), "HPF:") << module;
        ed.EP1MouseUp(HpfImage, MouseButton::Left);
    }
}

// The curve is CurvePoints - 1 segments, each running from one sample to the next. Sample 273 has
// the y of the +12 dB row, and the pixel there in the 1 kHz column carries the set curve colour.
TEST_F(EqEditorTest, CurveIsTheSplineThroughTheChannelSum) {
    host.SetBand(0, 6, BandPeak, 204, 180, 16); // +12 dB at 1 kHz
    ed.SetCurveColour(QColor(246, 152, 62));
    Show(0, page::Music);
    const auto samples = ed.CurveSamples();
    const auto& segs = ed.CurveSegments();
    ASSERT_EQ(segs.size(), static_cast<std::size_t>(CurvePoints - 1));
    for (std::size_t i = 0; i < segs.size(); ++i) {
        ASSERT_EQ(segs[i].P0, samples[i]);
        ASSERT_EQ(segs[i].P3, samples[i + 1]);
    }
    // The peak's top is drawn in the curve colour at the 1 kHz column.
    const int x = static_cast<int>(std::lround(ed.Geometry().FreqToX(1000)));
    const int y = static_cast<int>(std::lround(ed.Geometry().GainToY(12)));
    EXPECT_EQ(samples[273].Y, y);
    const QColor c = ed.Picture().pixelColor(x, y);
    EXPECT_GT(c.red(), 200);
    EXPECT_GT(c.green(), 120);
}

// Every pixel that differs from the picture before holds in the region the view
// repaints.
void ExpectChangesInside(const QImage& before, const QImage& after, const QRegion& region) {
    ASSERT_EQ(before.size(), after.size());
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            // A differing pixel outside the region stops the check at once and reports its
            // coordinates.
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ASSERT_TRUE(region.contains(QPoint(x, y))) << x << "," << y;
            }
        }
    }
}

TEST_F(EqEditorTest, ChangedRegionHoldsEveryChangedPixelAndLittleMore) {
    ed.SetCurveColour(eqcolour::CurveNormal);
    host.SetFilter(3, false, 11, 40);
    host.SetFilter(3, true, 10, 320);
    Show(3, page::Microphone);
    // TakeChangedRegion hands back what changed since the last call and then clears it. A full
    // redraw gives the whole picture, and the next call gives an empty region.
    EXPECT_EQ(ed.TakeChangedRegion(), QRegion(ed.Picture().rect())); // a new picture
    EXPECT_TRUE(ed.TakeChangedRegion().isEmpty());

    // Drag steps: the old curve goes, the new one comes, in a thin band.
    ed.EP1MouseDown(7, MouseButton::Left, 8, 8);
    for (int step = 1; step <= 6; ++step) {
        const QImage before = ed.Picture().copy();
        // Alternating 6-pixel moves to either side of the press point, plus a 5-pixel vertical
        // move every third step.
        ed.EP1MouseMove(7, 8 + (step % 2 ? 6 : -6), 8 + (step % 3 == 0 ? 5 : 0));
        const QRegion changed = ed.TakeChangedRegion();
        ExpectChangesInside(before, ed.Picture(), changed);
        // Rectangle areas are summed, so overlaps count twice. The sum must stay under a quarter
        // of the picture.
        long area = 0;
        for (const QRect& r : changed) {
            area += static_cast<long>(r.width()) * r.height();
        }
        EXPECT_LT(area, static_cast<long>(W) * H / 4) << step;
    }
    ed.EP1MouseUp(7, MouseButton::Left);

    // A colour change redraws the whole curve in place.
    QImage before = ed.Picture().copy();
    ed.SetCurveColour(eqcolour::CurveLocked);
    ed.RedrawEQCurve(AllPoints, 3);
    ExpectChangesInside(before, ed.Picture(), ed.TakeChangedRegion());
    // The recolour in place must match, pixel for pixel, a new editor that drew the same module
    // once in the locked colour.
    EXPECT_EQ(ed.Picture(), [&] {
        // Drawn on a fresh picture, the curve looks the same.
        EqCurveEditor fresh(host);
        fresh.Create(W, H);
        fresh.SetCurveColour(eqcolour::CurveLocked);
        fresh.RedrawEQCurve(AllPoints, 3);
        return fresh.Picture().copy();
    }());

    // Analyser frames on the AUX page: the bars come and go.
    auto owned = std::make_unique<FakeSourceForRegion>();
    FakeSourceForRegion& src = *owned;
    ed.StartAnalyserCapture(std::move(owned));
    host.last = {}; // no band change pending: the ticks draw only the analyser
    Show(21, page::Aux);
    ASSERT_TRUE(ed.SwitchAnalyser(true));
    std::vector<std::uint8_t> block(1024);
    for (int frame = 0; frame < 3; ++frame) {
        for (std::size_t n = 0; n < block.size(); ++n) {
            // A sine around 128 whose amplitude grows 40, 70, 100 from frame to frame.
            block[n] = static_cast<std::uint8_t>(128 + (40 + 30 * frame) * std::sin(0.05 * n));
        }
        src.handler(block.data(), block.size());
        ed.TakeChangedRegion();
        before = ed.Picture().copy();
        // Eleven ticks per frame, the count after which the bars are drawn.
        for (int t = 0; t < 11; ++t) {
            ed.Timer1Timer();
        }
        ExpectChangesInside(before, ed.Picture(), ed.TakeChangedRegion());
    }
    // The frames left the picture as a first frame on an empty grid leaves it.
    {
        // After three frames the picture must equal that of a new editor fed only the last block.
        // So each frame's bars leave no trace of the one before.
        EqCurveEditor fresh(host);
        fresh.Create(W, H);
        fresh.SetCurveColour(eqcolour::CurveLocked);
        auto own = std::make_unique<FakeSourceForRegion>();
        FakeSourceForRegion& feed = *own;
        fresh.StartAnalyserCapture(std::move(own));
        fresh.RedrawEQCurve(AllPoints, 21);
        ASSERT_TRUE(fresh.SwitchAnalyser(true));
        feed.handler(block.data(), block.size());
        for (int t = 0; t < 11; ++t) {
            fresh.Timer1Timer();
        }
        EXPECT_EQ(ed.Picture(), fresh.Picture());
    }
    before = ed.Picture().copy();
    ed.SwitchAnalyser(false);
    ExpectChangesInside(before, ed.Picture(), ed.TakeChangedRegion());
    // And switching off leaves no bar behind.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            ASSERT_NE(ed.Picture().pixelColor(x, y), eqcolour::Bars) << x << "," << y;
        }
    }
}

// Doubling the size gives a horizontal threshold of 3 and a top limit at the +12 dB row minus 8.
// Band 3 goes back to the 1000 Hz column, and the label of the point remembered for the page
// shows.
TEST_F(EqEditorTest, ResizeRecomputesLimitsAndPlacesThePointsAgain) {
    host.SetBand(0, 3, BandPeak, 204, 150, 16);
    host.currentPoint[page::Music] = 3;
    Show(0, page::Music);
    ed.Resize(2 * W, 2 * H);
    EXPECT_EQ(ed.Picture().size(), QSize(2 * W, 2 * H));
    EXPECT_EQ(ed.Limits().MoveThresholdX, 3);
    EXPECT_EQ(ed.Limits().TopLimit, std::lround(ed.Geometry().GainToY(12) - 8));
    EXPECT_EQ(ed.Image(3).Left, LeftAt(1000));
    EXPECT_TRUE(ed.Label().Visible); // the page's remembered point
}

// With suspended set, a full redraw leaves the picture unchanged even after a band change. Module
// 25 and point index 101 draw nothing either.
TEST_F(EqEditorTest, RedrawSuspendedOrSystemModulesDrawNothing) {
    Show(0, page::Music);
    const QImage before = ed.Picture();
    host.SetBand(0, 1, BandPeak, 100, 180, 16);
    host.suspended = true;
    ed.RedrawEQCurve(AllPoints, 0);
    EXPECT_EQ(ed.Picture(), before);
    host.suspended = false;
    ed.RedrawEQCurve(AllPoints, 25);
    ed.RedrawEQCurve(101, 0);
    EXPECT_EQ(ed.Picture(), before);
}

// ---------------------------------------------------------------------------------
// Analyser through the view

class FakeSource : public AudioSource {
public:
    // Audio source whose Start reports the given result and whose Stop sets a caller's flag when
    // one is given.
    explicit FakeSource(bool works) : works_(works) {}
    bool Start(BlockHandler h) override {
        handler = std::move(h);
        return works_;
    }
    void Stop() override {
        if (stoppedFlag != nullptr) {
            *stoppedFlag = true;
        }
    }
    BlockHandler handler;
    bool* stoppedFlag = nullptr;

private:
    bool works_;
};

// The editor stops its source as it is destroyed: the flag is still false inside the scope and
// true after it.
TEST(EqEditorLifetime, StopsItsAudioInputBeforeItGoes) {
    FakeEqHost host;
    bool stopped = false;
    {
        EqCurveEditor ed(host);
        auto src = std::make_unique<FakeSource>(true);
        src->stoppedFlag = &stopped;
        ed.StartAnalyserCapture(std::move(src));
        EXPECT_FALSE(stopped);
    }
    EXPECT_TRUE(stopped);
}

// If the source fails to start, no audio is found and the analyser cannot be switched on.
TEST_F(EqEditorTest, WithoutAudioInputTheAnalyserStaysOff) {
    ed.StartAnalyserCapture(std::make_unique<FakeSource>(false));
    EXPECT_FALSE(ed.Analyser().AudioFound());
    EXPECT_FALSE(ed.SwitchAnalyser(true));
    EXPECT_FALSE(ed.Analyser().On());
}

// On the aux page with a block of all 128s, ten ticks leave the picture as it was and the eleventh
// draws bars. Slot 0's bar starts at (H - 2) times BarWeights[0], rounded.
TEST_F(EqEditorTest, AnalyserDrawsBarsOnTheAuxPageEveryElevenTicks) {
    auto owned = std::make_unique<FakeSource>(true);
    FakeSource& src = *owned;
    ed.StartAnalyserCapture(std::move(owned));
    ASSERT_TRUE(ed.Analyser().AudioFound());
    Show(21, page::Aux);
    ASSERT_TRUE(ed.SwitchAnalyser(true));
    std::vector<std::uint8_t> block(1024, 128);
    src.handler(block.data(), block.size());
    const QImage empty = ed.Picture();
    for (int t = 0; t < 10; ++t) {
        ed.Timer1Timer();
    }
    EXPECT_EQ(ed.Picture(), empty);
    ed.Timer1Timer();
    EXPECT_NE(ed.Picture(), empty);
    // A silent input: slot 0's first column is drawn from row (H - 2) * 0.40 down.
    const int top = static_cast<int>(std::lround((H - 2) * BarWeights[0]));
    // The two checks sit a few pixels either side of the computed top, so rounding of the bar edge
    // does not matter.
    EXPECT_EQ(ed.Picture().pixelColor(1, top + 2), eqcolour::Bars);
    EXPECT_NE(ed.Picture().pixelColor(1, top - 3), eqcolour::Bars);

    // Switching off removes the bars.
    EXPECT_TRUE(ed.SwitchAnalyser(false));
    EXPECT_NE(ed.Picture().pixelColor(1, top + 2), eqcolour::Bars);
}

// A block fed while a point is held gives magnitude 0 at bin 42. The same block fed after the
// release gives more than 10.
TEST_F(EqEditorTest, DraggingHoldsTheSpectrum) {
    auto owned = std::make_unique<FakeSource>(true);
    FakeSource& src = *owned;
    ed.StartAnalyserCapture(std::move(owned));
    Show(21, page::Aux);
    ed.SwitchAnalyser(true);
    std::vector<std::uint8_t> loud(1024);
    for (std::size_t i = 0; i < loud.size(); ++i) {
        loud[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(i * 0.13));
    }
    ed.EP1MouseDown(1, MouseButton::Left, 8, 8);
    src.handler(loud.data(), loud.size());
    // ComputeSpectrum is called directly, so the check does not wait for ticks.
    ed.Analyser().ComputeSpectrum();
    EXPECT_EQ(ed.Analyser().Magnitude(42), 0.0);
    ed.EP1MouseUp(1, MouseButton::Left);
    src.handler(loud.data(), loud.size());
    ed.Analyser().ComputeSpectrum();
    EXPECT_GT(ed.Analyser().Magnitude(42), 10.0);
}

} // namespace
} // namespace dq5
