// CFlashwellApp: creates the command handler and the device, runs the dialog.
#include "flashwell/ui/flashwell_app.h"

#include "flashwell/ui/updater_dialog.h"

namespace flashwell {

// Members are built in declaration order, so m_backend exists before m_usbHid is made with it.
// Reports from the reader thread are forwarded to m_command.
CFlashwellApp::CFlashwellApp(Language language)
    : m_backend(MakeHidapiBackend()),
      m_usbHid(std::make_unique<CUSBHid>(*m_backend,
                                         [this](const std::uint8_t* report, std::size_t length) {
                                             m_command.OnReceive(report, length);
                                         })),
      m_language(language) {
    m_command.SetDevice(m_usbHid.get());
}

// The dialog is set up before exec shows it; the exit code is always 0.
int CFlashwellApp::Run() {
    CFlashwellDlg dialog(m_command, *m_usbHid, *m_backend, m_language);
    dialog.OnInitDialog();
    dialog.exec();
    return 0;
}

} // namespace flashwell
