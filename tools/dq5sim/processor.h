#pragma once
// The simulated processor's logic, free of any transport: request units in,
// reply units out. The dq5sim program moves the bytes and keeps the time.

#include "tools/dq5sim/sim_state.h"
#include "tools/dq5sim/wire.h"

#include <QJsonObject>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dq5::sim {

enum class Transport { Hid, Serial, Tcp };
const char* TransportName(Transport t);

inline constexpr int HidUnitSize = static_cast<int>(wire::ReportSize); // one report without its id
inline constexpr int SecondFrameDelayMs = 5; // gap before the second frame of a pair
inline constexpr int UpdatePacketSize = static_cast<int>(wire::UpdatePacketSize);
inline constexpr int UpdateReportsPerPacket = static_cast<int>(wire::UpdateReportsPerPacket);
inline constexpr int HidBlockValues = 25; // parameter values per HID reply
// The largest image the updater sends, in packets.
inline constexpr int MaxUpdatePackets =
    static_cast<int>(wire::MaxImageSize / wire::UpdatePacketSize);
inline constexpr char CoreVersionsReply[] = "KX_HID_CORE_VERSIONS+V1.2.0+";

// Faults injected for tests; zero or negative switches a fault off.
struct Faults {
    int DropEvery = 0;         // every Nth reply unit is not sent
    int CorruptEvery = 0;      // every Nth reply frame carries a wrong checksum
    double SilentAfter = -1.0; // seconds after start from which nothing is answered
    int DelayMs = 0;           // extra wait before every reply
    int RepeatAt = -1;         // this update packet's check is answered EE AA once
};

struct OutUnit {
    std::vector<std::uint8_t> Bytes; // over HID always HidUnitSize bytes
    int DelayMs = 0;                 // wait after the request or the previous unit
    bool Dropped = false;            // logged but not sent
    bool Secret = false;             // carries a password: the log leaves its bytes out
    QJsonObject Info;                // decoded kind and fields, for the log
};

struct Handled {
    QJsonObject Request;        // decoded kind and fields of the request
    bool RequestSecret = false; // the request carries a password
    std::vector<OutUnit> Replies;
    bool ImageEnded = false; // the update's end command was acknowledged
};

class Processor {
public:
    explicit Processor(SimState state, Faults faults = {});

    // One request unit: a frame cut by FrameCutter (serial, TCP), or one report
    // of up to 64 bytes (HID). `elapsed` is seconds since the processor started.
    Handled Handle(Transport t, std::span<const std::uint8_t> unit, double elapsed = 0.0);

    const SimState& State() const { return state_; }
    SimState& State() { return state_; }

    // The firmware image received so far, whole packets of 1024 bytes.
    const std::vector<std::uint8_t>& Image() const { return image_; }

private:
    void HandleFrame(Transport t, std::span<const std::uint8_t> frame, Handled& out);
    void HandleRead(Transport t, int module, int slot, std::span<const std::uint8_t> data,
                    Handled& out);
    void HandleWrite(int module, int slot, std::span<const std::uint8_t> data, Handled& out);
    void HandleUpdate(std::span<const std::uint8_t> report, Handled& out);
    void ReplyModule(Transport t, int module, int slot, Handled& out) const;
    void ApplyFaults(Handled& out, double elapsed);

    SimState state_;
    Faults faults_;
    long long unitsOut_ = 0;
    long long framesOut_ = 0;
    bool repeatDone_ = false;

    // Update protocol: data reports are counted by position after SEND_DATA.
    int dataExpected_ = 0;
    int packetIndex_ = -1;
    int packetTotal_ = 0;
    bool packetFull_ = false;
    std::array<std::uint8_t, UpdatePacketSize> packet_{};
    std::vector<std::uint8_t> image_;
};

// Cuts a serial or TCP byte stream into request frames. Bytes that cannot
// start a frame come out as junk pieces; a frame left incomplete for longer
// than StaleSeconds is given up, so one lost byte does not swallow the next request.
class FrameCutter {
public:
    static constexpr double StaleSeconds = 0.5;
    struct Piece {
        std::vector<std::uint8_t> Bytes;
        bool Junk = false;
    };
    std::vector<Piece> Feed(std::span<const std::uint8_t> bytes, double now = 0.0);

private:
    std::vector<std::uint8_t> buf_;
    double since_ = 0.0;
};

std::string ToHex(std::span<const std::uint8_t> bytes);

} // namespace dq5::sim
