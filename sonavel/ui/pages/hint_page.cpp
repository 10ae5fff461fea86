// Page 4: the EQ presets ("hint" equalisers) with their device and PC lists.
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

namespace dq5::ui {

// Builds the EQ-preset page. On the left are four channel buttons made from the tables by name,
// above a strip of five module-22 bands. On the right is a device-modes group and a PC-files
// group. The device group holds the mode list for module 30 slot 34, a name edit of at most 20
// characters, and load and save buttons; it starts hidden. The PC group holds a two-column
// read-only table with a delete action in its own menu, a file-name edit, load and save buttons,
// and a hidden list widget.
QWidget* BuildHintPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet5_Center", parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* Name;
        const char* Zh;
        const char* En;
    } chans[] = {{"HintMusBtn", "音乐", "Music"},
                 {"HintMicABtn", "话筒1", "MIC 1"},
                 {"HintMicBBtn", "话筒2", "MIC 2"},
                 {"HintSysBtn", "系统设定", "System"}};
    // Buttons are made in the order Music, MIC 1, MIC 2, System, and the stretch keeps them packed
    // to the left.
    for (const auto& c : chans) {
        auto* b = kit.MakeAs<BitmapButton>(c.Name, page);
        Tr(b, c.Zh, c.En);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    left->addLayout(buttons);
    left->addWidget(kit.BandStrip(22, 0, 5, 4, page), 1);
    row->addLayout(left);

    QGridLayout* g = nullptr;
    auto* modes = NewGroup("设备EQ模式", "Device EQ Modes", page, &g, "HintModePage");
    // The mode list spans both grid columns on row 0.
    g->addWidget(kit.MakeControlAt(MakeAddr(30, 34), modes), 0, 0, 1, 2);
    auto* name = Named(new EditBox(modes), "PresetMode2Edit");
    name->setMaxLength(20);
    g->addWidget(name, 1, 0, 1, 2);
    auto* load = Named(new BitmapButton(QString(), modes), "SysLoad2ModeBtn");
    Tr(load, "调用设备模式", "Load Mode");
    auto* save = Named(new BitmapButton(QString(), modes), "SysSave2ModeBtn");
    Tr(save, "保存设备模式", "Save Mode");
    g->addWidget(load, 2, 0);
    g->addWidget(save, 2, 1);
    modes->hide(); // shown for the system preset (HintSysBtn) only

    auto* files = NewGroup("电脑EQ文件", "PC EQ Files", page, &g);
    // The table starts with no rows. Headers show "NO." and "File Name", and the name column takes
    // the spare width.
    auto* list = Named(new QTableWidget(0, 2, files), "ValueListEditor2");
    list->setHorizontalHeaderLabels({"NO.", "File Name"});
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    // Cells cannot be edited in place.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The menu is a child of the table and is destroyed with it. Its one action is named
    // MenuItem2.
    auto* menu = new QMenu(list);
    auto* del = menu->addAction(QString());
    del->setObjectName("MenuItem2");
    Tr(del, "刪除", "Delete");
    g->addWidget(list, 0, 0, 1, 2);
    g->addWidget(Named(new EditBox(files), "FileEdit2"), 1, 0, 1, 2);
    auto* pcLoad = Named(new BitmapButton(QString(), files), "HintLoadPCBtn");
    Tr(pcLoad, "上传数据到设备", "Load File data");
    auto* pcSave = Named(new BitmapButton(QString(), files), "HintSavetoPCBtn");
    Tr(pcSave, "保存数据到电脑", "Save Data to PC");
    g->addWidget(pcLoad, 2, 0);
    g->addWidget(pcSave, 2, 1);
    // This list belongs to the files group but is never put in the grid.
    Named(new QListWidget(files), "FileListBox2")->hide();

    auto* right = new QVBoxLayout;
    // The hidden modes group still sits in the right column, and a Qt layout leaves no room for it
    // until it is shown.
    right->addWidget(modes);
    right->addWidget(files, 1);
    row->addLayout(right, 1);
    return page;
}

} // namespace dq5::ui
