#pragma once
// TForm2, the link status window ("设备状态"): a warning line, a copy of the
// main window's link label, the transport being tried and a percentage bar.
// It follows the session's link view; closing it only hides it.

#include "sonavel/session/session_events.h"

#include <QDialog>

#include <optional>

class QLabel;
class QProgressBar;

namespace dq5 {

class TForm2 : public QDialog, public SessionObserver {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // 1 Chinese, 0 English.
    void SetLanguage(int language);

    // Texts, progress and visibility from the link view.
    void LinkChanged(const LinkView& view) override;
    // A transfer's note (back to the standard pace), shown until the window hides.
    void ShowMessage(const SessionMessage& m) override;

    QLabel* WarnLabel = nullptr;
    QLabel* LinkLabel = nullptr;
    QLabel* ComLabel = nullptr;
    QLabel* NoteLabel = nullptr;
    QProgressBar* RzProgressStatus1 = nullptr;

private:
    void ApplyTexts();

    int language_ = 1;
    LinkText label_ = LinkText::Offline;
    std::optional<MessageId> note_;
};

} // namespace dq5
