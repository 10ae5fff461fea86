// The page selector: selection values, resulting page and the page area effects.
#include "sonavel/editor/page_select.h"
#include "sonavel/model/parameter_store.h"

#include <gtest/gtest.h>

namespace dq5 {
namespace {

// Bundles the page state, selection and store that SelectPage reads and writes, so each test can
// inspect what a call changed. The manual flag defaults to true.
struct Fixture {
    PageState st;
    Selection sel;
    ParameterStore store;
    PageChoice Select(int t, bool manual = true) { return SelectPage(t, st, sel, store, manual); }
};

// Tag 5 in scene 1 with MainLRView 2 selects output 11 and page 8*256+3. CurrentModule 8 matches
// the high part of the page value.
TEST(SelectPageTest, MainOutputRightInDanceScene) {
    Fixture f;
    f.st.MainLRView = 2;
    f.sel.Scene = 1;
    const auto r = f.Select(5);
    EXPECT_EQ(f.sel.OutputSelect, 11);
    EXPECT_EQ(r.Page, 8 * 256 + 3);
    EXPECT_EQ(f.st.CurrentModule, 8);
    EXPECT_TRUE(r.StereoLayout);
    EXPECT_EQ(r.Captions, PairCaptions::MainSync);
}

// Tag 7 depends on CenSurView. With 1, it turns into nav tag 6 with output 12 and sub-tab 4. With
// 0, it selects output 16 with centre captions, no stereo layout and the copy group hidden.
TEST(SelectPageTest, CentreButtonWithSurroundChosenBecomesSurround) {
    Fixture f;
    f.st.CenSurView = 1;
    f.st.SurroundLRView = 0;
    f.sel.Scene = 0;
    const auto r = f.Select(7);
    EXPECT_EQ(f.sel.OutputSelect, 12);
    EXPECT_EQ(f.st.CurrentNavTag, 6);
    EXPECT_EQ(r.Tag, 6);
    EXPECT_EQ(r.SubTab, 4);

    f.st.CenSurView = 0;
    const auto c = f.Select(7);
    EXPECT_EQ(f.sel.OutputSelect, 16);
    EXPECT_EQ(c.Captions, PairCaptions::Centre);
    EXPECT_FALSE(c.StereoLayout);
    EXPECT_EQ(c.CopyGroupShown, std::optional<bool>(false));
}

// Tag 3 sets MicSelect 4 and MicView 2. A following tag 2 keeps MicSelect at 4 and lands on page
// 3*256+1 with sub-tab 5.
TEST(SelectPageTest, SecondMicrophoneThenFirstKeepsMicTwo) {
    Fixture f;
    f.st.MicView = 0;
    f.Select(3);
    EXPECT_EQ(f.sel.MicSelect, 4);
    EXPECT_EQ(f.st.MicView, 2);
    const auto r = f.Select(2);
    EXPECT_EQ(f.sel.MicSelect, 4);
    EXPECT_EQ(r.Page, 3 * 256 + 1);
    EXPECT_EQ(r.SubTab, 5);
}

// Tag 4 takes its page module from EffectSelect: 7 gives module 7, but 6 gives module 5. This page
// leaves CopyGroupShown empty rather than false.
TEST(SelectPageTest, EffectsPageFollowsEffectSelect) {
    Fixture f;
    f.sel.EffectSelect = 7;
    EXPECT_EQ(f.Select(4).Page, 7 * 256 + 2);
    f.sel.EffectSelect = 6;
    const auto r = f.Select(4);
    EXPECT_EQ(r.Page, 5 * 256 + 2);
    EXPECT_FALSE(r.CopyGroupShown.has_value());
}

// Tag 0 with MusicDeqShown gives page 2*256+8 and resets MusicSelect from 1 to 0. Without it, the
// page is 0.
TEST(SelectPageTest, MusicWithDynamicEqShownGivesTheDynamicPage) {
    Fixture f;
    f.sel.MusicSelect = 1;
    f.st.MusicDeqShown = true;
    const auto r = f.Select(0);
    EXPECT_EQ(r.Page, 2 * 256 + 8);
    EXPECT_EQ(f.sel.MusicSelect, 0);
    f.st.MusicDeqShown = false;
    EXPECT_EQ(f.Select(0).Page, 0);
}

// Tags 1, 9 and 10 give SubTab -1, and tags 11 and 12 share a page but differ in spectrum and
// AuxSubPage (1 and 0). Tag 8 also hides the mix rows and sets output 19.
TEST(SelectPageTest, PagesAndSideEffectsByTag) {
    struct Case {
        int Tag;
        int Page;
        int SubTab;
        bool EqPass;
        bool Spectrum;
    };
    const Case cases[] = {
        {1, 2 * 256 + 8, -1, true, false},  {8, 8 * 256 + 3, 3, true, false},
        {9, 22 * 256 + 4, -1, true, false}, {10, 20 * 256 + 5, -1, true, false},
        {11, 21 * 256 + 6, 6, false, true}, {12, 21 * 256 + 6, 6, false, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        const auto r = f.Select(c.Tag);
        EXPECT_EQ(r.Page, c.Page) << c.Tag;
        EXPECT_EQ(r.SubTab, c.SubTab) << c.Tag;
        EXPECT_EQ(r.EqPassShown, c.EqPass) << c.Tag;
        EXPECT_EQ(r.SpectrumShown, c.Spectrum) << c.Tag;
    }
    Fixture f;
    const auto sub = f.Select(8);
    EXPECT_FALSE(sub.MixRowsShown);
    EXPECT_EQ(f.sel.OutputSelect, 19);
    EXPECT_EQ(f.Select(11).AuxSubPage, 1);
    EXPECT_EQ(f.Select(12).AuxSubPage, 0);
}

// Value 1 at 30*256+3 makes tag 5 show only the main captions with the copy group hidden. With
// manual false, tag 5 disables EqPass and leaves CopyGroupEnabled unset, while tag 2 enables both.
TEST(SelectPageTest, FixedLeftRightHidesTheCopyGroupAndManualModeGatesEqThrough) {
    Fixture f;
    f.store.SetUiValue(30 * 256 + 3, 1);
    const auto r = f.Select(5, false);
    EXPECT_EQ(r.Captions, PairCaptions::MainOnly);
    EXPECT_EQ(r.CopyGroupShown, std::optional<bool>(false));
    EXPECT_FALSE(r.EqPassEnabled);
    EXPECT_FALSE(r.CopyGroupEnabled.has_value());
    const auto m = f.Select(2, false);
    EXPECT_TRUE(m.EqPassEnabled);
    EXPECT_EQ(m.CopyGroupEnabled, std::optional<bool>(true));
}

} // namespace
} // namespace dq5
