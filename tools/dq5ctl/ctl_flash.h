#pragma once
// `dq5ctl flash`: firmware update over USB HID with Flashwell's protocol core.

#include "tools/dq5ctl/ctl_session.h"

#include <QStringList>

namespace dq5::ctl {

int CmdFlash(const TransportChoice& t, const QStringList& args);

} // namespace dq5::ctl
