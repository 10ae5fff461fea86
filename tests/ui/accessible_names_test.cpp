// Screen reader names: made from the captions around each control, in the interface
// language, following a language switch and a shared page shown for another channel.
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/accessible_names.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window.h"
#include "tests/ui/stub_dispatch.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <map>
#include <memory>

namespace dq5::ui {
namespace {

// The naming rules on a small hand-made group: row captions, repeated captions, a
// sign button with its label beside it, a table with column heads, own captions.
TEST(AccessibleNameTest, RulesOnAHandMadeGroup) {
    QWidget window;
    auto* box = new QGroupBox(&window);
    Tr(box, "滤波", "Filter");
    auto* g = new QGridLayout(box);
    auto caption = [&](int row, int col, const char* zh, const char* en) {
        auto* l = new QLabel(box);
        Tr(l, zh, en);
        g->addWidget(l, row, col);
    };
    caption(0, 0, "高通", "HPF");
    auto* hpType = new DropList(box);
    g->addWidget(hpType, 0, 1);
    caption(1, 0, "频率", "Freq");
    auto* hpFreq = new Slider(Qt::Horizontal, box);
    g->addWidget(hpFreq, 1, 1);
    auto* hpPane = new ValuePane(box);
    g->addWidget(hpPane, 1, 2);
    caption(2, 0, "低通", "LPF");
    g->addWidget(new DropList(box), 2, 1);
    caption(3, 0, "频率", "Freq");
    auto* lpFreq = new Slider(Qt::Horizontal, box);
    g->addWidget(lpFreq, 3, 1);
    auto* phase = new BitmapButton("+", box);
    g->addWidget(phase, 3, 2);
    caption(3, 3, "相位", "Phase");
    auto* buttons = new QHBoxLayout;
    auto* off = new BitmapButton(QString(), box);
    Tr(off, "关闭", "Off");
    buttons->addWidget(off);
    g->addLayout(buttons, 4, 0, 1, 3);

    auto* table = new QWidget(&window);
    auto* t = new QGridLayout(table);
    t->addWidget(new QLabel("Bass +", table), 0, 1);
    t->addWidget(new QLabel("MUSIC", table), 1, 0);
    auto* cell = new EditBox(table);
    t->addWidget(cell, 1, 1);
    auto* bare = new Slider(Qt::Vertical, table);
    SetOwnCaption(bare, "第2段增益", "Band 2 gain");
    t->addWidget(bare, 2, 2);

    struct Case {
        QWidget* Control;
        const char* Zh;
        const char* En;
    };
    const Case cases[] = {
        {hpType, "滤波：高通", "Filter: HPF"},
        {hpFreq, "滤波：高通 频率", "Filter: HPF Freq"},
        {lpFreq, "滤波：低通 频率", "Filter: LPF Freq"},
        {phase, "滤波：低通 频率 相位", "Filter: LPF Freq Phase"},
        {off, "滤波：关闭", "Filter: Off"},
        {cell, "MUSIC Bass +", "MUSIC Bass +"},
        {bare, "第2段增益", "Band 2 gain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessibleNameOf(c.Control, Chinese), QString::fromUtf8(c.Zh));
        EXPECT_EQ(AccessibleNameOf(c.Control, English), QString::fromUtf8(c.En));
    }
    // A pane's name carries the value it shows, as its text is hidden behind the name.
    NameControls(&window, English);
    EXPECT_EQ(hpFreq->accessibleName(), "Filter: HPF Freq");
    EXPECT_EQ(hpPane->accessibleName(), "Filter: HPF Freq");
    hpPane->SetCaption("120Hz");
    EXPECT_EQ(hpPane->accessibleName(), "Filter: HPF Freq, 120Hz");
}

class AccessibleNamesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowSetup setup;
        setup.ProgramDir = dir.path();
        setup.ScreenWidth = 1920;
        setup.ScreenHeight = 1080;
        stubbed = std::make_unique<StubbedWindow>(session, setup);
        win = stubbed->Main.get();
        sys = stubbed->Sys.get();
        save = stubbed->Save.get();
        input = stubbed->Input.get();
        notice = stubbed->Notice.get();
        win->show();
        ASSERT_TRUE(win->State().StartupDone);
        ASSERT_EQ(win->State().Language, Chinese);
    }
    QString NameOf(const char* control) const {
        QWidget* w = win->Widget(win->Tables().Find(control));
        EXPECT_NE(w, nullptr) << control;
        return w != nullptr ? w->accessibleName() : QString();
    }
    void Click(const char* button) {
        QTest::mouseClick(win->findChild<QWidget*>(button), Qt::LeftButton);
    }

    QTemporaryDir dir;
    EditorSession session;
    std::unique_ptr<StubbedWindow> stubbed;
    TForm1* win = nullptr;
    TForm4* sys = nullptr;
    TForm5* save = nullptr;
    TForm6* input = nullptr;
    TForm7* notice = nullptr;
};

TEST_F(AccessibleNamesWindowTest, MasterVolumesAreToldApartInBothLanguages) {
    struct Case {
        int Slot;
        const char* Zh;
        const char* En;
    };
    const Case cases[] = {{1, "主音量：音乐", "Master Volume: Music"},
                          {0, "主音量：话筒", "Master Volume: Mic"},
                          {2, "主音量：效果", "Master Volume: Effect"}};
    for (int language : {Chinese, English, Chinese}) {
        win->Translate(language);
        for (const Case& c : cases) {
            const QString expected = QString::fromUtf8(language == Chinese ? c.Zh : c.En);
            QWidget* bar = win->ControlAt(MakeAddr(25, c.Slot));
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->accessibleName(), expected) << c.En;
            // As a screen reader asks for it.
            QAccessibleInterface* told = QAccessible::queryAccessibleInterface(bar);
            ASSERT_NE(told, nullptr);
            EXPECT_EQ(told->text(QAccessible::Name), expected);
            // The pane beside it says the same and then its value.
            QWidget* pane = win->Widget(win->Tables().PartnerAt(MakeAddr(25, c.Slot)));
            ASSERT_NE(pane, nullptr);
            EXPECT_TRUE(pane->accessibleName().startsWith(expected))
                << pane->accessibleName().toStdString();
        }
    }
}

// Every value control the tables bind, on every page and panel, has a name in both
// languages, and the two languages' names are made from their own captions.
TEST_F(AccessibleNamesWindowTest, EveryBoundValueControlHasANameInBothLanguages) {
    const BindingTables& t = win->Tables();
    std::map<int, std::map<int, QString>> names; // language -> control -> name
    for (int language : {English, Chinese}) {
        win->Translate(language);
        for (std::size_t i = 0; i < t.Controls().size(); ++i) {
            const ControlDesc& d = t.Controls()[i];
            if (static_cast<int>(i) == ExampleIndex || d.Kind == ControlKind::Label ||
                d.Kind == ControlKind::PlainButton) {
                continue;
            }
            QWidget* w = win->Widget(static_cast<int>(i));
            ASSERT_NE(w, nullptr) << d.Name;
            EXPECT_FALSE(w->accessibleName().trimmed().isEmpty()) << d.Name;
            names[language][static_cast<int>(i)] = w->accessibleName();
        }
    }
    // Where the window shows a Chinese caption the Chinese name is not the English one.
    EXPECT_NE(NameOf("SysMusNormalVolBar"), names[English][t.Find("SysMusNormalVolBar")]);
    const int maxVol = t.Find("SysMusMaxVolBar", FormId::VolumePanel);
    EXPECT_EQ(names[English][maxVol], "Max Volume Set: Max Music Volume");
    EXPECT_EQ(names[Chinese][maxVol], QString::fromUtf8("最大音量设置：音乐最大音量"));
}

// The output page serves main, centre and subwoofer: the names follow the captions
// the page shows for the chosen channel, in the language shown.
TEST_F(AccessibleNamesWindowTest, SharedOutputPageNamesFollowTheChosenChannel) {
    struct Case {
        const char* Button;
        const char* Zh;
        const char* En;
    };
    const Case cases[] = {{"FormMAINTabBtn", "音量：输出音量", "Level: Out Level"},
                          {"FormCENTabBtn", "音量：中置音量", "Level: Center Level"},
                          {"FormSUBTabBtn", "音量：超低音量", "Level: SUB Level"},
                          {"FormMAINTabBtn", "音量：输出音量", "Level: Out Level"}};
    QWidget* level = win->ControlAt(MakeAddr(8, 11));
    ASSERT_NE(level, nullptr);
    for (int language : {Chinese, English}) {
        win->Translate(language);
        for (const Case& c : cases) {
            Click(c.Button);
            EXPECT_EQ(level->accessibleName(), QString::fromUtf8(language == Chinese ? c.Zh : c.En))
                << c.Button;
        }
    }
}

// The microphone page shows MIC 1 or MIC 2 with the same controls: a band's name says
// what it sets on the shown channel and stays the same across the switch.
TEST_F(AccessibleNamesWindowTest, MicrophonePageNamesDescribeTheRoleOnBothChannels) {
    win->Translate(English);
    Click("FormMICATabBtn");
    QWidget* gain = win->ControlAt(MakeAddr(3, EqSlot(3, 2, 2)));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->accessibleName(), "EQ: Band 3 gain");
    QWidget* gate = win->ControlAt(MakeAddr(3, 2));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->accessibleName(), "MIC: Gate");
    EXPECT_EQ(win->Session().Sel().MicSelect, 3);
    // The second microphone: the same page and controls, now standing for MIC 2.
    win->FormMusTabBtnClick(win->Widget(win->Tables().NavigationButtons[3]));
    ASSERT_EQ(win->Session().Sel().MicSelect, 4);
    EXPECT_EQ(gain->accessibleName(), "EQ: Band 3 gain");
    EXPECT_EQ(gate->accessibleName(), "MIC: Gate");
    win->Translate(Chinese);
    EXPECT_EQ(gain->accessibleName(), QString::fromUtf8("均衡：第3段增益"));
    EXPECT_EQ(gate->accessibleName(), QString::fromUtf8("话筒：Gate"));
    // A spin button's arrows say which way they step.
    const int spin = win->Tables().CompanionAt(MakeAddr(3, EqSlot(3, 2, 1)), 0);
    ASSERT_NE(spin, NoControl);
    QStringList arrows;
    for (auto* arrow : win->Widget(spin)->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        arrows << arrow->accessibleName();
    }
    arrows.sort();
    EXPECT_EQ(arrows, QStringList({QString::fromUtf8("均衡：第3段频率 减小"),
                                   QString::fromUtf8("均衡：第3段频率 增大")}));
}

} // namespace
} // namespace dq5::ui
