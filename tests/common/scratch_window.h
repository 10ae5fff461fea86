#pragma once
// The window set-up of the editor's tests and benches: a scratch program folder and a
// fixed 1400 × 900 screen, so layouts do not depend on the machine.

#include "sonavel/ui/main_window.h"

namespace dq5::test {

inline ui::WindowSetup ScratchWindowSetup(const QString& programDir) {
    ui::WindowSetup setup;
    setup.ProgramDir = programDir;
    setup.ScreenWidth = 1400;
    setup.ScreenHeight = 900;
    return setup;
}

} // namespace dq5::test
