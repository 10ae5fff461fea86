#pragma once
// Parameter addresses: module * 256 + slot, the same form for editor and device.

#include <cstdint>

namespace dq5 {

using ModuleAddr = int;
using HighLowData = std::int32_t;

inline constexpr int ModuleCount = 31; // modules 0..30
inline constexpr int SlotRoom = 165;   // slots 0..164

constexpr ModuleAddr MakeAddr(int module, int slot) {
    return module * 256 + slot;
}
constexpr int ModuleOf(ModuleAddr a) {
    return a / 256;
}
constexpr int SlotOf(ModuleAddr a) {
    return a % 256;
}

// True when the address names a cell of the mirrors.
constexpr bool InStore(ModuleAddr a) {
    return a >= 0 && ModuleOf(a) < ModuleCount && SlotOf(a) < SlotRoom;
}

} // namespace dq5
