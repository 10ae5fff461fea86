// Binding tables: tags, hints, companions, groups and the device-mirror rules.
#include "sonavel/model/binding.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dq5 {
namespace {

// Binding twice must leave the same tags as binding once.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        tables.BindControls(store);
        tables.BindControls(store); // the main window binds twice
    }
    // A missing name yields -2, which no expected tag uses, so the check fails instead of reading
    // a binding through NoControl.
    int TagOf(const std::string& name, FormId form = FormId::Main) const {
        const int i = tables.Find(name, form);
        EXPECT_NE(i, NoControl) << name;
        return i == NoControl ? -2 : tables.BindingOf(i).Tag;
    }
    // No NoControl check is made, so only names that exist may be passed.
    std::optional<int> PlaceOf(const std::string& name) const {
        return tables.BindingOf(tables.Find(name)).Place;
    }
    ParameterStore store;
    BindingTables tables;
};

// A bare number is a module 0 slot (MusQEdit3 is slot 24); the others are module * 256 + slot, for
// example SysLRBtn1 is module 30 slot 3.
TEST_F(BindingTest, TagExamples) {
    struct Case {
        const char* Name;
        int Tag;
    };
    const Case cases[] = {
        {"MusQEdit3", 24},
        {"MusModeBox3", 20},
        {"MainLRLinkBox", 90},
        {"MainRdelayBar", 14 * 256 + 10},
        {"MainRdelayPane", 14 * 256 + 10},
        {"MusQEdit1", 14},
        {"SysVolRunBtn2", 25 * 256 + 9},
        {"SysLRBtn1", 30 * 256 + 3},
        {"MusGain1Edit", 0},
        {"MicHPFrePane", 3 * 256 + 10},
        {"AUXMIC2GainEdit3", 21 * 256 + 28},
        {"MusFreUpDownBtn1", 11},
        {"MusEQGainBar2", 17},
        {"HintQUpDownBtn1", 22 * 256 + 5},
        {"RzSpinButtons16", 3 * 256 + 17},
        {"DEQGainUpDownBtn2", 2 * 256 + 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TagOf(c.Name), c.Tag) << c.Name;
    }
}

// The four mode buttons share tag 10 and differ only by place 0 to 3, and CompanionAt(10, place)
// finds each one again.
TEST_F(BindingTest, ModeLabelsOfMusicBandOneCarryTheModeSlotAndIndex) {
    const char* names[] = {"MusBYBtn1", "MusPEQBtn1", "MusLSQBtn1", "MusHSQBtn1"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(TagOf(names[i]), 10);
        EXPECT_EQ(PlaceOf(names[i]), i);
        EXPECT_EQ(tables.CompanionAt(10, i), tables.Find(names[i]));
    }
    EXPECT_EQ(PlaceOf("DEQHEQBtn3"), 3);
    EXPECT_EQ(TagOf("DEQHEQBtn3"), 2 * 256 + 22);
}

// Binding into a fresh store keeps the device values at 25/1 and 2/4, zeroes those at 0/20 and
// 25/9, and then writes 360 at 0/7. The slider's pane has tag -1, and binding is no longer busy
// afterwards.
TEST_F(BindingTest, MasterVolumeSlidersKeepTheirDeviceValuesAndPanesHaveNoTag) {
    ParameterStore s;
    s.SetDeviceValue(MakeAddr(25, 1), 55);
    s.SetDeviceValue(MakeAddr(2, 4), 77); // DEQ band 1 gain
    s.SetDeviceValue(MakeAddr(0, 20), 3); // music band 3 mode
    s.SetDeviceValue(MakeAddr(25, 9), 4); // Example slot of module 25
    BindingTables t;
    t.BindControls(s);
    EXPECT_EQ(s.DeviceValue(MakeAddr(25, 1)), 55);
    EXPECT_EQ(s.DeviceValue(MakeAddr(2, 4)), 77);
    EXPECT_EQ(s.DeviceValue(MakeAddr(0, 20)), 0);
    EXPECT_EQ(s.DeviceValue(MakeAddr(25, 9)), 0);
    EXPECT_EQ(s.DeviceValue(MakeAddr(0, 7)), 360); // start-up default written after
    EXPECT_EQ(t.BindingOf(t.Find("SysMusNormalVolBar")).Tag, MakeAddr(25, 1));
    EXPECT_EQ(t.BindingOf(t.Find("SysMusNormalVolPane")).Tag, -1);
    EXPECT_FALSE(t.BindingBusy());
}

// For every band, slots 0 to 4 each map to a real control other than the example. Slots 3 and 4
// share one control. Slot 3 of module 30 maps to the example, and module 27 slot 0 maps to
// nothing.
TEST_F(BindingTest, EveryBandSlotHasItsEditAndQEditServesBothQSlots) {
    for (int m : {0, 2, 3, 5, 7, 8, 20, 21, 22}) {
        for (int b = 0; b < EqBands[m]; ++b) {
            for (int k = 0; k <= 4; ++k) {
                const int c = tables.ControlAt(MakeAddr(m, EqSlot(m, b, k)));
                ASSERT_NE(c, NoControl) << m << " " << b << " " << k;
                EXPECT_NE(c, ExampleIndex);
            }
            EXPECT_EQ(tables.ControlAt(MakeAddr(m, EqSlot(m, b, 3))),
                      tables.ControlAt(MakeAddr(m, EqSlot(m, b, 4))));
        }
    }
    EXPECT_EQ(tables.Control(tables.ControlAt(MakeAddr(21, EqSlot(21, 4, 1)))).Name,
              "AUXMICFreEdit2");
    EXPECT_EQ(tables.PartnerAt(MakeAddr(0, 20)), NoControl);
    EXPECT_EQ(tables.PartnerAt(MakeAddr(0, 0)), tables.Find("MusGain1Edit"));
    EXPECT_EQ(tables.ControlAt(MakeAddr(30, 3)), ExampleIndex);
    EXPECT_EQ(tables.ControlAt(MakeAddr(27, 0)), NoControl);
}

// The pair (window, name) must be unique. InputBtn3 exists in both windows as two controls, and
// the input-panel one has tag 2.
TEST_F(BindingTest, NamesAreUniquePerWindowAndInputButtonsExistTwice) {
    std::set<std::pair<int, std::string>> seen;
    for (const auto& c : tables.Controls()) {
        EXPECT_TRUE(seen.insert({static_cast<int>(c.Form), c.Name}).second) << c.Name;
    }
    EXPECT_NE(tables.Find("InputBtn3", FormId::InputPanel), tables.Find("InputBtn3"));
    EXPECT_EQ(tables.BindingOf(tables.Find("InputBtn3", FormId::InputPanel)).Tag, 2);
}

// In NavigationButtons the index equals the tag for 0 to 12. PointLabels[1] has 20 labels, and row
// 7 has none at index 0.
TEST_F(BindingTest, GroupsInTheirOrder) {
    auto names = [&](const std::vector<int>& g) {
        std::string s;
        for (int i : g) {
            s += tables.Control(i).Name + ",";
        }
        return s;
    };
    EXPECT_EQ(names(tables.CopyButtons), "SameBtn,LeftBtn,RightBtn,");
    EXPECT_EQ(names(tables.LeftSyncRightButtons), "LeftBtn,SameBtn,RightBtn,");
    ASSERT_EQ(tables.NavigationButtons.size(), 13U);
    for (int tag = 0; tag < 13; ++tag) {
        EXPECT_EQ(tables.BindingOf(tables.NavigationButtons[static_cast<std::size_t>(tag)]).Tag,
                  tag);
    }
    EXPECT_EQ(tables.Control(tables.NavigationButtons[12]).Name, "HintAuxBtn");
    EXPECT_EQ(tables.GainSpinButtons.size(), 62U);
    EXPECT_EQ(tables.Control(tables.PointLabels[1][19]).Name, "MicEQPointLabel20");
    EXPECT_EQ(tables.PointLabels[1][20], NoControl);
    EXPECT_EQ(tables.PointLabels[7][0], NoControl);
    EXPECT_EQ(tables.Control(tables.PointLabels[8][2]).Name, "DEQPointLabel3");
}

// A hint names a scale on value controls and a place on everything else.
TEST(ReadHint, ReadsTheHintByWhatTheControlIs) {
    // EditBox, ValuePane and a DropList hint of 1 give a scale. A DropList hint of 21, a button
    // and a label give a place instead, and an empty hint gives neither.
    struct Case {
        ControlKind Kind;
        const char* Hint;
        std::optional<Scale> ValueScale;
        std::optional<int> Place;
    };
    const Case cases[] = {
        {ControlKind::EditBox, "2", Scale::BandFreq, std::nullopt},
        {ControlKind::ValuePane, "29", Scale::SubMixLevel, std::nullopt},
        {ControlKind::DropList, "1", Scale::ListItem, std::nullopt},
        {ControlKind::DropList, "21", std::nullopt, 21}, // a low-pass type list
        {ControlKind::BitmapButton, "0", std::nullopt, 0},
        {ControlKind::Label, "3", std::nullopt, 3},
        {ControlKind::EditBox, "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const ControlRecord r = ReadHint(c.Kind, c.Hint);
        EXPECT_EQ(r.ValueScale, c.ValueScale) << c.Hint;
        EXPECT_EQ(r.Place, c.Place) << c.Hint;
    }
}

} // namespace
} // namespace dq5
