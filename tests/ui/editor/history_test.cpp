// Undo, redo and the A/B comparison through the editor's real widgets: slider and
// point drags, the keys, the toolbar buttons and the curve's second line.
#include "editor_fixture.h"

#include "sonavel/eq/eq_curve_editor.h"
#include "sonavel/files/file_format.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/style.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace dq5::test {
namespace {

using ui::EditBox;
using ui::Slider;
using Frames = std::vector<std::string>;

class HistoryTest : public ::testing::Test, public EditorFixture {
protected:
    void SetUp() override {
        GoOnline();
        Navigate(0);
        Sent();
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers mods) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                                 : static_cast<QWidget*>(window);
        QTest::keyClick(target, key, mods);
    }
    EqCurveEditor& Curve() { return window->View()->Editor(); }
    QToolButton* Button(const char* name) { return Find<QToolButton>(name); }
    // The window's tick has given the button this tooltip (the bound only guards a hang).
    bool ShowsTip(const char* name, const QString& tip) {
        QToolButton* b = Button(name);
        const bool shown = QTest::qWaitFor([&] { return b->toolTip() == tip; }, 2000);
        if (!shown) {
            ADD_FAILURE() << name << " shows " << b->toolTip().toStdString();
        }
        return shown;
    }
    // Clicks a title strip button once the window's tick has enabled it.
    void Click(const char* name) {
        QToolButton* b = Button(name);
        ASSERT_TRUE(QTest::qWaitFor([b] { return b->isEnabled(); }, 2000)) << name;
        b->click();
    }
    // Drags a slider as the mouse does: pressed, moved through `positions`, released.
    static void Drag(Slider* bar, const std::vector<int>& positions) {
        bar->setSliderDown(true);
        for (const int p : positions) {
            bar->setSliderPosition(p);
        }
        bar->setSliderDown(false);
    }
    int Device(int module, int slot) { return Store().DeviceValue(MakeAddr(module, slot)); }
};

// A slider drag over 40 positions is one step: Ctrl+Z sends the value from before
// the press once and moves the slider back; Ctrl+Shift+Z and Ctrl+Y redo it.
TEST_F(HistoryTest, SliderDragUndoesInOneStep) {
    auto* bar = Find<Slider>("MusEQGainBar1");
    ASSERT_NE(bar, nullptr);
    const int before = bar->Position();
    std::vector<int> positions;
    for (int i = 1; i <= 40; ++i) {
        positions.push_back(before + 2 * i);
    }
    Drag(bar, positions);
    const Frames dragged = Sent();
    ASSERT_FALSE(dragged.empty());
    EXPECT_EQ(dragged.back(), At(0, 12, before + 80));
    EXPECT_EQ(editor->Core().History().UndoSteps(), 1);

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Sent(), Frames{At(0, 12, before)});
    EXPECT_EQ(bar->Position(), before);
    EXPECT_EQ(Find<EditBox>("MusGainEdit1")->text(),
              QString::fromStdString(FormatValue(Scale::BandGain, before).Text));

    for (const auto& [key, mods] :
         {std::pair{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
          std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        Key(key, mods);
        EXPECT_EQ(Sent(), Frames{At(0, 12, before + 80)}) << "redo reproduces the last frame";
        EXPECT_EQ(bar->Position(), before + 80);
        Key(Qt::Key_Z, Qt::ControlModifier);
        Sent();
    }
}

// A point drag on the curve moves frequency and gain; one undo restores both.
TEST_F(HistoryTest, PointDragUndoesFrequencyAndGainTogether) {
    Store().SetDeviceValue(MakeAddr(0, 9), 0); // EQ through off: the points move
    dispatch->RefreshPage(0);
    const int freq = Device(0, 11);
    const int gain = Device(0, 12);
    Curve().EP1MouseDown(0, MouseButton::Left, 8, 8);
    for (int i = 1; i <= 12; ++i) {
        Curve().EP1MouseMove(0, 8 + 6, 8 - 3);
    }
    Curve().EP1MouseUp(0, MouseButton::Left);
    Sent();
    ASSERT_NE(Device(0, 11), freq);
    ASSERT_NE(Device(0, 12), gain);
    ASSERT_EQ(editor->Core().History().UndoSteps(), 1);
    EXPECT_EQ(editor->Core().History().NextUndo()->Kind, GestureKind::PointDrag);
    const int movedFreq = Device(0, 11);
    const int movedGain = Device(0, 12);

    Click("UndoBtn");
    Frames undone = Sent();
    std::sort(undone.begin(), undone.end());
    EXPECT_EQ(undone, (Frames{At(0, 11, freq), At(0, 12, gain)}));
    EXPECT_EQ(Find<Slider>("MusEQGainBar1")->Position(), gain);

    Click("RedoBtn");
    Frames redone = Sent();
    std::sort(redone.begin(), redone.end());
    EXPECT_EQ(redone, (Frames{At(0, 11, movedFreq), At(0, 12, movedGain)}));
}

// Ctrl+Z in an edit whose typing is not committed undoes the typing only; once Enter
// commits it, Ctrl+Z undoes the committed value.
TEST_F(HistoryTest, CtrlZInAnEditUndoesTypingUntilCommitted) {
    auto* gain = Find<EditBox>("MusGainEdit1");
    const int before = Device(0, 12);
    gain->setFocus();
    QTest::mouseClick(gain, Qt::LeftButton);
    const QString shown = gain->text();
    QTest::keyClicks(gain, "3");
    ASSERT_TRUE(gain->isModified());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(gain->text(), shown + "3");

    gain->selectAll();
    QTest::keyClicks(gain, "3");
    QTest::keyClick(gain, Qt::Key_Return);
    EXPECT_EQ(Sent(), Frames{At(0, 12, 135)});
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Sent(), Frames{At(0, 12, before)});
}

// Undo after a file load writes every slot the file changed back, with the link's
// bulk write; a preset recall then clears the history.
TEST_F(HistoryTest, FileLoadUndoesAndARecallClears) {
    const MirrorTable before = Store().DeviceMirror();
    for (int s = 10; s < 85; ++s) {
        Store().SetDeviceValue(MakeAddr(0, s), before[0][s] + 1);
    }
    for (int m : {3, 4}) {
        for (int s = 0; s < 115; ++s) {
            Store().SetDeviceValue(MakeAddr(m, s), before[m][s] + 2);
        }
    }
    for (int s = 0; s < 70; ++s) {
        Store().SetDeviceValue(MakeAddr(8, s), before[8][s] + 3);
    }
    const auto path = std::filesystem::path(dir.path().toStdString()) / "set.Nddt";
    LineBuffer buffer;
    ASSERT_TRUE(session.SaveFile(FileKind::Param, path, buffer).Ok());
    for (int m : {0, 3, 4, 8}) {
        for (int s = 0; s < SlotRoom; ++s) {
            Store().SetDeviceValue(MakeAddr(m, s), before[m][s]);
        }
    }
    editor->Core().Do(intent::BeginGesture{GestureKind::FileLoad});
    ASSERT_TRUE(session.LoadFile(FileKind::Param, path, buffer).Ok());
    editor->Core().Do(intent::EndGesture{});
    Sent();
    ASSERT_EQ(Device(3, 20), before[3][20] + 2);
    window->Translate(ui::English);
    EXPECT_TRUE(ShowsTip("UndoBtn", "Undo: file load (375 values)"));

    Key(Qt::Key_Z, Qt::ControlModifier);
    for (const std::string& f : Sent()) {
        EXPECT_GE(std::stoi(f), 26) << "a value of the load went through the queue: " << f;
    }
    for (int m : {0, 3, 4, 8}) {
        for (int s = 0; s < SlotRoom; ++s) {
            if (m == 0 && s == 3) {
                continue; // the pitch: the fake processor's status frames report 0
            }
            EXPECT_EQ(Device(m, s), before[m][s]) << m << "/" << s;
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Button("RedoBtn")->isEnabled(); }, 2000));

    session.RecallPreset(PresetList::A, 1);
    Sent();
    EXPECT_FALSE(editor->Core().History().CanRedo());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Button("UndoBtn")->isEnabled(); }, 2000));
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Sent().empty());
}

// The buttons' tooltips say what the next step does, in the interface language.
TEST_F(HistoryTest, TooltipsDescribeTheStepInBothLanguages) {
    Find<Slider>("MusEQGainBar1")->SetPosition(110); // -2.0dB
    Sent();
    const struct {
        int Language;
        const char* Undo;
        const char* Redo;
    } cases[] = {
        {ui::English, "Undo: MUSIC band 1 gain -2.0dB", "Nothing to redo"},
        {ui::Chinese, "撤销：音乐 第1段 增益 -2.0dB", "无可重做"},
    };
    for (const auto& c : cases) {
        window->Translate(c.Language);
        EXPECT_TRUE(ShowsTip("UndoBtn", QString::fromUtf8(c.Undo)));
        EXPECT_TRUE(ShowsTip("RedoBtn", QString::fromUtf8(c.Redo)));
    }
}

// A/B on the microphone page: the switch sends only the slots that differ, the curve
// shows the other slot faintly, and leaving the page ends the comparison.
TEST_F(HistoryTest, AbSwitchSendsOnlyDifferencesAndDrawsTheOtherCurve) {
    Navigate(2);
    Store().SetDeviceValue(MakeAddr(3, EqSlot(3, 4, 0)), 1); // band 5 a peak: it shapes the curve
    dispatch->RefreshPage(3);
    Sent();
    Click("AbBtn"); // A kept, B shown (the same)
    EXPECT_TRUE(Sent().empty());
    const int gain = Device(3, EqSlot(3, 4, 2));
    Find<Slider>("MicEQGainBar5")->SetPosition(gain - 30);
    Sent();
    const std::vector<QPointF> same = Curve().Ghost();
    ASSERT_FALSE(same.empty()) << "the other slot is drawn while comparing";

    Click("AbBtn"); // back to A
    EXPECT_EQ(Sent(), Frames{At(3, EqSlot(3, 4, 2), gain)});
    EXPECT_EQ(Find<Slider>("MicEQGainBar5")->Position(), gain);
    EXPECT_NE(Curve().Ghost(), same) << "now B is the other slot";
    Click("AbBtn"); // B again
    EXPECT_EQ(Sent(), Frames{At(3, EqSlot(3, 4, 2), gain - 30)});

    Navigate(0);
    EXPECT_FALSE(editor->Core().Ab().On());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Curve().Ghost().empty(); }, 2000));
    EXPECT_EQ(Device(3, EqSlot(3, 4, 2)), gain - 30) << "ended with the channel as shown";
}

// Pictures of the title strip's undo, redo and A/B buttons and of the curve with the
// other slot's line, both languages (scripts/screenshots runs this).
struct DarkStyleFirst {
    DarkStyleFirst() { ui::ApplyDarkStyle(*qApp); }
};
class HistoryPictures : public ::testing::Test, public DarkStyleFirst, public EditorFixture {
protected:
    void SetUp() override { GoOnline(); }
};

TEST_F(HistoryPictures, DISABLED_Screenshots) {
    const QString out = qEnvironmentVariable("DQ5_SHOT_DIR", QDir::tempPath());
    window->resize(1258, 863);
    Navigate(0);
    // A flat music channel with open filters and its EQ on.
    for (const auto& [slot, value] :
         {std::pair{4, 0}, std::pair{5, 0}, std::pair{6, 0}, std::pair{7, 360}, std::pair{9, 0}}) {
        Store().SetDeviceValue(MakeAddr(0, slot), value);
    }
    dispatch->ResetEq(0);
    Pump();
    editor->Core().Do(intent::AbSwitch{});
    for (const auto& [bar, pos] : {std::pair{"MusEQGainBar3", 170}, std::pair{"MusEQGainBar7", 60},
                                   std::pair{"MusEQGainBar11", 150}}) {
        Find<Slider>(bar)->SetPosition(pos);
    }
    Pump();
    window->RunAb(ui::TForm1::AbAction::Switch);
    Pump();
    for (int lang : {ui::Chinese, ui::English}) {
        window->Translate(lang);
        QTest::qWait(40);
        const QString l = lang == ui::Chinese ? "zh" : "en";
        EXPECT_TRUE(window->grab().save(QString("%1/history_window_%2.png").arg(out, l)));
        QWidget* strip = window->findChild<QWidget*>("TitleStrip");
        EXPECT_TRUE(strip->grab().save(QString("%1/history_toolbar_%2.png").arg(out, l)));
        EXPECT_TRUE(window->View()->grab().save(QString("%1/history_curve_%2.png").arg(out, l)));
    }
}

} // namespace
} // namespace dq5::test
