#pragma once
// Which editor control stands for which parameter address: the control, partner and
// companion tables, the button groups, the EQ point label rows and the tag derivation.
// Controls are named here, never held: the windows look the names up.

#include "sonavel/model/address.h"
#include "sonavel/model/scales.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dq5 {

class ParameterStore;

enum class ControlKind : std::uint8_t {
    Slider,
    DropList,
    EditBox,
    ValuePane,
    BitmapButton,
    PlainButton,
    Label,
    SpinButton,
};

// What a control is for: which items a list holds and which handler the editor
// connects. Set by the binding, never guessed from a name.
enum class ControlRole : std::uint8_t {
    None,
    BandMode,          // band mode list: BYPSS / PEQ / LSEQ / HSEQ, the mode change
    DynamicType,       // dynamic EQ type list: Off / Below / Above, the mode change
    DynamicTypeButton, // one of a dynamic EQ type's three buttons
    FilterType,        // high-/low-pass type list: the thirteen filter types
    PairLink,          // left/right link list: OFF / ON, the pair buttons
    InputChoice,       // a list whose index is sent as it is (input, pitch switch, AUX step)
    PresetList,        // a list of the processor's presets: no band items, sends nothing yet
    LockList,          // the panel lock switch: OFF / ON sent as its index
    Phase,             // phase toggle
    Toggle,            // on/off toggle sent as 0/1 (recording mutes)
    EqThrough,         // EQ-through toggle
    BandGain,          // a band's gain slider (companion of the gain edit)
    OutputLevel,       // output level slider with its mute button
    MasterVolume,      // master volume slider of the main window
};

// The window that owns a control (names repeat between the main window and the
// input panel, so a control is its window plus its name).
enum class FormId : std::uint8_t { Main, VolumePanel, SavePanel, InputPanel };

// One control's own data: the address it stands for and what its hint says,
// read once by what the control is.
struct ControlRecord {
    int Tag = -1;                    // editor address (or the button's number), -1 none
    std::optional<Scale> ValueScale; // edits, panes, mode lists, value sliders
    // Anything else a hint says: a button's state (0/1) or place in its group, a
    // label's place, a master volume slider's kind (0 normal, 1 start, 2 maximum),
    // a filter type list's point (20 high-pass, 21 low-pass).
    std::optional<int> Place;
};

// A hint as the binding tables write it ("2", "20"), read for a control of `kind`:
// edits and panes name a scale, lists the list-item scale or their point, every
// other kind a place. Empty text says nothing.
ControlRecord ReadHint(ControlKind kind, const std::string& hint);

struct ControlDesc {
    std::string Name;
    ControlKind Kind = ControlKind::EditBox;
    FormId Form = FormId::Main;
    ControlRecord Design; // what the control carries before binding
    ControlRole Role = ControlRole::None;
};

inline constexpr int NoControl = -1;
inline constexpr int ExampleIndex = 0; // the hidden stand-in edit "0Example"

struct Companions {
    std::array<int, 4> Index{NoControl, NoControl, NoControl, NoControl};
};

class BindingTables {
public:
    // Every control the tables or groups name; index 0 is Example.
    const std::vector<ControlDesc>& Controls() const { return controls_; }
    const ControlDesc& Control(int index) const {
        return controls_[static_cast<std::size_t>(index)];
    }
    // Index of a control by window and name, NoControl when unknown.
    int Find(const std::string& name, FormId form = FormId::Main) const;

    int ControlAt(ModuleAddr a) const;
    int PartnerAt(ModuleAddr a) const;
    int CompanionAt(ModuleAddr a, int place) const;

    // The ControlTable entry for an address (the AUX second sub-page rebinds its gains).
    void SetControlAt(ModuleAddr a, int index);

    // Every control's record after the last BindControls (index as Controls()).
    const std::vector<ControlRecord>& Bindings() const { return bindings_; }
    const ControlRecord& BindingOf(int index) const {
        return bindings_[static_cast<std::size_t>(index)];
    }
    void SetTag(int index, int tag) { bindings_[static_cast<std::size_t>(index)].Tag = tag; }

    // Fill the tables and groups, derive tags and hints, zero the device mirror where
    // the rule says so and write the start-up defaults. Safe to run more than once.
    void BindControls(ParameterStore& store);
    bool BindingBusy() const { return busy_; }

    // Button groups in their fixed order (indices into Controls()).
    std::vector<int> EffectButtons, MusicFunctionButtons, CopyButtons, CenSurButtons,
        MainOutputButtons, MicButtons, NavigationButtons, HintButtons, LeftSyncRightButtons,
        InputButtons, InputPanelButtons, SceneButtons;
    // The gain spin buttons beside the band gain edits (not in the tables; their tag is
    // the band's gain address from the start).
    std::vector<int> GainSpinButtons;
    // The strip edit and the second-page edit of each AUX band gain (bands 0..5).
    std::array<std::pair<int, int>, 6> AuxGainEdits{};
    // EQ point label rows by page kind 0..9, 22 places each (NoControl where empty).
    std::array<std::array<int, 22>, 10> PointLabels{};

private:
    int Add(const std::string& name, ControlKind kind, FormId form = FormId::Main,
            const std::string& hint = {}, int tag = -1);
    void SetRole(int index, ControlRole role) {
        controls_[static_cast<std::size_t>(index)].Role = role;
    }
    void Put(ModuleAddr a, int control, int partner = NoControl);
    void Fill();
    void DeriveTags(ParameterStore& store);

    std::vector<ControlDesc> controls_;
    std::vector<ControlRecord> bindings_;
    std::array<std::array<int, SlotRoom>, ModuleCount> control_{};
    std::array<std::array<int, SlotRoom>, ModuleCount> partner_{};
    std::array<std::array<Companions, SlotRoom>, ModuleCount> companion_{};
    bool filled_ = false;
    bool busy_ = false;
};

// The prefix of a module's band controls ("Mus", "Mic", ...), empty for modules
// without a band strip of their own. AUX bands 4..6 use "AUXMIC" numbered 1..3.
std::string BandPrefix(int module, int band);
// The number in a band control's name (1-based; AUX bands 4..6 count 1..3 again).
int BandNumber(int module, int band);

} // namespace dq5
