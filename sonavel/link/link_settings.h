#pragma once
// Where the link search may go and what the read after it covers.

#include "sonavel/link/transport.h"

#include <optional>
#include <string>
#include <vector>

namespace dq5 {

struct LinkSettings {
    std::optional<CommType> Only;         // keep the search on one transport (tools, --tcp …)
    std::string TcpHost;                  // IPstrEdit
    std::string TcpPort = "8899";         // IPPortStrEdit
    std::vector<std::string> SerialPorts; // ComComboBox1
    int SerialIndex = -1;                 // selected entry, -1 none
    // Tools: the first answer starts the read at once, and the read after the
    // search covers only these steps (modules 0..29, system steps 30..41; empty:
    // online right after the identity exchange). The editor keeps the full read.
    bool ReadAtOnce = false;
    std::optional<std::vector<int>> ReadPlan;
    // Bulk transfers send each request as soon as the answer to the one before is
    // in, with the step ticks as the guard; off: one request per tick.
    bool FastTransfer = false;
};

} // namespace dq5
