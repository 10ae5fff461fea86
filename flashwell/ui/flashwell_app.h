#pragma once

// The application object: owns the command handler and the device.

#include "flashwell/core/command.h"
#include "flashwell/core/usbhid.h"
#include "flashwell/ui/texts.h"

#include <memory>

namespace flashwell {

class CFlashwellApp {
public:
    explicit CFlashwellApp(Language language);
    // Runs the dialog modally; returns the exit code.
    int Run();

    CCommand m_command;
    std::unique_ptr<IHidBackend> m_backend;
    std::unique_ptr<CUSBHid> m_usbHid; // after m_command: its reader feeds the command handler

private:
    Language m_language;
};

} // namespace flashwell
