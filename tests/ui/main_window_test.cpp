// The main window offscreen: bound names and tags, page choice, panels, unlock box,
// keys, layout on a short screen and the start language.
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/help_document.h"
#include "sonavel/ui/main_window.h"
#include "sonavel/ui/style.h"
#include "tests/ui/stub_dispatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace dq5::ui {
namespace {

// Each test calls Open, which builds the window and its panels through StubbedWindow. The raw
// pointers are borrowed from stubbed. dir and session are declared before stubbed, so the window
// is destroyed before the session and folder it uses.
class MainWindowTest : public ::testing::Test {
protected:
    // A zero screen width means 1920 x 1080; the height is overwritten along with it. Calling Open
    // again replaces the previous StubbedWindow, which destroys the old window before the new
    // pointers are taken.
    void Open(WindowSetup setup = {}) {
        if (setup.ProgramDir.isEmpty()) {
            setup.ProgramDir = dir.path();
        }
        if (setup.ScreenWidth == 0) {
            setup.ScreenWidth = 1920;
            setup.ScreenHeight = 1080;
        }
        // The panel pointers are taken right after construction, so each test reaches them without
        // searching the widget tree.
        stubbed = std::make_unique<StubbedWindow>(session, setup);
        win = stubbed->Main.get();
        sys = stubbed->Sys.get();
        save = stubbed->Save.get();
        input = stubbed->Input.get();
        notice = stubbed->Notice.get();
        win->show();
        ASSERT_TRUE(win->State().StartupDone);
    }
    // The window as on a screen of `screen` size whose free area is `free` (empty: all).
    void OpenOn(QSize screen, QRect free = {}) {
        WindowSetup s;
        s.ScreenWidth = screen.width();
        s.ScreenHeight = screen.height();
        s.Available = free;
        Open(s);
    }
    // Finds a child of the main window by object name and type. A missing one records a non-fatal
    // failure naming it and still returns nullptr to the caller.
    template <class T = QWidget> T* W(const char* name) const {
        T* w = win->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Sends a real left click to the widget's centre through QTest, so the click goes through the
    // widget's own mouse handling.
    void Click(const char* button) { QTest::mouseClick(W(button), Qt::LeftButton); }

    QTemporaryDir dir;
    EditorSession session;
    std::unique_ptr<StubbedWindow> stubbed;
    TForm1* win = nullptr;
    TForm4* sys = nullptr;
    TForm5* save = nullptr;
    TForm6* input = nullptr;
    TForm7* notice = nullptr;
};

TEST_F(MainWindowTest, TagExamplesHoldOnTheWidgets) {
    Open();
    EXPECT_EQ(Tag(W("MusQEdit3")), 24);
    EXPECT_EQ(Tag(W("MusModeBox3")), 20);
    EXPECT_EQ(Tag(W("MainLRLinkBox")), 90);
    // Some tags pack two numbers as high * 256 + low; here that is 14 * 256 + 10 = 3594.
    EXPECT_EQ(Tag(W("MainRdelayBar")), 14 * 256 + 10);
    const char* labels[] = {"MusBYBtn1", "MusPEQBtn1", "MusLSQBtn1", "MusHSQBtn1"};
    // The four band-mode labels share tag 10 and are told apart only by their place, 0 to 3 in
    // this order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Tag(W(labels[i])), 10);
        EXPECT_EQ(PlaceOf(W(labels[i])), i);
    }
    EXPECT_EQ(ScaleOf(W("Example")), Scale::None);
    EXPECT_EQ(ScaleOf(W("MusFreEdit1")), Scale::BandFreq);
    EXPECT_EQ(ScaleOf(W("MusModeBox1")), Scale::ListItem);
    EXPECT_EQ(PlaceOf(W("MusHPTypeBox")), 20);
    EXPECT_EQ(W<EditBox>("Example")->text(), "0Example");
    EXPECT_EQ(Tag(sys->findChild<QWidget*>("SysMusMaxVolBar")), 25 * 256 + 4);
    EXPECT_EQ(W<QLabel>("RzLabel9")->text(), "DQ5 V1.2.0 Digital Signal Processor");
}

// For every row of the binding tables, widget i must carry the row's name and kind and live in the
// window chosen by its Form. Form indexes the list {main, system, save, input}.
TEST_F(MainWindowTest, EveryBoundNameExistsInItsWindowWithItsKind) {
    Open();
    const BindingTables& t = win->Tables();
    for (std::size_t i = 0; i < t.Controls().size(); ++i) {
        const ControlDesc& d = t.Controls()[i];
        QWidget* w = win->Widget(static_cast<int>(i));
        ASSERT_NE(w, nullptr) << d.Name;
        EXPECT_EQ(w->objectName().toStdString(), d.Name);
        EXPECT_EQ(KindOf(w), d.Kind) << d.Name;
        // Form 0 to 3 picks the owner in this order. The notice form is not in the list.
        const QWidget* owners[] = {win, sys, save, input};
        const QWidget* owner = owners[static_cast<int>(d.Form)];
        EXPECT_EQ(w->window(), owner) << d.Name;
    }
    // Named controls of the window regions that the tables do not hold.
    for (const char* n :
         {"Image_PCLink",   "Image_Unlink",      "LinkLabel",        "TopPageControl",
          "FormPageItem",   "AdvPanel1",         "AdvPanel2",        "Image1",
          "FirstCheckGrop", "PanelPassWordEdit", "RzBmpButton4",     "RzToolButton1",
          "RzToolButton4",  "RzBmpButton1",      "RzBmpButton2",     "RzBmpButton3",
          "MaxFormBtn",     "AdvGroupBox3",      "AdvGroupBox16",    "AdvGroupBox13",
          "AdvGroupBox1",   "PaneInputBtn",      "PaneSysBtn",       "PaneSaveBtn",
          "EQResetBtn",     "CopyGrop",          "EQPassGrop",       "PinPuGroupBox",
          "PinPPBtn",       "PinDCFBtn",         "OutMuteBtn",       "OutRMuteBtn",
          "MainRVolLabel",  "OutRLevelGroupBox", "EffPageControl",   "AuxPageCtrol",
          "MusScrollBox",   "MicScrollBox",      "MainScrollBox",    "LeftAddBtn",
          "RightAddBtn3",   "MusHPTypeBoxBtn",   "MainLRLinkBoxBtn", "MusPitchSWBtn",
          "MicLinkBoxBtn",  "ComComboBox1",      "HintModePage",     "SysUserMangerGrop",
          "Examplexx",      "SysLogoEdit",       "SysLogoLabel"}) {
        W(n);
    }
    // Both phase buttons must be exactly 15 pixels wide.
    const int widths[] = {W("MainMusPhaseBtn")->width(), W("EchoEffPhaseBtn")->width()};
    EXPECT_EQ(widths[0], 15);
    EXPECT_EQ(widths[1], 15);
}

// After startup the music page and its tab are shown and its navigation button is down. The store
// already holds the flat equaliser values.
TEST_F(MainWindowTest, StartShowsTheMusicPage) {
    Open();
    EXPECT_EQ(win->ShownPageIndex(), 0);
    EXPECT_EQ(win->Core().Page.CurrentPage, 0);
    EXPECT_TRUE(W<BitmapButton>("FormMusTabBtn")->Down());
    EXPECT_EQ(W<QTabWidget>("TopPageControl")->currentIndex(), 0);
    // Flat equalisers: band 1 of the music channel is a 0 dB peak.
    EXPECT_EQ(session.Store().UiValue(MakeAddr(0, 12)), 120);
}

TEST_F(MainWindowTest, NavigationShowsItsPageAndSubTab) {
    Open();
    struct Case {
        const char* Button;
        int Page;
        int SubTab;
        int Module;
    };
    // The output, subwoofer and centre buttons all show page 3 and module 8; only their sub-tab
    // differs (2, 3, 4). The music row comes last, so the loop ends where the window started.
    const Case cases[] = {{"FormMICATabBtn", 1, 5, 3}, {"FormEFFTabBtn", 2, 1, 5},
                          {"FormMAINTabBtn", 3, 2, 8}, {"FormSUBTabBtn", 3, 3, 8},
                          {"FormCENTabBtn", 3, 4, 8},  {"FormMusTabBtn", 0, 0, 0}};
    for (const Case& c : cases) {
        Click(c.Button);
        EXPECT_EQ(win->ShownPageIndex(), c.Page) << c.Button;
        EXPECT_EQ(W<QTabWidget>("TopPageControl")->currentIndex(), c.SubTab) << c.Button;
        EXPECT_EQ(win->Core().Page.CurrentModule, c.Module) << c.Button;
        EXPECT_TRUE(W<BitmapButton>(c.Button)->Down());
    }
    // The subwoofer page hides the mic level bar and the right level and renames the volume
    // caption. Going back to the main output page brings the bar back.
    Click("FormSUBTabBtn");
    EXPECT_TRUE(W("MainMicLevelBar")->isHidden());
    EXPECT_TRUE(W("OutRLevelGroupBox")->isHidden());
    EXPECT_EQ(W<QLabel>("MainVolLabel")->text(), "超低音量");
    Click("FormMAINTabBtn");
    EXPECT_FALSE(W("MainMicLevelBar")->isHidden());
    EXPECT_EQ(W<QPushButton>("SameBtn")->text(), "主通道同步");
}

// The right level shows only while the right channel of the main or surround pair
// is chosen; the left channel and the linked pair hide it.
TEST_F(MainWindowTest, RightLevelShowsOnlyForTheRightChannel) {
    Open();
    struct Case {
        int CenSurView;
        int MainView;
        int SurroundView;
        const char* Button;
        bool Shown;
    };
    const Case cases[] = {
        {0, 0, 0, "FormMAINTabBtn", false}, {0, 1, 0, "FormMAINTabBtn", false},
        {0, 2, 0, "FormMAINTabBtn", true},  {1, 0, 0, "FormCENTabBtn", false},
        {1, 0, 2, "FormCENTabBtn", true},   {0, 2, 2, "FormCENTabBtn", false},
        {0, 2, 2, "FormSUBTabBtn", false},
    };
    for (const Case& c : cases) {
        // The view choices are written straight into the page state before the click, so the page
        // shown by the click reads them. On the centre page the surround choice counts only when
        // CenSurView is 1.
        PageState& p = win->Core().Page;
        p.CenSurView = c.CenSurView;
        p.MainLRView = c.MainView;
        p.SurroundLRView = c.SurroundView;
        Click(c.Button);
        EXPECT_EQ(!W("OutRLevelGroupBox")->isHidden(), c.Shown)
            << c.Button << " views " << c.CenSurView << c.MainView << c.SurroundView;
    }
}

// On the subwoofer page the mix rows and their captions are all hidden, but the music level label
// stays visible.
TEST_F(MainWindowTest, SubwooferPageHidesTheMixRowsWithTheirCaptions) {
    Open();
    Click("FormSUBTabBtn");
    for (const char* n : {"MainMicLevelLabel", "MainEchoALevelLabel", "MainRvbLevelLabel",
                          "MainMicLevelBar", "MainRvbPhaseLabel"}) {
        EXPECT_TRUE(W(n)->isHidden()) << n;
    }
    EXPECT_FALSE(W("MainMusLevelLabel")->isHidden());
    Click("FormMAINTabBtn");
    EXPECT_FALSE(W("MainMicLevelLabel")->isHidden());
}

// Each sub-tab strip shows its chosen channel from the first visit on.
TEST_F(MainWindowTest, SubTabStripMarksTheChosenChannelOnFirstVisit) {
    Open();
    const BindingTables& t = win->Tables();
    const std::pair<const char*, const std::vector<int>*> cases[] = {
        {"FormMusTabBtn", &t.MusicFunctionButtons},
        {"FormMICATabBtn", &t.MicButtons},
        {"FormEFFTabBtn", &t.EffectButtons},
        {"FormMAINTabBtn", &t.MainOutputButtons},
        {"FormCENTabBtn", &t.CenSurButtons}};
    // After the first click on each navigation button, only the first button of that page's
    // channel group is down.
    for (const auto& [button, group] : cases) {
        Click(button);
        for (std::size_t i = 0; i < group->size(); ++i) {
            EXPECT_EQ(static_cast<BitmapButton*>(win->Widget((*group)[i]))->Down(), i == 0)
                << button << " " << i;
        }
    }
}

// Choosing the second music function button shows page 8. The choice is kept across a visit to
// another page and recorded as CurrentPage 2 * 256 + 8 = 520. The all-pass button hides only while
// page 8 is shown.
TEST_F(MainWindowTest, MusicButtonWithDynamicEqChosenShowsPageEight) {
    Open();
    W<BitmapButton>("MusicTFuntionBtn2")->Click();
    EXPECT_EQ(win->ShownPageIndex(), 8);
    Click("FormMICATabBtn");
    Click("FormMusTabBtn");
    EXPECT_EQ(win->ShownPageIndex(), 8);
    EXPECT_EQ(win->Core().Page.CurrentPage, 2 * 256 + 8);
    EXPECT_TRUE(W("MusEQAllpassBtn")->isHidden());
    W<BitmapButton>("MusicTFuntionBtn1")->Click();
    EXPECT_EQ(win->ShownPageIndex(), 0);
    EXPECT_FALSE(W("MusEQAllpassBtn")->isHidden());
}

// A pane button opens its own panel and hides any other open one. The menu action then adds a
// panel without closing any. Choosing a page hides every panel and releases every pane button.
TEST_F(MainWindowTest, PageChoiceHidesOpenPanelsAndMenuOpeningKeepsOthers) {
    Open();
    Click("PaneSysBtn");
    EXPECT_TRUE(sys->isVisible());
    EXPECT_TRUE(W<BitmapButton>("PaneSysBtn")->Down());
    Click("PaneInputBtn"); // a pane button first hides the others
    EXPECT_FALSE(sys->isVisible());
    EXPECT_TRUE(input->isVisible());
    // After this action the input panel stays open and the save panel becomes visible too.
    win->findChild<QAction*>("SysPanelBtn")->trigger(); // the menu leaves them open
    EXPECT_TRUE(input->isVisible());
    EXPECT_TRUE(save->isVisible());
    Click("FormMICATabBtn");
    EXPECT_FALSE(input->isVisible());
    EXPECT_FALSE(save->isVisible());
    EXPECT_FALSE(W<BitmapButton>("PaneInputBtn")->Down());
    EXPECT_FALSE(W<BitmapButton>("PaneSaveBtn")->Down());
    EXPECT_EQ(win->ShownPageIndex(), 1);
}

// While the unlock box is shown, page buttons, pane buttons and the menu action all do nothing.
// Once it is hidden, the same navigation works again.
TEST_F(MainWindowTest, UnlockBoxBlocksNavigationAndPanels) {
    Open();
    win->ShowUnlockBox(true);
    Click("FormMICATabBtn");
    Click("PaneSaveBtn");
    win->findChild<QAction*>("VolPanelBtn")->trigger();
    EXPECT_EQ(win->ShownPageIndex(), 0);
    EXPECT_FALSE(save->isVisible());
    EXPECT_FALSE(sys->isVisible());
    win->ShowUnlockBox(false);
    Click("FormMICATabBtn");
    EXPECT_EQ(win->ShownPageIndex(), 1);
}

// The test expects "q" to raise the music volume and "a" to lower it. "w" steps the mic volume,
// shown here reaching 1.
TEST_F(MainWindowTest, MasterVolumeKeysActOnlyOutsideTextEdits) {
    Open();
    auto* music = W<Slider>("SysMusNormalVolBar");
    music->SetPosition(5);
    int changes = 0;
    QObject::connect(music, &Slider::Changed, [&] { ++changes; });
    // The window must be active for the key clicks to be delivered as typed keys.
    QApplication::setActiveWindow(win);
    // Typed into a name or a value edit, the letters are text only.
    for (const char* edit : {"PresetMode2Edit", "MusFreEdit1"}) {
        auto* e = W<EditBox>(edit);
        e->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), e);
        e->clear();
        QTest::keyClicks(e, "qqa");
        EXPECT_EQ(music->Position(), 5) << edit;
    }
    EXPECT_EQ(W<EditBox>("PresetMode2Edit")->text(), "qqa");
    // Anywhere else they step the volumes, and the focused control still gets them.
    auto* bar = W<Slider>("MusEQGainBar1");
    bar->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), bar);
    QTest::keyClicks(bar, "qqa");
    EXPECT_EQ(music->Position(), 6);
    EXPECT_EQ(changes, 3);
    QTest::keyClick(bar, Qt::Key_W);
    EXPECT_EQ(W<Slider>("SysMicNormalVolBar")->Position(), 1);
}

// The window opens inside the screen's free area, at the design size where that
// fits; it cannot be made smaller than its minimum, and its rows fit at the minimum.
TEST_F(MainWindowTest, OpensWithinTheFreeScreenAreaAndKeepsItsMinimum) {
    // On the 1366 x 768 screen the design width 1258 fits, but the height is cut to the free
    // height (728 or 768). On the large screen the design size 1258 x 863 fits. In both cases the
    // minimum width is half the screen width.
    struct Case {
        QSize Screen;
        QRect Free;
        QSize Opens;
        QSize Minimum;
    };
    const Case cases[] = {
        {{1366, 768}, {0, 0, 1366, 728}, {1258, 728}, {683, 718}},
        {{1366, 768}, {0, 0, 1366, 768}, {1258, 768}, {683, 718}},
        {{1920, 1080}, {0, 30, 1920, 1050}, {1258, 863}, {960, 780}},
    };
    for (const Case& c : cases) {
        OpenOn(c.Screen, c.Free);
        QApplication::processEvents();
        EXPECT_EQ(win->size(), c.Opens) << c.Free.height();
        EXPECT_TRUE(c.Free.contains(win->geometry())) << c.Free.height();
        // A request below the minimum is clamped to the minimum size in the case.
        win->resize(500, 400);
        EXPECT_EQ(win->size(), c.Minimum) << c.Free.height();
        // What the rows need at the least fits in the least the window may be.
        EXPECT_LE(win->layout()->totalMinimumSize().height(), c.Minimum.height());
        QApplication::processEvents();
        // After layout, the view's bottom edge, mapped into the window, must not fall below the
        // window's bottom.
        const QWidget* view = win->View();
        EXPECT_LE(view->mapTo(win, QPoint(0, view->height())).y(), win->height());
    }
}

// The curve and the band strips use the room of a larger window.
TEST_F(MainWindowTest, CurveAndBandStripFollowTheWindow) {
    Open();
    win->resize(1258, 863);
    QApplication::processEvents();
    const QSize design = win->View()->Picture()->size();
    auto* strip = W<QScrollArea>("MusScrollBox");
    EXPECT_FALSE(W("RightAddBtn")->isHidden()); // not every band in view
    // At 1920 x 1050 the curve picture grows more than 600 pixels wider, and the editor's picture
    // follows it exactly.
    win->resize(1920, 1050);
    QApplication::processEvents();
    const QSize big = win->View()->Picture()->size();
    EXPECT_GT(big.width(), design.width() + 600);
    EXPECT_GT(big.height(), design.height());
    EXPECT_EQ(win->View()->Editor().Picture().size(), big);
    // The band strip then takes its content's full hinted width, so every band is in view and both
    // scroll buttons hide.
    EXPECT_EQ(strip->width(), strip->widget()->sizeHint().width());
    EXPECT_TRUE(W("RightAddBtn")->isHidden());
    EXPECT_TRUE(W("LeftAddBtn")->isHidden());
    win->resize(1258, 863);
    QApplication::processEvents();
    // Going back to the design size gives exactly the first picture size and brings the right
    // scroll button back.
    EXPECT_EQ(win->View()->Picture()->size(), design);
    EXPECT_FALSE(W("RightAddBtn")->isHidden());
}

// A disabled control of every kind looks different from the same control enabled.
TEST_F(MainWindowTest, DisabledControlsLookDisabled) {
    // The dark style and font apply to the whole application, which other tests share. They are
    // saved here and put back at the end.
    const QFont oldFont = QApplication::font();
    const QString oldSheet = qApp->styleSheet();
    ApplyDarkStyle(*qApp);
    Open();
    for (const char* n : {"MusEQAllpassBtn", "EQResetBtn", "MusFreEdit1", "MusModeBox1",
                          "MusGain1Edit", "SysMusNormalVolBar", "SysMusNormalVolPane"}) {
        QWidget* w = W(n);
        // A missing widget has already been recorded as a failure by W, so it is skipped rather
        // than grabbed.
        if (w == nullptr) {
            continue;
        }
        const QImage on = w->grab().toImage();
        w->setEnabled(false);
        const QImage off = w->grab().toImage();
        w->setEnabled(true);
        EXPECT_NE(on, off) << n;
    }
    qApp->setStyleSheet(oldSheet);
    QApplication::setFont(oldFont);
}

// Counts mouse presses that reach the object it watches. It returns false so every event still
// goes on to its target.
struct PressCounter : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        // Only press events are counted.
        Count += e->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

// Only the window's background moves it; the title strip stays on the screen.
TEST_F(MainWindowTest, OnlyTheBackgroundMovesTheWindowAndTheTitleStaysOnScreen) {
    // The free area is 1040 pixels tall, which is what the later clamping checks measure against.
    WindowSetup s;
    s.Available = {0, 0, 1920, 1040};
    Open(s);
    QApplication::processEvents();
    // The window starts at a known place, so any move can be measured against (300, 200).
    win->move(300, 200);
    // Through the window, as the window system delivers a press; the window moves
    // under the mouse, so the release is where the press was, in its coordinates.
    auto dragAt = [this](QPoint at, QPoint by) {
        // The press and release are at the same window point; the mouse move in between is what
        // would drag the window.
        QWindow* w = win->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::mouseMove(w, at + by);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    };
    // Drags from the centre of a widget, mapped into window coordinates.
    auto drag = [&](QWidget* from, QPoint by) {
        dragAt(from->mapTo(win, from->rect().center()), by);
    };
    // A disabled control, and a group's own area: the press reaches the window (the
    // controls ignore it), and still the window stays.
    QWidget* control = W("EQResetBtn");
    // Disabled, the control ignores the press. The press falls through to the window, yet the
    // window must not move.
    control->setEnabled(false);
    drag(control, {40, 30});
    EXPECT_EQ(win->pos(), QPoint(300, 200));
    auto* group = W("AdvGroupBox16");
    // A point 3 pixels inside the group's lower-left corner. The assertion checks that it hits the
    // group itself and not one of its children.
    const QPoint inGroup = group->mapTo(win, QPoint(3, group->height() - 3));
    ASSERT_EQ(win->childAt(inGroup), group);
    // Exactly one press must reach the window, showing that it saw the press and still did not
    // move.
    PressCounter presses;
    win->installEventFilter(&presses);
    dragAt(inGroup, {40, 30});
    win->removeEventFilter(&presses);
    EXPECT_EQ(presses.Count, 1);
    EXPECT_EQ(win->pos(), QPoint(300, 200));
    // A drag on this label moves the window by the drag: (300, 200) + (40, 30) = (340, 230).
    drag(W("RzLabel9"), {40, 30});
    EXPECT_EQ(win->pos(), QPoint(340, 230));
    // A drag far up and left is clamped: the top stays at 0, and more than 100 pixels of width
    // stay on screen.
    drag(W("RzLabel9"), {-3000, -3000});
    EXPECT_EQ(win->y(), 0);
    EXPECT_GT(win->x() + win->width(), 100);
    // A drag far down and right keeps the 34-pixel title strip above the 1040 free bottom, and its
    // left edge more than 100 pixels from the screen's right side.
    drag(W("TitleStrip"), {5000, 5000});
    EXPECT_LE(win->y() + 34, 1040);
    EXPECT_LT(win->x(), 1920 - 100);
}

// Only one of the two buttons shows at a time: RzBmpButton1 while normal, MaxFormBtn while
// maximised.
TEST_F(MainWindowTest, MaximisedShowsOnlyTheRestoreButton) {
    Open();
    EXPECT_FALSE(W("RzBmpButton1")->isHidden());
    EXPECT_TRUE(W("MaxFormBtn")->isHidden());
    Click("RzBmpButton1");
    ASSERT_TRUE(win->isMaximized());
    EXPECT_TRUE(W("RzBmpButton1")->isHidden());
    EXPECT_FALSE(W("MaxFormBtn")->isHidden());
    Click("MaxFormBtn");
    EXPECT_FALSE(win->isMaximized());
    EXPECT_FALSE(W("RzBmpButton1")->isHidden());
    EXPECT_TRUE(W("MaxFormBtn")->isHidden());
}

// Each panel is opened by its pane button and then closed directly, not through the button.
TEST_F(MainWindowTest, PanelClosedByItsCloseBoxReleasesItsPaneButton) {
    Open();
    const std::pair<const char*, QWidget*> cases[] = {
        {"PaneSysBtn", sys}, {"PaneSaveBtn", save}, {"PaneInputBtn", input}};
    for (const auto& [button, panel] : cases) {
        Click(button);
        ASSERT_TRUE(W<BitmapButton>(button)->Down()) << button;
        // The pane button must be released when its panel is closed directly.
        panel->close();
        EXPECT_FALSE(W<BitmapButton>(button)->Down()) << button;
    }
}

// Without an audio input the analyser has nothing to draw from.
TEST_F(MainWindowTest, NoAudioInputMeansNoAudioFound) {
    Open();
    EXPECT_FALSE(win->View()->Editor().Analyser().AudioFound());
}

// With no free area given, the whole 1366 x 768 screen is used. The two left group boxes move to y
// 222 and 412, and the minimum becomes 683 x 718.
TEST_F(MainWindowTest, ShortScreenMovesTheLeftBoxesAndSetsTheMinimumHeight) {
    OpenOn({1366, 768});
    EXPECT_EQ(W("AdvGroupBox16")->y(), 222);
    EXPECT_EQ(W("AdvGroupBox13")->y(), 412);
    EXPECT_EQ(win->minimumHeight(), 718);
    EXPECT_EQ(win->minimumWidth(), 683);
}

// mod.dat holding "E" makes the window start in English. The language button's text is the Chinese
// word for language, not the English one.
TEST_F(MainWindowTest, EnglishLanguageFileStartsInEnglishAndSwitchWritesOnce) {
    QDir().mkpath(dir.path() + "/Mode");
    QFile f(dir.path() + "/Mode/mod.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("E\n");
    f.close();
    Open();
    EXPECT_EQ(win->State().Language, English);
    EXPECT_EQ(W<QLabel>("LinkLabel")->text(), "Off Line");
    EXPECT_EQ(W<QToolButton>("RzToolButton1")->text(), "语言");
    EXPECT_EQ(sys->windowTitle(), "System Panel");
    // Switching to Chinese relabels the link text and rewrites mod.dat as "C\n".
    win->findChild<QAction*>("ChBtn")->trigger();
    EXPECT_EQ(W<QLabel>("LinkLabel")->text(), "设备未连接");
    QFile back(dir.path() + "/Mode/mod.dat");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "C\n");
}

// The label text, its colour and which of the two link pictures is shown all come from the
// LinkView passed in.
TEST_F(MainWindowTest, LinkViewDrivesLabelColourAndPicture) {
    Open();
    LinkView v;
    v.Label = LinkText::Online;
    v.LabelColour = 0x00FF00;
    v.PcLinkShown = true;
    win->LinkChanged(v);
    EXPECT_EQ(W<QLabel>("LinkLabel")->text(), "设备已连接");
    EXPECT_FALSE(W("Image_PCLink")->isHidden());
    EXPECT_TRUE(W("Image_Unlink")->isHidden());
}

// This RzBmpButton1 is the notice form's own child, found in the notice and not in the main
// window.
TEST_F(MainWindowTest, WrongModelShowsTheNoticeAndCancelHidesIt) {
    Open();
    win->NewVersionNotice();
    ASSERT_TRUE(notice->isVisible());
    QTest::mouseClick(notice->findChild<QWidget*>("RzBmpButton1"), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
}

// The program folder is empty, so there is no guide. For each language, the box named
// HelpMessageBox must show that language's missing-guide text for the folder.
TEST_F(MainWindowTest, HelpWithoutAGuideSaysSoInTheInterfaceLanguage) {
    Open(); // the program folder is an empty scratch folder
    for (int language : {1, 0}) {
        win->Translate(language);
        win->findChild<QAction*>("HelpMenuItem")->trigger();
        auto* box = win->findChild<QMessageBox*>("HelpMessageBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), HelpMissingText(dir.path(), language));
        box->close();
        // Any box scheduled for deletion by its close is deleted here, so the next lookup finds
        // the new box.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The pages are laid out for Arial's widths: the font asks for it by name, then for
// its metric twin, so Latin text has the same widths wherever either is installed.
TEST(UiFontTest, LatinTextGetsArialOrItsMetricTwin) {
    // Without either font installed, the requested names cannot be checked against the font
    // actually used.
    const QStringList installed = QFontDatabase::families();
    if (!installed.contains("Arial") && !installed.contains("Liberation Sans")) {
        GTEST_SKIP() << "neither Arial nor Liberation Sans is installed";
    }
    // The font asks for Arial first and Liberation Sans second, at 11 pixels, and either may end
    // up being the one used.
    const QFont f = UiFont();
    EXPECT_EQ(f.families().mid(0, 2), (QStringList{"Arial", "Liberation Sans"}));
    EXPECT_EQ(f.pixelSize(), 11);
    const QString used = QFontInfo(f).family();
    EXPECT_TRUE(used == "Arial" || used == "Liberation Sans") << used.toStdString();
}

// The band edits are narrow columns: at the design size, in the program's own font
// and style, each must show its widest text (frequency, gain, Q) without clipping.
TEST_F(MainWindowTest, BandEditsShowTheirWidestTextAtTheDesignSize) {
    // The style and font affect the whole application; they are put back at the end.
    const QFont oldFont = QApplication::font();
    const QString oldSheet = qApp->styleSheet();
    ApplyDarkStyle(*qApp);
    Open();
    win->resize(1258, 863);
    const QFontMetrics fm(UiFont());
    int freq = 0;
    for (std::string_view t : FreqText) {
        freq = std::max(freq, fm.horizontalAdvance(QString::fromLatin1(t.data(), t.size()) + "Hz"));
    }
    // Widest text per band parameter: mode list, frequency, gain, Q.
    const int widest[] = {0, freq, fm.horizontalAdvance("-12.0dB"), fm.horizontalAdvance("10.00")};
    // Each of these pages is shown in turn, and only the edits visible on it are measured.
    const char* nav[] = {"FormMusTabBtn",  "FormMICATabBtn", "FormEFFTabBtn",
                         "FormMAINTabBtn", "FormHintTabBtn", "FormAUXTabBtn"};
    int checked = 0;
    for (const char* n : nav) {
        win->FormMusTabBtnClick(W<QObject>(n));
        QApplication::processEvents();
        // Every band of every module is tried with k = 1, 2, 3 (frequency, gain, Q). An address
        // with no edit, or a hidden edit, is skipped.
        for (int m : EditorModules) {
            for (int b = 0; b < EqBands[static_cast<std::size_t>(m)]; ++b) {
                for (int k = 1; k <= 3; ++k) {
                    const int i = win->Tables().ControlAt(MakeAddr(m, EqSlot(m, b, k)));
                    auto* e = qobject_cast<EditBox*>(win->Widget(i));
                    if (e == nullptr || !e->isVisible()) {
                        continue;
                    }
                    // Border, padding and the edit's own margin on each side.
                    EXPECT_LE(widest[k] + 8, e->width()) << e->objectName().toStdString();
                    ++checked;
                }
            }
        }
    }
    // At least one edit must have been measured, so the test cannot pass by skipping them all.
    EXPECT_GT(checked, 0);
    qApp->setStyleSheet(oldSheet);
    QApplication::setFont(oldFont);
}

// Pictures of every page in both languages at the design size, on a 1366 x 768
// screen, and filling a 1920 x 1080 screen as maximised, for looking at
// (scripts/screenshots runs the DISABLED_Screenshots cases).
TEST_F(MainWindowTest, DISABLED_Screenshots) {
    // Pictures go to DQ5_SHOT_DIR when that variable is set, otherwise to UI_SHOT_DIR. The
    // DISABLED_ prefix keeps Google Test from running this unless disabled tests are asked for.
    const QString out = qEnvironmentVariable("DQ5_SHOT_DIR", UI_SHOT_DIR);
    ApplyDarkStyle(*qApp);
    const char* names[] = {"music", "mic", "effects", "output", "hint",
                           "rec",   "aux", "system",  "deq"};
    // Navigation buttons that show each page; the system page (7) has none.
    const char* nav[] = {"FormMusTabBtn",  "FormMICATabBtn", "FormEFFTabBtn",
                         "FormMAINTabBtn", "FormHintTabBtn", "FormRECTabBtn",
                         "FormAUXTabBtn",  nullptr,          "FormDYNBtn"};
    struct Screen {
        QSize Size;
        QRect Free;
        QSize Window; // empty: as it opens
    };
    const Screen screens[] = {{{1920, 1080}, {0, 0, 1920, 1040}, {1258, 863}},
                              {{1366, 768}, {0, 0, 1366, 728}, {}},
                              {{1920, 1080}, {0, 0, 1920, 1080}, {1920, 1080}}};
    for (const Screen& screen : screens) {
        OpenOn(screen.Size, screen.Free);
        // An empty size keeps the window as it opened. The first screen uses the design size, and
        // the last fills the whole screen.
        if (screen.Window.isValid()) {
            win->resize(screen.Window);
        }
        const QSize size = win->size();
        for (int lang : {Chinese, English}) {
            win->Translate(lang);
            for (int page = 0; page < 9; ++page) {
                if (nav[page] != nullptr) {
                    win->FormMusTabBtnClick(W<QObject>(nav[page]));
                } else {
                    // Page 7 has no navigation button, so it is shown by index.
                    win->ShowPageIndex(page);
                }
                QApplication::processEvents();
                const QImage img = win->grab().toImage();
                ASSERT_FALSE(img.isNull());
                EXPECT_TRUE(img.save(QString("%1/editor_page%2_%3_%4_%5x%6.png")
                                         .arg(out)
                                         .arg(page)
                                         .arg(names[page])
                                         .arg(lang == Chinese ? "zh" : "en")
                                         .arg(size.width())
                                         .arg(size.height())));
            }
        }
        // The output page as automatic mode leaves it: its groups disabled.
        win->FormMusTabBtnClick(W<QObject>("FormMAINTabBtn"));
        // These groups are disabled by hand to picture the output page in its disabled state.
        for (const char* n : {"MainMixGroupBox", "OutLevelGroupBox", "OutDelayGroupBox",
                              "MainScrollBox", "EQPassGrop"}) {
            W(n)->setEnabled(false);
        }
        QApplication::processEvents();
        EXPECT_TRUE(win->grab().save(
            QString("%1/editor_disabled_%2x%3.png").arg(out).arg(size.width()).arg(size.height())));
        std::printf("window %dx%d: curve picture %dx%d\n", size.width(), size.height(),
                    win->View()->Picture()->width(), win->View()->Picture()->height());
    }
    // Each panel is sized to its contents and grabbed, in whichever language the screen loop left
    // it.
    for (auto [panel, name] : {std::pair<QWidget*, const char*>{sys, "TForm4"},
                               {save, "TForm5"},
                               {input, "TForm6"},
                               {notice, "TForm7"}}) {
        panel->adjustSize();
        panel->show();
        QApplication::processEvents();
        EXPECT_TRUE(panel->grab().save(QString("%1/editor_%2_en.png").arg(out, name)));
    }
}

} // namespace
} // namespace dq5::ui
