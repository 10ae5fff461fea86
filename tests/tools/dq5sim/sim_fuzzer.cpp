// Whatever a host sends, the simulated processor answers with well-formed
// units: HID replies are whole reports and every reply frame checks out.

#include "tools/dq5sim/processor.h"

#include "sonavel/link/frame.h"

#include <cstdlib>
#include <span>

namespace {

// Failing checks call std::abort rather than throw, so the fuzzing engine records a crash and
// keeps the input that caused it.
void Require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Every reply unit must be non-empty and, over HID, exactly one report long. A unit that opens
// with the frame head is a frame: its byte 2 is the data length, and the frame spans that plus
// three bytes. That span must fit inside the unit and pass the checksum.
void CheckReplies(dq5::sim::Transport t, const dq5::sim::Handled& h) {
    for (const auto& u : h.Replies) {
        Require(!u.Bytes.empty());
        if (t == dq5::sim::Transport::Hid) {
            Require(u.Bytes.size() == dq5::sim::HidUnitSize);
        }
        if (u.Bytes[0] == dq5::FrameHead1) {
            // For example, a length byte of 6 gives a 9-byte frame, and any bytes after it in a
            // padded HID unit are not checked.
            const std::size_t n = static_cast<std::size_t>(u.Bytes[2]) + 3;
            Require(n <= u.Bytes.size());
            Require(dq5::ChecksumOk(std::span(u.Bytes).first(n)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose the transport and the chunk size, so shorter inputs carry nothing
    // to send.
    if (size < 2) {
        return 0;
    }
    // Built once and shared by every run; each input still gets a newly constructed Processor.
    static const dq5::sim::SimState state = dq5::sim::DefaultState();
    dq5::sim::Processor p(state);
    // 0 selects HID, 1 serial and 2 TCP.
    const auto mode = data[0] % 3;
    // Chunk runs from 1 to 64; for example, data[1] = 200 gives 200 % 64 + 1 = 9. Only the stream
    // transports use it.
    const std::size_t chunk = 1 + data[1] % 64;
    std::span<const std::uint8_t> rest(data + 2, size - 2);
    if (mode == 0) {
        // HID: one report per 64 bytes (the last may be shorter).
        while (!rest.empty()) {
            // For example, 150 remaining bytes go out as reports of 64, 64 and 22.
            const auto report = rest.first(std::min<std::size_t>(64, rest.size()));
            CheckReplies(dq5::sim::Transport::Hid, p.Handle(dq5::sim::Transport::Hid, report));
            rest = rest.subspan(report.size());
        }
        return 0;
    }
    const auto t = mode == 1 ? dq5::sim::Transport::Serial : dq5::sim::Transport::Tcp;
    // Stream transports pass through the cutter in chunk-sized pieces, so frames arrive split at
    // varying points.
    dq5::sim::FrameCutter cutter;
    double now = 0.0;
    while (!rest.empty()) {
        const auto piece = rest.first(std::min(chunk, rest.size()));
        for (const auto& unit : cutter.Feed(piece, now)) {
            if (!unit.Junk) {
                CheckReplies(t, p.Handle(t, unit.Bytes));
            }
        }
        rest = rest.subspan(piece.size());
        // The clock advances by 0.1 per piece, so a partial frame left waiting through many pieces
        // can go stale inside the cutter.
        now += 0.1;
    }
    return 0;
}
