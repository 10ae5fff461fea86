// Page building blocks made from the binding tables.
#include "sonavel/ui/pages/page_kit.h"

#include "sonavel/eq/filter_response.h"
#include "sonavel/model/tables.h"
#include "sonavel/ui/controls/accessible_names.h"
#include "sonavel/ui/controls/texts.h"

#include <QGridLayout>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdlib>

namespace dq5::ui {

// Builds editor widgets from the binding tables. Make finds a control by name and form, creates it
// by its kind, and fills drop lists according to their role. MakeControlAt and MakePartnerAt turn
// a module address into a table index and go through Make. BandStrip stacks one fixed-width column
// per band, and ScrolledBands wraps a whole module strip in a bar-less scroll area with two
// buttons. ValueRow, ListRow, MixRow and FilterGroup place widgets into a grid row and take the
// grid's parent widget as owner, so the grid must already be set on a widget. FilterTypeItems
// converts each entry of FilterTypeNames to Latin-1, in order.
QStringList FilterTypeItems() {
    // The curve is drawn from the same list, so the box and the curve agree.
    QStringList items;
    for (std::string_view n : FilterTypeNames) {
        items << QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
    }
    return items;
}

// The four band modes, in the same order as ModeCaptions in the strip.
QStringList BandModeItems() {
    return {"BYPSS", "PEQ", "LSEQ", "HSEQ"};
}

// A name not found in the given form gives nullptr. Widgets that are not a DropList are returned
// as created, and lists whose role has no case below stay empty.
QWidget* PageKit::Make(const QString& name, QWidget* parent, FormId form) const {
    const int i = tables_.Find(name.toStdString(), form);
    if (i == NoControl) {
        return nullptr;
    }
    const ControlDesc& d = tables_.Control(i);
    QWidget* w = CreateControl(d.Kind, name, parent);
    auto* list = qobject_cast<DropList*>(w);
    if (list == nullptr) {
        return w;
    }
    // The items come with what the list is for (preset lists are filled from the
    // processor's names).
    switch (d.Role) {
    case ControlRole::FilterType:
        list->addItems(FilterTypeItems());
        break;
    case ControlRole::BandMode:
        list->addItems(BandModeItems());
        break;
    case ControlRole::DynamicType:
        list->addItems({"Off", "Below", "Above"});
        break;
    case ControlRole::PairLink:
        list->addItems({"OFF", "ON"});
        break;
    default:
        break;
    }
    return w;
}

// ExampleIndex is treated like NoControl, so both give nullptr. Otherwise the control is built by
// its own name and form.
QWidget* PageKit::MakeControlAt(ModuleAddr a, QWidget* parent) const {
    const int i = tables_.ControlAt(a);
    if (i == NoControl || i == ExampleIndex) {
        return nullptr;
    }
    const ControlDesc& d = tables_.Control(i);
    return Make(QString::fromStdString(d.Name), parent, d.Form);
}

// Same as MakeControlAt, but resolves the partner index through PartnerAt.
QWidget* PageKit::MakePartnerAt(ModuleAddr a, QWidget* parent) const {
    const int i = tables_.PartnerAt(a);
    if (i == NoControl || i == ExampleIndex) {
        return nullptr;
    }
    const ControlDesc& d = tables_.Control(i);
    return Make(QString::fromStdString(d.Name), parent, d.Form);
}

namespace {
// NoControl maps to an empty name instead of an index into the table.
QString NameOf(const BindingTables& t, int index) {
    return index == NoControl ? QString() : QString::fromStdString(t.Control(index).Name);
}
// One caption per companion place. The strip lays them out two by two: place 0 at (0, 0), 1 at (0,
// 1), 2 at (1, 0) and 3 at (1, 1).
const char* const ModeCaptions[] = {"BY", "PEQ", "LS", "HS"};
} // namespace

// Builds bands firstBand to firstBand + count - 1. Each column stacks its rows in order through
// the counter r: point label, mode list, mode labels, frequency, gain slider, gain edit, then Q.
// For BandStrip(21, 0, 6, ...) the columns are captioned Band 1 to Band 6.
QWidget* PageKit::BandStrip(int module, int firstBand, int count, int pointKind,
                            QWidget* parent) const {
    auto* strip = new QWidget(parent);
    SetOwnCaption(strip, "均衡", "EQ");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);
    // The gain spin buttons of a module, in band order.
    for (int b = firstBand; b < firstBand + count; ++b) {
        auto* col = new QWidget(strip);
        col->setProperty("region", "band");
        col->setFixedWidth(72); // room for the widest frequency text beside its spin
        auto* g = new QGridLayout(col);
        g->setContentsMargins(2, 2, 2, 2);
        g->setHorizontalSpacing(1);
        g->setVerticalSpacing(2);
        g->setColumnStretch(0, 1);
        // The columns have no row captions: each control says its band and what it sets.
        // Counted across the strip, as the AUX bands repeat their point numbers.
        auto says = [b](QWidget* w, const QString& zh, const QString& en) {
            if (w != nullptr) {
                SetOwnCaption(w, QString("第%1段%2").arg(b + 1).arg(zh),
                              QString("Band %1 %2").arg(b + 1).arg(en));
            }
            return w;
        };
        int r = 0;
        // A negative pointKind skips the label row. The label's text comes from BandNumber, not
        // from b + 1.
        if (pointKind >= 0) {
            const int li =
                tables_
                    .PointLabels[static_cast<std::size_t>(pointKind)][static_cast<std::size_t>(b)];
            if (auto* l = static_cast<Label*>(Make(NameOf(tables_, li), col))) {
                l->setText(QString::number(BandNumber(module, b)));
                l->setAlignment(Qt::AlignCenter);
                g->addWidget(l, r++, 0, 1, 2);
            }
        }
        // EqSlot field 0 is the mode, 1 the frequency, 2 the gain, and 3 and 4 the two Q slots.
        const ModuleAddr modeAddr = MakeAddr(module, EqSlot(module, b, 0));
        g->addWidget(says(MakeControlAt(modeAddr, col), "模式", "mode"), r++, 0, 1, 2);
        auto* modes = new QGridLayout;
        modes->setSpacing(1);
        for (int place = 0; place < 4; ++place) {
            const int li = tables_.CompanionAt(modeAddr, place);
            if (auto* l = static_cast<Label*>(Make(NameOf(tables_, li), col))) {
                l->setText(ModeCaptions[place]);
                l->setAlignment(Qt::AlignCenter);
                l->setProperty("modeLabel", true);
                says(l, QString("模式 ") + ModeCaptions[place],
                     QString("mode ") + ModeCaptions[place]);
                modes->addWidget(l, place / 2, place % 2);
            }
        }
        g->addLayout(modes, r++, 0, 1, 2);
        // Frequency: edit and its spin.
        const ModuleAddr freq = MakeAddr(module, EqSlot(module, b, 1));
        g->addWidget(says(MakeControlAt(freq, col), "频率", "frequency"), r, 0);
        // The frequency spin is companion 0 of the frequency address and sits in column 1 beside
        // the edit.
        if (auto* s = Make(NameOf(tables_, tables_.CompanionAt(freq, 0)), col)) {
            g->addWidget(says(s, "频率", "frequency"), r, 1);
        }
        ++r;
        // Gain: slider with its spin button, then the edit.
        const ModuleAddr gain = MakeAddr(module, EqSlot(module, b, 2));
        // The slider is companion 0 of the gain address, with a range of 0 to 180. The row stretch
        // gives it the column's spare height.
        if (auto* bar =
                static_cast<Slider*>(Make(NameOf(tables_, tables_.CompanionAt(gain, 0)), col))) {
            says(bar, "增益", "gain");
            bar->setOrientation(Qt::Vertical);
            bar->setRange(0, 180);
            bar->setMinimumHeight(90);
            g->addWidget(bar, r, 0, Qt::AlignHCenter);
            g->setRowStretch(r, 1);
        }
        // Every gain spin button whose design tag equals this band's gain address is placed at (r,
        // 1). If several match, they share that cell.
        for (int si : tables_.GainSpinButtons) {
            if (tables_.Control(si).Design.Tag == gain) {
                g->addWidget(says(Make(NameOf(tables_, si), col), "增益", "gain"), r, 1,
                             Qt::AlignVCenter);
            }
        }
        ++r;
        // The gain edit spans both columns on the row below the slider.
        g->addWidget(says(MakeControlAt(gain, col), "增益", "gain"), r++, 0, 1, 2);
        // Q: one edit for both Q slots, the spin beside it.
        const ModuleAddr q = MakeAddr(module, EqSlot(module, b, 3));
        g->addWidget(says(MakeControlAt(q, col), "Q", "Q"), r, 0);
        // The companions of both Q slots go into the same cell beside the single Q edit.
        for (int k : {3, 4}) {
            const ModuleAddr qa = MakeAddr(module, EqSlot(module, b, k));
            if (auto* s = Make(NameOf(tables_, tables_.CompanionAt(qa, 0)), col)) {
                g->addWidget(says(s, "Q", "Q"), r, 1);
            }
        }
        row->addWidget(col);
    }
    row->addStretch(1);
    return strip;
}

// The strip covers all EqBands[module] bands and is created directly under the viewport. Both
// scroll bars are off and the area has no frame. The left button starts in the down state and the
// right one does not.
QWidget* PageKit::ScrolledBands(const QString& scrollName, int module, int pointKind,
                                const QString& leftName, const QString& leftText,
                                const QString& rightName, const QString& rightText,
                                QWidget* parent) const {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* area = new QScrollArea(box);
    area->setObjectName(scrollName);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(BandStrip(module, 0, EqBands[module], pointKind, area->viewport()));
    v->addWidget(area, 1);
    auto* row = new QHBoxLayout;
    auto* left = new BitmapButton(leftText, box);
    left->setObjectName(leftName);
    left->SetDown(true);
    auto* right = new BitmapButton(rightText, box);
    right->setObjectName(rightName);
    row->addWidget(left);
    row->addWidget(right);
    row->addStretch(1);
    v->addLayout(row);
    return box;
}

// Without a scale, or when RangeOf gives no range, the top is 80. Otherwise it is the range's
// High, so a range ending at 120 gives 120.
int SliderMaxOfScale(std::optional<Scale> scale) {
    const std::optional<ScaleRange> range = scale ? RangeOf(*scale) : std::nullopt;
    return range ? range->High : 80; // master volumes
}

// Columns are caption (0), control (1) and partner pane (2, 62 pixels wide). A slider is re-ranged
// from 0 to the partner's scale top only when a partner exists; otherwise it keeps the range it
// was made with.
void PageKit::ValueRow(QGridLayout* grid, int row, const QString& zh, const QString& en,
                       ModuleAddr a) const {
    QWidget* host = grid->parentWidget();
    auto* cap = new QLabel(host);
    Tr(cap, zh, en);
    grid->addWidget(cap, row, 0);
    QWidget* c = MakeControlAt(a, host);
    if (c != nullptr) {
        grid->addWidget(c, row, 1);
    }
    if (QWidget* p = MakePartnerAt(a, host)) {
        p->setFixedWidth(62);
        grid->addWidget(p, row, 2);
        if (auto* bar = qobject_cast<Slider*>(c)) {
            const int i = tables_.PartnerAt(a);
            bar->setRange(0, SliderMaxOfScale(tables_.Control(i).Design.ValueScale));
        }
    }
}

// A missing list is still passed to addWidget, but gets no drop button. For a list named X the
// button is named XBtn.
void PageKit::ListRow(QGridLayout* grid, int row, const QString& zh, const QString& en,
                      ModuleAddr a, bool dropButton) const {
    QWidget* host = grid->parentWidget();
    auto* cap = new QLabel(host);
    Tr(cap, zh, en);
    grid->addWidget(cap, row, 0);
    QWidget* list = MakeControlAt(a, host);
    grid->addWidget(list, row, 1);
    if (dropButton && list != nullptr) {
        auto* b = new PlainButton(QStringLiteral("▾"), host);
        b->setObjectName(list->objectName() + "Btn");
        b->setFixedWidth(22);
        grid->addWidget(b, row, 2, Qt::AlignLeft);
    }
}

// Four rows starting at HighPassSlot(module): high-pass type at hp, its frequency at hp + 1,
// low-pass type at hp + 2, and its frequency at hp + 3.
QGroupBox* PageKit::FilterGroup(const QString& title, int module, QWidget* parent) const {
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    const int hp = HighPassSlot(module);
    ListRow(grid, 0, "HPF", MakeAddr(module, hp), true);
    ValueRow(grid, 1, "Freq", MakeAddr(module, hp + 1));
    ListRow(grid, 2, "LPF", MakeAddr(module, hp + 2), true);
    ValueRow(grid, 3, "Freq", MakeAddr(module, hp + 3));
    return box;
}

// Columns are caption, slider, pane (52 pixels), phase button and phase label. The slider gets the
// range 0 to 400 only when its pane exists. The phase pair is added only if the phase address
// yields a BitmapButton.
void PageKit::MixRow(QGridLayout* grid, int row, const QString& zh, const QString& en,
                     ModuleAddr level, ModuleAddr phase) const {
    QWidget* host = grid->parentWidget();
    auto* cap = new QLabel(host);
    Tr(cap, zh, en);
    grid->addWidget(cap, row, 0);
    if (QWidget* c = MakeControlAt(level, host)) {
        // objectName() returns a copy, so replace renames only the caption and the slider keeps
        // its own name.
        cap->setObjectName(c->objectName().replace("Bar", "Label")); // hidden with its row
        grid->addWidget(c, row, 1);
        if (QWidget* p = MakePartnerAt(level, host)) {
            p->setFixedWidth(52);
            grid->addWidget(p, row, 2);
            static_cast<Slider*>(c)->setRange(0, 400);
        }
    }
    if (auto* b = qobject_cast<BitmapButton*>(MakeControlAt(phase, host))) {
        b->setText("+");
        b->setProperty("phase", true);
        b->setFixedWidth(15); // the refresh tells phase buttons by this width
        grid->addWidget(b, row, 3);
        auto* l = new QLabel(host);
        // The label's name is the button's name with Btn changed to Label. The button itself keeps
        // its name.
        l->setObjectName(b->objectName().replace("Btn", "Label"));
        Tr(l, "相位", "Phase");
        grid->addWidget(l, row, 4);
    }
}

} // namespace dq5::ui
