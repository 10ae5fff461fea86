#pragma once
// The program's one dark look: colours and fonts in one place, one style sheet set
// on the application before any window is built.

#include <QColor>
#include <QString>

class QApplication;
class QFont;

namespace dq5::ui {

namespace palette {
inline const QColor Window{0x1e, 0x20, 0x24};
inline const QColor Panel{0x2a, 0x2d, 0x33};
inline const QColor Field{0x14, 0x15, 0x18};
inline const QColor Border{0x44, 0x48, 0x50};
inline const QColor Text{0xe6, 0xe6, 0xe6};
inline const QColor Muted{0x80, 0x80, 0x80};     // the unchosen strip button's text
inline const QColor Accent{0xf6, 0x98, 0x3e};    // the curve's orange
inline const QColor Dim{0x5c, 0x5e, 0x63};       // text of a disabled control
inline const QColor DimBorder{0x36, 0x39, 0x3f}; // its frame
inline const QColor DimAccent{0x7a, 0x55, 0x33}; // a pressed button, disabled
inline const QColor Online{0x00, 0xff, 0x00};
inline const QColor Offline{0xc0, 0xc0, 0xc0};
} // namespace palette

QString DarkStyleSheet();

// The one font of every window (set on the application by ApplyDarkStyle).
QFont UiFont();

// Sets the style sheet, palette and font on the application; call once, first.
void ApplyDarkStyle(QApplication& app);

} // namespace dq5::ui
