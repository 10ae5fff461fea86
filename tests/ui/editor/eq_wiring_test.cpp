// The EQ view inside the real editor window: the 10 ms tick, the window's wheel,
// the analyser's input and buttons, the freeze key and the curve colour per page.
#include "editor_fixture.h"

#include "sonavel/eq/audio_source.h"
#include "sonavel/eq/eq_points.h"
#include "sonavel/model/scales.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace dq5::test {
namespace {

using ui::BitmapButton;
using ui::DropList;
using ui::EditBox;

using Frames = std::vector<std::string>;

// A capture that hands its blocks over when the test says so.
class FedSource : public AudioSource {
public:
    // Start stores the handler whatever `works` says and returns it as the start result, so a
    // source built with false still looks failed to the window.
    explicit FedSource(bool works) : works_(works) {}
    bool Start(BlockHandler h) override {
        handler = std::move(h);
        return works_;
    }
    void Stop() override {}
    // Runs the stored handler at once, on the test's thread, with the block's bytes and length;
    // the analyser only draws on a later tick of the window's timer.
    void Feed(const std::vector<std::uint8_t>& block) const { handler(block.data(), block.size()); }
    BlockHandler handler;

private:
    bool works_;
};

// Initialised before the window, which opens the source at creation.
struct SourceSlot {
    // Set by the factory lambda when the window asks for its audio input; stays null until that
    // happens.
    FedSource* source = nullptr;
    // Copied into each FedSource the factory makes, which decides whether its Start reports
    // success.
    bool works = true;
};

// One capture block of CaptureBlockSamples unsigned 8-bit samples centred on 128; sample 0 is
// always 128, and an amplitude of 60 keeps every sample within 68..188, inside the byte range.
std::vector<std::uint8_t> Sine(double hz, double amplitude) {
    std::vector<std::uint8_t> block(CaptureBlockSamples);
    for (std::size_t n = 0; n < block.size(); ++n) {
        block[n] = static_cast<std::uint8_t>(
            std::lround(128 + amplitude * std::sin(2 * std::numbers::pi * hz *
                                                   static_cast<double>(n) / CaptureSampleRate)));
    }
    return block;
}

// Counts strongly blue pixels (blue above 200, red and green below 120) over the whole picture;
// the tests read zero as "no spectrum bars drawn".
int BarPixels(const QImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += c.blue() > 200 && c.red() < 120 && c.green() < 120 ? 1 : 0;
        }
    }
    return n;
}

// Sends one vertical wheel event at the widget's centre; 120 is one standard notch and the sign
// gives the direction.
void Wheel(QWidget* w, int delta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// SourceSlot comes before EditorFixture in the base list, so `works` is already set when the
// fixture's constructor builds the window and the window calls the factory.
class EqWiringTest : public ::testing::Test, protected SourceSlot, public EditorFixture {
protected:
    EqWiringTest() : EqWiringTest(true) {}
    // The factory captures `this` and records the source it creates in SourceSlot::source, which
    // is how the tests reach the block handler later.
    explicit EqWiringTest(bool opens)
        : SourceSlot{nullptr, opens}, EditorFixture([this]() -> std::unique_ptr<AudioSource> {
              auto s = std::make_unique<FedSource>(SourceSlot::works);
              SourceSlot::source = s.get();
              return s;
          }) {}

    // Online on the music page, then Sent() empties the frame record so each test sees only its
    // own writes.
    void SetUp() override {
        GoOnline();
        Navigate(0);
        Sent();
    }

    EqCurveEditor& Editor() { return window->View()->Editor(); }
};

TEST_F(EqWiringTest, WindowOpensTheAnalyserInputAtCreation) {
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(static_cast<bool>(source->handler));
    EXPECT_TRUE(Editor().Analyser().AudioFound());
}

TEST_F(EqWiringTest, TimerTicksDrawTheSpectrumOnTheAuxPage) {
    auto* timer = window->findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 10);
    EXPECT_TRUE(timer->isActive());

    // Tag 11 is the page whose current module is 21; the spectrum button PinPPBtn is looked up
    // there.
    Navigate(11);
    ASSERT_EQ(window->Core().Page.CurrentModule, 21);
    auto* spectrum = Find<BitmapButton>("PinPPBtn");
    ASSERT_NE(spectrum, nullptr);
    spectrum->Click();
    ASSERT_TRUE(Editor().Analyser().On());
    EXPECT_EQ(BarPixels(Editor().Picture()), 0);
    source->Feed(Sine(1000, 60));
    // Only the window's own timer runs the analyser here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return BarPixels(Editor().Picture()) > 0; }, 3000));

    spectrum->Click(); // off: the curve is redrawn without the bars
    EXPECT_FALSE(Editor().Analyser().On());
    EXPECT_EQ(BarPixels(Editor().Picture()), 0);
}

TEST_F(EqWiringTest, TimerRedrawsTheBandChangedByItsModeBox) {
    QLabel* label = window->View()->ValueLabel();
    EXPECT_FALSE(label->isVisible()); // a page choice draws all points, without a label
    auto* mode = Find<DropList>("MusModeBox3");
    ASSERT_NE(mode, nullptr);
    mode->SetItemIndex(2);
    // The mode change is redrawn by the timer, not at once, so the test waits for the value label
    // to show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->isVisible(); }, 1000));
    EXPECT_EQ(Editor().Drag().LastIndex, -1); // no drag was involved
}

TEST_F(EqWiringTest, WheelStepsTheActiveEditOnlyWhileOneIsActive) {
    const int slot = EqSlot(0, 0, 1);
    QWidget* picture = window->View()->Picture();
    Wheel(picture, 120); // nothing clicked yet
    // With no edit clicked yet, the wheel changes nothing and sends no frame.
    EXPECT_TRUE(Sent().empty());

    QTest::mouseClick(Find<EditBox>("MusFreEdit1"), Qt::LeftButton);
    // Drains whatever the click itself sent, so the next check sees only the wheel's write.
    Sent();
    const int before = Store().UiValue(MakeAddr(0, slot));
    Wheel(picture, 120);
    // One notch steps the band's raw frequency by exactly one: with `before` at 40 the frame is
    // 0/slot=41, and the opposite notch returns it to 40.
    EXPECT_EQ(Sent(), Frames{At(0, slot, before + 1)});
    Wheel(picture, -120);
    EXPECT_EQ(Sent(), Frames{At(0, slot, before)});

    Navigate(2); // a page choice ends the wheel's edit
    Wheel(picture, 120);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(EqWiringTest, LowTriggerButtonAndFreezeKey) {
    Navigate(11);
    auto* low = Find<BitmapButton>("PinDCFBtn");
    ASSERT_NE(low, nullptr);
    low->Click();
    EXPECT_TRUE(Editor().Analyser().LowTrigger());
    low->Click();
    EXPECT_FALSE(Editor().Analyser().LowTrigger());

    // Keys go to the focused widget when there is one, otherwise to the window.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
    QTest::keyClick(focus, Qt::Key_P);
    EXPECT_TRUE(Editor().Analyser().Frozen());
    QTest::keyClick(focus, Qt::Key_P);
    EXPECT_FALSE(Editor().Analyser().Frozen());
}

TEST_F(EqWiringTest, CurveIsGreyOnTheOutputPageOnlyInAutomaticMode) {
    // The page's refresh runs the operating-mode handler, which has the last word;
    // either way the curve is grey exactly on the output page in automatic mode.
    const QColor grey(172, 172, 172);
    const QColor orange(246, 152, 62);
    const QColor manual(250, 102, 20);
    // Store address 85 is set to 0 and then 1; on page 5 grey is expected exactly when the
    // window's ManualMode ends up 0, whichever value the page's refresh leaves.
    for (int mode : {0, 1}) {
        Store().SetUiValue(85, mode);
        Navigate(5);
        EXPECT_EQ(Editor().CurveColour() == grey, window->Core().ManualMode == 0) << mode;
        Navigate(0);
        const QColor c = Editor().CurveColour();
        // Away from page 5 the curve takes one of the two coloured tones, never grey.
        EXPECT_TRUE(c == orange || c == manual) << mode;
    }
}

class NoAudioTest : public EqWiringTest {
protected:
    // Passing false makes FedSource::Start fail, so the window finds no audio device.
    NoAudioTest() : EqWiringTest(false) {}
};

TEST_F(NoAudioTest, SpectrumButtonSaysSoAndStaysOff) {
    EXPECT_FALSE(Editor().Analyser().AudioFound());
    Navigate(11);
    auto* spectrum = Find<BitmapButton>("PinPPBtn");
    QString shown;
    // Click opens a modal box with its own event loop; this zero-delay timer fires inside that
    // loop, reads the text and accepts the box so Click can return.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    spectrum->Click();
    // The expected message follows the window's language setting.
    EXPECT_EQ(shown, window->State().Language == ui::Chinese
                         ? QString("没检测到音频设备")
                         : QString("Audio device is not detected"));
    EXPECT_FALSE(Editor().Analyser().On());
    EXPECT_FALSE(spectrum->Down());
}

// ---------------------------------------------------------------------------------
// Pictures of the EQ view in the window, for a look (checks nothing): music,
// microphone, output and AUX with the analyser fed a test signal.

void Save(QWidget* w, const QString& name) {
    // Pictures go to the folder named by DQ5_SHOT_DIR, or to the system temp folder when it is
    // unset.
    const QString dir = qEnvironmentVariable("DQ5_SHOT_DIR", QDir::tempPath());
    EXPECT_TRUE(w->grab().toImage().save(dir + "/window_eq_" + name + ".png"));
}

// Offline, so the bands start from the window's reset values.
class EqPictures : public EqWiringTest {
protected:
    // Skips GoOnline, so the window never reads from the link and the bands keep the window's
    // reset values.
    void SetUp() override { Navigate(0); }
};

TEST_F(EqPictures, DISABLED_Screenshots) {
    // Writes mode, frequency, gain and Q (fields 0 to 3) of one band into both the UI and the
    // device value, so the two never differ.
    auto band = [&](int module, int b, int mode, int freq, int gain, int q) {
        for (auto [field, v] :
             std::initializer_list<std::pair<int, int>>{{0, mode}, {1, freq}, {2, gain}, {3, q}}) {
            const ModuleAddr a = MakeAddr(module, EqSlot(module, b, field));
            Store().SetUiValue(a, v);
            Store().SetDeviceValue(a, v);
        }
    };
    band(0, 1, 2, 40, 150, 16);
    band(0, 6, 1, 160, 95, 22);
    band(0, 10, 1, 238, 160, 30);
    Navigate(0);
    window->View()->RedrawEQCurve(10, 0);
    Save(window->View(), "music");
    Save(window, "music_full");

    band(3, 2, 1, 90, 70, 12);
    band(3, 9, 1, 210, 150, 40);
    Navigate(2);
    Save(window->View(), "microphone");

    band(8, 0, 1, 40, 165, 20);
    band(8, 5, 1, 180, 85, 30);
    Store().SetUiValue(85, 0);
    Navigate(5);
    Save(window->View(), "output_automatic");
    Store().SetUiValue(85, 1);
    Navigate(5);
    Save(window->View(), "output_manual");

    band(21, 0, 2, 40, 150, 16);
    band(21, 1, 1, 129, 105, 16);
    band(21, 2, 3, 280, 140, 16);
    Navigate(11);
    Find<BitmapButton>("PinPPBtn")->Click();
    std::vector<std::uint8_t> block(CaptureBlockSamples, 128);
    for (std::size_t n = 0; n < block.size(); ++n) {
        double v = 0;
        // Four tones of amplitude 14 add up to at most 56, so each sample stays within 72..184.
        for (double f : {60.0, 220.0, 1000.0, 4000.0}) {
            v += 14 * std::sin(2 * std::numbers::pi * f * static_cast<double>(n) / 48000.0);
        }
        block[n] = static_cast<std::uint8_t>(std::lround(128 + v));
    }
    source->Feed(block);
    // Gives the window's timer time to draw the bars before the grab.
    QTest::qWait(300);
    Save(window->View(), "aux_analyser");
    Save(window, "aux_full");
}

} // namespace
} // namespace dq5::test
