// dq5sim: a DQ5 processor in software, for tests, demos and trying the editor
// without the hardware.

#include "tools/dq5sim/processor.h"
#include "tools/dq5sim/server.h"
#include "tools/dq5sim/sim_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A self-pipe: the signal handler writes to index 1, and the event loop watches index 0.
int signalPipe[2] = {-1, -1};

// Does nothing but write one byte, so the handler makes no Qt call; all real work happens in the
// event loop.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// Exits at once, without writing --state-out or the image. It is called only before the event loop
// starts, with code 1 for bad arguments and 2 for file or system errors.
void Fail(const QString& text, int code) {
    std::fprintf(stderr, "dq5sim: %s\n", qPrintable(text));
    std::exit(code);
}

// Options that have a default always yield a value; an option with no default that was not given
// yields an empty string, which fails toInt and exits. For example, "--delay-ms 70000" exceeds the
// range 0 to 60000 and exits with 1.
int IntOption(const QCommandLineParser& p, const QString& name, int min, int max) {
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < min || v > max) {
        Fail(QStringLiteral("--%1 needs a whole number from %2 to %3").arg(name).arg(min).arg(max),
             1);
    }
    return v;
}

// QChar::isDigit also accepts non-ASCII digits such as Arabic-Indic ones, so the code-point test
// keeps the check to '0' through '9'.
bool AllDigits(const QString& s, int length) {
    if (s.size() != length) {
        return false;
    }
    for (QChar c : s) {
        if (!c.isDigit() || c.unicode() > 127) {
            return false;
        }
    }
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any earlier file as it was.
bool WriteState(const QString& path, const dq5::sim::SimState& state) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(dq5::sim::StateToJson(state));
    return f.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dq5sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));

    // Signals end the event loop, so the state is written however the program is stopped.
    if (::pipe2(signalPipe, O_CLOEXEC) != 0) {
        // Without the pipe, a signal could not end the event loop cleanly, so startup is refused
        // with code 2.
        Fail(QStringLiteral("cannot create a pipe"), 2);
    }
    // Each activation reads the one byte a signal wrote and then quits the loop, after which exec
    // returns and the state and image are written.
    QSocketNotifier sigNotifier(static_cast<qintptr>(signalPipe[0]), QSocketNotifier::Read);
    QObject::connect(&sigNotifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });
    // SIGTERM and SIGINT go through the pipe. SIGPIPE is ignored, so writing to a peer that has
    // gone away gives a write error instead of ending the process.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulated DQ5 processor. Answers the editor's command frames over TCP, a serial\n"
        "pseudo-terminal and a simulated HID socket, and the firmware update protocol over\n"
        "the HID socket. On start it prints one JSON line naming the endpoints it opened,\n"
        "e.g. {\"tcp_port\":8899,\"pty\":\"/dev/pts/4\",\"hid_socket\":\"/tmp/dq5.sock\"}.\n"
        "It runs until SIGTERM or SIGINT."));
    p.addHelpOption();
    p.addVersionOption();
    // Entries with a fourth element carry a default, so value() returns it even when the option is
    // absent; entries without one return an empty string.
    const QList<QCommandLineOption> options = {
        {"tcp-port", "TCP port to listen on (default 8899; 0 picks a free port).", "PORT", "8899"},
        {"no-tcp", "Do not open the TCP server."},
        {"listen", "Address the TCP server listens on (default 127.0.0.1; 0.0.0.0 for all).",
         "ADDRESS", "127.0.0.1"},
        {"pty", "Open a serial pseudo-terminal; its slave path is printed as \"pty\"."},
        {"hid-socket",
         "Listen on a Unix SOCK_SEQPACKET socket at PATH for the simulated HID device "
         "(see DQ5_HIDSIM_SOCKET of the hidsim library). A stale socket there is replaced.",
         "PATH"},
        {"state",
         "Start from the state in FILE, in the layout of 'dq5ctl read --json' "
         "(model, device_number, modules, presets_a, presets_b).",
         "FILE"},
        {"state-out", "Write the final state to FILE at exit, also on SIGTERM (same layout).",
         "FILE"},
        {"model",
         "Model string the processor reports (default QOR-DQ5; others imitate a "
         "wrong model).",
         "TEXT"},
        {"panel-password", "Panel password, 4 digits (default 1234).", "DIGITS", "1234"},
        {"system-password", "System password, 6 digits (default 123456).", "DIGITS", "123456"},
        {"device-number", "Device number as 8 hexadecimal digits (default 12345678).", "HEX"},
        {"image-out",
         "Write the received firmware image to FILE when the update ends and at "
         "exit (whole 1024-byte packets).",
         "FILE"},
        {"log",
         "Write one JSON line per unit received or sent to FILE (time, direction, "
         "transport, hex, decoded kind and fields; passwords are left out).",
         "FILE"},
        {"drop-every", "Fault: do not send every Nth reply unit.", "N", "0"},
        {"corrupt-every", "Fault: give every Nth reply frame a wrong checksum.", "N", "0"},
        {"silent-after", "Fault: answer nothing from SECONDS after start on.", "SECONDS"},
        {"delay-ms", "Fault: wait D milliseconds before every reply.", "D", "0"},
        {"repeat-at", "Fault: answer the check of update packet K with EE AA once.", "K"},
    };
    p.addOptions(options);
    // process() handles --help, --version and unknown options itself, exiting the program.
    p.process(app);
    if (!p.positionalArguments().isEmpty()) {
        Fail(QStringLiteral("unexpected argument %1 (see --help)").arg(p.positionalArguments()[0]),
             1);
    }

    // base is the defaults with the password and device-number options applied; it is also passed
    // along when a state file is read.
    dq5::sim::SimState base = dq5::sim::DefaultState();
    const QString panel = p.value("panel-password");
    const QString system = p.value("system-password");
    // Checked even at their defaults, which pass: "1234" has 4 ASCII digits and "123456" has 6.
    if (!AllDigits(panel, 4)) {
        Fail(QStringLiteral("--panel-password needs 4 digits"), 1);
    }
    if (!AllDigits(system, 6)) {
        Fail(QStringLiteral("--system-password needs 6 digits"), 1);
    }
    base.PanelPassword = panel.toStdString();
    base.SystemPassword = system.toStdString();
    if (p.isSet("device-number")) {
        // The round trip through toHex rejects any text that fromHex would read differently.
        // Upper-casing both sides lets "abcdef01" and "ABCDEF01" both pass.
        const QByteArray bytes = QByteArray::fromHex(p.value("device-number").toLatin1());
        if (p.value("device-number").size() != 8 || bytes.size() != 4 ||
            bytes.toHex().toUpper() != p.value("device-number").toLatin1().toUpper()) {
            Fail(QStringLiteral("--device-number needs 8 hexadecimal digits"), 1);
        }
        for (int i = 0; i < 4; ++i) {
            // The bytes keep the order they were written in: "12345678" stores 0x12 in
            // DeviceNumber[0] and 0x78 in DeviceNumber[3].
            base.DeviceNumber[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes[i]);
        }
    }
    dq5::sim::SimState state = base;
    if (p.isSet("state")) {
        QFile f(p.value("state"));
        if (!f.open(QIODevice::ReadOnly)) {
            Fail(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()), 2);
        }
        auto loaded = dq5::sim::StateFromJson(f.readAll(), base);
        if (!loaded.State) {
            Fail(QStringLiteral("%1: %2").arg(f.fileName(), QString::fromStdString(loaded.Error)),
                 2);
        }
        state = std::move(*loaded.State);
        // Of the options, only the device number is applied again over a loaded file, so
        // --device-number wins over the file's value.
        if (p.isSet("device-number")) {
            state.DeviceNumber = base.DeviceNumber;
        }
    }
    // Applied after any state file is loaded, so --model wins over the file's model.
    if (p.isSet("model")) {
        state.Model = p.value("model").toLatin1().toStdString();
    }

    dq5::sim::Faults faults;
    // A value of 0, the default, turns drop and corrupt off, because ApplyFaults acts only when
    // these counts are above zero.
    faults.DropEvery = IntOption(p, "drop-every", 0, 1 << 30);
    faults.CorruptEvery = IntOption(p, "corrupt-every", 0, 1 << 30);
    faults.DelayMs = IntOption(p, "delay-ms", 0, 60000);
    // repeat-at has no default, so it is parsed only when given; otherwise RepeatAt keeps the
    // value Faults starts with.
    if (p.isSet("repeat-at")) {
        faults.RepeatAt = IntOption(p, "repeat-at", 0, 65535);
    }
    if (p.isSet("silent-after")) {
        bool ok = false;
        // Fractions are allowed, such as 2.5 seconds. ApplyFaults compares this against the time
        // elapsed since start.
        faults.SilentAfter = p.value("silent-after").toDouble(&ok);
        if (!ok || faults.SilentAfter < 0) {
            Fail(QStringLiteral("--silent-after needs a number of seconds"), 1);
        }
    }

    dq5::sim::ServerOptions so;
    so.Tcp = !p.isSet("no-tcp");
    // 0 is allowed here and asks for a free port; the port actually opened appears in the
    // endpoints line.
    so.TcpPort = IntOption(p, "tcp-port", 0, 65535);
    so.Listen = p.value("listen");
    so.Pty = p.isSet("pty");
    so.HidSocket = p.value("hid-socket");
    so.LogFile = p.value("log");
    so.ImageOut = p.value("image-out");
    if (!so.ImageOut.isEmpty()) {
        // Found out now, not after a whole update has been received.
        QSaveFile probe(so.ImageOut);
        if (!probe.open(QIODevice::WriteOnly)) {
            Fail(QStringLiteral("cannot write %1: %2").arg(so.ImageOut, probe.errorString()), 2);
        }
        probe.cancelWriting();
    }
    // At least one endpoint must be opened, or nothing could ever reach the processor.
    if (!so.Tcp && !so.Pty && so.HidSocket.isEmpty()) {
        Fail(QStringLiteral("no endpoint: give --pty or --hid-socket with --no-tcp"), 1);
    }

    // The state is moved in; from here on only processor.State() reflects it.
    dq5::sim::Processor processor(std::move(state), faults);
    int rc = 0;
    {
        // The server lives only inside this block and is destroyed before the final state is
        // written, while the processor declared above outlives it.
        dq5::sim::Server server(processor, so);
        QString error;
        if (!server.Start(error)) {
            std::fprintf(stderr, "dq5sim: %s\n", qPrintable(error));
            return 2;
        }
        // Flushed right away because stdout is fully buffered when it is a pipe, and a parent
        // process waits for this line to learn the endpoints.
        const QByteArray line = server.EndpointsJson();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
        // Returns once a signal has quit the loop through the notifier.
        rc = QCoreApplication::exec();
        // Called on every exit from the loop; a failure turns the exit code to 2, but --state-out
        // is still written.
        if (!server.WriteImage()) {
            std::fprintf(stderr, "dq5sim: cannot write %s\n", qPrintable(so.ImageOut));
            rc = 2;
        }
    }
    // Written after the loop ends, so the file holds every change made during the run.
    if (p.isSet("state-out") && !WriteState(p.value("state-out"), processor.State())) {
        std::fprintf(stderr, "dq5sim: cannot write %s\n", qPrintable(p.value("state-out")));
        rc = 2;
    }
    return rc;
}
