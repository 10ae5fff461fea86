// Page 8: the music channel's dynamic equaliser (three bands with detectors).
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

namespace dq5::ui {

// Builds the dynamic-EQ page: a strip of three module-2 bands followed by three equal-width
// groups, one per DEQ. In each group the type list is made but hidden, and three buttons taken
// from its companions stand in for it. Four value rows for threshold, attack, release and ratio
// follow.
QWidget* BuildDeqPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet9_DEQ", parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(kit.BandStrip(2, 0, 3, 8, page));
    for (int n = 1; n <= 3; ++n) {
        QGridLayout* g = nullptr;
        auto* box = NewGroup(QString("动态均衡 %1").arg(n), QString("DEQ %1").arg(n), page, &g);
        // Each group's base slot steps by 10: n = 1 gives 1, n = 2 gives 11 and n = 3 gives 21.
        const int typeSlot = 10 * (n - 1) + 1;
        auto* type = static_cast<DropList*>(kit.MakeControlAt(MakeAddr(2, typeSlot), box));
        type->hide(); // chosen through the three type buttons
        auto* types = new QHBoxLayout;
        const char* zh[] = {"关闭", "低启动", "高启动"};
        const char* en[] = {"Off", "Below", "Above"};
        for (int place = 0; place < 3; ++place) {
            // Companion places 0, 1 and 2 of the type address name the buttons, matched in order
            // to Off, Below and Above.
            const int i = kit.Tables().CompanionAt(MakeAddr(2, typeSlot), place);
            auto* b =
                kit.MakeAs<BitmapButton>(QString::fromStdString(kit.Tables().Control(i).Name), box);
            Tr(b, zh[place], en[place]);
            types->addWidget(b);
        }
        g->addLayout(types, 0, 0, 1, 3);
        const char* caps[] = {"Threshold", "Attack", "Release", "Ratio"};
        for (int i = 0; i < 4; ++i) {
            // The value rows read slots base + 6 to base + 9. For n = 2 that is slots 17 to 20.
            kit.ValueRow(g, 1 + i, caps[i], MakeAddr(2, typeSlot + 6 + i));
        }
        row->addWidget(box, 1);
    }
    return page;
}

} // namespace dq5::ui
