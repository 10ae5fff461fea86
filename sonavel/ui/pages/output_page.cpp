// Page 3: the output channel page shared by main, centre, surround and subwoofer.
#include "sonavel/ui/pages/page_common.h"
#include "sonavel/ui/pages/pages.h"

#include <QScrollArea>

namespace dq5::ui {

// Builds the output page for module 8. A scrolled band strip with "EQ 1-7" and "EQ 8-10" buttons
// takes the spare width. Column A holds four mix rows and the left and right level groups. Column
// B holds the delay group, a limiter and the filter group. The right-channel level and delay come
// from module 10, while the L/R link list comes from module 0 slot 90.
QWidget* BuildOutputPage(const PageKit& kit, QWidget* parent) {
    QWidget* page = NewPage("AdvTabSheet4_Main", parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    QScrollArea* strip = kit.ScrolledBands("MainScrollBox", 8, 3, page);
    row->addWidget(kit.StripWithArrows(strip, "LeftAddBtn3", "EQ 1-7", "RightAddBtn3",
                                       "EQ 8-10", page),
                   1);

    auto* colA = new QVBoxLayout;
    QGridLayout* g = nullptr;
    auto* mix = NewGroup("混音", "Mix", page, &g, "MainMixGroupBox");
    // Level and phase slots come in pairs: music (0, 1), mic (2, 3), echo (4, 5) and reverb (8,
    // 9).
    kit.MixRow(g, 0, "音乐", "Music", MakeAddr(8, 0), MakeAddr(8, 1));
    kit.MixRow(g, 1, "话筒", "Mic", MakeAddr(8, 2), MakeAddr(8, 3));
    kit.MixRow(g, 2, "回声", "Echo", MakeAddr(8, 4), MakeAddr(8, 5));
    kit.MixRow(g, 3, "混响", "Reverb", MakeAddr(8, 8), MakeAddr(8, 9));
    colA->addWidget(mix);

    auto* level = NewGroup("音量", "Level", page, &g, "OutLevelGroupBox");
    auto* volLabel = Named(new QLabel(level), "MainVolLabel");
    Tr(volLabel, "输出音量", "Out Level");
    g->addWidget(volLabel, 0, 0);
    g->addWidget(kit.MakeControlAt(MakeAddr(8, 11), level), 0, 1);
    g->addWidget(kit.MakePartnerAt(MakeAddr(8, 11), level), 0, 2);
    // The 52-pixel width is set through the grid cell. This relies on MakePartnerAt having put a
    // widget at row 0, column 2.
    g->itemAtPosition(0, 2)->widget()->setFixedWidth(52);
    auto* mute = Named(new BitmapButton(QString(), level), "OutMuteBtn");
    Tr(mute, "静音", "Mute");
    g->addWidget(mute, 0, 3);
    colA->addWidget(level);

    auto* rlevel = NewGroup("右声道", "Right", page, &g, "OutRLevelGroupBox");
    auto* rvol = Named(new QLabel(rlevel), "MainRVolLabel");
    Tr(rvol, "输出音量", "Out Level");
    g->addWidget(rvol, 0, 0);
    // Same layout as the level group, using module 10 for the right channel.
    g->addWidget(kit.MakeControlAt(MakeAddr(10, 11), rlevel), 0, 1);
    g->addWidget(kit.MakePartnerAt(MakeAddr(10, 11), rlevel), 0, 2);
    g->itemAtPosition(0, 2)->widget()->setFixedWidth(52);
    auto* rmute = Named(new BitmapButton(QString(), rlevel), "OutRMuteBtn");
    Tr(rmute, "静音", "Mute");
    g->addWidget(rmute, 0, 3);
    colA->addWidget(rlevel);
    colA->addStretch(1);

    auto* colB = new QVBoxLayout;
    auto* delay = NewGroup("延时", "Delay", page, &g, "OutDelayGroupBox");
    auto* dl = Named(new QLabel(delay), "MainDelayLabel");
    Tr(dl, "左声道延时", "Left Delay");
    g->addWidget(dl, 0, 0);
    // Delay is slot 10 in both modules: module 8 on row 0 for the left channel and module 10 on
    // row 1 for the right.
    g->addWidget(kit.MakeControlAt(MakeAddr(8, 10), delay), 0, 1);
    g->addWidget(kit.MakePartnerAt(MakeAddr(8, 10), delay), 0, 2);
    g->itemAtPosition(0, 2)->widget()->setFixedWidth(52);
    auto* rdl = Named(new QLabel(delay), "MainRDelayLabel");
    Tr(rdl, "右声道延时", "Right Delay");
    g->addWidget(rdl, 1, 0);
    g->addWidget(kit.MakeControlAt(MakeAddr(10, 10), delay), 1, 1);
    g->addWidget(kit.MakePartnerAt(MakeAddr(10, 10), delay), 1, 2);
    g->itemAtPosition(1, 2)->widget()->setFixedWidth(52);
    auto* link = Named(new QLabel(delay), "MainLRLinkLabel");
    Tr(link, "左右联动", "L/R Link");
    g->addWidget(link, 2, 0);
    QWidget* linkBox = kit.MakeControlAt(MakeAddr(0, 90), delay);
    g->addWidget(linkBox, 2, 1);
    // The drop button is placed by hand with its own name, instead of ListRow's list name plus
    // "Btn".
    auto* linkBtn = new PlainButton(QStringLiteral("▾"), delay);
    linkBtn->setObjectName("MainLRLinkBoxBtn");
    linkBtn->setFixedWidth(22);
    g->addWidget(linkBtn, 2, 2, Qt::AlignLeft);
    colB->addWidget(delay);

    auto* lim = NewGroup("限幅", "Limiter", page, &g);
    const char* caps[] = {"Level", "Attack", "Release", "Ratio"};
    for (int i = 0; i < 4; ++i) {
        // The limiter reads slots 12 to 15 of module 8, one per caption.
        kit.ValueRow(g, i, caps[i], MakeAddr(8, 12 + i));
    }
    colB->addWidget(lim);
    colB->addWidget(kit.FilterGroup("Filter", 8, page));
    colB->addStretch(1);

    // The two columns are added without stretch, so the strip's stretch factor of 1 takes the
    // spare width.
    row->addLayout(colA);
    row->addLayout(colB);
    return page;
}

} // namespace dq5::ui
