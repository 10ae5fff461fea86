// Sonavel: the DQ5 editor program. Creates its windows in their fixed order and runs.
#include "sonavel/link/qt/comm_form.h"
#include "sonavel/link/qt/serial_transport.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/editor/build_editor.h"
#include "sonavel/ui/editor_settings.h"
#include "sonavel/ui/main_window.h"
#include "sonavel/ui/startup_report.h"
#include "sonavel/ui/status_window.h"
#include "sonavel/ui/style.h"

#ifdef DQ5_HAVE_AUDIO
#include "sonavel/ui/curve/qt_audio_capture.h"
#endif

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>

#include <memory>

#include <cstdio>
#include <string_view>

using namespace dq5;
using namespace dq5::ui;

namespace {

struct Options {
    LinkSettings Link;
    QString Screenshot;
    double QuitAfter = -1;
    int Page = -1;
    int Language = -1;
    QSize Size;
    bool StartupReport = false;
    bool FastTransfer = false;
};

// Page index of FormPageItem -> navigation tag that shows it (-1: none reaches it).
int TagForPage(int page) {
    const int tags[] = {0, 2, 4, 5, 9, 10, 11, -1, 1};
    return page >= 0 && page < 9 ? tags[page] : -1;
}

bool Parse(QCoreApplication& app, Options& o) {
    QCommandLineParser p;
    p.setApplicationDescription("Sonavel, the DQ5 editor.");
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption tcp("tcp", "Keep the link search on TCP at HOST:PORT.", "HOST:PORT");
    const QCommandLineOption serial("serial", "Keep the link search on serial port DEVICE.",
                                    "DEVICE");
    const QCommandLineOption hid("hid", "Keep the link search on USB HID.");
    const QCommandLineOption shot("screenshot", "Save the main window to FILE (PNG) and quit.",
                                  "FILE");
    const QCommandLineOption quit("quit-after", "Quit after SECONDS.", "SECONDS");
    const QCommandLineOption page("page", "Show page INDEX (0-8) of the page area.", "INDEX");
    const QCommandLineOption lang("language", "Interface language for this run: en or zh.", "LANG");
    const QCommandLineOption size("size", "Window size WIDTHxHEIGHT.", "SIZE");
    const QCommandLineOption report("startup-report",
                                    "Print start-up time and resident memory, then quit.");
    const QCommandLineOption fast("fast-transfer",
                                  "Send each request of a bulk transfer as soon as the answer to "
                                  "the one before is in (this run; see the device menu).");
    p.addOptions({tcp, serial, hid, shot, quit, page, lang, size, report, fast});
    p.process(app);

    auto fail = [](const QString& why) {
        std::fprintf(stderr, "Sonavel: %s\n", qPrintable(why));
        return false;
    };
    const int transports = int(p.isSet(tcp)) + int(p.isSet(serial)) + int(p.isSet(hid));
    if (transports > 1) {
        return fail("choose only one of --tcp, --serial and --hid");
    }
    if (p.isSet(tcp)) {
        const QString v = p.value(tcp);
        const int colon = v.lastIndexOf(':');
        bool ok = false;
        const int port = colon > 0 ? v.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || port <= 0 || port > 65535) {
            return fail(
                QString("--tcp needs HOST:PORT with a port of 1 to 65535, got \"%1\"").arg(v));
        }
        o.Link.Only = CommType::Tcp;
        o.Link.TcpHost = v.left(colon).toStdString();
        o.Link.TcpPort = std::to_string(port);
    } else if (p.isSet(serial)) {
        o.Link.Only = CommType::Serial;
        o.Link.SerialPorts = {p.value(serial).toStdString()};
        o.Link.SerialIndex = 0;
    } else if (p.isSet(hid)) {
        o.Link.Only = CommType::Hid;
    }
    o.Screenshot = p.value(shot);
    if (p.isSet(quit)) {
        bool ok = false;
        o.QuitAfter = p.value(quit).toDouble(&ok);
        if (!ok || o.QuitAfter < 0) {
            return fail("--quit-after needs a number of seconds");
        }
    }
    if (p.isSet(page)) {
        bool ok = false;
        o.Page = p.value(page).toInt(&ok);
        if (!ok || o.Page < 0 || o.Page > 8) {
            return fail("--page needs an index from 0 to 8");
        }
    }
    if (p.isSet(lang)) {
        const QString l = p.value(lang).toLower();
        if (l != "en" && l != "zh") {
            return fail("--language is en or zh");
        }
        o.Language = l == "en" ? English : Chinese;
    }
    if (p.isSet(size)) {
        const QStringList wh = p.value(size).split('x');
        if (wh.size() != 2 || wh[0].toInt() <= 0 || wh[1].toInt() <= 0) {
            return fail("--size needs WIDTHxHEIGHT");
        }
        o.Size = {wh[0].toInt(), wh[1].toInt()};
    }
    o.StartupReport = p.isSet(report);
    o.FastTransfer = p.isSet(fast);
    return true;
}

// True when the command line asks for the help or the version text.
bool AsksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--") {
            break;
        }
        if (a == "-h" || a == "-?" || a == "--help" || a == "--help-all" || a == "-v" ||
            a == "--version") {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName("Sonavel");
    QCoreApplication::setApplicationVersion(QStringLiteral(DQ5_VERSION));
    if (AsksForHelpOrVersion(argc, argv)) {
        // Answered before the window system is opened, so they need no display. The
        // parser prints and exits; it returns only when the word was an option's value.
        QCoreApplication plain(argc, argv);
        Options ignored;
        if (!Parse(plain, ignored)) {
            return 2;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("KaraoKe Digital Signal Processor");
    // Ties the windows to the installed desktop entry and its icon (null when not installed).
    QGuiApplication::setDesktopFileName("sonavel");
    QApplication::setWindowIcon(QIcon::fromTheme("sonavel"));
    Options opt;
    if (!Parse(app, opt)) {
        return 2;
    }

    // The one style sheet, set once before any window is built.
    ApplyDarkStyle(app);

    EditorSession session;
    ProductSettings settings; // the user's configuration folder: DQ5/dq5.ini
    WindowSetup setup;
    setup.ChosenDataDir = settings.DataFolder();
    setup.Codes = ReadServiceCodes(settings);
    if (opt.Size.isValid()) {
        // The window is laid out as on a screen of that size (its minimum included).
        setup.ScreenWidth = opt.Size.width();
        setup.ScreenHeight = opt.Size.height();
    }

#ifdef DQ5_HAVE_AUDIO
    setup.AudioInput = [] { return std::make_unique<QtAudioCapture>(); };
#endif

    // The editor's windows, then the status window and the communications form.
    const std::unique_ptr<Editor> editor = BuildEditor(session, setup);
    TForm1& main = editor->Main();
    main.setWindowTitle("KaraoKe Digital Signal Processor");
    TForm2 status;
    session.AddObserver(status);
    // The status window speaks the editor's language, from the start language on.
    QObject::connect(&main, &TForm1::LanguageChanged, &status,
                     [&status](int language) { status.SetLanguage(language); });
    TForm3 comm(session.Input());
    session.AttachDriver(comm);

    LinkSettings link = opt.Link;
    if (link.Only != CommType::Tcp) {
        ApplyNetworkSetting(settings, link); // --tcp wins over the settings file
    }
    if (!link.Only) {
        for (const QString& p : SerialTransport::PortList()) {
            link.SerialPorts.push_back(p.toStdString());
        }
        link.SerialIndex = link.SerialPorts.empty() ? -1 : 0;
    }
    link.FastTransfer = opt.FastTransfer || settings.FastTransfer();
    session.SetLinkSettings(link);
    if (auto* fastItem = main.findChild<QAction*>("FastTransferMenuItem")) {
        fastItem->setChecked(link.FastTransfer);
        // From the next transfer on; a transfer already running keeps its pace.
        QObject::connect(fastItem, &QAction::toggled, &main, [&](bool on) {
            session.SetFastTransfer(on);
            StoreFastTransfer(&main, main.State().Language, settings, on);
        });
    }
    // Closing the window: the leaving notice when online.
    QObject::connect(&app, &QApplication::aboutToQuit, &app, [&] { session.LeaveOnClose(); });
    // The window is remembered for the next start, except in runs that chose its size
    // or only take a picture.
    const bool keepWindow = !opt.Size.isValid() && opt.Screenshot.isEmpty() && !opt.StartupReport;
    if (keepWindow) {
        RestoreWindowGeometry(main, settings);
        QObject::connect(&app, &QApplication::aboutToQuit, &app,
                         [&] { SaveWindowState(main, settings); });
    }
    QObject::connect(&main, &TForm1::NetworkAddressRequested, &main, [&] {
        EditNetworkAddress(&main, main.State().Language, session.Settings(), settings,
                           [&](const NetworkAddress& a) {
                               LinkSettings l = session.Settings();
                               l.TcpHost = a.Host;
                               l.TcpPort = std::to_string(a.Port);
                               session.SetLinkSettings(l);
                           });
    });

    QObject::connect(&main, &TForm1::Started, &main, [&] {
        if (keepWindow && settings.WindowMaximised() && !main.isMaximized()) {
            main.MaximiseRestore();
        }
        if (opt.Language >= 0) {
            main.ChooseLanguage(opt.Language, false); // this run only: mod.dat stays
        }
        if (opt.Page >= 0) {
            const int tag = TagForPage(opt.Page);
            if (tag >= 0) {
                main.FormMusTabBtnClick(main.findChild<QObject*>(QString::fromStdString(
                    main.Tables()
                        .Control(main.Tables().NavigationButtons[static_cast<std::size_t>(tag)])
                        .Name)));
            } else if (opt.Page == TForm1::SystemPageIndex) {
                main.ShowSystemPage();
            } else {
                main.ShowPageIndex(opt.Page);
            }
        }
        // The first HID report starts a link by itself; a transport chosen on the
        // command line is searched at once instead.
        if (!opt.Link.Only || opt.Link.Only == CommType::Hid) {
            comm.StartHidWatch();
        } else {
            session.Link();
        }
        if (opt.StartupReport) {
            std::printf("window_shown_ms %.1f\ncpu_ms %.1f\nresident_kib %ld\n",
                        MillisecondsSinceProcessStart(), CpuMilliseconds(), ResidentKib());
            std::fflush(stdout);
            QTimer::singleShot(0, &app, &QApplication::quit);
        }
        if (!opt.Screenshot.isEmpty()) {
            // The picture is taken once the link is online (after the page refresh), or
            // when the time limit (--quit-after, else 3 s) runs out.
            auto shoot = [&] {
                const bool ok = main.grab().save(opt.Screenshot, "PNG");
                if (!ok) {
                    std::fprintf(stderr, "Sonavel: cannot write %s\n", qPrintable(opt.Screenshot));
                }
                QApplication::exit(ok ? 0 : 1);
            };
            QTimer::singleShot(opt.QuitAfter >= 0 ? int(opt.QuitAfter * 1000) : 3000, &main, shoot);
            QObject::connect(&main, &TForm1::WentOnline, &main,
                             [shoot] { QTimer::singleShot(200, shoot); });
        } else if (opt.QuitAfter >= 0) {
            QTimer::singleShot(int(opt.QuitAfter * 1000), &app, &QApplication::quit);
        }
    });
    if (opt.Size.isValid()) {
        main.resize(opt.Size);
    }
    main.show();
    return app.exec();
}
