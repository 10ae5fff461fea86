// Screen reader names of the controls from group titles, row captions and own captions.
#include "sonavel/ui/controls/accessible_names.h"

#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <optional>
#include <vector>

namespace dq5::ui {

namespace {

constexpr const char* OwnZh = "ownCaptionZh";
constexpr const char* OwnEn = "ownCaptionEn";

QString OwnCaption(const QObject* o, int language) {
    return o->property(language == Chinese ? OwnZh : OwnEn).toString().trimmed();
}

// A caption in `language`: the stored pair where there is one, else what it shows.
QString CaptionOf(const QWidget* w, int language) {
    if (w->property("textZh").isValid()) {
        return TextOf(w, language).trimmed();
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        return g->title().trimmed();
    }
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        return l->text().trimmed();
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        return b->text().trimmed();
    }
    return {};
}

// A plain caption label (not a control: point and mode labels are controls).
bool IsCaptionLabel(const QWidget* w) {
    return w != nullptr && qobject_cast<const QLabel*>(w) != nullptr && !KindOf(w).has_value();
}

struct Place {
    QLayout* Layout = nullptr;
    int Index = -1;
};

// The layouts from the outermost down to the one holding `w`, with the item index
// in each; empty when `w` is in none.
bool FindPath(QLayout* l, const QWidget* w, std::vector<Place>& path) {
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* it = l->itemAt(i);
        path.push_back({l, i});
        if (it->widget() == w) {
            return true;
        }
        if (QLayout* sub = it->layout(); sub != nullptr && FindPath(sub, w, path)) {
            return true;
        }
        path.pop_back();
    }
    return false;
}

QWidget* GridWidget(const QGridLayout* g, int row, int col) {
    QLayoutItem* it = g->itemAtPosition(row, col);
    return it != nullptr ? it->widget() : nullptr;
}

// The caption label of a grid row left of `col`, -1 column when none.
std::pair<QWidget*, int> RowLabel(const QGridLayout* g, int row, int col) {
    for (int c = col - 1; c >= 0; --c) {
        QWidget* w = GridWidget(g, row, c);
        if (IsCaptionLabel(w)) {
            return {w, c};
        }
    }
    return {nullptr, -1};
}

struct RowCaptions {
    QString Row;      // the row's caption (qualified when another row reads the same)
    QString Head;     // the column head of a table
    QString Right;    // a caption right beside the control (phase labels)
    QString Position; // place among the like controls sharing one captioned cell
};

RowCaptions CaptionsInGrid(const QGridLayout* g, int index, int language) {
    RowCaptions out;
    int row = 0;
    int col = 0;
    int rs = 0;
    int cs = 0;
    g->getItemPosition(index, &row, &col, &rs, &cs);
    auto [label, lc] = RowLabel(g, row, col);
    if (label != nullptr) {
        out.Row = CaptionOf(label, language);
        // Two rows with one caption ("Freq" under HPF and under LPF): the row above
        // says which.
        for (int r = 0; r < g->rowCount() && row > 0; ++r) {
            QWidget* other = GridWidget(g, r, lc);
            if (r != row && IsCaptionLabel(other) && CaptionOf(other, language) == out.Row) {
                if (auto [above, ac] = RowLabel(g, row - 1, col); above != nullptr) {
                    out.Row = CaptionOf(above, language) + ' ' + out.Row;
                }
                break;
            }
        }
    }
    // A table: heads along the first row, row captions down the first column.
    if (row > 0 && col > 0) {
        if (QWidget* head = GridWidget(g, 0, col); IsCaptionLabel(head)) {
            out.Head = CaptionOf(head, language);
        }
    }
    if (QWidget* right = GridWidget(g, row, col + cs); IsCaptionLabel(right)) {
        out.Right = CaptionOf(right, language);
    }
    return out;
}

RowCaptions CaptionsInBox(const QLayout* l, int index, int language) {
    RowCaptions out;
    for (int i = index - 1; i >= 0; --i) {
        QWidget* w = l->itemAt(i)->widget();
        if (IsCaptionLabel(w)) {
            out.Row = CaptionOf(w, language);
            break;
        }
    }
    return out;
}

// A button with a caption, or a control given one.
bool SaysWhatItIs(const QWidget* w, int language) {
    if (!OwnCaption(w, language).isEmpty()) {
        return true;
    }
    return qobject_cast<const QAbstractButton*>(w) != nullptr && CaptionOf(w, language).size() > 1;
}

RowCaptions CaptionsAt(const Place& p, int language) {
    if (const auto* g = qobject_cast<const QGridLayout*>(p.Layout)) {
        return CaptionsInGrid(g, p.Index, language);
    }
    if (qobject_cast<const QBoxLayout*>(p.Layout) != nullptr) {
        return CaptionsInBox(p.Layout, p.Index, language);
    }
    return {};
}

RowCaptions CaptionsAround(const QWidget* w, int language) {
    const QWidget* parent = w->parentWidget();
    std::vector<Place> path;
    if (parent == nullptr || parent->layout() == nullptr || !FindPath(parent->layout(), w, path)) {
        return {};
    }
    // A row of buttons or panes laid out inside a grid cell takes that cell's captions;
    // several controls of one kind there without captions of their own are numbered.
    for (auto p = path.rbegin(); p != path.rend(); ++p) {
        RowCaptions c = CaptionsAt(*p, language);
        if (c.Row.isEmpty() && c.Head.isEmpty() && c.Right.isEmpty()) {
            continue;
        }
        if (p != path.rbegin()) {
            const Place& inner = path.back();
            int place = 0;
            int like = 0;
            for (int i = 0; i < inner.Layout->count(); ++i) {
                const QWidget* o = inner.Layout->itemAt(i)->widget();
                if (o != nullptr && KindOf(o) == KindOf(w) && !SaysWhatItIs(o, language)) {
                    ++like;
                    if (i == inner.Index) {
                        place = like;
                    }
                }
            }
            if (like > 1 && place > 0) {
                c.Position = QString::number(place);
            }
        }
        return c;
    }
    return {};
}

// The nearest titled group or region with its own caption above `w`.
QString Context(const QWidget* w, int language) {
    for (const QWidget* a = w->parentWidget(); a != nullptr && !a->isWindow();
         a = a->parentWidget()) {
        if (QString own = OwnCaption(a, language); !own.isEmpty()) {
            return own;
        }
        // A titled group, or a page of a tab control with its caption pair.
        if (qobject_cast<const QGroupBox*>(a) != nullptr || a->property("textZh").isValid()) {
            if (QString t = CaptionOf(a, language); !t.isEmpty()) {
                return t;
            }
        }
    }
    return {};
}

// Value controls; a clickable label too where it was given a caption (band modes).
bool IsValueKind(const QWidget* w) {
    const std::optional<ControlKind> k = KindOf(w);
    if (k == ControlKind::Label) {
        return !OwnCaption(w, English).isEmpty();
    }
    return k && *k != ControlKind::PlainButton;
}

} // namespace

void SetOwnCaption(QWidget* w, const QString& zh, const QString& en) {
    w->setProperty(OwnZh, zh);
    w->setProperty(OwnEn, en);
}

QString AccessibleNameOf(const QWidget* w, int language) {
    const RowCaptions around = CaptionsAround(w, language);
    QString own;
    if (qobject_cast<const QAbstractButton*>(w) != nullptr) {
        // A button says what it is; a sign or glyph is no caption.
        own = CaptionOf(w, language);
        if (own.size() <= 1) {
            own.clear();
        }
    }
    if (own.isEmpty()) {
        own = OwnCaption(w, language);
    }
    if (own.isEmpty() && qobject_cast<const QAbstractButton*>(w) != nullptr) {
        own = around.Right; // a phase button: its label stands beside it
    }
    QStringList parts;
    for (const QString& p : {around.Row, around.Head, own, around.Position}) {
        if (!p.isEmpty() && !parts.contains(p)) {
            parts << p;
        }
    }
    QString context = Context(w, language);
    parts.removeAll(context);
    QString what = parts.join(' ');
    if (context.isEmpty()) {
        return what;
    }
    if (what.isEmpty()) {
        return context;
    }
    return context + (language == Chinese ? QStringLiteral("：") : QStringLiteral(": ")) + what;
}

void NameControls(QWidget* root, int language) {
    auto name = [language](QWidget* w) {
        if (!IsValueKind(w)) {
            return;
        }
        const QString n = AccessibleNameOf(w, language);
        if (auto* pane = qobject_cast<ValuePane*>(w)) {
            pane->SetBaseName(n);
        } else {
            w->setAccessibleName(n);
        }
        // The two arrows of a spin button are what a screen reader reaches.
        if (auto* spin = qobject_cast<SpinButton*>(w)) {
            spin->SetArrowNames(n + (language == Chinese ? QString(" 增大") : QString(" up")),
                                n + (language == Chinese ? QString(" 减小") : QString(" down")));
        }
    };
    name(root);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        name(w);
    }
}

} // namespace dq5::ui
