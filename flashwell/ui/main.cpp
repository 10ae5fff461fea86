// Flashwell-CN and Flashwell-EN: one source, the language fixed at build time.
#include "flashwell/ui/flashwell_app.h"

#include <QApplication>
#include <QCommandLineParser>

#include <string_view>

#ifndef FLASHWELL_ENGLISH
#error "FLASHWELL_ENGLISH must be defined to 0 or 1"
#endif

namespace {

// --help and --version; every other argument is ignored, as the editor starts the
// updater with none.
void AnswerHelpOrVersion(int argc, char* argv[]) {
    bool asks = false;
    for (int i = 1; i < argc && !asks; ++i) {
        const std::string_view a = argv[i];
        asks = a == "-h" || a == "-?" || a == "--help" || a == "--help-all" || a == "-v" ||
               a == "--version";
    }
    if (!asks) {
        return;
    }
    // Answered before the window system is opened, so they need no display.
    QCoreApplication plain(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(
        FLASHWELL_ENGLISH ? QStringLiteral("Flashwell, the DQ5 firmware updater (English).")
                          : QStringLiteral("Flashwell, the DQ5 firmware updater (Chinese)."));
    p.addHelpOption();
    const QCommandLineOption version = p.addVersionOption();
    p.parse(QCoreApplication::arguments());
    if (p.isSet(version)) {
        p.showVersion();
    }
    p.showHelp();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("Flashwell"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DQ5_VERSION));
    AnswerHelpOrVersion(argc, argv);
    QApplication application(argc, argv);
    // Ties the windows to the installed desktop entry of this build.
    QGuiApplication::setDesktopFileName(FLASHWELL_ENGLISH ? QStringLiteral("flashwell-en")
                                                          : QStringLiteral("flashwell-cn"));
    flashwell::CFlashwellApp app(FLASHWELL_ENGLISH ? flashwell::Language::English
                                                   : flashwell::Language::Chinese);
    return app.Run();
}
