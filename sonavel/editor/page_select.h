#pragma once
// The page selector: which processor module the shared pages stand for after a
// navigation choice, and what the page area shows and hides for it.

#include <cstdint>
#include <optional>

namespace dq5 {

class ParameterStore;
struct Selection;

// Page state shared by the main window and the dispatch.
struct PageState {
    int CurrentNavTag = 0;
    int CurrentPage = 0;   // shown module * 256 + page index
    int CurrentModule = 0; // CurrentPage / 256
    bool MusicDeqShown = false;
    int MicView = 0;        // 0 mic 1, 1 linked, 2 mic 2
    int MainLRView = 0;     // 0 left, 1 linked, 2 right
    int SurroundLRView = 0; // the same for the surround output
    int CenSurView = 0;     // 0 centre, otherwise surround
    bool BindingBusy = false;
};

// Which caption set the left/sync/right buttons and the output labels take; the
// windows hold the texts of both languages.
enum class PairCaptions : std::uint8_t {
    None,         // every caption empty
    Music,        // left and right " "
    Mic,          // "MIC SYNC", "MIC 1", "MIC 2"
    MainSync,     // main output, pair choice shown
    MainOnly,     // main output, L/R permanently linked (system value 30/3 set)
    SurroundSync, // surround output, pair choice shown
    SurroundOnly, // surround, L/R permanently linked
    Centre,
    Subwoofer,
};

struct PageChoice {
    int Tag = 0;                        // the navigation tag after the selector's own changes
    int Page = 0;                       // new CurrentPage
    int SubTab = -1;                    // sheet of the sub-tab strip, -1 unchanged
    int AuxSubPage = -1;                // inner page of the AUX page, -1 unchanged
    bool OutputPage = false;            // tags 5..8: the output page's mix rows and layout apply
    bool MixRowsShown = true;           // mic, echo and reverb rows (hidden on the subwoofer)
    bool StereoLayout = true;           // right delay, L/R link box and right level shown
    std::optional<bool> CopyGroupShown; // nullopt: unchanged
    PairCaptions Captions = PairCaptions::None;
    bool EqPassShown = true;
    bool SpectrumShown = false;
    bool EqPassEnabled = true;
    std::optional<bool> CopyGroupEnabled; // nullopt: unchanged
};

// Runs the selector for navigation tag 0..12: changes the selection values and the
// page state (CurrentNavTag, CurrentPage, CurrentModule, MicView) and
// says what the page area has to show. `manualMode` is module 0 slot 85's flag.
PageChoice SelectPage(int tag, PageState& state, Selection& sel, const ParameterStore& store,
                      bool manualMode);

} // namespace dq5
