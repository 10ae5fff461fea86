// dq5ctl's file commands: file show and curve, on files alone without a processor.
#include "tools/dq5ctl/ctl_commands.h"

#include "sonavel/eq/eq_points.h"
#include "sonavel/files/file_format.h"
#include "sonavel/files/param_files.h"
#include "sonavel/model/tables.h"
#include "tools/dq5ctl/ctl_curve.h"
#include "tools/dq5ctl/ctl_io.h"
#include "tools/dq5ctl/ctl_json.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

namespace dq5::ctl {

namespace {

// A whole parameter or EQ file through the files library; a fault names the file.
FileResult DecodeFile(const QString& path, DecodedFile& out) {
    std::string bytes;
    if (FileResult r = ReadParamFileBytes(path.toStdString(), bytes); !r.Ok()) {
        return r;
    }
    // Only a decode failure gets Path set here. CmdFile can then call FileFailure(r) without a
    // path and still name the file; a read failure comes back as ReadParamFileBytes left it.
    FileResult r = DecodeFileBytes(KindOf(path), bytes, out);
    if (!r.Ok()) {
        r.Path = path.toStdString();
    }
    return r;
}

// One line per parameter line: "M/S VALUE" for the values a load writes; the
// lines a load skips (counted only in the checksum) are marked as such.
void PrintFileEntries(FileKind kind, const std::vector<FileEntry>& entries) {
    for (const FileEntry& e : entries) {
        if (EntryRole(kind, e) == FileLineRole::Data) {
            std::printf("%d/%d %d\n", ModuleOf(e.Address), SlotOf(e.Address), e.Value);
        } else if (InStore(e.Address)) {
            // e.Line is printed plus one, so the reported line numbers count from 1.
            std::printf("skipped (line %d): %d/%d %d\n", e.Line + 1, ModuleOf(e.Address),
                        SlotOf(e.Address), e.Value);
        } else {
            // An address outside the store has no module/slot form, so it is printed as the raw
            // number.
            std::printf("skipped (line %d): address %d value %d\n", e.Line + 1, e.Address, e.Value);
        }
    }
}

// Module rows from the JSON written by `read --json`.
int RowsFromJson(const QString& path, MirrorTable& rows, std::set<int>& present) {
    // `rows` must come in zeroed: slots and modules the JSON does not list keep whatever they
    // held. Only modules with at least one value are added to `present`.
    std::string bytes;
    if (const FileResult r = ReadBytes(path, bytes); !r.Ok()) {
        return FileFailure(path, r);
    }
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The modules array is taken before the isObject test; a non-object document gives an empty
    // array here. More modules than ModuleCount is refused.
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
        // A module given as an empty array does not count as present, so curve refuses to draw it
        // later.
        if (!row.isEmpty()) {
            present.insert(static_cast<int>(m));
        }
    }
    return ExitOk;
}

} // namespace

// Accepts exactly "show FILE" or "show FILE --json", with --json only in the third place.
int CmdFile(const TransportChoice& /*t*/, const QStringList& args) {
    if (args.size() < 2 || args[0] != "show" || args.size() > 3 ||
        (args.size() == 3 && args[2] != "--json")) {
        return UsageError("file show FILE [--json]");
    }
    DecodedFile d;
    if (const FileResult r = DecodeFile(args[1], d); !r.Ok()) {
        return FileFailure(r);
    }
    if (args.size() == 3) {
        // Only the decoded values are filled in for ToJson; the other fields are empty or null.
        // The result goes to "-", standard output.
        const QByteArray doc = ToJson({"", "", &d.Values, nullptr, nullptr});
        return WriteBytes("-", doc).Ok() ? ExitOk : ExitFile;
    }
    PrintFileEntries(d.Kind, d.Entries);
    return ExitOk;
}

int CmdCurve(const TransportChoice& /*t*/, const QStringList& args) {
    QCommandLineParser p;
    p.addOption({"file", "parameter or EQ file", "FILE"});
    p.addOption({"json", "JSON of dq5ctl read", "FILE"});
    p.addOption({"png", "picture to write", "OUT"});
    p.addOption({"aux", "music or mic", "BANDS", "music"});
    p.addOption({"module", "module 0..30", "M"});
    // The default "938x287" matches the QSize set below, so an omitted --size parses to the same
    // picture size.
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
    // --module is parsed only when given. Otherwise module stays -1, and the combined check below
    // refuses it.
    if (p.isSet("module") && !ParseInt(p.value("module"), 0, ModuleCount - 1, module)) {
        return UsageError("curve: --module is 0..30");
    }
    QSize size(938, 287);
    {
        const QStringList wh = p.value("size").split('x');
        int w = 0, h = 0;
        // The value must split into exactly two numbers, each 16..8192. For example, "800x300" is
        // accepted, while "800" gives one part and is refused.
        if (wh.size() != 2 || !ParseInt(wh[0], 16, 8192, w) || !ParseInt(wh[1], 16, 8192, h)) {
            return UsageError("curve: --size WxH, 16..8192 each");
        }
        size = QSize(w, h);
    }
    // Exactly one of --file and --json is required, and so is --module. `csv == !png.isEmpty()` is
    // true when both or neither of --csv and --png are given, and either case is refused.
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
    // A negative result means the module has no EQ curve. This is checked before presence, so such
    // a module gets a usage error even when the source lacks it.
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
    // The PNG is encoded into memory first. A failed encoding therefore writes nothing, and it is
    // reported as a write failure with EIO.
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

} // namespace dq5::ctl
