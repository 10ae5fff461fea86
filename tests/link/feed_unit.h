#pragma once
// Hands one unit from the processor to the parser the way each transport
// delivers it.

#include "sonavel/link/link_input.h"
#include "sonavel/link/receive_parser.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace dq5::test {

// A HID input report: the unit at the start of 64 zeroed bytes.
inline std::vector<std::uint8_t> HidReportOf(std::span<const std::uint8_t> unit) {
    std::vector<std::uint8_t> report(64, 0);
    std::copy(unit.begin(), unit.end(), report.begin());
    return report;
}

inline void FeedUnit(ReceiveParser& parser, CommType type, std::span<const std::uint8_t> unit) {
    switch (type) {
    case CommType::Serial:
        parser.ComPortRxChar(unit);
        break;
    case CommType::Tcp:
        parser.ClientSocket1Read(unit);
        break;
    case CommType::Hid:
        parser.HidCtlDeviceData(HidReportOf(unit));
        break;
    }
}

// The same through the link's input, as the communications form hands it over.
inline void FeedUnit(LinkInput& input, CommType type, std::span<const std::uint8_t> unit) {
    switch (type) {
    case CommType::Serial:
        input.ComPortRxChar(unit);
        break;
    case CommType::Tcp:
        input.ClientSocket1Read(unit);
        break;
    case CommType::Hid:
        input.HidCtlDeviceData(HidReportOf(unit));
        break;
    }
}

} // namespace dq5::test
