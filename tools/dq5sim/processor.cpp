// The simulated processor's logic: request units in, reply units out, state and update side.
#include "tools/dq5sim/processor.h"

#include "sonavel/model/tables.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace dq5::sim {

namespace {

// Modules below SystemModule are plain parameter modules, module 30 is handled slot by slot, and
// modules above 30 are refused in direct requests.
constexpr int SystemModule = 30;
constexpr int CommandModule = 26; // equaliser reset commands
constexpr int StatusModule = 48;
// The status reply has 12 payload bytes, all zero except the one at StatusPitchByte; with the 6
// header bytes before the payload, that is frame byte 16.
constexpr int StatusPayload = 12;
constexpr int StatusPitchByte = 10; // frame byte 16
// Writing this value to system slot 48 is logged as "leave" and is not stored.
constexpr std::uint8_t LeaveValue = 170;
// Appended after the model text in the identity reply.
constexpr std::array<std::uint8_t, 3> IdentityTail{0x01, 0x02, 0x00};

// Compares raw bytes only; text is a string_view, so no terminator takes part.
bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

// Little-endian: bytes 0x34, 0x12 give 0x1234, that is 4660. The caller must make sure at + 1 is
// within b.
int Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// Two or more bytes give the first little-endian pair, one byte gives that byte, and no bytes give
// 0. For example, [5] gives 5 and [0x10, 0x27, 9] gives 10000.
int ValueOf(std::span<const std::uint8_t> data) {
    if (data.size() >= 2) {
        return Le16(data, 0);
    }
    return data.empty() ? 0 : data[0];
}

QString HexString(std::span<const std::uint8_t> bytes) {
    return QString::fromStdString(ToHex(bytes));
}

// The HID flag goes to EncodeAck so the ack is shaped for a HID report; Info is what the log
// shows.
OutUnit Ack(Transport t, std::uint8_t code) {
    OutUnit u;
    u.Bytes = wire::EncodeAck(code, t == Transport::Hid);
    u.Info.insert("kind", "ack");
    u.Info.insert("code", QString::asprintf("%02X", code));
    return u;
}

// Replies are always encoded in read mode whatever the request was, and for HID they are padded
// with zeros to a full report.
OutUnit Frame(Transport t, int module, int slot, std::span<const std::uint8_t> payload,
              const char* reply) {
    OutUnit u;
    u.Bytes = wire::EncodeFrame(wire::ModeRead, module, slot, payload);
    if (t == Transport::Hid) {
        u.Bytes.resize(HidUnitSize, 0);
    }
    u.Info.insert("kind", "frame");
    u.Info.insert("reply", reply);
    u.Info.insert("module", module);
    u.Info.insert("slot", slot);
    u.Info.insert("data", HexString(payload));
    return u;
}

// Cuts text to size or pads it with pad: ("Live", 8, ' ') gives "Live    ".
std::vector<std::uint8_t> TextBytes(const std::string& text, std::size_t size, char pad) {
    std::vector<std::uint8_t> out(size, static_cast<std::uint8_t>(pad));
    std::copy_n(text.begin(), std::min(size, text.size()), out.begin());
    return out;
}

// Only the low 16 bits are kept: 4660 gives {0x34, 0x12}.
std::vector<std::uint8_t> Le16Bytes(int value) {
    return {static_cast<std::uint8_t>(value & 0xFF),
            static_cast<std::uint8_t>((value >> 8) & 0xFF)};
}

} // namespace

// "?" covers a value outside the three enumerators.
const char* TransportName(Transport t) {
    switch (t) {
    case Transport::Hid:
        return "hid";
    case Transport::Serial:
        return "serial";
    case Transport::Tcp:
        return "tcp";
    }
    return "?";
}

// Lower-case, two characters per byte: {0x0A, 0xFF} gives "0aff".
std::string ToHex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

Processor::Processor(SimState state, Faults faults) : state_(std::move(state)), faults_(faults) {}

// The order of the tests matters. While image data is expected, every HID unit is taken as data,
// even one that starts like an update command or a frame. Other HID units may be update commands
// or padded frames. Serial and TCP units arrive already cut by FrameCutter and go straight to
// HandleFrame. Every path ends in ApplyFaults.
Handled Processor::Handle(Transport t, std::span<const std::uint8_t> unit, double elapsed) {
    Handled out;
    if (t == Transport::Hid && dataExpected_ > 0) {
        // Position decides: whatever follows SEND_DATA is image data.
        const int part = UpdateReportsPerPacket - dataExpected_;
        auto* dst = packet_.data() + part * HidUnitSize;
        std::fill_n(dst, HidUnitSize, 0);
        std::copy_n(unit.begin(), std::min<std::size_t>(unit.size(), HidUnitSize), dst);
        // Only the last report of a packet marks it full, which CHECK_DATA requires.
        if (--dataExpected_ == 0) {
            packetFull_ = true;
        }
        out.Request.insert("kind", "update_data");
        out.Request.insert("packet", packetIndex_);
        out.Request.insert("part", part);
        out.Replies.push_back(Ack(t, wire::AckOk));
    } else if (t == Transport::Hid && StartsWith(unit, wire::UpdatePrefix)) {
        HandleUpdate(unit, out);
        // The end of an update is recognised by the logged command text being "end".
        out.ImageEnded = out.Request.value("command").toString() == "end";
    } else if (t == Transport::Hid) {
        // HID reports are padded, so the length byte at index 2 decides the frame's real size: a
        // length of 8 keeps the first 11 bytes.
        if (unit.size() >= 3 && unit[0] == wire::Head1 &&
            static_cast<std::size_t>(unit[2]) + 3 <= unit.size()) {
            HandleFrame(t, unit.first(static_cast<std::size_t>(unit[2]) + 3), out);
        } else if (!unit.empty() && unit[0] == wire::Head1) {
            out.Request.insert("kind", "invalid");
            out.Request.insert("reason", "length");
            out.Replies.push_back(Ack(t, wire::AckRepeat));
        } else {
            out.Request.insert("kind", "unknown");
        }
    } else {
        HandleFrame(t, unit, out);
    }
    ApplyFaults(out, elapsed);
    return out;
}

void Processor::HandleFrame(Transport t, std::span<const std::uint8_t> f, Handled& out) {
    // The length byte counts everything after the first three bytes, so it must equal the size
    // minus 3 exactly.
    if (f.size() < wire::FrameOverhead || f[0] != wire::Head1 || f[1] != wire::Head2 ||
        static_cast<std::size_t>(f[2]) + 3 != f.size()) {
        out.Request.insert("kind", "invalid");
        out.Request.insert("reason", "format");
        out.Replies.push_back(Ack(t, wire::AckRepeat));
        return;
    }
    // A frame with a bad checksum is neither read nor written.
    if (!wire::FrameValid(f)) {
        // Answered so the PC's queue moves on; AA tells a careful reader it was lost.
        out.Request.insert("kind", "bad_checksum");
        out.Replies.push_back(Ack(t, wire::AckRepeat));
        return;
    }
    // Layout: two head bytes, the length, then mode, module and slot at bytes 3 to 5. The data
    // starts at byte 6 and spans size minus FrameOverhead bytes, the rest of the overhead being
    // the header and the trailing bytes.
    const int mode = f[3];
    const int module = f[4];
    const int slot = f[5];
    const auto data = f.subspan(6, f.size() - wire::FrameOverhead);
    out.Request.insert("module", module);
    out.Request.insert("slot", slot);
    out.Request.insert("data", HexString(data));
    // A value is logged only for exactly one 16-bit word of data.
    if (data.size() == 2) {
        out.Request.insert("value", ValueOf(data));
    }
    if (mode == wire::ModeRead) {
        out.Request.insert("kind", "read");
        HandleRead(t, module, slot, data, out);
    } else if (mode == wire::ModeWrite) {
        out.Request.insert("kind", "write");
        HandleWrite(module, slot, data, out);
        // HandleWrite builds its acks without HID padding, so here they are extended with zeros to
        // a full report.
        for (auto& r : out.Replies) {
            if (t == Transport::Hid) {
                r.Bytes.resize(HidUnitSize, 0);
            }
        }
    } else {
        out.Request.insert("kind", "unknown_mode");
        out.Replies.push_back(Ack(t, wire::AckRefused));
    }
}

// Returns every value from slot to the end of the module, each as 2 little-endian bytes; on HID at
// most HidBlockValues values are sent. For a 20-slot module read from slot 5 that is 15 values, or
// 30 bytes; a slot at or past the end gives an empty payload.
void Processor::ReplyModule(Transport t, int module, int slot, Handled& out) const {
    const int n = SlotCount[static_cast<std::size_t>(module)];
    int count = std::max(0, n - slot);
    if (t == Transport::Hid) {
        count = std::min(count, HidBlockValues);
    }
    std::vector<std::uint8_t> payload;
    for (int i = 0; i < count; ++i) {
        const auto v = Le16Bytes(state_.Value(module, slot + i));
        payload.insert(payload.end(), v.begin(), v.end());
    }
    out.Replies.push_back(Frame(t, module, slot, payload, "module"));
}

void Processor::HandleRead(Transport t, int module, int slot, std::span<const std::uint8_t> data,
                           Handled& out) {
    if (module < SystemModule) {
        // Not something the editor asks, but a plain read of a module is harmless.
        out.Request.insert("request", "module_read");
        ReplyModule(t, module, slot, out);
        return;
    }
    if (module != SystemModule) {
        out.Request.insert("request", "unknown");
        out.Replies.push_back(Ack(t, wire::AckRefused));
        return;
    }
    switch (slot) {
    // Slot 16 is an indirect read: data byte 0 names the module and byte 1 the slot, and a missing
    // byte counts as 0. Module 48 means a status poll.
    case 16: {
        const int m = data.empty() ? 0 : data[0];
        const int s = data.size() > 1 ? data[1] : 0;
        if (m == StatusModule) {
            out.Request.insert("request", "status_poll");
            std::vector<std::uint8_t> payload(StatusPayload, 0);
            // The status reply carries only the low byte of module 0, slot 3.
            payload[StatusPitchByte] = static_cast<std::uint8_t>(state_.Value(0, 3) & 0xFF);
            out.Replies.push_back(Frame(t, StatusModule, 0, payload, "status"));
        } else if (m < ModuleCount) {
            out.Request.insert("request", "module_read");
            out.Request.insert("target_module", m);
            out.Request.insert("target_slot", s);
            ReplyModule(t, m, s, out);
        } else {
            out.Request.insert("request", "unknown");
            out.Replies.push_back(Ack(t, wire::AckRefused));
        }
        return;
    }
    // The model text is cut so that it, the tail and the frame overhead fit in one report of
    // ReportSize bytes.
    case 22: {
        out.Request.insert("request", "identity");
        std::vector<std::uint8_t> payload(state_.Model.begin(), state_.Model.end());
        payload.resize(std::min<std::size_t>(
            payload.size(), wire::ReportSize - wire::FrameOverhead - IdentityTail.size()));
        payload.insert(payload.end(), IdentityTail.begin(), IdentityTail.end());
        out.Replies.push_back(Frame(t, SystemModule, 22, payload, "identity"));
        return;
    }
    // Slot 0 reads names from list A and slot 32 from list B, each padded with spaces to
    // NameLength. An index at or past PresetCount gives an all-space name.
    case 0:
    case 32: {
        const int index = data.empty() ? 0 : data[0];
        out.Request.insert("request", "name_read");
        out.Request.insert("index", index);
        const auto& names = slot == 0 ? state_.PresetNamesA : state_.PresetNamesB;
        const std::string name =
            index < PresetCount ? names[static_cast<std::size_t>(index)] : std::string();
        out.Replies.push_back(
            Frame(t, SystemModule, slot, TextBytes(name, NameLength, ' '), "name"));
        return;
    }
    // One request gets two frames, slots 5 and 7, and the second is held back by
    // SecondFrameDelayMs.
    case 5: {
        out.Request.insert("request", "password_read");
        const auto panel = TextBytes(state_.PanelPassword, state_.PanelPassword.size(), ' ');
        const auto system = TextBytes(state_.SystemPassword, state_.SystemPassword.size(), ' ');
        out.Replies.push_back(Frame(t, SystemModule, 5, panel, "panel_password"));
        out.Replies.push_back(Frame(t, SystemModule, 7, system, "system_password"));
        out.Replies.back().DelayMs = SecondFrameDelayMs;
        // Passwords stay out of the log.
        for (std::size_t i = out.Replies.size() - 2; i < out.Replies.size(); ++i) {
            out.Replies[i].Secret = true;
            out.Replies[i].Info.remove("data");
        }
        return;
    }
    // The value of slot 24 comes first, then the 4 device-number bytes as a slot-64 frame, which
    // is delayed like the second password frame.
    case 24: {
        out.Request.insert("request", "device_read");
        out.Replies.push_back(
            Frame(t, SystemModule, 24, Le16Bytes(state_.Value(SystemModule, 24)), "value"));
        out.Replies.push_back(Frame(t, SystemModule, 64, state_.DeviceNumber, "device_number"));
        out.Replies.back().DelayMs = SecondFrameDelayMs;
        return;
    }
    // Any other system slot answers with its stored 16-bit value.
    default:
        out.Request.insert("request", "system_read");
        out.Replies.push_back(
            Frame(t, SystemModule, slot, Le16Bytes(state_.Value(SystemModule, slot)), "value"));
        return;
    }
}

void Processor::HandleWrite(int module, int slot, std::span<const std::uint8_t> data,
                            Handled& out) {
    // Acks are padded for HID by the caller.
    auto ok = [&out] { out.Replies.push_back(Ack(Transport::Tcp, wire::AckOk)); };
    auto refuse = [&out] { out.Replies.push_back(Ack(Transport::Tcp, wire::AckRefused)); };
    // Stores consecutive little-endian pairs from slot s upward, and a trailing odd byte is
    // ignored: [0x10, 0, 0x20, 0] at slot 3 sets slot 3 to 16 and slot 4 to 32.
    auto storeRun = [this](int m, int s, std::span<const std::uint8_t> values) {
        for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            state_.SetValue(m, s + static_cast<int>(i / 2),
                            static_cast<std::uint16_t>(Le16(values, i)));
        }
    };
    if (module < SystemModule) {
        out.Request.insert("request", "value_write");
        // At least one whole 16-bit value is needed.
        if (data.size() < 2) {
            refuse();
            return;
        }
        storeRun(module, slot, data);
        // The command value is stored first by storeRun, then a first value of 1 also resets the
        // bands chosen by slot; what ResetEq returns is logged.
        if (module == CommandModule && Le16(data, 0) == 1) {
            // An equaliser reset: the processor puts the bands back itself, so a
            // later read agrees with the editor's own reset.
            out.Request.insert("request", "eq_reset");
            out.Request.insert("reset_module", state_.ResetEq(slot));
        }
        ok();
        return;
    }
    if (module != SystemModule) {
        out.Request.insert("request", "unknown");
        refuse();
        return;
    }
    const int value = ValueOf(data);
    switch (slot) {
    // Slot 15 writes a block: byte 0 is the target module, byte 1 the first slot, and the rest are
    // value pairs. A target at or past ModuleCount is refused.
    case 15: {
        out.Request.insert("request", "block_write");
        if (data.size() < 2 || data[0] >= ModuleCount) {
            refuse();
            return;
        }
        out.Request.insert("target_module", data[0]);
        out.Request.insert("target_slot", data[1]);
        storeRun(data[0], data[1], data.subspan(2));
        ok();
        return;
    }
    // Slots 1 and 33 store the live modules as a preset in list A or B. Byte 0 is the index, byte
    // 1 is not read, and the name starts at byte 2 and is cut to NameLength.
    case 1:
    case 33: {
        out.Request.insert("request", "preset_store");
        // Empty data yields PresetCount, which the range check below refuses.
        const int index = data.empty() ? PresetCount : data[0];
        out.Request.insert("list", slot == 1 ? "a" : "b");
        out.Request.insert("index", index);
        if (data.size() < 2 || index >= PresetCount) {
            refuse();
            return;
        }
        const auto raw = data.subspan(2, std::min<std::size_t>(data.size() - 2, NameLength));
        std::string name(raw.begin(), raw.end());
        // Trailing spaces and NULs are stripped, so "Hall  \0" is stored as "Hall".
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
            name.pop_back();
        }
        const auto i = static_cast<std::size_t>(index);
        // A store without name bytes keeps the preset's name.
        const bool named = data.size() > 2;
        if (slot == 1) {
            if (named) {
                state_.PresetNamesA[i] = name;
            }
            // List A keeps every module, while list B below keeps only the ListBModules modules
            // starting at ListBFirstModule.
            state_.PresetSetsA[i] = state_.Modules;
        } else {
            if (named) {
                state_.PresetNamesB[i] = name;
            }
            for (int k = 0; k < ListBModules; ++k) {
                state_.PresetSetsB[i][static_cast<std::size_t>(k)] =
                    state_.Modules[static_cast<std::size_t>(ListBFirstModule) +
                                   static_cast<std::size_t>(k)];
            }
        }
        ok();
        return;
    }
    // Slots 2 and 34 recall from list A or B. The index is the 16-bit little-endian value, and the
    // slot then holds the recalled index.
    case 2:
    case 34: {
        out.Request.insert("request", "preset_recall");
        out.Request.insert("list", slot == 2 ? "a" : "b");
        out.Request.insert("index", value);
        if (value >= PresetCount) {
            refuse();
            return;
        }
        const auto i = static_cast<std::size_t>(value);
        if (slot == 2) {
            // The selection of the other list is not part of a stored mode.
            const std::uint16_t otherIndex = state_.Value(SystemModule, 34);
            state_.Modules = state_.PresetSetsA[i];
            state_.SetValue(SystemModule, 34, otherIndex);
        } else {
            for (int k = 0; k < ListBModules; ++k) {
                state_.Modules[static_cast<std::size_t>(ListBFirstModule) +
                               static_cast<std::size_t>(k)] =
                    state_.PresetSetsB[i][static_cast<std::size_t>(k)];
            }
        }
        state_.SetValue(SystemModule, slot, static_cast<std::uint16_t>(value));
        ok();
        return;
    }
    // The raw data bytes become the password, with no length or digit check. They are also removed
    // from the request log.
    case 5:
    case 7: {
        out.Request.insert("request", slot == 5 ? "panel_password_set" : "system_password_set");
        out.RequestSecret = true;
        out.Request.remove("data");
        out.Request.remove("value");
        if (data.empty()) {
            refuse();
            return;
        }
        (slot == 5 ? state_.PanelPassword : state_.SystemPassword) =
            std::string(data.begin(), data.end());
        ok();
        return;
    }
    // Acked without storing anything.
    case 23:
        out.Request.insert("request", "identity_echo");
        ok();
        return;
    case 48:
        out.Request.insert("request", value == LeaveValue ? "leave" : "system_write");
        // Any value other than 170 is stored, even one taken from a single byte or, with no data
        // at all, 0.
        if (value != LeaveValue) {
            state_.SetValue(SystemModule, slot, static_cast<std::uint16_t>(value));
        }
        ok();
        return;
    // Other system slots need a whole 16-bit value.
    default:
        out.Request.insert("request", "system_write");
        if (data.size() < 2) {
            refuse();
            return;
        }
        state_.SetValue(SystemModule, slot, static_cast<std::uint16_t>(value));
        ok();
        return;
    }
}

// Update commands come only over HID. A request DecodeUpdate cannot read is refused, and so is a
// short SEND_DATA or CHECK_DATA.
void Processor::HandleUpdate(std::span<const std::uint8_t> report, Handled& out) {
    const Transport t = Transport::Hid;
    out.Request.insert("kind", "update");
    const auto request = wire::DecodeUpdate(report);
    if (!request) {
        out.Request.insert("command", "unknown");
        out.Replies.push_back(Ack(t, wire::AckRefused));
        return;
    }
    out.Request.insert(
        "command",
        QString::fromLatin1(request->Kind.data(), static_cast<qsizetype>(request->Kind.size())));
    const bool packetCommand = request->Command == wire::UpdateCommand::SendData ||
                               request->Command == wire::UpdateCommand::CheckData;
    const int total = request->Total;
    const int index = request->Index;
    const int sum = request->Sum;
    if (packetCommand) {
        if (request->Short) {
            out.Request.insert("reason", "short");
            out.Replies.push_back(Ack(t, wire::AckRefused));
            return;
        }
        out.Request.insert("total", total);
        out.Request.insert("index", index);
        out.Request.insert("size", request->Size);
        out.Request.insert("sum", sum);
    }
    switch (request->Command) {
    // Answered with text only, and no ack follows.
    case wire::UpdateCommand::ReadCoreVersions: {
        OutUnit u;
        u.Bytes = wire::EncodeTextReply(CoreVersionsReply);
        u.Info.insert("kind", "text");
        u.Info.insert("text", CoreVersionsReply);
        out.Replies.push_back(std::move(u));
        return;
    }
    // Start clears the image. An index of -1 matches no packet until a SEND_DATA arrives.
    case wire::UpdateCommand::Start:
        image_.clear();
        packetTotal_ = 0;
        packetIndex_ = -1;
        packetFull_ = false;
        break;
    case wire::UpdateCommand::SendData:
        // A total of zero, an index at or past the total, or more than MaxUpdatePackets packets is
        // refused. Otherwise the next UpdateReportsPerPacket HID units are taken as this packet's
        // data.
        if (total == 0 || index >= total || total > MaxUpdatePackets) {
            out.Replies.push_back(Ack(t, wire::AckRefused));
            return;
        }
        packetTotal_ = total;
        packetIndex_ = index;
        packetFull_ = false;
        packet_.fill(0);
        dataExpected_ = UpdateReportsPerPacket;
        break;
    case wire::UpdateCommand::CheckData: {
        const int got = wire::PacketSum(packet_);
        // A packet passes only once all of its reports have arrived, it is the one announced, and
        // its sum matches.
        const bool match = packetFull_ && index == packetIndex_ && got == sum;
        out.Request.insert("received_sum", got);
        // The injected repeat happens once, before the match test, so even a good packet is
        // answered AA the first time and must be sent again.
        if (faults_.RepeatAt >= 0 && index == faults_.RepeatAt && !repeatDone_) {
            repeatDone_ = true;
            out.Request.insert("fault", "repeat");
            out.Replies.push_back(Ack(t, wire::AckRepeat));
            return;
        }
        if (!match) {
            out.Replies.push_back(Ack(t, wire::AckRepeat));
            return;
        }
        // A packet goes in at index times UpdatePacketSize, and the image grows with zeros when
        // needed; index 3 fills the fourth packet-sized block.
        const auto offset = static_cast<std::size_t>(index) * UpdatePacketSize;
        if (image_.size() < offset + UpdatePacketSize) {
            image_.resize(offset + UpdatePacketSize, 0);
        }
        std::copy(packet_.begin(), packet_.end(), image_.begin() + static_cast<long>(offset));
        // Cleared so that a second CHECK_DATA without new data is answered AA.
        packetFull_ = false;
        break;
    }
    case wire::UpdateCommand::End:
        // The image is set to exactly packetTotal_ packets: any extra is cut off, and packets
        // never checked stay zero.
        if (packetTotal_ > 0) {
            image_.resize(static_cast<std::size_t>(packetTotal_) * UpdatePacketSize, 0);
        }
        break;
    case wire::UpdateCommand::Reset:
    case wire::UpdateCommand::JumpApp:
        break;
    }
    out.Replies.push_back(Ack(t, wire::AckOk));
}

// While silent, every reply is dropped and the counters do not move. Otherwise unitsOut_ counts
// every reply and framesOut_ counts only replies starting with a frame head.
void Processor::ApplyFaults(Handled& out, double elapsed) {
    if (faults_.SilentAfter >= 0.0 && elapsed >= faults_.SilentAfter) {
        for (auto& u : out.Replies) {
            u.Dropped = true;
            u.Info.insert("fault", "silent");
        }
        return;
    }
    for (auto& u : out.Replies) {
        ++unitsOut_;
        if (!u.Bytes.empty() && u.Bytes[0] == wire::Head1 && u.Bytes.size() >= 3) {
            ++framesOut_;
            if (faults_.CorruptEvery > 0 && framesOut_ % faults_.CorruptEvery == 0) {
                // The length byte plus 2 is the frame's last byte, the one past any HID padding's
                // start; with a length of 8 that is byte 10, raised by one and wrapping from 255
                // to 0.
                const std::size_t last = static_cast<std::size_t>(u.Bytes[2]) + 2;
                if (last < u.Bytes.size()) {
                    u.Bytes[last] = static_cast<std::uint8_t>(u.Bytes[last] + 1);
                    u.Info.insert("fault", "corrupt");
                }
            }
        }
        // Acks are counted along with frames, so with DropEvery 3 the third, sixth and later
        // multiples of all replies are dropped.
        if (faults_.DropEvery > 0 && unitsOut_ % faults_.DropEvery == 0) {
            u.Dropped = true;
            u.Info.insert("fault", "drop");
        }
    }
    // The delay goes on the first reply only, on top of any delay it already has; a second frame
    // keeps its own delay relative to the first.
    if (!out.Replies.empty()) {
        out.Replies.front().DelayMs += std::max(0, faults_.DelayMs);
    }
}

// since_ holds the time of the oldest byte still waiting, or of the last cut. Leftover bytes older
// than StaleSeconds are handed out as junk before the new bytes are added, so a lost tail cannot
// join the next frame.
std::vector<FrameCutter::Piece> FrameCutter::Feed(std::span<const std::uint8_t> bytes, double now) {
    std::vector<Piece> out;
    if (!buf_.empty() && now - since_ > StaleSeconds) {
        out.push_back({std::move(buf_), true});
        buf_.clear();
    }
    if (buf_.empty()) {
        since_ = now;
    }
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    auto cut = [&](std::size_t n, bool junk) {
        out.push_back(
            {std::vector<std::uint8_t>(buf_.begin(), buf_.begin() + static_cast<long>(n)), junk});
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(n));
        since_ = now;
    };
    // The search starts at byte 1, so at least one byte is always cut; without a later head, the
    // whole buffer becomes junk.
    auto junkToNextHead = [&] {
        const auto next = std::find(buf_.begin() + 1, buf_.end(), wire::Head1);
        cut(static_cast<std::size_t>(next - buf_.begin()), true);
    };
    while (!buf_.empty()) {
        if (buf_[0] != wire::Head1) {
            junkToNextHead();
            continue;
        }
        // Four bytes are needed before the second head byte, the length and the mode can be
        // checked.
        if (buf_.size() < 4) {
            break;
        }
        // A wrong second head byte, an unknown mode or a length under 4 makes the head byte junk,
        // and the search moves on to the next head.
        if (buf_[1] != wire::Head2 || (buf_[3] != wire::ModeRead && buf_[3] != wire::ModeWrite) ||
            buf_[2] < 4) {
            junkToNextHead();
            continue;
        }
        // A length byte of 8 needs 11 bytes in total; until they have all arrived, the bytes wait
        // for the next Feed.
        const std::size_t need = static_cast<std::size_t>(buf_[2]) + 3;
        if (buf_.size() < need) {
            break;
        }
        // Cut without a checksum test, which HandleFrame does later.
        cut(need, false);
    }
    return out;
}

} // namespace dq5::sim
