// Receive parser: cuts, checks and applies what the processor sends.
#include "sonavel/link/receive_parser.h"

#include <algorithm>
#include <cstdio>

namespace dq5 {

namespace {
// ApplySystem handles these slots for any module from SystemModule up except StatusModule, while
// plain values are stored only for SystemModule itself.
constexpr int NameSlotA = 0;
constexpr int NameSlotB = 32;
constexpr int PanelPasswordSlot = 5;
constexpr int SysPasswordSlot = 7;
constexpr int IdentitySlot = 22;
constexpr int DeviceNumberSlot = 64;
constexpr int SystemModule = 30;
constexpr int StatusModule = 48;
constexpr int SystemValueSlots = 48;
// Index 16 of the whole frame is payload byte 10, since the payload starts at frame index 6.
constexpr std::size_t PitchByte = 16; // index in the frame
constexpr ModuleAddr PitchAddr = MakeAddr(0, 3);

// Builds a little-endian 16-bit value: lo 0x34 and hi 0x12 give 52 + 256 * 18 = 4660 (0x1234).
int Word(std::uint8_t lo, std::uint8_t hi) {
    return lo + 256 * hi;
}
} // namespace

std::string PresetNameText(std::span<const std::uint8_t> payload) {
    // Longer payloads are cut to PresetNameLength. For example, the bytes 'A', 0x07, 'B' become
    // "A?B".
    const std::size_t n = std::min<std::size_t>(payload.size(), PresetNameLength);
    std::string name;
    name.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = payload[i];
        name.push_back(c >= 30 && c <= 127 ? static_cast<char>(c) : '?');
    }
    return name;
}

// Setting AckReady is what lets SendPath send its next queued change and lets the keep-alive poll
// again.
void ReceiveParser::Answered() {
    flags_.DeviceAnswered = true;
    flags_.AckReady = true;
    flags_.StepState = StepState::Answered;
    ui_.Answered();
}

void ReceiveParser::ResetReaders() {
    RxState = 0;
    RxWant = 0;
    RxHave = 0;
    RxBuf.clear();
    tcpBuf_.clear();
    // The counter lets ClientSocket1Read notice that a unit it applied restarted the link.
    ++resets_;
}

// State 0 scans for a frame head or ack head. State 1 collects the header: three more bytes for a
// frame, one code byte for an ack. State 2 collects the body. The state lasts between calls, so a
// frame split across events is finished later.
void ReceiveParser::ComPortRxChar(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    // Bytes left after a finished unit are handled at once rather than at the next event.
    while (i < n) {
        if (RxState == 0) {
            RxBuf.clear();
            // Bytes before a head byte are discarded; if no head is found, the loop ends with i at
            // n.
            while (i < n) {
                const std::uint8_t b = bytes[i++];
                if (b == FrameHead1 || b == AckHead) {
                    RxBuf.push_back(b);
                    RxState = 1;
                    RxWant = b == FrameHead1 ? 3 : 1;
                    RxHave = 0;
                    break;
                }
            }
            continue;
        }
        if (RxState == 1) {
            while (RxHave < RxWant && i < n) {
                RxBuf.push_back(bytes[i++]);
                ++RxHave;
            }
            if (RxHave < RxWant) {
                // While the header is incomplete, the state and the bytes collected so far wait
                // for the next call.
                break;
            }
            if (RxWant == 3) {
                // RxBuf holds head 1, head 2, length and mode at indexes 0 to 3.
                const bool mode = RxBuf[3] == WriteMode || RxBuf[3] == ReadMode;
                // A length below 4 cannot hold module, slot and checksum.
                if (RxBuf[1] == FrameHead2 && mode && RxBuf[2] >= 4) {
                    RxState = 2;
                    // The body is length - 1 bytes, so a whole frame is length + 3 bytes, the size
                    // ParseUnit expects. A length of 6 gives 5 body bytes and a 9-byte frame.
                    RxWant = RxBuf[2] - 1;
                    RxHave = 0;
                } else {
                    // A bad header is dropped, and scanning resumes after all of its bytes, not
                    // after its head byte.
                    RxState = 0;
                    RxBuf.clear();
                }
            } else {
                const bool ack = IsAckCode(RxBuf[1]);
                RxState = 0;
                RxWant = 0;
                RxHave = 0;
                RxBuf.clear();
                // An ack with an unknown code is dropped without a report.
                if (ack) {
                    Answered();
                    ui_.UnitParsed({.Ack = true});
                }
            }
            continue;
        }
        // Body: collect until the declared length is in.
        const std::size_t take = std::min(n - i, static_cast<std::size_t>(RxWant - RxHave));
        RxBuf.insert(RxBuf.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                     bytes.begin() + static_cast<std::ptrdiff_t>(i + take));
        i += take;
        RxHave += static_cast<int>(take);
        if (RxHave < RxWant) {
            break;
        }
        // The reader is reset before the frame is applied: applying it may restart the link.
        frame_.swap(RxBuf);
        RxBuf.clear();
        RxState = 0;
        RxWant = 0;
        RxHave = 0;
        const auto unit = ParseUnit(CommType::Serial, frame_);
        flags_.StepState = StepState::DataIn;
        if (unit) {
            ui_.UnitParsed(*unit);
        }
    }
    // InputDone comes once per call, after every unit this call finished.
    ui_.InputDone();
}

std::size_t ReceiveParser::CutTcpUnit(std::span<const std::uint8_t> data, std::size_t& unit) {
    // Returns bytes to skip before the unit; unit is 0 when it is not complete yet.
    unit = 0;
    std::size_t skip = 0;
    // Bytes before the first head are counted in skip and dropped by the caller. An ack head plus
    // its code is a 2-byte unit. A frame head with length 6 becomes a unit once nine bytes from
    // the head are in.
    while (skip < data.size() && data[skip] != AckHead && data[skip] != FrameHead1) {
        ++skip;
    }
    const auto rest = data.subspan(skip);
    if (rest.empty()) {
        return skip;
    }
    if (rest[0] == AckHead) {
        unit = rest.size() >= 2 ? 2 : 0;
        return skip;
    }
    if (rest.size() < 3) {
        return skip;
    }
    const std::size_t length = rest[2];
    // Too short to be a frame: hand over the three bytes so it counts as a faulty one.
    const std::size_t want = length < 4 ? 3 : length + 3;
    unit = rest.size() >= want ? want : 0;
    return skip;
}

void ReceiveParser::ClientSocket1Read(std::span<const std::uint8_t> chunk) {
    if (sender_.commType != CommType::Tcp) {
        return;
    }
    // TCP is a stream: a chunk may hold several units or part of one.
    std::vector<std::uint8_t> data;
    // Swapping empties tcpBuf_ while units are applied, so a reset inside ParseFrame clears
    // nothing needed here.
    data.swap(tcpBuf_);
    data.insert(data.end(), chunk.begin(), chunk.end());
    const unsigned generation = resets_;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t unit = 0;
        pos += CutTcpUnit(std::span<const std::uint8_t>(data).subspan(pos), unit);
        if (unit == 0) {
            break;
        }
        ParseFrame(CommType::Tcp, std::span<const std::uint8_t>(data).subspan(pos, unit));
        pos += unit;
        if (resets_ != generation) {
            return; // the link restarted while applying the unit: the rest is stale
        }
    }
    // The kept tail is empty or starts at a head byte; bytes skipped before it are gone.
    tcpBuf_.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end());
    ui_.InputDone();
}

void ReceiveParser::HidCtlDeviceData(std::span<const std::uint8_t> report,
                                     bool fromSelectedDevice) {
    if (!fromSelectedDevice) {
        return;
    }
    // TraceLink is a compile-time switch; when it is false, the trace line is never built.
    if constexpr (TraceLink) {
        sender_.AddToHistory(TraceReadLine(0, report));
    }
    ParseFrame(CommType::Hid, report);
    ui_.InputDone();
}

void ReceiveParser::HidCtlDeviceDataError(std::string_view message, std::uint32_t code) {
    sender_.AddToHistory(ReadErrorLine(message, code));
}

void ReceiveParser::ParseFrame(CommType transport, std::span<const std::uint8_t> b) {
    if (const auto unit = ParseUnit(transport, b)) {
        ui_.UnitParsed(*unit);
    }
}

std::optional<ReplyUnit> ReceiveParser::ParseUnit(CommType transport,
                                                  std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    if (n == 0) {
        return std::nullopt;
    }
    // For TCP and HID the head is checked here; serial frames arrive already checked by the
    // reader.
    if (transport != CommType::Serial) {
        if (b[0] == AckHead) {
            if (n >= 2 && IsAckCode(b[1])) {
                Answered();
                return ReplyUnit{.Ack = true};
            }
            // An ack head with a missing or unknown code is not a unit at all.
            return std::nullopt;
        }
        if (b[0] != FrameHead1) {
            return std::nullopt;
        }
        flags_.StepState = StepState::DataIn;
    }

    // Never read past what arrived: the unit must hold the whole declared frame.
    const std::size_t length = n >= 3 ? b[2] : 0;
    // With length 6 the unit needs at least 9 bytes. A 3-byte unit that CutTcpUnit passed on
    // because its length is below 4 ends up here as damaged.
    if (length < 4 || n < length + 3) {
        flags_.FrameError = true;
        ui_.Message(MessageId::ShortUnit);
        return ReplyUnit{.Damaged = true};
    }
    // Bytes beyond the declared frame, such as the rest of a fixed-size HID report, are ignored.
    const auto frame = b.first(length + 3);
    const int module = frame[4];
    const int slot = frame[5];
    if (!ChecksumOk(frame)) {
        flags_.FrameError = true;
        // Only a HID checksum failure produces a message. Serial and TCP return the frame as
        // damaged without one.
        if (transport == CommType::Hid) {
            ui_.Message(MessageId::BadChecksum);
        }
        return ReplyUnit{.Damaged = true, .Module = module, .Slot = slot};
    }
    const ReplyUnit unit{.Module = module, .Slot = slot};
    const auto payload = frame.subspan(6, length - 4);

    // In parameter modules the payload holds consecutive little-endian words for slot, slot + 1
    // and so on, up to SlotRoom. An odd trailing byte is ignored. Slot 3 with 4 payload bytes sets
    // slots 3 and 4.
    if (module < SystemModule) {
        const std::size_t count = payload.size() / 2;
        for (std::size_t i = 0; i < count; ++i) {
            const int s = slot + static_cast<int>(i);
            if (s >= SlotRoom) {
                break;
            }
            store_.SetDeviceValue(MakeAddr(module, s), Word(payload[2 * i], payload[2 * i + 1]));
        }
        return unit;
    }
    if (module == StatusModule) {
        // Any status frame counts as an answer and releases the send path, whatever its slot.
        Answered();
        // A status frame too short to carry the pitch still counts as an answer.
        if (slot == 0 && PitchByte + 1 < frame.size()) {
            const int pitch = frame[PitchByte];
            // The pitch is stored and shown only when it differs from the mirror, so repeated
            // polls do not reapply it.
            if (pitch != store_.DeviceValue(PitchAddr)) {
                store_.SetDeviceValue(PitchAddr, pitch);
                ui_.ApplyPitchValue(pitch);
            }
        }
        return unit;
    }
    ApplySystem(module, slot, payload);
    return unit;
}

void ReceiveParser::ApplySystem(int module, int slot, std::span<const std::uint8_t> payload) {
    switch (slot) {
    case NameSlotA:
    case NameSlotB: {
        // The slot chooses which of the two name lists is filled. The preset index comes from
        // flags_.PresetIndex, and an index outside 0..PresetCount-1 drops the name.
        auto& names = slot == NameSlotA ? data_.PresetNamesA : data_.PresetNamesB;
        const int index = flags_.PresetIndex;
        if (index >= 0 && index < PresetCount) {
            names[static_cast<std::size_t>(index)] = PresetNameText(payload);
            ui_.SystemTextReceived(slot);
        }
        return;
    }
    case PanelPasswordSlot:
        // Passwords are kept as the raw payload bytes, with no character mapping.
        data_.PanelPassword.assign(payload.begin(), payload.end());
        ui_.SystemTextReceived(slot);
        return;
    case SysPasswordSlot:
        data_.SysPassword.assign(payload.begin(), payload.end());
        ui_.SystemTextReceived(slot);
        return;
    case IdentitySlot: {
        // The payload must start with ModelString; bytes after it are not compared.
        const bool match =
            payload.size() >= ModelString.size() &&
            std::equal(ModelString.begin(), ModelString.end(), payload.begin(),
                       [](char c, std::uint8_t x) { return static_cast<std::uint8_t>(c) == x; });
        if (match) {
            // On a match the whole payload is echoed back as a write to IdentityEchoAddr. On a
            // mismatch the check window closes with GiveUp and the new-version notice appears.
            std::copy(payload.begin(), payload.end(), sender_.PacketBuf.begin());
            sender_.SendPacktData(WriteMode, IdentityEchoAddr, static_cast<int>(payload.size()));
        } else {
            ui_.DisCheckWindow(CheckMode::GiveUp);
            ui_.ShowNewVersionNotice();
        }
        return;
    }
    case DeviceNumberSlot: {
        if (payload.size() < 4) {
            return;
        }
        // Nine chars hold eight hex digits and the NUL. The bytes 0x12 0xAB 0x00 0x7F give
        // "12AB007F", and payload bytes past the fourth are ignored.
        char text[9];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X", payload[0], payload[1], payload[2],
                      payload[3]);
        data_.DeviceNumber = text;
        ui_.DeviceIDLabel(text);
        return;
    }
    // These slots are accepted and dropped, so they never reach the default store.
    case 11:
    case 12:
    case 15:
    case 16:
    case 48:
        return;
    default:
        // Plain system values are stored only for SystemModule slots below SystemValueSlots, from
        // the first two payload bytes.
        if (module == SystemModule && slot < SystemValueSlots && payload.size() >= 2) {
            store_.SetDeviceValue(MakeAddr(SystemModule, slot), Word(payload[0], payload[1]));
        }
        return;
    }
}

} // namespace dq5
