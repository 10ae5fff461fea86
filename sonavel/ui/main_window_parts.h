#pragma once
// The design sizes and small helpers shared by the main window's source files.

#include <QString>

class QWidget;

namespace dq5::ui::window_parts {

// The window's design size, and the title strip's height that stays on screen.
constexpr int DesignWidth = 1258;
constexpr int DesignHeight = 863;
constexpr int TitleHeight = 34;

// Shows a caption pair in the current language and keeps both for later switches.
void SetPair(QWidget* w, const QString& zh, const QString& en, int language);
// Shows a floating panel centred over its owner, on top.
void ShowPanel(QWidget* panel, QWidget* owner);

} // namespace dq5::ui::window_parts
