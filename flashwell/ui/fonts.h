#pragma once
// The dialog's typeface: Arial by name, then the metric-compatible Liberation
// Sans and a CJK face, so every machine lays the dialog out the same way.

#include <QFont>
#include <QStringList>

namespace flashwell {

inline QFont DialogFont(int pixelSize, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace flashwell
