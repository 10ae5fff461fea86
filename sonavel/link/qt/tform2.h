#pragma once
// TForm2, the link status window ("设备状态"): a warning line, a copy of the
// main window's link label, the transport being tried and a percentage bar.
// Closing it only hides it.

#include "sonavel/link/qt/link_window.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace dq5 {

class TForm2 : public QDialog, public LinkStatus {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // 1 Chinese, 0 English.
    void SetLanguage(int language);

    void Update(std::string_view cnText, std::string_view enText, std::string_view comLabel,
                int percent) override;
    void ShowStatus() override;
    void HideStatus() override;

    QLabel* WarnLabel = nullptr;
    QLabel* LinkLabel = nullptr;
    QLabel* ComLabel = nullptr;
    QProgressBar* RzProgressStatus1 = nullptr;

private:
    void ApplyTexts();

    int language_ = 1;
    QString cn_;
    QString en_;
};

} // namespace dq5
