#pragma once
// The preview of a filter text import: the shown channel's curve now and after the
// import, the cost of the processor's steps, and what was mapped, noted or skipped.
// Nothing is sent unless it is accepted.

#include "sonavel/editor/filter_import.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPlainTextEdit;

namespace dq5::ui {

// Both curves over the view's grid: now in grey, after the import in the curve colour.
QImage FilterPreviewPicture(const FilterImport& import, QSize size);

// Everything the mapping did, one line each, in the interface language (0 English,
// 1 Chinese): the bands and filter points, the notes, the skipped lines.
QString FilterImportDetails(const FilterImport& import, int language);

class FilterImportDialog : public QDialog {
    Q_OBJECT
public:
    FilterImportDialog(const FilterImport& import, const QString& fileName, int language,
                       QWidget* parent = nullptr);

    QLabel* ErrorLabel() const { return error_; }
    QPlainTextEdit* Details() const { return details_; }

private:
    QLabel* error_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
};

} // namespace dq5::ui
