// Caption pairs stored on widgets, and the walk that shows one language.
#include "sonavel/ui/controls/texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

namespace dq5::ui {

namespace {
// Casts are tried from the most specific kind down. A QAction is not a widget, so it gets its own
// branch. Any widget with no text of its own falls to the last branch, which captions a window's
// title or a tab page's tab. Any other object is left unchanged.
void Show(QObject* o, const QString& t) {
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(t);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(t);
    } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
        g->setTitle(t);
    } else if (auto* e = qobject_cast<QLineEdit*>(o)) {
        e->setText(t);
    } else if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(t);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        // A page of a tab control: its tab caption; a window: its title.
        if (w->isWindow()) {
            w->setWindowTitle(t);
        } else if (auto* tabs = qobject_cast<QTabWidget*>(
                       w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            // A page's parent is the tab control's inner stack, so the tab control is its
            // grandparent. indexOf gives -1 for a widget that is not one of its pages, and then
            // nothing is set.
            const int i = tabs->indexOf(w);
            if (i >= 0) {
                tabs->setTabText(i, t);
            }
        }
    }
}
// Property on a window's root that holds a raw pointer to its TextTable. Collect sets it, and
// Store finds it by walking up the parents.
constexpr const char* TableKey = "textTable";

void Store(QObject* o, const QString& zh, const QString& en) {
    // Read before the properties are set, so a second Tr on the same object updates and shows the
    // texts but does not add it to a table again.
    const bool known = o->property("textZh").isValid();
    o->setProperty("textZh", zh);
    o->setProperty("textEn", en);
    Show(o, zh);
    if (known) {
        return;
    }
    // The walk starts at the object itself and stops at the nearest ancestor with a table. An
    // object under no collected root joins no table but still holds its pair.
    for (QObject* p = o; p != nullptr; p = p->parent()) {
        const QVariant t = p->property(TableKey);
        if (t.isValid()) {
            static_cast<TextTable*>(t.value<void*>())->Add(o);
            break;
        }
    }
}
} // namespace

void Tr(QWidget* w, const QString& zh, const QString& en) {
    Store(w, zh, en);
}
void Tr(QAction* a, const QString& zh, const QString& en) {
    Store(a, zh, en);
}

// Any language other than Chinese reads the English text. An object with no stored pair gives an
// empty string.
QString TextOf(const QObject* o, int language) {
    return o->property(language == Chinese ? "textZh" : "textEn").toString();
}

// Searches the whole tree on every call, unlike TextTable::Show, which only walks the entries
// gathered once.
void ApplyLanguage(QWidget* root, int language) {
    const char* key = language == Chinese ? "textZh" : "textEn";
    auto apply = [&](QObject* o) {
        const QVariant v = o->property(key);
        if (v.isValid()) {
            Show(o, v.toString());
        }
    };
    apply(root);
    for (QObject* o : root->findChildren<QObject*>()) {
        apply(o);
    }
}

void TextTable::Collect(QWidget* root) {
    root_ = root;
    // The key is set before the entries are gathered, so any Tr made after this call finds the
    // table through its parents. Calling Collect again clears and rebuilds the list.
    root->setProperty(TableKey, QVariant::fromValue(static_cast<void*>(this)));
    entries_.clear();
    Add(root);
    for (QObject* o : root->findChildren<QObject*>()) {
        Add(o);
    }
}

void TextTable::Add(QObject* o) {
    if (o->property("textZh").isValid()) {
        entries_.emplace_back(o);
    }
}

// Entries are QPointers. A deleted object reads as null and is skipped, but it stays in the
// vector.
void TextTable::Show(int language) const {
    const char* key = language == Chinese ? "textZh" : "textEn";
    for (const QPointer<QObject>& o : entries_) {
        if (!o.isNull()) {
            ::dq5::ui::Show(o.data(), o->property(key).toString());
        }
    }
}

} // namespace dq5::ui
