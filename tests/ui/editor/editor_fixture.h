#pragma once
// The editor window with the real dispatch over an online session whose frames
// are recorded and acknowledged one by one.

#include "sonavel/link/link_input.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/editor/build_editor.h"
#include "sonavel/ui/editor/change_dispatch.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window.h"
#include "tests/common/fake_wire.h"
#include "tests/common/scratch_window.h"
#include "tests/common/session_access.h"
#include "tests/link/feed_unit.h"
#include "tests/link/link_fakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dq5::test {

// A frame as the recording transport lists it: "module/slot=value".
inline std::string At(int module, int slot, int value) {
    return std::to_string(module) + "/" + std::to_string(slot) + "=" + std::to_string(value);
}

class EditorFixture {
public:
    // `audio` is the analyser's input the window opens at creation (none when empty);
    // `prepare` sees the program folder before the editor is built (files at start);
    // `adjust` changes the window's set-up (service codes, for one).
    explicit EditorFixture(std::function<std::unique_ptr<AudioSource>()> audio = {},
                           const std::function<void(const QString&)>& prepare = {},
                           const std::function<void(ui::WindowSetup&)>& adjust = {}) {
        if (prepare) {
            prepare(dir.path());
        }
        WireToFakes(session, driver, wire, CommType::Serial);
        ui::WindowSetup setup = ScratchWindowSetup(dir.path());
        setup.AudioInput = std::move(audio);
        if (adjust) {
            adjust(setup);
        }
        editor = ui::BuildEditor(session, setup);
        window = &editor->Main();
        dispatch = &editor->Dispatch();
        window->show();
    }

    // Answers everything written until nothing more is asked for.
    void Pump() {
        LinkInput& l = session.Input();
        for (int round = 0; round < 2000; ++round) {
            auto written = wire.writes;
            wire.Clear();
            for (auto& f : written) {
                frames.push_back(Describe(f));
                const auto r = Reply(f, false);
                if (!r.empty()) {
                    FeedUnit(l, CommType::Serial, r);
                }
            }
            if (driver.timer1) {
                l.Timer1Timer();
            }
            if (driver.timer2) {
                l.Timer2Timer();
            }
            l.HoldTimerTimer();
            if (written.empty() && wire.writes.empty() && session.Idle()) {
                return;
            }
        }
    }

    void GoOnline() {
        session.Link();
        Pump();
        ASSERT_TRUE(session.Online());
        frames.clear();
    }

    // The value writes sent since the last call, as "module/slot=value".
    std::vector<std::string> Sent() {
        Pump();
        std::vector<std::string> out;
        for (const std::string& f : frames) {
            unsigned mode = 0;
            unsigned addr = 0;
            int value = 0;
            if (std::sscanf(f.c_str(), "S %u %u %d", &mode, &addr, &value) == 3 && mode == 183) {
                out.push_back(std::to_string(addr / 256) + "/" + std::to_string(addr % 256) + "=" +
                              std::to_string(value));
            }
        }
        frames.clear();
        return out;
    }

    // A control of the main window or of one of its floating panels.
    template <class T> T* Find(const char* name) const {
        const QString n = QString::fromLatin1(name);
        if (T* w = window->findChild<T*>(n)) {
            return w;
        }
        for (QWidget* p : window->Panels()) {
            if (T* w = p != nullptr ? p->findChild<T*>(n) : nullptr) {
                return w;
            }
        }
        return nullptr;
    }
    // Navigation button by tag (0 music, 2 mic, 4 effect, 5 main, ...).
    void Navigate(int tag) {
        const auto& t = window->Tables();
        window->FormMusTabBtnClick(
            window->Widget(t.NavigationButtons[static_cast<std::size_t>(tag)]));
    }

    ParameterStore& Store() { return SessionTestAccess::Store(session); }
    // Changes the session's selection (which modules the shared pages stand for).
    template <class F> void Select(F change) { SessionTestAccess::Select(session, change); }

    QTemporaryDir dir;
    EditorSession session;
    FakeDriver driver;
    RecordingTransport wire;
    std::unique_ptr<ui::Editor> editor;
    ui::TForm1* window = nullptr;
    ui::ChangeDispatch* dispatch = nullptr;
    std::vector<std::string> frames;
};

} // namespace dq5::test
