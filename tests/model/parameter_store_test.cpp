// Tests of the parameter store and the address remap.
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/tables.h"

#include <gtest/gtest.h>

namespace dq5 {
namespace {

// One row of the remap table: a gtest name suffix, the selection in force, an editor-side address
// and the device address ToDeviceAddress must return for it.
struct RemapCase {
    const char* name;
    Selection sel;
    ModuleAddr editor;
    ModuleAddr device;
};

// Sets only the five named selects; every other Selection field, such as MusicSelect, keeps the
// value a default-constructed Selection gives it.
Selection With(int mic, int effect, int output, int hint, int scene) {
    Selection s;
    s.MicSelect = mic;
    s.EffectSelect = effect;
    s.OutputSelect = output;
    s.HintSelect = hint;
    s.Scene = scene;
    return s;
}

// Each RemapCase passed to INSTANTIATE_TEST_SUITE_P below becomes one test, named by the row's
// name through the generator lambda.
class RemapTest : public ::testing::TestWithParam<RemapCase> {};

// Only the static mapping is checked here, so no ParameterStore instance is needed.
TEST_P(RemapTest, MapsEditorToDevice) {
    EXPECT_EQ(ParameterStore::ToDeviceAddress(GetParam().sel, GetParam().editor),
              GetParam().device);
}

// Rows that use kDefault expect every address to map to itself.
const Selection kDefault;

// Under MicSelect 4, "mic2_band" moves module 3 slot 20 to module 4 slot 20, while
// "mic_link_stays" keeps module 3 slot 13 where it is under the same selection. So the remap
// depends on the slot as well as the module. The output rows send module 8 slots to module 9, 11
// or 16, depending on OutputSelect and the slot. Row names become test names, so each must be
// unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RemapTest,
    ::testing::Values(
        RemapCase{"mic2_band", With(4, 5, 8, 22, 1), MakeAddr(3, 20), MakeAddr(4, 20)},
        RemapCase{"mic_link_stays", With(4, 5, 8, 22, 1), MakeAddr(3, 13), MakeAddr(3, 13)},
        RemapCase{"reverb_keeps_echo", With(3, 7, 8, 22, 1), MakeAddr(5, 4), MakeAddr(5, 4)},
        RemapCase{"echo_b", With(3, 6, 8, 22, 1), MakeAddr(5, 4), MakeAddr(6, 4)},
        RemapCase{"main_right_eq", With(3, 5, 11, 22, 1), MakeAddr(8, 30), MakeAddr(11, 30)},
        RemapCase{"main_limiter", With(3, 5, 11, 22, 1), MakeAddr(8, 13), MakeAddr(9, 13)},
        RemapCase{"main_delay_left", With(3, 5, 11, 22, 1), MakeAddr(8, 10), MakeAddr(9, 10)},
        RemapCase{"main_delay_right", With(3, 5, 11, 22, 1), MakeAddr(10, 10), MakeAddr(11, 10)},
        RemapCase{"surround_right_sing", With(3, 5, 13, 22, 0), MakeAddr(14, 11), MakeAddr(14, 11)},
        RemapCase{"centre_limiter", With(3, 5, 16, 22, 0), MakeAddr(8, 13), MakeAddr(16, 13)},
        RemapCase{"centre_delay", With(3, 5, 16, 22, 0), MakeAddr(8, 10), MakeAddr(16, 10)},
        RemapCase{"hint3", With(3, 5, 8, 24, 1), MakeAddr(22, 7), MakeAddr(24, 7)},
        RemapCase{"music", kDefault, MakeAddr(0, 40), MakeAddr(0, 40)},
        RemapCase{"deq", kDefault, MakeAddr(2, 5), MakeAddr(2, 5)},
        RemapCase{"reverb", kDefault, MakeAddr(7, 3), MakeAddr(7, 3)},
        RemapCase{"record", kDefault, MakeAddr(20, 12), MakeAddr(20, 12)},
        RemapCase{"aux", kDefault, MakeAddr(21, 3), MakeAddr(21, 3)},
        RemapCase{"volume", kDefault, MakeAddr(25, 0), MakeAddr(25, 0)},
        RemapCase{"system", kDefault, MakeAddr(30, 2), MakeAddr(30, 2)}),
    [](const auto& p) { return std::string(p.param.name); });

// The test expects MusicSelect 1 to move module 0 slots 10..84 into module 1 shifted down by ten
// (10→0, 84→74). Slot 85, just past that run, stays in module 0.
TEST(ParameterStore, MusicBankBMapsBandsToModuleOne) {
    Selection sel;
    sel.MusicSelect = 1;
    EXPECT_EQ(ParameterStore::ToDeviceAddress(sel, MakeAddr(0, 10)), MakeAddr(1, 0));
    EXPECT_EQ(ParameterStore::ToDeviceAddress(sel, MakeAddr(0, 84)), MakeAddr(1, 74));
    EXPECT_EQ(ParameterStore::ToDeviceAddress(sel, MakeAddr(0, 85)), MakeAddr(0, 85));
}

// StoreValue writes the UI mirror at the editor address and the device mirror at the remapped
// address, and returns the remapped one.
TEST(ParameterStore, StoreValueWritesBothMirrorsAndReturnsDeviceAddress) {
    ParameterStore store;
    Selection sel;
    sel.MicSelect = 4;
    EXPECT_EQ(store.StoreValue(sel, MakeAddr(3, 20), 77), MakeAddr(4, 20));
    EXPECT_EQ(store.UiValue(MakeAddr(3, 20)), 77);
    EXPECT_EQ(store.DeviceValue(MakeAddr(4, 20)), 77);
    // The device cell at the editor address stays 0, so only the remapped device cell was written.
    EXPECT_EQ(store.DeviceValue(MakeAddr(3, 20)), 0);
}

TEST(ParameterStore, AddressesOutsideTheStoreAreIgnored) {
    ParameterStore store;
    // The test expects each of these values to fall outside the store: a negative address, module
    // 31, slots 165 and 255, and 65535. No setter may write any of them, and both getters must
    // return 0 for them.
    for (ModuleAddr bad : {-1, MakeAddr(31, 0), MakeAddr(0, 165), MakeAddr(30, 255), 65535}) {
        store.StoreValue(Selection{}, bad, 5);
        store.SetDeviceValue(bad, 6);
        store.SetUiValue(bad, 7);
        EXPECT_EQ(store.UiValue(bad), 0) << bad;
        EXPECT_EQ(store.DeviceValue(bad), 0) << bad;
    }
    // A full sweep over every valid cell shows that no rejected write landed somewhere inside the
    // store.
    for (int m = 0; m < ModuleCount; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            ASSERT_EQ(store.DeviceValue(MakeAddr(m, s)), 0);
            ASSERT_EQ(store.UiValue(MakeAddr(m, s)), 0);
        }
    }
}

TEST(ParameterStore, PullRestoresEqualityForEveryEditorAddress) {
    ParameterStore store;
    for (int m = 0; m < ModuleCount; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            // Each device cell holds m * 1000 + s, so a pulled UI value tells which device cell it
            // came from.
            store.SetDeviceValue(MakeAddr(m, s), m * 1000 + s);
        }
    }
    const Selection sel = With(4, 6, 13, 23, 1);
    store.PullFromDevice(sel);
    // Only editor modules and their SlotCount slots are compared, not every slot up to SlotRoom.
    for (int h : EditorModules) {
        for (int i = 0; i < SlotCount[h]; ++i) {
            const ModuleAddr a = MakeAddr(h, i);
            ASSERT_EQ(store.UiValue(a), store.DeviceValue(ParameterStore::ToDeviceAddress(sel, a)))
                << h << "/" << i;
        }
    }
    // Right-channel delay and level of the current scene.
    EXPECT_EQ(store.UiValue(MakeAddr(10, 10)), 11 * 1000 + 10);
    // A value of 15011 shows that editor cell 14/11 was pulled from module 15 slot 11 under this
    // selection. The surround_right_sing row, which uses Scene 0, maps the same address to itself.
    EXPECT_EQ(store.UiValue(MakeAddr(14, 11)), 15 * 1000 + 11);
}

// Checks a handful of device cells ApplyStartupDefaults sets, plus 0/86, which it must leave at 0.
TEST(ParameterStore, StartupDefaults) {
    ParameterStore store;
    store.ApplyStartupDefaults();
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 1)), 10);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 7)), 360);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 94)), 13);
    EXPECT_EQ(store.DeviceValue(MakeAddr(6, 12)), 360);
    EXPECT_EQ(store.DeviceValue(MakeAddr(7, 9)), 360);
    EXPECT_EQ(store.DeviceValue(MakeAddr(19, 19)), 360);
    EXPECT_EQ(store.DeviceValue(MakeAddr(30, 20)), 3);
    EXPECT_EQ(store.DeviceValue(MakeAddr(30, 21)), 1);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 86)), 0);
}

// EqSlot(module, band, parameter) gives a slot index. These numbers match the EqParamOf rows in
// the scales tests: EqSlot(2, 1, 0) = 12 puts slot 14 at band 1 parameter 2, and EqSlot(0, 14, 4)
// = 84 and EqSlot(3, 19, 4) = 114 are the last band slots listed there.
TEST(Tables, EqSlot) {
    EXPECT_EQ(EqSlot(2, 1, 0), 12);
    EXPECT_EQ(EqSlot(3, 19, 4), 114);
    EXPECT_EQ(EqSlot(8, 0, 0), 21);
    EXPECT_EQ(EqSlot(0, 14, 4), 84);
    EXPECT_EQ(EqSlot(21, 5, 4), 30);
}

TEST(Tables, EveryBandFitsItsModule) {
    for (int m = 0; m < ModuleCount; ++m) {
        if (EqBands[m] == 0) {
            continue;
        }
        // The last parameter (index 4) of the last band must still lie below SlotCount, and every
        // band must have a positive default position.
        EXPECT_LT(EqSlot(m, EqBands[m] - 1, 4), SlotCount[m]) << m;
        for (int b = 0; b < EqBands[m]; ++b) {
            EXPECT_GT(EqDefaultPosition(m, b), 0) << m << " band " << b;
        }
    }
}

} // namespace
} // namespace dq5
