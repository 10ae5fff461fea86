#pragma once
// The editor window with its dispatch, linked to dq5sim over TCP on loopback, for the
// end-to-end tests of the editor.

#include "sonavel/link/qt/comm_form.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/editor/build_editor.h"
#include "sonavel/ui/editor/change_dispatch.h"
#include "sonavel/ui/main_window.h"
#include "tests/common/scratch_window.h"
#include "tests/common/sim_fixture.h"
#include "tools/dq5sim/sim_state.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dq5::test {

class EditorE2e : public SimTest {
protected:
    void SetUp() override {
        sim::SimState state = sim::DefaultState();
        state.SetValue(0, 12, 150); // music band 1 gain: 6.0dB
        state.SetValue(25, 0, 10);  // master volumes: mic, music, effect
        state.SetValue(25, 1, 20);
        state.SetValue(25, 2, 30);
        Prepare(state);
        QFile f(dir.File("state.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sim::StateToJson(state));
        f.close();
        StartSim({"--tcp-port", "0", "--listen", "127.0.0.1", "--state", dir.File("state.json"),
                  "--state-out", dir.File("out.json")});
        ASSERT_GT(sim.TcpPort(), 0);

        form = std::make_unique<TForm3>(session.Input());
        session.AttachDriver(*form);
        LinkSettings ls;
        ls.Only = CommType::Tcp;
        ls.TcpHost = "127.0.0.1";
        ls.TcpPort = std::to_string(sim.TcpPort());
        Configure(ls);
        session.SetLinkSettings(ls);

        editor = ui::BuildEditor(session, ScratchWindowSetup(dir.Path()));
        window = &editor->Main();
        dispatch = &editor->Dispatch();
        window->show();
        session.Link();
        if (ExpectsOnline()) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return session.Online(); }, 20000));
        }
    }

    void TearDown() override {
        editor.reset();
        window = nullptr;
        form.reset();
    }

    // The simulator's state before it starts, for fixtures of their own.
    virtual void Prepare(sim::SimState& /*state*/) {}
    // The link's settings before the link starts.
    virtual void Configure(LinkSettings& /*settings*/) {}
    // Whether set-up waits for the link to go online.
    virtual bool ExpectsOnline() const { return true; }

    // Whole-set writes (a file load) take longest.
    bool WaitIdle() {
        return QTest::qWaitFor([this] { return session.Idle(); }, 20000);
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
    std::unique_ptr<ui::Editor> editor;
    ui::TForm1* window = nullptr;
    ui::ChangeDispatch* dispatch = nullptr;
};

// A processor with its panel lock on (panel password 1234, the simulator's default).
class LockedE2e : public EditorE2e {
protected:
    void Prepare(sim::SimState& state) override { state.SetValue(30, 4, 1); }
};

} // namespace dq5::test
