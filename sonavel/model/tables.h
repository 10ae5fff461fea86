#pragma once
// Read-only description of the processor's modules and their equalisers.

#include "sonavel/model/address.h"

#include <array>

namespace dq5 {

inline constexpr int EqMarker = 514; // EqFirstSlot of the dynamic equaliser (ten-slot bands)
inline constexpr int EqFamilyRoom = 20;

extern const std::array<int, ModuleCount> SlotCount;
extern const std::array<int, 12> EditorModules;
extern const std::array<int, ModuleCount> EqBands;
extern const std::array<int, ModuleCount> EqFirstSlot;
extern const std::array<int, ModuleCount> EqFamily;
extern const std::array<std::array<int, EqFamilyRoom>, 9> EqDefaultFreq;
extern const std::array<int, 25> EqResetSlot; // modules 0..24 -> slot of module 26

// Slot of band `band`, parameter `k` (0 mode, 1 freq, 2 gain, 3 Q, 4 shelf Q).
int EqSlot(int module, int band, int k);

// Default centre-frequency position of a module's band.
int EqDefaultPosition(int module, int band);

// Band parameter `k` as an equaliser reset leaves it: peak, the family's
// frequency, 0 dB, Q 16 (both Q values).
int EqBandDefault(int module, int band, int k);

// Type slot of a channel's high-pass filter; its frequency is the next slot and
// the low-pass type and frequency the two after. -1 for modules without filters.
int HighPassSlot(int module);

} // namespace dq5
