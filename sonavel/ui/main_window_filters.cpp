// The main window's filter text import and export: file choice, preview, messages.
#include "sonavel/ui/filter_import_dialog.h"
#include "sonavel/ui/filter_text_messages.h"
#include "sonavel/ui/main_window.h"
#include "sonavel/ui/page_dispatch.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

namespace dq5::ui {

namespace {
// Gives the Chinese text only when the language is 1; 0 and any other value give the English text.
QString Pick(int language, const char* zh, const char* en) {
    return QString::fromUtf8(language == 1 ? zh : en);
}
// A Qt dialog filter with two entries split by ";;": text files first, then every file.
const char* FilterFileMask = "Filter text (*.txt);;All files (*)";
} // namespace

void TForm1::ImportFiltersClick() {
    const QString path =
        QFileDialog::getOpenFileName(this, Pick(State().Language, "导入滤波器", "Import filters"),
                                     QString(), QString::fromLatin1(FilterFileMask));
    // An empty path means the dialog was cancelled, so nothing is imported and no message is
    // shown.
    if (!path.isEmpty()) {
        ImportFiltersFrom(path);
    }
}

void TForm1::ExportFiltersClick() {
    const QString path =
        QFileDialog::getSaveFileName(this, Pick(State().Language, "导出滤波器", "Export filters"),
                                     QString(), QString::fromLatin1(FilterFileMask));
    // A cancelled save dialog gives an empty path; nothing is written and no message appears.
    if (!path.isEmpty()) {
        ExportFiltersTo(path);
    }
}

bool TForm1::ImportFiltersFrom(const QString& path) {
    const int lang = State().Language;
    const QString name = QFileInfo(path).fileName();
    // Every refusal shows one warning that names only the file, not its folder, with the reason as
    // informative text. It returns false, so each failing step can return its result directly.
    auto refuse = [&](const QString& why) {
        QMessageBox box(QMessageBox::Warning, Pick(lang, "导入滤波器", "Import filters"),
                        Pick(lang, "无法导入 %1。", "%1 cannot be imported.").arg(name),
                        QMessageBox::Ok, this);
        box.setInformativeText(why);
        box.exec();
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(file.errorString());
    }
    // One byte past the limit is enough to know a file is too large to be filter text.
    const QByteArray bytes = file.read(static_cast<qint64>(MaxFilterTextBytes) + 1);
    const AuxBands aux = AuxPointLabelsTransparent() ? AuxBands::Upper : AuxBands::Lower;
    const FilterImport imp =
        PrepareFilterImport(core_, std::string_view(bytes.constData(), bytes.size()), aux);
    if (!imp.Read.Ok()) {
        return refuse(QString::fromStdString(DescribeFilterTextError(imp.Read, lang)));
    }
    if (!imp.Mapping.Ok()) {
        return refuse(QString::fromStdString(DescribeMappingError(imp.Mapping, lang)));
    }
    // Nothing reaches the core until the preview returns Accepted; a cancelled preview returns
    // false without a message.
    FilterImportDialog preview(imp, name, lang, this);
    if (preview.exec() != QDialog::Accepted) {
        return false;
    }
    // The core is changed even when no dispatch is attached; only the page refresh needs it.
    ApplyFilterImport(core_, imp);
    if (dispatch_ != nullptr) {
        dispatch_->RefreshPage(imp.Module);
    }
    return true;
}

bool TForm1::ExportFiltersTo(const QString& path) {
    const int lang = State().Language;
    const AuxBands aux = AuxPointLabelsTransparent() ? AuxBands::Upper : AuxBands::Lower;
    // An empty text stands for a page without an equaliser, and nothing is written then.
    const std::string text = ExportShownFilters(core_, aux);
    QString why;
    if (text.empty()) {
        why = Pick(lang, "此页没有可导出的均衡。", "This page has no equaliser to export.");
    } else {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any existing file as it was.
        QSaveFile out(path);
        // The chain stops at the first failing step. A short write skips the commit, and the
        // uncommitted data is discarded.
        if (out.open(QIODevice::WriteOnly) &&
            out.write(text.data(), static_cast<qint64>(text.size())) ==
                static_cast<qint64>(text.size()) &&
            out.commit()) {
            return true;
        }
        // The error text describes whichever of open, write or commit failed.
        why = out.errorString();
    }
    QMessageBox box(
        QMessageBox::Warning, Pick(lang, "导出滤波器", "Export filters"),
        Pick(lang, "无法写入 %1。", "%1 could not be written.").arg(QFileInfo(path).fileName()),
        QMessageBox::Ok, this);
    box.setInformativeText(why);
    box.exec();
    return false;
}

} // namespace dq5::ui
