#pragma once
// Both language texts of a caption, kept on the widget; one walk switches a window.

#include <QString>

class QAction;
class QObject;
class QWidget;

namespace dq5::ui {

inline constexpr int English = 0;
inline constexpr int Chinese = 1;

// Stores the pair and shows the Chinese text (the design language).
void Tr(QWidget* w, const QString& zh, const QString& en);
void Tr(QAction* a, const QString& zh, const QString& en);
// The same text in both languages.
inline void Tr(QWidget* w, const QString& both) {
    Tr(w, both, both);
}
QString TextOf(const QObject* o, int language);

// Shows every stored pair under `root` (root included, menus' actions too) in `language`.
void ApplyLanguage(QWidget* root, int language);

} // namespace dq5::ui
