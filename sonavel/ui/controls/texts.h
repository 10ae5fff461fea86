#pragma once
// Both language texts of a caption, kept on the widget, and each window's table of them.

#include <QPointer>
#include <QString>

#include <vector>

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

// The captioned objects of one window, gathered once after it is built: a switch is a
// lookup in the table, not a search of the window. A caption pair given later to an
// object of the window (Tr) joins its table.
class TextTable {
public:
    TextTable() = default;
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;
    // Takes every object under `root` with a stored pair; `root` keeps the table.
    void Collect(QWidget* root);
    void Add(QObject* o);
    // Shows each entry's text of `language`.
    void Show(int language) const;
    bool Collected() const { return root_ != nullptr; }
    const std::vector<QPointer<QObject>>& Entries() const { return entries_; }

private:
    QWidget* root_ = nullptr;
    std::vector<QPointer<QObject>> entries_;
};

} // namespace dq5::ui
