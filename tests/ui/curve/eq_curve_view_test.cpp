// The EQ view's widgets offscreen: names and tags, a drag and a Q step with mouse
// events, the value label, and pictures of four channels for a look.
#include "sonavel/eq/audio_source.h"
#include "sonavel/model/scales.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "tests/eq/fake_eq_host.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace dq5 {
namespace {

using test::FakeEqHost;

// Builds a mouse event at a widget-local point with the matching global point and delivers it
// through sendEvent, so the handlers have run when this returns; button is the one that changed,
// held those down afterwards.
void Send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The fake host supplies band values and records what the view applies, steps and activates; the
// view is built over it.
class EqViewTest : public ::testing::Test {
protected:
    // Shows the page on the host, then redraws every point of the module so the point images match
    // the host's bands.
    void Show(int module, int pageIndex) {
        host.ShowPage(module, pageIndex);
        view.RedrawEQCurve(AllPoints, module);
    }

    QWidget* Point(const char* name) { return view.findChild<QWidget*>(name); }

    FakeEqHost host;
    EqCurveView view{host};
};

// The view's size comes from the picture size, 938 x 287 by default; point images are 16 x 16 and
// named EP1 upwards, so index 19 is EP20. Once shown, axis label Y6 is visible and Y8 is hidden.
TEST_F(EqViewTest, WidgetsCarryTheirNames) {
    EXPECT_EQ(view.size(), EqCurveView::SizeForPicture({938, 287}));
    EXPECT_EQ(view.Picture()->size(), QSize(938, 287));
    EXPECT_EQ(view.Picture()->objectName(), "Image1");
    EXPECT_EQ(view.Panel2()->objectName(), "AdvPanel2");
    EXPECT_EQ(view.ValueLabel()->objectName(), "EQlabel");
    for (int i = 0; i < PointImageCount; ++i) {
        QWidget* p = view.PointImage(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->objectName().toStdString(), PointImageName(i));
        EXPECT_EQ(p->size(), QSize(16, 16));
    }
    EXPECT_EQ(view.PointImage(0)->objectName(), "EP1");
    EXPECT_EQ(view.PointImage(19)->objectName(), "EP20");
    ASSERT_NE(view.AxisLabel("EQLabelY4"), nullptr);
    EXPECT_EQ(view.AxisLabel("EQLabelY4")->text(), "0dB - ");
    EXPECT_EQ(view.AxisLabel("EQLabelX16")->text(), "1KHz");
    view.show();
    EXPECT_TRUE(view.AxisLabel("EQLabelY6")->isVisible());
    EXPECT_FALSE(view.AxisLabel("EQLabelY8")->isVisible());
}

TEST_F(EqViewTest, LeftDragMovesThePointImageAndDispatches) {
    view.show();
    Show(0, page::Music);
    QWidget* ep = Point("EP4");
    ASSERT_TRUE(ep->isVisible());
    const QPoint start = ep->pos();
    // The point images are 16 x 16, so the local point (8, 8) is the image's centre.
    Send(ep, QEvent::MouseButtonPress, {8, 8}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(ep->cursor().shape(), Qt::CrossCursor);
    // The image follows the mouse, so every move arrives 30 pixels right of the press.
    for (int i = 0; i < 3; ++i) {
        // Each move is reported at (+30, -10) from the press point, because the image has moved on
        // under the mouse; three moves add up to (90, -30).
        Send(ep, QEvent::MouseMove, {8 + 30, 8 - 10}, Qt::NoButton, Qt::LeftButton);
    }
    Send(ep, QEvent::MouseButtonRelease, {8, 8}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ep->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(ep->pos(), start + QPoint(90, -30));
    ASSERT_FALSE(host.applied.empty());
    // The frequency stored for the fourth band equals the picture x of the image's centre turned
    // back into a frequency, rounded and parsed on the BandFreq scale.
    EXPECT_EQ(
        host.store.UiValue(MakeAddr(0, EqSlot(0, 3, 1))),
        ParseValue(Scale::BandFreq, std::round(view.Editor().Geometry().XToFreq(ep->x() + 8))));
}

TEST_F(EqViewTest, RightButtonOverThePictureStepsQ) {
    view.show();
    Show(3, page::Microphone);
    QWidget* ep = Point("EP2");
    Send(ep, QEvent::MouseButtonPress, {8, 8}, Qt::RightButton, Qt::RightButton);
    // Held on the image: moves reach it, in its own coordinates.
    Send(ep, QEvent::MouseMove, {10, 8}, Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(host.steps.empty());
    Send(ep, QEvent::MouseMove, {11, 8}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(host.steps, std::vector<int>{1});
    Send(ep, QEvent::MouseButtonRelease, {11, 8}, Qt::RightButton, Qt::NoButton);
    // The right-button selection outlives a release made on the image itself.
    EXPECT_TRUE(view.Editor().Drag().RightMode); // released on the image: Q stays selected

    // onPicture is the image's centre in its parent's coordinates; moving over the picture three
    // pixels left of it records a step of 11.
    const QPoint onPicture = ep->pos() + QPoint(8, 8);
    Send(view.Picture(), QEvent::MouseMove, onPicture - QPoint(3, 0), Qt::NoButton,
         Qt::RightButton);
    EXPECT_EQ(host.steps, (std::vector<int>{1, 11}));
    Send(view.Picture(), QEvent::MouseButtonRelease, onPicture, Qt::RightButton, Qt::NoButton);
    // A release over the picture ends the selection and activates the second band of module 3.
    EXPECT_FALSE(view.Editor().Drag().RightMode);
    EXPECT_EQ(host.activated.back(), MakeAddr(3, EqSlot(3, 1, 1)));
}

TEST_F(EqViewTest, ValueLabelShowsThreeLinesBelowOrAboveThePoint) {
    view.show();
    // The band arguments are raw values; the comments give what they show.
    host.SetBand(0, 5, BandPeak, 204, 140, 22); // 1000 Hz, +4 dB, Q 1.40
    host.SetBand(0, 6, BandPeak, 150, 80, 16);  // -8 dB
    Show(0, page::Music);
    view.RedrawEQCurve(5, 0);
    QLabel* label = view.ValueLabel();
    ASSERT_TRUE(label->isVisible());
    // The label holds gain, Q and frequency on three lines.
    EXPECT_EQ(label->text(), "4.0dB\nQ:1.40\n1000.00Hz");
    // For the positive gain the label starts 16 pixels below the point's top, just under its
    // image; for the -8 dB band it ends one pixel above the point.
    EXPECT_EQ(label->y(), Point("EP6")->y() + 16);
    EXPECT_GE(label->height(), 3 * label->fontMetrics().height());
    view.RedrawEQCurve(6, 0);
    EXPECT_EQ(label->y() + label->height() + 1, Point("EP7")->y());

    // A click on it ends a right-button selection.
    Send(Point("EP7"), QEvent::MouseButtonPress, {8, 8}, Qt::RightButton, Qt::RightButton);
    // A left release on the label clears the right-button selection begun on EP7.
    Send(label, QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.Editor().Drag().RightMode);
}

// The value label lies over the picture but under the points: a neighbour it
// covers can still be seen and grabbed.
TEST_F(EqViewTest, ValueLabelLeavesTheNextPointReachable) {
    // Two bands close in frequency and gain, so the label shown for the first overlaps the
    // second's image.
    view.show();
    host.SetBand(0, 5, BandPeak, 204, 140, 22); // 1000 Hz, +4 dB
    host.SetBand(0, 6, BandPeak, 208, 125, 22); // a little higher, +1 dB
    Show(0, page::Music);
    view.RedrawEQCurve(5, 0);
    QWidget* next = Point("EP7");
    ASSERT_TRUE(view.ValueLabel()->geometry().intersects(next->geometry()));
    const QPoint centre = next->geometry().center();
    // childAt at the neighbour's centre returns the neighbour, so the point lies above the label
    // and still takes the mouse.
    EXPECT_EQ(view.Panel2()->childAt(centre), next);
}

// After a resize the picture and the editor's picture share the new size, and the 1 kHz axis label
// sits at the geometry's x for 1000 Hz plus MarginLeft minus 18.
TEST_F(EqViewTest, ResizingTheViewResizesThePicture) {
    view.show();
    Show(0, page::Music);
    view.resize(EqCurveView::SizeForPicture({1200, 400}));
    EXPECT_EQ(view.Picture()->size(), QSize(1200, 400));
    EXPECT_EQ(view.Editor().Picture().size(), QSize(1200, 400));
    const int x1k = static_cast<int>(std::lround(view.Editor().Geometry().FreqToX(1000)));
    EXPECT_EQ(view.AxisLabel("EQLabelX16")->x(), x1k + EqCurveView::MarginLeft - 18);
}

// ---------------------------------------------------------------------------------
// Pictures for a look: music, microphone, output and AUX with a fed signal.
// Not a test (it checks nothing): scripts/screenshots runs it, into DQ5_SHOT_DIR.

class FedSource : public AudioSource {
public:
    // Keeps the handler so the test can push blocks itself; Start always reports success and Stop
    // does nothing.
    bool Start(BlockHandler h) override {
        handler = std::move(h);
        return true;
    }
    void Stop() override {}
    BlockHandler handler;
};

// Grabs the widget into an image and writes eqview_<name>.png into DQ5_SHOT_DIR, or into
// EQVIEW_SHOT_DIR when that variable is unset.
void Save(QWidget& w, const std::string& name) {
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(qEnvironmentVariable("DQ5_SHOT_DIR", QStringLiteral(EQVIEW_SHOT_DIR)) +
                         "/eqview_" + QString::fromStdString(name) + ".png"));
}

// At the design size and at the size of a window filling a 1920 x 1080 screen.
class EqViewShots : public EqViewTest, public ::testing::WithParamInterface<QSize> {};

// The DISABLED_ prefix keeps it out of ordinary runs; it has to be asked for by name.
TEST_P(EqViewShots, DISABLED_Screenshots) {
    const QSize picture = GetParam();
    view.resize(EqCurveView::SizeForPicture(picture));
    view.show();
    ASSERT_EQ(view.Picture()->size(), picture);
    view.Editor().SetCurveColour(eqcolour::CurveNormal);
    // The suffix is empty at the design size and, say, "_1660x601" otherwise, so the two sizes
    // write different files.
    const std::string size =
        picture == QSize(DesignPictureWidth, DesignPictureHeight)
            ? std::string()
            : "_" + std::to_string(picture.width()) + "x" + std::to_string(picture.height());
    const auto save = [&](const std::string& name) { Save(view, name + size); };

    host.SetBand(0, 1, BandLowShelf, 40, 150, 16);
    host.SetBand(0, 6, BandPeak, 160, 95, 22);
    host.SetBand(0, 10, BandPeak, 238, 160, 30);
    host.SetBand(0, 13, BandHighShelf, 300, 105, 16);
    host.SetFilter(0, false, 3, 20);
    host.SetFilter(0, true, 4, 330);
    Show(0, page::Music);
    view.RedrawEQCurve(10, 0);
    save("music");

    host.SetBand(3, 2, BandPeak, 90, 70, 12);
    host.SetBand(3, 9, BandPeak, 210, 150, 40);
    host.SetBand(3, 15, BandPeak, 300, 90, 60);
    host.SetFilter(3, false, 8, 60);
    host.SetFilter(3, true, 11, 320);
    Show(3, page::Microphone);
    view.RedrawEQCurve(20, 3);
    save("microphone");

    host.SetBand(8, 0, BandPeak, 40, 165, 20);
    host.SetBand(8, 5, BandPeak, 180, 85, 30);
    host.SetFilter(8, false, 9, 30);
    host.SetFilter(8, true, 12, 280);
    // The output page is drawn once with manual set, then again with it cleared and the locked
    // curve colour, as "output_automatic".
    host.manual = 1;
    Show(8, page::Outputs);
    view.RedrawEQCurve(5, 8);
    save("output");
    host.manual = 0;
    view.Editor().SetCurveColour(eqcolour::CurveLocked);
    Show(8, page::Outputs);
    save("output_automatic");

    auto owned = std::make_unique<FedSource>();
    FedSource& src = *owned;
    // The editor takes ownership of the source; src stays a reference so the test can call the
    // stored handler.
    view.Editor().StartAnalyserCapture(std::move(owned));
    view.Editor().SetCurveColour(eqcolour::CurveNormal);
    host.SetBand(21, 0, BandLowShelf, 20, 150, 16);
    host.SetBand(21, 1, BandPeak, 129, 105, 16);
    host.SetBand(21, 2, BandHighShelf, 280, 140, 16);
    Show(21, page::Aux);
    ASSERT_TRUE(view.Editor().SwitchAnalyser(true));
    // One block of 1024 unsigned 8-bit samples around 128: seven tones at a 48 kHz rate, each of
    // amplitude 18 * 200 / (f + 200), so 60 Hz gives about 13.8 and 3520 Hz about 1.0, plus a
    // little noise from a linear congruential step.
    std::vector<std::uint8_t> block(1024);
    unsigned noise = 1;
    for (std::size_t n = 0; n < block.size(); ++n) {
        noise = noise * 1103515245u + 12345u;
        double v = 0;
        for (double f : {60.0, 110.0, 220.0, 440.0, 880.0, 1760.0, 3520.0}) {
            v += 18 * (200.0 / (f + 200)) * std::sin(2 * std::numbers::pi * f * n / 48000.0);
        }
        // (noise >> 16) % 9 is 0 to 8, so the noise adds -4 to 4.
        v += static_cast<double>((noise >> 16) % 9) - 4;
        // The tone amplitudes sum to about 45.8, so with the noise a sample stays within about 128
        // ± 50 and never leaves 0 to 255.
        block[n] = static_cast<std::uint8_t>(std::lround(128 + v));
    }
    src.handler(block.data(), block.size());
    // The view's timer is run eleven times by hand before the picture is taken.
    for (int t = 0; t < 11; ++t) {
        view.Timer1Timer();
    }
    save("aux_analyser");
}

INSTANTIATE_TEST_SUITE_P(Sizes, EqViewShots,
                         ::testing::Values(QSize(DesignPictureWidth, DesignPictureHeight),
                                           QSize(1660, 601)),
                         [](const ::testing::TestParamInfo<QSize>& size) {
                             // Each instance is named by its picture size, such as "1660x601".
                             return std::to_string(size.param.width()) + "x" +
                                    std::to_string(size.param.height());
                         });

} // namespace
} // namespace dq5
