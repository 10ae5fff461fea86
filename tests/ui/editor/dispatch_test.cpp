// The editor's change dispatch driven through the real widgets of the main window,
// against an online session whose frames are recorded.
#include "editor_fixture.h"

#include "sonavel/eq/eq_curve_editor.h"
#include "sonavel/model/scales.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/style.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

using ui::BitmapButton;
using ui::DropList;
using ui::EditBox;
using ui::Slider;
using ui::ValuePane;

using Frames = std::vector<std::string>;

// Each test starts online on page 0 with the frames from going online and navigating already
// drained, so every later Sent() holds only what the test's own actions produced.
class DispatchTest : public ::testing::Test, public EditorFixture {
protected:
    void SetUp() override {
        GoOnline();
        Navigate(0);
        Sent();
    }
};

TEST_F(DispatchTest, MusicBandGainShowsDecibelsMovesItsSliderAndSendsOnce) {
    auto* edit = Find<EditBox>("MusGainEdit1");
    auto* bar = Find<Slider>("MusEQGainBar1");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(bar, nullptr);
    const int slot = EqSlot(0, 0, 2);
    ASSERT_EQ(slot, 12);
    // The value enters through the dispatch as if the edit had taken it; the checks that follow
    // show that one call reaches the edit's text, the paired slider, both store mirrors and
    // exactly one frame.
    dispatch->ApplyValue(edit, 0, false, 180);
    EXPECT_EQ(edit->text(), "12.0dB");
    EXPECT_EQ(bar->Position(), 180);
    EXPECT_EQ(Store().UiValue(MakeAddr(0, 12)), 180);
    // The device mirror already holds 180 after the send, so a refresh right now would find
    // nothing to redraw for this slot.
    EXPECT_EQ(Store().DeviceValue(MakeAddr(0, 12)), 180);
    EXPECT_EQ(Sent(), Frames{At(0, 12, 180)});
}

TEST_F(DispatchTest, GainSliderMoveSendsEachChangedValueOnce) {
    auto* bar = Find<Slider>("MusEQGainBar1");
    // Together with the 180 case, the 30 positions between 150 and 180 span the 6 dB between the
    // two texts.
    bar->SetPosition(150);
    EXPECT_EQ(Find<EditBox>("MusGainEdit1")->text(), "6.0dB");
    bar->SetPosition(150); // no change, no frame
    EXPECT_EQ(Sent(), Frames{At(0, 12, 150)});
}

TEST_F(DispatchTest, ShelfQIsClampedAndGoesToTheShelfAddress) {
    const ModuleAddr mode = MakeAddr(0, EqSlot(0, 0, 0));
    auto* list = Find<DropList>("MusModeBox1");
    ASSERT_NE(list, nullptr);
    list->SetItemIndex(2); // LSEQ: the Q edit now stands for the shelf Q
    // Picking an entry sends its index to the band's mode slot before anything else is done with
    // the Q edit.
    EXPECT_EQ(Sent(), Frames{At(0, SlotOf(mode), 2)});
    auto* q = Find<EditBox>("MusQEdit1");
    dispatch->ApplyValue(q, 0, false, 30);
    // 30 is out of range for the shelf Q, so 24 is sent; the frame goes four slots past the mode
    // slot and not to the slot the edit used before.
    EXPECT_EQ(Sent(), Frames{At(0, SlotOf(mode) + 4, 24)});
    // The UI mirror keeps the clamped 24 as well, not the 30 that was asked for.
    EXPECT_EQ(Store().UiValue(mode + 4), 24);
}

TEST_F(DispatchTest, TypedTextIsCleanedOrRestored) {
    auto* freq = Find<EditBox>("MusFreEdit1");
    QTest::mouseClick(freq, Qt::LeftButton);
    const QString before = freq->text();
    QTest::keyClicks(freq, "1k2"); // "k" never reaches the edit
    freq->selectAll();
    // setText puts the letter in directly, skipping the key filter, so Return has a non-numeric
    // text to clean; the checks expect it to land on the first FreqText entry, which is sent as 0.
    freq->setText("1k2");
    QTest::keyClick(freq, Qt::Key_Return);
    EXPECT_EQ(freq->text().toStdString(), std::string(FreqText[0]) + "Hz");
    EXPECT_EQ(Sent(), Frames{At(0, EqSlot(0, 0, 1), 0)});

    const QString shown = freq->text();
    freq->setText("abc");
    // The flag is raised by hand to mark the text as typed before ApplyTypedText runs, because
    // setText did not go through the keys.
    dispatch->State().EditTyped = true;
    dispatch->ApplyTypedText(0);
    EXPECT_EQ(freq->text(), shown);
    // The unparsable text puts back what was shown before and sends nothing.
    EXPECT_TRUE(Sent().empty());
    (void)before;
}

TEST_F(DispatchTest, KeyedDigitsAreKeptAndOtherKeysDropped) {
    auto* freq = Find<EditBox>("MusFreEdit1");
    QTest::mouseClick(freq, Qt::LeftButton);
    freq->clear();
    QTest::keyClicks(freq, "12a");
    EXPECT_EQ(freq->text(), "12");
    // Nothing for the edit until Enter or leaving it; "a" still steps the music
    // master volume, as the window sees every key first.
    for (const std::string& f : Sent()) {
        // This passes when there are no frames too; it only rules out frames that do not start
        // with the master volume's prefix.
        EXPECT_EQ(f.substr(0, 5), "25/1=") << f;
    }
}

TEST_F(DispatchTest, ClearedEditComesBackOnLeaving) {
    auto* gain = Find<EditBox>("MusGainEdit2");
    QTest::mouseClick(gain, Qt::LeftButton);
    const QString before = gain->text();
    gain->clear();
    // Called directly rather than by moving focus, so the check covers only the dispatch's own
    // restore of an empty edit.
    dispatch->EditExit(gain);
    EXPECT_EQ(gain->text(), before);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DispatchTest, ModeLabelChoosesTheBandMode) {
    const ModuleAddr mode = MakeAddr(0, EqSlot(0, 1, 0));
    // The companion for choice 3 of the second band's mode slot is looked up through the tables;
    // the assert stops the test if that widget is not a Label.
    auto* hs = qobject_cast<ui::Label*>(window->Widget(window->Tables().CompanionAt(mode, 3)));
    ASSERT_NE(hs, nullptr);
    // One click both moves the mode list to 3 and sends 3, with no change made to the list first.
    hs->Click();
    EXPECT_EQ(Find<DropList>("MusModeBox2")->ItemIndex(), 3);
    EXPECT_EQ(Sent(), Frames{At(0, SlotOf(mode), 3)});
}

TEST_F(DispatchTest, ArrowOnFrequencyStepsTheBandGain) {
    auto* freq = Find<EditBox>("MusFreEdit1");
    auto* gain = Find<EditBox>("MusGainEdit1");
    QTest::mouseClick(freq, Qt::LeftButton);
    const int g = Store().UiValue(MakeAddr(0, 12));
    QTest::keyClick(freq, Qt::Key_Up);
    // The Up key on the frequency edit sends a step of one on the gain slot, read beforehand from
    // the UI mirror.
    EXPECT_EQ(Sent(), Frames{At(0, 12, g + 1)});
    // The dispatch's active edit has moved from the frequency edit clicked first to the gain edit
    // it stepped.
    EXPECT_EQ(dispatch->State().ActiveEdit.data(), gain);
}

TEST_F(DispatchTest, RefreshSendsNothing) {
    for (int s = 0; s < SlotCount[0]; ++s) {
        // Cycles 0, 1, 2 across the slots: s = 1 gives 7 % 3 = 1, s = 2 gives 14 % 3 = 2, s = 3
        // gives 21 % 3 = 0.
        Store().SetDeviceValue(MakeAddr(0, s), (s * 7) % 3);
    }
    Store().SetDeviceValue(MakeAddr(0, 12), 170);
    dispatch->RefreshPage(100);
    // A refresh only copies device values into the controls, so none of those writes may produce a
    // frame.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Find<Slider>("MusEQGainBar1")->Position(), 170);
    EXPECT_EQ(Find<EditBox>("MusGainEdit1")->text(), "10.0dB");
}

// A redraw pushes values with the controls' signals blocked: no slider or list
// reports a change the user did not make, and nothing goes to the processor.
TEST_F(DispatchTest, RefreshReachesNoHandlerThroughTheControlsSignals) {
    // Values that differ from what every page shows now.
    for (int m : EditorModules) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            const ModuleAddr a = MakeAddr(m, s);
            // (v + 1) % 3 never equals v: 0, 1 and 2 become 1, 2 and 0, and any larger value maps
            // below itself, so every slot of every module differs before the refresh.
            Store().SetDeviceValue(a, (Store().DeviceValue(a) + 1) % 3);
        }
    }
    // Each spy is stored with its control's object name so that a failing count says which control
    // fired.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
    for (Slider* s : window->findChildren<Slider*>()) {
        spies.emplace_back(s->objectName(), std::make_unique<QSignalSpy>(s, &Slider::Changed));
    }
    for (DropList* l : window->findChildren<DropList*>()) {
        spies.emplace_back(l->objectName(), std::make_unique<QSignalSpy>(l, &DropList::Changed));
    }
    // Each listed page is shown and then redrawn, so controls that live on other pages are pushed
    // values too.
    for (int tag : {0, 2, 4, 5, 6, 9, 11, 12}) {
        Navigate(tag);
        dispatch->RefreshPage(100);
    }
    // A count above zero on any spy means a value push reached a handler through a control's own
    // signal.
    for (const auto& [name, spy] : spies) {
        EXPECT_EQ(spy->count(), 0) << name.toStdString();
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DispatchTest, SubwooferRefreshLimitsTheOutputFrequencySliders) {
    auto* hp = Find<Slider>("MainMusHPFreBar");
    ASSERT_NE(hp, nullptr);
    Select([](Selection& s) { s.OutputSelect = 19; });
    dispatch->RefreshPage(8);
    // Both frequency sliders of the output take the lower maximum after the refresh.
    EXPECT_EQ(hp->maximum(), 142);
    EXPECT_EQ(Find<Slider>("MainMusLPFreBar")->maximum(), 142);
    Select([](Selection& s) { s.OutputSelect = 8; });
    dispatch->RefreshPage(8);
    // Selecting the other output and refreshing raises the limit back, so the limit is reset and
    // not only lowered; narrowing and widening the range sends nothing.
    EXPECT_EQ(hp->maximum(), 360);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DispatchTest, RefreshFollowsThePairLinkOfTheProcessor) {
    Store().SetDeviceValue(89, 1);
    dispatch->RefreshPage(100);
    // The address is given as a bare number here; the refresh copies its device value into the
    // page's pair view.
    EXPECT_EQ(window->Core().Page.MainLRView, 1);
    Store().SetDeviceValue(89, 0);
    dispatch->RefreshPage(100);
    EXPECT_EQ(window->Core().Page.MainLRView, 0);
    window->Core().Page.MainLRView = 2;
    dispatch->RefreshPage(100);
    // A view of 2 is left alone even though the device holds 0; the refresh moved the view from 1
    // to 0 but does not force it down from 2.
    EXPECT_EQ(window->Core().Page.MainLRView, 2);
}

TEST_F(DispatchTest, EqResetOfEchoBResetsModuleSixAndTellsTheProcessor) {
    Select([](Selection& s) { s.EffectSelect = 6; });
    Store().SetDeviceValue(MakeAddr(0, 86), 0); // sing scene
    dispatch->RefreshPage(100);
    // Drains anything the scene refresh produced, so the reset's frames stand alone.
    Sent();
    const ModuleAddr gain = MakeAddr(6, EqSlot(6, 3, 2));
    Store().SetDeviceValue(gain, 7);
    Store().SetUiValue(gain, 7);
    // Both mirrors of the gain are reset to 120 by the dispatch itself, yet the only frame is one
    // to 26/6 and not one per band.
    dispatch->ResetEq(5);
    EXPECT_EQ(Store().DeviceValue(gain), 120);
    EXPECT_EQ(Store().UiValue(gain), 120);
    EXPECT_EQ(Sent(), Frames{At(26, 6, 1)});
}

TEST_F(DispatchTest, EqResetOfTheDanceMainOutputWritesTheDeviceMirrorOnly) {
    Select([](Selection& s) { s.OutputSelect = 11; });
    Store().SetDeviceValue(MakeAddr(0, 86), 1); // dance scene
    dispatch->RefreshPage(100);
    Sent();
    const ModuleAddr gain = MakeAddr(11, EqSlot(11, 0, 2));
    Store().SetDeviceValue(gain, 7);
    // Only the device mirror is seeded and checked here; again one frame to module 26 is all that
    // goes out.
    dispatch->ResetEq(8);
    EXPECT_EQ(Store().DeviceValue(gain), 120);
    EXPECT_EQ(Sent(), Frames{At(26, 9, 1)});
}

TEST_F(DispatchTest, MicPairSendsThenCopiesAndCopiesThenSends) {
    Navigate(2);
    // Page 2 must show module 3, or the pair buttons below would act on another module.
    ASSERT_EQ(window->Core().Page.CurrentModule, 3);
    Sent();
    const ModuleAddr link = MakeAddr(3, 13);
    Store().SetDeviceValue(MakeAddr(3, 20), 55);
    Store().SetDeviceValue(MakeAddr(4, 13), 0);
    // Turning the link on: one frame for module 3, after which module 3's values, slot 20 = 55
    // included, appear in module 4.
    Find<BitmapButton>("SameBtn")->click();
    EXPECT_EQ(Sent(), Frames{At(3, 13, 1)});
    // Sent first, then copied: the partner took the link value too.
    EXPECT_EQ(Store().DeviceValue(MakeAddr(4, 13)), 1);
    EXPECT_EQ(Store().DeviceValue(MakeAddr(4, 20)), 55);
    EXPECT_EQ(window->Core().Page.MicView, 1);

    Find<BitmapButton>("LeftBtn")->click();
    EXPECT_EQ(Sent(), Frames{At(3, 13, 0)});
    // Copied first, then sent: the partner kept the linked value.
    EXPECT_EQ(Store().DeviceValue(link), 0);
    EXPECT_EQ(Store().DeviceValue(MakeAddr(4, 13)), 1);
    // Unlinking also puts the mic view back to 0.
    EXPECT_EQ(window->Core().Page.MicView, 0);
}

TEST_F(DispatchTest, PairButtonsDoNothingOnTheDynamicEqualiser) {
    // The module is set directly without navigating; on module 2 the pair button sends nothing.
    window->Core().Page.CurrentModule = 2;
    Find<BitmapButton>("SameBtn")->click();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DispatchTest, MainCopyKeepsDelayAndLevel) {
    Navigate(5);
    Sent();
    Store().SetDeviceValue(MakeAddr(8, 3), 61);
    Store().SetDeviceValue(MakeAddr(10, 10), 33);
    Store().SetDeviceValue(MakeAddr(10, 11), 44);
    Store().SetDeviceValue(MakeAddr(8, 11), 70);
    // Module 8 is copied onto module 10: slot 3 takes 61, while slots 10 and 11 keep 33 and 44
    // although module 8 holds 70 in slot 11; the copy sends nothing.
    dispatch->CopyChannel(8);
    EXPECT_EQ(Store().DeviceValue(MakeAddr(10, 3)), 61);
    EXPECT_EQ(Store().DeviceValue(MakeAddr(10, 10)), 33);
    EXPECT_EQ(Store().DeviceValue(MakeAddr(10, 11)), 44);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DispatchTest, MuteRemembersTheLevel) {
    Navigate(5);
    Sent();
    auto* bar = Find<Slider>("MainLevelBar");
    auto* mute = Find<BitmapButton>("OutMuteBtn");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(mute, nullptr);
    // Gives the level a known non-zero value to be remembered; exactly one frame for it is drained
    // below.
    bar->SetPosition(37);
    const Frames first = Sent();
    ASSERT_EQ(first.size(), 1u);
    mute->click();
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_TRUE(mute->Down());
    mute->click();
    // Unmuting restores the 37 held from before the mute, not the zero the slider showed.
    EXPECT_EQ(bar->Position(), 37);
    EXPECT_FALSE(mute->Down());
    const Frames after = Sent();
    ASSERT_EQ(after.size(), 2u);
    // Frames are matched only by their value part: the mute sends 0, and the unmute sends 37.
    EXPECT_NE(after[0].find("=0"), std::string::npos);
    EXPECT_NE(after[1].find("=37"), std::string::npos);
}

// What a handler moves for the user (a muted level, a mode chosen by its label, a
// dynamic type by its button) runs the moved control's handler directly: no control
// signal fires, and each action still sends its one value.
TEST_F(DispatchTest, HandlerMovesSendWithoutTheControlsSignals) {
    // The spies are attached before any action, so a signal from a control on either page would be
    // counted.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
    for (Slider* s : window->findChildren<Slider*>()) {
        spies.emplace_back(s->objectName(), std::make_unique<QSignalSpy>(s, &Slider::Changed));
    }
    for (DropList* l : window->findChildren<DropList*>()) {
        spies.emplace_back(l->objectName(), std::make_unique<QSignalSpy>(l, &DropList::Changed));
    }
    Navigate(0);
    Sent();
    // The label click sends 1 to slot 10 and moves the mode list to item 1 without the list's
    // signal firing.
    Find<ui::Label>("MusPEQBtn1")->Click();
    EXPECT_EQ(Sent(), Frames{At(0, 10, 1)});
    EXPECT_EQ(Find<DropList>("MusModeBox1")->ItemIndex(), 1);

    Navigate(5);
    Sent();
    Find<BitmapButton>("OutMuteBtn")->click();
    EXPECT_EQ(Find<Slider>("MainLevelBar")->Position(), 0);
    // The mute moved the level slider to 0, and exactly one frame went out for it.
    EXPECT_EQ(Sent().size(), 1u);

    for (const auto& [name, spy] : spies) {
        EXPECT_EQ(spy->count(), 0) << name.toStdString();
    }
}

// The panel's maximum and start sliders keep the order of a channel's volumes: each
// slider the order moves sends its own value, and the panes follow.
TEST_F(DispatchTest, PanelVolumeSlidersKeepStartAndNormalAtOrBelowMaximum) {
    auto* normal = Find<Slider>("SysMusNormalVolBar");
    auto* start = Find<Slider>("SysMusStartVolBar");
    auto* maximum = Find<Slider>("SysMusMaxVolBar");
    ASSERT_TRUE(normal && start && maximum);
    maximum->SetPosition(80);
    start->SetPosition(60);
    normal->SetPosition(70);
    Sent();
    maximum->SetPosition(50); // the user lowers the maximum below both
    const Frames sent = Sent();
    // Checked by membership: the three frames may come in any order, and further frames would not
    // fail the test.
    for (const std::string& f : {At(25, 4, 50), At(25, 7, 50), At(25, 1, 50)}) {
        EXPECT_NE(std::find(sent.begin(), sent.end(), f), sent.end()) << f;
    }
    EXPECT_EQ(start->Position(), 50);
    EXPECT_EQ(normal->Position(), 50);
    // The pane beside the maximum slider shows the new value as plain text.
    EXPECT_EQ(Find<ValuePane>("SysMusMaxVolPane")->Caption(), "50");

    start->SetPosition(65); // above the maximum: kept at it, sent once
    EXPECT_EQ(start->Position(), 50);
    // The clamped 50 is still sent once, even though the start slider was already at 50.
    EXPECT_EQ(Sent(), Frames{At(25, 7, 50)});
}

TEST_F(DispatchTest, ThePanelLockSwitchSendsItsState) {
    auto* lock = Find<DropList>("SysLockBox");
    ASSERT_NE(lock, nullptr);
    lock->SetItemIndex(1);
    // The list's index is sent as it is to 30/4, 1 for the first choice and 0 for the second.
    EXPECT_EQ(Sent(), Frames{At(30, 4, 1)});
    lock->SetItemIndex(0);
    EXPECT_EQ(Sent(), Frames{At(30, 4, 0)});
}

// The new-version notice: either answer gives the link up and hides the notice; OK
// starts the updater of the interface language from the program folder, or says
// it is missing.
TEST_F(DispatchTest, TheNoticeStartsTheUpdaterOfTheInterfaceLanguage) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("Flashwell"));
    const QString updater = dir.filePath("Flashwell/Flashwell-CN");
    QFile f(updater);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script leaves a marker file beside itself, named after its own path with ".ran" added,
    // so the test can tell it ran.
    f.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    f.close();
    // The owner's execute bit is added so the script can be started.
    f.setPermissions(f.permissions() | QFile::ExeOwner);

    window->NewVersionNotice();
    auto* notice = window->Panels()[3];
    ASSERT_TRUE(notice->isVisible());
    // Pressing OK both hides the notice and drops the link before starting the updater.
    notice->findChild<ui::PlainButton*>("RzBmpButton23")->Click();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(session.View().Label, LinkText::Offline); // given up
    // The script runs outside the test, so its marker is polled for up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(updater + ".ran"); }, 10000));

    window->Translate(0); // English: Flashwell-EN, which is not there
    QString said;
    // Queued before the call so it fires inside the modal box's own event loop, reads its text and
    // accepts it; without it the call below would wait for a user.
    QTimer::singleShot(0, [&said] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text();
            box->accept();
        }
    });
    window->NoticeAnswered(true);
    EXPECT_EQ(said, "Unable to find the upgrade under the root directory!");
}

TEST_F(DispatchTest, DisablingSeparateChannelsLinksEveryPairFirst) {
    auto* lr = Find<BitmapButton>("SysLRBtn2");
    ASSERT_NE(lr, nullptr);
    lr->click();
    // The frame list compares in order: the three module-0 links go out before the 30/3 switch.
    EXPECT_EQ(Sent(), (Frames{At(0, 8, 1), At(0, 89, 1), At(0, 90, 1), At(30, 3, 1)}));
    EXPECT_TRUE(lr->Down());
    // The two buttons act as a pair: pressing the second releases the first.
    EXPECT_FALSE(Find<BitmapButton>("SysLRBtn1")->Down());
}

TEST_F(DispatchTest, EchoBEditsModuleSix) {
    Navigate(4);
    Find<BitmapButton>("EchoBToolButton")->click();
    EXPECT_EQ(session.Sel().EffectSelect, 6);
    Sent();
    auto* time = Find<Slider>("EchoTimeBar");
    ASSERT_NE(time, nullptr);
    // Chooses a value different from the current one, so a frame must follow.
    time->SetPosition(time->Position() == 20 ? 21 : 20);
    const Frames f = Sent();
    ASSERT_EQ(f.size(), 1u);
    // Only the prefix is checked, which puts the echo time on module 6 and not on module 5.
    EXPECT_EQ(f[0].substr(0, 4), "6/5=");
}

TEST_F(DispatchTest, EchoBButtonGivesTheSharedEchoPage) {
    EXPECT_EQ(dispatch->ButtonAction(Find<BitmapButton>("EchoBToolButton"), ButtonKind::Effect),
              5 * 256);
    EXPECT_EQ(session.Sel().EffectSelect, 6);
}

TEST_F(DispatchTest, PhaseButtonTogglesAndSends) {
    Navigate(4);
    Sent();
    auto* phase = Find<BitmapButton>("EchoEffPhaseBtn");
    const int before = Store().UiValue(MakeAddr(5, 1));
    phase->click();
    // The frame goes to the selected effect module's slot 1 with the flipped value.
    EXPECT_EQ(Sent(), Frames{At(session.Sel().EffectSelect, 1, before == 0 ? 1 : 0)});
}

TEST_F(DispatchTest, EqThroughKeepsTheResetButtonDisabled) {
    Navigate(5);
    Sent();
    window->Core().ManualMode = 1;
    // Manual mode and editable outputs are set first; the through button is then moved by SetPlace
    // before the click.
    dispatch->SetOutputEditable(true);
    auto* through = Find<BitmapButton>("MusEQAllpassBtn");
    SetPlace(through, 0);
    through->click();
    EXPECT_EQ(window->Core().EqThroughFlag[8], 1);
    // With the through flag set for module 8, the reset button stays disabled and the pass label
    // shows.
    EXPECT_FALSE(Find<QWidget>("EQResetBtn")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("EQPassLabel")->isHidden());
    const Frames f = Sent();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NE(f[0].find("=1"), std::string::npos);
}

TEST_F(DispatchTest, ModeChangeDuringRefreshOnlyHighlights) {
    auto* list = Find<DropList>("MusModeBox1");
    auto* q = Find<EditBox>("MusQEdit1");
    const QString qText = q->text();
    // The flag is set and cleared by hand around the change, so only this one list change sees a
    // refresh in progress.
    window->Core().Refreshing = true;
    list->SetItemIndex(3);
    window->Core().Refreshing = false;
    // The Q edit keeps its text, so the mode change did not rebind it, and no frame went out.
    EXPECT_EQ(q->text(), qText);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DispatchTest, ModeButtonsDrawTheModeAndShowTheSceneOnlyInManual) {
    auto* automatic = Find<BitmapButton>("AutoModeBtn");
    auto* manual = Find<BitmapButton>("ManulModeBtn");
    auto* sing = Find<BitmapButton>("SingModeBtn");
    auto* dance = Find<BitmapButton>("DiscoModeBtn");
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(dance, nullptr);
    Select([](Selection& s) { s.Scene = 1; });
    // Drawing only: manual returns 1 and, with scene 1 selected, the dance button is drawn down
    // too.
    EXPECT_EQ(dispatch->ButtonAction(manual, ButtonKind::OperatingMode), 1);
    EXPECT_TRUE(manual->Down());
    EXPECT_FALSE(automatic->Down());
    EXPECT_FALSE(sing->Down());
    EXPECT_TRUE(dance->Down());
    // Automatic returns 0 and releases all three other buttons, scene ones included.
    EXPECT_EQ(dispatch->ButtonAction(automatic, ButtonKind::OperatingMode), 0);
    EXPECT_TRUE(automatic->Down());
    EXPECT_FALSE(manual->Down());
    EXPECT_FALSE(sing->Down());
    EXPECT_FALSE(dance->Down());
    // Only the two mode buttons take this kind.
    EXPECT_EQ(
        dispatch->ButtonAction(Find<BitmapButton>("MusEQAllpassBtn"), ButtonKind::OperatingMode),
        0);
    EXPECT_TRUE(automatic->Down());
    // Returning the mode and redrawing the buttons sends nothing.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DispatchTest, ModeButtonsSendTheModeAndLockTheOutputPage) {
    auto* level = Find<Slider>("MainLevelBar");
    ASSERT_NE(level, nullptr);
    Find<BitmapButton>("AutoModeBtn")->click();
    // Each mode button sends its mode to 0/85 and stores it; in automatic the output level slider
    // is disabled.
    EXPECT_EQ(Sent(), Frames{At(0, 85, 0)});
    EXPECT_EQ(window->Core().ManualMode, 0);
    EXPECT_EQ(window->Core().ManualMode, 0);
    EXPECT_FALSE(level->isEnabled());
    Find<BitmapButton>("ManulModeBtn")->click();
    EXPECT_EQ(Sent(), Frames{At(0, 85, 1)});
    EXPECT_EQ(window->Core().ManualMode, 1);
    // Back in manual, the level slider can be moved again.
    EXPECT_TRUE(level->isEnabled());
}

TEST_F(DispatchTest, AutomaticModeGreysTheCurveOnlyOnTheMainOutput) {
    const auto colour = [this] { return window->View()->Editor().CurveColour(); };
    const QColor orange(250, 102, 20);
    Find<BitmapButton>("AutoModeBtn")->click();
    // On the music page the automatic mode leaves the curve orange.
    EXPECT_EQ(colour(), orange); // music page
    Navigate(5);
    Find<BitmapButton>("AutoModeBtn")->click();
    // On page 5 the same button draws the curve grey, and manual brings the orange back.
    EXPECT_EQ(colour(), QColor(172, 172, 172));
    Find<BitmapButton>("ManulModeBtn")->click();
    EXPECT_EQ(colour(), orange);
}

TEST_F(DispatchTest, RefreshRedrawsTheModeButtonsFromTheProcessorWithoutSending) {
    // The mode is read from device slot 85 on refresh; the buttons and the level slider follow it
    // without any frame.
    Store().SetDeviceValue(85, 0);
    dispatch->RefreshPage(100);
    EXPECT_TRUE(Find<BitmapButton>("AutoModeBtn")->Down());
    EXPECT_FALSE(Find<BitmapButton>("ManulModeBtn")->Down());
    EXPECT_FALSE(Find<Slider>("MainLevelBar")->isEnabled());
    Store().SetDeviceValue(85, 1);
    dispatch->RefreshPage(100);
    EXPECT_TRUE(Find<BitmapButton>("ManulModeBtn")->Down());
    EXPECT_TRUE(Find<Slider>("MainLevelBar")->isEnabled());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DispatchTest, LinkButtonLooks) {
    auto* link = Find<ui::PlainButton>("LinkBtn");
    auto* unlinkItem = Find<QAction>("UnlinkMenuItem");
    ASSERT_NE(link, nullptr);
    ASSERT_NE(unlinkItem, nullptr);
    // The unlink item returns 1 and gives the button its Link texts in both languages; the
    // button's text follows the current language.
    EXPECT_EQ(dispatch->ButtonAction(unlinkItem, ButtonKind::LinkLook), 1);
    EXPECT_EQ(ui::TextOf(link, ui::Chinese), "联机");
    EXPECT_EQ(ui::TextOf(link, ui::English), "Link");
    EXPECT_EQ(link->text(), ui::TextOf(link, window->State().Language));
    // The link button itself returns 0 and gives it the Unlink texts, and an icon is set.
    EXPECT_EQ(dispatch->ButtonAction(link, ButtonKind::LinkLook), 0);
    EXPECT_EQ(ui::TextOf(link, ui::Chinese), "断开");
    EXPECT_EQ(ui::TextOf(link, ui::English), "Unlink");
    EXPECT_EQ(link->text(), ui::TextOf(link, window->State().Language));
    EXPECT_FALSE(link->icon().isNull());
    // Another control leaves the button as it is.
    EXPECT_EQ(dispatch->ButtonAction(Find<BitmapButton>("MusEQAllpassBtn"), ButtonKind::LinkLook),
              0);
    // A control of another kind returns 0 and leaves the Unlink texts in place.
    EXPECT_EQ(ui::TextOf(link, ui::English), "Unlink");
}

TEST_F(DispatchTest, LinkButtonEndsAndRestartsTheLink) {
    auto* link = Find<ui::PlainButton>("LinkBtn");
    EXPECT_EQ(ui::TextOf(link, ui::English), "Unlink"); // online
    link->click();
    // Events are pumped after each click so the session's change of state has taken place before
    // it is checked.
    Pump();
    EXPECT_FALSE(session.Online());
    EXPECT_EQ(ui::TextOf(link, ui::English), "Link");
    link->click();
    Pump();
    EXPECT_TRUE(session.Online());
    EXPECT_EQ(ui::TextOf(link, ui::English), "Unlink");
    // The menu items reach the same end and restart of the link as the button.
    Find<QAction>("UnlinkMenuItem")->trigger();
    Pump();
    EXPECT_FALSE(session.Online());
    Find<QAction>("LinkMenuItem")->trigger();
    Pump();
    EXPECT_TRUE(session.Online());
}

// Pictures of the system page and the volume panel with the link button and the mode
// buttons drawn by the dispatch, both languages (scripts/screenshots runs this).
struct DarkStyleFirst {
    // Applies the dark style to the running application as soon as the fixture object is built.
    DarkStyleFirst() { ui::ApplyDarkStyle(*qApp); }
};
// DarkStyleFirst is listed before EditorFixture because base classes are constructed in
// declaration order, so the style is in place before the fixture builds its window.
class DispatchPictures : public ::testing::Test, public DarkStyleFirst, public EditorFixture {
protected:
    void SetUp() override { GoOnline(); }
};

// The DISABLED_ prefix keeps GoogleTest from running this unless disabled tests are asked for;
// pictures go to DQ5_SHOT_DIR, or the temporary folder when that is unset.
TEST_F(DispatchPictures, DISABLED_Screenshots) {
    const QString out = qEnvironmentVariable("DQ5_SHOT_DIR", QDir::tempPath());
    window->resize(1258, 863);
    Find<BitmapButton>("AutoModeBtn")->click();
    Sent();
    // Online comes first, since the one click below takes the link down for the rest of the loop.
    for (bool online : {true, false}) {
        if (!online) {
            Find<ui::PlainButton>("LinkBtn")->click();
            Pump();
        }
        for (int lang : {ui::Chinese, ui::English}) {
            window->Translate(lang);
            window->ShowPageIndex(7);
            QApplication::processEvents();
            const QString state = online ? "online" : "offline";
            const QString l = lang == ui::Chinese ? "zh" : "en";
            EXPECT_TRUE(
                window->grab().save(QString("%1/dispatch_system_%2_%3.png").arg(out, state, l)));
            // The system panel is shot only while online, once per language.
            if (online) {
                editor->SysPanel().adjustSize();
                editor->SysPanel().show();
                QApplication::processEvents();
                EXPECT_TRUE(editor->SysPanel().grab().save(
                    QString("%1/dispatch_TForm4_auto_%2.png").arg(out, l)));
            }
        }
    }
}

} // namespace
} // namespace dq5::test
