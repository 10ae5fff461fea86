// dq5ctl's link commands: list, read, get, set, recall, store, save and load.
#include "tools/dq5ctl/ctl_commands.h"

#include "platform/hid_devices.h"
#include "sonavel/files/file_format.h"
#include "sonavel/files/param_files.h"
#include "sonavel/link/frame.h"
#include "sonavel/link/link_state.h"
#include "sonavel/link/qt/serial_transport.h"
#include "sonavel/link/receive_parser.h"
#include "sonavel/link/transfer_plan.h"
#include "sonavel/model/tables.h"
#include "tools/dq5ctl/ctl_io.h"
#include "tools/dq5ctl/ctl_json.h"
#include "tools/dq5ctl/ctl_session.h"

#include <QCommandLineParser>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace dq5::ctl {

namespace {

// Counts the entries that are not empty, as text for the read summary. Nothing is trimmed here, so
// a name made only of spaces still counts.
std::string CountNames(const PresetNames& list) {
    int n = 0;
    for (const auto& s : list) {
        n += s.empty() ? 0 : 1;
    }
    return std::to_string(n);
}

// The device number and the system password come as second frames after the
// replies of steps 41 and 35: wait a little for them, then ask once more.
int CompleteRead(Session& s) {
    const ProcessorData& d = s.S().Data();
    // The read is whole only when both second-frame values are present; either still empty means
    // waiting or asking again.
    const auto whole = [&] { return !d.DeviceNumber.empty() && !d.SysPassword.empty(); };
    // A first short wait of 500 ms covers the usual case where the second frames are already on
    // their way.
    if (RunUntil(whole, 500)) {
        return ExitOk;
    }
    // Only the steps whose value is still missing are requested again, so one or two steps are
    // sent, never the whole read.
    std::vector<int> again;
    if (d.SysPassword.empty()) {
        again.push_back(35);
    }
    if (d.DeviceNumber.empty()) {
        again.push_back(41);
    }
    // The mark is taken before the request, so WaitTransfer waits for the transfer this ReadSteps
    // starts and not for an earlier one.
    const int mark = s.TransfersDone();
    if (!s.S().ReadSteps(again)) {
        return Fail("read: incomplete: the link is no longer online", ExitLink);
    }
    if (const int r = s.WaitTransfer(mark, "read"); r != ExitOk) {
        return r;
    }
    // Even after the repeated transfer ends, the second frames still need time, so a further
    // second is allowed. When both are missing, the message names the device number.
    if (!RunUntil(whole, 1000)) {
        return Fail(std::string("read: incomplete: the ") +
                        (d.DeviceNumber.empty() ? "device number" : "system password") +
                        " did not arrive",
                    ExitLink);
    }
    return ExitOk;
}

// "a|b INDEX" at the start of `args`.
int PresetArgs(const QStringList& args, PresetList& list, int& index) {
    // Callers check the argument count first (recall needs 2, store needs 3), so args[0] and
    // args[1] exist here. Either case of the list letter is accepted.
    const QString& which = args[0];
    if (which == "a" || which == "A") {
        list = PresetList::A;
    } else if (which == "b" || which == "B") {
        list = PresetList::B;
    } else {
        return UsageError("preset list is a or b");
    }
    // The index range 0..15 matches the 16 names that each preset list holds.
    if (!ParseInt(args[1], 0, 15, index)) {
        return UsageError("preset index is 0..15");
    }
    return ExitOk;
}

} // namespace

// Opens no session and sends nothing. Each transport's section runs when no transport was forced
// or when that transport was forced.
int CmdList(const TransportChoice& t, const QStringList& args) {
    if (!args.isEmpty()) {
        return UsageError("list takes no arguments");
    }
    if (!t.Only || t.Only == CommType::Hid) {
        // Every vendor HID device is listed, and devices whose IDs differ from the DQ5's are
        // marked. %.4x pads each ID to four hex digits, so 0x4d8 prints as "04d8".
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
        // One line for each port that SerialTransport::PortList returns for the given --serial
        // devices.
        for (const QString& p : SerialTransport::PortList(t.SerialDevices)) {
            std::printf("serial %s\n", qPrintable(p));
        }
    }
    if (!t.Only || t.Only == CommType::Tcp) {
        // The TCP line shows only the configured address; nothing is probed. The note about where
        // the address came from goes to stderr.
        std::printf("tcp %s\n", AddressText({t.TcpHost.toStdString(), t.TcpPort}).c_str());
        if (!t.TcpNote.empty()) {
            std::fprintf(stderr, "dq5ctl: %s\n", t.TcpNote.c_str());
        }
    }
    return ExitOk;
}

// The output path is checked before the link starts, so a bad --json path fails at once instead of
// after a full read.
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
    // Giving --json with an empty value is a usage error. Leaving --json out means no JSON is
    // written.
    if (p.isSet("json") && json.isEmpty()) {
        return UsageError("read: --json needs FILE or -");
    }
    // Without --json the check is made on "-", which CheckWritable always accepts.
    if (const int r = CheckWritable(json.isEmpty() ? "-" : json); r != ExitOk) {
        return r;
    }
    Session s(t);
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    // A failed completion still calls Leave, so the processor gets the leaving notice before the
    // exit.
    if (const int r = CompleteRead(s); r != ExitOk) {
        s.Leave();
        return r;
    }
    const ProcessorData& d = s.S().Data();
    const std::string summary = std::string(ModelString) + " device " + d.DeviceNumber +
                                ": modules 0-25 and system values read, " +
                                CountNames(d.PresetNamesA) + " names in list A, " +
                                CountNames(d.PresetNamesB) + " in list B\n";
    // When the JSON goes to standard output, the summary goes to stderr, so standard output holds
    // only the JSON document.
    std::fputs(summary.c_str(), json == "-" ? stderr : stdout);
    // The link is closed before the file is written; the JSON is built from values already in the
    // session's store and data.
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
    // All addresses are checked before connecting, and each is turned into the request step that
    // returns it. Modules below 30 use the step with the same number, and module 30 uses
    // SystemValueStep. The set removes duplicates, so "3/0 3/5" asks for step 3 once.
    for (const QString& a : args) {
        ModuleAddr addr = 0;
        if (!ParseAddress(a, addr)) {
            return UsageError("not an address M/S (module 0..30, slot 0..164): " + a.toStdString());
        }
        const int m = ModuleOf(addr);
        const int slot = SlotOf(addr);
        // Module 30 is not checked against SlotCount; for it only ParseAddress's range 0..164 and
        // the existence of a step apply.
        if (m < 30) {
            // For example, a module with 10 slots refuses slot 10 and higher.
            const int n = SlotCount[static_cast<std::size_t>(m)];
            if (slot >= n) {
                return Fail(a.toStdString() + ": module " + std::to_string(m) + " has " +
                                std::to_string(n) + " slots",
                            ExitUsage);
            }
            steps.insert(m);
        } else {
            const int step = SystemValueStep(slot);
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
    // Connect reads only these steps, in ascending order because they come from the set.
    if (const int r = s.Connect(std::vector<int>(steps.begin(), steps.end())); r != ExitOk) {
        return r;
    }
    // The link is closed first; the printed values come from the store's device values that the
    // read filled in.
    s.Leave();
    for (ModuleAddr a : addrs) {
        // Values print in the order the arguments were given, and a repeated address is printed
        // again.
        std::printf("%d/%d %d\n", ModuleOf(a), SlotOf(a), s.S().Store().DeviceValue(a));
    }
    return ExitOk;
}

int CmdSet(const TransportChoice& t, const QStringList& args) {
    // Every argument is parsed before connecting, so one bad argument means nothing is sent to the
    // processor.
    std::vector<std::pair<ModuleAddr, int>> values;
    for (const QString& a : args) {
        const auto eq = a.indexOf('=');
        ModuleAddr addr = 0;
        int v = 0;
        // The text is split at the first '=': "2/7=300" gives address 2/7 and value 300. Values
        // must be in 0..65535.
        if (eq < 0 || !ParseAddress(a.left(eq), addr) || !ParseInt(a.mid(eq + 1), 0, 65535, v)) {
            return UsageError("not M/S=VALUE (value 0..65535): " + a.toStdString());
        }
        // Preset and link commands have commands of their own.
        for (ModuleAddr cmd : {PresetSaveNameA, PresetRecallA, PresetSaveNameB, PresetRecallB,
                               IdentityAddr, IdentityEchoAddr, LeaveAddr}) {
            // The whole address must match for the argument to be refused.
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
    // An empty plan reads nothing but the identity, so set starts writing quickly.
    if (const int r = s.Connect(std::vector<int>{}); r != ExitOk) {
        return r;
    }
    // The connect exchange must be fully answered before the first write is queued.
    if (const int r = s.WaitIdle("set"); r != ExitOk) {
        return r;
    }
    for (const auto& [addr, v] : values) {
        // Each value is written and then waited on by itself. A failure returns at that value,
        // after the earlier values were already sent.
        s.S().WriteDeviceValue(addr, v);
        if (const int r = s.WaitIdle("set"); r != ExitOk) {
            return r;
        }
        // -q turns off only the confirmation lines; failures are still reported on stderr.
        if (!t.Quiet) {
            std::printf("set %d/%d = %d\n", ModuleOf(addr), SlotOf(addr), v);
        }
    }
    s.Leave();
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
    // The mark was taken just before this call, so the read-back transfer that the recall starts
    // is the one WaitTransfer counts.
    s.S().RecallPreset(list, index);
    const int r = s.WaitTransfer(mark, "recall");
    // The confirmation is printed only after the read-back finished and the link is online again.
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
    // A name may have at most PresetNameLength characters, each with a code from 32 to 126. For
    // example "Live 1" passes, while a tab or "é" fails.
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
    // StorePreset returns false when the link is not online, and nothing is sent then.
    if (!s.S().StorePreset(list, index, name.toStdString())) {
        return Fail("store: the link is not online", ExitLink);
    }
    // The store is acknowledged by a session message, not by a transfer, so the wait looks for
    // PresetSaved among the messages recorded since the session began.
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
    // KindOf chooses the file format from the extension, in any case; any other extension is a
    // usage error before any link work.
    const auto kind = KindOf(args[0]);
    if (!kind) {
        return UsageError("the file name must end in .Nddt or .EQdt");
    }
    if (const int r = CheckWritable(args[0]); r != ExitOk) {
        return r;
    }
    Session s(t);
    // The default plan reads everything, so the whole device mirror is filled before it is
    // encoded.
    if (const int r = s.Connect(); r != ExitOk) {
        return r;
    }
    s.Leave();
    LineBuffer scrambled;
    const std::string bytes = EncodeParamFile(*kind, s.S().Store().DeviceMirror(), scrambled);
    // The file is written directly with the files library, so here "-" names a file and does not
    // mean standard output. CheckWritable has already run on the same path.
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
    // The whole file is checked before the processor is touched.
    if (const int code = ReadCheckedFile(path, *kind, bytes); code != ExitOk) {
        return code;
    }
    // The write sends modules 0-28: 22-28 come from the processor's own values.
    std::vector<int> plan;
    // A Param file first reads modules 22-28 from the processor; an EQ file reads nothing beyond
    // the identity (empty plan).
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
    // The mark is taken before LoadFile, so the write transfer that LoadFile starts is the one
    // waited on.
    const int mark = s.TransfersDone();
    LineBuffer lines;
    // LoadFile reads the file again from `path`, so a file fault can still show up here, after the
    // link is up.
    if (const FileResult r = s.S().LoadFile(*kind, path.toStdString(), lines); !r.Ok()) {
        return FileFailure(path, r);
    }
    const int r = s.WaitTransfer(mark, "write");
    if (r == ExitOk && !t.Quiet) {
        std::printf("loaded %s: %s\n", qPrintable(path),
                    *kind == FileKind::Param ? "modules 0-21 from the file, 0-28 written"
                                             : "modules 22-24 from the file and written");
    }
    // Leave runs whether the write transfer succeeded or not; the transfer's result is returned
    // afterwards.
    s.Leave();
    return r;
}

} // namespace dq5::ctl
