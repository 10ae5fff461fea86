// The editor's presets and parameter files against dq5sim over TCP on loopback: a file
// saved and loaded back restores the simulator's modules 0..21, a damaged file changes
// nothing, and stored presets come back in the lists once the simulator acknowledges.
#include "sonavel/link/qt/comm_form.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/editor/build_editor.h"
#include "sonavel/ui/editor/device_modes.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window.h"
#include "tests/ui/editor/editor_e2e_fixture.h"

#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace dq5::test {
namespace {

using ui::BitmapButton;
using ui::DropList;
using ui::EditBox;

class DeviceModesE2e : public EditorE2e {
protected:
    // SetUp waits until the link is idle, so each test starts with no traffic in flight. The two
    // hooks stand in for message boxes, so the tests run without anyone answering dialogs.
    void SetUp() override {
        EditorE2e::SetUp();
        modes = &editor->Modes();
        modes->Ask = [](QWidget*, const QString&, const QString&, QMessageBox::StandardButtons b) {
            // Answers Yes whenever Yes is offered and Ok otherwise. Every confirmation therefore
            // goes ahead and an existing file is overwritten; these tests never see a refusal.
            return b.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        };
        modes->Tell = [this](QWidget*, const QString&, const QString& text, const QString&) {
            // Messages are collected instead of shown, so an empty told list means no error was
            // reported.
            told << text;
        };
        ASSERT_TRUE(WaitIdle());
    }
    // Writes the simulator logged, as (module, slot).
    std::vector<std::pair<int, int>> Writes() {
        QTest::qWait(50); // the log line follows the answer
        std::vector<std::pair<int, int>> out;
        // Only entries of kind write count, and they keep the simulator's log order. A count taken
        // before an action therefore separates old writes from new ones by index.
        for (const QJsonObject& o : Received()) {
            if (o.value("kind").toString() == "write") {
                out.emplace_back(o.value("module").toInt(), o.value("slot").toInt());
            }
        }
        return out;
    }
    // Modules 0..21 as the editor last read them from the simulator.
    std::vector<int> Modules0To21() {
        std::vector<int> v;
        for (int m = 0; m <= 21; ++m) {
            // Slots run from 0 up to and including the module's SlotCount, but never reach
            // SlotRoom, so a larger count is cut off at SlotRoom.
            for (int s = 0; s <= SlotCount[static_cast<std::size_t>(m)] && s < SlotRoom; ++s) {
                v.push_back(session.Store().DeviceValue(MakeAddr(m, s)));
            }
        }
        return v;
    }
    bool ReadBack() {
        // ReadAll refreshes the store from the simulator, and the values can be relied on only
        // once WaitIdle returns true.
        session.ReadAll();
        return WaitIdle();
    }

    ui::DeviceModes* modes = nullptr;
    QStringList told;
};

TEST_F(DeviceModesE2e, ASavedFileLoadedBackRestoresModules0To21) {
    auto* edit = editor->SavePanel().findChild<EditBox*>("FileEdit");
    edit->setText("Show");
    editor->SavePanel().findChild<BitmapButton*>("RzBmpButton120")->Click();
    const std::vector<int> saved = Modules0To21();

    // Changes in modules 0..21 and one outside them.
    for (const ModuleAddr a :
         {MakeAddr(0, 12), MakeAddr(5, 4), MakeAddr(21, 31), MakeAddr(25, 1)}) {
        // Each value is raised by 3 and waited for before the next write, so the four writes reach
        // the simulator one at a time. MakeAddr(25, 1) lies outside 0..21 and must keep its new
        // value through the later load.
        session.WriteDeviceValue(a, session.Store().DeviceValue(a) + 3);
        ASSERT_TRUE(WaitIdle());
    }
    ASSERT_TRUE(ReadBack());
    ASSERT_NE(Modules0To21(), saved);
    // The changed value is kept here because loading the file must not restore it.
    const int music = session.Store().DeviceValue(MakeAddr(25, 1));
    const std::size_t before = Writes().size();

    edit->setText("Show");
    // RzBmpButton119 loads the file named in FileEdit; RzBmpButton120, clicked above, saved it.
    editor->SavePanel().findChild<BitmapButton*>("RzBmpButton119")->Click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(told.isEmpty()) << told.join(";").toStdString();
    const auto writes = Writes();
    ASSERT_GT(writes.size(), before);
    for (std::size_t i = before; i < writes.size(); ++i) {
        // Only modules 0..21 of the file (module 30 carries the link's own polls).
        EXPECT_TRUE(writes[i].first <= 21 || writes[i].first == 30)
            << writes[i].first << "/" << writes[i].second;
    }
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(Modules0To21(), saved);
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(25, 1)), music); // not a parameter-file module
}

TEST_F(DeviceModesE2e, ADamagedFileChangesNothingOnTheSimulator) {
    auto* edit = editor->SavePanel().findChild<EditBox*>("FileEdit");
    edit->setText("Good");
    editor->SavePanel().findChild<BitmapButton*>("RzBmpButton120")->Click();
    // One character of a parameter line changed: the checksum no longer holds.
    const std::string path = window->State().Dirs.KxModeDir.toStdString() + "/Good.Nddt";
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Three nested finds locate the third CRLF, and adding 2 gives the first byte of the fourth
    // line. For bytes "a\r\nb\r\nc\r\nd0" the CRLFs sit at 1, 4 and 7, so at is 9 (the d) and at +
    // 1 is the 0.
    const std::size_t at = bytes.find("\r\n", bytes.find("\r\n", bytes.find("\r\n") + 2) + 2) + 2;
    // A '0' becomes '1' and any other character becomes '0', so exactly one byte of the file
    // changes.
    bytes[at + 1] = bytes[at + 1] == '0' ? '1' : '0';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const std::size_t before = Writes().size();

    edit->setText("Good");
    editor->SavePanel().findChild<BitmapButton*>("RzBmpButton119")->Click();
    ASSERT_TRUE(WaitIdle());
    // One message and no new simulator writes: the damaged file is refused before anything is
    // sent.
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(Writes().size(), before);
}

TEST_F(DeviceModesE2e, StoredPresetsOfBothListsComeBackInTheLists) {
    const struct {
        const char* Box;
        const char* Edit;
        const char* Store;
        const char* Recall;
        int Index;
        const char* Name;
        int RecallSlot;
    } cases[] = {
        {"SysModeBox", "PresetModeEdit", "SysSaveModeBtn", "SysLoadModeBtn", 10, "Stage", 2},
        {"SysMode2Box", "PresetMode2Edit", "SysSave2ModeBtn", "SysLoad2ModeBtn", 3, "Vocal", 34}};
    for (const auto& c : cases) {
        // A list's buttons and edit may sit on the main window or on the save panel, so the main
        // window is searched first.
        auto find = [this](const char* n) -> QWidget* {
            if (QWidget* w = window->findChild<QWidget*>(n)) {
                return w;
            }
            return editor->SavePanel().findChild<QWidget*>(n);
        };
        auto* box = static_cast<DropList*>(find(c.Box));
        box->SetItemIndex(c.Index);
        static_cast<EditBox*>(find(c.Edit))->setText(c.Name);
        static_cast<BitmapButton*>(find(c.Store))->Click();
        // Entries read index + 1, a dash, then the name: Index 10 with Stage gives "11-Stage". The
        // 20-second wait covers the simulator's acknowledgement.
        const QString entry = QString::number(c.Index + 1) + "-" + c.Name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->itemText(c.Index) == entry; }, 20000))
            << c.Box;
        EXPECT_EQ(box->ItemIndex(), c.Index);
        ASSERT_TRUE(WaitIdle());

        box->SetItemIndex(c.Index);
        static_cast<BitmapButton*>(find(c.Recall))->Click();
        ASSERT_TRUE(WaitIdle());
        bool recalled = false;
        // A recall counts as done when a write to module 30 at the case's RecallSlot appears: slot
        // 2 for the first list, 34 for the second.
        for (const auto& w : Writes()) {
            recalled = recalled || w == std::make_pair(30, c.RecallSlot);
        }
        EXPECT_TRUE(recalled) << c.Box;
    }
    // A fresh read finds the names in the simulator (blank-padded to 20 characters).
    ASSERT_TRUE(ReadBack());
    // Only the first six characters are compared, so this checks the name plus its first padding
    // blank.
    EXPECT_EQ(session.Names(PresetList::A)[10].substr(0, 6), "Stage ");
    EXPECT_EQ(session.Names(PresetList::B)[3].substr(0, 6), "Vocal ");
}

} // namespace
} // namespace dq5::test
