// Fills the binding tables from the band patterns and the slot lists, and derives tags.
#include "sonavel/model/binding.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/model/tables.h"

#include <string_view>

namespace dq5 {

namespace {

using K = ControlKind;

// Each row describes the equaliser bands of one module; Fill creates EqBands[Module] bands from
// it.
struct BandPattern {
    int Module;
    const char* Prefix;      // control prefix ("Mus"); AUX splits, see BandPrefix
    const char* LabelPrefix; // mode labels
    bool ShelfNames;         // BY/PEQ/LSQ/HSQ, otherwise BY/PEQ/LEQ/HEQ
    const char* FreqSpin;    // nullptr: none
    const char* GainBar;
    const char* QSpin;
    // The band slot index k (passed to EqSlot) that the Q spin button is attached to: 3 for most
    // modules, 4 for AUX and Hint.
    int QSpinK;
};

// clang-format off
constexpr BandPattern Patterns[] = {
    {0,  "Mus",  "Mus",  true,  "MusFreUpDownBtn",  "MusEQGainBar",  "MusQUpDownBtn",  3},
    {2,  "DEQ",  "DEQ",  false, "DEQFreUpDownBtn",  "DEQGainBar",    "DEQQUpDownBtn",  3},
    {3,  "Mic",  "Mic",  true,  "MIcFreUpDownBtn",  "MicEQGainBar",  "MIcQUpDownBtn",  3},
    {5,  "Echo", "Echo", true,  "EchoFreUpDownBtn", "EchoEQGainBar", "EchoQUpDownBtn", 3},
    {7,  "Rvb",  "Rvb",  true,  "RvbFreUpDownBtn",  "RvbEQGainBar",  "RvbQUpDownBtn",  3},
    {8,  "Main", "Main", true,  "MainFreUpDownBtn", "MainEQGainBar", "MainQUpDownBtn", 3},
    {20, "REC",  "REC",  true,  nullptr,            "RECEQGainBar",  "RECQUpDownBtn",  3},
    {21, "AUX",  "AUX",  true,  nullptr,            "AUXEQGainBar",  "AUXQUpDownBtn",  4},
    {22, "Hint", "Hint", true,  nullptr,            "HintEQGainBar", "HintQUpDownBtn", 4},
};
// clang-format on

const BandPattern* PatternOf(int module) {
    // A linear search over the rows. Modules without a row give null, which BandPrefix turns into
    // an empty prefix.
    for (const auto& p : Patterns) {
        if (p.Module == module) {
            return &p;
        }
    }
    return nullptr;
}

// Example: Num("MusQEdit", 2) gives "MusQEdit2".
std::string Num(const std::string& stem, int n) {
    return stem + std::to_string(n);
}

} // namespace

std::string BandPrefix(int module, int band) {
    const BandPattern* p = PatternOf(module);
    if (p == nullptr) {
        return {};
    }
    // AUX bands 0..2 take the AUXMUS prefix and bands 3..5 take AUXMIC. BandNumber restarts the
    // count, so band 4 becomes AUXMIC number 2.
    if (module == 21) {
        return band < 3 ? "AUXMUS" : "AUXMIC";
    }
    return p->Prefix;
}

int BandNumber(int module, int band) {
    // Example: module 21, band 4 gives 4 % 3 + 1 = 2; any other module, band 4 gives 5.
    return module == 21 ? band % 3 + 1 : band + 1;
}

// Both name and form must match. Add never stores a duplicate pair, so at most one entry can
// match.
int BindingTables::Find(const std::string& name, FormId form) const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].Form == form && controls_[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return NoControl;
}

// Addresses outside the mirrors give NoControl instead of indexing past the tables; PartnerAt does
// the same.
int BindingTables::ControlAt(ModuleAddr a) const {
    return InStore(a) ? control_[ModuleOf(a)][SlotOf(a)] : NoControl;
}

int BindingTables::PartnerAt(ModuleAddr a) const {
    return InStore(a) ? partner_[ModuleOf(a)][SlotOf(a)] : NoControl;
}

// A companion cell holds four places; any other place, or an address outside the mirrors, gives
// NoControl.
int BindingTables::CompanionAt(ModuleAddr a, int place) const {
    if (!InStore(a) || place < 0 || place > 3) {
        return NoControl;
    }
    return companion_[ModuleOf(a)][SlotOf(a)].Index[static_cast<std::size_t>(place)];
}

// An address outside the mirrors is ignored without any report.
void BindingTables::SetControlAt(ModuleAddr a, int index) {
    if (InStore(a)) {
        control_[ModuleOf(a)][SlotOf(a)] = index;
    }
}

// A non-empty hint must start with a decimal number, because std::stoi throws otherwise; every
// hint passed in Fill is made of digits.
ControlRecord ReadHint(ControlKind kind, const std::string& hint) {
    ControlRecord r;
    if (hint.empty()) {
        return r;
    }
    const int n = std::stoi(hint);
    // The number becomes a value scale for edit boxes and panes, and for a list only when it
    // equals the list-item scale. Otherwise it becomes a place; for example, a bitmap button's "0"
    // gives Place 0.
    const bool scale = kind == ControlKind::EditBox || kind == ControlKind::ValuePane ||
                       (kind == ControlKind::DropList && n == NumberOf(Scale::ListItem));
    if (scale) {
        r.ValueScale = ScaleFromNumber(n);
    } else {
        r.Place = n;
    }
    return r;
}

// A name already added in the same form returns its first index, and the kind, hint and tag of the
// first Add stay. That is how one control ends up bound to several slots.
int BindingTables::Add(const std::string& name, ControlKind kind, FormId form,
                       const std::string& hint, int tag) {
    // Names are looked up by a linear scan only while filling (once per program run).
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].Form == form && controls_[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    // The design tag is taken from the argument, not from the hint.
    ControlRecord design = ReadHint(kind, hint);
    design.Tag = tag;
    controls_.push_back(ControlDesc{name, kind, form, design});
    return static_cast<int>(controls_.size()) - 1;
}

// Both cells of the address are overwritten, so a later Put for the same address replaces the
// earlier binding.
void BindingTables::Put(ModuleAddr a, int control, int partner) {
    control_[ModuleOf(a)][SlotOf(a)] = control;
    partner_[ModuleOf(a)][SlotOf(a)] = partner;
}

// All three tables and the control list are reset first, so a refill gives every control the same
// index again; indices follow the order of the Add calls.
void BindingTables::Fill() {
    for (auto& row : control_) {
        row.fill(NoControl);
    }
    for (auto& row : partner_) {
        row.fill(NoControl);
    }
    for (auto& row : companion_) {
        row.fill(Companions{});
    }
    controls_.clear();
    // Added first into the cleared list, so Example takes index 0.
    Add("Example", K::EditBox, FormId::Main, "0");

    // A slider with the pane of the same stem ("MicHPFre" -> MicHPFreBar / MicHPFrePane).
    auto barPane = [&](int m, int s, const std::string& stem, const std::string& scale,
                       const std::string& suffix = {}, FormId form = FormId::Main) {
        // The slider goes to the control table and the pane, carrying the scale hint, to the
        // partner table. Example: stem "MicHPFre" with scale "6" binds MicHPFreBar and
        // MicHPFrePane.
        Put(MakeAddr(m, s), Add(stem + "Bar" + suffix, K::Slider, form),
            Add(stem + "Pane" + suffix, K::ValuePane, form, scale));
    };
    auto one = [&](int m, int s, const std::string& name, K kind, const std::string& hint = {},
                   FormId form = FormId::Main, ControlRole role = ControlRole::None) {
        const int i = Add(name, kind, form, hint);
        if (role != ControlRole::None) {
            SetRole(i, role);
        }
        Put(MakeAddr(m, s), i);
    };
    auto role = [&](const std::string& name, ControlRole r, FormId form = FormId::Main) {
        // A name that was never added is skipped without any report.
        if (const int i = Find(name, form); i != NoControl) {
            SetRole(i, r);
        }
    };
    auto example = [&](int m, int s) { Put(MakeAddr(m, s), ExampleIndex); };

    // Equaliser bands.
    std::array<std::array<bool, SlotRoom>, ModuleCount> bandSlot{};
    for (const auto& p : Patterns) {
        const int m = p.Module;
        // Each band uses five slots through EqSlot with k = 0..4: mode, frequency, gain, and then
        // two slots that share one Q edit.
        for (int b = 0; b < EqBands[m]; ++b) {
            const int n = b + 1;
            const std::string pre = BandPrefix(m, b);
            const int bn = BandNumber(m, b);
            const int q = Add(Num(pre + "QEdit", bn), K::EditBox, FormId::Main, "4");
            const int mode = Add(Num(pre + "ModeBox", bn), K::DropList, FormId::Main, "1");
            SetRole(mode, ControlRole::BandMode);
            Put(MakeAddr(m, EqSlot(m, b, 0)), mode);
            Put(MakeAddr(m, EqSlot(m, b, 1)),
                Add(Num(pre + "FreEdit", bn), K::EditBox, FormId::Main, "2"));
            Put(MakeAddr(m, EqSlot(m, b, 2)),
                Add(Num(pre + "GainEdit", bn), K::EditBox, FormId::Main, "3"));
            // Slots 3 and 4 of the band point at the same Q edit index.
            Put(MakeAddr(m, EqSlot(m, b, 3)), q);
            Put(MakeAddr(m, EqSlot(m, b, 4)), q);
            for (int k = 0; k <= 4; ++k) {
                bandSlot[m][EqSlot(m, b, k)] = true;
            }

            const std::string lp = p.LabelPrefix;
            // The four mode labels hang on the mode slot, at places 0..3; DeriveTags gives each
            // label its place.
            auto& labels = companion_[m][EqSlot(m, b, 0)].Index;
            labels[0] = Add(Num(lp + "BYBtn", n), K::Label);
            labels[1] = Add(Num(lp + "PEQBtn", n), K::Label);
            // Rows with ShelfNames false (the dynamic equaliser) name the last two labels LEQ/HEQ
            // instead of LSQ/HSQ.
            labels[2] = Add(Num(lp + (p.ShelfNames ? "LSQBtn" : "LEQBtn"), n), K::Label);
            labels[3] = Add(Num(lp + (p.ShelfNames ? "HSQBtn" : "HEQBtn"), n), K::Label);
            // Modules 20, 21 and 22 have no frequency spin, so their frequency slots get no
            // companion.
            if (p.FreqSpin != nullptr) {
                companion_[m][EqSlot(m, b, 1)].Index[0] = Add(Num(p.FreqSpin, n), K::SpinButton);
            }
            const int gainBar = Add(Num(p.GainBar, n), K::Slider);
            SetRole(gainBar, ControlRole::BandGain);
            companion_[m][EqSlot(m, b, 2)].Index[0] = gainBar;
            companion_[m][EqSlot(m, b, p.QSpinK)].Index[0] = Add(Num(p.QSpin, n), K::SpinButton);
        }
    }
    // The AUX page's second gain edits stand beside the band gains.
    for (int b = 0; b < 6; ++b) {
        const int second = Add(Num(BandPrefix(21, b) + "2GainEdit", BandNumber(21, b)), K::EditBox,
                               FormId::Main, "3");
        partner_[21][EqSlot(21, b, 2)] = second;
        AuxGainEdits[static_cast<std::size_t>(b)] = {control_[21][EqSlot(21, b, 2)], second};
    }

    // Dynamic equaliser type lists and their three buttons (design tags 0, 1, 2).
    for (int n = 1; n <= 3; ++n) {
        // The type lists sit at slots 1, 11 and 21 of module 2. Example: n = 2 gives 10*1 + 1 =
        // 11.
        const int s = 10 * (n - 1) + 1;
        const int list = Add(Num("DEQTypeBox", n), K::DropList, FormId::Main, "1");
        SetRole(list, ControlRole::DynamicType);
        Put(MakeAddr(2, s), list);
        auto& c = companion_[2][s].Index;
        // The last argument is the design tag, so the three buttons carry tags 0, 1 and 2 in their
        // companion places.
        c[0] = Add(Num("DEQTYpeOffBtn", n), K::BitmapButton, FormId::Main, {}, 0);
        c[1] = Add(Num("DEQTYpeBelowBtn", n), K::BitmapButton, FormId::Main, {}, 1);
        c[2] = Add(Num("DEQTYpeAboveBtn", n), K::BitmapButton, FormId::Main, {}, 2);
        for (int place = 0; place < 3; ++place) {
            SetRole(c[static_cast<std::size_t>(place)], ControlRole::DynamicTypeButton);
        }
    }

    // Module 0: music input.
    Put(MakeAddr(0, 0), Add("MusGain1Bar", K::Slider),
        Add("MusGain1Edit", K::EditBox, FormId::Main, "22"));
    example(0, 1);
    one(0, 2, "MusPitchSW", K::DropList);
    barPane(0, 3, "MusPitch", "21");
    one(0, 4, "MusHPTypeBox", K::DropList, "20");
    barPane(0, 5, "MusHPFRE", "6");
    one(0, 6, "MusLPTypeBox", K::DropList, "21");
    barPane(0, 7, "MusLPFRE", "6");
    one(0, 8, "MusEQAllpassBtn", K::BitmapButton, "0");
    example(0, 9);
    example(0, 87);
    one(0, 88, "SysInputBox", K::DropList);
    // Both link slots use the same name in the same form, so Add returns one index and slots 89
    // and 90 share one list.
    one(0, 89, "MainLRLinkBox", K::DropList);
    one(0, 90, "MainLRLinkBox", K::DropList);
    one(0, 91, "MusHP2TypeBox", K::DropList, "20");
    barPane(0, 92, "MusHP2FRE", "6");

    // Module 2: dynamic equaliser detectors.
    example(2, 0);
    for (int n = 1; n <= 3; ++n) {
        // Each detector takes four slots from base 7, 17 or 27; n = 2 covers slots 17..20. The
        // suffix follows "Bar" and "Pane", as in DEQRmsLevelBar2.
        const int base = 10 * (n - 1) + 7;
        const std::string sfx = std::to_string(n);
        barPane(2, base + 0, "DEQRmsLevel", "20", sfx);
        barPane(2, base + 1, "DEQRmsAttack", "17", sfx);
        barPane(2, base + 2, "DEQRmsRelease", "16", sfx);
        barPane(2, base + 3, "DEQRmsRatio", "15", sfx);
    }

    // Module 3: microphones.
    barPane(3, 0, "MicInputGain", "22");
    barPane(3, 1, "MicFBE", "23");
    barPane(3, 2, "MicNoiseLevel", "24");
    barPane(3, 5, "MicRmsLevel", "25");
    barPane(3, 6, "MicRmsAttack", "17");
    barPane(3, 7, "MicRmsRelease", "16");
    barPane(3, 8, "MicRmsRatio", "15");
    one(3, 9, "MicHPTypeBox", K::DropList, "20");
    barPane(3, 10, "MicHPFre", "6");
    one(3, 11, "MicLPTypeBox", K::DropList, "21");
    barPane(3, 12, "MicLPFre", "6");
    one(3, 13, "MicLinkBox", K::DropList);
    example(3, 14);

    // Module 5: echo.
    barPane(5, 0, "EchoEffLevel", "9");
    one(5, 1, "EchoEffPhaseBtn", K::BitmapButton, "0");
    barPane(5, 2, "EchoDirectLevel", "9");
    one(5, 3, "EchoDirectPhaseBtn", K::BitmapButton, "0");
    barPane(5, 4, "EchoPreDelay", "26");
    barPane(5, 5, "EchoTime", "11");
    barPane(5, 6, "EchoRepeat", "8");
    barPane(5, 7, "EchoRPreDelay", "8");
    barPane(5, 8, "EchoRTime", "10");
    one(5, 9, "EchoHPTypeBox", K::DropList, "20");
    barPane(5, 10, "EchoHPFre", "6");
    one(5, 11, "EchoLPTypeBox", K::DropList, "21");
    barPane(5, 12, "EchoLPFre", "6");
    example(5, 13);

    // Module 7: reverb.
    barPane(7, 0, "RvbEffLevel", "9");
    one(7, 1, "RvbEffPhaseBtn", K::BitmapButton, "0");
    barPane(7, 2, "RvbDirectLevel", "9");
    one(7, 3, "RvbDirectPhaseBtn", K::BitmapButton, "0");
    barPane(7, 4, "RvbPreDelay", "11");
    barPane(7, 5, "RvbTime", "12");
    one(7, 6, "RvbHPTypeBox", K::DropList, "20");
    barPane(7, 7, "RvbHPFre", "6");
    one(7, 8, "RvbLPTypeBox", K::DropList, "21");
    barPane(7, 9, "RvbLPFre", "6");
    example(7, 10);

    // Modules 8 and 20: outputs and recording share the mix rows.
    for (const char* pre : {"Main", "REC"}) {
        // Main fills module 8 and REC fills module 20, both with the same slot layout 0..9.
        const int m = std::string_view(pre) == "Main" ? 8 : 20;
        const std::string p = pre;
        barPane(m, 0, p + "MusLevel", "8");
        one(m, 1, p + "MusPhaseBtn", K::BitmapButton, "0");
        barPane(m, 2, p + "MicLevel", "8");
        one(m, 3, p + "MicPhaseBtn", K::BitmapButton, "0");
        barPane(m, 4, p + "EchoALevel", "8");
        one(m, 5, p + "EchoAPhaseBtn", K::BitmapButton, "0");
        example(m, 6);
        example(m, 7);
        barPane(m, 8, p + "RvbLevel", "8");
        one(m, 9, p + "RvbPhaseBtn", K::BitmapButton, "0");
    }
    barPane(8, 10, "MainLdelay", "18");
    barPane(8, 11, "MainLevel", "9");
    barPane(8, 12, "MainRmsLevel", "14");
    barPane(8, 13, "MainRmsAttack", "17");
    barPane(8, 14, "MainRmsRelease", "16");
    barPane(8, 15, "MainRmsRatio", "15");
    one(8, 16, "MainHPTypeBox", K::DropList, "20");
    barPane(8, 17, "MainMusHPFre", "6");
    one(8, 18, "MainLPTypeBox", K::DropList, "21");
    barPane(8, 19, "MainMusLPFre", "6");
    example(8, 20);
    // The same names in the same form give modules 10 and 14 the same two controls at slots 10 and
    // 11.
    for (int m : {10, 14}) {
        barPane(m, 10, "MainRdelay", "18");
        barPane(m, 11, "MainRLevel", "9");
    }
    one(20, 10, "RECLmuteBtn", K::BitmapButton, "0");
    one(20, 11, "RECRmuteBtn", K::BitmapButton, "0");
    one(20, 12, "RECHPTypeBox", K::DropList, "20");
    barPane(20, 13, "RECMusHPFre", "6");
    one(20, 14, "RECLPTypeBox", K::DropList, "21");
    barPane(20, 15, "RECMusLPFre", "6");
    example(20, 16);

    // Module 21: AUX gain step and the tone limits.
    one(21, 0, "AUXGainBox", K::DropList);
    // Even entries (the increases) use scale "27" and odd entries use "28". MUS limits take slots
    // 31..36 and MIC limits take 37..42; for example, MidMaxDec (i = 3) lands on slots 34 and 40.
    const char* limits[] = {"BassMaxAdd", "BassMaxDec", "MidMaxAdd",
                            "MidMaxDec",  "HighMaxAdd", "HighMaxDec"};
    for (int i = 0; i < 6; ++i) {
        const std::string scale = i % 2 == 0 ? "27" : "28";
        one(21, 31 + i, std::string("AUXMUS") + limits[i] + "Edit", K::EditBox, scale);
        one(21, 37 + i, std::string("AUXMIC") + limits[i] + "Edit", K::EditBox, scale);
    }
    example(22, 0);

    // Module 25: master volumes (main window) and their limits (volume/system panel).
    barPane(25, 0, "SysMicNormalVol", "0");
    barPane(25, 1, "SysMusNormalVol", "0");
    barPane(25, 2, "SysEffNormalVol", "0");
    for (const char* n : {"SysMicNormalVolBar", "SysMusNormalVolBar", "SysEffNormalVolBar"}) {
        role(n, ControlRole::MasterVolume);
    }
    const char* vols[] = {"SysMicMaxVol",   "SysMusMaxVol",   "SysEffMaxVol",
                          "SysMicStartVol", "SysMusStartVol", "SysEffStartVol"};
    for (int i = 0; i < 6; ++i) {
        // The limits belong to the volume panel, so their role lookup has to name that form; a
        // lookup in the main form would not find them.
        barPane(25, 3 + i, vols[i], "0", {}, FormId::VolumePanel);
        role(std::string(vols[i]) + "Bar", ControlRole::MasterVolume, FormId::VolumePanel);
    }
    example(25, 9);

    // Module 30: system.
    example(30, 0);
    example(30, 1);
    example(30, 5);
    // The two preset lists live in different forms, so each role call below names the matching
    // form.
    one(30, 2, "SysModeBox", K::DropList, {}, FormId::SavePanel);
    one(30, 4, "SysLockBox", K::DropList, {}, FormId::VolumePanel);
    one(30, 34, "SysMode2Box", K::DropList);

    // What each list and toggle is for.
    for (const char* n :
         {"MusHPTypeBox", "MusLPTypeBox", "MusHP2TypeBox", "MicHPTypeBox", "MicLPTypeBox",
          "EchoHPTypeBox", "EchoLPTypeBox", "RvbHPTypeBox", "RvbLPTypeBox", "MainHPTypeBox",
          "MainLPTypeBox", "RECHPTypeBox", "RECLPTypeBox"}) {
        // Roles are set by name after the controls exist; a name not added above is skipped.
        role(n, ControlRole::FilterType);
    }
    for (const char* n : {"MainLRLinkBox", "MicLinkBox"}) {
        role(n, ControlRole::PairLink);
    }
    for (const char* n : {"SysInputBox", "MusPitchSW", "AUXGainBox"}) {
        role(n, ControlRole::InputChoice);
    }
    role("SysModeBox", ControlRole::PresetList, FormId::SavePanel);
    role("SysMode2Box", ControlRole::PresetList);
    role("SysLockBox", ControlRole::LockList, FormId::VolumePanel);
    for (const char* n :
         {"EchoEffPhaseBtn", "EchoDirectPhaseBtn", "RvbEffPhaseBtn", "RvbDirectPhaseBtn",
          "MainMusPhaseBtn", "MainMicPhaseBtn", "MainEchoAPhaseBtn", "MainRvbPhaseBtn",
          "RECMusPhaseBtn", "RECMicPhaseBtn", "RECEchoAPhaseBtn", "RECRvbPhaseBtn"}) {
        role(n, ControlRole::Phase);
    }
    role("RECLmuteBtn", ControlRole::Toggle);
    role("RECRmuteBtn", ControlRole::Toggle);
    role("MusEQAllpassBtn", ControlRole::EqThrough);
    role("MainLevelBar", ControlRole::OutputLevel);
    role("MainRLevelBar", ControlRole::OutputLevel);

    // Used slots without a control of their own stand on Example.
    for (int m : EditorModules) {
        for (int s = 0; s < SlotCount[m]; ++s) {
            if (control_[m][s] == NoControl) {
                control_[m][s] = ExampleIndex;
            }
        }
    }
    // Every bound slot without a partner gets Example as its partner, except the band slots marked
    // above, whose partner stays NoControl unless set (as for the AUX second gain edits).
    for (int m = 0; m < ModuleCount; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            if (control_[m][s] != NoControl && partner_[m][s] == NoControl && !bandSlot[m][s]) {
                partner_[m][s] = ExampleIndex;
            }
        }
    }

    // Button groups.
    auto group = [&](std::initializer_list<const char*> names, FormId form = FormId::Main) {
        std::vector<int> g;
        int tag = 0;
        for (const char* n : names) {
            g.push_back(Add(n, K::BitmapButton, form, {}, tag++));
        }
        return g;
    };
    // Names are stem1..stemN with tags 0..N-1. The two InputBtn groups are distinct controls
    // because their forms differ.
    auto numbered = [&](const std::string& stem, int count, FormId form) {
        std::vector<int> g;
        for (int i = 1; i <= count; ++i) {
            g.push_back(Add(Num(stem, i), K::BitmapButton, form, {}, i - 1));
        }
        return g;
    };
    EffectButtons = group({"EchoAToolButton", "EchoBToolButton", "RvbToolButton"});
    MusicFunctionButtons = group({"MusicTFuntionBtn1", "MusicTFuntionBtn2"});
    LeftSyncRightButtons = group({"LeftBtn", "SameBtn", "RightBtn"});
    // The same three buttons in a different order: Same, Left, Right.
    CopyButtons = {Find("SameBtn"), Find("LeftBtn"), Find("RightBtn")};
    CenSurButtons = group({"CenSurTFuntionBtn1", "CenSurTFuntionBtn2", "CenSurTFuntionBtn3"});
    MainOutputButtons = group({"MainTFuntionBtn1", "MainTFuntionBtn2"});
    MicButtons = group({"MicTFuntionBtn1", "MicTFuntionBtn2"});
    NavigationButtons =
        group({"FormMusTabBtn", "FormDYNBtn", "FormMICATabBtn", "FormMICBTabBtn", "FormEFFTabBtn",
               "FormMAINTabBtn", "FormSURTabBtn", "FormCENTabBtn", "FormSUBTabBtn",
               "FormHintTabBtn", "FormRECTabBtn", "FormAUXTabBtn", "HintAuxBtn"});
    HintButtons = group({"HintMusBtn", "HintMicABtn", "HintMicBBtn", "HintSysBtn"});
    InputButtons = numbered("InputBtn", 6, FormId::Main);
    InputPanelButtons = numbered("InputBtn", 6, FormId::InputPanel);
    SceneButtons = group({"SingModeBtn", "DiscoModeBtn"}, FormId::VolumePanel);

    // Gain spin buttons: music, microphone, echo, reverb and output bands in that order.
    GainSpinButtons.clear();
    // Numbering runs on across the modules, and each spin button's tag is the address of its
    // band's gain slot.
    int spin = 1;
    for (int m : {0, 3, 5, 7, 8}) {
        for (int b = 0; b < EqBands[m]; ++b) {
            GainSpinButtons.push_back(Add(Num("RzSpinButtons", spin++), K::SpinButton, FormId::Main,
                                          {}, MakeAddr(m, EqSlot(m, b, 2))));
        }
    }
    // The dynamic equaliser gain spins are tagged with the gain slots of module 2's three bands.
    for (int b = 0; b < 3; ++b) {
        GainSpinButtons.push_back(Add(Num("DEQGainUpDownBtn", b + 1), K::SpinButton, FormId::Main,
                                      {}, MakeAddr(2, EqSlot(2, b, 2))));
    }

    // Fixed tags of the system switch pairs.
    for (const char* n : {"SysVolRunBtn1", "SysVolRunBtn2"}) {
        // Each pair of buttons carries one shared address as its tag.
        Add(n, K::BitmapButton, FormId::Main, {}, MakeAddr(25, 9));
    }
    for (const char* n : {"SysLRBtn1", "SysLRBtn2"}) {
        Add(n, K::BitmapButton, FormId::Main, {}, MakeAddr(30, 3));
    }

    // EQ point label rows.
    const std::pair<const char*, int> rows[] = {{"MusEQPointLabel", 15}, {"MicEQPointLabel", 20},
                                                {"EffEQPointLabel", 7},  {"MainEQPointLabel", 10},
                                                {"HintEQPointLabel", 5}, {"RECEQPointLabel", 3},
                                                {"AUXEQPointLabel", 6},  {nullptr, 0},
                                                {"DEQPointLabel", 3},    {"RvbEQPointLabel", 7}};
    // rows is indexed by the label kind, so it needs at least PointLabels.size() entries. The
    // entry with count 0 never uses its null name, and that row stays all NoControl.
    for (std::size_t kind = 0; kind < PointLabels.size(); ++kind) {
        PointLabels[kind].fill(NoControl);
        for (int i = 0; i < rows[kind].second; ++i) {
            PointLabels[kind][static_cast<std::size_t>(i)] =
                Add(Num(rows[kind].first, i + 1), K::Label);
        }
    }
    // Marks the tables filled, so BindControls does not fill them again.
    filled_ = true;
}

namespace {
// Kinds that take the address as their tag when they sit in the control table. The partner table's
// set differs: panes only get tags as partners and sliders only as controls.
bool TagsFromControlTable(K k) {
    return k == K::DropList || k == K::Slider || k == K::PlainButton || k == K::BitmapButton ||
           k == K::EditBox;
}
bool TagsFromPartnerTable(K k) {
    return k == K::DropList || k == K::ValuePane || k == K::BitmapButton || k == K::EditBox;
}
} // namespace

// Starts from each control's design record, then overwrites tags with addresses while walking
// every used slot of every module.
void BindingTables::DeriveTags(ParameterStore& store) {
    bindings_.clear();
    for (const ControlDesc& c : controls_) {
        bindings_.push_back(c.Design);
    }
    // The three dynamic equaliser gain bars are found by name; at their gain slots the device
    // value is not zeroed below.
    const int deqGain[] = {Find("DEQGainBar1"), Find("DEQGainBar2"), Find("DEQGainBar3")};
    for (int m = 0; m < ModuleCount; ++m) {
        for (int s = 0; s < SlotCount[m]; ++s) {
            const ModuleAddr a = MakeAddr(m, s);
            const int c = ControlAt(a);
            if (c != NoControl && TagsFromControlTable(Control(c).Kind)) {
                SetTag(c, a);
            }
            // For a module 25 slider, continue also skips the partner, the companions and the
            // zeroing, so those slots keep their device values.
            if (c != NoControl && m == 25 && Control(c).Kind == K::Slider) {
                continue; // the master volumes keep their device values
            }
            const int p = PartnerAt(a);
            if (p != NoControl && TagsFromPartnerTable(Control(p).Kind)) {
                SetTag(p, a);
            }
            const int first = CompanionAt(a, 0);
            if (first != NoControl) {
                const K k = Control(first).Kind;
                if (k == K::Label) {
                    // Each label gets the slot's address as its tag and its place 0..3 in the
                    // companion cell.
                    for (int place = 0; place < 4; ++place) {
                        const int l = CompanionAt(a, place);
                        if (l != NoControl && Control(l).Kind == K::Label) {
                            auto& b = bindings_[static_cast<std::size_t>(l)];
                            b.Tag = a;
                            b.Place = place;
                        }
                    }
                } else if (k == K::Slider || k == K::SpinButton) {
                    // A slider or spin companion, such as a gain bar or Q spin, is tagged with the
                    // slot's address.
                    SetTag(first, a);
                }
            }
            // Every other walked slot has its device value zeroed before the startup defaults are
            // applied.
            const bool deqGainSlot =
                first != NoControl &&
                (first == deqGain[0] || first == deqGain[1] || first == deqGain[2]);
            if (!deqGainSlot) {
                store.SetDeviceValue(a, 0);
            }
        }
    }
}

// busy_ is set for the whole binding. The tables are filled only once, and DeriveTags zeroes
// device values before ApplyStartupDefaults, so calling them the other way round would wipe out
// the defaults.
void BindingTables::BindControls(ParameterStore& store) {
    busy_ = true;
    if (!filled_) {
        Fill();
    }
    DeriveTags(store);
    store.ApplyStartupDefaults();
    busy_ = false;
}

} // namespace dq5
