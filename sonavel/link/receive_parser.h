#pragma once
// Cuts what the processor sends into acknowledgements and frames, checks each
// frame and applies it: parameter values to DeviceMirror, system frames to the
// preset names, passwords, identity and device number; answers release the
// send path and drive the bulk transfer.

#include "sonavel/link/link_events.h"
#include "sonavel/link/link_state.h"
#include "sonavel/link/sender.h"
#include "sonavel/model/parameter_store.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dq5 {

inline constexpr std::string_view ModelString = "QOR-DQ5";
inline constexpr int PresetCount = PresetSlots;

class ReceiveParser {
public:
    ReceiveParser(ParameterStore& store, ProcessorData& data, FrameSender& sender, LinkFlags& flags,
                  LinkEvents& ui)
        : store_(store), data_(data), sender_(sender), flags_(flags), ui_(ui) {}

    // Serial bytes as they arrive, in any split.
    void ComPortRxChar(std::span<const std::uint8_t> bytes);
    // A chunk from the socket; dropped unless TCP is the current transport.
    void ClientSocket1Read(std::span<const std::uint8_t> chunk);
    // One input report without its id; only the selected device's reports count.
    void HidCtlDeviceData(std::span<const std::uint8_t> report, bool fromSelectedDevice = true);
    void HidCtlDeviceDataError(std::string_view message, std::uint32_t code);

    // Checks and applies one unit received over `transport`.
    void ParseFrame(CommType transport, std::span<const std::uint8_t> b);

    // Serial and TCP readers back to "looking for a start byte" (link start).
    void ResetReaders();

    // Serial reader state.
    int RxState = 0; // 0 start byte, 1 header, 2 body
    int RxWant = 0;
    int RxHave = 0;
    std::vector<std::uint8_t> RxBuf;

    // TCP bytes of a unit not complete yet.
    const std::vector<std::uint8_t>& TcpPending() const { return tcpBuf_; }

private:
    // ParseFrame without the report; nothing when the unit is not one (a stray byte).
    std::optional<ReplyUnit> ParseUnit(CommType transport, std::span<const std::uint8_t> b);
    void Answered();
    void ApplySystem(int module, int slot, std::span<const std::uint8_t> payload);
    std::size_t CutTcpUnit(std::span<const std::uint8_t> data, std::size_t& unit);

    ParameterStore& store_;
    ProcessorData& data_;
    FrameSender& sender_;
    LinkFlags& flags_;
    LinkEvents& ui_;
    std::vector<std::uint8_t> tcpBuf_;
    unsigned resets_ = 0;
    std::vector<std::uint8_t> frame_; // serial frame being applied
};

// Name bytes as shown: at most 20, anything outside 30..127 as '?'.
std::string PresetNameText(std::span<const std::uint8_t> payload);

} // namespace dq5
