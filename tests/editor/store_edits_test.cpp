// Tests of the whole-channel store edits: the equaliser reset and the channel copy.
#include "sonavel/editor/dispatch_rules.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/store_edits.h"
#include "sonavel/model/tables.h"

#include <gtest/gtest.h>

namespace dq5 {
namespace {

// With EffectSelect 6, ResetModule maps page 5 to module 6. ResetEqStores then returns command
// address (26,6) and resets all 7 bands: field 1 to EqDefaultPosition, field 2 to 120 and field 4
// to 16.
TEST(StoreEdits, ResetOfEchoBWritesModuleSixInBothMirrors) {
    ParameterStore store;
    Selection sel;
    sel.EffectSelect = 6;
    sel.Scene = 0;
    const int m = ResetModule(5, sel);
    ASSERT_EQ(m, 6);
    // Each band's field 2 is first set to 7 in both mirrors, so the checks show the reset
    // overwrote it.
    for (int b = 0; b < EqBands[6]; ++b) {
        store.SetUiValue(MakeAddr(6, EqSlot(6, b, 2)), 7);
        store.SetDeviceValue(MakeAddr(6, EqSlot(6, b, 2)), 7);
    }
    const auto cmd = ResetEqStores(store, sel, m);
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(*cmd, MakeAddr(26, 6));
    EXPECT_EQ(EqBands[6], 7);
    for (int b = 0; b < EqBands[6]; ++b) {
        EXPECT_EQ(store.DeviceValue(MakeAddr(6, EqSlot(6, b, 1))), EqDefaultPosition(6, b));
        EXPECT_EQ(store.UiValue(MakeAddr(6, EqSlot(6, b, 2))), 120);
        EXPECT_EQ(store.DeviceValue(MakeAddr(6, EqSlot(6, b, 4))), 16);
    }
}

// In scene 1 with output 11, page 8 resets module 11 and the command goes to (26,9). Only the
// device mirror's gain returns to 120; the UI mirror keeps 5.
TEST(StoreEdits, ResetInTheDanceSceneTouchesOnlyTheDeviceMirror) {
    ParameterStore store;
    Selection sel;
    sel.OutputSelect = 11;
    sel.Scene = 1;
    const int m = ResetModule(8, sel);
    ASSERT_EQ(m, 11);
    const ModuleAddr gain = MakeAddr(11, EqSlot(11, 0, 2));
    store.SetUiValue(gain, 5);
    const auto cmd = ResetEqStores(store, sel, m);
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(*cmd, MakeAddr(26, 9));
    EXPECT_EQ(store.DeviceValue(gain), 120);
    EXPECT_EQ(store.UiValue(gain), 5);
}

// Module 100 resets the stores but returns no command. Afterwards, module 0's field 2 reads 120 in
// the UI mirror and module 24's field 0 reads 1 in the device mirror.
TEST(StoreEdits, StartupResetSendsNothing) {
    ParameterStore store;
    EXPECT_FALSE(ResetEqStores(store, Selection{}, 100).has_value());
    EXPECT_EQ(store.UiValue(MakeAddr(0, EqSlot(0, 0, 2))), 120);
    EXPECT_EQ(store.DeviceValue(MakeAddr(24, EqSlot(24, 0, 0))), 1);
}

// Copying page 8 with selection 5 writes module 8 onto module 10 and module 9 onto module 11 for
// slots 0 to 70; for example 212 lands in (11,12). Slots 10 and 11 of module 10 and slot 11 of
// module 11 keep their values. Slot 71 and module 14 stay as they were.
TEST(StoreEdits, MainCopyKeepsTheRightDelayAndLevel) {
    ParameterStore store;
    for (int s = 0; s <= 70; ++s) {
        store.SetDeviceValue(MakeAddr(8, s), 100 + s);
        store.SetDeviceValue(MakeAddr(9, s), 200 + s);
    }
    store.SetDeviceValue(MakeAddr(10, 10), 33);
    store.SetDeviceValue(MakeAddr(10, 11), 44);
    store.SetDeviceValue(MakeAddr(11, 11), 55);
    store.SetDeviceValue(MakeAddr(10, 71), 9); // beyond the copied range
    CopyChannelStores(store, 8, 5);
    EXPECT_EQ(store.DeviceValue(MakeAddr(10, 0)), 100);
    EXPECT_EQ(store.DeviceValue(MakeAddr(10, 70)), 170);
    EXPECT_EQ(store.DeviceValue(MakeAddr(11, 12)), 212);
    EXPECT_EQ(store.DeviceValue(MakeAddr(10, 10)), 33);
    EXPECT_EQ(store.DeviceValue(MakeAddr(10, 11)), 44);
    EXPECT_EQ(store.DeviceValue(MakeAddr(11, 11)), 55);
    EXPECT_EQ(store.DeviceValue(MakeAddr(10, 71)), 9);
    EXPECT_EQ(store.DeviceValue(MakeAddr(14, 0)), 0); // surround untouched
}

// Copying page 0 with selection 0 moves module 0's slots down by ten into module 1: slot 10 lands
// on slot 0 and slot 84 on slot 74. Slot 9's 99 does not reach slot 0, and slot 75 stays 0.
TEST(StoreEdits, MusicCopyMovesBankAOntoBankB) {
    ParameterStore store;
    store.SetDeviceValue(MakeAddr(0, 10), 1);
    store.SetDeviceValue(MakeAddr(0, 84), 84);
    store.SetDeviceValue(MakeAddr(0, 9), 99);
    CopyChannelStores(store, 0, 0);
    EXPECT_EQ(store.DeviceValue(MakeAddr(1, 0)), 1);
    EXPECT_EQ(store.DeviceValue(MakeAddr(1, 74)), 84);
    EXPECT_EQ(store.DeviceValue(MakeAddr(1, 75)), 0);
}

} // namespace
} // namespace dq5
