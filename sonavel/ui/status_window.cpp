// The link status window TForm2.
#include "sonavel/ui/status_window.h"

#include "sonavel/ui/link_texts.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace dq5 {

namespace {
QString Utf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
} // namespace

// Widgets are added to the layout in construction order. The note label starts hidden and the
// dialog is modeless, and ApplyTexts then fills every text for the default language.
TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName("TForm2");
    WarnLabel = new QLabel(this);
    LinkLabel = new QLabel(this);
    ComLabel = new QLabel("COM1", this);
    NoteLabel = new QLabel(this);
    NoteLabel->setObjectName("NoteLabel");
    NoteLabel->setWordWrap(true);
    NoteLabel->hide();
    RzProgressStatus1 = new QProgressBar(this);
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
    layout->addWidget(NoteLabel);
    layout->addWidget(RzProgressStatus1);
    setModal(false);
    ApplyTexts();
}

void TForm2::SetLanguage(int language) {
    language_ = language;
    ApplyTexts();
}

void TForm2::ApplyTexts() {
    // Any value other than 1 gives the English window title and warning.
    const bool cn = language_ == 1;
    setWindowTitle(cn ? QStringLiteral("设备状态") : QStringLiteral("Device Status"));
    WarnLabel->setText(cn ? QStringLiteral("请稍等,可能需要几秒钟才能完成操作！")
                          : QStringLiteral("Please Wait for a moment!"));
    const TextPair t = LinkTextPair(label_);
    // The label shows the current language and its tooltip shows the other one. 1 - language_
    // picks the other language, which assumes the value is 0 or 1.
    LinkLabel->setText(Utf8(t.In(language_)));
    LinkLabel->setToolTip(Utf8(t.In(1 - language_)));
    if (note_) {
        const TextPair n = StatusNotePair(*note_);
        NoteLabel->setText(Utf8(n.In(language_)));
        NoteLabel->setToolTip(Utf8(n.In(1 - language_)));
    }
    // The note label is visible only while a note is held.
    NoteLabel->setVisible(note_.has_value());
}

void TForm2::ShowMessage(const SessionMessage& m) {
    // A message with no English note text is ignored, so only a message that has a note can change
    // the window.
    if (StatusNotePair(m.Id).En.empty()) {
        return;
    }
    note_ = m.Id;
    ApplyTexts();
}

void TForm2::LinkChanged(const LinkView& view) {
    // The label is kept so that a later language switch can rebuild both texts from it.
    label_ = view.Label;
    if (!view.StatusShown) {
        note_.reset(); // a note belongs to the transfer it was about
    }
    ComLabel->setText(QString::fromStdString(TransportText(view.Transport)));
    RzProgressStatus1->setValue(view.Progress);
    ApplyTexts();
    // Visibility is set after the texts are filled, so the window does not appear showing the
    // previous state's texts.
    setVisible(view.StatusShown);
}

} // namespace dq5
