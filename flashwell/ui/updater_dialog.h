#pragma once

// The updater dialog: connection state, kernel version, image choice and the
// transfer's progress and outcome. The update session runs the update.

#include "flashwell/core/command.h"
#include "flashwell/core/hotplug.h"
#include "flashwell/core/update_session.h"
#include "flashwell/core/usbhid.h"
#include "flashwell/ui/texts.h"

#include <QDialog>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QLabel;

namespace dq5 {
class HidMonitor;
}

namespace flashwell {

class CXPButton;
class CCustomerDrawStatic;
class CGradientProgressCtrl;

// Control ids of the dialog.
enum ControlId : int {
    IDC_TITLE = 1000,
    IDC_MIN = 1001,
    IDC_CLOSE = 1002,
    IDC_REFRESH = 1003,
    IDC_STATUS = 1004,
    IDC_RESET = 1005,
    IDC_JUMP = 1006,
    IDC_PROGRESS = 1007,
    IDC_OPEN = 1008,
    IDC_PREPARE = 1009,
    IDC_START = 1010,
    IDC_PROGRESS_CAPTION = 1011,
    IDC_VERSION = 1012,
    IDC_PATH = 1013,
    IDC_INSTRUCTIONS = 1014, // 1014 to 1018
};

inline constexpr int IDM_ABOUTBOX = 16;
inline constexpr int kTopBandHeight = 40;

class CFlashwellDlg : public QDialog {
    Q_OBJECT
public:
    CFlashwellDlg(CCommand& command, CUSBHid& usbHid, IHidBackend& backend, Language language,
                  QWidget* parent = nullptr);
    ~CFlashwellDlg() override;

    // Set-up as the window first opens. `watchDevices` can be cleared by tests
    // that drive arrival and removal themselves.
    void OnInitDialog(bool watchDevices = true);

    // Handlers.
    void OnMinimise();
    void OnCloseButton();
    void OnRefresh();
    void OnPrepare();
    void OnResetButton();
    void OnJump();
    void OnOpenFile();
    void OnStart();
    void OnSessionEvent(const UpdateEvent& event);
    void OnSendTick();
    void OnStartupTick();
    void OnDeviceChange(HotplugEvent event);
    void OnAbout();
    void FullReset();

    // Open File from step 2 on: remember the path and load the image.
    void LoadImageFromPath(const QString& path);

    // Hooks, replaced by tests.
    std::function<void()> restartProgram;

    // For tests and screenshots.
    CXPButton* Button(int id) const;
    CCustomerDrawStatic* Static(int id) const;
    CGradientProgressCtrl* Progress() const { return m_progress; }
    QLineEdit* PathEdit() const { return m_path; }
    const TextSet& Texts() const { return m_texts; }
    bool SendTimerRunning() const { return m_sendTimer.isActive(); }
    bool StartupTimerRunning() const { return m_startupTimer.isActive(); }
    CQueueWorkers& Workers() { return m_session.Workers(); }
    CUpdateSession& Session() { return m_session; }
    // The outcome line under the progress bar (complete, failed, refused).
    QString OutcomeText() const;

protected:
    virtual void ShowMessage(const QString& text);
    virtual QString ChooseImageFile();
    // Registers for arrival and removal notices; false when that fails.
    virtual bool RegisterDeviceNotifications();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;

private:
    void CreateControls();
    void SetStatus(bool connected);
    void SetOutcome(const QString& text, const QColor& color);
    void ShowProgress(int position);
    // The repetition is over: the title is the normal one again.
    void EndRepetition();
    void CheckPresence();
    void FitTextBoxes();
    void LayOutEnglishInstructions();
    void StopReader();
    QString Tr(int number) const;

    CCommand& m_command;
    CUSBHid& m_usbHid;
    IHidBackend& m_backend;
    Language m_language;
    const TextSet& m_texts;
    CUpdateSession m_session;

    QTimer m_sendTimer;    // timer 1
    QTimer m_startupTimer; // timer 2
    bool m_bStartup = false;
    bool m_closing = false;
    // The packet a repetition started from, while its title is shown.
    std::optional<int> m_resendPacket;

    dq5::HidMonitor* m_monitor = nullptr;
    std::unique_ptr<CPresenceTracker> m_presence;

    QPixmap m_background;
    bool m_dragging = false;
    QPoint m_dragOffset;

    CCustomerDrawStatic* m_title = nullptr;
    CCustomerDrawStatic* m_status = nullptr;
    CCustomerDrawStatic* m_progressCaption = nullptr;
    CCustomerDrawStatic* m_version = nullptr;
    CCustomerDrawStatic* m_instructions[5] = {};
    CXPButton* m_buttons[6] = {}; // 1003, 1005, 1006, 1008, 1009, 1010
    CXPButton* m_min = nullptr;
    CXPButton* m_close = nullptr;
    QLineEdit* m_path = nullptr;
    CGradientProgressCtrl* m_progress = nullptr;
    QLabel* m_picture = nullptr;
};

} // namespace flashwell
