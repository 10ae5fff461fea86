// dq5ctl eq import/export: parametric filter text onto a channel and back, on the
// processor, a state JSON file or a parameter/EQ file.
#include "tools/dq5ctl/ctl_commands.h"

#include "sonavel/eq/filter_mapping.h"
#include "sonavel/files/file_format.h"
#include "sonavel/files/param_files.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/ui/filter_text_messages.h"
#include "tools/dq5ctl/ctl_io.h"
#include "tools/dq5ctl/ctl_session.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

namespace dq5::ctl {

namespace {

using Row = std::array<HighLowData, SlotRoom>;

// The parsed eq command line. Module stays -1 until ParseEqArgs accepts one, and Aux is only
// chosen by the user for the aux module. After parsing, at most one of Json and File is non-empty.
// When both are empty, the processor is the source or target.
struct EqArgs {
    bool Import = false;
    QString TextPath; // import: the filter text; export: the output ("-" standard output)
    int Module = -1;
    AuxBands Aux = AuxBands::Lower;
    bool KeepStrongest = false;
    bool DryRun = false;
    QString Json;
    QString File;
};

// Printed by UsageError whenever the subcommand or the number of positional arguments does not fit
// either form.
constexpr const char* EqUsage =
    "eq import FILE --module M [--aux music|mic] [--keep-strongest] [--dry-run] "
    "[--json F | --file F]; eq export --module M [--aux music|mic] [--json F | --file F] "
    "[FILE|-]";

// args[0] picks import or export, and the rest goes through QCommandLineParser. The checks run in
// this order: positional count, module range, aux value, aux only on the aux module, channel
// exists, export-only restrictions, json/file exclusivity, and import needing a real file. ExitOk
// means `a` is complete; any other value is the exit code to return.
int ParseEqArgs(const QStringList& args, EqArgs& a) {
    if (args.isEmpty() || (args[0] != "import" && args[0] != "export")) {
        return UsageError(EqUsage);
    }
    a.Import = args[0] == "import";
    QCommandLineParser p;
    p.addOption({"module", "module", "M"});
    // The default "music" means p.value("aux") is never empty. p.isSet at the aux-module check is
    // what tells an explicit --aux apart from this default.
    p.addOption({"aux", "music or mic", "BANDS", "music"});
    p.addOption({"keep-strongest", "keep the filters with the largest gain"});
    p.addOption({"dry-run", "only show the mapping"});
    p.addOption({"json", "state JSON file", "FILE"});
    p.addOption({"file", "parameter or EQ file", "FILE"});
    int code = ExitOk;
    // When ParseCommand stops the command, the code it set is returned unchanged. That code may be
    // ExitOk.
    if (!ParseCommand(p, "eq " + args[0], args.mid(1), code)) {
        return code;
    }
    const QStringList pos = p.positionalArguments();
    // Import needs exactly one positional argument; export takes zero or one. For example, "eq
    // export --module 3" gets TextPath "-".
    if (a.Import ? pos.size() != 1 : pos.size() > 1) {
        return UsageError(EqUsage);
    }
    a.TextPath = pos.isEmpty() ? QStringLiteral("-") : pos[0];
    // This accepts the whole range 0..ModuleCount-1. FilterChannelOf below narrows it to the
    // modules that have filter bands.
    if (!p.isSet("module") || !ParseInt(p.value("module"), 0, ModuleCount - 1, a.Module)) {
        return UsageError("eq: --module M is needed (0, 2-24)");
    }
    const QString aux = p.value("aux");
    if (aux != "music" && aux != "mic") {
        return UsageError("eq: --aux is music or mic");
    }
    // Only an explicit --aux is refused on other modules. The default music still reaches
    // FilterChannelOf as AuxBands::Lower.
    if (p.isSet("aux") && a.Module != AuxModule) {
        return UsageError("eq: --aux is for module 21 only");
    }
    a.Aux = aux == "mic" ? AuxBands::Upper : AuxBands::Lower;
    // A module in range but without filter bands is refused here, before any file or the processor
    // is touched.
    if (!FilterChannelOf(a.Module, a.Aux)) {
        return UsageError("eq: module " + std::to_string(a.Module) +
                          " has no bands for filter text (accepted: 0, 2-24)");
    }
    if (!a.Import && (p.isSet("keep-strongest") || p.isSet("dry-run"))) {
        return UsageError("eq export takes no --keep-strongest or --dry-run");
    }
    a.KeepStrongest = p.isSet("keep-strongest");
    a.DryRun = p.isSet("dry-run");
    a.Json = p.value("json");
    a.File = p.value("file");
    if (!a.Json.isEmpty() && !a.File.isEmpty()) {
        return UsageError("eq: --json or --file, not both");
    }
    // "-" stands for standard output only on export. An import given "-" literally is refused,
    // because the text is read with QFile from a path.
    if (a.Import && a.TextPath == "-") {
        return UsageError("eq import reads a FILE");
    }
    return ExitOk;
}

// --- State JSON ----------------------------------------------------------------------

int ReadJson(const QString& path, QJsonObject& doc) {
    // The whole file is read first. A JSON syntax error yields a non-object document, so the
    // isObject test also covers parse failures; the error detail is not reported.
    std::string bytes;
    if (const FileResult r = ReadBytes(path, bytes); !r.Ok()) {
        return FileFailure(path, r);
    }
    QJsonParseError error{};
    const QJsonDocument d = QJsonDocument::fromJson(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &error);
    if (!d.isObject() || !d.object().value("modules").isArray()) {
        return Fail(path.toStdString() + ": not the JSON of dq5ctl read", ExitFile);
    }
    doc = d.object();
    return ExitOk;
}

// Copies one module's values from the "modules" array into `row`. Slots past the array's length
// keep the row's earlier contents.
int JsonRow(const QString& path, const QJsonObject& doc, int module, Row& row) {
    const QJsonArray modules = doc.value("modules").toArray();
    // A module index past the end of "modules" gives an empty array, which then fails the
    // SlotCount check below.
    const QJsonArray values = modules.size() > module ? modules[module].toArray() : QJsonArray();
    if (values.size() < SlotCount[static_cast<std::size_t>(module)]) {
        return Fail(path.toStdString() + " has no values of module " + std::to_string(module),
                    ExitFile);
    }
    // At most SlotRoom values are copied, even if the array is longer. Each one must be a JSON
    // number.
    for (qsizetype s = 0; s < values.size() && s < SlotRoom; ++s) {
        if (!values[s].isDouble()) {
            return Fail(path.toStdString() + ": not the JSON of dq5ctl read", ExitFile);
        }
        row[static_cast<std::size_t>(s)] = values[s].toInt();
    }
    return ExitOk;
}

// --- Parameter and EQ files ------------------------------------------------------------

// The whole file checked as a load checks it, then every value it holds.
int ReadParamFile(const QString& path, int module, DecodedFile& d) {
    // KindOf answers from the file name alone; an unknown extension gives no kind.
    const auto kind = KindOf(path);
    if (!kind) {
        return UsageError("eq: the file name must end in .Nddt or .EQdt");
    }
    // A load writes modules 0-21 from a parameter file and 22-24 from an EQ file.
    const bool eqModule = module >= 22 && module <= 24;
    // The module group must match the file kind. For example, module 23 with a .Nddt file is
    // refused before the file is opened.
    if (eqModule != (*kind == FileKind::Eq)) {
        return UsageError(eqModule ? "eq: modules 22-24 are in .EQdt files"
                                   : "eq: modules 0-21 are in .Nddt files");
    }
    std::string bytes;
    // ReadCheckedFile reports its own failure, so only its code is passed on. Decoding then fills
    // `d` with every module row of the file.
    if (const int code = ReadCheckedFile(path, *kind, bytes); code != ExitOk) {
        return code;
    }
    if (const FileResult r = DecodeFileBytes(kind, bytes, d); !r.Ok()) {
        return FileFailure(path, r);
    }
    return ExitOk;
}

// --- The filter text ---------------------------------------------------------------------

// The text, read no further than a filter text can be long (a device or a huge
// file is refused without reading it all).
int ReadFilterTextFile(const QString& path, FilterText& text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return Fail("cannot open " + path.toStdString() + ": " + f.errorString().toStdString(),
                    ExitFile);
    }
    // Reading one byte past MaxFilterTextBytes means an over-long text reaches ParseFilterText
    // with more than the limit, rather than being cut to a length that looks valid.
    const QByteArray bytes = f.read(static_cast<qint64>(MaxFilterTextBytes) + 1);
    if (f.error() != QFileDevice::NoError) {
        return Fail("cannot read " + path.toStdString() + ": " + f.errorString().toStdString(),
                    ExitFile);
    }
    const FilterTextResult r = ParseFilterText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), text);
    if (!r.Ok()) {
        return Fail(path.toStdString() + ": " + DescribeFilterTextError(r), ExitFile);
    }
    // Lines the parser skipped are reported on standard output with the path as prefix. The import
    // still goes ahead with the remaining filters.
    for (const SkippedLine& s : text.Skipped) {
        std::printf("%s %s\n", qPrintable(path), DescribeSkippedLine(s).c_str());
    }
    return ExitOk;
}

// Names the target channel in output, for example "module 5" or "module 21 (mic bands)".
std::string ChannelName(const EqArgs& a) {
    std::string n = "module " + std::to_string(a.Module);
    if (a.Module == AuxModule) {
        n += a.Aux == AuxBands::Upper ? " (mic bands)" : " (music bands)";
    }
    return n;
}

// Maps and shows the mapping; ExitOk with `m` to apply, else the refusal.
int MapAndShow(const EqArgs& a, const FilterText& text, const Row& row, FilterMapping& m) {
    // `row` carries the channel's current values, so the mapping can list only the slots whose
    // values differ in m.Changes.
    m = MapFilterText(text, a.Module, a.Aux, row.data(), a.KeepStrongest);
    if (!m.Ok()) {
        std::string hint;
        // The hint depends on the refusal. Too many bands offers --keep-strongest with the room
        // available (m.Room). NotAChannel gets no hint. Other refusals are told that
        // --keep-strongest leaves them out when Room is 0, or keeps the first otherwise.
        if (m.Error == MappingError::TooManyBands) {
            hint = " (--keep-strongest keeps the " + std::to_string(m.Room) +
                   " with the largest gain)";
        } else if (m.Error != MappingError::NotAChannel) {
            hint = m.Room == 0 ? " (--keep-strongest leaves them out)"
                               : " (--keep-strongest keeps the first)";
        }
        // A refused mapping returns ExitFile before anything is written, whichever target was
        // chosen.
        return Fail(a.TextPath.toStdString() + ": " + DescribeMappingError(m) + hint +
                        "; nothing changed",
                    ExitFile);
    }
    std::printf("%s:\n", ChannelName(a).c_str());
    for (const MappedPoint& p : m.Points) {
        std::printf("  %s\n", DescribeMappedPoint(p).c_str());
    }
    for (const MappingNote& n : m.Notes) {
        std::printf("note: %s\n", DescribeMappingNote(n).c_str());
    }
    // m.MaxErrorDb is the largest dB gap the mapping computed between the text's filters and the
    // mapped bands. The rest of the line is fixed text.
    std::printf("largest difference from the text's filters: %.2f dB (463 points, 10 Hz to 24 "
                "kHz, second-order sections at 48 kHz)\n",
                m.MaxErrorDb);
    return ExitOk;
}

// `where` completes the message, for example "in state.json" or "on the processor". A dry run
// reports the same change count but says nothing was written.
void Done(const EqArgs& a, const FilterMapping& m, const char* where) {
    if (a.DryRun) {
        std::printf("dry run: %zu values would change; nothing written\n", m.Changes.size());
    } else {
        std::printf("%zu values of %s changed %s\n", m.Changes.size(), ChannelName(a).c_str(),
                    where);
    }
}

// Import into a state JSON file. The module's row is read, mapped, and written back into the same
// document, with only the changed slots replaced. Other modules and keys stay as read, and the
// whole document is rewritten compact with a trailing newline.
int ImportJson(const EqArgs& a, const FilterText& text) {
    QJsonObject doc;
    Row row{};
    if (int r = ReadJson(a.Json, doc); r != ExitOk) {
        return r;
    }
    if (int r = JsonRow(a.Json, doc, a.Module, row); r != ExitOk) {
        return r;
    }
    FilterMapping m;
    if (const int r = MapAndShow(a, text, row, m); r != ExitOk) {
        return r;
    }
    // Neither a dry run nor a mapping with no changes rewrites the file.
    if (!a.DryRun && !m.Changes.empty()) {
        QJsonArray modules = doc.value("modules").toArray();
        // modules[a.Module] exists here, because JsonRow already required the array to reach this
        // module.
        QJsonArray values = modules[a.Module].toArray();
        for (const SlotValue& v : m.Changes) {
            values[v.Slot] = v.Value;
        }
        modules[a.Module] = values;
        doc["modules"] = modules;
        if (const FileResult r =
                WriteBytes(a.Json, QJsonDocument(doc).toJson(QJsonDocument::Compact) + '\n');
            !r.Ok()) {
            return FileFailure(a.Json, r);
        }
    }
    Done(a, m, ("in " + a.Json.toStdString()).c_str());
    return ExitOk;
}

// Import into a parameter or EQ file. The mapping is applied to the decoded row, and the whole
// file is encoded again in the same kind and written back.
int ImportFile(const EqArgs& a, const FilterText& text) {
    DecodedFile d;
    if (const int r = ReadParamFile(a.File, a.Module, d); r != ExitOk) {
        return r;
    }
    FilterMapping m;
    if (const int r = MapAndShow(a, text, d.Values[static_cast<std::size_t>(a.Module)], m);
        r != ExitOk) {
        return r;
    }
    if (!a.DryRun && !m.Changes.empty()) {
        ApplyMapping(m, d.Values[static_cast<std::size_t>(a.Module)].data());
        LineBuffer scrambled;
        const std::string bytes = EncodeParamFile(d.Kind, d.Values, scrambled);
        if (const FileResult r = WriteParamFileBytes(a.File.toStdString(), bytes); !r.Ok()) {
            return FileFailure(a.File, r);
        }
    }
    Done(a, m, ("in " + a.File.toStdString()).c_str());
    return ExitOk;
}

// Import onto the processor. Only this module is connected. The mapping starts from the device row
// the session holds after Connect.
int ImportDevice(const TransportChoice& t, const EqArgs& a, const FilterText& text) {
    Session s(t);
    if (const int r = s.Connect(std::vector<int>{a.Module}); r != ExitOk) {
        return r;
    }
    Row row{};
    const HighLowData* device = s.S().Store().DeviceRow(a.Module);
    std::copy(device, device + SlotRoom, row.begin());
    FilterMapping m;
    if (const int r = MapAndShow(a, text, row, m); r != ExitOk) {
        // The session is left before the refusal is returned, so nothing is written on the
        // processor.
        s.Leave();
        return r;
    }
    if (!a.DryRun) {
        // WaitIdle is called before the first write and after each one, so every value is sent
        // only after the previous exchange has finished.
        if (const int r = s.WaitIdle("eq import"); r != ExitOk) {
            return r;
        }
        for (const SlotValue& v : m.Changes) {
            s.S().WriteDeviceValue(MakeAddr(a.Module, v.Slot), v.Value);
            if (const int r = s.WaitIdle("eq import"); r != ExitOk) {
                return r;
            }
        }
    }
    s.Leave();
    Done(a, m, "on the processor");
    return ExitOk;
}

// CheckWritable runs first, so an unusable output path fails before any file is read or the
// processor is contacted. The source is chosen in order: --json, then --file, then the processor.
int Export(const TransportChoice& t, const EqArgs& a) {
    if (const int r = CheckWritable(a.TextPath); r != ExitOk) {
        return r;
    }
    Row row{};
    if (!a.Json.isEmpty()) {
        QJsonObject doc;
        if (int r = ReadJson(a.Json, doc); r != ExitOk) {
            return r;
        }
        if (int r = JsonRow(a.Json, doc, a.Module, row); r != ExitOk) {
            return r;
        }
    } else if (!a.File.isEmpty()) {
        DecodedFile d;
        if (const int r = ReadParamFile(a.File, a.Module, d); r != ExitOk) {
            return r;
        }
        row = d.Values[static_cast<std::size_t>(a.Module)];
    } else {
        Session s(t);
        if (const int r = s.Connect(std::vector<int>{a.Module}); r != ExitOk) {
            return r;
        }
        const HighLowData* device = s.S().Store().DeviceRow(a.Module);
        std::copy(device, device + SlotRoom, row.begin());
        s.Leave();
    }
    // The text is built from the row alone and written to TextPath, where "-" means standard
    // output.
    const std::string text = ExportFilterText(a.Module, a.Aux, row.data());
    if (const FileResult r =
            WriteBytes(a.TextPath, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        !r.Ok()) {
        return FileFailure(a.TextPath, r);
    }
    return ExitOk;
}

} // namespace

// Export needs no filter text and goes straight to Export. Import reads and parses the text first,
// so a bad text fails before any JSON, file or processor is opened.
int CmdEq(const TransportChoice& t, const QStringList& args) {
    EqArgs a;
    if (const int r = ParseEqArgs(args, a); r != ExitOk) {
        return r;
    }
    if (!a.Import) {
        return Export(t, a);
    }
    FilterText text;
    if (const int r = ReadFilterTextFile(a.TextPath, text); r != ExitOk) {
        return r;
    }
    if (!a.Json.isEmpty()) {
        return ImportJson(a, text);
    }
    if (!a.File.isEmpty()) {
        return ImportFile(a, text);
    }
    return ImportDevice(t, a, text);
}

} // namespace dq5::ctl
