// The page selector's table and its further effects.
#include "sonavel/editor/page_select.h"

#include "sonavel/model/address.h"
#include "sonavel/model/parameter_store.h"

namespace dq5 {

// Sets the selection values and the page for tag `t`, and may rewrite `t` itself: tag 7 outside
// the centre view becomes 6. Every section after the first switch reads the rewritten tag, so that
// case is laid out as surround, not centre.
PageChoice SelectPage(int t, PageState& st, Selection& sel, const ParameterStore& store,
                      bool manualMode) {
    PageChoice r;
    st.CurrentNavTag = t;
    switch (t) {
    case 0:
        sel.MusicSelect = 0;
        r.SubTab = 0;
        // The music tag opens module 2 page 8 while MusicDeqShown is set, and module 0 page 0
        // otherwise.
        r.Page = st.MusicDeqShown ? MakeAddr(2, 8) : MakeAddr(0, 0);
        break;
    case 1:
        r.Page = MakeAddr(2, 8);
        break;
    case 2:
        // Only MicView 2 selects mic 4; any other view selects 3. The view itself is left as it
        // is.
        sel.MicSelect = st.MicView == 2 ? 4 : 3;
        r.SubTab = 5;
        r.Page = MakeAddr(3, 1);
        break;
    case 3:
        // The linked view keeps MicSelect 3. Any other view is forced to view 2 with MicSelect 4.
        if (st.MicView == 1) {
            sel.MicSelect = 3;
        } else {
            sel.MicSelect = 4;
            st.MicView = 2;
        }
        r.Page = MakeAddr(3, 1);
        break;
    case 4:
        r.SubTab = 1;
        // The effect selection becomes the module number, except that 6 maps onto module 5:
        // EffectSelect 3 gives MakeAddr(3, 2), and 6 gives MakeAddr(5, 2).
        r.Page = MakeAddr(sel.EffectSelect == 6 ? 5 : sel.EffectSelect, 2);
        break;
    case 5:
        // The base is 10 in view 2 and 8 otherwise, plus the scene: MainLRView 2 with Scene 1
        // gives OutputSelect 11.
        sel.OutputSelect = (st.MainLRView == 2 ? 10 : 8) + sel.Scene;
        r.SubTab = 2;
        r.Page = MakeAddr(8, 3);
        break;
    case 6:
    case 7:
        // Tags 6 and 7 share one branch. Centre view 0 keeps the tag and selects 16 + Scene; any
        // other view takes the surround outputs and rewrites the tag to 6.
        if (st.CenSurView == 0) {
            sel.OutputSelect = 16 + sel.Scene;
        } else {
            t = 6;
            st.CurrentNavTag = 6;
            sel.OutputSelect = (st.SurroundLRView == 2 ? 14 : 12) + sel.Scene;
        }
        r.SubTab = 4;
        r.Page = MakeAddr(8, 3);
        break;
    case 8:
        // Outputs 18 and 19 are the values the curve editor checks before it applies its subwoofer
        // filter limits.
        sel.OutputSelect = 18 + sel.Scene;
        r.SubTab = 3;
        r.Page = MakeAddr(8, 3);
        break;
    case 9:
        r.Page = MakeAddr(22, 4);
        break;
    case 10:
        r.Page = MakeAddr(20, 5);
        break;
    case 11:
        r.SubTab = 6;
        r.AuxSubPage = 1;
        r.Page = MakeAddr(21, 6);
        break;
    case 12:
        r.SubTab = 6;
        r.AuxSubPage = 0;
        r.Page = MakeAddr(21, 6);
        break;
    default:
        // Not a navigation tag: the page stays as it is.
        r.Page = st.CurrentPage;
        break;
    }
    // The caller gets the tag after the rewrite, so a request for 7 in surround view comes back as
    // 6.
    r.Tag = t;

    // 1 and 4: output page rows and layout.
    r.OutputPage = t >= 5 && t <= 8;
    r.MixRowsShown = t != 8;
    r.StereoLayout = t == 5 || t == 6;

    // 2: pair captions and the copy group.
    const bool lrFixed = store.UiValue(MakeAddr(30, 3)) != 0;
    switch (t) {
    case 0:
        r.Captions = PairCaptions::Music;
        r.CopyGroupShown = true;
        break;
    case 2:
    case 3:
        r.Captions = PairCaptions::Mic;
        r.CopyGroupShown = true;
        break;
    case 5:
        r.Captions = lrFixed ? PairCaptions::MainOnly : PairCaptions::MainSync;
        r.CopyGroupShown = !lrFixed;
        break;
    case 6:
        r.Captions = lrFixed ? PairCaptions::SurroundOnly : PairCaptions::SurroundSync;
        r.CopyGroupShown = !lrFixed;
        break;
    case 7:
        r.Captions = PairCaptions::Centre;
        r.CopyGroupShown = false;
        break;
    case 8:
        r.Captions = PairCaptions::Subwoofer;
        r.CopyGroupShown = false;
        break;
    // Tag 4 leaves CopyGroupShown as nullopt, so the group keeps its visibility; tags 1 and 9 to
    // 12 hide it.
    case 4:
        break;
    default:
        r.CopyGroupShown = false;
        break;
    }

    // 3: EQ through and the analyser group.
    r.EqPassShown = t != 11 && t != 12;
    r.SpectrumShown = t == 11;

    // 5: enabling.
    if (t > 4) {
        // Tags above 4 tie EQ pass to the manual-mode flag and leave CopyGroupEnabled unchanged.
        r.EqPassEnabled = manualMode;
    } else {
        r.EqPassEnabled = true;
        r.CopyGroupEnabled = true;
    }

    // 6.
    st.CurrentPage = r.Page;
    // The page value is module * 256 + index, so dividing by 256 recovers the module. The default
    // case keeps CurrentPage, so its module also stays the same.
    st.CurrentModule = r.Page / 256;
    return r;
}

} // namespace dq5
