// The input panel mirrors the music input: its gain slider and source buttons act
// through the music page's controls, which send once and keep both windows equal.
#include "editor_fixture.h"

#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/style.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

using ui::BitmapButton;
using ui::EditBox;
using ui::Slider;
using ui::ValuePane;
using Frames = std::vector<std::string>;

class InputPanelTest : public ::testing::Test, public EditorFixture {
protected:
    void SetUp() override {
        GoOnline();
        Navigate(0);
        window->PaneInputBtnClick();
        ASSERT_TRUE(panel().isVisible());
        Sent();
    }

    QWidget& panel() { return editor->InputPanel(); }
    template <class T> T* InPanel(const char* name) { return panel().findChild<T*>(name); }
    template <class T> T* InMain(const char* name) { return window->findChild<T*>(name); }

    // Both sliders at `position` and both panes showing the music page's text.
    void ExpectAgree(int position) {
        EXPECT_EQ(InMain<Slider>("MusGain1Bar")->Position(), position);
        EXPECT_EQ(InPanel<Slider>("MusGain1Bar")->Position(), position);
        const QString shown = InMain<EditBox>("MusGain1Edit")->text();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(InPanel<ValuePane>("MusGain1Edit")->Caption(), shown);
    }
};

TEST_F(InputPanelTest, PanelGainMovesTheMusicPageGainAndSendsItOnce) {
    const QString before = InPanel<ValuePane>("MusGain1Edit")->Caption();
    InPanel<Slider>("MusGain1Bar")->SetPosition(25); // as a drag does
    ExpectAgree(25);
    EXPECT_NE(InPanel<ValuePane>("MusGain1Edit")->Caption(), before);
    EXPECT_EQ(Sent(), Frames{At(0, 0, 25)});

    // The same position again changes nothing and sends nothing.
    InPanel<Slider>("MusGain1Bar")->SetPosition(25);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InputPanelTest, EveryMoveOfTheMusicPageGainReachesThePanel) {
    // A drag on the music page.
    InMain<Slider>("MusGain1Bar")->SetPosition(30);
    ExpectAgree(30);
    EXPECT_EQ(Sent(), Frames{At(0, 0, 30)});

    // A spin step beside it.
    dispatch->MoveSlider(InMain<Slider>("MusGain1Bar"), 31);
    ExpectAgree(31);
    EXPECT_EQ(Sent(), Frames{At(0, 0, 31)});

    // A value typed into the music page's edit moves its slider under the slider
    // guard; the panel still follows.
    auto* edit = InMain<EditBox>("MusGain1Edit");
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, "4"); // decibels, as the edit shows them
    QTest::keyClick(edit, Qt::Key_Return);
    ExpectAgree(28);
    EXPECT_EQ(InPanel<ValuePane>("MusGain1Edit")->Caption(), "4.0dB");
    EXPECT_EQ(Sent(), Frames{At(0, 0, 28)});

    // The processor's own values after a read.
    Store().SetDeviceValue(MakeAddr(0, 0), 12);
    dispatch->RefreshPage(0);
    ExpectAgree(12);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InputPanelTest, PanelSourceButtonChoosesTheMusicPageSource) {
    InPanel<BitmapButton>("InputBtn3")->Click(); // "BGM"
    EXPECT_EQ(Sent(), Frames{At(0, 88, 2)});
    EXPECT_EQ(InMain<ui::DropList>("SysInputBox")->ItemIndex(), 2);
    for (const char* n : {"InputBtn1", "InputBtn2", "InputBtn3", "InputBtn4"}) {
        const bool chosen = std::string_view(n) == "InputBtn3";
        EXPECT_EQ(InMain<BitmapButton>(n)->Down(), chosen) << n;
        EXPECT_EQ(InPanel<BitmapButton>(n)->Down(), chosen) << n;
    }
    // And the music page's own button draws the panel's.
    InMain<BitmapButton>("InputBtn6")->Click();
    EXPECT_EQ(Sent(), Frames{At(0, 88, 5)});
    EXPECT_TRUE(InPanel<BitmapButton>("InputBtn6")->Down());
    EXPECT_FALSE(InPanel<BitmapButton>("InputBtn3")->Down());
}

// Pictures of the input panel in both languages (scripts/screenshots runs this).
TEST_F(InputPanelTest, DISABLED_Screenshots) {
    ui::ApplyDarkStyle(*qApp);
    const QString out = qEnvironmentVariable("DQ5_SHOT_DIR", QDir::tempPath());
    InPanel<Slider>("MusGain1Bar")->SetPosition(25);
    InPanel<BitmapButton>("InputBtn3")->Click();
    for (int lang : {ui::Chinese, ui::English}) {
        window->Translate(lang);
        panel().adjustSize();
        QApplication::processEvents();
        const QString l = lang == ui::Chinese ? "zh" : "en";
        EXPECT_TRUE(panel().grab().save(QString("%1/input_panel_%2.png").arg(out, l)));
    }
}

} // namespace
} // namespace dq5::test
