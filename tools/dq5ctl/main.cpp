// dq5ctl: everything the editor does with the processor, from a script.

#include "platform/hid_devices.h"
#include "platform/product_settings.h"
#include "sonavel/eq/eq_points.h"
#include "sonavel/files/file_format.h"
#include "sonavel/files/file_messages.h"
#include "sonavel/files/param_files.h"
#include "sonavel/link/link_lifecycle.h"
#include "sonavel/link/qt/serial_transport.h"
#include "sonavel/model/tables.h"
#include "tools/dq5ctl/ctl_curve.h"
#include "tools/dq5ctl/ctl_flash.h"
#include "tools/dq5ctl/ctl_json.h"
#include "tools/dq5ctl/ctl_session.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace dq5;
using namespace dq5::ctl;

namespace {

const char* const Help =
    "usage: dq5ctl [--tcp HOST[:PORT] | --network | --serial DEVICE | --hid] [-q] COMMAND ...\n"
    "\n"
    "Without a transport option the processor is searched like the editor does:\n"
    "USB HID, the serial ports, then TCP at the network address of the settings\n"
    "file ($XDG_CONFIG_HOME/DQ5/dq5.ini, else ~/.config/DQ5/dq5.ini: [network]\n"
    "host and port), or at 192.168.1.100:8899 when it sets none. --network goes\n"
    "to that address only; --tcp HOST without a port uses port 8899.\n"
    "\n"
    "commands:\n"
    "  list                          processors on USB HID and the serial ports present\n"
    "  read [--json FILE|-]          read everything; summary, or the state as JSON\n"
    "  get M/S ...                   read the named modules, print \"M/S VALUE\" per address\n"
    "                                (modules 0-29 with the per-module request; system\n"
    "                                slots 30/1-4, 30/20, 30/21, 30/24, 30/33, 30/34)\n"
    "  set M/S=VALUE ...             send values to device addresses, each acknowledged\n"
    "  recall a|b INDEX              recall a preset (0..15) and read it back\n"
    "  store a|b INDEX NAME          store the current settings as preset INDEX\n"
    "  save FILE                     read everything, save a .Nddt or .EQdt file\n"
    "  load FILE                     check a .Nddt or .EQdt file and write it:\n"
    "                                a parameter file loads modules 0-21 (its lines for\n"
    "                                22-26 are skipped), an EQ file loads 22-24; the write\n"
    "                                that follows sends modules 0-28 (EQ file: 22-24) from\n"
    "                                the processor's values read just before\n"
    "  file show FILE [--json]       decode a parameter or EQ file\n"
    "  curve (--file FILE | --json FILE) --module M [--aux music|mic]\n"
    "        (--csv | --png OUT [--size WxH])\n"
    "                                combined EQ response of a module\n"
    "  flash IMAGE.bin [--prepare] [--jump]\n"
    "                                firmware update over USB HID\n"
    "\n"
    "options:\n"
    "  -q, --quiet                   no confirmation line after set, recall and store\n"
    "  -h, --help                    this help\n"
    "  --version                     the program's version\n"
    "\n"
    "exit status: 0 success, 1 usage, 2 no processor / wrong model / link lost /\n"
    "transfer given up / incomplete read, 3 file missing, format error, corrupted,\n"
    "not writable, or nothing to draw\n";

int UsageError(const std::string& why) {
    std::fprintf(stderr, "dq5ctl: %s\ntry 'dq5ctl --help'\n", why.c_str());
    return ExitUsage;
}

int Fail(const std::string& why, int code) {
    std::fprintf(stderr, "dq5ctl: %s\n", why.c_str());
    return code;
}

// A file fault for `path`, when the result does not name its file itself.
int FileFailure(const QString& path, FileResult r) {
    if (r.Path.empty()) {
        r.Path = path.toStdString();
    }
    std::fprintf(stderr, "dq5ctl: %s\n", DescribeFileError(r).c_str());
    return ExitFile;
}

// `path` can be written (or created): checked before any long work, worded as a
// failed write would be.
int CheckWritable(const QString& path) {
    if (path == "-") {
        return ExitOk;
    }
    const QFileInfo fi(path);
    const std::string f = path.toStdString();
    if (fi.isDir()) {
        return FileFailure(path, {FileError::IsDirectory, -1, f, EISDIR});
    }
    if (fi.exists()) {
        return fi.isWritable() ? ExitOk
                               : FileFailure(path, {FileError::WriteFailed, -1, f, EACCES});
    }
    const QFileInfo dir(fi.absolutePath());
    if (!dir.isDir()) {
        return FileFailure(path, {FileError::WriteFailed, -1, f, ENOENT});
    }
    if (!dir.isWritable()) {
        return FileFailure(path, {FileError::WriteFailed, -1, f, EACCES});
    }
    return ExitOk;
}

// A file fault with the file's name and the reason.
int FileFailure(const FileResult& r) {
    std::fprintf(stderr, "dq5ctl: %s\n", DescribeFileError(r).c_str());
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

// Parses a command's own options; false with a usage error in `code`.
bool ParseCommand(QCommandLineParser& p, const QString& cmd, const QStringList& args, int& code) {
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!p.parse(QStringList{cmd} + args)) {
        code = UsageError(cmd.toStdString() + ": " + p.errorText().toStdString());
        return false;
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

// The whole file, through the files library (its errors name the file and the reason).
FileResult ReadBytes(const QString& path, std::string& bytes) {
    return ReadParamFileBytes(path.toStdString(), bytes);
}

// Standard output for "-"; otherwise the files library's safe write (a temporary
// file renamed over the target only once complete).
FileResult WriteBytes(const QString& path, const QByteArray& bytes) {
    if (path == "-") {
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        return std::fflush(stdout) == 0 ? FileResult{}
                                        : FileResult{FileError::WriteFailed, -1, "-", EIO};
    }
    return WriteParamFileBytes(
        path.toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Decodes a whole parameter or EQ file: every line, every module it holds.
struct DecodedFile {
    FileKind Kind = FileKind::Param;
    std::vector<FileEntry> Entries;
    MirrorTable Values{};
    std::set<int> Modules; // modules with at least one line
};

FileResult DecodeFile(const QString& path, DecodedFile& out) {
    const auto kind = KindOf(path);
    std::string bytes;
    if (FileResult r = ReadParamFileBytes(path.toStdString(), bytes); !r.Ok()) {
        return r;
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
        r.Path = path.toStdString();
        return r;
    }
    for (const FileEntry& e : out.Entries) {
        if (InStore(e.Address)) {
            out.Values[static_cast<std::size_t>(ModuleOf(e.Address))]
                      [static_cast<std::size_t>(SlotOf(e.Address))] = e.Value;
            out.Modules.insert(ModuleOf(e.Address));
        }
    }
    return r;
}

std::string CountNames(const PresetNames& list) {
    int n = 0;
    for (const auto& s : list) {
        n += s.empty() ? 0 : 1;
    }
    return std::to_string(n);
}

// System slots and the read step that returns each.
int SystemStepOf(int slot) {
    switch (slot) {
    case 1:
        return 31;
    case 2:
        return 32;
    case 3:
        return 33;
    case 4:
        return 34;
    case 21:
        return 36;
    case 33:
        return 38;
    case 34:
        return 39;
    case 20:
        return 40;
    case 24:
        return 41;
    default:
        return -1;
    }
}

// The device number and the system password come as second frames after the
// replies of steps 41 and 35: wait a little for them, then ask once more.
int CompleteRead(Session& s) {
    const ProcessorData& d = s.S().Data();
    const auto whole = [&] { return !d.DeviceNumber.empty() && !d.SysPassword.empty(); };
    if (RunUntil(whole, 500)) {
        return ExitOk;
    }
    std::vector<int> again;
    if (d.SysPassword.empty()) {
        again.push_back(35);
    }
    if (d.DeviceNumber.empty()) {
        again.push_back(41);
    }
    const int mark = s.TransfersDone();
    if (!s.S().ReadSteps(again)) {
        return Fail("read: incomplete: the link is no longer online", ExitLink);
    }
    if (const int r = s.WaitTransfer(mark, "read"); r != ExitOk) {
        return r;
    }
    if (!RunUntil(whole, 1000)) {
        return Fail(std::string("read: incomplete: the ") +
                        (d.DeviceNumber.empty() ? "device number" : "system password") +
                        " did not arrive",
                    ExitLink);
    }
    return ExitOk;
}

int CmdList(const TransportChoice& t, const QStringList& args) {
    if (!args.isEmpty()) {
        return UsageError("list takes no arguments");
    }
    if (!t.Only || t.Only == CommType::Hid) {
        for (const HidDeviceInfo& d : EnumerateVendorHid()) {
            const bool dq5 = d.VendorId == Dq5VendorId && d.ProductId == Dq5ProductId;
            char ids[32];
            std::snprintf(ids, sizeof ids, "VID=%.4x PID=%.4x", d.VendorId, d.ProductId);
            std::printf("hid %s %s %s%s%s\n", d.Path.c_str(), d.ProductName.c_str(), ids,
                        d.SerialNumber.empty() ? "" : (" serial " + d.SerialNumber).c_str(),
                        dq5 ? "" : " (not a DQ5)");
        }
    }
    if (!t.Only || t.Only == CommType::Serial) {
        for (const QString& p : SerialTransport::PortList(t.SerialDevices)) {
            std::printf("serial %s\n", qPrintable(p));
        }
    }
    if (!t.Only || t.Only == CommType::Tcp) {
        std::printf("tcp %s\n", AddressText({t.TcpHost.toStdString(), t.TcpPort}).c_str());
        if (!t.TcpNote.empty()) {
            std::fprintf(stderr, "dq5ctl: %s\n", t.TcpNote.c_str());
        }
    }
    return ExitOk;
}

int CmdRead(const TransportChoice& t, const QStringList& args) {
    QCommandLineParser p;
    p.addOption({"json", "state as JSON", "FILE"});
    int code = ExitOk;
    if (!ParseCommand(p, "read", args, code)) {
        return code;
    }
    if (!p.positionalArguments().isEmpty()) {
        return UsageError("read takes only --json FILE|-");
    }
    const QString json = p.value("json");
    if (p.isSet("json") && json.isEmpty()) {
        return UsageError("read: --json needs FILE or -");
    }
    if (const int r = CheckWritable(json.isEmpty() ? "-" : json); r != ExitOk) {
        return r;
    }
    Session s(t);
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    if (const int r = CompleteRead(s); r != ExitOk) {
        s.Leave();
        return r;
    }
    const ProcessorData& d = s.S().Data();
    const std::string summary = std::string(ModelString) + " device " + d.DeviceNumber +
                                ": modules 0-25 and system values read, " +
                                CountNames(d.PresetNamesA) + " names in list A, " +
                                CountNames(d.PresetNamesB) + " in list B\n";
    std::fputs(summary.c_str(), json == "-" ? stderr : stdout);
    s.Leave();
    if (!json.isEmpty()) {
        const QByteArray doc =
            ToJson({std::string(ModelString), d.DeviceNumber, &s.S().Store().DeviceMirror(),
                    &d.PresetNamesA, &d.PresetNamesB});
        if (const FileResult r = WriteBytes(json, doc); !r.Ok()) {
            return FileFailure(json, r);
        }
    }
    return ExitOk;
}

int CmdGet(const TransportChoice& t, const QStringList& args) {
    std::vector<ModuleAddr> addrs;
    std::set<int> steps;
    for (const QString& a : args) {
        ModuleAddr addr = 0;
        if (!ParseAddress(a, addr)) {
            return UsageError("not an address M/S (module 0..30, slot 0..164): " + a.toStdString());
        }
        const int m = ModuleOf(addr);
        const int slot = SlotOf(addr);
        if (m < 30) {
            const int n = SlotCount[static_cast<std::size_t>(m)];
            if (slot >= n) {
                return Fail(a.toStdString() + ": module " + std::to_string(m) + " has " +
                                std::to_string(n) + " slots",
                            ExitUsage);
            }
            steps.insert(m);
        } else {
            const int step = SystemStepOf(slot);
            if (step < 0) {
                return Fail(a.toStdString() + ": no request of the processor returns this slot",
                            ExitUsage);
            }
            steps.insert(step);
        }
        addrs.push_back(addr);
    }
    if (addrs.empty()) {
        return UsageError("get needs at least one address");
    }
    Session s(t);
    if (const int r = s.Connect(std::vector<int>(steps.begin(), steps.end())); r != ExitOk) {
        return r;
    }
    s.Leave();
    for (ModuleAddr a : addrs) {
        std::printf("%d/%d %d\n", ModuleOf(a), SlotOf(a), s.S().Store().DeviceValue(a));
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
        // Preset and link commands have commands of their own.
        for (ModuleAddr cmd : {PresetSaveNameA, PresetRecallA, PresetSaveNameB, PresetRecallB,
                               IdentityAddr, IdentityEchoAddr, LeaveAddr}) {
            if (addr == cmd) {
                return UsageError(a.left(eq).toStdString() +
                                  " is a command of the processor: use recall or store");
            }
        }
        values.emplace_back(addr, v);
    }
    if (values.empty()) {
        return UsageError("set needs at least one M/S=VALUE");
    }
    Session s(t);
    if (const int r = s.Connect(std::vector<int>{}); r != ExitOk) {
        return r;
    }
    if (const int r = s.WaitIdle("set"); r != ExitOk) {
        return r;
    }
    for (const auto& [addr, v] : values) {
        s.S().WriteDeviceValue(addr, v);
        if (const int r = s.WaitIdle("set"); r != ExitOk) {
            return r;
        }
        if (!t.Quiet) {
            std::printf("set %d/%d = %d\n", ModuleOf(addr), SlotOf(addr), v);
        }
    }
    s.Leave();
    return ExitOk;
}

// "a|b INDEX" at the start of `args`.
int PresetArgs(const QStringList& args, PresetList& list, int& index) {
    const QString& which = args[0];
    if (which == "a" || which == "A") {
        list = PresetList::A;
    } else if (which == "b" || which == "B") {
        list = PresetList::B;
    } else {
        return UsageError("preset list is a or b");
    }
    if (!ParseInt(args[1], 0, 15, index)) {
        return UsageError("preset index is 0..15");
    }
    return ExitOk;
}

int CmdRecall(const TransportChoice& t, const QStringList& args) {
    PresetList list = PresetList::A;
    int index = 0;
    if (args.size() != 2) {
        return UsageError("recall a|b INDEX");
    }
    if (const int r = PresetArgs(args, list, index); r != ExitOk) {
        return r;
    }
    Session s(t);
    if (const int r = s.Connect(std::vector<int>{}); r != ExitOk) {
        return r;
    }
    if (const int r = s.WaitIdle("recall"); r != ExitOk) {
        return r;
    }
    // Acknowledged -> read back (everything for list A, 22-24 for list B) -> online.
    const int mark = s.TransfersDone();
    s.S().RecallPreset(list, index);
    const int r = s.WaitTransfer(mark, "recall");
    if (r == ExitOk && !t.Quiet) {
        std::printf("recalled preset %s %d\n", list == PresetList::A ? "a" : "b", index);
    }
    s.Leave();
    return r;
}

int CmdStore(const TransportChoice& t, const QStringList& args) {
    PresetList list = PresetList::A;
    int index = 0;
    if (args.size() != 3) {
        return UsageError("store a|b INDEX NAME");
    }
    if (const int r = PresetArgs(args, list, index); r != ExitOk) {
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
    if (const int r = s.Connect(std::vector<int>{}); r != ExitOk) {
        return r;
    }
    if (const int r = s.WaitIdle("store"); r != ExitOk) {
        return r;
    }
    if (!s.S().StorePreset(list, index, name.toStdString())) {
        return Fail("store: the link is not online", ExitLink);
    }
    const int r = s.WaitMessage(MessageId::PresetSaved, "store");
    if (r == ExitOk && !t.Quiet) {
        std::printf("stored preset %s %d \"%s\"\n", list == PresetList::A ? "a" : "b", index,
                    qPrintable(name));
    }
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
    if (const int r = CheckWritable(args[0]); r != ExitOk) {
        return r;
    }
    Session s(t);
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    s.Leave();
    LineBuffer scrambled;
    const std::string bytes = EncodeParamFile(*kind, s.S().Store().DeviceMirror(), scrambled);
    if (const FileResult r = WriteParamFileBytes(args[0].toStdString(), bytes); !r.Ok()) {
        return FileFailure(args[0], r);
    }
    return ExitOk;
}

int CmdLoad(const TransportChoice& t, const QStringList& args) {
    if (args.size() != 1) {
        return UsageError("load FILE");
    }
    const QString& path = args[0];
    const auto kind = KindOf(path);
    if (!kind) {
        return UsageError("the file name must end in .Nddt or .EQdt");
    }
    std::string bytes;
    if (const FileResult r = ReadBytes(path, bytes); !r.Ok()) {
        return FileFailure(path, r);
    }
    {
        // Check the whole file before touching the processor.
        ParameterStore scratch;
        LineBuffer lines;
        if (const FileResult r = LoadFileBytes(*kind, bytes, lines, scratch); !r.Ok()) {
            return FileFailure(path, r);
        }
    }
    // The write sends modules 0-28: 22-28 come from the processor's own values.
    std::vector<int> plan;
    if (*kind == FileKind::Param) {
        for (int m = 22; m <= 28; ++m) {
            plan.push_back(m);
        }
    }
    Session s(t);
    if (const int r = s.Connect(plan); r != ExitOk) {
        return r;
    }
    if (const int r = s.WaitIdle("load"); r != ExitOk) {
        return r;
    }
    const int mark = s.TransfersDone();
    LineBuffer lines;
    if (const FileResult r = s.S().LoadFile(*kind, path.toStdString(), lines); !r.Ok()) {
        return FileFailure(path, r);
    }
    const int r = s.WaitTransfer(mark, "write");
    if (r == ExitOk && !t.Quiet) {
        std::printf("loaded %s: %s\n", qPrintable(path),
                    *kind == FileKind::Param ? "modules 0-21 from the file, 0-28 written"
                                             : "modules 22-24 from the file and written");
    }
    s.Leave();
    return r;
}

// One line per parameter line: "M/S VALUE" for the values a load writes; the
// lines a load skips (counted only in the checksum) are marked as such.
void PrintFileEntries(FileKind kind, const std::vector<FileEntry>& entries) {
    for (const FileEntry& e : entries) {
        if (EntryRole(kind, e) == FileLineRole::Data) {
            std::printf("%d/%d %d\n", ModuleOf(e.Address), SlotOf(e.Address), e.Value);
        } else if (InStore(e.Address)) {
            std::printf("skipped (line %d): %d/%d %d\n", e.Line + 1, ModuleOf(e.Address),
                        SlotOf(e.Address), e.Value);
        } else {
            std::printf("skipped (line %d): address %d value %d\n", e.Line + 1, e.Address, e.Value);
        }
    }
}

int CmdFileShow(const QStringList& args) {
    if (args.size() < 2 || args[0] != "show" || args.size() > 3 ||
        (args.size() == 3 && args[2] != "--json")) {
        return UsageError("file show FILE [--json]");
    }
    DecodedFile d;
    if (const FileResult r = DecodeFile(args[1], d); !r.Ok()) {
        return FileFailure(r);
    }
    if (args.size() == 3) {
        const QByteArray doc = ToJson({"", "", &d.Values, nullptr, nullptr});
        return WriteBytes("-", doc).Ok() ? ExitOk : ExitFile;
    }
    PrintFileEntries(d.Kind, d.Entries);
    return ExitOk;
}

// Module rows from the JSON written by `read --json`.
int RowsFromJson(const QString& path, MirrorTable& rows, std::set<int>& present) {
    std::string bytes;
    if (const FileResult r = ReadBytes(path, bytes); !r.Ok()) {
        return FileFailure(path, r);
    }
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QJsonArray modules = doc.object().value("modules").toArray();
    if (!doc.isObject() || modules.size() > ModuleCount) {
        return Fail(path.toStdString() + ": not the JSON of dq5ctl read", ExitFile);
    }
    for (qsizetype m = 0; m < modules.size(); ++m) {
        const QJsonArray row = modules[m].toArray();
        if (row.size() > SlotRoom) {
            return Fail(path.toStdString() + ": not the JSON of dq5ctl read", ExitFile);
        }
        for (qsizetype s = 0; s < row.size(); ++s) {
            if (!row[s].isDouble()) {
                return Fail(path.toStdString() + ": not the JSON of dq5ctl read", ExitFile);
            }
            rows[static_cast<std::size_t>(m)][static_cast<std::size_t>(s)] = row[s].toInt();
        }
        if (!row.isEmpty()) {
            present.insert(static_cast<int>(m));
        }
    }
    return ExitOk;
}

int CmdCurve(const QStringList& args) {
    QCommandLineParser p;
    p.addOption({"file", "parameter or EQ file", "FILE"});
    p.addOption({"json", "JSON of dq5ctl read", "FILE"});
    p.addOption({"png", "picture to write", "OUT"});
    p.addOption({"aux", "music or mic", "BANDS", "music"});
    p.addOption({"module", "module 0..30", "M"});
    p.addOption({"size", "picture size", "WxH", "938x287"});
    p.addOption({"csv", "the curve as CSV"});
    int code = ExitOk;
    if (!ParseCommand(p, "curve", args, code)) {
        return code;
    }
    if (!p.positionalArguments().isEmpty()) {
        return UsageError("curve: unexpected " + p.positionalArguments().front().toStdString());
    }
    const QString file = p.value("file");
    const QString json = p.value("json");
    const QString png = p.value("png");
    const QString aux = p.value("aux");
    const bool csv = p.isSet("csv");
    int module = -1;
    if (p.isSet("module") && !ParseInt(p.value("module"), 0, ModuleCount - 1, module)) {
        return UsageError("curve: --module is 0..30");
    }
    QSize size(938, 287);
    {
        const QStringList wh = p.value("size").split('x');
        int w = 0, h = 0;
        if (wh.size() != 2 || !ParseInt(wh[0], 16, 8192, w) || !ParseInt(wh[1], 16, 8192, h)) {
            return UsageError("curve: --size WxH, 16..8192 each");
        }
        size = QSize(w, h);
    }
    if (file.isEmpty() == json.isEmpty() || module < 0 || csv == !png.isEmpty() ||
        (aux != "music" && aux != "mic")) {
        return UsageError(
            "curve (--file FILE | --json FILE) --module M [--aux music|mic] (--csv | --png OUT)");
    }
    MirrorTable rows{};
    std::set<int> present;
    if (!file.isEmpty()) {
        DecodedFile d;
        if (const FileResult r = DecodeFile(file, d); !r.Ok()) {
            return FileFailure(file, r);
        }
        rows = d.Values;
        present = d.Modules;
    } else if (const int r = RowsFromJson(json, rows, present); r != ExitOk) {
        return r;
    }
    EqCurve curve{};
    const int last = ChannelCurve(module, rows[static_cast<std::size_t>(module)].data(), curve,
                                  aux == "mic" ? AuxBands::Upper : AuxBands::Lower);
    if (last < 0) {
        return UsageError("module " + std::to_string(module) + " has no EQ curve");
    }
    if (present.count(module) == 0) {
        return Fail((file.isEmpty() ? json : file).toStdString() + " has no values of module " +
                        std::to_string(module) + ": nothing to draw",
                    ExitFile);
    }
    if (csv) {
        std::fputs(CurveCsv(curve).c_str(), stdout);
        return ExitOk;
    }
    const QImage img = CurveImage(curve, size);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !img.save(&buffer, "PNG")) {
        return FileFailure(png, {FileError::WriteFailed, -1, {}, EIO});
    }
    if (const FileResult r = WriteBytes(png, encoded); !r.Ok()) {
        return FileFailure(png, r);
    }
    return ExitOk;
}

// Qt's own warnings (socket states and the like) are not for the user of a tool.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "dq5ctl: %s\n", qPrintable(msg));
    }
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietQt);
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({"h", "help"}, "this help");
    const QCommandLineOption tcp("tcp", "processor at HOST[:PORT]", "HOST[:PORT]");
    const QCommandLineOption serial("serial", "processor on a serial DEVICE", "DEVICE");
    const QCommandLineOption network("network", "processor at the network address of the settings");
    const QCommandLineOption hid("hid", "processor on USB HID");
    const QCommandLineOption quiet({"q", "quiet"}, "no confirmation lines");
    const QCommandLineOption version("version", "the program's version");
    parser.addOptions({help, tcp, network, serial, hid, quiet, version});
    if (!parser.parse(app.arguments())) {
        return UsageError(parser.errorText().toStdString());
    }
    if (parser.isSet(help)) {
        std::fputs(Help, stdout);
        return ExitOk;
    }
    if (parser.isSet(version)) {
        std::puts("dq5ctl " DQ5_VERSION);
        return ExitOk;
    }
    TransportChoice t;
    t.Quiet = parser.isSet(quiet);
    const int chosen = (parser.isSet(tcp) ? 1 : 0) + (parser.isSet(network) ? 1 : 0) +
                       (parser.isSet(serial) ? 1 : 0) + (parser.isSet(hid) ? 1 : 0);
    if (chosen > 1 || parser.values(tcp).size() > 1) {
        return UsageError("choose one of --tcp, --network, --serial, --hid");
    }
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
    const QString cmd = args.takeFirst();
    if (cmd == "set" || cmd == "recall" || cmd == "store") {
        // -q may also follow the command.
        const auto before = args.size();
        args.removeAll("-q");
        args.removeAll("--quiet");
        t.Quiet = t.Quiet || args.size() != before;
    }
    if (cmd == "list") {
        return CmdList(t, args);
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
