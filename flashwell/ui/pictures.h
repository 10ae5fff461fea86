#pragma once

// The dialog's pictures, drawn by the program in place of bitmap resources.

#include <QColor>
#include <QCursor>
#include <QPixmap>
#include <QRect>

namespace flashwell {

enum PictureId : int {
    kPicBackground = 2000,
    kPicMinimise = 2001,   // 2001 normal, 2002 mouse over, 2003 pressed
    kPicClose = 2007,      // 2007 to 2009
    kPicTextButton = 2013, // 2013 to 2015
    kPicLogo = 2049,
    kPicTextButtonEn = 2101, // 2101 to 2103
};

// The accent of the pictures and the dialog's highlighted texts.
inline const QColor kCyan(9, 228, 248);

// The panel behind the instructions in the background picture: its border's
// outer pixels. The English lines are laid out inside it.
inline const QRect kInstructionPanel(506, 255, 288, 141);

// A null pixmap for an unknown id.
QPixmap Picture(int id);

// Cursor resource 200: the pointer shown over the drawn buttons.
QCursor ProgramCursor();

} // namespace flashwell
