// dq5ctl: everything the editor does with the processor, from a script.

#include "platform/product_settings.h"
#include "tools/dq5ctl/ctl_commands.h"
#include "tools/dq5ctl/ctl_io.h"
#include "tools/dq5ctl/ctl_session.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <string>

using namespace dq5;
using namespace dq5::ctl;

namespace {

// HOST, HOST:PORT, [V6]:PORT.
bool ParseHostPort(const QString& text, TransportChoice& t) {
    // Accepts a bare host, HOST:PORT, or a bracketed IPv6 address with an optional port:
    // "[::1]:9000" gives host "::1" and port 9000, while "[::1]" leaves the port unset. On success
    // TcpHost is replaced; TcpPort changes only when a port was given.
    QString host = text;
    QString port;
    if (text.startsWith('[')) {
        const auto close = text.indexOf(']');
        if (close < 0) {
            return false;
        }
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(':')) {
                return false;
            }
            port = rest.mid(1);
        }
    } else if (text.count(':') == 1) {
        host = text.section(':', 0, 0);
        port = text.section(':', 1);
    }
    if (host.isEmpty()) {
        return false;
    }
    t.TcpHost = host;
    // A null port means none was written, and TcpPort then keeps the value it already held; an
    // empty but non-null port still goes through ParseInt.
    if (!port.isNull()) {
        int p = 0;
        if (!ParseInt(port, 1, 65535, p)) {
            return false;
        }
        t.TcpPort = static_cast<quint16>(p);
    }
    return true;
}

// Qt's own warnings (socket states and the like) are not for the user of a tool.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    // Every message below fatal is dropped; fatal ones are still printed with the tool's prefix.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "dq5ctl: %s\n", qPrintable(msg));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Installed before QCoreApplication is built, so messages raised while it is constructed are
    // filtered too.
    qInstallMessageHandler(QuietQt);
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    // Once the command name has been read, everything after it, options included, goes to the
    // command as plain arguments; this is why -q is looked for again further down.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({"h", "help"}, "this help");
    const QCommandLineOption tcp("tcp", "processor at HOST[:PORT]", "HOST[:PORT]");
    const QCommandLineOption serial("serial", "processor on a serial DEVICE", "DEVICE");
    const QCommandLineOption network("network", "processor at the network address of the settings");
    const QCommandLineOption hid("hid", "processor on USB HID");
    const QCommandLineOption quiet({"q", "quiet"}, "no confirmation lines");
    const QCommandLineOption version("version", "the program's version");
    const QCommandLineOption fast("fast-transfer", "each request on the answer to the one before");
    parser.addOptions({help, tcp, network, serial, hid, quiet, version, fast});
    if (!parser.parse(app.arguments())) {
        return UsageError(parser.errorText().toStdString());
    }
    if (parser.isSet(help)) {
        std::fputs(HelpText().c_str(), stdout);
        return ExitOk;
    }
    if (parser.isSet(version)) {
        std::puts("dq5ctl " DQ5_VERSION);
        return ExitOk;
    }
    TransportChoice t;
    t.Quiet = parser.isSet(quiet);
    t.FastTransfer = parser.isSet(fast);
    // Each transport option adds one, so two different transport flags give 2 and are refused
    // below.
    const int chosen = (parser.isSet(tcp) ? 1 : 0) + (parser.isSet(network) ? 1 : 0) +
                       (parser.isSet(serial) ? 1 : 0) + (parser.isSet(hid) ? 1 : 0);
    // isSet counts a repeated --tcp only once, so the number of values catches "--tcp a --tcp b".
    if (chosen > 1 || parser.values(tcp).size() > 1) {
        return UsageError("choose one of --tcp, --network, --serial, --hid");
    }
    // Without --tcp the address still comes from the settings, including for --serial and --hid.
    // With no transport flag at all, Only is left at its default.
    if (!parser.isSet(tcp)) {
        // The settings file's address, else the built-in one; the run says which.
        const ProductSettings settings;
        const TcpAddressChoice c =
            ChooseTcpAddress(settings.StoredNetworkAddress(), settings.FilePath());
        t.TcpHost = QString::fromStdString(c.Address.Host);
        t.TcpPort = c.Address.Port;
        t.TcpNote = c.Note;
    }
    if (parser.isSet(network)) {
        t.Only = CommType::Tcp;
    } else if (parser.isSet(hid)) {
        t.Only = CommType::Hid;
    } else if (parser.isSet(serial)) {
        t.Only = CommType::Serial;
        t.SerialDevices = parser.values(serial);
    } else if (parser.isSet(tcp)) {
        t.Only = CommType::Tcp;
        if (!ParseHostPort(parser.value(tcp), t)) {
            return UsageError("--tcp HOST[:PORT]: not a host and port: " +
                              parser.value(tcp).toStdString());
        }
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        return UsageError("no command");
    }
    // The first positional argument is the command name; whatever follows is passed to the
    // command.
    const QString name = args.takeFirst();
    const Command* cmd = FindCommand(name);
    if (cmd == nullptr) {
        return UsageError("unknown command " + name.toStdString());
    }
    // Only commands that set QuietAfter accept -q or --quiet after their name. For the arguments
    // ["x", "-q"], one entry is removed, the size drops from 2 to 1, and Quiet becomes true.
    if (cmd->QuietAfter) {
        // -q may also follow the command.
        const auto before = args.size();
        args.removeAll("-q");
        args.removeAll("--quiet");
        t.Quiet = t.Quiet || args.size() != before;
    }
    return cmd->Run(t, args);
}
