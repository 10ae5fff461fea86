// The language switch over the whole editor: every window's texts, the language file,
// the texts built from the stores and the state-dependent captions.
#include "editor_fixture.h"

#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/status_window.h"
#include "sonavel/ui/style.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

using ui::Chinese;
using ui::English;

// Where is the object's name, with "#tab" or "#item" appended for entries taken from a tab widget
// or a combo box. Object is what ui::TextOf is asked about later; it is null for combo items, so
// those are only checked for Chinese characters in English mode.
struct Shown {
    QString Where;
    QString Text;
    const QObject* Object = nullptr;
};

// Every text a window shows: captions, group titles, tab texts, menu items, list items
// and the window title. Preset and file names are the user's, not the interface's.
std::vector<Shown> TextsOf(QWidget* root) {
    // Objects with these names are skipped, because what they show comes from presets and files
    // rather than from the interface.
    static const QStringList userTexts = {
        "SysModeBox",      "SysMode2Box", "SysMode3Box", "PresetModeEdit",   "PresetMode2Edit",
        "PresetMode3Edit", "FileEdit",    "FileEdit2",   "ValueListEditor1", "ValueListEditor2"};
    // The window title is the first entry.
    std::vector<Shown> out{{root->objectName(), root->windowTitle(), root}};
    QList<QObject*> all = root->findChildren<QObject*>();
    // The casts are tried in order, so each object gives texts for the first of these types it
    // matches and no more.
    for (QObject* o : all) {
        const QString n = o->objectName();
        if (userTexts.contains(n)) {
            continue;
        }
        if (auto* l = qobject_cast<QLabel*>(o)) {
            out.push_back({n, l->text(), o});
        } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
            out.push_back({n, b->text(), o});
        } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
            out.push_back({n, g->title(), o});
        } else if (auto* t = qobject_cast<QTabWidget*>(o)) {
            for (int i = 0; i < t->count(); ++i) {
                // A tab's entry carries the page widget, not the tab widget, so the later lookup
                // asks for the page's text.
                out.push_back({n + "#tab", t->tabText(i), t->widget(i)});
            }
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            out.push_back({n, a->text(), o});
        } else if (auto* c = qobject_cast<QComboBox*>(o)) {
            for (int i = 0; i < c->count(); ++i) {
                out.push_back({n + "#item", c->itemText(i), nullptr});
            }
        } else if (auto* m = qobject_cast<QMenu*>(o)) {
            out.push_back({n, m->title(), o});
        }
    }
    return out;
}

// Returns true on the first character in U+3000 to U+9FFF, which covers CJK punctuation, kana and
// ideographs, or in U+FF00 to U+FFEF, which covers full-width forms. For example, "确定" gives true
// and "OK" gives false.
bool HasChinese(const QString& s) {
    for (const QChar c : s) {
        if ((c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) ||
            (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

class LanguageTest : public ::testing::Test, public EditorFixture {
protected:
    // The main window comes first, then every panel the window lists, whether or not the panel is
    // shown.
    std::vector<QWidget*> Windows() {
        std::vector<QWidget*> w{window};
        for (QWidget* p : window->Panels()) {
            w.push_back(p);
        }
        return w;
    }
    QString ModeFile() const { return window->State().Dirs.ModeDir + "/mod.dat"; }
    // An unreadable or missing file reads as "(none)", which can never equal "E\n" or "C\n".
    QByteArray ModeFileContent() const {
        QFile f(ModeFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
};

// After a switch either way no window shows a text of the other language, on every page.
TEST_F(LanguageTest, NoWindowShowsTheOtherLanguage) {
    GoOnline();
    // Switching to English, then Chinese, then English checks both directions, including the
    // switch back.
    for (const int language : {English, Chinese, English}) {
        window->ChooseLanguage(language);
        for (int tag : {0, 2, 4, 5, 6, 7, 8, 9, 10}) {
            Navigate(tag);
            for (QWidget* w : Windows()) {
                for (const Shown& s : TextsOf(w)) {
                    // Designed to read in the language not shown: the language choices.
                    if (s.Where == "RzToolButton1" || s.Where == "ChBtn" || s.Where == "EnBtn") {
                        continue;
                    }
                    // In English no text may contain a Chinese character.
                    if (language == English) {
                        EXPECT_FALSE(HasChinese(s.Text))
                            << w->objectName().toStdString() << "/" << s.Where.toStdString() << ": "
                            << s.Text.toStdString() << " (page " << tag << ")";
                    } else if (s.Object != nullptr &&
                               ui::TextOf(s.Object, English) != ui::TextOf(s.Object, Chinese)) {
                        EXPECT_NE(s.Text, ui::TextOf(s.Object, English))
                            << w->objectName().toStdString() << "/" << s.Where.toStdString() << ": "
                            << s.Text.toStdString() << " (page " << tag << ")";
                    }
                }
            }
        }
    }
}

// The texts set by name, in both languages.
TEST_F(LanguageTest, NamedControlsReadTheirTexts) {
    const struct {
        const char* Name;
        const char* Zh;
        const char* En;
    } cases[] = {
        {"PinPPBtn", "频谱", "Spectrum"},
        {"PinDCFBtn", "低触发", "Normal"},
        {"EQResetBtn", "EQ重置", "EQ Reset"},
        {"MusEQAllpassBtn", "EQ 直通", "EQ Bypass"},
        {"ManulModeBtn", "手动", "Manual"},
        {"AutoModeBtn", "自动", "Auto"},
        {"SingModeBtn", "唱歌", "Sing"},
        {"DiscoModeBtn", "热舞", "Dance"},
        {"SysLoadModeBtn", "调用设备模式", "Load Mode"},
        {"SysSaveModeBtn", "保存设备模式", "Save Mode"},
        {"SysLoad2ModeBtn", "调用设备模式", "Load Mode"},
        {"SysSave2ModeBtn", "保存设备模式", "Save Mode"},
        {"RzBmpButton118", "确定", "OK"},
        {"HintLoadPCBtn", "上传数据到设备", "Load File data"},
        {"RzBmpButton119", "上传数据到设备", "Load File data"},
        {"HintSavetoPCBtn", "保存数据到电脑", "Save Data to PC"},
        {"RzBmpButton120", "保存数据到电脑", "Save Data to PC"},
        {"InputBtn1", "自动", "Auto"},
        {"InputBtn5", "蓝牙", "Blue"},
        {"SysVolRunBtn2", "启用", "Enable"},
        {"SysVolRunBtn1", "禁用", "Disable"},
        {"SysLRBtn1", "启用", "Enable"},
        {"SysLRBtn2", "禁用", "Disable"},
        {"RECLmuteBtn", "左静音", "L Mute"},
        {"RECRmuteBtn", "右静音", "R Mute"},
        {"DEQTYpeOffBtn1", "关闭", "Off"},
        {"DEQTYpeBelowBtn2", "低启动", "Below"},
        {"DEQTYpeAboveBtn3", "高启动", "Above"},
        {"MusicTFuntionBtn1", "音乐", "Music"},
        {"MusicTFuntionBtn2", "动态均衡", "DEQ"},
        {"NullSubBtn1", "超低音", "SUB"},
        {"EchoAToolButton", "回声", "Echo"},
        {"RvbToolButton", "混响", "Reverb"},
        {"EchoBToolButton", "回声B", "Echo B"},
        {"MainTFuntionBtn1", "左声道输出", "Main Left"},
        {"MainTFuntionBtn2", "右声道输出", "Main Right"},
        {"CenSurTFuntionBtn1", "中置", "Center"},
        {"CenSurTFuntionBtn2", "环绕左", "Surround Left"},
        {"CenSurTFuntionBtn3", "环绕右", "Surround Right"},
        {"SysPanelBtn2", "启用", "Enable"},
        {"SysPanelBtn1", "禁用", "Disable"},
        {"RzBmpButton23", "确定", "OK"},
    };
    // The ASSERT below stops the test at the first name that is not found, before any text is
    // compared.
    for (const int language : {English, Chinese}) {
        window->ChooseLanguage(language);
        for (const auto& c : cases) {
            auto* b = Find<QAbstractButton>(c.Name);
            ASSERT_NE(b, nullptr) << c.Name;
            EXPECT_EQ(b->text(), QString::fromUtf8(language == Chinese ? c.Zh : c.En)) << c.Name;
        }
        const bool cn = language == Chinese;
        EXPECT_EQ(editor->SysPanel().windowTitle(), cn ? "系统面板" : "System Panel");
        EXPECT_EQ(editor->SavePanel().windowTitle(), cn ? "保存面板" : "Save Panel");
        EXPECT_EQ(editor->InputPanel().windowTitle(), cn ? "输入面板" : "Input Panel");
        EXPECT_EQ(editor->Notice().windowTitle(), cn ? "发现新版本" : "Find a new version");
        EXPECT_EQ(window->findChild<QAction*>("AuxiliaryBtn")->text(),
                  cn ? "辅助功能" : "Auxiliary");
    }
}

TEST_F(LanguageTest, ChoosingTheSameLanguageTwiceSwapsAndWritesOnce) {
    auto* en = window->findChild<QAction*>("EnBtn");
    // The language-choice button reads in the language that is not shown. After English is chosen
    // it reads "语言", and after Chinese it reads "Language".
    en->trigger();
    EXPECT_EQ(window->State().Language, English);
    EXPECT_EQ(ModeFileContent(), "E\n");
    const QString caption = window->findChild<QLabel*>("LinkLabel")->text();
    // This accepts either "Online" or "Off Line", whichever link state the fixture is in.
    EXPECT_EQ(caption, "Online" == caption ? caption : QString("Off Line"));
    // A second "English" neither swaps back nor writes.
    QFile::remove(ModeFile());
    en->trigger();
    EXPECT_EQ(window->findChild<QLabel*>("LinkLabel")->text(), caption);
    EXPECT_FALSE(QFile::exists(ModeFile()));
    EXPECT_EQ(window->findChild<QToolButton*>("RzToolButton1")->text(), "语言");
    window->findChild<QAction*>("ChBtn")->trigger();
    EXPECT_EQ(window->findChild<QToolButton*>("RzToolButton1")->text(), "Language");
    EXPECT_EQ(ModeFileContent(), "C\n");
}

TEST_F(LanguageTest, AFailedLanguageFileWriteIsToldAndTheSwitchCompletes) {
    QFile::remove(ModeFile());
    // A folder is created at the file's path, so opening that path as a file for writing fails.
    ASSERT_TRUE(QDir().mkpath(ModeFile())); // a folder where the file should go
    window->ChooseLanguage(English);
    EXPECT_EQ(window->State().Language, English);
    // The English offline caption shows that the switch went through despite the failed write.
    EXPECT_EQ(window->findChild<QLabel*>("LinkLabel")->text(), "Off Line");
    // The box is found after ChooseLanguage has returned, so it did not block the call; the test
    // closes it itself.
    auto* box = window->findChild<QMessageBox*>("LanguageFileMessageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(ModeFile())))
        << box->text().toStdString();
    box->close();
}

// The status window follows the editor's language, as the program connects it, and
// shows the main window's link text.
TEST_F(LanguageTest, TheStatusWindowFollows) {
    // The status window is a local object. It is removed from the session's observers before it
    // goes out of scope.
    TForm2 status;
    session.AddObserver(status);
    // The connection uses the status window as its context, so it is dropped when that window is
    // destroyed.
    QObject::connect(window, &ui::TForm1::LanguageChanged, &status,
                     [&status](int language) { status.SetLanguage(language); });
    window->ChooseLanguage(English);
    EXPECT_EQ(status.windowTitle(), "Device Status");
    EXPECT_EQ(status.WarnLabel->text(), "Please Wait for a moment!");
    EXPECT_EQ(status.LinkLabel->text(), window->findChild<QLabel*>("LinkLabel")->text());
    // Going online between the two switches makes the Chinese link caption the connected one.
    GoOnline();
    window->ChooseLanguage(Chinese);
    EXPECT_EQ(status.windowTitle(), "设备状态");
    EXPECT_EQ(status.LinkLabel->text(), window->findChild<QLabel*>("LinkLabel")->text());
    EXPECT_EQ(status.LinkLabel->text(), "设备已连接");
    session.RemoveObserver(status);
}

// A language for one run (the command line's) leaves the file as it was.
TEST_F(LanguageTest, ALanguageForOneRunIsNotRemembered) {
    QFile::remove(ModeFile());
    // Passing false sets the language without writing the language file.
    window->ChooseLanguage(English, false);
    EXPECT_EQ(window->State().Language, English);
    EXPECT_FALSE(QFile::exists(ModeFile()));
}

TEST_F(LanguageTest, StateCaptionsAndStoreTextsFollowTheSwitch) {
    // The link button's text depends on both the language and the link state, so it is checked
    // across switches in each state.
    auto* link = Find<ui::PlainButton>("LinkBtn");
    window->ChooseLanguage(English);
    EXPECT_EQ(link->text(), "Link");
    GoOnline();
    EXPECT_EQ(link->text(), "Unlink");
    window->ChooseLanguage(Chinese);
    EXPECT_EQ(link->text(), "断开");
    window->ChooseLanguage(English);
    // Pumping the events lets the unlink reach the button before its text is read.
    session.Unlink();
    Pump();
    EXPECT_EQ(link->text(), "Link");
    // The system page's input list is rebuilt from the stores in the new language.
    Navigate(9);
    auto* input = Find<ui::DropList>("SysInputBox");
    ASSERT_GT(input->count(), 0);
    // The first entry of the input list is checked in both languages, which shows the list is
    // rebuilt on a switch.
    EXPECT_EQ(input->itemText(0), "AUTO");
    window->ChooseLanguage(Chinese);
    EXPECT_EQ(input->itemText(0), "自动");
}

// Pictures of every page and every panel in both languages, to be looked at
// (scripts/screenshots runs this).
struct DarkStyleBefore {
    DarkStyleBefore() { ui::ApplyDarkStyle(*qApp); }
};
// Base classes are built in the order they are declared, so the dark style is applied before
// EditorFixture builds the windows.
class LanguagePictures : public ::testing::Test, public DarkStyleBefore, public EditorFixture {};

// The test runs only when disabled tests are asked for. Pictures go to the folder named by
// DQ5_SHOT_DIR, or to the temp folder when it is unset.
TEST_F(LanguagePictures, DISABLED_Screenshots) {
    const QString out = qEnvironmentVariable("DQ5_SHOT_DIR", QDir::tempPath());
    GoOnline();
    // A fixed size keeps the pictures of both languages comparable.
    window->resize(1258, 863);
    for (const int language : {Chinese, English}) {
        window->ChooseLanguage(language);
        const QString suffix = language == Chinese ? "zh" : "en";
        for (int i = 0; i < 9; ++i) {
            window->ShowPageIndex(i);
            const QImage shot = window->grab().toImage();
            ASSERT_FALSE(shot.isNull());
            EXPECT_TRUE(shot.save(out + QString("/language_page%1_%2.png").arg(i).arg(suffix)));
        }
        // The preset groups the processor's settings may hide.
        Find<QWidget>("HintModePage")->show();
        Find<QWidget>("SysHintLoadGrop")->show();
        // Pages 4 and 6 are pictured again with those groups showing.
        for (int i : {4, 6}) {
            window->ShowPageIndex(i);
            EXPECT_TRUE(window->grab().save(
                out + QString("/language_presets%1_%2.png").arg(i).arg(suffix)));
        }
        window->ShowPageIndex(0);
        window->ShowUnlockBox(true);
        EXPECT_TRUE(window->grab().save(out + "/language_unlock_" + suffix + ".png"));
        window->ShowUnlockBox(false);
        // Each panel is sized to its content, shown so that grab draws it, then hidden again
        // before the next panel.
        for (QWidget* p : window->Panels()) {
            p->adjustSize();
            p->show();
            EXPECT_TRUE(
                p->grab().save(out + "/language_" + p->objectName() + "_" + suffix + ".png"));
            p->hide();
        }
    }
}

} // namespace
} // namespace dq5::test
