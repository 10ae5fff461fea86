// How fast the receive parser eats a full module read (25-value blocks, acks,
// status frames) over each transport, and what a slider drag costs the send path.

#include "sonavel/link/receive_parser.h"
#include "sonavel/link/send_path.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace dq5;

class NullTransport : public Transport {
public:
    bool IsOpen() const override { return true; }
    WriteStatus WriteBytes(std::span<const std::uint8_t>) override { return {}; }
};

class NullUi : public LinkEvents {
public:
    void LinkLabelWindow(LinkText) override {}
    void Message(MessageId) override {}
    void ApplyPitchValue(int) override {}
    void DisCheckWindow(CheckMode) override {}
    void ShowNewVersionNotice() override {}
    void DeviceIDLabel(std::string_view) override {}
};

// The units of a full parameter read: every module in 25-value blocks, each
// followed by an acknowledgement, plus one status frame.
std::vector<std::vector<std::uint8_t>> ReadUnits() {
    std::vector<std::vector<std::uint8_t>> units;
    for (int module = 0; module < 30; ++module) {
        for (int slot = 0; slot < SlotRoom; slot += 25) {
            std::vector<std::uint8_t> data;
            for (int i = 0; i < 25; ++i) {
                data.push_back(static_cast<std::uint8_t>(slot + i));
                data.push_back(static_cast<std::uint8_t>(module));
            }
            units.push_back(*BuildPacket(WriteMode, MakeAddr(module, slot), data));
            units.push_back({AckHead, AckCodeBB});
        }
    }
    units.push_back(*BuildPacket(WriteMode, MakeAddr(48, 0), std::vector<std::uint8_t>(12, 1)));
    return units;
}

struct Rig {
    ParameterStore store;
    NullTransport wire;
    NullUi ui;
    FrameSender sender;
    LinkFlags flags;
    ProcessorData data;
    ReceiveParser parser{store, data, sender, flags, ui};
    Rig() {
        for (auto t : {CommType::Hid, CommType::Serial, CommType::Tcp}) {
            sender.SetTransport(t, &wire);
        }
    }
};

// The whole read as one byte stream, handed to `read` in chunks of range(0) bytes.
void StreamIn(benchmark::State& state, CommType type,
              void (ReceiveParser::*read)(std::span<const std::uint8_t>)) {
    const auto chunk = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> stream;
    for (const auto& u : ReadUnits()) {
        stream.insert(stream.end(), u.begin(), u.end());
    }
    Rig rig;
    rig.sender.commType = type;
    for (auto _ : state) {
        for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
            (rig.parser.*read)(std::span<const std::uint8_t>(stream).subspan(
                pos, std::min(chunk, stream.size() - pos)));
        }
        benchmark::DoNotOptimize(rig.store.DeviceMirror()[29][0]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_SerialStream(benchmark::State& state) {
    StreamIn(state, CommType::Serial, &ReceiveParser::ComPortRxChar);
}
BENCHMARK(BM_SerialStream)->Arg(1)->Arg(64)->Arg(4096);

void BM_TcpStream(benchmark::State& state) {
    StreamIn(state, CommType::Tcp, &ReceiveParser::ClientSocket1Read);
}
BENCHMARK(BM_TcpStream)->Arg(64)->Arg(1460);

void BM_HidReports(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> reports;
    for (const auto& u : ReadUnits()) {
        std::vector<std::uint8_t> r(64, 0);
        std::copy(u.begin(), u.end(), r.begin());
        reports.push_back(std::move(r));
    }
    Rig rig;
    for (auto _ : state) {
        for (const auto& r : reports) {
            rig.parser.HidCtlDeviceData(r);
        }
        benchmark::DoNotOptimize(rig.store.DeviceMirror()[29][0]);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * reports.size()));
}
BENCHMARK(BM_HidReports);

// A slider drag: many values for one address while a frame is unanswered, then
// the answer and the tick that sends the merged value.
void BM_SliderDrag(benchmark::State& state) {
    ParameterStore store;
    NullTransport wire;
    NullUi ui;
    FrameSender sender;
    sender.SetTransport(CommType::Serial, &wire);
    sender.commType = CommType::Serial;
    LinkFlags flags;
    flags.LinkState = LinkOnline;
    SendPath path(store, sender, flags, ui);
    int v = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            path.SendDatatoMCU(Selection{}, MakeAddr(25, 4), v++ & 0xFF);
        }
        flags.AckReady = true;
        path.HoldTimerTimer();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_SliderDrag);

} // namespace
