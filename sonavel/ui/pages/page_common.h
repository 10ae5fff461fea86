#pragma once
// Small layout helpers shared by the page files.

#include "sonavel/model/tables.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/pages/page_kit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace dq5::ui {

// A page widget named like its tab sheet.
inline QWidget* NewPage(const char* name, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

// A titled group with a grid, both language titles given.
inline QGroupBox* NewGroup(const QString& zh, const QString& en, QWidget* parent,
                           QGridLayout** grid, const char* name = nullptr) {
    auto* g = new QGroupBox(parent);
    if (name != nullptr) {
        g->setObjectName(name);
    }
    Tr(g, zh, en);
    *grid = new QGridLayout(g);
    (*grid)->setContentsMargins(4, 2, 4, 2);
    (*grid)->setHorizontalSpacing(4);
    (*grid)->setVerticalSpacing(2);
    return g;
}

template <class T> T* Named(T* w, const char* name) {
    w->setObjectName(name);
    return w;
}

// A password or code field: digits only, at most `length`, shown as dots.
inline EditBox* PasswordEdit(QWidget* parent, const char* name, int length) {
    auto* e = Named(new EditBox(parent), name);
    e->setMaxLength(length);
    e->setEchoMode(QLineEdit::Password);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString("[0-9]{0,%1}").arg(length)), e));
    return e;
}

} // namespace dq5::ui
