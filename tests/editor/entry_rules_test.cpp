// Tests of the entry rules that read the stores.
#include "sonavel/editor/entry_rules.h"

#include "sonavel/model/parameter_store.h"

#include <gtest/gtest.h>

namespace dq5 {
namespace {

// Fixture giving each QAddress test its own default ParameterStore, so a mode value set in one
// test never reaches another.
class QAddressTest : public ::testing::Test {
protected:
    ParameterStore store;
};

// QAddress maps either slot of a band's neighbouring pair onto one slot, chosen from a mode value
// stored elsewhere. For module 0 with slot 10 as the mode, values 0 and 1 pick slot 13 and values
// 2 and 3 pick slot 14, whichever of the two is asked for.
TEST_F(QAddressTest, FollowsTheBandMode) {
    const ModuleAddr mode = MakeAddr(0, 10); // music band 1
    for (int m : {0, 1, 2, 3}) {
        store.SetUiValue(mode, m);
        const ModuleAddr expected = m > 1 ? MakeAddr(0, 14) : MakeAddr(0, 13);
        EXPECT_EQ(QAddress(store, MakeAddr(0, 14)), expected) << "mode " << m;
        EXPECT_EQ(QAddress(store, MakeAddr(0, 13)), expected) << "mode " << m;
    }
    // The same rule holds on module 2: with slot 22 set to 3, both slot 25 and slot 26 map to slot
    // 26.
    store.SetUiValue(MakeAddr(2, 22), 3); // dynamic band 3 is a high shelf
    EXPECT_EQ(QAddress(store, MakeAddr(2, 26)), MakeAddr(2, 26));
    EXPECT_EQ(QAddress(store, MakeAddr(2, 25)), MakeAddr(2, 26));
}

// Addresses outside the mode-dependent pairs come back unchanged, even with a mode of 2 set. This
// includes addresses on modules 30 and 25.
TEST_F(QAddressTest, OtherAddressesUnchanged) {
    store.SetUiValue(MakeAddr(0, 10), 2);
    for (ModuleAddr a : {MakeAddr(0, 12), MakeAddr(0, 4), MakeAddr(30, 3), MakeAddr(25, 4)}) {
        EXPECT_EQ(QAddress(store, a), a);
    }
}

// One StepValue case: scale number, starting raw value, step direction, the page's current module,
// the value put in module 21 slot 0, and the raw value expected back.
struct StepCase {
    int scale;
    int raw;
    int direction;
    int currentModule;
    int auxGain; // module 21 slot 0
    int expected;
};

// Off module 21, every case steps by one raw unit. With scale 3 on module 21, the step size
// follows module 21 slot 0: 0 gives 1, 2 gives 3, 4 gives 5 and 70 gives 5. Scales 27 and 28 still
// step by 1 there. Scale 9 leaves 10 at 10, and direction 0 leaves the value as it was.
TEST(StepValue, Cases) {
    const StepCase cases[] = {
        {2, 100, 1, 0, 0, 101},   {2, 100, -1, 0, 0, 99},   {4, 16, 1, 0, 0, 17},
        {3, 120, 1, 0, 4, 121},   {3, 120, -1, 8, 4, 119},  {3, 120, 1, 21, 0, 121},
        {3, 120, 1, 21, 2, 123},  {3, 120, -1, 21, 4, 115}, {3, 120, 1, 21, 70, 125},
        {27, 150, 1, 21, 4, 151}, {28, 90, -1, 21, 4, 89},  {9, 10, 1, 0, 0, 10},
        {2, 100, 0, 0, 0, 100},
    };
    for (const auto& c : cases) {
        // A new store per case, so each case sees only its own slot-0 value.
        ParameterStore store;
        store.SetUiValue(MakeAddr(21, 0), c.auxGain);
        // ScaleFromNumber's result is dereferenced without a check, so every scale number in the
        // table must be one it accepts.
        EXPECT_EQ(StepValue(*ScaleFromNumber(c.scale), c.raw, c.direction, c.currentModule, store),
                  c.expected)
            << "scale " << c.scale << " raw " << c.raw << " module " << c.currentModule;
    }
}

// Fixture that writes two pairs of module-21 limits into the UI mirror before each test. Slots 31
// and 32 are read as the limits for slot 3, and slots 41 and 42 as the limits for slot 28.
class AuxGainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Music bass: boost limit 150 (+6 dB), cut limit 90 (-6 dB).
        store.SetUiValue(MakeAddr(21, 31), 150);
        store.SetUiValue(MakeAddr(21, 32), 90);
        // Microphone treble: boost 125, cut 115.
        store.SetUiValue(MakeAddr(21, 41), 125);
        store.SetUiValue(MakeAddr(21, 42), 115);
    }
    ParameterStore store;
};

// ClampAuxGain clamps only when the page module is 21 and the address is one of the limited gains.
// Slot 3 is held within 90..150 and slot 28 within 115..125, and 130 inside the range passes
// through. Slot 4, a module-0 address and page 0 all leave 170 untouched.
TEST_F(AuxGainTest, LimitsOnlyTheAuxGainsOnTheAuxPage) {
    const ModuleAddr bass = MakeAddr(21, 3);
    const ModuleAddr treble = MakeAddr(21, 28);
    EXPECT_EQ(ClampAuxGain(bass, 170, 21, store), 150);
    EXPECT_EQ(ClampAuxGain(bass, 80, 21, store), 90);
    EXPECT_EQ(ClampAuxGain(bass, 130, 21, store), 130);
    EXPECT_EQ(ClampAuxGain(treble, 130, 21, store), 125);
    EXPECT_EQ(ClampAuxGain(treble, 100, 21, store), 115);
    EXPECT_EQ(ClampAuxGain(bass, 170, 0, store), 170);             // other page
    EXPECT_EQ(ClampAuxGain(MakeAddr(21, 4), 170, 21, store), 170); // a Q, not a gain
    EXPECT_EQ(ClampAuxGain(MakeAddr(0, 12), 170, 21, store), 170);
}

// EnterValue moves the raw value by the direction, then bounds it and returns both raw and text.
// On page 21, 148 stepped up stops at the bass limit 150, shown as "6.0dB". On page 0, 200 with
// direction 0 comes back as 180, and 180 stepped up stays 180, read as "12.0dB". For Q, slot
// (0,14) cuts 30 to 24 while slot (0,13) keeps 30. A band frequency of 360 stepped up stays 360.
TEST_F(AuxGainTest, EnterValueStepsClampsAndLimits) {
    const ModuleAddr bass = MakeAddr(21, 3);
    store.SetUiValue(MakeAddr(21, 0), 4); // 1.0 dB per step
    const Formatted up = EnterValue(store, Scale::BandGain, bass, 148, 1, 21);
    EXPECT_EQ(up.Raw, 150);
    EXPECT_EQ(up.Text, "6.0dB");
    EXPECT_EQ(EnterValue(store, Scale::BandGain, bass, 200, 0, 0).Raw, 180);
    EXPECT_EQ(EnterValue(store, Scale::BandGain, bass, 180, 1, 0).Text, "12.0dB");
    // A shelf band's Q (parameter 4) takes at most 24.
    const Formatted q = EnterValue(store, Scale::BandQ, MakeAddr(0, 14), 30, 0, 0);
    EXPECT_EQ(q.Raw, 24);
    EXPECT_EQ(EnterValue(store, Scale::BandQ, MakeAddr(0, 13), 30, 0, 0).Raw, 30);
    EXPECT_EQ(EnterValue(store, Scale::BandFreq, MakeAddr(0, 11), 360, 1, 0).Raw, 360);
}

// DisplayValue returns the shown value together with a StoreFix naming which mirror to rewrite
// with FixValue. A stored Q of 130 is shown as "128.00", and FixValue 100 is meant for the editor
// mirror alone.
TEST(DisplayValue, LowersAStoredQAbove100InTheEditorMirrorOnly) {
    ParameterStore store;
    const ModuleAddr q = MakeAddr(0, 13);
    store.SetUiValue(q, 130);
    const Shown s = DisplayValue(store, Scale::BandQ, q, 0);
    EXPECT_EQ(s.Text, "128.00");
    EXPECT_EQ(s.Fix, StoreFix::EditorMirror); // the device copy is left alone
    EXPECT_EQ(s.FixValue, 100);

    // A shelf Q between 25 and 100 is shown clamped but stays stored.
    const ModuleAddr shelf = MakeAddr(0, 14);
    // Slot (0,14) holds 30 and is shown as Raw 24, with StoreFix::None asked of the caller.
    store.SetUiValue(shelf, 30);
    const Shown kept = DisplayValue(store, Scale::BandQ, shelf, 0);
    EXPECT_EQ(kept.Raw, 24);
    EXPECT_EQ(kept.Fix, StoreFix::None);
}

// A default store, passed as const, still yields corrections to apply. The AuxBoost slot (21,31)
// is shown as "0.0dB", and FixValue 120 is for both mirrors. With 500 as the last argument, the
// AuxCut slot (21,32) is still shown and corrected as 120.
TEST(DisplayValue, CorrectsAuxLimitsInBothMirrors) {
    const ParameterStore store;
    const Shown boost = DisplayValue(store, Scale::AuxBoost, MakeAddr(21, 31), 0);
    EXPECT_EQ(boost.Text, "0.0dB");
    EXPECT_EQ(boost.Fix, StoreFix::BothMirrors);
    EXPECT_EQ(boost.FixValue, 120);
    const Shown cut = DisplayValue(store, Scale::AuxCut, MakeAddr(21, 32), 500);
    EXPECT_EQ(cut.Raw, 120);
    EXPECT_EQ(cut.FixValue, 120);
}

// One KeepVolumeOrder case: which volume changed, the three values after the change, whether the
// call is a refresh, and the expected Normal, Start, Maximum and Pane.
struct VolumeCase {
    const char* name;
    VolumeKind changed;
    int normal;
    int start;
    int maximum;
    bool refreshing;
    VolumeOrder expected;
};

// Only the changed volume is capped by Maximum; when Maximum itself changes, both Normal and Start
// are capped by it. The volume that did not change may stay above Maximum, as Start 60 does with
// Maximum 50. Pane takes the changed volume's result. When refreshing, nothing is capped and Pane
// takes the changed volume's value as given, for example 70 for Normal.
TEST(KeepVolumeOrder, Cases) {
    const VolumeCase cases[] = {
        {"max lowered below both", VolumeKind::Maximum, 70, 60, 50, false, {50, 50, 50, 50}},
        {"max lowered below normal", VolumeKind::Maximum, 70, 40, 50, false, {50, 40, 50, 50}},
        {"max raised", VolumeKind::Maximum, 30, 20, 80, false, {30, 20, 80, 80}},
        {"normal above max", VolumeKind::Normal, 70, 60, 50, false, {50, 60, 50, 50}},
        {"normal below max", VolumeKind::Normal, 40, 60, 50, false, {40, 60, 50, 40}},
        {"start above max", VolumeKind::Start, 70, 60, 50, false, {70, 50, 50, 50}},
        {"start below max", VolumeKind::Start, 10, 30, 50, false, {10, 30, 50, 30}},
        {"refresh leaves sliders", VolumeKind::Maximum, 70, 60, 50, true, {70, 60, 50, 50}},
        {"refresh pane of normal", VolumeKind::Normal, 70, 60, 50, true, {70, 60, 50, 70}},
    };
    for (const auto& c : cases) {
        const VolumeOrder v =
            KeepVolumeOrder(c.changed, c.normal, c.start, c.maximum, c.refreshing);
        EXPECT_EQ(v.Normal, c.expected.Normal) << c.name;
        EXPECT_EQ(v.Start, c.expected.Start) << c.name;
        EXPECT_EQ(v.Maximum, c.expected.Maximum) << c.name;
        EXPECT_EQ(v.Pane, c.expected.Pane) << c.name;
    }
}

} // namespace
} // namespace dq5
