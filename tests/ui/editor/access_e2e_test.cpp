// The access lock and the volume/system panel against dq5sim: the lock shown after
// the read, the panel and administrator passwords, and the scene choice.
#include "sonavel/ui/editor/access_controls.h"
#include "sonavel/ui/forms.h"
#include "tests/ui/editor/editor_e2e_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dq5::test {
namespace {

using ui::BitmapButton;
using ui::EditBox;

// The messages the password fields showed, as "caption|text".
class AccessE2e : public EditorE2e {
protected:
    void SetUp() override {
        EditorE2e::SetUp();
        // Messages are recorded as "caption|text" instead of shown, so the tests compare them and
        // no dialog waits for a click.
        editor->Access().Tell = [this](QWidget*, const QString& caption, const QString& text) {
            told.push_back(caption + "|" + text);
        };
        window->Translate(0, false); // English
    }
    // The read at the fast pace: these tests are about what follows it.
    void Configure(LinkSettings& settings) override { settings.FastTransfer = true; }
    template <class T> T* Panel(const char* name) const {
        // Looks the widget up by object name among the system panel's children; nullptr if none
        // has that name and type.
        return editor->SysPanel().findChild<T*>(QString::fromLatin1(name));
    }
    // Requests the simulator logged under `request`, in order.
    std::vector<QJsonObject> Requests(const char* request) {
        // A short wait lets the simulator's log catch up before it is scanned; only entries whose
        // "request" field matches are kept.
        QTest::qWait(50);
        std::vector<QJsonObject> out;
        for (const QJsonObject& o : Received()) {
            if (o.value("request").toString() == request) {
                out.push_back(o);
            }
        }
        return out;
    }
    // Types into a field the way a user does, key by key.
    static void Type(EditBox* e, const char* digits, bool enter = false) {
        // Focus first, so the keys reach this field and its own key handling runs as for a user.
        e->setFocus();
        QTest::keyClicks(e, digits);
        if (enter) {
            QTest::keyClick(e, Qt::Key_Return);
        }
    }
    QStringList told;
};

TEST_F(LockedE2e, TheRefreshShowsTheLockThroughThePairAndSendsNothing) {
    // Waits up to ten seconds for the unlock box; the lock list then shows index 1, and module 30
    // slot 4 got no write.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->UnlockBoxVisible(); }, 10000));
    auto* panel = editor->SysPanel().findChild<BitmapButton*>("SysPanelBtn2");
    EXPECT_TRUE(panel->isChecked());
    EXPECT_EQ(editor->SysPanel().findChild<ui::DropList*>("SysLockBox")->ItemIndex(), 1);
    EXPECT_TRUE(WritesTo(30, 4).empty());
}

TEST_F(AccessE2e, OldPanelPasswordOpensTheNewFieldOrSaysItIsWrong) {
    auto* old = Panel<EditBox>("PassPanelLabel1");
    auto* neu = Panel<EditBox>("NewPassLabel1");
    const struct {
        const char* Typed;
        const char* Left; // what the old field holds afterwards
        bool Opens;
        QStringList Told;
    } cases[] = {
        {"123", "123", false, {}},                        // too short: nothing yet
        {"9876", "", false, {"Confirm|Password Error!"}}, // wrong: cleared, said so
        {"12x34", "", true, {}},                          // letters are not taken
    };
    // Each case starts from an empty old field and an empty message list, so results do not carry
    // over.
    for (const auto& c : cases) {
        old->clear();
        told.clear();
        Type(old, c.Typed);
        EXPECT_EQ(old->text(), c.Left) << c.Typed;
        EXPECT_EQ(neu->isEnabled(), c.Opens) << c.Typed;
        EXPECT_EQ(told, c.Told) << c.Typed;
    }
    EXPECT_EQ(old->echoMode(), QLineEdit::Password);
    // Only a new password can send a request, and none of these cases sets one.
    EXPECT_TRUE(Requests("panel_password_set").empty());
}

TEST_F(AccessE2e, NewPanelPasswordIsSentOnceAndConfirmed) {
    auto* ok = Panel<BitmapButton>("RzBmpButton23");
    Type(Panel<EditBox>("PassPanelLabel1"), "1234");
    auto* neu = Panel<EditBox>("NewPassLabel1");
    // Three digits leave OK disabled; the fourth, "1", enables it.
    Type(neu, "432");
    EXPECT_FALSE(ok->isEnabled());
    Type(neu, "1");
    ASSERT_TRUE(ok->isEnabled());
    ok->Click();
    // Sending clears the new field and disables it and OK until the old password is given again.
    EXPECT_FALSE(neu->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(neu->text().isEmpty());
    ASSERT_TRUE(WaitIdle());
    const auto sets = Requests("panel_password_set");
    ASSERT_EQ(sets.size(), 1U);
    // The simulator logs that it was set, never the digits.
    EXPECT_FALSE(sets[0].contains("data"));
    EXPECT_EQ(session.PanelPassword(), "4321");
    // Waits up to five seconds for a top-level message box with the confirmation text.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box != nullptr && box->text() == "Password is Changed!") {
                    return true;
                }
            }
            return false;
        },
        5000));
}

TEST_F(AccessE2e, AdministratorPasswordChangeFollowsItsFields) {
    auto* old = Find<EditBox>("SysPanelLabel1");
    auto* neu = Find<EditBox>("NewSysPassLabel1");
    auto* confirm = Find<EditBox>("NewSysPassLabel2");
    const struct {
        const char* New;
        const char* Confirm;
        QStringList Told;
        const char* Now; // the administrator password afterwards
    } cases[] = {
        {"123456", "123456", {}, "123456"},                          // the same: cleared, silent
        {"654321", "654320", {"Confirm|Password Error!"}, "123456"}, // mismatch
        {"654321", "654321", {}, "654321"},                          // sent
    };
    for (const auto& c : cases) {
        told.clear();
        // The current password is read from the session each round, since the third round is the
        // one that changes it.
        Type(old, session.SysPassword().c_str(), true);
        ASSERT_TRUE(neu->isEnabled()) << c.New;
        EXPECT_FALSE(confirm->isEnabled());
        Type(neu, c.New, true); // the sixth digit is seen on the next key
        ASSERT_TRUE(confirm->isEnabled()) << c.New;
        Type(confirm, c.Confirm, true);
        EXPECT_EQ(told, c.Told) << c.New;
        for (EditBox* e : {old, neu, confirm}) {
            EXPECT_TRUE(e->text().isEmpty()) << c.New;
        }
        EXPECT_FALSE(neu->isEnabled());
        EXPECT_FALSE(confirm->isEnabled());
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(session.SysPassword(), c.Now);
    }
    // One request in all: the unchanged password and the mismatch send nothing.
    EXPECT_EQ(Requests("system_password_set").size(), 1U);
}

TEST_F(AccessE2e, AdministratorEntryOpensOneUserOrManagerChoice) {
    auto* entry = Find<EditBox>("SysPassEdit");
    auto* group = Find<QGroupBox>("SysUserMangerGrop");
    EXPECT_FALSE(group->isEnabled());
    // A wrong password with the enter button says so, leaves the group disabled and clears the
    // entry.
    entry->setText("123457");
    window->findChild<BitmapButton*>("RzBmpButton118")->Click();
    EXPECT_EQ(told, QStringList{"Confirm|Password Error!"});
    EXPECT_FALSE(group->isEnabled());
    EXPECT_TRUE(entry->text().isEmpty());

    entry->setText("123456");
    window->findChild<BitmapButton*>("RzBmpButton118")->Click();
    ASSERT_TRUE(group->isEnabled());
    // Choosing manager disables the group again and writes 1 to module 30 slot 8.
    window->findChild<BitmapButton*>("SysManagerBtn")->Click();
    EXPECT_FALSE(group->isEnabled());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WritesTo(30, 8), std::vector<int>{1});
    EXPECT_TRUE(window->findChild<BitmapButton*>("SysManagerBtn")->isChecked());
}

// Automatic mode: a scene is a manual choice, so the mode goes first.
class AutomaticE2e : public AccessE2e {
protected:
    // Module 0 slot 85 starts at 0 in the simulator, putting the processor in automatic mode.
    void Prepare(sim::SimState& state) override { state.SetValue(0, 85, 0); }
};

TEST_F(AutomaticE2e, ChoosingDanceSwitchesToManualFirstAndFreesTheOutputPage) {
    auto* level = Find<QWidget>("MainLevelBar");
    ASSERT_FALSE(level->isEnabled());
    Panel<BitmapButton>("DiscoModeBtn")->Click();
    ASSERT_TRUE(WaitIdle());
    QTest::qWait(50);
    std::vector<int> order;
    for (const QJsonObject& o : Received()) {
        if (o.value("kind").toString() == "write" && o.value("module").toInt() == 0) {
            // Each module 0 write is packed as slot * 10 + value, so 851 is slot 85 set to 1.
            order.push_back(o.value("slot").toInt() * 10 + o.value("value").toInt());
        }
    }
    EXPECT_EQ(order, (std::vector<int>{851, 861})); // 85 = 1, then 86 = 1
    EXPECT_TRUE(level->isEnabled());
    EXPECT_TRUE(Panel<BitmapButton>("ManulModeBtn")->isChecked());
    EXPECT_TRUE(Panel<BitmapButton>("DiscoModeBtn")->isChecked());
    EXPECT_EQ(window->Core().ManualMode, 1);
    EXPECT_FALSE(window->Core().RedrawSuspended);
}

// A processor that is not the expected model: the notice leads to the updater.
class WrongModelE2e : public EditorE2e {
protected:
    // The simulator reports another model; the fixture is told not to wait for the session to go
    // online.
    void Prepare(sim::SimState& state) override { state.Model = "QOR-DQ4"; }
    bool ExpectsOnline() const override { return false; }
};

TEST_F(WrongModelE2e, TheNoticeGivesTheLinkUpAndOkStartsTheUpdater) {
    // A stand-in updater in the program folder notes that it ran.
    ASSERT_TRUE(QDir(dir.Path()).mkpath("Flashwell"));
    const QString updater = QDir(dir.Path()).filePath("Flashwell/Flashwell-EN");
    QFile f(updater);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    f.close();
    // The owner's execute bit lets the editor run the script.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    window->Translate(0, false);

    // Panels()[3] is the notice; it may take up to twenty seconds to appear.
    QWidget* notice = window->Panels()[3];
    ASSERT_TRUE(QTest::qWaitFor([notice] { return notice->isVisible(); }, 20000));
    EXPECT_FALSE(session.Online());
    // OK hides the notice and leaves the link offline; the marker file must then appear within ten
    // seconds.
    notice->findChild<ui::PlainButton*>("RzBmpButton23")->Click();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(session.View().Label, LinkText::Offline);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(updater + ".ran"); }, 10000));
}

} // namespace
} // namespace dq5::test
