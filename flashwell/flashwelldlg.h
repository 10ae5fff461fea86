#pragma once

// The updater dialog: connection state, kernel version, image choice and the
// transfer with its progress.

#include "flashwell/command.h"
#include "flashwell/hotplug.h"
#include "flashwell/texts.h"
#include "flashwell/usbhid.h"
#include "flashwell/workers.h"

#include <QDialog>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>

class QLineEdit;
class QLabel;
class QSocketNotifier;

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
inline const char* const kSettingsFile = ".//DefaultFileNamePath.ini";

class CFlashwellDlg : public QDialog, public IDialogMessages {
    Q_OBJECT
public:
    CFlashwellDlg(CCommand& command, CUSBHid& usbHid, IHidBackend& backend, Language language,
                  QWidget* parent = nullptr);
    ~CFlashwellDlg() override;

    // Set-up as the window first opens. `watchDevices` can be cleared by tests
    // that drive arrival and removal themselves.
    void OnInitDialog(bool watchDevices = true);

    // From the reader thread: handled on this dialog's thread before returning.
    void SendHidMessage(unsigned message) override;

    // Handlers.
    void OnMinimise();
    void OnCloseButton();
    void OnRefresh();
    void OnPrepare();
    void OnResetButton();
    void OnJump();
    void OnOpenFile();
    void OnStart();
    void OnHidMessage(unsigned message);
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
    CQueueWorkers& Workers() { return m_workers; }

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
    void LayOutEnglishInstructions();
    void StopReader();
    QString Tr(int number) const;

    CCommand& m_command;
    CUSBHid& m_usbHid;
    IHidBackend& m_backend;
    Language m_language;
    const TextSet& m_texts;
    CQueueWorkers m_workers;

    QTimer m_sendTimer;    // timer 1
    QTimer m_startupTimer; // timer 2
    QTimer m_pollTimer;
    bool m_bStartup = false;
    bool m_closing = false;

    CHidMonitor m_monitor;
    std::unique_ptr<CPresenceTracker> m_presence;
    QSocketNotifier* m_notifier = nullptr;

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
