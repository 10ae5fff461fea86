// Page 0: the music input channel.
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

#include <QScrollArea>

namespace dq5::ui {

// Builds the music input page: a scrolled strip of module-0 bands with point-label kind 0 and "EQ
// 1-10" and "EQ 11-15" arrow buttons. A side column holds an input group (gain slot 0, pitch list
// slot 2, key slot 3), the module's filter group, and a second high-pass group at slots 91 and 92.
QWidget* BuildMusicPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet1_mus", parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    QScrollArea* strip = kit.ScrolledBands("MusScrollBox", 0, 0, page);
    row->addWidget(kit.StripWithArrows(strip, "LeftAddBtn", "EQ 1-10", "RightAddBtn",
                                       "EQ 11-15", page),
                   1);

    auto* side = new QVBoxLayout;
    QGridLayout* g = nullptr;
    auto* in = NewGroup("输入", "Input", page, &g);
    kit.ValueRow(g, 0, "增益", "Gain", MakeAddr(0, 0));
    kit.ListRow(g, 1, "变调", "Pitch", MakeAddr(0, 2), true);
    kit.ValueRow(g, 2, "音调", "Key", MakeAddr(0, 3));
    // This relies on ListRow putting the pitch list in row 1, column 1. OFF and ON are appended to
    // whatever items Make already added.
    static_cast<DropList*>(g->itemAtPosition(1, 1)->widget())->addItems({"OFF", "ON"});
    side->addWidget(in);
    side->addWidget(kit.FilterGroup("Filter", 0, page));
    // NewGroup overwrites g with the new group's grid, so the input grid is no longer reachable
    // through g.
    auto* hp2 = NewGroup("高通2", "HPF 2", page, &g);
    kit.ListRow(g, 0, "HPF2", MakeAddr(0, 91), false);
    kit.ValueRow(g, 1, "Freq", MakeAddr(0, 92));
    side->addWidget(hp2);
    side->addStretch(1);
    row->addLayout(side);
    return page;
}

} // namespace dq5::ui
