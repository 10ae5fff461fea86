#pragma once
// Screen reader names of the controls, made from the captions around each one.

#include <QString>

class QWidget;

namespace dq5::ui {

// The caption of a control (or of a region) that has no visible caption beside it,
// both languages; the name of everything under it is made with it.
void SetOwnCaption(QWidget* w, const QString& zh, const QString& en);

// What a control sets, in `language`: the nearest titled group or captioned region,
// then the caption of its row (and column head), its own caption or text. Empty when
// nothing around it has a caption.
QString AccessibleNameOf(const QWidget* w, int language);

// Names every control of a value kind under `root` (root included) in `language`.
// Run after the captions change: a language switch, a shared page shown for
// another channel.
void NameControls(QWidget* root, int language);

} // namespace dq5::ui
