// The filter import preview: both curves, the step error and the mapping, both languages.
#include "sonavel/ui/filter_import_dialog.h"

#include "sonavel/eq/eq_geometry.h"
#include "sonavel/eq/eq_painting.h"
#include "sonavel/ui/filter_text_messages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace dq5::ui {

namespace {
// Language 1 picks the Chinese text; any other value picks the English one.
QString Pick(int language, const char* zh, const char* en) {
    return QString::fromUtf8(language == 1 ? zh : en);
}

// This grey marks the curve as it is before the import.
const QColor PreviewBefore(140, 140, 140);

void PaintCurve(QImage& picture, const EqGeometry& g, int module,
                const std::array<HighLowData, SlotRoom>& row, AuxBands aux, const QColor& colour) {
    EqCurve curve{};
    // A negative result from ChannelCurve leaves the picture without this curve.
    if (ChannelCurve(module, row.data(), curve, aux) < 0) {
        return;
    }
    std::array<SplinePoint, GridPositions> samples{};
    CurveSamplesOf(curve, g, samples);
    CurvePainter painter;
    // Samples are made for every grid position, but only the first CurvePoints of them are
    // painted.
    painter.Paint(picture, std::span<const SplinePoint>(samples.data(), CurvePoints), colour);
}
} // namespace

QImage FilterPreviewPicture(const FilterImport& import, QSize size) {
    const EqGeometry g(size.width(), size.height());
    QImage picture = PaintGrid(g);
    const int module = import.Mapping.Channel.Module;
    // The curve before the import is painted first, so the curve after it is drawn on top.
    PaintCurve(picture, g, module, import.Before, import.Aux, PreviewBefore);
    PaintCurve(picture, g, module, import.After, import.Aux, eqcolour::CurveNormal);
    return PaintLabelledPicture(picture);
}

QString FilterImportDetails(const FilterImport& import, int language) {
    QStringList lines;
    for (const MappedPoint& p : import.Mapping.Points) {
        // A point is listed only when it came from a text line or is a high-pass or low-pass point
        // (band below 0). Band points without a line are left out.
        if (p.Line > 0 || p.Band < 0) {
            lines << QString::fromStdString(DescribeMappedPoint(p, language));
        }
    }
    // After the points come the notes and then the skipped lines, all joined with newlines.
    for (const MappingNote& n : import.Mapping.Notes) {
        lines << QString::fromStdString(DescribeMappingNote(n, language));
    }
    for (const SkippedLine& s : import.Text.Skipped) {
        lines << QString::fromStdString(DescribeSkippedLine(s, language));
    }
    return lines.join('\n');
}

FilterImportDialog::FilterImportDialog(const FilterImport& import, const QString& fileName,
                                       int language, QWidget* parent)
    : QDialog(parent) {
    setObjectName("FilterImportDialog");
    setWindowTitle(Pick(language, "导入滤波器", "Import filters"));
    auto* v = new QVBoxLayout(this);
    auto* file = new QLabel(fileName, this);
    file->setObjectName("FilterImportFile");
    v->addWidget(file);

    auto* picture = new QLabel(this);
    picture->setObjectName("FilterImportPicture");
    // The preview is always drawn at 620 × 240.
    picture->setPixmap(QPixmap::fromImage(FilterPreviewPicture(import, QSize(620, 240))));
    v->addWidget(picture);
    v->addWidget(new QLabel(Pick(language, "灰色：当前曲线　橙色：导入后的曲线",
                                 "Grey: the curve now    Orange: the curve after the import"),
                            this));

    // The largest error is written with two decimals, for example 0.37 dB.
    error_ = new QLabel(
        Pick(language, "处理器的步进带来的最大偏差：%1 dB（按 48 kHz 计算）",
             "Largest difference caused by the processor's steps: %1 dB (computed at 48 kHz)")
            .arg(import.Mapping.MaxErrorDb, 0, 'f', 2),
        this);
    error_->setObjectName("FilterImportError");
    v->addWidget(error_);

    details_ = new QPlainTextEdit(FilterImportDetails(import, language), this);
    details_->setObjectName("FilterImportDetails");
    details_->setReadOnly(true);
    details_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the lines wrap
    details_->setMinimumHeight(120);
    v->addWidget(details_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(Pick(language, "确认", "OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("FilterImportOk");
    buttons->addButton(Pick(language, "取消", "Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName("FilterImportCancel");
    // OK is enabled only when the import succeeded and the mapping changes at least one value.
    ok->setEnabled(import.Ok() && !import.Mapping.Changes.empty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
}

} // namespace dq5::ui
