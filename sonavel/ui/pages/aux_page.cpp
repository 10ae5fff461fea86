// Page 6: AUX tone bands, their user limits, the EQ preset recall and the analyser.
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace dq5::ui {

// Builds the AUX page: a band strip for bands 0 to 5 of module 21 with a step-size list under it
// on the left, and on the right an inner tab widget with two sheets above a spectrum group. The
// first sheet holds a preset-recall group with a mode list, a name edit and a load button. The
// second sheet is a grid of user limits, with a MUSIC row and a MIC row. Both sheets are created
// as children of the tab widget's own QStackedWidget before addTab, so they are built under their
// final parent.
QWidget* BuildAuxPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet7_sur", parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(kit.BandStrip(21, 0, 6, 6, page), 1);
    auto* stepRow = new QHBoxLayout;
    auto* stepLabel = new QLabel(page);
    Tr(stepLabel, "调节步长(dB)", "Step (dB)");
    stepRow->addWidget(stepLabel);
    // Five fixed steps in dB, from 0.2 to 1.0 in steps of 0.2. They are added after Make, so they
    // follow any items Make put in for the list's role.
    auto* step = kit.MakeAs<DropList>("AUXGainBox", page);
    step->addItems({"0.2", "0.4", "0.6", "0.8", "1.0"});
    stepRow->addWidget(step);
    stepRow->addStretch(1);
    left->addLayout(stepRow);
    row->addLayout(left);

    auto* inner = Named(new QTabWidget(page), "AuxPageCtrol");
    // The stack is the tab widget's internal page container. Parenting the sheets to it makes them
    // in place instead of moving a finished subtree under a styled parent.
    auto* stack = inner->findChild<QStackedWidget*>();
    auto* start = Named(new QWidget(stack), "AuxStartSheet");
    QGridLayout* g = nullptr;
    auto* startGrid = new QVBoxLayout(start);
    // NewGroup writes the group's new grid into g. The spectrum group later reuses g, so these
    // widgets must be placed before that call.
    auto* presets = NewGroup("调用模式", "Load Mode", start, &g, "SysHintLoadGrop");
    g->addWidget(Named(new DropList(presets), "SysMode3Box"), 0, 0, 1, 2);
    g->addWidget(Named(new EditBox(presets), "PresetMode3Edit"), 1, 0);
    auto* load = Named(new BitmapButton(QString(), presets), "SysLoad3ModeBtn");
    Tr(load, "调用设备模式", "Load Mode");
    g->addWidget(load, 1, 1);
    startGrid->addWidget(presets);
    startGrid->addStretch(1);
    inner->addTab(start, "起始音量设置");
    Tr(start, "起始音量设置", "Start Volume");

    auto* limits = Named(new QWidget(stack), "AuxLimitSheet");
    auto* lg = new QGridLayout(limits);
    const char* heads[] = {"", "Bass +", "Bass -", "Mid +", "Mid -", "High +", "High -", "Gain"};
    // Header row of eight columns. Column 0 has an empty heading and sits above the MUSIC and MIC
    // captions.
    for (int c = 0; c < 8; ++c) {
        lg->addWidget(new QLabel(heads[c], limits), 0, c);
    }
    for (int r = 0; r < 2; ++r) {
        lg->addWidget(new QLabel(r == 0 ? "MUSIC" : "MIC", limits), r + 1, 0);
        for (int i = 0; i < 6; ++i) {
            // The limit slots run 31 + 6r + i. MUSIC (r = 0) uses slots 31 to 36 and MIC (r = 1)
            // uses slots 37 to 42, one per heading from Bass + to High -.
            QWidget* e = kit.MakeControlAt(MakeAddr(21, 31 + 6 * r + i), limits);
            e->setFixedWidth(56);
            lg->addWidget(e, r + 1, i + 1);
        }
        auto* gains = new QHBoxLayout;
        for (int b = 0; b < 3; ++b) {
            // The gain panes are the partners of band gain slots. MUSIC takes bands 0 to 2 and MIC
            // takes bands 3 to 5 (3r + b), and all three are packed into column 7 under "Gain".
            QWidget* e = kit.MakePartnerAt(MakeAddr(21, EqSlot(21, 3 * r + b, 2)), limits);
            e->setFixedWidth(50);
            gains->addWidget(e);
        }
        lg->addLayout(gains, r + 1, 7);
    }
    // The stretch on the empty row 3 keeps the two rows at the top of the sheet.
    lg->setRowStretch(3, 1);
    inner->addTab(limits, "用户均衡限制");
    Tr(limits, "用户均衡限制", "User EQ Limits");

    auto* right = new QVBoxLayout;
    right->addWidget(inner, 1);
    auto* spectrum = NewGroup("频谱", "Spectrum", page, &g, "PinPuGroupBox");
    auto* pp = Named(new BitmapButton(QString(), spectrum), "PinPPBtn");
    Tr(pp, "频谱", "Spectrum");
    auto* dcf = Named(new BitmapButton(QString(), spectrum), "PinDCFBtn");
    Tr(dcf, "低触发", "Normal");
    g->addWidget(pp, 0, 0);
    g->addWidget(dcf, 0, 1);
    right->addWidget(spectrum);
    row->addLayout(right, 1);
    return page;
}

} // namespace dq5::ui
