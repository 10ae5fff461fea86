// Page 2: echo (A and B share it) and reverb, on the inner EffPageControl.
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace dq5::ui {

namespace {
// Builds the effects page as an inner tab widget with its tab bar hidden, holding an echo tab for
// module 5 and a reverb tab for module 7. EffectTab builds each tab the same way: a seven-band
// strip, an "Effect" group and a filter group for that module. The Effect group always starts with
// the effect-level and direct-level mix rows, then one value row per Row entry. Row pairs a
// Chinese and English caption with the slot in the tab's module.
struct Row {
    const char* Zh;
    const char* En;
    // Slot is relative to the module passed to EffectTab, not an absolute address.
    int Slot;
};

// Slots 0 and 1 are the effect level and its phase, and slots 2 and 3 are the direct level and its
// phase. The caller's rows fill grid rows 2 onward in list order, and the filter group is stacked
// under the effect group.
QWidget* EffectTab(const PageKit& kit, int module, int pointKind, const char* name,
                   std::initializer_list<Row> rows, QWidget* parent) {
    auto* tab = Named(new QWidget(parent), name);
    auto* h = new QHBoxLayout(tab);
    h->setContentsMargins(2, 2, 2, 2);
    h->addWidget(kit.BandStrip(module, 0, 7, pointKind, tab));
    QGridLayout* g = nullptr;
    auto* box = NewGroup("效果", "Effect", tab, &g);
    kit.MixRow(g, 0, "效果音量", "Effect Level", MakeAddr(module, 0), MakeAddr(module, 1));
    kit.MixRow(g, 1, "直达声", "Direct Level", MakeAddr(module, 2), MakeAddr(module, 3));
    int r = 2;
    for (const Row& x : rows) {
        // r++ gives each entry the next grid row, so three rows would land on rows 2, 3 and 4.
        kit.ValueRow(g, r++, x.Zh, x.En, MakeAddr(module, x.Slot));
    }
    auto* right = new QVBoxLayout;
    right->addWidget(box);
    right->addWidget(kit.FilterGroup("Filter", module, tab));
    right->addStretch(1);
    h->addLayout(right, 1);
    return tab;
}
} // namespace

QWidget* BuildEffectsPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet3_Eff", parent);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto* inner = Named(new QTabWidget(page), "EffPageControl");
    inner->tabBar()->hide(); // chosen by the effect buttons of the sub-tab strip
    auto* stack = inner->findChild<QStackedWidget*>();
    // Echo uses point-label kind 2 and rows for slots 4 to 8. Reverb uses kind 9 and slots 4 and
    // 5. Both tabs are parented to the internal stack.
    inner->addTab(EffectTab(kit, 5, 2, "EchoTabSheet",
                            {{"预延时", "Pre Delay", 4},
                             {"延时", "Delay", 5},
                             {"重复", "Repeat", 6},
                             {"右预延时", "R Pre Delay", 7},
                             {"右延时", "R Delay", 8}},
                            stack),
                  "回声A");
    inner->addTab(EffectTab(kit, 7, 9, "RvbTabSheet",
                            {{"预延时", "Pre Delay", 4}, {"混响时间", "Reverb Time", 5}}, stack),
                  "Rvb");
    // Captions are set on the tab pages after addTab. The reverb page gets the single text "Rvb".
    Tr(inner->widget(0), "回声A", "Echo A");
    Tr(inner->widget(1), "Rvb");
    v->addWidget(inner);
    return page;
}

} // namespace dq5::ui
