// The device menu's network address: the menu item in both languages, the dialog's
// check, and the settings that feed the link.
#include "platform/product_settings.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/editor_settings.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window.h"
#include "sonavel/ui/network_address_dialog.h"
#include "sonavel/ui/style.h"
#include "tests/ui/stub_dispatch.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace dq5::ui {
namespace {

// Looks up the standard button through the dialog's first QDialogButtonBox child, so a test
// presses the same button a user would instead of calling accept directly.
QPushButton* Button(NetworkAddressDialog& d, QDialogButtonBox::StandardButton which) {
    return d.findChild<QDialogButtonBox*>()->button(which);
}

// Replaces the whole text as keystrokes: select all, delete, then type each character, so the edit
// receives the input the way a user's typing would deliver it.
void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Each refused Ok leaves the dialog visible with the problem label filled in; only when both host
// and port pass does result() become Accepted and Address() return the typed values, the port text
// "5555" becoming the number 5555.
TEST(NetworkAddressDialog, AcceptsOnlyACheckedAddress) {
    NetworkAddressDialog d({"127.0.0.5", 8899}, 0);
    d.show();
    EXPECT_EQ(d.HostEdit()->text(), "127.0.0.5");
    EXPECT_EQ(d.PortEdit()->text(), "8899");

    Type(d.HostEdit(), "127.0.0 .7");
    QTest::mouseClick(Button(d, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible()) << "a host with a space is refused";
    // Compared with AddressProblemText for language 0, so this check follows the text table
    // instead of repeating the English.
    EXPECT_EQ(d.ProblemLabel()->text(), AddressProblemText(AddressProblem::BadHost, 0));

    Type(d.HostEdit(), "dq5.local");
    // 70000 is above 65535, the top of the range named in the expected text, so the port is
    // refused even though the host now passes.
    Type(d.PortEdit(), "70000");
    QTest::mouseClick(Button(d, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.ProblemLabel()->text(), "The port must be a number from 1 to 65535.");

    Type(d.PortEdit(), "5555");
    QTest::mouseClick(Button(d, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Address(), (NetworkAddress{"dq5.local", 5555}));
}

TEST(NetworkAddressDialog, SpeaksChinese) {
    // The second argument is the language: 1 gives the Chinese texts and 0 the English ones, as
    // every test here assumes.
    NetworkAddressDialog d({"127.0.0.2", 8899}, 1);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("网络地址"));
    EXPECT_EQ(Button(d, QDialogButtonBox::Ok)->text(), QString::fromUtf8("确定"));
    Type(d.HostEdit(), "");
    // Calling accept() directly runs the same check as pressing Ok; an empty host shows the
    // empty-host text and leaves result() at Rejected.
    d.accept();
    EXPECT_EQ(d.ProblemLabel()->text(), QString::fromUtf8("请输入设备的IP地址或主机名。"));
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

// Each problem needs a text in both languages and the two must differ, which catches an entry left
// in one language for both.
TEST(NetworkAddressDialog, EveryProblemHasBothTexts) {
    for (AddressProblem p :
         {AddressProblem::EmptyHost, AddressProblem::BadHost, AddressProblem::BadPort}) {
        EXPECT_FALSE(AddressProblemText(p, 0).isEmpty());
        EXPECT_FALSE(AddressProblemText(p, 1).isEmpty());
        EXPECT_NE(AddressProblemText(p, 0), AddressProblemText(p, 1));
    }
}

class EditorSettingsTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder for ProductSettings, so nothing stored by one test
    // is seen by another.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(EditorSettingsTest, TheLinkTakesTheStoredAddress) {
    ProductSettings s(dir.path());
    LinkSettings link;
    // With nothing stored, ApplyNetworkSetting fills the link with the factory host and the port
    // text "8899".
    ApplyNetworkSetting(s, link);
    EXPECT_EQ(link.TcpHost, FactoryTcpHost) << "nothing stored: the factory address";
    EXPECT_EQ(link.TcpPort, "8899");
    ASSERT_TRUE(s.SetNetworkAddress({"127.0.0.1", 5555}));
    // A stored address replaces both fields on the next apply, the port written into the link as
    // the text "5555".
    ApplyNetworkSetting(s, link);
    EXPECT_EQ(link.TcpHost, "127.0.0.1");
    EXPECT_EQ(link.TcpPort, "5555");
}

TEST_F(EditorSettingsTest, OkStoresTheAddressAndHandsItOn) {
    ProductSettings s(dir.path());
    LinkSettings link;
    link.TcpHost = "127.0.0.1";
    link.TcpPort = "4000";
    std::optional<NetworkAddress> handed;
    // The dialog is modal, so EditNetworkAddress blocks in its own event loop; this zero-delay
    // timer fires inside that loop, finds the dialog as the active modal widget and edits and
    // accepts it there.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<NetworkAddressDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->PortEdit()->text(), "4000") << "opens with the link's address";
        d->PortEdit()->setText("4001");
        d->accept();
    });
    EXPECT_TRUE(
        EditNetworkAddress(nullptr, 0, link, s, [&](const NetworkAddress& a) { handed = a; }));
    EXPECT_EQ(handed, (NetworkAddress{"127.0.0.1", 4001}));
    // A new ProductSettings read from the same folder shows the address was stored there, not only
    // handed to the callback.
    EXPECT_EQ(ProductSettings(dir.path()).NetworkAddressSetting(), handed);
}

TEST_F(EditorSettingsTest, DeviceMenuOffersTheNetworkAddressInBothLanguages) {
    EditorSession session;
    WindowSetup setup;
    setup.ProgramDir = dir.path();
    setup.ScreenWidth = 1920;
    setup.ScreenHeight = 1080;
    StubbedWindow stubbed(session, setup);
    TForm1& win = *stubbed.Main;
    win.show();
    auto* item = win.findChild<QAction*>("NetAddrMenuItem");
    ASSERT_NE(item, nullptr);
    // The item must hang under the device menu, the object named SheBPopupMenu.
    EXPECT_EQ(item->parent()->objectName(), "SheBPopupMenu");
    // The window starts in Chinese; Translate(0) must relabel the same action in English.
    EXPECT_EQ(item->text(), QString::fromUtf8("网络地址…"));
    win.Translate(0);
    EXPECT_EQ(item->text(), QString::fromUtf8("Network address…"));
    // Triggering the item must emit NetworkAddressRequested exactly once; the spy counts the
    // emissions.
    QSignalSpy asked(&win, &TForm1::NetworkAddressRequested);
    item->trigger();
    EXPECT_EQ(asked.count(), 1);
}

// Pictures of the dialog in both languages, with a refused port, for looking at.
TEST(NetworkAddressDialog, DISABLED_Screenshots) {
    // The output folder comes from DQ5_SHOT_DIR, or UI_SHOT_DIR when that variable is unset; the
    // DISABLED_ prefix keeps this out of ordinary runs.
    const QString out = qEnvironmentVariable("DQ5_SHOT_DIR", UI_SHOT_DIR);
    ApplyDarkStyle(*qApp);
    for (int language : {0, 1}) {
        NetworkAddressDialog d({"127.0.0.5", 8899}, language);
        // 88990 is outside the port range, so the accept() below is refused and leaves the port
        // problem on show for the picture.
        d.PortEdit()->setText("88990");
        d.accept();
        d.show();
        d.adjustSize();
        EXPECT_TRUE(d.grab().save(
            QString("%1/network_address_%2.png").arg(out, language == 1 ? "zh" : "en")));
    }
}

} // namespace
} // namespace dq5::ui
