// Random sequences of changes, ticks and answers through the send path. Checks
// the queue bounds and that every frame written is well formed.

#include "sonavel/link/send_path.h"
#include "tests/link/recording_link_events.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace dq5;

// Aborts on any write that is not a short frame with the expected first byte and a valid checksum,
// so the fuzzer reports a malformed frame as a crash.
class CheckingTransport : public Transport {
public:
    bool IsOpen() const override { return true; }
    WriteStatus WriteBytes(std::span<const std::uint8_t> f) override {
        if (f.size() != ShortFrameSize || f[0] != FrameHead1 || !ChecksumOk(f)) {
            std::abort();
        }
        return {};
    }
};

} // namespace

// Each input byte chooses an action by op % 8, and its higher bits give tick counts or flag
// values. next() returns 0 once the input is used up. After every action the queue size and the
// hold counters must stay within their bounds, or the run aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ParameterStore store;
    Selection sel;
    CheckingTransport wire;
    test::RecordingLinkEvents ui;
    FrameSender sender;
    sender.SetTransport(CommType::Serial, &wire);
    sender.commType = CommType::Serial;
    LinkFlags flags;
    SendPath path(store, sender, flags, ui);

    std::size_t i = 0;
    auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const std::uint8_t op = next();
        switch (op % 8) {
        case 0:
        case 1: {
            const int addr = next() << 8 | next();
            const int value = next() << 8 | next();
            path.SendDatatoMCU(sel, addr, value);
            break;
        }
        case 2:
            // op / 8 ranges from 0 to 31, so one to 32 ticks run.
            for (int t = 0; t <= op / 8; ++t) {
                path.HoldTimerTimer();
            }
            break;
        case 3:
            flags.AckReady = true;
            break;
        case 4:
            flags.LinkState = (op & 8) ? LinkOnline : 0;
            break;
        case 5:
            sel.Scene = (op >> 3) & 1;
            sel.OutputSelect = 8 + (op >> 4) % 12;
            break;
        case 6:
            path.PCtoMCUAckSign(next());
            break;
        default:
            path.SendEQDatatoMCU(sel, next(), next());
            break;
        }
        const auto& q = path.Queue();
        // ChangeQueue holds at most Places - 1 entries. The two hold counters may reach one past
        // their limits before they are reset.
        if (q.Size() < 0 || q.Size() > ChangeQueue::Places - 1 || flags.HoldTick < 0 ||
            flags.HoldTick > TicksPerSecond + 1 || flags.HoldMiss < 0 ||
            flags.HoldMiss > PendingMisses + 1) {
            std::abort();
        }
    }
    return 0;
}
