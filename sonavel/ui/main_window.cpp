// The main window shell: regions, page choice, panels, keys, timer and start-up.
#include "sonavel/ui/main_window.h"

#include "sonavel/eq/eq_points.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/accessible_names.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/help_document.h"
#include "sonavel/ui/link_texts.h"
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"
#include "sonavel/ui/style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSerialPortInfo>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace dq5::ui {

namespace {

constexpr int DesignWidth = 1258;
constexpr int DesignHeight = 863;
constexpr int TitleHeight = 34;
constexpr int LeftWidth = 196;

// Shows a caption pair in the current language and keeps both for later switches.
void SetPair(QWidget* w, const QString& zh, const QString& en, int language) {
    if (w == nullptr) {
        return;
    }
    Tr(w, zh, en);
    if (language == English) {
        ApplyLanguage(w, English);
    }
}

struct PairTexts {
    const char* SameZh;
    const char* SameEn;
    const char* LeftZh;
    const char* LeftEn;
    const char* RightZh;
    const char* RightEn;
    const char* LevelZh;
    const char* LevelEn;
    const char* DelayZh;
    const char* DelayEn;
};

PairTexts TextsOf(PairCaptions c) {
    switch (c) {
    case PairCaptions::Music:
        return {"同步", "SYNC", " ", " ", " ", " ", "", "", "", ""};
    case PairCaptions::Mic:
        return {"麦克同步", "MIC SYNC", "麦克1", "MIC 1", "麦克2", "MIC 2", "", "", "", ""};
    case PairCaptions::MainSync:
        return {"主通道同步", "Main SYNC", "",          "",           "",
                "",           "输出音量",  "Out Level", "左声道延时", "Left Delay"};
    case PairCaptions::MainOnly:
        return {"主通道", "Main",     "",          "",           "",
                "",       "输出音量", "Out Level", "左声道延时", "Left Delay"};
    case PairCaptions::SurroundSync:
        return {"环绕同步", "SUR SYNC", "",          "",           "",
                "",         "环绕音量", "SUR Level", "左声道延时", "Left Delay"};
    case PairCaptions::SurroundOnly:
        return {"环绕", "Surround", "",          "",           "",
                "",     "环绕音量", "SUR Level", "左声道延时", "Left Delay"};
    case PairCaptions::Centre:
        return {"", "", "", "", "", "", "中置音量", "Center Level", "中置延时", "Center Delay"};
    case PairCaptions::Subwoofer:
        return {"", "", "", "", "", "", "超低音量", "SUB Level", "超低延时", "SUB Delay"};
    case PairCaptions::None:
        break;
    }
    return {"", "", "", "", "", "", "", "", "", ""};
}

QPixmap LinkPicture(bool linked) {
    QPixmap pm(44, 30);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = linked ? palette::Online : palette::Muted;
    p.setPen(QPen(c, 2));
    p.drawRoundedRect(2, 4, 18, 14, 2, 2); // the PC
    p.drawLine(8, 22, 14, 22);
    p.drawRect(28, 6, 13, 18); // the processor
    if (linked) {
        p.drawLine(20, 11, 28, 11);
    } else {
        p.drawLine(20, 11, 23, 11);
        p.drawLine(25, 11, 28, 11);
    }
    return pm;
}

QPixmap LogoPicture(const QSize& size) {
    QPixmap pm(size);
    pm.fill(palette::Field);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette::Accent, 2));
    const int mid = size.height() / 2;
    QPainterPath wave;
    wave.moveTo(4, mid);
    for (int x = 4; x < size.width() - 4; x += 2) {
        const double t = (x - 4) / 10.0;
        wave.lineTo(x, mid - std::sin(t) * (mid - 6) * (0.4 + 0.6 * std::sin(t / 7.0)));
    }
    p.drawPath(wave);
    return pm;
}

} // namespace

// --- Creation ---------------------------------------------------------------------------

TForm1::TForm1(EditorSession& session, const WindowSetup& setup, QWidget* parent)
    : QWidget(parent), session_(session) {
    setObjectName("TForm1");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    kit_ = std::make_unique<PageKit>(tables_);
    // The tables are filled (names, kinds) before any widget is made from them.
    ParameterStore scratch;
    tables_.BindControls(scratch);
    FormCreate(setup);
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
}

void TForm1::FormCreate(const WindowSetup& setup) {
    // 1. Number texts use "." whatever the system locale says.
    QLocale::setDefault(QLocale::c());
    // 2. Screen size, and the free area the window opens in.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize screen = primary != nullptr ? primary->size() : QSize(DesignWidth, DesignHeight);
    const bool given = setup.ScreenWidth > 0 && setup.ScreenHeight > 0;
    state_.ScreenWidth = given ? setup.ScreenWidth : screen.width();
    state_.ScreenHeight = given ? setup.ScreenHeight : screen.height();
    available_ = setup.Available;
    if (available_.isEmpty()) {
        available_ = given || primary == nullptr
                         ? QRect(0, 0, state_.ScreenWidth, state_.ScreenHeight)
                         : primary->availableGeometry();
    }
    // Several screens: the strip may go to any of them.
    moveBounds_ = setup.Available.isEmpty() && !given && primary != nullptr
                      ? primary->availableVirtualGeometry()
                      : available_;
    state_.Dirs = ResolveFolders(setup.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : setup.ProgramDir,
                                 setup.DataDir, setup.ChosenDataDir);

    BuildTitleStrip();
    BuildLeftColumn();
    BuildSubTabStrip();
    BuildPageArea();
    BuildEqPanel();
    BuildUnlockBox();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(title_);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    body->setSpacing(4);
    body->addWidget(left_);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(topTabs_);
    right->addWidget(pages_);
    // The bar between page and curve: pair buttons, EQ through and EQ reset.
    auto* bar = new QHBoxLayout;
    QGridLayout* g = nullptr;
    auto* copy = NewGroup(QString(), QString(), this, &g, "CopyGrop");
    // What the pair buttons stand for where a page leaves their captions blank.
    const std::pair<const char*, const char*> pairRoles[] = {
        {"左声道", "Left"}, {"同步", "SYNC"}, {"右声道", "Right"}};
    const auto* role = std::begin(pairRoles);
    for (int i : tables_.LeftSyncRightButtons) {
        auto* b = kit_->MakeAs<BitmapButton>(QString::fromStdString(tables_.Control(i).Name), copy);
        if (role != std::end(pairRoles)) {
            SetOwnCaption(b, role->first, role->second);
            ++role;
        }
        b->setMinimumWidth(78);
        g->addWidget(b, 0, g->count());
    }
    bar->addWidget(copy);
    auto* pass = NewGroup(QString(), QString(), this, &g, "EQPassGrop");
    auto* allpass = kit_->MakeAs<BitmapButton>("MusEQAllpassBtn", pass);
    Tr(allpass, "EQ 直通", "EQ Bypass");
    g->addWidget(allpass, 0, 0);
    auto* passLabel = Named(new Label(QString(), pass), "EQPassLabel");
    Tr(passLabel, "EQ Bypass");
    passLabel->setStyleSheet(QString());
    passLabel->hide();
    g->addWidget(passLabel, 0, 1);
    bar->addWidget(pass);
    auto* reset = Named(new PlainButton(QString(), this), "EQResetBtn");
    Tr(reset, "EQ重置", "EQ Reset");
    bar->addWidget(reset);
    bar->addStretch(1);
    right->addLayout(bar);
    // The page keeps the height its rows need; the curve takes the rest of the room.
    right->addWidget(view_, 1);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    // Hidden stand-ins: Example for table entries without a control, Examplexx to take
    // the focus away from the previous page.
    auto* example = Named(new EditBox(this), "Example");
    example->setText("0Example");
    example->setGeometry(-200, -200, 10, 10);
    example->hide();
    // A plain focus holder, not a text edit: the letter keys act while it has the focus.
    auto* examplexx = Named(new QWidget(this), "Examplexx");
    examplexx->setFocusPolicy(Qt::StrongFocus);
    examplexx->setGeometry(-200, -200, 10, 10);

    ResolveControls();
    ApplyBindings();

    // 3. EQ view is prepared by its own constructor; 5. Qt paints double-buffered.
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(10);
    connect(timer1_, &QTimer::timeout, this, [this] { view_->Timer1Timer(); });
    // 4. Without an input (none built in, or none on the machine) the analyser
    // cannot be switched on.
    view_->Editor().StartAnalyserCapture(setup.AudioInput ? setup.AudioInput() : nullptr);

    ConnectShell();
    const int minH = state_.ScreenHeight > 780 ? 780 : state_.ScreenHeight - 50;
    setMinimumSize(state_.ScreenWidth / 2, minH);
    // The design size where it fits, else the free area, never below the minimum.
    const QSize size(std::max(std::min(DesignWidth, available_.width()), minimumWidth()),
                     std::max(std::min(DesignHeight, available_.height()), minH));
    resize(size);
    move(available_.center() - QPoint(size.width() / 2, size.height() / 2));
    move(TitleOnScreen(pos()));
    PlaceLeftBoxes();
    qApp->installEventFilter(this);
    ApplyLanguage(this, Chinese);
    NameControls(this, Chinese);
}

void TForm1::BuildTitleStrip() {
    title_ = Named(new QWidget(this), "TitleStrip");
    title_->setProperty("region", "title");
    title_->setAttribute(Qt::WA_StyledBackground);
    title_->setFixedHeight(TitleHeight);
    auto* row = new QHBoxLayout(title_);
    row->setContentsMargins(6, 2, 4, 2);
    auto* logo = Named(new QLabel(title_), "Image2");
    logo->setPixmap(LogoPicture({60, 26}));
    row->addWidget(logo);
    auto* title = Named(new QLabel("DQ5 V1.2.0 Digital Signal Processor", title_), "RzLabel9");
    row->addWidget(title);
    auto* cmd = Named(new QLabel(title_), "SysLogoLabel");
    Tr(cmd, "运行：", "Cmd:");
    cmd->hide();
    row->addWidget(cmd);
    auto* cmdEdit = Named(new EditBox(title_), "SysLogoEdit");
    cmdEdit->hide();
    row->addWidget(cmdEdit);
    row->addSpacing(20);

    struct Tool {
        const char* Name;
        const char* Caption;
        const char* Other;
        const char* Menu;
        bool Hidden;
    };
    const Tool tools[] = {
        {"RzToolButton1", "Language", "语言", "YuYOutPopupMenu", false},
        {"RzToolButton2", "设备", "Device", "SheBPopupMenu", false},
        {"RzToolButton3", "控制(C)", "Control", "CTRLBOutPopupMenu", true},
        {"RzToolButton4", "辅助功能", "Auxiliary", "AuxPopupMenu", false},
    };
    for (const Tool& t : tools) {
        auto* b = Named(new QToolButton(title_), t.Name);
        // "Language" is designed the other way round: it reads in the other language.
        if (QString(t.Name) == "RzToolButton1") {
            Tr(b, t.Caption, t.Other);
        } else {
            Tr(b, t.Caption, t.Other);
        }
        b->setAutoRaise(true);
        b->setVisible(!t.Hidden);
        auto* menu = Named(new QMenu(b), t.Menu);
        menus_.push_back(menu);
        connect(b, &QToolButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
        row->addWidget(b);
    }
    auto item = [](QMenu* m, const char* name, const char* zh, const char* en, int tag = -1) {
        QAction* a = m->addAction(zh);
        a->setObjectName(name);
        Tr(a, zh, en);
        if (tag >= 0) {
            a->setProperty("Tag", tag);
        }
        return a;
    };
    item(menus_[0], "ChBtn", "中文", "中文", 1);
    item(menus_[0], "EnBtn", "English", "English", 0);
    item(menus_[1], "LinkMenuItem", "联机", "Link");
    item(menus_[1], "UnlinkMenuItem", "断开", "Unlink");
    item(menus_[1], "NetAddrMenuItem", "网络地址…", "Network address…");
    menus_[1]->addSeparator();
    item(menus_[1], "ExitMenuItem", "退出", "Exit");
    item(menus_[2], "VolPanelBtn", "音量面板", "Volume Panel");
    item(menus_[2], "SysPanelBtn", "系统面板", "System Panel");
    item(menus_[3], "AuxiliaryBtn", "辅助功能", "Auxiliary");
    item(menus_[3], "HelpMenuItem", "帮助", "Help");

    row->addStretch(1);
    const struct {
        const char* Name;
        const char* Glyph;
    } wins[] = {
        {"RzBmpButton2", "–"}, {"RzBmpButton1", "□"}, {"MaxFormBtn", "❐"}, {"RzBmpButton3", "✕"}};
    for (const auto& w : wins) {
        auto* b = Named(new PlainButton(w.Glyph, title_), w.Name);
        b->setFixedSize(30, 24);
        row->addWidget(b);
    }
    Find<QWidget>("MaxFormBtn")->hide();
}

void TForm1::BuildLeftColumn() {
    left_ = Named(new QWidget(this), "LeftColumn");
    left_->setFixedWidth(LeftWidth);

    QGridLayout* g = nullptr;
    navBox_ = NewGroup("导航", "Navigation", left_, &g, "AdvGroupBox3");
    const char* navCaptions[] = {"MUSIC", "DEQ", "MIC",  "MIC B", "EFFECT", "MAIN", "SUR",
                                 "C/S",   "SUB", "HINT", "REC",   "高低音", "AUX"};
    const bool shown[] = {true, false, true,  false, true,  true, false,
                          true, true,  false, false, false, false};
    int cell = 0;
    for (std::size_t tag = 0; tag < tables_.NavigationButtons.size(); ++tag) {
        const int i = tables_.NavigationButtons[tag];
        auto* b =
            kit_->MakeAs<BitmapButton>(QString::fromStdString(tables_.Control(i).Name), navBox_);
        b->setText(navCaptions[tag]);
        b->setProperty("nav", true);
        b->setVisible(shown[tag]);
        if (shown[tag]) {
            g->addWidget(b, cell / 3, cell % 3);
            ++cell;
        }
    }
    const struct {
        const char* Name;
        const char* Caption;
    } panes[] = {{"PaneSysBtn", "SYS"}, {"PaneSaveBtn", "SAVE"}, {"PaneInputBtn", "INPUT"}};
    for (const auto& p : panes) {
        auto* b = Named(new BitmapButton(p.Caption, navBox_), p.Name);
        b->setProperty("nav", true);
        g->addWidget(b, cell / 3, cell % 3);
        ++cell;
    }
    navBox_->setGeometry(2, 2, LeftWidth - 4, 150);

    volBox_ = NewGroup("主音量", "Master Volume", left_, &g, "AdvGroupBox16");
    const struct {
        int Slot;
        const char* Zh;
        const char* En;
    } vols[] = {{1, "音乐", "Music"}, {0, "话筒", "Mic"}, {2, "效果", "Effect"}};
    int r = 0;
    for (const auto& v : vols) {
        auto* cap = new QLabel(volBox_);
        Tr(cap, v.Zh, v.En);
        cap->setMinimumWidth(40);
        g->addWidget(cap, r, 0);
        auto* bar = static_cast<Slider*>(kit_->MakeControlAt(MakeAddr(25, v.Slot), volBox_));
        bar->setRange(0, 80);
        g->addWidget(bar, r, 1);
        QWidget* pane = kit_->MakePartnerAt(MakeAddr(25, v.Slot), volBox_);
        pane->setFixedWidth(34);
        g->addWidget(pane, r++, 2);
    }

    picBox_ = NewGroup(QString(), QString(), left_, &g, "AdvGroupBox13");
    auto* pic = new QLabel(picBox_);
    pic->setPixmap(LogoPicture({LeftWidth - 20, 60}));
    g->addWidget(pic, 0, 0);

    linkBox_ = NewGroup("连接", "Link", left_, &g, "AdvGroupBox1");
    auto* pcLink = Named(new QLabel(linkBox_), "Image_PCLink");
    pcLink->setPixmap(LinkPicture(true));
    pcLink->hide();
    auto* unlink = Named(new QLabel(linkBox_), "Image_Unlink");
    unlink->setPixmap(LinkPicture(false));
    g->addWidget(pcLink, 0, 0);
    g->addWidget(unlink, 0, 0);
    linkLabel_ = Named(new QLabel(linkBox_), "LinkLabel");
    Tr(linkLabel_, "设备未连接", "Off Line");
    g->addWidget(linkLabel_, 0, 1);
    // The processor's device number, as it reports it (eight hex digits).
    auto* id = Named(new QLabel(linkBox_), "DeviceIDLabel");
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    g->addWidget(id, 1, 0, 1, 2);
}

void TForm1::PlaceLeftBoxes() {
    // A short screen moves the master volume and picture boxes up.
    const bool small = state_.ScreenHeight < 780;
    const int volTop = small ? 222 : 250;
    const int picTop = small ? 412 : 450;
    volBox_->setGeometry(2, volTop, LeftWidth - 4, 110);
    picBox_->setGeometry(2, picTop, LeftWidth - 4, 84);
    navBox_->setGeometry(2, 2, LeftWidth - 4, 190);
    linkBox_->setGeometry(2, picTop + 92, LeftWidth - 4, 76);
}

void TForm1::BuildSubTabStrip() {
    topTabs_ = Named(new QTabWidget(this), "TopPageControl");
    topTabs_->setTabPosition(QTabWidget::South);
    topTabs_->tabBar()->hide(); // sheets are chosen by the navigation buttons
    topTabs_->setFixedHeight(38);
    auto sheet = [&](const char* name, const char* caption, const std::vector<int>& group,
                     std::initializer_list<std::pair<const char*, const char*>> texts) {
        auto* s = Named(new QWidget(topTabs_->findChild<QStackedWidget*>()), name);
        auto* row = new QHBoxLayout(s);
        row->setContentsMargins(4, 2, 4, 2);
        auto t = texts.begin();
        for (int i : group) {
            auto* b =
                kit_->MakeAs<BitmapButton>(QString::fromStdString(tables_.Control(i).Name), s);
            b->setMinimumWidth(90);
            if (t != texts.end()) {
                Tr(b, t->first, t->second);
                ++t;
            }
            row->addWidget(b);
        }
        row->addStretch(1);
        topTabs_->addTab(s, caption);
        return s;
    };
    sheet("MusTabSheet0", "音乐", tables_.MusicFunctionButtons,
          {{"音乐", "Music"}, {"动态均衡", "DEQ"}});
    sheet("EffTabSheet1", "效果", tables_.EffectButtons,
          {{"回声", "Echo"}, {"回声B", "Echo B"}, {"混响", "Reverb"}});
    sheet("OutTabSheet2", "主输出", tables_.MainOutputButtons,
          {{"左声道输出", "Main Left"}, {"右声道输出", "Main Right"}});
    QWidget* sub = sheet("SubTabSheet3", "超低音", {}, {});
    auto* nullSub = Named(new BitmapButton(QString(), sub), "NullSubBtn1");
    Tr(nullSub, "超低音", "SUB");
    nullSub->SetDown(true);
    nullSub->setMinimumWidth(90);
    static_cast<QHBoxLayout*>(sub->layout())->insertWidget(0, nullSub);
    sheet("CenTabSheet4", "中置", tables_.CenSurButtons,
          {{"中置", "Center"}, {"环绕左", "Surround Left"}, {"环绕右", "Surround Right"}});
    sheet("MicTabSheet5", "话筒", tables_.MicButtons, {{"MICA", "MICA"}, {"MICB", "MICB"}});
    QWidget* aux = sheet("AdvTabSheet6", "辅助", {}, {});
    auto* auxTitle = new QLabel(aux);
    Tr(auxTitle, "辅助功能", "Auxiliary");
    static_cast<QHBoxLayout*>(aux->layout())->insertWidget(0, auxTitle);
}

void TForm1::BuildPageArea() {
    pages_ = Named(new QTabWidget(this), "FormPageItem");
    pages_->tabBar()->hide(); // pages are reached only through the navigation buttons
    const char* captions[] = {"音乐",   "话筒", "效果", "主输出", "中置",
                              "超低音", "后置", "系统", "DEQ"};
    int i = 0;
    // Each page is built in its final place, the page stack: a finished widget tree
    // moved under a styled parent is restyled as a whole.
    auto* stack = pages_->findChild<QStackedWidget*>();
    for (PageBuilder build : PageBuilders) {
        pages_->addTab(build(*kit_, stack), captions[i++]);
    }
    strips_.push_back({findChild<QScrollArea*>("MusScrollBox"), findChild<QWidget*>("LeftAddBtn"),
                       findChild<QWidget*>("RightAddBtn")});
    strips_.push_back({findChild<QScrollArea*>("MicScrollBox"), findChild<QWidget*>("LeftAddBtn2"),
                       findChild<QWidget*>("RightAddBtn2")});
    strips_.push_back({findChild<QScrollArea*>("MainScrollBox"), findChild<QWidget*>("LeftAddBtn3"),
                       findChild<QWidget*>("RightAddBtn3")});
}

void TForm1::BuildEqPanel() {
    view_ = new EqCurveView(*this, this);
}

void TForm1::BuildUnlockBox() {
    QGridLayout* g = nullptr;
    unlock_ = NewGroup(QString(), QString(), this, &g, "FirstCheckGrop");
    auto* cap = new QLabel(unlock_);
    Tr(cap, "输入解锁密码：", "Unlock Password:");
    g->addWidget(cap, 0, 0);
    auto* edit = Named(new EditBox(unlock_), "PanelPassWordEdit");
    edit->setMaxLength(6);
    edit->setEchoMode(QLineEdit::Password);
    g->addWidget(edit, 0, 1);
    g->addWidget(Named(new BitmapButton("OK", unlock_), "RzBmpButton4"), 0, 2);
    unlock_->setGeometry(DesignWidth / 2 - 170, 300, 340, 56);
    unlock_->hide();
}

namespace {
// Every named widget under `root` by name (the first of a name wins), in one walk.
QHash<QString, QWidget*> NamedWidgets(const QWidget* root) {
    QHash<QString, QWidget*> byName;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    byName.reserve(all.size());
    for (QWidget* w : all) {
        const QString n = w->objectName();
        if (!n.isEmpty() && !byName.contains(n)) {
            byName.insert(n, w);
        }
    }
    return byName;
}
} // namespace

void TForm1::ResolveControls() {
    const QHash<QString, QWidget*> byName = NamedWidgets(this);
    widgets_.assign(tables_.Controls().size(), nullptr);
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const ControlDesc& d = tables_.Controls()[i];
        if (d.Form == FormId::Main) {
            widgets_[i] = byName.value(QString::fromStdString(d.Name));
        }
    }
}

void TForm1::AttachPanels(TForm4* sysPanel, TForm5* savePanel, TForm6* inputPanel, TForm7* notice) {
    sysPanel_ = sysPanel;
    savePanel_ = savePanel;
    inputPanel_ = inputPanel;
    notice_ = notice;
    const std::pair<FormId, QWidget*> forms[] = {{FormId::VolumePanel, sysPanel},
                                                 {FormId::SavePanel, savePanel},
                                                 {FormId::InputPanel, inputPanel}};
    for (const auto& [form, w] : forms) {
        if (w == nullptr) {
            continue;
        }
        NameControls(w, state_.Language);
        const QHash<QString, QWidget*> byName = NamedWidgets(w);
        for (std::size_t i = 0; i < widgets_.size(); ++i) {
            const ControlDesc& d = tables_.Controls()[i];
            if (d.Form == form) {
                widgets_[i] = byName.value(QString::fromStdString(d.Name));
            }
        }
    }
    ApplyBindings();
}

void TForm1::ApplyBindings() {
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        QWidget* w = widgets_[i];
        if (w == nullptr) {
            continue;
        }
        const Binding& b = tables_.Bindings()[i];
        if (b.Tag >= 0) {
            SetTag(w, b.Tag);
        }
        if (b.HintSet) {
            SetHint(w, QString::fromStdString(b.Hint));
        }
    }
}

QWidget* TForm1::Widget(int controlIndex) const {
    if (controlIndex < 0 || controlIndex >= static_cast<int>(widgets_.size())) {
        return nullptr;
    }
    return widgets_[static_cast<std::size_t>(controlIndex)];
}

QWidget* TForm1::ControlAt(ModuleAddr a) const {
    return Widget(tables_.ControlAt(a));
}

void TForm1::ConnectShell() {
    for (int i : tables_.NavigationButtons) {
        auto* b = static_cast<BitmapButton*>(Widget(i));
        connect(b, &BitmapButton::Clicked, this,
                [this](BitmapButton* s) { FormMusTabBtnClick(s); });
    }
    connect(Find<BitmapButton>("PaneSysBtn"), &BitmapButton::Clicked, this,
            [this] { PaneSysBtnClick(false); });
    connect(Find<BitmapButton>("PaneSaveBtn"), &BitmapButton::Clicked, this,
            [this] { PaneSaveBtnClick(false); });
    connect(Find<BitmapButton>("PaneInputBtn"), &BitmapButton::Clicked, this,
            [this] { PaneInputBtnClick(); });
    connect(Find<QAction>("VolPanelBtn"), &QAction::triggered, this,
            [this] { PaneSysBtnClick(true); });
    connect(Find<QAction>("SysPanelBtn"), &QAction::triggered, this,
            [this] { PaneSaveBtnClick(true); });
    connect(Find<QAction>("AuxiliaryBtn"), &QAction::triggered, this,
            [this] { FormMusTabBtnClick(Find<QObject>("FormAUXTabBtn")); });
    connect(Find<QAction>("HelpMenuItem"), &QAction::triggered, this, [this] { OpenHelp(); });
    connect(Find<QAction>("ChBtn"), &QAction::triggered, this, [this] { Translate(Chinese); });
    connect(Find<QAction>("EnBtn"), &QAction::triggered, this, [this] { Translate(English); });
    connect(Find<QAction>("ExitMenuItem"), &QAction::triggered, this, &QWidget::close);
    connect(Find<QAction>("NetAddrMenuItem"), &QAction::triggered, this,
            &TForm1::NetworkAddressRequested);
    connect(Find<PlainButton>("RzBmpButton3"), &PlainButton::Clicked, this, &QWidget::close);
    connect(Find<PlainButton>("RzBmpButton2"), &PlainButton::Clicked, this,
            &QWidget::showMinimized);
    connect(Find<PlainButton>("RzBmpButton1"), &PlainButton::Clicked, this,
            [this] { MaximiseRestore(); });
    connect(Find<PlainButton>("MaxFormBtn"), &PlainButton::Clicked, this,
            [this] { MaximiseRestore(); });
    connect(Find<Label>("EQPassLabel"), &Label::Clicked, view_, &EqCurveView::EQlabelMouseUp);

    // Music / DEQ sub-tab: which of the two the MUSIC button shows.
    for (int i : tables_.MusicFunctionButtons) {
        connect(static_cast<BitmapButton*>(Widget(i)), &BitmapButton::Clicked, this,
                [this](BitmapButton* s) {
                    state_.Page.MusicDeqShown = Tag(s) == 1;
                    for (int j : tables_.MusicFunctionButtons) {
                        static_cast<BitmapButton*>(Widget(j))->SetDown(Widget(j) == s);
                    }
                    FormMusTabBtnClick(Find<QObject>("FormMusTabBtn"));
                });
    }
    // Effect channel buttons: the inner page of the effects page.
    for (int i : tables_.EffectButtons) {
        connect(static_cast<BitmapButton*>(Widget(i)), &BitmapButton::Clicked, this,
                [this](BitmapButton* s) {
                    const int tag = Tag(s);
                    Selection sel = session_.Sel();
                    sel.EffectSelect = 5 + tag;
                    session_.SetSelection(sel);
                    for (int j : tables_.EffectButtons) {
                        static_cast<BitmapButton*>(Widget(j))->SetDown(Widget(j) == s);
                    }
                    Find<QTabWidget>("EffPageControl")->setCurrentIndex(tag == 2 ? 1 : 0);
                    const int module = tag == 2 ? 7 : 5;
                    state_.Page.CurrentPage = MakeAddr(module, 2);
                    state_.Page.CurrentModule = module;
                    dispatch_->RefreshPage(module);
                    view_->RedrawEQCurve(AllPoints, module);
                });
    }
    // Strip arrows scroll fully left or right.
    for (const Strip& s : strips_) {
        auto scroll = [s](bool right) {
            QScrollBar* bar = s.Area->horizontalScrollBar();
            bar->setValue(right ? bar->maximum() : 0);
            static_cast<BitmapButton*>(s.Left)->SetDown(!right);
            static_cast<BitmapButton*>(s.Right)->SetDown(right);
        };
        connect(static_cast<BitmapButton*>(s.Left), &BitmapButton::Clicked, this,
                [scroll] { scroll(false); });
        connect(static_cast<BitmapButton*>(s.Right), &BitmapButton::Clicked, this,
                [scroll] { scroll(true); });
    }
    // STUB(dispatch): the value handlers of the pages (sliders, edits, lists, spin
    // buttons, mode labels, pair and channel buttons) are connected by the dispatch.
}

// --- Start-up -----------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* e) {
    // Closing is never refused and ends the program, floating panels open or not (the
    // program sends the leaving notice on its way out).
    QWidget::closeEvent(e);
    e->accept();
    emit Closing(); // the leaving notice goes out before the program ends
    QCoreApplication::quit();
}

void TForm1::FormShow() {
    // 1. Bind the controls (twice, as the tags of shared controls settle on the second).
    for (int run = 0; run < 2; ++run) {
        state_.Page.BindingBusy = true;
        session_.BindControls(tables_);
        ApplyBindings();
        state_.Page.BindingBusy = false;
    }
    // 2. Flat equalisers in both mirrors.
    dispatch_->ResetEq(100);
    // 3 and 4. Folders, language file (creates missing folders).
    state_.StartLanguage = ReadLanguageFile(state_.Dirs, state_.StartLanguage);
    // 5. STUB(presets): the save panel's mode list and the EQ preset list are filled
    // from KxModeDir and HintModeDir by the device-mode lists.
    // 6. Start language.
    if (state_.StartLanguage != state_.Language) {
        Translate(state_.StartLanguage);
    }
    // 7. The music page.
    FormMusTabBtnClick(Find<QObject>("FormMusTabBtn"));
    // 8. Timer1.
    timer1_->start();
    // 9. Serial ports present; a failure leaves the list as it was.
    if (auto* ports = Find<DropList>("ComComboBox1")) {
        QStringList names;
        for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
            names << p.portName();
        }
        ports->addItems(names);
    }
    // 10.
    state_.StartupDone = true;
    emit Started();
}

// --- Page choice --------------------------------------------------------------------------

void TForm1::FormMusTabBtnClick(QObject* button) {
    if (UnlockBoxVisible() || button == nullptr) {
        return;
    }
    HideFloatingPanels();
    state_.Page.CurrentPage = dispatch_->ButtonAction(button, ButtonKind::Navigation);
    state_.Page.CurrentModule = state_.Page.CurrentPage / 256;
    const bool grey = state_.ManualMode == 0 && state_.Page.CurrentModule == 8;
    view_->Editor().SetCurveColour(grey ? QColor(172, 172, 172) : QColor(246, 152, 62));
    ShowPageIndex(state_.Page.CurrentPage % 256);
    dispatch_->RefreshPage(state_.Page.CurrentModule);
    view_->RedrawEQCurve(AllPoints, state_.Page.CurrentModule);
    wheelActive_ = false;
    Find<QWidget>("Examplexx")->setFocus();
    Find<QWidget>("MusEQAllpassBtn")->setVisible(state_.Page.CurrentPage % 256 != 8);
}

int TForm1::NavigationAction(QObject* button) {
    const int tag = Tag(button);
    for (int i : tables_.NavigationButtons) {
        static_cast<BitmapButton*>(Widget(i))->SetDown(Widget(i) == button);
    }
    const PageChoice c = ChoosePage(tag);
    ApplyPageChoice(c);
    return c.Page;
}

void TForm1::ApplyPageChoice(const PageChoice& c) {
    if (c.SubTab >= 0) {
        topTabs_->setCurrentIndex(c.SubTab);
        MarkSubTab(c.SubTab);
    }
    if (c.AuxSubPage >= 0) {
        Find<QTabWidget>("AuxPageCtrol")->setCurrentIndex(c.AuxSubPage);
    }
    const int lang = state_.Language;
    if (c.OutputPage) {
        for (const char* stem : {"MainMic", "MainEchoA", "MainRvb"}) {
            for (const char* part :
                 {"LevelLabel", "LevelBar", "LevelPane", "PhaseBtn", "PhaseLabel"}) {
                if (auto* w = findChild<QWidget*>(QString(stem) + part)) {
                    w->setVisible(c.MixRowsShown);
                }
            }
        }
    }
    // Pair captions and the output labels.
    if (c.Tag != 4) {
        const PairTexts t = TextsOf(c.Captions);
        SetPair(Find<QWidget>("SameBtn"), t.SameZh, t.SameEn, lang);
        SetPair(Find<QWidget>("LeftBtn"), t.LeftZh, t.LeftEn, lang);
        SetPair(Find<QWidget>("RightBtn"), t.RightZh, t.RightEn, lang);
        if (c.OutputPage) {
            SetPair(Find<QWidget>("MainVolLabel"), t.LevelZh, t.LevelEn, lang);
            SetPair(Find<QWidget>("MainRVolLabel"), t.LevelZh, t.LevelEn, lang);
            SetPair(Find<QWidget>("MainDelayLabel"), t.DelayZh, t.DelayEn, lang);
        }
        // The shared captions changed under the controls: their names follow.
        NameControls(Find<QWidget>("CopyGrop"), lang);
        if (c.OutputPage) {
            NameControls(Find<QWidget>("AdvTabSheet4_Main"), lang);
        }
    }
    auto* copy = Find<QWidget>("CopyGrop");
    if (c.CopyGroupShown) {
        copy->setVisible(*c.CopyGroupShown);
    }
    auto* pass = Find<QWidget>("EQPassGrop");
    pass->setVisible(c.EqPassShown);
    Find<QWidget>("PinPuGroupBox")->setVisible(c.SpectrumShown);
    if (c.OutputPage) {
        for (const char* n : {"MainRdelayBar", "MainRdelayPane", "MainRDelayLabel", "MainLRLinkBox",
                              "MainLRLinkLabel", "MainLRLinkBoxBtn"}) {
            Find<QWidget>(n)->setVisible(c.StereoLayout);
        }
        // The right level belongs to the right channel: shown only while the right
        // output of the pair is chosen, as the output buttons do.
        const int view = c.Tag == 5 ? state_.Page.MainLRView : state_.Page.SurroundLRView;
        Find<QWidget>("OutRLevelGroupBox")->setVisible(c.StereoLayout && view == 2);
    }
    pass->setEnabled(c.EqPassEnabled);
    if (c.CopyGroupEnabled) {
        copy->setEnabled(*c.CopyGroupEnabled);
    }
}

void TForm1::MarkSubTab(int subTab) {
    const PageState& p = state_.Page;
    const std::vector<int>* group = nullptr;
    int chosen = 0;
    switch (subTab) {
    case 0:
        group = &tables_.MusicFunctionButtons;
        chosen = p.MusicDeqShown ? 1 : 0;
        break;
    case 1:
        group = &tables_.EffectButtons;
        chosen = session_.Sel().EffectSelect - 5;
        break;
    case 2:
        group = &tables_.MainOutputButtons;
        chosen = p.MainLRView == 2 ? 1 : 0;
        break;
    case 4:
        group = &tables_.CenSurButtons;
        chosen = p.CenSurView;
        break;
    case 5:
        group = &tables_.MicButtons;
        chosen = session_.Sel().MicSelect == 4 ? 1 : 0;
        break;
    default:
        return;
    }
    // A button the handlers pressed stays; only an untouched strip gets its mark.
    for (int i : *group) {
        if (static_cast<BitmapButton*>(Widget(i))->Down()) {
            return;
        }
    }
    if (chosen >= 0 && chosen < static_cast<int>(group->size())) {
        static_cast<BitmapButton*>(Widget((*group)[static_cast<std::size_t>(chosen)]))
            ->SetDown(true);
    }
}

void TForm1::ShowPageIndex(int index) {
    pages_->setCurrentIndex(index);
}

int TForm1::ShownPageIndex() const {
    return pages_->currentIndex();
}

QWidget* TForm1::Page(int index) const {
    return pages_->widget(index);
}

void TForm1::HideFloatingPanels() {
    const std::pair<QWidget*, const char*> panels[] = {
        {savePanel_, "PaneSaveBtn"}, {sysPanel_, "PaneSysBtn"}, {inputPanel_, "PaneInputBtn"}};
    for (const auto& [panel, button] : panels) {
        if (panel != nullptr && panel->isVisible()) {
            panel->hide();
            Find<BitmapButton>(button)->SetDown(false);
        }
    }
}

namespace {
void ShowPanel(QWidget* panel, QWidget* owner) {
    if (panel == nullptr) {
        return;
    }
    panel->adjustSize();
    panel->move(owner->geometry().center() - QPoint(panel->width() / 2, panel->height() / 2));
    panel->show();
    panel->raise();
}
} // namespace

void TForm1::PaneSysBtnClick(bool fromMenu) {
    if (UnlockBoxVisible()) {
        return;
    }
    if (!fromMenu) {
        HideFloatingPanels();
    }
    ShowPanel(sysPanel_, this);
    Find<BitmapButton>("PaneSysBtn")->SetDown(true);
}

void TForm1::PaneSaveBtnClick(bool fromMenu) {
    if (UnlockBoxVisible()) {
        return;
    }
    if (!fromMenu) {
        HideFloatingPanels();
    }
    ShowPanel(savePanel_, this);
    Find<BitmapButton>("PaneSaveBtn")->SetDown(true);
}

void TForm1::PaneInputBtnClick() {
    if (UnlockBoxVisible()) {
        return;
    }
    HideFloatingPanels();
    ShowPanel(inputPanel_, this);
    Find<BitmapButton>("PaneInputBtn")->SetDown(true);
    if (inputPanel_ != nullptr) {
        auto* bar = inputPanel_->findChild<Slider*>("MusGain1Bar");
        auto* pane = inputPanel_->findChild<ValuePane*>("MusGain1Edit");
        bar->SetPosition(Find<Slider>("MusGain1Bar")->Position());
        pane->SetCaption(Find<EditBox>("MusGain1Edit")->text());
    }
}

bool TForm1::UnlockBoxVisible() const {
    return !unlock_->isHidden();
}

void TForm1::ShowUnlockBox(bool shown) {
    unlock_->setVisible(shown);
    if (shown) {
        unlock_->raise();
    }
}

// --- Window ---------------------------------------------------------------------------------

void TForm1::MaximiseRestore() {
    if (isMaximized()) {
        showNormal();
    } else {
        // The window system keeps the taskbar out of a maximised window's area here.
        showMaximized();
    }
    ShowWindowButtons();
}

void TForm1::ShowWindowButtons() {
    // Maximise and restore share one place: only one of them shows.
    const bool maximised = isMaximized();
    Find<QWidget>("RzBmpButton1")->setVisible(!maximised);
    Find<QWidget>("MaxFormBtn")->setVisible(maximised);
}

void TForm1::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && title_ != nullptr) {
        ShowWindowButtons(); // also when the window system maximises or restores
    }
}

void TForm1::OpenHelp() {
    const QString path = ChooseHelpDocument(state_.Dirs.ProgramDir, state_.Language);
    if (!path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Information, QString(),
                        path.isEmpty() ? HelpMissingText(state_.Dirs.ProgramDir, state_.Language)
                                       : HelpNotOpenedText(path, state_.Language),
                        QMessageBox::Ok, this);
    box->setObjectName("HelpMessageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TForm1::Translate(int language) {
    if (language == state_.Language) {
        return;
    }
    state_.Language = language;
    for (QWidget* w :
         std::initializer_list<QWidget*>{sysPanel_, savePanel_, inputPanel_, notice_}) {
        if (auto* f = qobject_cast<FloatingForm*>(w)) {
            f->Translate(language);
        }
    }
    ApplyLanguage(this, language);
    NameControls(this, language);
    // The "Language" button reads in the language not shown.
    if (auto* b = Find<QToolButton>("RzToolButton1")) {
        b->setText(language == Chinese ? "Language" : "语言");
    }
    WriteLanguageFile(state_.Dirs, language);
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    UpdateStripArrows();
    if (unlock_ != nullptr) {
        unlock_->move(width() / 2 - unlock_->width() / 2, height() / 3);
    }
}

void TForm1::UpdateStripArrows() {
    for (const Strip& s : strips_) {
        UpdateStrip(s);
    }
}

void TForm1::UpdateStrip(const Strip& s) {
    if (s.Area == nullptr || s.Area->widget() == nullptr) {
        return;
    }
    // The strip takes the room its page gives it, up to all of its bands; the arrows
    // show only while some bands are out of view.
    const int content = s.Area->widget()->sizeHint().width();
    s.Area->setMaximumWidth(content);
    const bool fits = s.Area->width() >= content;
    s.Left->setVisible(!fits);
    s.Right->setVisible(!fits);
}

bool TForm1::IsBackground(const QPoint& pos) const {
    // The form itself, the title strip with its caption and picture, and the left
    // column between its boxes. A control is never background, enabled or not.
    const QWidget* w = childAt(pos);
    return w == nullptr || w == title_ || w == left_ || w->objectName() == "RzLabel9" ||
           w->objectName() == "Image2";
}

QPoint TForm1::TitleOnScreen(QPoint topLeft) const {
    if (isMaximized() || isFullScreen()) {
        return topLeft;
    }
    // The whole title strip height and a grip's width of it stay on the free area.
    const QRect a = moveBounds_;
    const int grip = std::min(width(), 160);
    topLeft.setX(std::clamp(topLeft.x(), a.left() - width() + grip, a.right() + 1 - grip));
    topLeft.setY(std::clamp(topLeft.y(), a.top(), std::max(a.top(), a.bottom() + 1 - TitleHeight)));
    return topLeft;
}

void TForm1::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // However the window got there (the window system's move, a restore), its title
    // strip stays reachable.
    const QPoint to = TitleOnScreen(pos());
    if (to != pos()) {
        move(to);
    }
}

void TForm1::mousePressEvent(QMouseEvent* e) {
    // A press on the window's own background moves it like a title bar.
    if (e->button() == Qt::LeftButton && !isMaximized() && IsBackground(e->position().toPoint())) {
        QWindow* w = windowHandle();
        if (w == nullptr || !w->startSystemMove()) {
            dragging_ = true;
            dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        }
    }
    QWidget::mousePressEvent(e);
}

void TForm1::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) {
        move(TitleOnScreen(e->globalPosition().toPoint() - dragOffset_));
    }
    QWidget::mouseMoveEvent(e);
}

void TForm1::mouseReleaseEvent(QMouseEvent* e) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(e);
}

void TForm1::StepMasterVolume(const char* name, int step) {
    if (auto* bar = Find<Slider>(name)) {
        bar->SetPosition(bar->Position() + step);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Resize) {
        for (const Strip& s : strips_) {
            if (watched == s.Area) {
                UpdateStrip(s);
            }
        }
    }
    // A panel closed by its own close box gives its pane button back.
    if (e->type() == QEvent::Hide && watched != nullptr) {
        const std::pair<QObject*, const char*> panels[] = {
            {savePanel_, "PaneSaveBtn"}, {sysPanel_, "PaneSysBtn"}, {inputPanel_, "PaneInputBtn"}};
        for (const auto& [panel, button] : panels) {
            if (panel != nullptr && watched == panel) {
                Find<BitmapButton>(button)->SetDown(false);
            }
        }
    }
    // Key preview: the window sees keys before its controls and lets them pass on.
    // A key goes to the focus widget and then up its parents; act once, at the first.
    if (e->type() == QEvent::KeyPress) {
        QWidget* focus = QApplication::focusWidget();
        auto* w = qobject_cast<QWidget*>(watched);
        const bool first = focus != nullptr ? watched == focus : watched == this;
        // Letters typed into a text (a name, a code, an address, a value) are text.
        const bool typing = qobject_cast<QLineEdit*>(w) != nullptr ||
                            qobject_cast<QTextEdit*>(w) != nullptr ||
                            qobject_cast<QPlainTextEdit*>(w) != nullptr ||
                            qobject_cast<QAbstractSpinBox*>(w) != nullptr;
        if (first && !typing && w != nullptr && w->window() == this) {
            switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Q:
                StepMasterVolume("SysMusNormalVolBar", 1);
                break;
            case Qt::Key_A:
                StepMasterVolume("SysMusNormalVolBar", -1);
                break;
            case Qt::Key_W:
                StepMasterVolume("SysMicNormalVolBar", 1);
                break;
            case Qt::Key_S:
                StepMasterVolume("SysMicNormalVolBar", -1);
                break;
            case Qt::Key_E:
                StepMasterVolume("SysEffNormalVolBar", 1);
                break;
            case Qt::Key_D:
                StepMasterVolume("SysEffNormalVolBar", -1);
                break;
            case Qt::Key_P:
                view_->Editor().ToggleAnalyserFrozen();
                break;
            default:
                break;
            }
        }
    }
    // The window's wheel: while a value edit is active it steps that edit, from
    // wherever the mouse is over the window, and the event goes no further.
    if (e->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w != nullptr && w->window() == this &&
            view_->FormMouseWheel(static_cast<QWheelEvent*>(e)->angleDelta().y())) {
            e->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// --- Session ----------------------------------------------------------------------------------

void TForm1::LinkChanged(const LinkView& view) {
    const TextPair t = LinkTextPair(view.Label);
    SetPair(linkLabel_, QString::fromUtf8(t.Cn.data(), static_cast<int>(t.Cn.size())),
            QString::fromUtf8(t.En.data(), static_cast<int>(t.En.size())), state_.Language);
    linkLabel_->setStyleSheet(QString("color: %1;").arg(QColor::fromRgb(view.LabelColour).name()));
    Find<QWidget>("Image_PCLink")->setVisible(view.PcLinkShown);
    Find<QWidget>("Image_Unlink")->setVisible(!view.PcLinkShown);
    const bool online = view.LinkState == 2 && linkState_ != 2;
    linkState_ = view.LinkState;
    if (online) {
        emit WentOnline();
    }
}

std::array<QWidget*, 4> TForm1::Panels() const {
    return {sysPanel_, savePanel_, inputPanel_, notice_};
}

void TForm1::DeviceNumberChanged(const std::string& number) {
    Find<QLabel>("DeviceIDLabel")->setText(QString::fromStdString(number));
}

void TForm1::NewVersionNotice() {
    ShowPanel(notice_, this);
}

void TForm1::ValuesChanged(const ValuesChange& change) {
    if (change.Cause != ChangeCause::TransferDone || !state_.StartupDone) {
        return;
    }
    // A finished read: the page selector for the current page, then every page.
    session_.PullFromDevice();
    ApplyPageChoice(ChoosePage(state_.Page.CurrentNavTag));
    dispatch_->RefreshPage(100);
    view_->RedrawEQCurve(AllPoints, state_.Page.CurrentModule);
}

// --- EqViewHost ---------------------------------------------------------------------------------

int TForm1::OutputSelect() const {
    return session_.Sel().OutputSelect;
}

const ParameterStore& TForm1::Store() const {
    return session_.Store();
}

PageChoice TForm1::ChoosePage(int tag) {
    Selection sel = session_.Sel();
    const PageChoice c = SelectPage(tag, state_.Page, sel, Store(), state_.ManualMode != 0);
    session_.SetSelection(sel);
    return c;
}

bool TForm1::EqPassLabelVisible() const {
    const auto* l = Find<QWidget>("EQPassLabel");
    return l != nullptr && !l->isHidden();
}

int TForm1::AuxTabIndex() const {
    const auto* t = Find<QTabWidget>("AuxPageCtrol");
    return t == nullptr ? -1 : t->currentIndex();
}

std::string TForm1::PointLabelCaption(int pageKind, int index) const {
    if (pageKind < 0 || pageKind >= 10 || index < 0 || index >= 22) {
        return {};
    }
    const auto* l = qobject_cast<QLabel*>(Widget(
        tables_.PointLabels[static_cast<std::size_t>(pageKind)][static_cast<std::size_t>(index)]));
    return l == nullptr ? std::string() : l->text().toStdString();
}

int TForm1::CurrentPoint(int pageKind) const {
    return dispatch_->CurrentPoint(pageKind);
}

LastChange TForm1::LastChanged() const {
    return dispatch_->LastChanged();
}

void TForm1::ActivateEdit(ModuleAddr address) {
    dispatch_->ActivateEdit(address);
}

void TForm1::ApplyValue(DragTarget target, ModuleAddr address, double raw) {
    dispatch_->ApplyDragged(target, address, raw);
}

void TForm1::StepActiveEdit(int code) {
    dispatch_->StepActiveEdit(code);
}

} // namespace dq5::ui
