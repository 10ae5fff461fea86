// Arbitrary bytes through the serial reader, the TCP stream reader, HID reports
// and ParseFrame directly. Byte 0 picks the path and the chunk size, byte 1 the
// preset index the bulk transfer asked for; the rest is what the processor sent.

#include "sonavel/link/receive_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace dq5;

// Every frame the parser sends goes through here and is checked; a malformed frame calls abort,
// which the fuzzer reports as a crash. Writes that pass the check return a default WriteStatus.
class NullTransport : public Transport {
public:
    bool IsOpen() const override { return true; }
    WriteStatus WriteBytes(std::span<const std::uint8_t> bytes) override {
        Check(bytes);
        return {};
    }
    WriteStatus WriteReport(std::span<const std::uint8_t> report) override {
        // A HID report must be exactly HidReportSize bytes and carry report id 0 in its first
        // byte; the frame starts after that byte.
        if (report.size() != HidReportSize || report[0] != 0) {
            std::abort();
        }
        // Byte 3 of the report is byte 2 of the frame, its length byte. The frame is that value
        // plus 3 bytes, so a length byte of 10 gives a 13-byte frame taken from index 1.
        const std::size_t len = report[3] + 3u;
        Check(report.subspan(1, len));
        return {};
    }
    static void Check(std::span<const std::uint8_t> frame) {
        // A frame is at least 7 bytes, starts with FrameHead1, has a length byte equal to its size
        // minus 3, and passes ChecksumOk. For example, a 7-byte frame needs 4 in byte 2.
        if (frame.size() < 7 || frame[0] != FrameHead1 || frame[2] + 3u != frame.size() ||
            !ChecksumOk(frame)) {
            std::abort();
        }
    }
};

// Ignores all UI events except two: it restarts the readers when the model check fires, and it
// aborts on a device ID that is not 8 characters long. The parser pointer is filled in only after
// the parser is built, because the parser takes this object by reference.
class ResettingUi : public LinkEvents {
public:
    void LinkLabelWindow(LinkText) override {}
    void Message(MessageId) override {}
    void ApplyPitchValue(int) override {}
    // A wrong model ends the link; a new search restarts the readers.
    void DisCheckWindow(CheckMode) override {
        if (parser != nullptr) {
            parser->ResetReaders();
        }
    }
    void ShowNewVersionNotice() override {}
    void DeviceIDLabel(std::string_view text) override {
        if (text.size() != 8) {
            std::abort();
        }
    }
    ReceiveParser* parser = nullptr;
};

void CheckInvariants(const ReceiveParser& p, const ProcessorData& d) {
    // These checks run after every piece, so state left between partial reads is checked too:
    // RxState stays in 0..2, RxHave never passes RxWant, and both buffers stay within the frame
    // size limit.
    const bool ok = p.RxState >= 0 && p.RxState <= 2 && p.RxHave >= 0 && p.RxHave <= p.RxWant &&
                    p.RxBuf.size() <= 258 && p.TcpPending().size() < 258;
    if (!ok) {
        std::abort();
    }
    for (const auto* list : {&d.PresetNamesA, &d.PresetNamesB}) {
        for (const auto& name : *list) {
            if (name.size() > PresetNameLength) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    ParameterStore store;
    NullTransport wire;
    ResettingUi ui;
    FrameSender sender;
    for (auto t : {CommType::Hid, CommType::Serial, CommType::Tcp}) {
        sender.SetTransport(t, &wire);
    }
    LinkFlags flags;
    // Maps 0..255 to -128..127, so negative and out-of-range preset indexes both reach the parser.
    flags.PresetIndex = static_cast<int>(data[1]) - 128;
    ProcessorData pd;
    ReceiveParser parser(store, pd, sender, flags, ui);
    ui.parser = &parser;

    // Bits 0–1 choose the path and bits 2–7 the chunk size, which ranges from 1 to 64. For
    // example, 0x0D gives path 1 (TCP) and a chunk of 1 + 3 = 4.
    const int path = data[0] & 3;
    const std::size_t chunk = 1 + ((data[0] >> 2) & 0x3F);
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);

    // The input is cut into equal pieces, and the last one may be shorter. This way frames split
    // across calls exercise the readers' resume logic.
    for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) {
        const auto piece = bytes.subspan(pos, std::min(chunk, bytes.size() - pos));
        switch (path) {
        case 0:
            sender.commType = CommType::Serial;
            parser.ComPortRxChar(piece);
            break;
        case 1:
            sender.commType = CommType::Tcp;
            parser.ClientSocket1Read(piece);
            break;
        case 2:
            sender.commType = CommType::Hid;
            parser.HidCtlDeviceData(piece);
            break;
        default:
            // The direct path cycles through the three transport types according to the piece
            // offset.
            sender.commType = static_cast<CommType>(pos % 3);
            parser.ParseFrame(sender.commType, piece);
            break;
        }
        CheckInvariants(parser, pd);
    }
    return 0;
}
