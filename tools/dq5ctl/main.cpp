// dq5ctl: everything the editor does with the processor, from a script.

#include "platform/hid_devices.h"
#include "sonavel/eq/eq_points.h"
#include "sonavel/files/param_files.h"
#include "sonavel/link/qt/serial_transport.h"
#include "tools/dq5ctl/ctl_curve.h"
#include "tools/dq5ctl/ctl_flash.h"
#include "tools/dq5ctl/ctl_json.h"
#include "tools/dq5ctl/ctl_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>
#include <string>
#include <vector>

using namespace dq5;
using namespace dq5::ctl;

namespace {

const char* const Usage =
    "usage: dq5ctl [--tcp HOST[:PORT] | --serial DEVICE | --hid] COMMAND ...\n"
    "\n"
    "Without a transport option the processor is searched like the editor does:\n"
    "USB HID, the serial ports, then TCP at 192.168.1.100:8899.\n"
    "\n"
    "commands:\n"
    "  list                          processors on USB HID and the serial ports present\n"
    "  read [--json FILE|-]          read everything; summary, or the state as JSON\n"
    "  get M/S ...                   read everything, print \"M/S VALUE\" per address\n"
    "  set M/S=VALUE ...             send values (device addresses), wait for the answers\n"
    "  recall a|b INDEX              recall a preset (0..15) and read it back\n"
    "  store a|b INDEX NAME          store the current settings as preset INDEX\n"
    "  save FILE                     read everything, save a .Nddt or .EQdt file\n"
    "  load FILE                     check a .Nddt or .EQdt file and write it\n"
    "  file show FILE [--json]       decode a parameter or EQ file\n"
    "  curve (--file FILE | --json FILE) --module M [--aux music|mic]\n"
    "        (--csv | --png OUT [--size WxH])\n"
    "                                combined EQ response of a module\n"
    "  flash IMAGE.bin [--prepare] [--jump]\n"
    "                                firmware update over USB HID\n"
    "\n"
    "exit status: 0 success, 1 usage, 2 no processor / wrong model / link lost /\n"
    "transfer given up, 3 file missing, format error or corrupted\n";

int UsageError(const std::string& why) {
    std::fprintf(stderr, "dq5ctl: %s\n%s", why.c_str(), Usage);
    return ExitUsage;
}

int FileFailure(FileError e) {
    std::fprintf(stderr, "dq5ctl: %s\n", std::string(FileMessage(e).English).c_str());
    return ExitFile;
}

bool ParseInt(const QString& text, int min, int max, int& out) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

bool ParseAddress(const QString& text, ModuleAddr& addr) {
    const QStringList parts = text.split('/');
    int m = 0;
    int s = 0;
    if (parts.size() != 2 || !ParseInt(parts[0], 0, ModuleCount - 1, m) ||
        !ParseInt(parts[1], 0, SlotRoom - 1, s)) {
        return false;
    }
    addr = MakeAddr(m, s);
    return true;
}

// HOST, HOST:PORT, [V6]:PORT.
bool ParseHostPort(const QString& text, TransportChoice& t) {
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
    if (!port.isNull()) {
        int p = 0;
        if (!ParseInt(port, 1, 65535, p)) {
            return false;
        }
        t.TcpPort = static_cast<quint16>(p);
    }
    return true;
}

std::optional<FileKind> KindOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "nddt") {
        return FileKind::Param;
    }
    if (ext == "eqdt") {
        return FileKind::Eq;
    }
    return std::nullopt;
}

bool ReadBytes(const QString& path, std::string& bytes) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray all = f.readAll();
    bytes.assign(all.constData(), static_cast<std::size_t>(all.size()));
    return true;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    if (path == "-") {
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        return std::fflush(stdout) == 0;
    }
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// Decodes a whole parameter or EQ file: every line, every module it holds.
struct DecodedFile {
    FileKind Kind = FileKind::Param;
    std::vector<FileEntry> Entries;
    MirrorTable Values{};
};

FileResult DecodeFile(const QString& path, DecodedFile& out) {
    const auto kind = KindOf(path);
    std::string bytes;
    if (!ReadBytes(path, bytes)) {
        return {FileError::NotFound};
    }
    LineBuffer plain;
    FileResult r = ReadFileLines(bytes, plain);
    if (r.Ok()) {
        // Without a known extension, either kind's header is accepted.
        out.Kind = kind.value_or(FileKind::Param);
        r = CheckFileHeader(out.Kind, plain);
        if (!r.Ok() && !kind && CheckFileHeader(FileKind::Eq, plain).Ok()) {
            out.Kind = FileKind::Eq;
            r = {};
        }
    }
    if (r.Ok()) {
        r = ParseFileLines(plain, out.Entries);
    }
    if (!r.Ok()) {
        return r;
    }
    for (const FileEntry& e : out.Entries) {
        if (InStore(e.Address)) {
            out.Values[static_cast<std::size_t>(ModuleOf(e.Address))]
                      [static_cast<std::size_t>(SlotOf(e.Address))] = e.Value;
        }
    }
    return r;
}

// The selection under which the editor's remap leaves `addr` as it is, so that
// SendDatatoMCU sends exactly the device address given.
bool SelectFor(ParameterStore& store, ModuleAddr addr) {
    for (int music : {0, 1}) {
        for (int scene : {0, 1}) {
            for (int mic : {3, 4}) {
                for (int eff : {5, 6, 7}) {
                    for (int out = 8; out <= 19; ++out) {
                        for (int hint = 22; hint <= 24; ++hint) {
                            store.Sel = {mic, eff, out, hint, scene, music};
                            if (store.ToDeviceAddress(addr) == addr) {
                                return true;
                            }
                        }
                    }
                }
            }
        }
    }
    return false;
}

std::string Names(const std::array<std::string, 16>& list) {
    int n = 0;
    for (const auto& s : list) {
        n += s.empty() ? 0 : 1;
    }
    return std::to_string(n);
}

int CmdList(const TransportChoice& t) {
    if (!t.Only || t.Only == CommType::Hid) {
        for (const HidDeviceInfo& d : EnumerateVendorHid()) {
            const bool dq5 = d.VendorId == Dq5VendorId && d.ProductId == Dq5ProductId;
            std::printf("hid %s %s%s\n", d.Path.c_str(), DeviceName(d).c_str(),
                        dq5 ? "" : " (not a DQ5)");
        }
    }
    if (!t.Only || t.Only == CommType::Serial) {
        for (const QString& p : SerialTransport::PortList(t.SerialDevices)) {
            std::printf("serial %s\n", qPrintable(p));
        }
    }
    if (!t.Only || t.Only == CommType::Tcp) {
        std::printf("tcp %s:%u\n", qPrintable(t.TcpHost), static_cast<unsigned>(t.TcpPort));
    }
    return ExitOk;
}

int CmdRead(const TransportChoice& t, const QStringList& args) {
    QString json;
    if (!args.isEmpty()) {
        if (args.size() != 2 || args[0] != "--json") {
            return UsageError("read takes only --json FILE|-");
        }
        json = args[1];
    }
    Session s(t);
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    const ReceiveParser& p = s.link.Parser();
    const std::string summary = std::string(ModelString) + " device " +
                                (s.link.DeviceNumber().empty() ? "?" : s.link.DeviceNumber()) +
                                ": modules 0-25 and system values read, " + Names(p.PresetNamesA) +
                                " names in list A, " + Names(p.PresetNamesB) + " in list B\n";
    std::fputs(summary.c_str(), json == "-" ? stderr : stdout);
    s.Leave();
    if (!json.isEmpty()) {
        const QByteArray doc = ToJson({std::string(ModelString), s.link.DeviceNumber(),
                                       &s.store.DeviceMirror, &p.PresetNamesA, &p.PresetNamesB});
        if (!WriteBytes(json, doc)) {
            return FileFailure(FileError::WriteFailed);
        }
    }
    return ExitOk;
}

int CmdGet(const TransportChoice& t, const QStringList& args) {
    std::vector<ModuleAddr> addrs;
    for (const QString& a : args) {
        ModuleAddr addr = 0;
        if (!ParseAddress(a, addr)) {
            return UsageError("not an address M/S (module 0..30, slot 0..164): " + a.toStdString());
        }
        addrs.push_back(addr);
    }
    if (addrs.empty()) {
        return UsageError("get needs at least one address");
    }
    Session s(t);
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    s.Leave();
    for (ModuleAddr a : addrs) {
        std::printf("%d/%d %d\n", ModuleOf(a), SlotOf(a), s.store.DeviceValue(a));
    }
    return ExitOk;
}

int CmdSet(const TransportChoice& t, const QStringList& args) {
    std::vector<std::pair<ModuleAddr, int>> values;
    for (const QString& a : args) {
        const auto eq = a.indexOf('=');
        ModuleAddr addr = 0;
        int v = 0;
        if (eq < 0 || !ParseAddress(a.left(eq), addr) || !ParseInt(a.mid(eq + 1), 0, 65535, v)) {
            return UsageError("not M/S=VALUE (value 0..65535): " + a.toStdString());
        }
        values.emplace_back(addr, v);
    }
    if (values.empty()) {
        return UsageError("set needs at least one M/S=VALUE");
    }
    Session s(t);
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    for (const auto& [addr, v] : values) {
        if (!SelectFor(s.store, addr)) {
            std::fprintf(stderr, "dq5ctl: %d/%d cannot be addressed\n", ModuleOf(addr),
                         SlotOf(addr));
            return ExitUsage;
        }
        s.link.Send().SendDatatoMCU(addr, v);
    }
    const int r = s.WaitIdle();
    s.Leave();
    return r;
}

// "a|b INDEX" at the start of `args`.
int PresetArgs(const QStringList& args, bool& listA, int& index) {
    const QString& which = args[0];
    if (which == "a" || which == "A") {
        listA = true;
    } else if (which == "b" || which == "B") {
        listA = false;
    } else {
        return UsageError("preset list is a or b");
    }
    if (!ParseInt(args[1], 0, 15, index)) {
        return UsageError("preset index is 0..15");
    }
    return ExitOk;
}

// Online, and nothing left of the initial read in the queue.
int ConnectIdle(Session& s) {
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    return s.WaitIdle();
}

int CmdRecall(const TransportChoice& t, const QStringList& args) {
    bool listA = true;
    int index = 0;
    if (args.size() != 2) {
        return UsageError("recall a|b INDEX");
    }
    if (const int r = PresetArgs(args, listA, index); r != ExitOk) {
        return r;
    }
    Session s(t);
    if (const int r = ConnectIdle(s); r != ExitOk) {
        return r;
    }
    s.link.Send().SendDatatoMCU(listA ? PresetRecallA : PresetRecallB, index);
    // Acknowledged -> re-read (2 or 22) -> online again.
    int r = s.WaitFor({listA ? check::RecallA : check::RecallB}, "recall");
    if (r == ExitOk) {
        r = s.WaitFor({check::Online}, "read after recall");
    }
    s.Leave();
    return r;
}

int CmdStore(const TransportChoice& t, const QStringList& args) {
    bool listA = true;
    int index = 0;
    if (args.size() != 3) {
        return UsageError("store a|b INDEX NAME");
    }
    if (const int r = PresetArgs(args, listA, index); r != ExitOk) {
        return r;
    }
    const QString& name = args[2];
    bool printable = name.size() <= PresetNameLength;
    for (QChar c : name) {
        printable = printable && c.unicode() >= 32 && c.unicode() < 127;
    }
    if (!printable) {
        return UsageError("preset name: at most 20 printable ASCII characters");
    }
    Session s(t);
    if (const int r = ConnectIdle(s); r != ExitOk) {
        return r;
    }
    ReceiveParser& p = s.link.Parser();
    (listA ? p.PresetNamesA : p.PresetNamesB)[static_cast<std::size_t>(index)] = name.toStdString();
    std::string text;
    text += static_cast<char>(index);
    text += '\0';
    text += name.toStdString();
    s.link.Sender().SendStrData(listA ? PresetSaveNameA : PresetSaveNameB, std::string_view(text));
    LinkFlags& f = s.link.Flags();
    f.PendingMode = listA ? check::SavedA : check::SavedB;
    // Wait for this store's own answer, not the one of the last poll.
    f.AckReady = false;
    s.link.LinkLabelWindow("保存中...", "Saving...");
    f.LinkState = 0;
    f.HoldMiss = 0;
    const int r = s.WaitFor({f.PendingMode}, "store");
    s.Leave();
    return r;
}

int CmdSave(const TransportChoice& t, const QStringList& args) {
    if (args.size() != 1) {
        return UsageError("save FILE");
    }
    const auto kind = KindOf(args[0]);
    if (!kind) {
        return UsageError("the file name must end in .Nddt or .EQdt");
    }
    Session s(t);
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    s.Leave();
    LineBuffer scrambled;
    const std::string bytes = EncodeParamFile(*kind, s.store.DeviceMirror, scrambled);
    if (!WriteBytes(args[0], QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))) {
        return FileFailure(FileError::WriteFailed);
    }
    return ExitOk;
}

int CmdLoad(const TransportChoice& t, const QStringList& args) {
    if (args.size() != 1) {
        return UsageError("load FILE");
    }
    const auto kind = KindOf(args[0]);
    if (!kind) {
        return UsageError("the file name must end in .Nddt or .EQdt");
    }
    std::string bytes;
    if (!ReadBytes(args[0], bytes)) {
        return FileFailure(FileError::NotFound);
    }
    {
        // Check the whole file before touching the processor.
        ParameterStore scratch;
        LineBuffer lines;
        if (const FileResult r = LoadFileBytes(*kind, bytes, lines, scratch); !r.Ok()) {
            return FileFailure(r.Error);
        }
    }
    Session s(t);
    if (const int r = ConnectIdle(s); r != ExitOk) {
        return r;
    }
    LineBuffer lines;
    if (const FileResult r = LoadFileBytes(*kind, bytes, lines, s.store); !r.Ok()) {
        return FileFailure(r.Error);
    }
    s.link.DisCheckWindow(*kind == FileKind::Param ? check::WriteAll : check::WriteHint);
    const int r = s.WaitFor({check::Online}, "write");
    s.Leave();
    return r;
}

int CmdFileShow(const QStringList& args) {
    if (args.size() < 2 || args[0] != "show" || args.size() > 3 ||
        (args.size() == 3 && args[2] != "--json")) {
        return UsageError("file show FILE [--json]");
    }
    DecodedFile d;
    if (const FileResult r = DecodeFile(args[1], d); !r.Ok()) {
        return FileFailure(r.Error);
    }
    if (args.size() == 3) {
        const QByteArray doc = ToJson({"", "", &d.Values, nullptr, nullptr});
        return WriteBytes("-", doc) ? ExitOk : ExitFile;
    }
    for (const FileEntry& e : d.Entries) {
        std::printf("%d/%d %d\n", ModuleOf(e.Address), SlotOf(e.Address), e.Value);
    }
    return ExitOk;
}

// Module rows from the JSON written by `read --json`.
int RowsFromJson(const QString& path, MirrorTable& rows) {
    std::string bytes;
    if (!ReadBytes(path, bytes)) {
        return FileFailure(FileError::NotFound);
    }
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QJsonArray modules = doc.object().value("modules").toArray();
    if (!doc.isObject() || modules.size() > ModuleCount) {
        return FileFailure(FileError::FormatError);
    }
    for (qsizetype m = 0; m < modules.size(); ++m) {
        const QJsonArray row = modules[m].toArray();
        if (row.size() > SlotRoom) {
            return FileFailure(FileError::FormatError);
        }
        for (qsizetype s = 0; s < row.size(); ++s) {
            if (!row[s].isDouble()) {
                return FileFailure(FileError::FormatError);
            }
            rows[static_cast<std::size_t>(m)][static_cast<std::size_t>(s)] = row[s].toInt();
        }
    }
    return ExitOk;
}

int CmdCurve(const QStringList& args) {
    QString file, json, png, aux = "music";
    int module = -1;
    bool csv = false;
    QSize size(938, 287);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--csv") {
            csv = true;
        } else if (!hasValue) {
            return UsageError("curve: " + a.toStdString() + " needs a value");
        } else if (a == "--file") {
            file = args[++i];
        } else if (a == "--json") {
            json = args[++i];
        } else if (a == "--png") {
            png = args[++i];
        } else if (a == "--aux") {
            aux = args[++i];
        } else if (a == "--module") {
            if (!ParseInt(args[++i], 0, ModuleCount - 1, module)) {
                return UsageError("curve: --module is 0..30");
            }
        } else if (a == "--size") {
            const QStringList wh = args[++i].split('x');
            int w = 0, h = 0;
            if (wh.size() != 2 || !ParseInt(wh[0], 16, 8192, w) || !ParseInt(wh[1], 16, 8192, h)) {
                return UsageError("curve: --size WxH, 16..8192 each");
            }
            size = QSize(w, h);
        } else {
            return UsageError("curve: unknown option " + a.toStdString());
        }
    }
    if (file.isEmpty() == json.isEmpty() || module < 0 || csv == !png.isEmpty() ||
        (aux != "music" && aux != "mic")) {
        return UsageError(
            "curve (--file FILE | --json FILE) --module M [--aux music|mic] (--csv | --png OUT)");
    }
    MirrorTable rows{};
    if (!file.isEmpty()) {
        DecodedFile d;
        if (const FileResult r = DecodeFile(file, d); !r.Ok()) {
            return FileFailure(r.Error);
        }
        rows = d.Values;
    } else if (const int r = RowsFromJson(json, rows); r != ExitOk) {
        return r;
    }
    EqCurve curve{};
    const int last = ChannelCurve(module, rows[static_cast<std::size_t>(module)].data(), curve,
                                  aux == "mic" ? AuxBands::Upper : AuxBands::Lower);
    if (last < 0) {
        return UsageError("module " + std::to_string(module) + " has no EQ curve");
    }
    if (csv) {
        std::fputs(CurveCsv(curve).c_str(), stdout);
        return ExitOk;
    }
    const QImage img = CurveImage(curve, size);
    QSaveFile out(png);
    if (!out.open(QIODevice::WriteOnly) || !img.save(&out, "PNG") || !out.commit()) {
        return FileFailure(FileError::WriteFailed);
    }
    return ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    TransportChoice t;
    auto setOnly = [&](CommType c) {
        if (t.Only && *t.Only != c) {
            return false;
        }
        t.Only = c;
        return true;
    };
    while (!args.isEmpty() && args.front().startsWith("-")) {
        const QString opt = args.takeFirst();
        if (opt == "--help" || opt == "-h") {
            std::fputs(Usage, stdout);
            return ExitOk;
        }
        if (opt == "--hid") {
            if (!setOnly(CommType::Hid)) {
                return UsageError("choose one of --tcp, --serial, --hid");
            }
        } else if (opt == "--tcp" || opt == "--serial") {
            if (args.isEmpty()) {
                return UsageError(opt.toStdString() + " needs a value");
            }
            const QString value = args.takeFirst();
            if (opt == "--tcp") {
                if (!setOnly(CommType::Tcp) || !ParseHostPort(value, t)) {
                    return UsageError("--tcp HOST[:PORT], one transport only");
                }
            } else {
                if (!setOnly(CommType::Serial)) {
                    return UsageError("choose one of --tcp, --serial, --hid");
                }
                t.SerialDevices << value;
            }
        } else {
            return UsageError("unknown option " + opt.toStdString());
        }
    }
    if (args.isEmpty()) {
        return UsageError("no command");
    }
    const QString cmd = args.takeFirst();
    if (cmd == "list") {
        return args.isEmpty() ? CmdList(t) : UsageError("list takes no arguments");
    }
    if (cmd == "read") {
        return CmdRead(t, args);
    }
    if (cmd == "get") {
        return CmdGet(t, args);
    }
    if (cmd == "set") {
        return CmdSet(t, args);
    }
    if (cmd == "recall") {
        return CmdRecall(t, args);
    }
    if (cmd == "store") {
        return CmdStore(t, args);
    }
    if (cmd == "save") {
        return CmdSave(t, args);
    }
    if (cmd == "load") {
        return CmdLoad(t, args);
    }
    if (cmd == "file") {
        return CmdFileShow(args);
    }
    if (cmd == "curve") {
        return CmdCurve(args);
    }
    if (cmd == "flash") {
        return CmdFlash(t, args);
    }
    return UsageError("unknown command " + cmd.toStdString());
}
