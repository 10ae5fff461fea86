// The editor window with its dispatch, linked to dq5sim over TCP on loopback:
// the read reaches the music page, and slider moves, EQ point drags and volume
// keys reach the simulator once per changed value.
#include "sonavel/eq/eq_points.h"
#include "sonavel/link/qt/comm_form.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/editor/build_editor.h"
#include "sonavel/ui/editor/change_dispatch.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window.h"
#include "tests/common/session_access.h"
#include "tests/common/sim_fixture.h"
#include "tests/ui/editor/editor_e2e_fixture.h"
#include "tools/dq5sim/sim_state.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <QAction>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace dq5::test {
namespace {

using ui::Slider;

void Mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Moves of the mouse while a point is held, relative to the press; the image
// follows the mouse, so each move lands at the same spot of the image.
struct Step {
    int Dx;
    int Dy;
};
constexpr Step DragSteps[] = {{1, 0},  {8, -4}, {8, -4}, {1, 0},   {0, 0},
                              {12, 0}, {0, 9},  {-6, 3}, {20, -6}, {-1, 0}};

TEST_F(LockedE2e, TheUnlockBoxBlocksThePagesUntilThePanelPassword) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->UnlockBoxVisible(); }, 10000));
    EXPECT_EQ(window->ShownPageIndex(), 0);
    EXPECT_FALSE(window->findChild<QWidget*>("FormPageItem")->isEnabled());
    const auto& t = window->Tables();
    window->FormMusTabBtnClick(window->Widget(t.NavigationButtons[2])); // microphone: blocked
    EXPECT_EQ(window->ShownPageIndex(), 0);

    auto* edit = Find<ui::EditBox>("PanelPassWordEdit");
    QTest::keyClicks(edit, "12a35"); // letters are not taken
    EXPECT_EQ(edit->text(), "1235");
    window->UnlockClick();
    EXPECT_TRUE(window->UnlockBoxVisible()); // wrong: no message, the box stays
    EXPECT_TRUE(edit->text().isEmpty());

    QTest::keyClicks(edit, "1234");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(window->UnlockBoxVisible());
    EXPECT_TRUE(window->findChild<QWidget*>("FormPageItem")->isEnabled());
    window->FormMusTabBtnClick(window->Widget(t.NavigationButtons[2]));
    EXPECT_NE(window->ShownPageIndex(), 0);
}

TEST_F(EditorE2e, ReadShowsTheSimulatorsValuesOnTheMusicPage) {
    EXPECT_EQ(Find<ui::EditBox>("MusGainEdit1")->text(), "6.0dB");
    EXPECT_EQ(Find<Slider>("MusEQGainBar1")->Position(), 150);
    EXPECT_EQ(Find<Slider>("SysMusNormalVolBar")->Position(), 20);
    EXPECT_TRUE(WritesTo(0, 12).empty()); // the refresh after the read sent nothing
}

TEST_F(EditorE2e, InputPanelGainAndSourceReachTheSimulatorOnce) {
    window->PaneInputBtnClick();
    ui::TForm6& panel = editor->InputPanel();
    ASSERT_TRUE(panel.isVisible());
    const int start = Find<Slider>("MusGain1Bar")->Position();
    ASSERT_EQ(panel.findChild<Slider*>("MusGain1Bar")->Position(), start);
    const int gain = start == 25 ? 26 : 25;
    panel.findChild<Slider*>("MusGain1Bar")->SetPosition(gain);
    ASSERT_TRUE(WaitIdle());
    panel.findChild<ui::BitmapButton*>("InputBtn3")->Click(); // "BGM"
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WritesTo(0, 0), std::vector<int>{gain});
    EXPECT_EQ(WritesTo(0, 88), std::vector<int>{2});
    EXPECT_EQ(Find<Slider>("MusGain1Bar")->Position(), gain);
    EXPECT_EQ(panel.findChild<ui::ValuePane*>("MusGain1Edit")->Caption(),
              Find<ui::EditBox>("MusGain1Edit")->text());
    EXPECT_TRUE(Find<ui::BitmapButton>("InputBtn3")->Down());
}

TEST_F(EditorE2e, SliderMoveArrivesOncePerChangedValue) {
    auto* bar = Find<Slider>("MusEQGainBar1");
    for (int p : {151, 152, 152, 153}) {
        bar->SetPosition(p);
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_EQ(WritesTo(0, 12), (std::vector<int>{151, 152, 153}));
}

TEST_F(EditorE2e, FastDragKeepsOneFrameInFlightAndEndsWithTheLastValue) {
    auto* bar = Find<Slider>("MusEQGainBar1");
    for (int i = 1; i <= 50; ++i) {
        bar->SetPosition(100 + i); // no event runs in between: no answer can come
    }
    EXPECT_FALSE(session.Idle());
    ASSERT_TRUE(WaitIdle());
    const std::vector<int> got = WritesTo(0, 12);
    ASSERT_FALSE(got.empty());
    EXPECT_LE(got.size(), 2u); // the first move, then the merged rest
    EXPECT_EQ(got.back(), 150);
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(0, 12)), 150);
}

TEST_F(EditorE2e, DraggedBandPointSendsEachChangedValueOnceFromItsMove) {
    EqCurveView* view = window->View();
    const DragState& drag = view->Editor().Drag();
    QWidget* ep = view->PointImage(3); // music band 4
    ASSERT_TRUE(ep->isVisible());
    const ModuleAddr freq = MakeAddr(0, EqSlot(0, 3, 1));
    const ModuleAddr gain = MakeAddr(0, EqSlot(0, 3, 2));
    std::vector<int> freqs;
    std::vector<int> gains;
    Mouse(ep, QEvent::MouseButtonPress, {8, 8}, Qt::LeftButton, Qt::LeftButton);
    for (const Step& s : DragSteps) {
        Mouse(ep, QEvent::MouseMove, {8 + s.Dx, 8 + s.Dy}, Qt::NoButton, Qt::LeftButton);
        // The move itself dispatched what it changed: nothing is left for the tick.
        EXPECT_EQ(drag.SentFreqRaw, drag.PendingFreqRaw);
        EXPECT_EQ(drag.SentGainRaw, drag.PendingGainRaw);
        const int f = session.Store().UiValue(freq);
        const int g = session.Store().UiValue(gain);
        if (freqs.empty() || freqs.back() != f) {
            freqs.push_back(f);
        }
        if (gains.empty() || gains.back() != g) {
            gains.push_back(g);
        }
        ASSERT_TRUE(WaitIdle());
    }
    Mouse(ep, QEvent::MouseButtonRelease, {8, 8}, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(WaitIdle());
    // The first entries are the values before the drag, which were not sent.
    freqs.erase(freqs.begin());
    gains.erase(gains.begin());
    ASSERT_GE(freqs.size(), 3u);
    ASSERT_GE(gains.size(), 3u);
    EXPECT_EQ(WritesTo(0, SlotOf(freq)), freqs);
    EXPECT_EQ(WritesTo(0, SlotOf(gain)), gains);
    // The last position, in the picture's terms.
    const auto& geo = view->Editor().Geometry();
    EXPECT_EQ(freqs.back(), ParseValue(Scale::BandFreq, std::round(geo.XToFreq(ep->x() + 8))));
    EXPECT_EQ(gains.back(), std::lround((geo.YToGain(ep->y() + 8) + 24) * 5));
}

TEST_F(EditorE2e, FastPointDragKeepsOneFrameInFlightAndEndsAtTheLastPosition) {
    ASSERT_TRUE(WaitIdle());
    EqCurveView* view = window->View();
    QWidget* ep = view->PointImage(5); // music band 6
    const ModuleAddr freq = MakeAddr(0, EqSlot(0, 5, 1));
    const ModuleAddr gain = MakeAddr(0, EqSlot(0, 5, 2));
    std::vector<int> freqs;
    std::vector<int> gains;
    Mouse(ep, QEvent::MouseButtonPress, {8, 8}, Qt::LeftButton, Qt::LeftButton);
    // No event runs in between, so no answer can come: every move changes both
    // values, and the two addresses alternate, so nothing merges.
    for (int i = 0; i < 30; ++i) {
        Mouse(ep, QEvent::MouseMove, {8 + 3, 8 + (i % 2 == 0 ? 2 : -2)}, Qt::NoButton,
              Qt::LeftButton);
        freqs.push_back(session.Store().UiValue(freq));
        gains.push_back(session.Store().UiValue(gain));
    }
    Mouse(ep, QEvent::MouseButtonRelease, {8, 8}, Qt::LeftButton, Qt::NoButton);
    for (std::size_t i = 1; i < freqs.size(); ++i) {
        ASSERT_NE(freqs[i], freqs[i - 1]) << i;
        ASSERT_NE(gains[i], gains[i - 1]) << i;
    }
    // The first frequency is out, everything else waits behind it.
    EXPECT_EQ(SessionTestAccess::Lifecycle(session).Send().Queue().Size(),
              static_cast<int>(freqs.size() + gains.size()) - 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WritesTo(0, SlotOf(freq)), freqs);
    EXPECT_EQ(WritesTo(0, SlotOf(gain)), gains);
    EXPECT_EQ(session.Store().DeviceValue(freq), freqs.back());
    EXPECT_EQ(session.Store().DeviceValue(gain), gains.back());
}

TEST_F(EditorE2e, VolumeKeysStepEachVolumeOnce) {
    const struct {
        Qt::Key Up;
        Qt::Key Down;
        int Slot;
        int Start;
    } keys[] = {{Qt::Key_Q, Qt::Key_A, 1, 20},
                {Qt::Key_W, Qt::Key_S, 0, 10},
                {Qt::Key_E, Qt::Key_D, 2, 30}};
    // Keys go where the focus is (the hidden edit after a page choice); the window
    // sees them first.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
    for (const auto& k : keys) {
        QTest::keyClick(focus, k.Up);
        ASSERT_TRUE(WaitIdle());
        QTest::keyClick(focus, k.Down);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(WritesTo(25, k.Slot), (std::vector<int>{k.Start + 1, k.Start}))
            << "slot " << k.Slot;
    }
}

// Closing ends the program right after: the leaving notice must reach the processor
// without the event loop running again.
TEST_F(EditorE2e, ClosingWhileOnlineSendsTheLeavingNoticeBeforeTheProgramEnds) {
    for (const char* how : {"close button", "exit menu"}) {
        SCOPED_TRACE(how);
        if (!session.Online()) {
            window->show();
            session.Link();
            ASSERT_TRUE(QTest::qWaitFor([this] { return session.Online(); }, 20000));
        }
        ASSERT_TRUE(WaitIdle());
        const std::size_t before = WritesTo(30, 48).size();
        if (std::string(how) == "close button") {
            Find<ui::PlainButton>("RzBmpButton3")->Click();
        } else {
            window->findChild<QAction*>("ExitMenuItem")->trigger();
        }
        // No event runs from here on: only what was flushed can arrive.
        std::vector<int> leaves;
        for (int i = 0; i < 200; ++i) {
            leaves.clear();
            for (const QJsonObject& o : Received()) {
                if (o.value("kind").toString() == "write" && o.value("module").toInt() == 30 &&
                    o.value("slot").toInt() == 48) {
                    leaves.push_back(o.value("value").toInt());
                }
            }
            if (leaves.size() > before) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(leaves.size(), before + 1);
        EXPECT_EQ(leaves.back(), 170);
        EXPECT_FALSE(session.Online());
    }
}

// A/B on the microphone page against the simulator: each switch writes only the
// slots in which A and B differ, and two switches leave the simulator as it was.
TEST_F(EditorE2e, AbSwitchTwiceLeavesTheSimulatorAsItWas) {
    window->FormMusTabBtnClick(window->Widget(window->Tables().NavigationButtons[2]));
    auto* gain = Find<Slider>("MicEQGainBar3");
    auto* other = Find<Slider>("MicEQGainBar5");
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(other, nullptr);
    const int gainSlot = EqSlot(3, 2, 2);
    const int a = gain->Position();
    window->RunAb(ui::TForm1::AbAction::Switch); // A kept, B shown
    gain->SetPosition(a + 25);
    other->SetPosition(other->Position() - 9);
    ASSERT_TRUE(WaitIdle());
    const MirrorTable b = session.Store().DeviceMirror();
    // The log lines of the two changes follow their answers.
    const auto logged = [this](int slot, int value) {
        for (const QJsonObject& o : Received()) {
            if (o.value("kind").toString() == "write" && o.value("module").toInt() == 3 &&
                o.value("slot").toInt() == slot && o.value("value").toInt() == value) {
                return true;
            }
        }
        return false;
    };
    const int otherSlot = EqSlot(3, 4, 2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logged(gainSlot, a + 25) && logged(otherSlot, b[3][otherSlot]); }, 5000));
    const auto writesBefore = Received().size();

    window->RunAb(ui::TForm1::AbAction::Switch); // A
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(gain->Position(), a);
    window->RunAb(ui::TForm1::AbAction::Switch); // B again
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(gain->Position(), a + 25);

    // The log line of a write follows its answer: wait for the four.
    std::vector<int> written;
    const auto collect = [&] {
        written.clear();
        const auto all = Received();
        for (std::size_t i = writesBefore; i < all.size(); ++i) {
            if (all[i].value("kind").toString() == "write" &&
                all[i].value("module").toInt() != 30) {
                EXPECT_EQ(all[i].value("module").toInt(), 3);
                written.push_back(all[i].value("slot").toInt());
            }
        }
        return written.size() >= 4;
    };
    EXPECT_TRUE(QTest::qWaitFor(collect, 5000));
    EXPECT_EQ(written.size(), 4U) << "each switch writes the two differing slots only";
    EXPECT_NE(std::find(written.begin(), written.end(), gainSlot), written.end());

    ASSERT_EQ(sim.Stop(), 0);
    QFile out(dir.File("out.json"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const sim::LoadResult r = sim::StateFromJson(out.readAll(), sim::DefaultState());
    ASSERT_TRUE(r.State.has_value()) << r.Error;
    for (int s = 0; s < SlotCount[3]; ++s) {
        EXPECT_EQ(r.State->Value(3, s),
                  static_cast<std::uint16_t>(b[3][static_cast<std::size_t>(s)]))
            << "3/" << s;
    }
}

} // namespace
} // namespace dq5::test
