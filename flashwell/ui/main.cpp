// Flashwell-CN and Flashwell-EN: one source, the language fixed at build time.
#include "flashwell/ui/flashwell_app.h"

#include <QApplication>

#ifndef FLASHWELL_ENGLISH
#error "FLASHWELL_ENGLISH must be defined to 0 or 1"
#endif

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Flashwell"));
    flashwell::CFlashwellApp app(FLASHWELL_ENGLISH ? flashwell::Language::English
                                                   : flashwell::Language::Chinese);
    return app.Run();
}
