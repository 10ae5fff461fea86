// The floating windows laid out with their named controls.
#include "sonavel/ui/forms.h"

#include "sonavel/editor/entry_rules.h"

#include "sonavel/ui/controls/accessible_names.h"
#include "sonavel/ui/pages/page_common.h"

#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

namespace dq5::ui {

FloatingForm::FloatingForm(const char* name, const QString& zh, const QString& en, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(name);
    setProperty("window", "panel");
    // Tr stores the title in both languages, so a later Translate can switch it.
    Tr(this, zh, en);
}

void FloatingForm::Translate(int language) {
    // The table is filled on the first Translate only, after the derived constructor has created
    // every child; a control added after that first call would not be in it. NameControls still
    // runs on every call.
    if (!texts_.Collected()) {
        texts_.Collect(this);
    }
    texts_.Show(language);
    NameControls(this, language);
}

namespace {
// Attaches a two-language caption and hands back the same widget, so a control can be made,
// captioned and placed in one expression.
template <class T> T* Caption(T* w, const char* zh, const char* en) {
    Tr(w, zh, en);
    return w;
}
} // namespace

TForm4::TForm4(const PageKit& kit, QWidget* owner)
    : FloatingForm("TForm4", "系统面板", "System Panel", owner) {
    auto* v = new QVBoxLayout(this);
    QGridLayout* g = nullptr;
    // NewGroup returns the group's grid through g, so g always points at the grid of the group
    // made last and each following addWidget lands in that group.
    auto* ver = NewGroup("版本", "Version", this, &g);
    g->addWidget(Caption(new QLabel(ver), "软件版本：", "Version:"), 0, 0);
    auto* verPane = new ValuePane(ver);
    verPane->setText("V1.2.0");
    g->addWidget(verPane, 0, 1);
    v->addWidget(ver);

    auto* lock = NewGroup("键盘锁", "Panel Lock ", this, &g);
    g->addWidget(Caption(new QLabel(lock), " 联机密码 / 键盘锁", "Key Panel Lock "), 0, 0);
    auto* box = kit.MakeAs<DropList>("SysLockBox", lock, FormId::VolumePanel);
    box->addItems({"OFF", "ON"});
    g->addWidget(box, 0, 1);
    auto* boxBtn = Named(new PlainButton(QStringLiteral("▾"), lock), "SysLockBoxBtn");
    boxBtn->setFixedWidth(22);
    g->addWidget(boxBtn, 0, 2);
    // The two lock buttons share tag 7684 and start hidden; they are added at the very bottom of
    // the window, after all the groups.
    auto* p1 = Caption(Named(new BitmapButton(QString(), lock), "SysPanelBtn1"), "禁用", "Disable");
    auto* p2 = Caption(Named(new BitmapButton(QString(), lock), "SysPanelBtn2"), "启用", "Enable");
    SetTag(p1, 7684);
    SetTag(p2, 7684);
    p1->hide();
    p2->hide();
    // Making the password group inside lock moves g to the password grid; the lock grid is reached
    // again below through lock->layout().
    auto* change = NewGroup("密码修改", "Modify Auto Key Lock Password", lock, &g);
    auto* old = PasswordEdit(change, "PassPanelLabel1", 4);
    auto* neu = PasswordEdit(change, "NewPassLabel1", 4);
    // The new password box and its OK button start disabled.
    neu->setEnabled(false);
    auto* ok = Caption(Named(new BitmapButton(QString(), change), "RzBmpButton23"), "确定", "OK");
    ok->setEnabled(false);
    g->addWidget(Caption(new QLabel(change), "旧密码", "Old"), 0, 0);
    g->addWidget(old, 0, 1);
    g->addWidget(Caption(new QLabel(change), "新密码", "New"), 1, 0);
    g->addWidget(neu, 1, 1);
    g->addWidget(ok, 1, 2);
    // The cast is needed because layout() returns a QLayout; the password group takes row 1 and
    // spans all three columns of the lock grid, under the drop list.
    static_cast<QGridLayout*>(lock->layout())->addWidget(change, 1, 0, 1, 3);
    v->addWidget(lock);

    auto* vol = NewGroup("最大音量设置", "Max Volume Set", this, &g);
    // Rows 0 to 2 set maximum volumes and rows 3 to 5 start volumes; each Stem names the slider
    // Stem+"Bar" and the value pane Stem+"Pane", e.g. "SysMicMaxVolBar" and "SysMicMaxVolPane".
    const struct {
        const char* Stem;
        const char* Zh;
        const char* En;
        VolumeKind Kind;
    } rows[] = {{"SysMusMaxVol", "音乐最大音量", "Max Music Volume ", VolumeKind::Maximum},
                {"SysMicMaxVol", "话筒最大音量", "Max Mic Volume ", VolumeKind::Maximum},
                {"SysEffMaxVol", "效果最大音量", "Max Effect Volume ", VolumeKind::Maximum},
                {"SysMusStartVol", "音乐起始音量", "Initial Music Volume", VolumeKind::Start},
                {"SysMicStartVol", "话筒起始音量", "Initial Mic Volume", VolumeKind::Start},
                {"SysEffStartVol", "效果起始音量", "Initial Effect Volume", VolumeKind::Start}};
    int r = 0;
    for (const auto& row : rows) {
        g->addWidget(Caption(new QLabel(vol), row.Zh, row.En), r, 0);
        auto* bar = kit.MakeAs<Slider>(QString(row.Stem) + "Bar", vol, FormId::VolumePanel);
        bar->setRange(0, 80);
        // The row's VolumeKind is kept on the slider as an int.
        SetPlace(bar, static_cast<int>(row.Kind));
        g->addWidget(bar, r, 1);
        auto* pane = kit.Make(QString(row.Stem) + "Pane", vol, FormId::VolumePanel);
        pane->setFixedWidth(44);
        // r is raised only after the pane is placed, so label, slider and pane of one row share a
        // grid row.
        g->addWidget(pane, r++, 2);
    }
    v->addWidget(vol);

    auto* other = NewGroup("其他", "Other", this, &g);
    g->addWidget(Caption(new QLabel(other), "音乐模式", "Music Mode"), 0, 0);
    auto* manual = Named(new BitmapButton(QString(), other), "ManulModeBtn");
    auto* automatic = Named(new BitmapButton(QString(), other), "AutoModeBtn");
    SetTag(manual, 85); // both stand for the operating mode
    SetTag(automatic, 85);
    g->addWidget(Caption(manual, "手动", "Manual"), 0, 1);
    g->addWidget(Caption(automatic, "自动", "Auto"), 0, 2);
    // Sing and dance are made through the kit and sit in the second grid row, under the manual and
    // auto buttons.
    auto* sing = kit.MakeAs<BitmapButton>("SingModeBtn", other, FormId::VolumePanel);
    auto* disco = kit.MakeAs<BitmapButton>("DiscoModeBtn", other, FormId::VolumePanel);
    g->addWidget(Caption(sing, "唱歌", "Sing"), 1, 1);
    g->addWidget(Caption(disco, "热舞", "Dance"), 1, 2);
    v->addWidget(other);
    v->addWidget(p1);
    v->addWidget(p2);
}

TForm5::TForm5(const PageKit& kit, QWidget* owner)
    : FloatingForm("TForm5", "保存面板", "Save Panel", owner) {
    auto* v = new QVBoxLayout(this);
    QGridLayout* g = nullptr;
    auto* modes = NewGroup("保存 / 调用模式", "Save / Load Mode", this, &g);
    // The mode box spans both columns, above the preset name and the two buttons.
    g->addWidget(kit.Make("SysModeBox", modes, FormId::SavePanel), 0, 0, 1, 2);
    auto* name = Named(new EditBox(modes), "PresetModeEdit");
    name->setMaxLength(20);
    g->addWidget(name, 1, 0, 1, 2);
    g->addWidget(Caption(Named(new BitmapButton(QString(), modes), "SysLoadModeBtn"),
                         "调用设备模式", "Load Mode"),
                 2, 0);
    g->addWidget(Caption(Named(new BitmapButton(QString(), modes), "SysSaveModeBtn"),
                         "保存设备模式", "Save Mode"),
                 2, 1);
    v->addWidget(modes);

    auto* files = NewGroup("电脑存储模式", "PC Storage Mode", this, &g);
    // Starts with two columns and no rows; cells cannot be edited in place, and with
    // CustomContextMenu a right click only emits a signal, so the menu made here is not shown by
    // the table itself.
    auto* list = Named(new QTableWidget(0, 2, files), "ValueListEditor1");
    list->setHorizontalHeaderLabels({"NO.", "File Name"});
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(list);
    auto* del = menu->addAction("刪除");
    del->setObjectName("MenuItem1");
    // The action starts with its Chinese text; Tr stores both so Translate can switch it.
    Tr(del, "刪除", "Delete");
    g->addWidget(list, 0, 0, 1, 2);
    g->addWidget(Named(new EditBox(files), "FileEdit"), 1, 0, 1, 2);
    g->addWidget(Caption(Named(new BitmapButton(QString(), files), "RzBmpButton119"),
                         "上传数据到设备", "Load File data"),
                 2, 0);
    g->addWidget(Caption(Named(new BitmapButton(QString(), files), "RzBmpButton120"),
                         "保存数据到电脑", "Save Data to PC"),
                 2, 1);
    // The list is never placed in the grid and stays hidden; it exists only as a named child.
    Named(new QListWidget(files), "FileListBox1")->hide();
    // Stretch factor 1 gives the file group the extra height of the 320 by 420 window.
    v->addWidget(files, 1);
    resize(320, 420);
}

TForm6::TForm6(const PageKit& kit, QWidget* owner)
    : FloatingForm("TForm6", "输入面板", "Input Panel", owner) {
    auto* v = new QVBoxLayout(this);
    QGridLayout* g = nullptr;
    auto* group = NewGroup("输入模式", "Input", this, &g, "SingleDiscoGrop");
    const char* zh[] = {"自动", "VOD", "BGM", "OPT", "蓝牙", "USB"};
    const char* en[] = {"Auto", "VOD", "BGM", "OPT", "Blue", "USB"};
    // Six input buttons with tags 0 to 5, three per row: i = 4 (Bluetooth) goes to row 4/3 = 1,
    // column 4%3 = 1.
    for (int i = 0; i < 6; ++i) {
        auto* b =
            kit.MakeAs<BitmapButton>(QString("InputBtn%1").arg(i + 1), group, FormId::InputPanel);
        Tr(b, zh[i], en[i]);
        SetTag(b, i);
        g->addWidget(b, i / 3, i % 3);
    }
    v->addWidget(group);
    auto* gain = new QHBoxLayout;
    gain->addWidget(Caption(new QLabel(this), "输入增益", "Input Gain"));
    auto* bar = Named(new Slider(Qt::Horizontal, this), "MusGain1Bar");
    // The gain slider covers 0 to 40.
    bar->setRange(0, 40);
    gain->addWidget(bar, 1);
    auto* pane = Named(new ValuePane(this), "MusGain1Edit");
    pane->setFixedWidth(56);
    gain->addWidget(pane);
    v->addLayout(gain);
}

// The notice takes no PageKit, so none of its controls is made through the kit; it only has two
// labels and two buttons.
TForm7::TForm7(QWidget* owner) : FloatingForm("TForm7", "发现新版本", "Find a new version", owner) {
    auto* v = new QVBoxLayout(this);
    v->addWidget(Caption(Named(new QLabel(this), "Label1"), "  ● 修复Bug,更新系统固件",
                         "  ● Fix Bugs and update system firmware."));
    v->addWidget(
        Caption(Named(new QLabel(this), "Label2"), "请立即升级", "Please upgrade immediately."));
    auto* row = new QHBoxLayout;
    // TForm4 also has a child named "RzBmpButton23"; each lives in its own window, so findChild on
    // one form finds only its own.
    row->addWidget(Caption(Named(new PlainButton(QString(), this), "RzBmpButton23"), "确认", "OK"));
    auto* cancel =
        Caption(Named(new PlainButton(QString(), this), "RzBmpButton1"), "取消", "Cancel");
    row->addWidget(cancel);
    v->addLayout(row);
}

} // namespace dq5::ui
