/*
 * Builds the non-modal status dialog and keeps its texts in step with the language. Update stores
 * the link text in both languages and sets the transport label and progress. ApplyTexts then shows
 * one language in the label and the other in its tooltip. SetLanguage only re-runs ApplyTexts, so
 * the last link texts carry over a language switch. ShowStatus and HideStatus just show or hide
 * the dialog.
 */
#include "sonavel/link/qt/tform2.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace dq5 {

namespace {
// Converts with the explicit length because a string_view need not end in a NUL.
QString Utf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName("TForm2");
    WarnLabel = new QLabel(this);
    LinkLabel = new QLabel(this);
    ComLabel = new QLabel("COM1", this);
    RzProgressStatus1 = new QProgressBar(this);
    // The range is 0..100, so Update's percent goes in unchanged.
    RzProgressStatus1->setRange(0, 100);
    RzProgressStatus1->setFormat("%p%");
    // Wide enough for the longer of the two languages' texts, so a language
    // switch never clips the warning.
    setMinimumWidth(380);
    WarnLabel->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(WarnLabel);
    layout->addWidget(LinkLabel);
    layout->addWidget(ComLabel);
    layout->addWidget(RzProgressStatus1);
    setModal(false);
    ApplyTexts();
}

void TForm2::SetLanguage(int language) {
    language_ = language;
    ApplyTexts();
}

void TForm2::ApplyTexts() {
    // Only 1 selects Chinese; any other value falls back to English.
    const bool cn = language_ == 1;
    setWindowTitle(cn ? QStringLiteral("设备状态") : QStringLiteral("Device Status"));
    WarnLabel->setText(cn ? QStringLiteral("请稍等,可能需要几秒钟才能完成操作！")
                          : QStringLiteral("Please Wait for a moment!"));
    // Before the first Update both link texts are empty.
    LinkLabel->setText(cn ? cn_ : en_);
    LinkLabel->setToolTip(cn ? en_ : cn_);
}

void TForm2::Update(std::string_view cnText, std::string_view enText, std::string_view comLabel,
                    int percent) {
    cn_ = Utf8(cnText);
    en_ = Utf8(enText);
    ComLabel->setText(Utf8(comLabel));
    RzProgressStatus1->setValue(percent);
    ApplyTexts();
}

void TForm2::ShowStatus() {
    show();
}
void TForm2::HideStatus() {
    hide();
}

} // namespace dq5
