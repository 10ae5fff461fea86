// The widget-free decisions of the change dispatch: typed text, Q addresses, the
// output sliders, pair views, the equaliser reset and the channel copy.
#include "sonavel/editor/dispatch_rules.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

#include <gtest/gtest.h>

namespace dq5 {
namespace {

TEST(DispatchRules, TypedTextKeepsNumbersAndRefusesTheRest) {
    struct Case {
        dq5::Scale Scale;
        const char* Text;
        std::optional<int> Raw;
    };
    // A text with no number, including a lone minus, gives nullopt, so the caller keeps the
    // control's value.
    const Case cases[] = {
        {Scale::BandFreq, "1k2", ParseValue(Scale::BandFreq, 12)}, // "12": the lowest position
        {Scale::BandFreq, "12a", ParseValue(Scale::BandFreq, 12)},
        {Scale::BandGain, "-3.5dB", ParseValue(Scale::BandGain, -3.5)},
        {Scale::BandFreq, "abc", std::nullopt},
        {Scale::BandFreq, "", std::nullopt},
        {Scale::BandGain, "-", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedRaw(c.Scale, c.Text), c.Raw) << c.Text;
    }
    // A frequency of 12 lands on position 0, so the first two cases both expect raw 0.
    EXPECT_EQ(ParseValue(Scale::BandFreq, 12), 0);
}

TEST(DispatchRules, ShelfModesShowTheShelfQ) {
    const ModuleAddr mode = MakeAddr(0, EqSlot(0, 0, 0));
    // The Q slot sits 3 past the mode address for modes 0 and 1, and 4 past it for modes 2 and 3.
    EXPECT_EQ(ModeQAddress(mode, 0), mode + 3);
    EXPECT_EQ(ModeQAddress(mode, 1), mode + 3);
    EXPECT_EQ(ModeQAddress(mode, 2), mode + 4);
    EXPECT_EQ(ModeQAddress(mode, 3), mode + 4);
}

// Selectors 18 and 19 take the subwoofer scales and link address 0, which means they have no pair
// to link.
TEST(DispatchRules, SubwooferSlidersStopAt142) {
    for (int sel : {18, 19}) {
        const OutputSetup s = OutputSetupFor(sel);
        EXPECT_EQ(s.FreqMaximum, 142);
        EXPECT_EQ(s.FreqScale, Scale::SubFreqPane);
        EXPECT_EQ(s.LevelPaneScale, Scale::SubMixLevel);
        EXPECT_EQ(s.LinkAddress, 0);
    }
    // Main outputs reach 360; main links through 89 with its right side in module 10, surround
    // through 90 with module 14.
    const OutputSetup main = OutputSetupFor(8);
    EXPECT_EQ(main.FreqMaximum, 360);
    EXPECT_EQ(main.LinkAddress, 89);
    EXPECT_EQ(main.RightModule, 10);
    const OutputSetup sur = OutputSetupFor(13);
    EXPECT_EQ(sur.LinkAddress, 90);
    EXPECT_EQ(sur.RightModule, 14);
    EXPECT_EQ(OutputSetupFor(16).LinkAddress, 0); // centre: no pair
}

TEST(DispatchRules, PairViewFollowsTheProcessor) {
    // The second argument sets views 0 and 1 outright; view 2 is kept when it is 0, while view 1
    // falls back to 0.
    EXPECT_EQ(RefreshedView(0, 1), 1);
    EXPECT_EQ(RefreshedView(1, 0), 0);
    EXPECT_EQ(RefreshedView(2, 0), 2); // right survives an unlinked refresh
    EXPECT_EQ(RefreshedView(0, 0), 0);
}

TEST(DispatchRules, PairsByPage) {
    EXPECT_EQ(PairOf(0, 0), PairKind::Music);
    EXPECT_EQ(PairOf(2, 1), PairKind::None); // dynamic EQ: the buttons do nothing
    EXPECT_EQ(PairOf(3, 2), PairKind::Mic);
    EXPECT_EQ(PairOf(8, 5), PairKind::Main);
    EXPECT_EQ(PairOf(12, 6), PairKind::Surround);
    EXPECT_EQ(PairOf(16, 7), PairKind::None);
    // The surround link address is the same 90 that OutputSetupFor(13) reports, so both paths
    // write one slot.
    EXPECT_EQ(PairLinkAddress(PairKind::Mic), MakeAddr(3, 13));
    EXPECT_EQ(PairLinkAddress(PairKind::Surround), 90);
}

} // namespace
} // namespace dq5
