#pragma once
// The processor's state as JSON: {"model", "device_number", "modules" (31 arrays
// of 165 integers), "presets_a", "presets_b"}. Passwords are never part of it.

#include "sonavel/model/parameter_store.h"

#include <QByteArray>

#include <array>
#include <string>

namespace dq5::ctl {

struct StateJson {
    std::string Model;
    std::string DeviceNumber;
    const MirrorTable* Modules = nullptr;
    const std::array<std::string, 16>* NamesA = nullptr; // left out when null
    const std::array<std::string, 16>* NamesB = nullptr;
};

QByteArray ToJson(const StateJson& s);

} // namespace dq5::ctl
