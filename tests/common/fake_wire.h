#pragma once
// A session put on a recording wire and a fake driver (tests and the editor benches).

#include "sonavel/session/editor_session.h"
#include "tests/link/link_fakes.h"

#include <optional>

namespace dq5::test {

// Puts the session on `wire` for every transport, driven by `driver`; the search
// finds one serial port (and tries only `only` when given).
inline void WireToFakes(EditorSession& session, FakeDriver& driver, RecordingTransport& wire,
                        std::optional<CommType> only = std::nullopt) {
    session.AttachDriver(driver);
    LinkInput& in = session.Input();
    in.SetTransport(CommType::Hid, &wire);
    in.SetTransport(CommType::Serial, &wire);
    in.SetTransport(CommType::Tcp, &wire);
    LinkSettings ls;
    ls.SerialPorts = {"/dev/pts/9"};
    ls.SerialIndex = 0;
    ls.Only = only;
    session.SetLinkSettings(ls);
}

} // namespace dq5::test
