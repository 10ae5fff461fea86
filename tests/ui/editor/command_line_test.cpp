// The hidden service command line (opened on the link picture, its codes showing
// hidden pages) and the device menu's way to the system page.
#include "editor_fixture.h"

#include "platform/product_settings.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/editor_settings.h"
#include "sonavel/ui/style.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

using ui::BitmapButton;
using ui::EditBox;

class CommandLineTest : public ::testing::Test {
protected:
    // An online editor on the music page; `adjust` may give it its own codes.
    void Open(const std::function<void(ui::WindowSetup&)>& adjust = {}) {
        fx = std::make_unique<EditorFixture>(nullptr, nullptr, adjust);
        fx->GoOnline();
        fx->Navigate(0);
        fx->Sent();
    }

    void DoubleClickLinkPicture() {
        auto* picture = fx->Find<QWidget>("Image_PCLink");
        ASSERT_TRUE(picture->isVisible()); // only a connected processor shows it
        QTest::mouseDClick(picture, Qt::LeftButton);
    }

    void Enter(const QString& text) {
        auto* edit = fx->Find<EditBox>("SysLogoEdit");
        ASSERT_TRUE(edit->isVisible());
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The command line open and a text entered in it.
    void OpenAndEnter(const QString& text) {
        DoubleClickLinkPicture();
        Enter(text);
    }

    bool Shown(const char* name) const { return !fx->Find<QWidget>(name)->isHidden(); }
    bool LineShown() const { return Shown("SysLogoLabel") && Shown("SysLogoEdit"); }

    std::unique_ptr<EditorFixture> fx;
};

TEST_F(CommandLineTest, DoubleClickTogglesTheLineAndTakesThePresetButtonAwayEvenAfterCodeA) {
    Open();
    EXPECT_FALSE(LineShown());
    DoubleClickLinkPicture();
    EXPECT_TRUE(LineShown());
    EXPECT_TRUE(fx->Find<EditBox>("SysLogoEdit")->text().isEmpty());
    EXPECT_FALSE(Shown("FormHintTabBtn"));

    Enter("SERVICE7305");
    ASSERT_TRUE(Shown("FormHintTabBtn"));
    EXPECT_FALSE(LineShown());

    // Opening again takes the preset page's button away, with an empty line.
    DoubleClickLinkPicture();
    EXPECT_TRUE(LineShown());
    EXPECT_FALSE(Shown("FormHintTabBtn"));
    QTest::keyClicks(fx->Find<EditBox>("SysLogoEdit"), "half typed");
    DoubleClickLinkPicture();
    EXPECT_FALSE(LineShown());
    DoubleClickLinkPicture();
    EXPECT_TRUE(fx->Find<EditBox>("SysLogoEdit")->text().isEmpty());
}

TEST_F(CommandLineTest, EachCodeShowsItsPagesAndNoneSendsAnything) {
    struct Case {
        const char* Text;
        bool HintNavShown;
        bool LineStays;
        bool ChannelsShown; // HintMicABtn, HintMicBBtn, HintSysBtn
        int Page;           // index shown in the page area
        bool AuxNavShown;
    };
    const Case cases[] = {
        {"SERVICE7305", true, false, false, 4, false},
        {"techsup2863", true, false, true, 4, false},
        {"402715", false, true, true, 6, true},
        {"service7305", false, true, true, 0, false}, // codes are matched exactly
        {"SERVICE7305 ", false, true, true, 0, false},
        {"", false, true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Open();
        OpenAndEnter(c.Text);
        EXPECT_EQ(Shown("FormHintTabBtn"), c.HintNavShown);
        EXPECT_EQ(LineShown(), c.LineStays);
        for (const char* n : {"HintMicABtn", "HintMicBBtn", "HintSysBtn"}) {
            EXPECT_EQ(Shown(n), c.ChannelsShown) << n;
        }
        EXPECT_EQ(fx->window->ShownPageIndex(), c.Page);
        EXPECT_EQ(Shown("HintAuxBtn"), c.AuxNavShown);
        EXPECT_TRUE(fx->Sent().empty());
    }
}

TEST_F(CommandLineTest, CodeAShowsOnlyTheMusicPresetAndBAllChannels) {
    Open();
    OpenAndEnter("techsup2863");
    fx->Find<BitmapButton>("HintMicABtn")->Click(); // the first microphone's presets
    ASSERT_EQ(fx->session.Sel().HintSelect, 23);
    fx->Find<BitmapButton>("HintSysBtn")->Click();
    ASSERT_TRUE(Shown("HintModePage"));

    OpenAndEnter("SERVICE7305");
    EXPECT_FALSE(Shown("HintModePage"));
    EXPECT_EQ(fx->session.Sel().HintSelect, 22);
    EXPECT_TRUE(fx->Find<BitmapButton>("HintMusBtn")->Down());
    EXPECT_TRUE(fx->Find<BitmapButton>("FormHintTabBtn")->Down());
    EXPECT_EQ(fx->window->Core().Page.CurrentPage, MakeAddr(22, 4));

    OpenAndEnter("402715");
    EXPECT_EQ(fx->window->ShownPageIndex(), 6);
    EXPECT_EQ(fx->Find<QTabWidget>("AuxPageCtrol")->currentIndex(), 0); // the start volumes
    // The code does its work and leaves the open line empty.
    EXPECT_TRUE(fx->Find<EditBox>("SysLogoEdit")->text().isEmpty());
    EXPECT_FALSE(fx->Find<EditBox>("SysLogoEdit")->isUndoAvailable());
}

TEST_F(CommandLineTest, CodesFromTheSettingsFileReplaceTheFactoryCodes) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath("DQ5"));
    QFile ini(config.path() + "/DQ5/dq5.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[service]\ncodeA=Preset-9\ncodeB=all channels\ncodeC=\n");
    ini.close();
    const ServiceCodes codes = ui::ReadServiceCodes(ProductSettings(config.path()));
    Open([&](ui::WindowSetup& s) { s.Codes = codes; });

    for (const char* factory : {"SERVICE7305", "techsup2863", "402715"}) {
        SCOPED_TRACE(factory);
        OpenAndEnter(factory);
        EXPECT_TRUE(LineShown());
        EXPECT_FALSE(Shown("FormHintTabBtn"));
        EXPECT_EQ(fx->window->ShownPageIndex(), 0);
        DoubleClickLinkPicture(); // closed again
    }
    OpenAndEnter(""); // an empty code in the file switches that code off
    EXPECT_FALSE(Shown("HintAuxBtn"));
    EXPECT_EQ(fx->window->ShownPageIndex(), 0);
    DoubleClickLinkPicture();

    OpenAndEnter("all channels");
    EXPECT_TRUE(Shown("FormHintTabBtn"));
    EXPECT_TRUE(Shown("HintMicABtn"));
    EXPECT_EQ(fx->window->ShownPageIndex(), 4);
    OpenAndEnter("Preset-9");
    EXPECT_FALSE(Shown("HintMicABtn"));
    EXPECT_EQ(fx->window->ShownPageIndex(), 4);
}

// Every file under `dir` that holds `text`.
QStringList FilesHolding(const QString& dir, const QByteArray& text) {
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) {
            found << f.fileName();
        }
    }
    return found;
}

TEST_F(CommandLineTest, TypedCodesReachNoOutputAndNoFile) {
    Open();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const char* code : {"SERVICE7305", "techsup2863", "402715"}) {
        OpenAndEnter(code);
        if (LineShown()) {
            DoubleClickLinkPicture();
        }
    }
    OpenAndEnter("SERVICE7306");             // a near miss
    fx->window->ChooseLanguage(ui::English); // writes the language file
    QApplication::processEvents();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* code : {"SERVICE7305", "techsup2863", "402715", "SERVICE7306"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(out.find(code), std::string::npos);
        EXPECT_EQ(err.find(code), std::string::npos);
        EXPECT_TRUE(FilesHolding(fx->dir.path(), code).isEmpty());
    }
}

TEST_F(CommandLineTest, ALinkStartHidesTheLine) {
    Open();
    DoubleClickLinkPicture();
    ASSERT_TRUE(LineShown());
    fx->session.Link();
    EXPECT_FALSE(LineShown());
    fx->Pump();
    EXPECT_TRUE(fx->session.Online());
    EXPECT_FALSE(LineShown());
}

// --- The device menu's system page item ------------------------------------------------------

class SystemPageMenuTest : public ::testing::Test, public EditorFixture {
protected:
    void SetUp() override {
        GoOnline();
        Navigate(0);
        Sent();
    }
    QAction* Item() { return Find<QAction>("SysPageMenuItem"); }
};

TEST_F(SystemPageMenuTest, ShowsTheRefreshedSystemPageInBothLanguages) {
    const struct {
        int Language;
        const char* Caption;
    } langs[] = {{ui::Chinese, "系统设置"}, {ui::English, "System settings"}};
    ASSERT_TRUE(Find<QMenu>("SheBPopupMenu")->actions().contains(Item()));
    int lr = 0;
    for (const auto& l : langs) {
        SCOPED_TRACE(l.Caption);
        window->Translate(l.Language);
        Navigate(0);
        window->PaneInputBtnClick();
        ASSERT_TRUE(editor->InputPanel().isVisible());
        // Values the processor holds but the page does not show yet, of two modules.
        lr = 1 - lr;
        Store().SetDeviceValue(MakeAddr(30, 3), lr);
        Store().SetDeviceValue(MakeAddr(0, 88), 2 + lr);

        EXPECT_EQ(Item()->text(), QString::fromUtf8(l.Caption));
        Item()->trigger();
        EXPECT_EQ(window->ShownPageIndex(), ui::TForm1::SystemPageIndex);
        EXPECT_FALSE(editor->InputPanel().isVisible());
        EXPECT_FALSE(Find<BitmapButton>("PaneInputBtn")->Down());
        for (int i : window->Tables().NavigationButtons) {
            EXPECT_FALSE(static_cast<BitmapButton*>(window->Widget(i))->Down());
        }
        EXPECT_EQ(Find<BitmapButton>("SysLRBtn2")->Down(), lr == 1);
        EXPECT_EQ(Find<ui::DropList>("SysInputBox")->ItemIndex(), 2 + lr);
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(SystemPageMenuTest, DoesNothingWhileTheUnlockBoxIsUp) {
    window->ShowUnlockBox(true);
    Item()->trigger();
    EXPECT_EQ(window->ShownPageIndex(), 0);
    window->ShowUnlockBox(false);
    Item()->trigger();
    EXPECT_EQ(window->ShownPageIndex(), ui::TForm1::SystemPageIndex);
}

// Pictures of the device menu with its system page item, both languages
// (scripts/screenshots runs this).
TEST_F(SystemPageMenuTest, DISABLED_Screenshots) {
    ui::ApplyDarkStyle(*qApp);
    const QString out = qEnvironmentVariable("DQ5_SHOT_DIR", QDir::tempPath());
    auto* menu = Find<QMenu>("SheBPopupMenu");
    for (int lang : {ui::Chinese, ui::English}) {
        window->Translate(lang);
        menu->ensurePolished();
        menu->adjustSize();
        const QString l = lang == ui::Chinese ? "zh" : "en";
        EXPECT_TRUE(menu->grab().save(QString("%1/device_menu_%2.png").arg(out, l)));
    }
}

// Pictures of the title strip with the command line open, and of the navigation box
// with the preset and AUX buttons the codes showed, both languages (scripts/screenshots
// runs this).
TEST_F(CommandLineTest, DISABLED_Screenshots) {
    ui::ApplyDarkStyle(*qApp);
    Open();
    const QString out = qEnvironmentVariable("DQ5_SHOT_DIR", QDir::tempPath());
    fx->window->resize(1258, 863);
    OpenAndEnter("402715"); // the AUX button shows and the line stays open
    QTest::keyClicks(fx->Find<EditBox>("SysLogoEdit"), "typed text");
    auto shoot = [&](const char* what) {
        for (int lang : {ui::Chinese, ui::English}) {
            fx->window->Translate(lang);
            QApplication::processEvents();
            const QString l = lang == ui::Chinese ? "zh" : "en";
            EXPECT_TRUE(fx->window->grab().save(QString("%1/%2_%3.png").arg(out, what, l)));
        }
    };
    shoot("command_line");
    DoubleClickLinkPicture();
    OpenAndEnter("techsup2863"); // the preset button too
    shoot("command_line_pages");
}

} // namespace
} // namespace dq5::test
