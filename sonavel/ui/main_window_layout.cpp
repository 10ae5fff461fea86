// The main window's layout: building its regions, resolving the table's controls, band strips.
#include "sonavel/ui/main_window.h"

#include "sonavel/model/tables.h"
#include "sonavel/ui/controls/accessible_names.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window_parts.h"
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"
#include "sonavel/ui/style.h"

#include <QCursor>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

namespace dq5::ui {

using window_parts::DesignWidth;
using window_parts::TitleHeight;

namespace {

// The left column's fixed width. Every box in it is 4 pixels narrower, leaving a 2-pixel margin on
// each side.
constexpr int LeftWidth = 196;

// Draws two outlined boxes on a 44×30 transparent pixmap, joined at y 11. The joiner is solid from
// x 20 to 28 when linked, and has a gap from 23 to 25 otherwise. The colour is Online or Muted.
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
    // The wave runs along the middle. Points come every 2 pixels from x 4 to width−4, and t grows
    // by 0.2 per point. sin(t) is scaled by mid−6 and an envelope of 0.4+0.6·sin(t/7). For the
    // 60×26 title logo, mid is 13, so the swing stays within 7 pixels.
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

// --- Regions -----------------------------------------------------------------------------

void TForm1::BuildTitleStrip() {
    // The strip's row holds, from left to right: the logo, the title, the hidden command-line
    // label and edit, the four menu buttons, the history buttons, a stretch and the window
    // buttons.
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
    // The command-line label and edit start hidden; ToggleCommandLine shows them. The edit takes
    // at most 64 characters.
    auto* cmd = Named(new QLabel(title_), "SysLogoLabel");
    Tr(cmd, "运行：", "Cmd:");
    cmd->hide();
    row->addWidget(cmd);
    auto* cmdEdit = Named(new EditBox(title_), "SysLogoEdit");
    cmdEdit->setFixedWidth(160);
    cmdEdit->setMaxLength(64);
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
    // Caption is given to Tr first and Other second. Hidden hides the control button only; its
    // menu is still built and filled below.
    const Tool tools[] = {
        {"RzToolButton1", "Language", "语言", "YuYOutPopupMenu", false},
        {"RzToolButton2", "设备", "Device", "SheBPopupMenu", false},
        {"RzToolButton3", "控制(C)", "Control", "CTRLBOutPopupMenu", true},
        {"RzToolButton4", "辅助功能", "Auxiliary", "AuxPopupMenu", false},
    };
    for (const Tool& t : tools) {
        auto* b = Named(new QToolButton(title_), t.Name);
        // "Language" is designed the other way round (its pair reads English first),
        // so it shows the other language's word.
        Tr(b, t.Caption, t.Other);
        b->setAutoRaise(true);
        b->setVisible(!t.Hidden);
        // Each menu is parented to its button and appended in table order. So menus_[0] to
        // menus_[3] below are the language, device, control and auxiliary menus.
        auto* menu = Named(new QMenu(b), t.Menu);
        menus_.push_back(menu);
        // The menu pops up at the mouse pointer rather than under the button.
        connect(b, &QToolButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
        row->addWidget(b);
    }
    // Each action is captioned with the Chinese text at creation, and Tr keeps both texts for
    // language switches. The object name allows lookups by name.
    auto item = [](QMenu* m, const char* name, const char* zh, const char* en) {
        QAction* a = m->addAction(zh);
        a->setObjectName(name);
        Tr(a, zh, en);
        return a;
    };
    // Both language items carry the same caption in both languages, so each stays readable
    // whatever language is shown.
    item(menus_[0], "ChBtn", "中文", "中文");
    item(menus_[0], "EnBtn", "English", "English");
    item(menus_[1], "LinkMenuItem", "联机", "Link");
    item(menus_[1], "UnlinkMenuItem", "断开", "Unlink");
    item(menus_[1], "NetAddrMenuItem", "网络地址…", "Network address…");
    item(menus_[1], "SysPageMenuItem", "系统设置", "System settings");
    // Fast transfer is the only checkable menu item.
    item(menus_[1], "FastTransferMenuItem", "快速传输", "Fast transfer")->setCheckable(true);
    menus_[1]->addSeparator();
    item(menus_[1], "ExitMenuItem", "退出", "Exit");
    item(menus_[2], "VolPanelBtn", "音量面板", "Volume Panel");
    item(menus_[2], "SysPanelBtn", "系统面板", "System Panel");
    item(menus_[3], "AuxiliaryBtn", "辅助功能", "Auxiliary");
    item(menus_[3], "HelpMenuItem", "帮助", "Help");
    menus_[3]->addSeparator();
    item(menus_[3], "ImportFiltersMenuItem", "导入滤波器…", "Import filters…");
    item(menus_[3], "ExportFiltersMenuItem", "导出滤波器…", "Export filters…");

    row->addSpacing(12);
    BuildHistoryButtons(title_, row);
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
    // Of the two maximise glyphs, only MaxFormBtn starts hidden.
    Find<QWidget>("MaxFormBtn")->hide();
}

// The four group boxes are placed with fixed geometry inside left_, not with a layout.
// PlaceLeftBoxes gives them their final positions.
void TForm1::BuildLeftColumn() {
    left_ = Named(new QWidget(this), "LeftColumn");
    left_->setFixedWidth(LeftWidth);

    QGridLayout* g = nullptr;
    navBox_ = NewGroup("导航", "Navigation", left_, &g, "AdvGroupBox3");
    // navCaptions and shown are indexed by tag, the position in NavigationButtons. That table must
    // therefore hold at most 13 entries, in this order.
    const char* navCaptions[] = {"MUSIC", "DEQ", "MIC",  "MIC B", "EFFECT", "MAIN", "SUR",
                                 "C/S",   "SUB", "Hint", "REC",   "高低音", "AUX"};
    const bool shown[] = {true, false, true,  false, true,  true, false,
                          true, true,  false, false, false, false};
    // The preset and AUX buttons appear only through the service command line: they
    // keep a row of their own below the panel buttons.
    std::vector<BitmapButton*> serviceRow;
    // cell counts the grid cells filled so far, three to a row; for example, cell 4 lands in row
    // 1, column 1.
    int cell = 0;
    for (std::size_t tag = 0; tag < tables_.NavigationButtons.size(); ++tag) {
        const int i = tables_.NavigationButtons[tag];
        auto* b =
            kit_->MakeAs<BitmapButton>(QString::fromStdString(tables_.Control(i).Name), navBox_);
        // The hidden tone button is the only one named in Chinese.
        Tr(b, navCaptions[tag], tag == 11 ? "TONE" : navCaptions[tag]);
        b->setProperty("nav", true);
        b->setVisible(shown[tag]);
        // Shown buttons fill the grid first. Of the hidden buttons, only tags 9 and 12 are kept
        // for the service row; the rest stay outside the grid.
        if (shown[tag]) {
            g->addWidget(b, cell / 3, cell % 3);
            ++cell;
        } else if (tag == 9 || tag == 12) {
            serviceRow.push_back(b);
        }
    }
    const struct {
        const char* Name;
        const char* Caption;
    } panes[] = {{"PaneSysBtn", "SYS"}, {"PaneSaveBtn", "SAVE"}, {"PaneInputBtn", "INPUT"}};
    // With six shown buttons, the panes take cells 6 to 8 (row 2) and the two service buttons take
    // cells 9 and 10 (row 3).
    for (const auto& p : panes) {
        auto* b = Named(new BitmapButton(p.Caption, navBox_), p.Name);
        b->setProperty("nav", true);
        g->addWidget(b, cell / 3, cell % 3);
        ++cell;
    }
    for (BitmapButton* b : serviceRow) {
        g->addWidget(b, cell / 3, cell % 3);
        ++cell;
    }
    // This is only the first geometry; PlaceLeftBoxes sets the box again with a height of 190.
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
        // The cast relies on the control made at these addresses being a Slider. Its range is then
        // fixed at 0 to 80.
        auto* bar = static_cast<Slider*>(kit_->MakeControlAt(MakeAddr(25, v.Slot), volBox_));
        bar->setRange(0, 80);
        g->addWidget(bar, r, 1);
        // The partner control at the same address sits in column 2 with a fixed width of 34.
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
    // Both link pictures share cell (0,0). The linked one starts hidden, so the unlinked picture
    // shows together with the "Off Line" text.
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
    // The device number spans both columns of row 1 and can be selected with the mouse.
    g->addWidget(id, 1, 0, 1, 2);
}

// A 768-pixel-high screen puts the volume box at 222, the picture at 412 and the link box at 504.
// A 1080-pixel screen gives 250, 450 and 542. The link box always sits 92 below the picture's top:
// its 84-pixel height plus an 8-pixel gap.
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
    // Builds one sheet from a control group and hands out the captions in order. Buttons beyond
    // the given texts keep the caption they were made with. The sheet is returned so callers can
    // add to its layout.
    auto sheet = [&](const char* name, const char* caption, const char* english,
                     const std::vector<int>& group,
                     std::initializer_list<std::pair<const char*, const char*>> texts) {
        // As with the pages, the sheet is created directly under the tab widget's internal stack
        // before addTab adopts it.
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
        Tr(s, caption, english);
        return s;
    };
    sheet("MusTabSheet0", "音乐", "Music", tables_.MusicFunctionButtons,
          {{"音乐", "Music"}, {"动态均衡", "DEQ"}});
    sheet("EffTabSheet1", "效果", "Effect", tables_.EffectButtons,
          {{"回声", "Echo"}, {"回声B", "Echo B"}, {"混响", "Reverb"}});
    sheet("OutTabSheet2", "主输出", "Main", tables_.MainOutputButtons,
          {{"左声道输出", "Main Left"}, {"右声道输出", "Main Right"}});
    // The SUB sheet has no group buttons. The standalone NullSubBtn1 is inserted at position 0,
    // before the stretch, and is always shown pressed.
    QWidget* sub = sheet("SubTabSheet3", "超低音", "SUB", {}, {});
    auto* nullSub = Named(new BitmapButton(QString(), sub), "NullSubBtn1");
    Tr(nullSub, "超低音", "SUB");
    nullSub->SetDown(true);
    nullSub->setMinimumWidth(90);
    static_cast<QHBoxLayout*>(sub->layout())->insertWidget(0, nullSub);
    sheet("CenTabSheet4", "中置", "C/S", tables_.CenSurButtons,
          {{"中置", "Center"}, {"环绕左", "Surround Left"}, {"环绕右", "Surround Right"}});
    sheet("MicTabSheet5", "话筒", "MIC", tables_.MicButtons, {{"MICA", "MICA"}, {"MICB", "MICB"}});
    // The AUX sheet holds only a title label, inserted before the stretch.
    QWidget* aux = sheet("AdvTabSheet6", "辅助", "AUX", {}, {});
    auto* auxTitle = new QLabel(aux);
    Tr(auxTitle, "辅助功能", "Auxiliary");
    static_cast<QHBoxLayout*>(aux->layout())->insertWidget(0, auxTitle);
}

void TForm1::BuildPageArea() {
    pages_ = Named(new QTabWidget(this), "FormPageItem");
    pages_->tabBar()->hide(); // pages are reached only through the navigation buttons
    // captions and english are indexed by page position, so PageBuilders must hold at most nine
    // entries. Index 7 is the system page, matching SystemPageIndex.
    const char* captions[] = {"音乐",   "话筒", "效果", "主输出", "中置",
                              "超低音", "后置", "系统", "DEQ"};
    const char* english[] = {"Music", "MIC", "Effect", "Main", "Center",
                             "SUB",   "REC", "System", "DEQ"};
    int i = 0;
    // Each page is built in its final place, the page stack: a finished widget tree
    // moved under a styled parent is restyled as a whole.
    auto* stack = pages_->findChild<QStackedWidget*>();
    for (PageBuilder build : PageBuilders) {
        QWidget* page = build(*kit_, stack);
        pages_->addTab(page, captions[i]);
        Tr(page, captions[i], english[i]);
        ++i;
    }
    // The strips are music, mic and main, in that order. A scroll area that cannot be found makes
    // UpdateStrip skip that strip.
    strips_.push_back({findChild<QScrollArea*>("MusScrollBox"), findChild<QWidget*>("LeftAddBtn"),
                       findChild<QWidget*>("RightAddBtn")});
    strips_.push_back({findChild<QScrollArea*>("MicScrollBox"), findChild<QWidget*>("LeftAddBtn2"),
                       findChild<QWidget*>("RightAddBtn2")});
    strips_.push_back({findChild<QScrollArea*>("MainScrollBox"), findChild<QWidget*>("LeftAddBtn3"),
                       findChild<QWidget*>("RightAddBtn3")});
}

void TForm1::BuildEqPanel() {
    // The view gets this window as its EqViewHost. ArrangeRegions places it later, so it must
    // exist before that call.
    view_ = new EqCurveView(*this, this);
}

void TForm1::BuildUnlockBox() {
    QGridLayout* g = nullptr;
    // The unlock box floats over the window with fixed geometry, outside any layout. It is 340
    // wide and centred on DesignWidth, with its left edge at DesignWidth/2−170.
    unlock_ = NewGroup(QString(), QString(), this, &g, "FirstCheckGrop");
    auto* cap = new QLabel(unlock_);
    Tr(cap, "输入解锁密码：", "Unlock Password:");
    g->addWidget(cap, 0, 0);
    auto* edit = PasswordEdit(unlock_, "PanelPassWordEdit", 6);
    g->addWidget(edit, 0, 1);
    g->addWidget(Named(new BitmapButton("OK", unlock_), "RzBmpButton4"), 0, 2);
    unlock_->setGeometry(DesignWidth / 2 - 170, 300, 340, 56);
    unlock_->hide();
}

void TForm1::ArrangeRegions() {
    // All of title_, left_, topTabs_, pages_ and view_ are added to layouts here, so they must be
    // built before this call.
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
    // NewGroup repoints g at the new group's grid, so the pair buttons below go into this group.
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
        // All the buttons go into row 0, so count() gives the next free column: the first button
        // lands in column 0, the second in column 1.
        g->addWidget(b, 0, g->count());
    }
    bar->addWidget(copy);
    auto* pass = NewGroup(QString(), QString(), this, &g, "EQPassGrop");
    auto* allpass = kit_->MakeAs<BitmapButton>("MusEQAllpassBtn", pass);
    Tr(allpass, "EQ 直通", "EQ Bypass");
    allpass->setMinimumWidth(84); // room for the longer, English caption
    g->addWidget(allpass, 0, 0);
    auto* passLabel = Named(new Label(QString(), pass), "EQPassLabel");
    Tr(passLabel, "EQ Bypass");
    passLabel->setStyleSheet(QString());
    // The bypass label starts hidden next to the bypass button.
    passLabel->hide();
    g->addWidget(passLabel, 0, 1);
    bar->addWidget(pass);
    auto* reset = Named(new PlainButton(QString(), this), "EQResetBtn");
    Tr(reset, "EQ重置", "EQ Reset");
    reset->setMinimumWidth(84);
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
}

// --- The table's controls ----------------------------------------------------------------

void TForm1::ResolveControls() {
    // A single walk builds the name table. widgets_ gets one slot per table entry, and entries of
    // other forms stay null until AttachPanels fills them.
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
    if (notice != nullptr) {
        // RzBmpButton23 answers with an update and RzBmpButton1 without; both go to
        // NoticeAnswered.
        connect(notice->findChild<PlainButton*>("RzBmpButton23"), &PlainButton::Clicked, this,
                [this] { NoticeAnswered(true); });
        connect(notice->findChild<PlainButton*>("RzBmpButton1"), &PlainButton::Clicked, this,
                [this] { NoticeAnswered(false); });
    }
    // The system panel's widget is matched to table entries whose form is VolumePanel. A null
    // panel is skipped, and its entries stay null.
    const std::pair<FormId, QWidget*> forms[] = {{FormId::VolumePanel, sysPanel},
                                                 {FormId::SavePanel, savePanel},
                                                 {FormId::InputPanel, inputPanel}};
    for (const auto& [form, w] : forms) {
        if (w == nullptr) {
            continue;
        }
        // NameControls runs before the panel's name walk and its lookups.
        NameControls(w, state_.Language);
        const QHash<QString, QWidget*> byName = NamedWidgets(w);
        for (std::size_t i = 0; i < widgets_.size(); ++i) {
            const ControlDesc& d = tables_.Controls()[i];
            if (d.Form == form) {
                widgets_[i] = byName.value(QString::fromStdString(d.Name));
            }
        }
    }
    // The bindings are reapplied to every resolved widget, including the main window's own.
    ApplyBindings();
}

// Only the fields a binding sets are copied: a negative Tag, an empty ValueScale or an empty Place
// keeps the record's own value. Widgets without a record are skipped.
void TForm1::ApplyBindings() {
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        QWidget* w = widgets_[i];
        if (w == nullptr) {
            continue;
        }
        const ControlRecord& b = tables_.Bindings()[i];
        ControlRecord* r = RecordOf(w);
        if (r == nullptr) {
            continue;
        }
        if (b.Tag >= 0) {
            r->Tag = b.Tag;
        }
        if (b.ValueScale) {
            r->ValueScale = b.ValueScale;
        }
        if (b.Place) {
            r->Place = b.Place;
        }
    }
}

QWidget* TForm1::Widget(int controlIndex) const {
    // Any index outside widgets_, negative or too large, gives nullptr, so ControlAt can pass
    // whatever the tables return.
    if (controlIndex < 0 || controlIndex >= static_cast<int>(widgets_.size())) {
        return nullptr;
    }
    return widgets_[static_cast<std::size_t>(controlIndex)];
}

QWidget* TForm1::ControlAt(ModuleAddr a) const {
    return Widget(tables_.ControlAt(a));
}

// --- Band strips -------------------------------------------------------------------------

void TForm1::UpdateStripArrows() {
    for (const Strip& s : strips_) {
        UpdateStrip(s);
    }
}

void TForm1::UpdateStrip(const Strip& s) {
    // Strips whose scroll area or content is missing are skipped.
    if (s.Area == nullptr || s.Area->widget() == nullptr) {
        return;
    }
    // The strip takes the room its page gives it, up to all of its bands; the arrows
    // show only while some bands are out of view.
    const int content = s.Area->widget()->sizeHint().width();
    // For example, bands needing 900 pixels cap the area at 900. If the page gives only 700, the
    // arrows show; at 900 or more, they hide.
    s.Area->setMaximumWidth(content);
    const bool fits = s.Area->width() >= content;
    s.Left->setVisible(!fits);
    s.Right->setVisible(!fits);
}

} // namespace dq5::ui
