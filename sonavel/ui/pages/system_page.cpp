// Page 7: system settings: input, switches, link address, users, passwords, files.
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

#include <QPlainTextEdit>

namespace dq5::ui {

namespace {
// A two-button switch pair of the system page (first 0, second 1).
void SwitchPair(QGridLayout* g, int row, const QString& zh, const QString& en,
                std::pair<QWidget*, QWidget*> pair, std::pair<const char*, const char*> zhs,
                std::pair<const char*, const char*> ens) {
    // The caption goes in column 0 and the buttons in columns 1 and 2 of the given row. SetPlace
    // follows grid order, not meaning: for the L/R pair place 0 is Enable, while for the other two
    // pairs place 0 is Disable.
    auto* cap = new QLabel(g->parentWidget());
    Tr(cap, zh, en);
    g->addWidget(cap, row, 0);
    Tr(pair.first, zhs.first, ens.first);
    Tr(pair.second, zhs.second, ens.second);
    SetPlace(pair.first, 0);
    SetPlace(pair.second, 1);
    g->addWidget(pair.first, row, 1);
    g->addWidget(pair.second, row, 2);
}

} // namespace

// Builds three columns of equal width: input and switches; connection, user mode and password
// change; and PC file transfer. Each NewGroup call rebinds g to the new group's grid, so every
// addWidget call goes to the group created most recently above it.
QWidget* BuildSystemPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet8_Sys", parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    QGridLayout* g = nullptr;

    auto* colA = new QVBoxLayout;
    auto* input = NewGroup("输入选择", "Input", page, &g);
    // The drop list for slot 88 of module 0 fills row 0 across three columns. itemAtPosition(0, 0)
    // finds it again because its span starts at that cell, and the cast relies on the kit making a
    // DropList for this address.
    g->addWidget(kit.MakeControlAt(MakeAddr(0, 88), input), 0, 0, 1, 3);
    static_cast<DropList*>(g->itemAtPosition(0, 0)->widget())
        ->addItems({"自动", "VOD", "BGM", "光纤", "蓝牙", "USB"});
    const char* zh[] = {"自动", "VOD", "BGM", "光纤", "蓝牙", "USB"};
    const char* en[] = {"Auto", "VOD", "BGM", "OPTI", "Blue", "USB"};
    // Captions pair by index with buttons InputBtn1 to InputBtn6, which fill rows 1 and 2 three to
    // a row. For example, i = 4 lands at row 2, column 1.
    for (int i = 0; i < 6; ++i) {
        auto* b = kit.MakeAs<BitmapButton>(QString("InputBtn%1").arg(i + 1), input);
        Tr(b, zh[i], en[i]);
        g->addWidget(b, 1 + i / 3, i % 3);
    }
    colA->addWidget(input);

    auto* sw = NewGroup("系统开关", "Switches", page, &g);
    SwitchPair(g, 0, "音量跟随", "Volume Follow",
               {kit.Make("SysVolRunBtn1", sw), kit.Make("SysVolRunBtn2", sw)}, {"禁用", "启用"},
               {"Disable", "Enable"});
    // The note spans all of row 1, between the volume-follow pair in row 0 and the L/R pair in row
    // 2.
    auto* warn = Named(new QLabel(sw), "SysVolWarnLabel");
    Tr(warn, "注意：启用后音量随面板变化", "Note: volume follows the panel");
    g->addWidget(warn, 1, 0, 1, 3);
    SwitchPair(g, 2, "左右声道", "L/R Channels",
               {kit.Make("SysLRBtn1", sw), kit.Make("SysLRBtn2", sw)}, {"启用", "禁用"},
               {"Enable", "Disable"});
    // These two buttons are constructed directly rather than through kit.Make, unlike the other
    // two pairs.
    SwitchPair(g, 3, "红外遥控管理", "IR Remote",
               {Named(new BitmapButton(QString(), sw), "SysRemoteBtn1"),
                Named(new BitmapButton(QString(), sw), "SysRemoteBtn2")},
               {"禁用", "启用"}, {"Disable", "Enable"});
    colA->addWidget(sw);
    colA->addStretch(1);

    auto* colB = new QVBoxLayout;
    auto* net = NewGroup("连接", "Connection", page, &g);
    auto* portCap = new QLabel(net);
    Tr(portCap, "串口", "Serial Port");
    g->addWidget(portCap, 0, 0);
    g->addWidget(Named(new DropList(net), "ComComboBox1"), 0, 1, 1, 2);
    auto* ipCap = new QLabel(net);
    Tr(ipCap, "IP地址", "IP Address");
    g->addWidget(ipCap, 1, 0);
    g->addWidget(Named(new EditBox(net), "IPstrEdit"), 1, 1);
    g->addWidget(Named(new EditBox(net), "IPPortStrEdit"), 1, 2);
    // The port edit in cell (1, 2) starts with 8899, while the address edit beside it starts
    // empty.
    static_cast<EditBox*>(g->itemAtPosition(1, 2)->widget())->setText("8899");
    auto* link = Named(new PlainButton(QString(), net), "LinkBtn");
    Tr(link, "联机", "Link");
    g->addWidget(link, 2, 1);
    colB->addWidget(net);

    auto* users = NewGroup("用户/管理员模式", "User/Manager Mode", page, &g);
    auto* pass = PasswordEdit(users, "SysPassEdit", 6);
    // Starts hidden and disabled, so only the OK button shows in row 0 until other code reveals
    // the edit.
    pass->hide();
    pass->setEnabled(false);
    g->addWidget(pass, 0, 0);
    auto* ok = Named(new BitmapButton(QString(), users), "RzBmpButton118");
    Tr(ok, "确定", "OK");
    g->addWidget(ok, 0, 1);
    auto* um = Named(new QGroupBox(users), "SysUserMangerGrop");
    um->setEnabled(false); // only after a right administrator entry, for one choice
    auto* umRow = new QHBoxLayout(um);
    auto* user = Named(new BitmapButton(QString(), um), "SysUserBtn");
    Tr(user, "用户", "User");
    auto* admin = Named(new BitmapButton(QString(), um), "SysManagerBtn");
    Tr(admin, "管理员", "Manager");
    umRow->addWidget(user);
    umRow->addWidget(admin);
    g->addWidget(um, 1, 0, 1, 2);
    colB->addWidget(users);

    auto* change = NewGroup("密码修改", "Modify System Password", page, &g);
    const char* passNames[] = {"SysPanelLabel1", "NewSysPassLabel1", "NewSysPassLabel2"};
    const char* passZh[] = {"旧密码", "新密码", "确认密码"};
    const char* passEn[] = {"Old", "New", "Confirm"};
    for (int i = 0; i < 3; ++i) {
        auto* cap = new QLabel(change);
        Tr(cap, passZh[i], passEn[i]);
        g->addWidget(cap, i, 0);
        auto* e = PasswordEdit(change, passNames[i], 6);
        // Only the old-password edit starts enabled; the new and confirm edits stay disabled until
        // other code enables them.
        e->setEnabled(i == 0);
        g->addWidget(e, i, 1);
    }
    colB->addWidget(change);
    colB->addStretch(1);

    auto* colC = new QVBoxLayout;
    auto* files = NewGroup("电脑存储模式", "PC Files", page, &g);
    auto* up = Named(new BitmapButton(QString(), files), "RzBmpButton119");
    Tr(up, "上传数据到设备", "Load File data");
    auto* down = Named(new BitmapButton(QString(), files), "RzBmpButton120");
    Tr(down, "保存数据到电脑", "Save Data to PC");
    g->addWidget(up, 0, 0);
    g->addWidget(down, 0, 1);
    // A read-only text area under the two transfer buttons, spanning both columns.
    auto* memo = Named(new QPlainTextEdit(files), "Memo1");
    memo->setReadOnly(true);
    g->addWidget(memo, 1, 0, 1, 2);
    colC->addWidget(files, 1);

    // Equal stretch factors split the row's spare width evenly among the three columns.
    row->addLayout(colA, 1);
    row->addLayout(colB, 1);
    row->addLayout(colC, 1);
    return page;
}

} // namespace dq5::ui
