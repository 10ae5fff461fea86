// Page 1: the two microphone channels (one page, MicSelect picks the module).
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

namespace dq5::ui {

// Builds the microphone page: a scrolled strip of module-3 bands with "EQ 1-10" and "EQ 11-20"
// buttons, and beside it a MIC group and a filter group. The MIC group has value rows for slots 0,
// 1, 2 and 5 to 8, then a Link list at slot 13 with its drop button.
QWidget* BuildMicPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet2_mic", parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(kit.ScrolledBands("MicScrollBox", 3, 1, "LeftAddBtn2", "EQ 1-10", "RightAddBtn2",
                                     "EQ 11-20", page),
                   1);

    auto* side = new QVBoxLayout;
    QGridLayout* g = nullptr;
    auto* dyn = NewGroup("话筒", "MIC", page, &g);
    struct Row {
        const char* Caption;
        int Slot;
    };
    const Row rows[] = {{"Gain", 0},   {"FBE", 1},     {"Gate", 2}, {"Level", 5},
                        {"Attack", 6}, {"Release", 7}, {"Ratio", 8}};
    int r = 0;
    for (const Row& x : rows) {
        kit.ValueRow(g, r++, x.Caption, MakeAddr(3, x.Slot));
    }
    // After the seven value rows r is 7, so Link lands on row 7.
    kit.ListRow(g, r, "Link", MakeAddr(3, 13), true);
    side->addWidget(dyn);
    side->addWidget(kit.FilterGroup("Filter", 3, page));
    side->addStretch(1);
    row->addLayout(side);
    return page;
}

} // namespace dq5::ui
