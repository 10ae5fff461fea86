// Controls as a user meets them: the filter and preset lists, values the processor
// reports by itself, value edits, the music input gain, the AUX band gains, the
// recording mutes and the message about changes a dropped link did not deliver.
#include "editor_fixture.h"

#include "sonavel/eq/filter_response.h"
#include "sonavel/model/scales.h"
#include "sonavel/ui/pages/page_kit.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

using ui::BitmapButton;
using ui::DropList;
using ui::EditBox;
using ui::Slider;
using ui::ValuePane;

using Frames = std::vector<std::string>;

// Same start as the dispatch tests: online, page 0, frames drained; Feed hands raw bytes to the
// session's input as a serial unit.
class EditorControlsTest : public ::testing::Test, public EditorFixture {
protected:
    void SetUp() override {
        GoOnline();
        Navigate(0);
        Sent();
    }
    void Feed(const std::vector<std::uint8_t>& unit) {
        FeedUnit(session.Input(), CommType::Serial, unit);
    }
};

TEST_F(EditorControlsTest, FilterTypeBoxesNameTheTypesTheCurveDraws) {
    const auto& t = window->Tables();
    int boxes = 0;
    // Walks every control in the tables and checks only those whose role is a filter type.
    for (std::size_t i = 0; i < t.Controls().size(); ++i) {
        if (t.Control(static_cast<int>(i)).Role != ControlRole::FilterType) {
            continue;
        }
        auto* box = qobject_cast<DropList*>(window->Widget(static_cast<int>(i)));
        ASSERT_NE(box, nullptr) << t.Control(static_cast<int>(i)).Name;
        // Each such control must be a list holding every filter type name, in order.
        ASSERT_EQ(box->count(), FilterTypeCount);
        for (int k = 0; k < FilterTypeCount; ++k) {
            EXPECT_EQ(box->itemText(k).toStdString(),
                      std::string(FilterTypeNames[static_cast<std::size_t>(k)]));
        }
        ++boxes;
    }
    // 13 controls with that role are expected in the tables.
    EXPECT_EQ(boxes, 13);
    auto* hp = Find<DropList>("MusHPTypeBox");
    EXPECT_EQ(hp->itemText(4), "12dB Link-Riley");
    // Item texts are compared exactly, trailing space included.
    EXPECT_EQ(hp->itemText(1), "6dB 1st ");
    hp->SetItemIndex(8);
    EXPECT_EQ(hp->currentText(), "24dB Butterworth");
    // Picking item 8 sends the index itself to 0/4.
    EXPECT_EQ(Sent(), Frames{At(0, 4, 8)});
}

TEST_F(EditorControlsTest, PresetBoxesHoldNoBandModesAndPickingSendsNothing) {
    for (const char* name : {"SysModeBox", "SysMode2Box"}) {
        auto* box = Find<DropList>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->findText("PEQ"), -1) << name;
        // Items are added by hand, so the index changes have something to pick; neither box sends
        // anything.
        box->addItems({"1-Stage", "2-Bar"});
        box->SetItemIndex(1);
        box->SetItemIndex(0);
        EXPECT_EQ(Sent(), Frames{}) << name;
    }
}

TEST_F(EditorControlsTest, PitchFromTheProcessorShowsAtOnceAndIsNotSentBack) {
    std::vector<std::uint8_t> status(11, 0);
    status[10] = 9; // the pitch, at byte 16 of the frame
    // A status frame from the processor moves the slider, the pane and the UI mirror of slot 3 at
    // once, and nothing is echoed back.
    Feed(Frame(48, 0, status));
    auto* pane = Find<ValuePane>("MusPitchPane");
    auto* bar = Find<Slider>("MusPitchBar");
    EXPECT_EQ(bar->Position(), 9);
    EXPECT_EQ(pane->Caption().toStdString(), FormatValue(Scale::Pitch, 9).Text);
    EXPECT_EQ(Store().UiValue(MakeAddr(0, 3)), 9);
    EXPECT_EQ(Sent(), Frames{});
}

TEST_F(EditorControlsTest, DeviceNumberShowsUnderTheLinkLabel) {
    Feed(Frame(30, 64, {0x12, 0x34, 0xAB, 0xCD}));
    auto* label = Find<QLabel>("DeviceIDLabel");
    ASSERT_NE(label, nullptr);
    // The label is compared with what the session reports, not with the bytes fed in.
    EXPECT_EQ(label->text(), session.DeviceNumber().c_str());
    EXPECT_FALSE(label->text().isEmpty());
}

TEST_F(EditorControlsTest, ClickIntoAValueEditSelectsItSoTypingReplacesIt) {
    auto* edit = Find<EditBox>("MusFreEdit1");
    const QString before = edit->text();
    ASSERT_FALSE(before.isEmpty());
    QApplication::setActiveWindow(window);
    // Clicking near the right edge, away from the start, still selects the whole text, so typing
    // replaces it.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
    EXPECT_EQ(edit->selectedText(), edit->text());
    QTest::keyClicks(edit, "1000");
    EXPECT_EQ(edit->text(), "1000");
    QTest::keyClick(edit, Qt::Key_Return);
    const Frames sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The sent value is what ParseValue gives for the typed 1000 on the band frequency scale.
    EXPECT_EQ(sent[0], At(0, 11, ParseValue(Scale::BandFreq, 1000)));
}

TEST_F(EditorControlsTest, MusicInputGainSendsAndShowsItsValue) {
    auto* bar = Find<Slider>("MusGain1Bar");
    auto* edit = Find<EditBox>("MusGain1Edit");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(edit, nullptr);
    // Picks a value that differs from the current one, so exactly one frame must follow.
    bar->SetPosition(bar->Position() == 10 ? 11 : 10);
    const int v = bar->Position();
    EXPECT_EQ(Sent(), Frames{At(0, 0, v)});
    EXPECT_EQ(edit->text().toStdString(), FormatValue(Scale::InputGain, v).Text);
}

TEST_F(EditorControlsTest, AuxBandGainsWorkOnBothSubPages) {
    const ModuleAddr gain = MakeAddr(21, EqSlot(21, 0, 2));
    Store().SetDeviceValue(gain, 170);
    Store().SetUiValue(gain, 170);
    // The menu route shows the limits page (tag 11).
    window->findChild<QAction*>("AuxiliaryBtn")->trigger();
    auto* inner = Find<QTabWidget>("AuxPageCtrol");
    ASSERT_EQ(inner->currentIndex(), 1);
    auto* strip = Find<EditBox>("AUXMUSGainEdit1");
    auto* second = Find<EditBox>("AUXMUS2GainEdit1");
    const std::string shown = FormatValue(Scale::BandGain, 170).Text;
    EXPECT_EQ(strip->text().toStdString(), shown);
    EXPECT_EQ(second->text().toStdString(), shown);
    // A click on the strip's edit takes it, and a step is sent and shown on both.
    QApplication::setActiveWindow(window);
    QTest::mouseClick(strip, Qt::LeftButton);
    QTest::keyClick(strip, Qt::Key_Up);
    const Frames sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The prefix shows the gain goes to module 21, slot 3; the second edit shows the same text
    // after the step.
    EXPECT_EQ(sent[0].substr(0, 5), "21/3=");
    EXPECT_EQ(second->text(), strip->text());
    // Choosing the inner tab by hand rebinds the gains to the edits it shows.
    const auto& t = window->Tables();
    inner->setCurrentIndex(0);
    // Switching the inner tab by hand moves the gain's bound widget to the edit that tab shows.
    EXPECT_EQ(window->Widget(t.ControlAt(gain)), strip);
    inner->setCurrentIndex(1);
    EXPECT_EQ(window->Widget(t.ControlAt(gain)), second);
}

TEST_F(EditorControlsTest, RecordingMutesToggleLikeThePhaseButtons) {
    Navigate(10);
    Sent();
    for (int slot : {10, 11}) {
        auto* mute = qobject_cast<BitmapButton*>(window->ControlAt(MakeAddr(20, slot)));
        ASSERT_NE(mute, nullptr) << slot;
        Store().SetDeviceValue(MakeAddr(20, slot), 1);
        // The refresh draws the mute down from device value 1 before the clicks toggle it.
        dispatch->RefreshPage(20);
        EXPECT_TRUE(mute->Down()) << slot;
        mute->click();
        EXPECT_FALSE(mute->Down()) << slot;
        mute->click();
        EXPECT_TRUE(mute->Down()) << slot;
        // Two clicks send 0 and then 1, in that order, for each of the two slots.
        EXPECT_EQ(Sent(), (Frames{At(20, slot, 0), At(20, slot, 1)})) << slot;
    }
}

TEST_F(EditorControlsTest, ChangesADroppedLinkDidNotDeliverAreCounted) {
    auto* bar = Find<Slider>("MusEQGainBar1");
    bar->SetPosition(130); // goes out, never answered
    bar->SetPosition(131); // waits behind it
    Find<Slider>("MusEQGainBar2")->SetPosition(90);
    wire.Clear();
    session.Unlink();
    auto* box = window->findChild<QMessageBox*>("SessionMessageBox");
    ASSERT_NE(box, nullptr);
    // The count covers all three changes: the frame never answered, the one queued behind it and
    // the second band's change.
    EXPECT_TRUE(box->text().contains("3")) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("设备")) << box->text().toStdString();
    box->close();
    // Nothing is left to be resent.
    EXPECT_TRUE(SessionTestAccess::Lifecycle(session).Send().Queue().Empty());
}

} // namespace
} // namespace dq5::test
