// Module tables: slot counts, equaliser layout, default frequencies and reset slots.
#include "sonavel/model/tables.h"

namespace dq5 {

// clang-format off
const std::array<int, ModuleCount> SlotCount = {
    95, 75, 31, 115, 115, 49, 49, 46,           // 0..7
    71, 71, 71, 71, 71, 71, 71, 71, 71, 71, 71, 71, // 8..19
    32, 43, 26, 26, 26, 11, 18, 0, 0, 0, 35};   // 20..30

const std::array<int, 12> EditorModules = {0, 2, 3, 5, 7, 8, 20, 21, 22, 25, 26, 30};

// Bands per module; modules 25 and up have zero, so band loops over them do nothing.
const std::array<int, ModuleCount> EqBands = {
    15, 15, 3, 20, 20, 7, 7, 7,                 //
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, //
    3, 6, 5, 5, 5, 0, 0, 0, 0, 0, 0};

// Slot of band 0's mode per module; bands then take five consecutive slots each, except module 2,
// whose EqMarker selects the ten-slot layout.
const std::array<int, ModuleCount> EqFirstSlot = {
    10, 0, EqMarker, 15, 15, 14, 14, 11,        //
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, //
    17, 1, 1, 1, 1, 21, 21, 21, 21, 21, 35};

// Row of EqDefaultFreq that each module takes its default positions from; for example, modules
// 8..19 all use row 3.
const std::array<int, ModuleCount> EqFamily = {
    0, 0, 8, 1, 1, 2, 2, 2, //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, //
    5, 6, 4, 4, 4, 3, 3, 3, 3, 3, 3};

// Rows list frequency positions (0..361); entries past a row's listed values are zero from
// aggregate initialisation, so row 2 gives 0 for bands 7 and up.
const std::array<std::array<int, EqFamilyRoom>, 9> EqDefaultFreq = {{
    {2, 25, 49, 73, 96, 120, 144, 167, 187, 215, 238, 262, 287, 309, 333},
    {2, 25, 49, 73, 96, 120, 144, 167, 187, 215, 238, 262, 287, 299, 313, 323, 333, 343, 353, 360},
    {2, 50, 100, 150, 200, 250, 300},
    {2, 32, 62, 92, 122, 152, 182, 212, 242, 272, 302},
    {2, 70, 140, 210, 280, 350},
    {20, 129, 280},
    {20, 129, 280, 20, 129, 280},
    {2, 25, 49, 73, 96, 120, 144, 167, 187, 215, 238, 262, 287, 309, 333},
    {20, 129, 280},
}};

// Paired channels share one reset slot, for example modules 8 and 9 both give slot 8, while module
// 21 gives 18.
const std::array<int, 25> EqResetSlot = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 9, 10,
                                         10, 11, 11, 12, 12, 13, 13, 14, 18, 15, 16, 17};

const std::array<int, ModuleCount> FilterSlot = {
    4, -1, -1, 9, 9, 9, 9, 6,                       // 0..7
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, // 8..19
    12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};    // 20..30

// clang-format on

int EqSlot(int module, int band, int k) {
    if (module < 0 || module >= ModuleCount) {
        return 0;
    }
    const int first = EqFirstSlot[module];
    if (first == EqMarker) {
        // Dynamic equaliser bands span ten slots from an offset of two: band 1, k 3 gives 10 + 3 +
        // 2 = 15.
        return 10 * band + k + 2;
    }
    // Five slots per band: module 3, band 2, k 1 gives 15 + 10 + 1 = 26.
    return first + 5 * band + k;
}

int EqDefaultPosition(int module, int band) {
    // An out-of-range module or band gives position 0 rather than reading past the tables.
    if (module < 0 || module >= ModuleCount || band < 0 || band >= EqFamilyRoom) {
        return 0;
    }
    return EqDefaultFreq[static_cast<std::size_t>(EqFamily[module])]
                        [static_cast<std::size_t>(band)];
}

int EqBandDefault(int module, int band, int k) {
    switch (k) {
    case 0:
        return 1; // peak
    case 1:
        return EqDefaultPosition(module, band);
    case 2:
        return 120; // 0 dB
    default:
        // k 3 and k 4, and any k above 2, reset to 16.
        return 16; // both Q values
    }
}

int HighPassSlot(int module) {
    if (module < 0 || module >= ModuleCount) {
        return -1;
    }
    return FilterSlot[static_cast<std::size_t>(module)];
}

} // namespace dq5
