#pragma once
// Building blocks of the editor pages: controls made from the binding tables by
// name and kind, band strips, value rows and filter groups, all built by loops.

#include "sonavel/model/binding.h"
#include "sonavel/ui/controls/controls.h"

#include <QString>

class QGridLayout;
class QGroupBox;
class QScrollArea;
class QWidget;
class QVBoxLayout;

namespace dq5::ui {

class PageKit {
public:
    explicit PageKit(const BindingTables& tables) : tables_(tables) {}
    const BindingTables& Tables() const { return tables_; }

    // The control of the tables with this name, created under `parent` with its kind.
    QWidget* Make(const QString& name, QWidget* parent, FormId form = FormId::Main) const;
    template <class T>
    T* MakeAs(const QString& name, QWidget* parent, FormId form = FormId::Main) const {
        return static_cast<T*>(Make(name, parent, form));
    }
    // The ControlTable / PartnerTable control of an address, created; nullptr for
    // Example or nothing.
    QWidget* MakeControlAt(ModuleAddr a, QWidget* parent) const;
    QWidget* MakePartnerAt(ModuleAddr a, QWidget* parent) const;

    // One column per band: point label, mode list, the four mode labels, frequency
    // edit and spin, gain slider with spin, gain edit, Q edit and spin.
    // `pointKind` picks the EQ point label row, -1 for none.
    QWidget* BandStrip(int module, int firstBand, int count, int pointKind, QWidget* parent) const;
    // A band strip in a horizontal scroll box named `scrollName`, with the two strip
    // buttons below it (`leftName` / `rightName` and their captions). Everything is made
    // in its final place: a finished subtree moved under a styled parent is restyled.
    QWidget* ScrolledBands(const QString& scrollName, int module, int pointKind,
                           const QString& leftName, const QString& leftText,
                           const QString& rightName, const QString& rightText,
                           QWidget* parent) const;

    // caption | slider | pane (ControlTable + PartnerTable of `a`) into `grid` at `row`.
    void ValueRow(QGridLayout* grid, int row, const QString& zh, const QString& en,
                  ModuleAddr a) const;
    void ValueRow(QGridLayout* grid, int row, const QString& caption, ModuleAddr a) const {
        ValueRow(grid, row, caption, caption, a);
    }
    // caption | list (ControlTable of `a`) | its drop button "<name>Btn" when `dropButton`.
    void ListRow(QGridLayout* grid, int row, const QString& zh, const QString& en, ModuleAddr a,
                 bool dropButton) const;
    void ListRow(QGridLayout* grid, int row, const QString& caption, ModuleAddr a,
                 bool dropButton) const {
        ListRow(grid, row, caption, caption, a, dropButton);
    }
    // High-pass and low-pass type lists with their drop buttons and frequency rows.
    QGroupBox* FilterGroup(const QString& title, int module, QWidget* parent) const;

    // A mix row: caption, slider, pane, phase button (15 px) and its phase label.
    void MixRow(QGridLayout* grid, int row, const QString& zh, const QString& en, ModuleAddr level,
                ModuleAddr phase) const;

private:
    const BindingTables& tables_;
};

// Items of the thirteen filter types.
QStringList FilterTypeItems();
QStringList BandModeItems();
// Top of a value slider's range by the scale of its pane.
int SliderMaxOfScale(std::optional<Scale> scale);

} // namespace dq5::ui
