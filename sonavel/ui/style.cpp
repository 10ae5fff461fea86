// The dark style sheet and palette of Sonavel.
#include "sonavel/ui/style.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace dq5::ui {

QString DarkStyleSheet() {
    using namespace palette;
    // Disabled rules come after the normal ones so that, at equal specificity, the later rule wins
    // for a disabled widget. QPushButton:checked:disabled has two pseudo-states, so it outranks
    // both QPushButton:checked and QPushButton:disabled.
    const QString sheet = QStringLiteral(R"(
QWidget#TForm1, QDialog, QWidget[window="panel"] { background: %WIN%; }
QGroupBox { border: 1px solid %BORDER%; border-radius: 3px; margin-top: 12px; padding-top: 4px; background: %PANEL%; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 3px; color: %ACCENT%; }
QScrollArea, QScrollArea > QWidget > QWidget { background: %PANEL%; border: none; }
QTabWidget::pane { border: 1px solid %BORDER%; background: %PANEL%; top: -1px; }
QTabBar::tab { background: %FIELD%; padding: 3px 10px; border: 1px solid %BORDER%; }
QTabBar::tab:selected { background: %PANEL%; color: %ACCENT%; }
QLineEdit, QComboBox { background: %FIELD%; border: 1px solid %BORDER%; border-radius: 2px; padding: 0 1px; min-height: 16px; }
QLineEdit:focus { border-color: %ACCENT%; }
QComboBox QAbstractItemView { background: %FIELD%; selection-background-color: %ACCENT%; }
QLabel[kind="pane"] { background: %FIELD%; border: 1px solid %BORDER%; border-radius: 2px; min-height: 16px; }
QLabel[kind="label"] { color: %MUTED%; }
QLabel[modeLabel="true"] { border: 1px solid %BORDER%; border-radius: 2px; background: %FIELD%; padding: 0 1px; }
QLabel#RzLabel9 { font-size: 15px; font-weight: bold; color: %ACCENT%; }
QLabel#LinkLabel { color: %OFFLINE%; }
QPushButton { background: %FIELD%; border: 1px solid %BORDER%; border-radius: 3px; padding: 2px 6px; }
QPushButton:hover { border-color: %ACCENT%; }
QPushButton:checked { background: %ACCENT%; color: #101010; }
QPushButton[phase="true"] { padding: 0; }
QPushButton[nav="true"] { font-weight: bold; min-height: 26px; }
QToolButton { background: %FIELD%; border: 1px solid %BORDER%; }
QToolButton[kind="spinarrow"] { min-width: 9px; max-width: 12px; min-height: 7px; border-radius: 1px; }
QSlider::groove:horizontal { height: 4px; background: %FIELD%; border: 1px solid %BORDER%; }
QSlider::groove:vertical { width: 4px; background: %FIELD%; border: 1px solid %BORDER%; }
QSlider::handle { background: %ACCENT%; border: 1px solid #101010; border-radius: 2px; }
QSlider::handle:horizontal { width: 8px; margin: -6px 0; }
QSlider::handle:vertical { height: 8px; margin: 0 -6px; }
QSlider::handle:disabled { background: %DIM%; border-color: %DIMBORDER%; }
QWidget[region="title"] { background: %FIELD%; }
QWidget[region="band"] { background: %WIN%; border: 1px solid %BORDER%; border-radius: 2px; }
QPushButton:disabled, QToolButton:disabled { background: %PANEL%; border-color: %DIMBORDER%; color: %DIM%; }
QPushButton:checked:disabled { background: %DIMACCENT%; color: %FIELD%; }
QLineEdit:disabled, QComboBox:disabled { background: %PANEL%; border-color: %DIMBORDER%; color: %DIM%; }
QLabel:disabled, QLabel[kind="pane"]:disabled, QLabel[kind="label"]:disabled, QGroupBox:disabled { color: %DIM%; }
QGroupBox::title:disabled { color: %DIM%; }
QMenu { background: %PANEL%; border: 1px solid %BORDER%; }
QMenu::item:selected { background: %ACCENT%; color: #101010; }
)");
    // Each %NAME% token is replaced by its palette colour in #rrggbb form. A token with no replace
    // call stays in the sheet as text.
    QString s = sheet;
    s.replace("%TEXT%", Text.name());
    s.replace("%WIN%", Window.name());
    s.replace("%PANEL%", Panel.name());
    s.replace("%FIELD%", Field.name());
    s.replace("%BORDER%", Border.name());
    s.replace("%ACCENT%", Accent.name());
    s.replace("%MUTED%", Muted.name());
    // Replacing %DIM% first cannot alter %DIMBORDER% or %DIMACCENT%, because in those tokens the
    // closing % comes only after the full name.
    s.replace("%DIM%", Dim.name());
    s.replace("%DIMBORDER%", DimBorder.name());
    s.replace("%DIMACCENT%", DimAccent.name());
    s.replace("%OFFLINE%", Offline.name());
    return s;
}

QFont UiFont() {
    // Named faces rather than the system default, so the pages lay out the same on
    // every machine: Arial or its metric twin for Latin text, a CJK face for Chinese.
    QFont f(QStringLiteral("Arial"));
    // The families form a fallback order. A glyph missing from one face, such as a Chinese
    // character in Arial, is taken from the next listed face that has it.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("DejaVu Sans")});
    // A pixel size rather than a point size keeps text the same number of pixels tall whatever the
    // screen's DPI setting.
    f.setPixelSize(11);
    return f;
}

void ApplyDarkStyle(QApplication& app) {
    // Starts from a default palette and overrides the main roles. The loop below gives the
    // Disabled group's text roles the same Dim colour that the sheet uses for disabled controls.
    QPalette p;
    p.setColor(QPalette::Window, palette::Window);
    p.setColor(QPalette::Base, palette::Field);
    p.setColor(QPalette::Button, palette::Panel);
    p.setColor(QPalette::Text, palette::Text);
    p.setColor(QPalette::WindowText, palette::Text);
    p.setColor(QPalette::ButtonText, palette::Text);
    p.setColor(QPalette::Highlight, palette::Accent);
    p.setColor(QPalette::PlaceholderText, palette::Muted);
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, r, palette::Dim);
    }
    app.setPalette(p);
    // The font goes on the application, not into the sheet: a font rule in the sheet
    // is resolved again for every widget.
    app.setFont(UiFont());
    // The sheet is set last, after the palette and the font.
    app.setStyleSheet(DarkStyleSheet());
}

} // namespace dq5::ui
