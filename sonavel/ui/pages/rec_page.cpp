// Page 5: the recording output.
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

namespace dq5::ui {

// Lays the page out as one row. The strip from kit.BandStrip for module 20 is on the left, then a
// column holds the mix group, the filter group and a stretch that keeps both groups at the top.
QWidget* BuildRecPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet6_REC", parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(kit.BandStrip(20, 0, 3, 5, page));
    QGridLayout* g = nullptr;
    auto* mix = NewGroup("录音混音", "Record Mix", page, &g);
    // Each mix row takes two addresses in module 20. Slots 6 and 7 are not used here, so reverb
    // takes slots 8 and 9.
    kit.MixRow(g, 0, "音乐", "Music", MakeAddr(20, 0), MakeAddr(20, 1));
    kit.MixRow(g, 1, "话筒", "Mic", MakeAddr(20, 2), MakeAddr(20, 3));
    kit.MixRow(g, 2, "回声", "Echo", MakeAddr(20, 4), MakeAddr(20, 5));
    kit.MixRow(g, 3, "混响", "Reverb", MakeAddr(20, 8), MakeAddr(20, 9));
    auto* mutes = new QHBoxLayout;
    for (int s : {10, 11}) {
        // The static_cast relies on MakeControlAt building a BitmapButton for slots 10 and 11.
        // Both buttons are parented to the mix group and share grid row 4 across five columns.
        auto* b = static_cast<BitmapButton*>(kit.MakeControlAt(MakeAddr(20, s), mix));
        Tr(b, s == 10 ? "左静音" : "右静音", s == 10 ? "L Mute" : "R Mute");
        mutes->addWidget(b);
    }
    g->addLayout(mutes, 4, 0, 1, 5);
    auto* col = new QVBoxLayout;
    col->addWidget(mix);
    col->addWidget(kit.FilterGroup("Filter", 20, page));
    col->addStretch(1);
    row->addLayout(col, 1);
    return page;
}

} // namespace dq5::ui
