// The fast transfer setting: off unless stored, kept in the settings file, and the
// device menu's checkable item in both languages.
#include "platform/product_settings.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/editor_settings.h"
#include "sonavel/ui/main_window.h"
#include "tests/ui/stub_dispatch.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

namespace dq5::ui {
namespace {

// Each test gets its own fresh temporary folder for the settings file. SetUp stops the test if
// that folder could not be made, so nothing is read from or written to a shared place.
class FastTransferSettingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(FastTransferSettingTest, OffUntilStoredThenKeptForTheNextStart) {
    ProductSettings s(dir.path());
    EXPECT_FALSE(s.FastTransfer());
    EXPECT_FALSE(LinkSettings{}.FastTransfer);
    // Each store is checked through a newly built ProductSettings on the same folder, not through
    // s. The value must therefore reach the file to count as kept for the next start.
    StoreFastTransfer(nullptr, 0, s, true);
    EXPECT_TRUE(ProductSettings(dir.path()).FastTransfer());
    StoreFastTransfer(nullptr, 0, s, false);
    EXPECT_FALSE(ProductSettings(dir.path()).FastTransfer());
}

// The link settings are set first, with a host and port. Turning fast transfer on afterwards must
// set the flag and leave the port as it was.
TEST_F(FastTransferSettingTest, SessionChangesOnlyThePace) {
    EditorSession session;
    LinkSettings ls;
    ls.TcpHost = "127.0.0.1";
    ls.TcpPort = "4000";
    session.SetLinkSettings(ls);
    // Called after SetLinkSettings, so the check below shows that the flag is set on top of the
    // stored settings and does not replace them.
    session.SetFastTransfer(true);
    EXPECT_TRUE(session.Settings().FastTransfer);
    EXPECT_EQ(session.Settings().TcpPort, "4000");
}

// The window is built through StubbedWindow at a fixed 1920 x 1080 screen size. The item is found
// by object name and must sit in the menu named SheBPopupMenu. Before any Translate call its text
// is the Chinese one, and Translate(1) gives that same text back.
TEST_F(FastTransferSettingTest, DeviceMenuHasACheckableItemInBothLanguages) {
    EditorSession session;
    WindowSetup setup;
    setup.ProgramDir = dir.path();
    setup.ScreenWidth = 1920;
    setup.ScreenHeight = 1080;
    StubbedWindow stubbed(session, setup);
    TForm1& win = *stubbed.Main;
    win.show();
    auto* item = win.findChild<QAction*>("FastTransferMenuItem");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent()->objectName(), "SheBPopupMenu");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(item->text(), QString::fromUtf8("快速传输"));
    win.Translate(0);
    EXPECT_EQ(item->text(), QStringLiteral("Fast transfer"));
    // The check is set before the switch to language 1, so the next assertion shows that Translate
    // keeps the item's checked state rather than rebuilding it.
    item->setChecked(true);
    win.Translate(1);
    EXPECT_TRUE(item->isChecked()) << "a language switch keeps the check";
    EXPECT_EQ(item->text(), QString::fromUtf8("快速传输"));

    // A picture of the menu for looking at.
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    // Saves one picture per language into UI_SHOT_DIR. The menu is popped up at the origin so it
    // is laid out before the grab, and hidden again before the next language.
    for (const int language : {0, 1}) {
        win.Translate(language);
        menu->popup({0, 0});
        menu->grab().save(QStringLiteral(UI_SHOT_DIR) +
                          (language == 1 ? "/device_menu_cn.png" : "/device_menu_en.png"));
        menu->hide();
    }
}

} // namespace
} // namespace dq5::ui
