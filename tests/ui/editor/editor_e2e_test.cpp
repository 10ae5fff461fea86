// The editor window with its dispatch, linked to dq5sim over TCP on loopback:
// the read reaches the music page, and slider moves and volume keys reach the
// simulator once per changed value.
#include "sonavel/link/qt/comm_form.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/editor/change_dispatch.h"
#include "sonavel/ui/main_window.h"
#include "tests/common/sim_fixture.h"
#include "tools/dq5sim/sim_state.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace dq5::test {
namespace {

using ui::Slider;

class EditorE2e : public SimTest {
protected:
    void SetUp() override {
        sim::SimState state = sim::DefaultState();
        state.SetValue(0, 12, 150); // music band 1 gain: 6.0dB
        state.SetValue(25, 0, 10);  // master volumes: mic, music, effect
        state.SetValue(25, 1, 20);
        state.SetValue(25, 2, 30);
        QFile f(dir.File("state.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sim::StateToJson(state));
        f.close();
        StartSim({"--tcp-port", "0", "--listen", "127.0.0.1", "--state", dir.File("state.json")});
        ASSERT_GT(sim.TcpPort(), 0);

        form = std::make_unique<TForm3>(session.Lifecycle());
        session.AttachDriver(*form);
        LinkSettings ls;
        ls.Only = CommType::Tcp;
        ls.TcpHost = "127.0.0.1";
        ls.TcpPort = std::to_string(sim.TcpPort());
        session.SetLinkSettings(ls);

        ui::WindowSetup setup;
        setup.ProgramDir = dir.Path();
        setup.ScreenWidth = 1400;
        setup.ScreenHeight = 900;
        window = std::make_unique<ui::TForm1>(session.Store(), setup);
        dispatch = new ui::ChangeDispatch(*window, session);
        window->SetDispatch(dispatch);
        dispatch->ConnectHandlers();
        session.AddObserver(*window);
        window->show();
        session.Link();
        ASSERT_TRUE(QTest::qWaitFor([this] { return session.Online(); }, 20000));
    }

    void TearDown() override {
        if (window) {
            session.RemoveObserver(*window);
        }
        window.reset();
        form.reset();
    }

    bool WaitIdle() {
        return QTest::qWaitFor([this] { return session.Idle(); }, 5000);
    }

    // Values the simulator received as writes to module/slot.
    std::vector<int> WritesTo(int module, int slot) {
        QTest::qWait(50); // the log line follows the answer
        std::vector<int> out;
        for (const QJsonObject& o : Received()) {
            if (o.value("kind").toString() == "write" && o.value("module").toInt() == module &&
                o.value("slot").toInt() == slot) {
                out.push_back(o.value("value").toInt());
            }
        }
        return out;
    }

    template <class T> T* Find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    EditorSession session;
    std::unique_ptr<TForm3> form;
    std::unique_ptr<ui::TForm1> window;
    ui::ChangeDispatch* dispatch = nullptr;
};

TEST_F(EditorE2e, ReadShowsTheSimulatorsValuesOnTheMusicPage) {
    EXPECT_EQ(Find<ui::EditBox>("MusGainEdit1")->text(), "6.0dB");
    EXPECT_EQ(Find<Slider>("MusEQGainBar1")->Position(), 150);
    EXPECT_EQ(Find<Slider>("SysMusNormalVolBar")->Position(), 20);
    EXPECT_TRUE(WritesTo(0, 12).empty()); // the refresh after the read sent nothing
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
    QWidget* focus =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
    for (const auto& k : keys) {
        QTest::keyClick(focus, k.Up);
        ASSERT_TRUE(WaitIdle());
        QTest::keyClick(focus, k.Down);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(WritesTo(25, k.Slot), (std::vector<int>{k.Start + 1, k.Start}))
            << "slot " << k.Slot;
    }
}

} // namespace
} // namespace dq5::test
