// The processor's presets and the PC's files in the editor's windows: questions, what
// is sent after which answer, the lists and the messages.
#include "editor_fixture.h"

#include "sonavel/ui/editor/device_modes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace dq5::test {
namespace {

using ui::BitmapButton;
using ui::DropList;
using ui::EditBox;

// A parameter file in the parameter folder before the editor starts.
void PlaceStartFile(const QString& programDir) {
    // The folder is created first because the ofstream does not create directories. One byte of
    // content is enough for the file to appear as 0:Club at start.
    QDir().mkpath(programDir + "/Mode/KxMode");
    std::ofstream(QString(programDir + "/Mode/KxMode/Club.Nddt").toStdString()) << "x";
}

class DeviceModesTest : public ::testing::Test, public EditorFixture {
protected:
    // PlaceStartFile goes to the fixture's constructor so the file exists before the editor fills
    // its lists; the hooks are installed before any test action.
    DeviceModesTest() : EditorFixture({}, PlaceStartFile) {
        modes = &editor->Modes();
        // Ask records the caption and text joined by '|' and returns whatever answer the test last
        // set, so each test steers each question through answer.
        modes->Ask = [this](QWidget*, const QString& caption, const QString& text,
                            QMessageBox::StandardButtons) {
            asked.push_back(caption + "|" + text);
            return answer;
        };
        // Text and detail are kept in parallel lists, so told[i] and details[i] belong to the same
        // message.
        modes->Tell = [this](QWidget*, const QString&, const QString& text, const QString& detail) {
            told.push_back(text);
            details.push_back(detail);
        };
    }
    void SetUp() override {
        GoOnline();
        Navigate(0);
        Sent();
    }
    // The frames written since the last call (Describe's form).
    std::vector<std::string> Written() {
        // Pump lets pending replies arrive first; clearing afterwards makes each call return only
        // the frames written since the previous call.
        Pump();
        auto out = frames;
        frames.clear();
        return out;
    }
    static bool Has(const std::vector<std::string>& f, const std::string& prefix) {
        for (const std::string& s : f) {
            // rfind starting at position 0 can only match at the start, which makes this a prefix
            // test.
            if (s.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    QString KxDir() const { return window->State().Dirs.KxModeDir; }
    QStringList Listed(const char* list) {
        QStringList out;
        auto* t = Find<QTableWidget>(list);
        for (int r = 0; r < t->rowCount(); ++r) {
            // Each row reads as column 0 and column 1 joined by ':', such as "0:Club".
            out << t->item(r, 0)->text() + ":" + t->item(r, 1)->text();
        }
        return out;
    }

    ui::DeviceModes* modes = nullptr;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList asked;
    QStringList told;
    QStringList details;
};

TEST_F(DeviceModesTest, StoreAsksAndSendsOnlyAfterYesThenTheListsShowTheName) {
    auto* box = Find<DropList>("SysModeBox");
    auto* save = Find<BitmapButton>("SysSaveModeBtn");
    box->SetItemIndex(9);
    EXPECT_TRUE(save->isEnabled());
    Find<EditBox>("PresetModeEdit")->setText("Party");

    const std::string before = session.Names(PresetList::A)[9];
    // With No, the question is still asked once, but nothing is sent and the cached name stays.
    answer = QMessageBox::No;
    save->Click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Confirm|保存当前模式为 10-Party?");
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(session.Names(PresetList::A)[9], before);

    answer = QMessageBox::Yes;
    save->Click();
    EXPECT_EQ(session.View().Label, LinkText::Saving);
    std::string frame = "P 183 7681 9 0 80 97 114 116 121"; // index, 0, "Party", 15 blanks
    // Five letters plus 15 blanks fill the 20 characters a name takes in the frame.
    for (int i = 0; i < 15; ++i) {
        frame += " 32";
    }
    const auto f = Written(); // acknowledged: the store completes
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[0], frame);
    // Index 9 is shown as 10-Party, and the selection stays on it after the list is refilled.
    EXPECT_EQ(box->itemText(9), "10-Party");
    EXPECT_EQ(box->ItemIndex(), 9);
    // The label returns from Saving to Online once the pumped acknowledgement is handled.
    EXPECT_EQ(session.View().Label, LinkText::Online);
}

TEST_F(DeviceModesTest, EqPresetStoreRefillsBothEqBoxes) {
    auto* box2 = Find<DropList>("SysMode2Box");
    box2->SetItemIndex(2);
    Find<EditBox>("PresetMode2Edit")->setText("Hall");
    Find<BitmapButton>("SysSave2ModeBtn")->Click();
    EXPECT_EQ(asked.value(0), "Confirm|保存当前模式为 3-Hall?");
    // The second list stores under 7713 rather than 7681. "Hall" is 72 97 108 108, and only that
    // prefix is checked.
    EXPECT_TRUE(Has(Written(), "P 183 7713 2 0 72 97 108 108"));
    EXPECT_EQ(box2->itemText(2), "3-Hall");
    // SysMode3Box is refilled from the same names, so it shows 3-Hall as well.
    EXPECT_EQ(Find<DropList>("SysMode3Box")->itemText(2), "3-Hall");
}

TEST_F(DeviceModesTest, RecallAsksWithTheEntryAndNoSendsNothing) {
    const struct {
        const char* Box;
        const char* Button;
        int Index;
        const char* Frame;
    } cases[] = {{"SysModeBox", "SysLoadModeBtn", 4, "S 183 7682 4"},
                 {"SysMode2Box", "SysLoad2ModeBtn", 1, "S 183 7714 1"},
                 {"SysMode3Box", "SysLoad3ModeBtn", 15, "S 183 7714 15"}};
    for (const auto& c : cases) {
        Find<DropList>(c.Box)->SetItemIndex(c.Index);
        const QString entry = Find<DropList>(c.Box)->currentText();
        asked.clear();
        answer = QMessageBox::No;
        Find<BitmapButton>(c.Button)->Click();
        EXPECT_EQ(asked.value(0), "Confirm|模式切换为" + entry + "?") << c.Box;
        // Each button is clicked twice: with No nothing may be sent, and with Yes the case's frame
        // must be sent.
        EXPECT_TRUE(Written().empty()) << c.Box;
        answer = QMessageBox::Yes;
        Find<BitmapButton>(c.Button)->Click();
        EXPECT_TRUE(Has(Written(), c.Frame)) << c.Box;
    }
    // After the language change the same question comes in English, still built from the box's
    // current text.
    window->ChooseLanguage(ui::English);
    asked.clear();
    answer = QMessageBox::No;
    Find<DropList>("SysModeBox")->SetItemIndex(5);
    Find<BitmapButton>("SysLoadModeBtn")->Click();
    EXPECT_EQ(asked.value(0),
              "Confirm|Load Mode to" + Find<DropList>("SysModeBox")->currentText() + "?");
}

TEST_F(DeviceModesTest, PickingAnEntryPutsItsNameIntoTheEdit) {
    // Each store is pumped so its acknowledgement is handled before the next store starts.
    ASSERT_TRUE(session.StorePreset(PresetList::A, 11, "Karaoke"));
    Pump();
    ASSERT_TRUE(session.StorePreset(PresetList::A, 2, "Rock"));
    Pump();
    auto* box = Find<DropList>("SysModeBox");
    auto* edit = Find<EditBox>("PresetModeEdit");
    box->SetItemIndex(11);
    EXPECT_EQ(box->currentText(), "12-Karaoke");
    // The edit receives the bare name, without the "12-" in front of it.
    EXPECT_EQ(edit->text(), "Karaoke");
    box->SetItemIndex(2);
    EXPECT_EQ(edit->text(), "Rock");
}

TEST_F(DeviceModesTest, PresetNamesRefuseWhatTheFrameCannotCarry) {
    auto* edit = Find<EditBox>("PresetModeEdit");
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, "Ab 1");
    for (const QString& c : {QString::fromUtf8("歌"), QString::fromUtf8("é")}) {
        // Characters the frame cannot carry are dropped as they are typed, leaving "Ab 1".
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, c, Qt::NoModifier);
    }
    EXPECT_EQ(edit->text(), "Ab 1");
    QTest::keyClicks(edit, "xxxxxxxxxxxxxxxxxxxxxxxx");
    // The four characters already there plus 24 typed ones are cut off at 20.
    EXPECT_EQ(edit->text().size(), 20);
}

TEST_F(DeviceModesTest, StoreWhileOfflineSendsNothingAndLeavesNothingPending) {
    const std::string before = session.Names(PresetList::A)[0];
    // Unlink takes the session offline, and the Written call discards any frames that unlinking
    // produced.
    session.Unlink();
    Written();
    Find<DropList>("SysModeBox")->SetItemIndex(0);
    Find<BitmapButton>("SysSaveModeBtn")->Click();
    // The question is still asked, but nothing goes out and no store is left pending.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(Has(Written(), "P 183 7681"));
    EXPECT_NE(session.View().Label, LinkText::Saving);
    EXPECT_EQ(session.Names(PresetList::A)[0], before);
}

TEST_F(DeviceModesTest, FileListShowsTheFolderAtStartAndANameGoesToTheEdit) {
    EXPECT_EQ(Listed("ValueListEditor1"), QStringList{"0:Club"});
    EXPECT_EQ(Find<EditBox>("FileEdit")->text(), "Club");
    std::ofstream(QString(KxDir() + "/a.b.Nddt").toStdString()) << "x";
    std::ofstream(QString(window->State().Dirs.HintModeDir + "/x.y.EQdt").toStdString()) << "x";
    std::ofstream(QString(window->State().Dirs.HintModeDir + "/z.EQdt.old").toStdString()) << "x";
    modes->FillFileList(FileKind::Param);
    modes->FillFileList(FileKind::Eq);
    // Only the last extension is removed, so a.b.Nddt is listed as a.b in row 1, after Club.
    EXPECT_EQ(Listed("ValueListEditor1"), (QStringList{"0:Club", "1:a.b"}));
    // z.EQdt.old appears in the EQ list under its full name, after x.y.
    EXPECT_EQ(Listed("ValueListEditor2"), (QStringList{"0:x.y", "1:z.EQdt.old"}));
    auto* list = Find<QTableWidget>("ValueListEditor1");
    // Clicking row 1 copies that row's name into FileEdit.
    emit list->cellClicked(1, 1);
    EXPECT_EQ(Find<EditBox>("FileEdit")->text(), "a.b");
}

TEST_F(DeviceModesTest, SaveLoadAndOverwriteOfAParameterFile) {
    auto* edit = Find<EditBox>("FileEdit");
    edit->setText("Live");
    // The save panel's button and the system page's are the same action.
    auto* panelSave = editor->SavePanel().findChild<BitmapButton*>("RzBmpButton120");
    panelSave->Click();
    EXPECT_TRUE(asked.isEmpty()); // a new name: no question
    const QString path = KxDir() + "/Live.Nddt";
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(Listed("ValueListEditor1").contains("1:Live"));
    // A saved parameter file fills Memo1 with 1640 blocks.
    EXPECT_EQ(Find<QPlainTextEdit>("Memo1")->document()->blockCount(), 1640);

    // Overwrite: Cancel writes nothing.
    QFile::remove(path);
    // The saved file is replaced by a short one, so its content shows whether a later save wrote
    // over it.
    std::ofstream(path.toStdString()) << "kept";
    edit->setText("Live");
    answer = QMessageBox::Cancel;
    window->findChild<BitmapButton*>("RzBmpButton120")->Click();
    EXPECT_EQ(asked.value(0), "*系统提示*|文件已存在,覆盖它吗?");
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    kept.close();
    // With Ok the save goes ahead and the file grows past 1000 bytes.
    answer = QMessageBox::Ok;
    edit->setText("Live");
    panelSave->Click();
    EXPECT_GT(QFileInfo(path).size(), 1000);

    // Load: asked, then the parameter set goes to the processor.
    asked.clear();
    answer = QMessageBox::Yes;
    edit->setText("Live");
    editor->SavePanel().findChild<BitmapButton*>("RzBmpButton119")->Click();
    EXPECT_EQ(asked.value(0), "Confirm|加载模式：Live ?");
    EXPECT_TRUE(told.isEmpty()) << told.join(";").toStdString();
    // The load sent frames and reported no message.
    EXPECT_FALSE(Written().empty());
}

TEST_F(DeviceModesTest, EmptyNamesAndRefusedFiles) {
    auto* edit = Find<EditBox>("FileEdit");
    edit->setText("");
    // An empty name neither saves, asks nor reports anything.
    window->findChild<BitmapButton*>("RzBmpButton120")->Click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(told.isEmpty());

    window->findChild<BitmapButton*>("RzBmpButton119")->Click();
    // Loading with an empty name still asks, with the blank name in the question, and then reports
    // that the file does not exist.
    EXPECT_EQ(asked.value(0), "Confirm|加载模式： ?");
    EXPECT_EQ(told.value(0), "文件不存在");

    // A damaged file: its message with the file named, nothing sent.
    std::ofstream(QString(KxDir() + "/Bad.Nddt").toStdString()) << "41424344\r\n";
    told.clear();
    details.clear();
    edit->setText("Bad");
    window->ChooseLanguage(ui::English);
    Written();
    window->findChild<BitmapButton*>("RzBmpButton119")->Click();
    ASSERT_EQ(told.size(), 1);
    // Any of the three English messages passes; the detail must name the file with native
    // separators.
    EXPECT_TRUE(told[0] == "File format error!" || told[0] == "Data file is corrupted!" ||
                told[0] == "File content is unreadable!")
        << told[0].toStdString();
    EXPECT_TRUE(details.value(0).contains(QDir::toNativeSeparators(KxDir() + "/Bad.Nddt")));
    EXPECT_TRUE(Written().empty());

    // Names are names: separators and ".." are refused as typed.
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, "../a/b");
    // Slashes are refused and so is a dot right after a dot, so typing "../a/b" leaves ".ab".
    EXPECT_EQ(edit->text(), ".ab");
}

TEST_F(DeviceModesTest, DeleteFromThePopupMenuShowsThePathAndRefills) {
    std::ofstream(QString(KxDir() + "/Old.Nddt").toStdString()) << "x";
    modes->FillFileList(FileKind::Param);
    auto* list = Find<QTableWidget>("ValueListEditor1");
    const QRect cell = list->visualItemRect(list->item(1, 1));
    // The menu is requested at the centre of row 1's second cell. That row becomes current, so the
    // delete acts on Old.Nddt.
    emit list->customContextMenuRequested(cell.center());
    auto* menu = list->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    EXPECT_EQ(list->currentRow(), 1);
    list->findChild<QAction*>("MenuItem1")->trigger();
    // MenuItem1 reports the deleted path in native form, removes the file and refills the list
    // with the start file alone.
    EXPECT_EQ(told.value(0), QDir::toNativeSeparators(KxDir() + "/Old.Nddt"));
    EXPECT_FALSE(QFile::exists(KxDir() + "/Old.Nddt"));
    EXPECT_EQ(Listed("ValueListEditor1"), QStringList{"0:Club"});
    // The EQ list has its own delete item.
    EXPECT_NE(Find<QTableWidget>("ValueListEditor2")->findChild<QAction*>("MenuItem2"), nullptr);
}

} // namespace
} // namespace dq5::test
