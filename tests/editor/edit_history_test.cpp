// Tests of the editor core's undo, redo and A/B comparison over a fake processor.
#include "sonavel/editor/editor_core.h"

#include "sonavel/files/file_format.h"
#include "sonavel/link/send_path.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "tests/common/fake_processor_session.h"
#include "tests/common/session_access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace dq5 {
namespace {

// The core over an online session; Sent() drains the link and lists the single
// value writes as "module/slot=value" and the bulk units separately.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        p.GoOnline();
        Drain();
        bulkUnits = 0;
    }

    void Drain() {
        LinkInput& l = p.session.Input();
        for (int round = 0; round < 4000; ++round) {
            auto written = p.wire.writes;
            p.wire.Clear();
            for (auto& f : written) {
                const std::string d = test::Describe(f);
                unsigned mode = 0;
                unsigned addr = 0;
                int value = 0;
                if (d[0] == 'P') {
                    ++bulkUnits;
                } else if (std::sscanf(d.c_str(), "S %u %u %d", &mode, &addr, &value) == 3 &&
                           mode == 183) {
                    frames.push_back(std::to_string(addr / 256) + "/" + std::to_string(addr % 256) +
                                     "=" + std::to_string(value));
                }
                if (!p.silent) {
                    const auto r = test::Reply(f, false);
                    if (!r.empty()) {
                        test::FeedUnit(l, CommType::Serial, r);
                    }
                }
            }
            if (p.driver.timer2) {
                l.Timer2Timer();
            }
            l.HoldTimerTimer();
            if (written.empty() && p.wire.writes.empty() && p.session.Idle()) {
                return;
            }
        }
    }

    std::vector<std::string> Sent() {
        Drain();
        auto out = frames;
        frames.clear();
        return out;
    }

    static std::string At(int module, int slot, int value) {
        return std::to_string(module) + "/" + std::to_string(slot) + "=" + std::to_string(value);
    }

    int Device(int module, int slot) const {
        return p.session.Store().DeviceValue(MakeAddr(module, slot));
    }

    test::FakeProcessorSession p;
    EditorCore core{p.session};
    std::vector<std::string> frames;
    int bulkUnits = 0;
};

// A drag over many positions is one step: undo sends the value from before the
// press once, redo the last one once.
TEST_F(HistoryTest, AGestureUndoesInOneStepAndRedoesIt) {
    const ModuleAddr gain = MakeAddr(0, 12);
    const int first = Device(0, 12);
    core.Do(intent::SetValue{gain, 120});
    Sent();
    core.Do(intent::BeginGesture{GestureKind::SliderDrag});
    for (int v = 121; v <= 160; ++v) {
        core.Do(intent::SetValue{gain, v});
    }
    core.Do(intent::EndGesture{});
    Sent();
    ASSERT_EQ(core.History().UndoSteps(), 2);
    const StepSubject* s = core.History().NextUndo();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind, GestureKind::SliderDrag);
    EXPECT_EQ(s->EditorAddr, gain);
    EXPECT_EQ(s->Value, 160);

    EXPECT_EQ(core.Do(intent::Undo{}), Outcome::Sent);
    EXPECT_EQ(Sent(), std::vector<std::string>{At(0, 12, 120)});
    EXPECT_EQ(Device(0, 12), 120);
    EXPECT_EQ(core.Do(intent::Redo{}), Outcome::Sent);
    EXPECT_EQ(Sent(), std::vector<std::string>{At(0, 12, 160)});
    EXPECT_EQ(core.Do(intent::Redo{}), Outcome::Nothing);

    // Back to before the first value, then nothing more to undo.
    core.Do(intent::Undo{});
    core.Do(intent::Undo{});
    EXPECT_EQ(core.Do(intent::Undo{}), Outcome::Nothing);
    EXPECT_EQ(Sent(), (std::vector<std::string>{At(0, 12, 120), At(0, 12, first)}));
    // A new step forgets what was undone.
    core.Do(intent::SetValue{gain, 99});
    EXPECT_FALSE(core.History().CanRedo());
}

// The step keeps the processor's address: undone after the page moved to the other
// microphone, it still writes the microphone the change went to.
TEST_F(HistoryTest, UndoWritesWhereTheChangeWentAfterASelectionChange) {
    SessionTestAccess::Select(p.session, [](Selection& s) { s.MicSelect = 4; });
    const int first = Device(4, 20);
    core.Do(intent::SetValue{MakeAddr(3, 20), 77});
    EXPECT_EQ(Sent(), std::vector<std::string>{At(4, 20, 77)});
    SessionTestAccess::Select(p.session, [](Selection& s) { s.MicSelect = 3; });
    core.Do(intent::Undo{});
    EXPECT_EQ(Sent(), std::vector<std::string>{At(4, 20, first)});
}

// Reset and copy come back as the old values of the slots they changed, never as a
// replay of the processor's reset command.
TEST_F(HistoryTest, ResetAndCopyAreUndoneByTheirOldValues) {
    core.Do(intent::SetValue{MakeAddr(0, 12), 150});
    core.Do(intent::SetValue{MakeAddr(0, 20), 3});
    Sent();
    core.Do(intent::ResetEq{0});
    Sent();
    EXPECT_EQ(Device(0, 12), 120);
    const int resetChanges = core.History().NextUndo()->Changes;
    EXPECT_EQ(core.History().NextUndo()->Kind, GestureKind::ResetEq);
    core.Do(intent::Undo{});
    const auto undone = Sent();
    EXPECT_EQ(static_cast<int>(undone.size()), resetChanges);
    for (const std::string& f : undone) {
        EXPECT_EQ(f.rfind("0/", 0), 0U) << f; // module 0 only: no 26/x command
    }
    EXPECT_EQ(Device(0, 12), 150);
    EXPECT_EQ(Device(0, 20), 3);

    // The microphone copy changes module 4 in the mirror only; undo sends the old
    // values of the slots it changed.
    const MirrorTable before = p.session.Store().DeviceMirror();
    core.Do(intent::CopyChannel{3, 2});
    EXPECT_EQ(Device(4, 17), Device(3, 17));
    EXPECT_TRUE(Sent().empty());
    const int copied = core.History().NextUndo()->Changes;
    core.Do(intent::Undo{});
    const auto back = Sent();
    EXPECT_EQ(static_cast<int>(back.size()), copied);
    for (const std::string& f : back) {
        EXPECT_EQ(f.rfind("4/", 0), 0U) << f;
    }
    EXPECT_EQ(p.session.Store().DeviceMirror()[4], before[4]);
}

// A file load is one step; its hundreds of values go back as the link's bulk write,
// not through the queue.
TEST_F(HistoryTest, AFileLoadIsUndoneAsABulkWrite) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("dq5_history_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "set.Nddt";
    ParameterStore& store = SessionTestAccess::Store(p.session);
    const MirrorTable before = store.DeviceMirror();
    for (int m = 0; m <= 21; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            store.SetDeviceValue(MakeAddr(m, s), before[m][s] + 1);
        }
    }
    LineBuffer buffer;
    ASSERT_TRUE(p.session.SaveFile(FileKind::Param, path, buffer).Ok());
    for (int m = 0; m <= 21; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            store.SetDeviceValue(MakeAddr(m, s), before[m][s]);
        }
    }

    core.Do(intent::BeginGesture{GestureKind::FileLoad});
    ASSERT_TRUE(p.session.LoadFile(FileKind::Param, path, buffer).Ok());
    core.Do(intent::EndGesture{});
    EXPECT_EQ(core.Do(intent::Undo{}), Outcome::Nothing) << "not while the load is written";
    Sent();
    ASSERT_EQ(core.History().UndoSteps(), 1);
    EXPECT_GT(core.History().NextUndo()->Changes, EditorSession::ComfortableQueue);

    bulkUnits = 0;
    core.Do(intent::Undo{});
    for (const std::string& f : Sent()) {
        EXPECT_GE(std::stoi(f), 26) << "a value of the step went through the queue: " << f;
    }
    EXPECT_GT(bulkUnits, 0);
    for (int m = 0; m <= 21; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            if (m == 0 && s == 3) {
                continue; // the pitch: the fake processor's status frames report 0
            }
            EXPECT_EQ(Device(m, s), before[m][s]) << m << "/" << s;
        }
    }
    EXPECT_TRUE(p.session.Online());
    std::filesystem::remove_all(dir);
}

// What replaces the processor's state from outside clears the history; the
// system module and the processor's own values are never part of it.
TEST_F(HistoryTest, RecallAndLinkLossClearTheHistory) {
    core.Do(intent::SetValue{MakeAddr(0, 12), 130});
    Sent();
    p.session.RecallPreset(PresetList::A, 3);
    Sent();
    EXPECT_FALSE(core.History().CanUndo());

    core.Do(intent::SetValue{MakeAddr(0, 12), 131});
    core.Do(intent::SetValue{MakeAddr(30, 3), 1}); // system switch: not recorded
    EXPECT_EQ(core.History().UndoSteps(), 1);
    Sent();
    p.silent = true;
    for (int i = 0; i < 2000 && p.session.Online(); ++i) {
        p.session.Input().HoldTimerTimer();
    }
    ASSERT_FALSE(p.session.Online());
    EXPECT_FALSE(core.History().CanUndo());
}

// The pitch the processor reports during a gesture is not the user's change.
TEST_F(HistoryTest, ProcessorReportedPitchIsNotRecorded) {
    SessionTestAccess::Store(p.session).SetDeviceValue(MakeAddr(0, 3), 5);
    core.Do(intent::BeginGesture{GestureKind::SliderDrag});
    for (int i = 0; i < 3 * TicksPerSecond; ++i) { // status polls answered: pitch 0
        p.session.Input().HoldTimerTimer();
        Drain();
    }
    ASSERT_EQ(Device(0, 3), 0);
    core.Do(intent::EndGesture{});
    EXPECT_FALSE(core.History().CanUndo());
}

TEST_F(HistoryTest, KeepsAtMostFiveHundredSteps) {
    for (int v = 1; v <= EditHistory::MaxSteps + 20; ++v) {
        core.Do(intent::SetValue{MakeAddr(0, 12), v});
    }
    EXPECT_EQ(core.History().UndoSteps(), EditHistory::MaxSteps);
    while (core.Do(intent::Undo{}) == Outcome::Sent) {
    }
    EXPECT_EQ(Device(0, 12), 20);
}

// Large steps are bounded by their values, not only by their count.
TEST_F(HistoryTest, ManyLargeStepsKeepMemoryBounded) {
    ParameterStore& store = SessionTestAccess::Store(p.session);
    const int steps = 30;
    for (int i = 1; i <= steps; ++i) {
        core.Do(intent::BeginGesture{GestureKind::FileLoad});
        for (int m = 0; m <= EditHistory::LastRecordedModule; ++m) {
            for (int s = 0; s < SlotRoom; ++s) {
                store.SetDeviceValue(MakeAddr(m, s), store.DeviceValue(MakeAddr(m, s)) + 1);
            }
        }
        core.Do(intent::EndGesture{});
    }
    const int perStep = (EditHistory::LastRecordedModule + 1) * SlotRoom;
    EXPECT_EQ(core.History().NextUndo()->Changes, perStep);
    EXPECT_EQ(core.History().UndoSteps(), static_cast<int>(EditHistory::MaxChanges) / perStep);
}

// A/B: the first switch keeps the channel as A and shows the same as B; the user's
// tweaks then go into B, and each switch sends only the slots that differ.
TEST_F(HistoryTest, AbSwitchSendsOnlyDifferingSlotsAndReturns) {
    core.ChoosePage(0); // music
    ASSERT_EQ(core.Page.CurrentModule, 0);
    core.Do(intent::SetValue{MakeAddr(0, 12), 140});
    Sent();
    EXPECT_EQ(core.Do(intent::AbSwitch{}), Outcome::Sent);
    EXPECT_TRUE(core.Ab().On());
    EXPECT_EQ(core.Ab().Shown(), AbSlot::B);
    EXPECT_TRUE(Sent().empty());

    core.Do(intent::SetValue{MakeAddr(0, 12), 100}); // B: band 1 gain
    core.Do(intent::SetValue{MakeAddr(0, 5), 200});  // B: high-pass frequency
    core.Do(intent::SetValue{MakeAddr(0, 0), 30});   // input gain: not compared
    Sent();
    const std::size_t steps = core.History().UndoSteps();
    core.Do(intent::AbSwitch{});
    EXPECT_EQ(Sent(), (std::vector<std::string>{At(0, 12, 140), At(0, 5, 5)}));
    EXPECT_EQ(core.Ab().Shown(), AbSlot::A);
    core.Do(intent::AbSwitch{});
    EXPECT_EQ(Sent(), (std::vector<std::string>{At(0, 12, 100), At(0, 5, 200)}));
    EXPECT_EQ(Device(0, 0), 30);
    EXPECT_EQ(static_cast<std::size_t>(core.History().UndoSteps()), steps);

    // The channel copied into the slot not shown: nothing differs any more.
    core.Do(intent::AbCopy{});
    core.Do(intent::AbSwitch{});
    EXPECT_TRUE(Sent().empty());
    // The curve's second line is the other slot laid over the channel.
    EXPECT_EQ(core.Ab().OtherRow(p.session.Store())[12], 100);
}

// The channel pages with a curve compare; the outputs not while automatic mode locks them.
TEST_F(HistoryTest, AbWorksOnTheChannelPages) {
    const struct {
        int NavTag;
        int Manual;
        int Module;
        bool Compares;
    } cases[] = {
        {0, 1, 0, true}, {2, 1, 3, true}, {5, 1, 8, true}, {5, 0, 8, false}, {12, 1, 21, true},
    };
    for (const auto& c : cases) {
        core.ManualMode = c.Manual;
        core.ChoosePage(c.NavTag);
        ASSERT_EQ(core.Page.CurrentModule, c.Module) << c.NavTag;
        EXPECT_EQ(core.Do(intent::AbCopy{}) != Outcome::Nothing, c.Compares) << c.NavTag;
        EXPECT_EQ(core.Ab().On(), c.Compares) << c.NavTag;
        core.Do(intent::AbEnd{});
    }
}

TEST_F(HistoryTest, LeavingThePageOrLosingTheLinkEndsTheComparison) {
    core.ChoosePage(0);
    core.Do(intent::AbSwitch{});
    ASSERT_TRUE(core.Ab().On());
    core.ChoosePage(0); // the same channel again: still compared
    EXPECT_TRUE(core.Ab().On());
    core.ChoosePage(2); // microphone page
    EXPECT_FALSE(core.Ab().On());

    core.Do(intent::AbSwitch{});
    ASSERT_TRUE(core.Ab().On());
    p.silent = true;
    for (int i = 0; i < 2000 && p.session.Online(); ++i) {
        p.session.Input().HoldTimerTimer();
    }
    EXPECT_FALSE(core.Ab().On());
}

} // namespace
} // namespace dq5
