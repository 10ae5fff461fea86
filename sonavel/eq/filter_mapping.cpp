// Filter text onto a channel's steps and back, with the cost of the steps in dB.
#include "sonavel/eq/filter_mapping.h"

#include "sonavel/eq/section_response.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <set>

namespace dq5 {

namespace {

// Highest frequency step a band can take; MapFrequency searches FreqValue only up to here for
// bands, and ExportFilterText clamps stored band frequencies to it.
constexpr int BandFreqTop = 360;
// Replaces FilterFreqTop on modules 18 and 19 (see FilterChannelOf), so their pass filters map and
// export within steps 0..142.
constexpr int SubwooferFreqTop = 142;
constexpr int GainRawTop = 180;
constexpr int QTop = QTopPeak;
constexpr int ShelfTop = QTopShelf;
constexpr int BypassLowPassRaw = 360;
// MapGain reads band b's boost limit at slot 31 + 2b and its cut limit at the next slot, so band 4
// uses slots 39 and 40.
constexpr int AuxLimitFirstSlot = 31; // boost, cut of band 0; two slots per band
// A stored boost limit is forced into 120..180 and a cut limit into 60..120 before use. Through
// GainDb these ranges are 0..+12 dB and -12..0 dB.
constexpr int AuxBoostLow = 120, AuxBoostHigh = 180;
constexpr int AuxCutLow = 60, AuxCutHigh = 120;
// 1/sqrt(2), the Butterworth second-order Q. It is used when a pass filter has neither Type nor Q,
// and it is also the Butterworth entry in MapPassType.
constexpr double PlainPassQ = 0.70710678118654752; // a pass filter written without Q
// TextShelf divides the text's slope by this, so "6 dB" becomes S = 0.5, and a shelf without a
// slope gets S = 1.
constexpr double FullShelfSlopeDb = 12.0;          // slope S = 1
// Compared with |ln(q / chosen)|, so a Q that differs from the chosen type's Q by more than about
// 1 % raises TypeApproximated.
constexpr double Tolerance = 0.01;                 // relative: "the same number"

constexpr int TypeBypass = 0;
// The three second-order pass types that MapPassType chooses from when the text gives no Type.
constexpr int TypeBessel12 = 2, TypeButterworth12 = 3, TypeLinkRiley12 = 4;

using Row = std::array<HighLowData, SlotRoom>;

// MapFilterText sends every kind that is not a band filter and not HighPass into the low-pass
// list.
bool IsBandFilter(const TextFilter& f) {
    return f.Kind == TextFilterKind::Peak || f.Kind == TextFilterKind::LowShelf ||
           f.Kind == TextFilterKind::HighShelf;
}

// Nearest entry of `values` within 0..top by absolute difference, the lower on a tie.
template <typename Table> int Nearest(const Table& values, int top, double x) {
    // A linear scan of entries 0..top. The strict "<" keeps the earlier index when two entries are
    // equally close, so x midway between steps 4 and 5 maps to 4.
    int best = 0;
    for (int i = 1; i <= top; ++i) {
        if (std::fabs(static_cast<double>(values[static_cast<std::size_t>(i)]) - x) <
            std::fabs(static_cast<double>(values[static_cast<std::size_t>(best)]) - x)) {
            best = i;
        }
    }
    return best;
}

// True when x lies beyond the table's ends by more than half an end step.
template <typename Table> bool Outside(const Table& values, int top, double x) {
    // Needs top >= 1. The allowed range reaches half of the first step below values[0] and half of
    // the last step above values[top]. With values 20 and 21 at the bottom, 19.4 is outside but
    // 19.6 is not.
    const double lo = values[0];
    const double lo1 = values[1];
    const double hi = values[static_cast<std::size_t>(top)];
    const double hi1 = values[static_cast<std::size_t>(top - 1)];
    return x < lo - (lo1 - lo) / 2 || x > hi + (hi - hi1) / 2;
}

// Raw 0 is -24 dB, 120 is 0 dB and 180 is +12 dB. Unlike GainAt in the loader, this does not
// clamp.
double GainDb(int raw) {
    return raw / 5.0 - 24.0;
}

// Clamped so that stored values out of range still index the table.
double FreqAt(int raw) {
    return FreqValue[static_cast<std::size_t>(std::clamp(raw, 0, FreqSteps - 1))];
}

double QAt(int raw) {
    return QValue[static_cast<std::size_t>(std::clamp(raw, 0, QSteps - 1))];
}

// Borrows the channel, the source row and MapFilterText's local note list. It lives only for one
// MapFilterText call.
struct MappingContext {
    const FilterChannel& Ch;
    const HighLowData* Row;
    std::vector<MappingNote>& Notes;
};

// `band` is -1 for filter points. Notes record the text value and the step value actually used.
int MapFrequency(MappingContext& c, const TextFilter& f, int band, int top) {
    const int raw = Nearest(FreqValue, top, f.Frequency);
    if (Outside(FreqValue, top, f.Frequency)) {
        c.Notes.push_back(
            {MappingNoteKind::FrequencyClamped, f.Line, band, f.Frequency, FreqAt(raw)});
    }
    return raw;
}

int MapGain(MappingContext& c, const TextFilter& f, int band) {
    // Rounds half to even on the 0.2 dB grid. For example, 3.5 dB gives 137.5, which becomes step
    // 138, shown as 3.6 dB. A note is raised only when clamping changed the step, not for
    // rounding.
    const double want = RoundHalfEven((f.Gain + 24.0) * 5.0);
    int raw = static_cast<int>(std::clamp(want, 0.0, static_cast<double>(GainRawTop)));
    if (raw != want) {
        c.Notes.push_back({MappingNoteKind::GainClamped, f.Line, band, f.Gain, GainDb(raw)});
    }
    // On the AUX EQ each band also obeys its own stored boost/cut limits. `b` is the module's band
    // number, so the upper bank's band 0 reads the limits of band 3.
    if (c.Ch.Module == AuxModule) {
        const int b = c.Ch.FirstBand + band;
        const int boost = std::clamp(c.Row[AuxLimitFirstSlot + 2 * b], AuxBoostLow, AuxBoostHigh);
        const int cut = std::clamp(c.Row[AuxLimitFirstSlot + 2 * b + 1], AuxCutLow, AuxCutHigh);
        const int limited = std::clamp(raw, cut, boost);
        if (limited != raw) {
            c.Notes.push_back(
                {MappingNoteKind::GainLimited, f.Line, band, f.Gain, GainDb(limited)});
            raw = limited;
        }
    }
    return raw;
}

// A Q (or a shelf slope read as a Q) onto the Q list, entries 0..top.
int MapQ(MappingContext& c, const TextFilter& f, int band, double q, int top) {
    const int raw = Nearest(QValue, top, q);
    if (Outside(QValue, top, q)) {
        c.Notes.push_back({MappingNoteKind::QClamped, f.Line, band, q, QAt(raw)});
    }
    return raw;
}

// The text's own shelf section.
Biquad TextShelf(const TextFilter& f) {
    const bool low = f.Kind == TextFilterKind::LowShelf;
    // An explicit Q takes precedence over a slope.
    if (f.Q) {
        return ShelfSectionQ(low, ComparisonRate, f.Frequency, f.Gain, *f.Q);
    }
    const double slope = f.SlopeDb.value_or(FullShelfSlopeDb) / FullShelfSlopeDb;
    return ShelfSectionSlope(low, ComparisonRate, f.Frequency, f.Gain, slope);
}

// The stored shelf entry is read through the Q list as slope S, the same reading MapQ uses for
// shelves given a Q.
Biquad MappedShelf(bool low, int freq, int gain, int entry) {
    return ShelfSectionSlope(low, ComparisonRate, FreqAt(freq), GainDb(gain), QAt(entry));
}

double MaxDifference(const DbGrid& a, const DbGrid& b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        m = std::max(m, std::fabs(a[i] - b[i]));
    }
    return m;
}

// The shelf entry 0..24 whose response is closest to the text's shelf.
int ClosestShelfEntry(const TextFilter& f, int freq, int gain) {
    // Target response of the text's shelf on the DbGrid, compared with each candidate by its
    // worst-case dB gap.
    DbGrid want{};
    AddSectionDb(TextShelf(f), ComparisonRate, want);
    const bool low = f.Kind == TextFilterKind::LowShelf;
    int best = 0;
    double bestError = 0;
    for (int e = 0; e <= ShelfTop; ++e) {
        DbGrid got{};
        AddSectionDb(MappedShelf(low, freq, gain, e), ComparisonRate, got);
        const double err = MaxDifference(want, got);
        // e == 0 seeds the search. Because the comparison is strict, an equal error keeps the
        // lower entry.
        if (e == 0 || err < bestError) {
            best = e;
            bestError = err;
        }
    }
    return best;
}

// Filter type for a pass filter: its own Type, else the second-order type of the nearest Q.
int MapPassType(MappingContext& c, const TextFilter& f) {
    if (f.FilterType) {
        return *f.FilterType;
    }
    // Distance is measured as a log ratio. For example, Q 0.6 is 0.038 from Bessel (0.577), 0.164
    // from Butterworth and 0.182 from Linkwitz-Riley, so it maps to Bessel with a note.
    const double q = f.Q.value_or(PlainPassQ);
    const std::array<std::pair<int, double>, 3> types = {{{TypeBessel12, 1.0 / std::sqrt(3.0)},
                                                          {TypeButterworth12, PlainPassQ},
                                                          {TypeLinkRiley12, 0.5}}};
    int best = 0;
    for (std::size_t i = 1; i < types.size(); ++i) {
        if (std::fabs(std::log(q / types[i].second)) <
            std::fabs(std::log(q / types[static_cast<std::size_t>(best)].second))) {
            best = static_cast<int>(i);
        }
    }
    const auto& chosen = types[static_cast<std::size_t>(best)];
    if (std::fabs(std::log(q / chosen.second)) > Tolerance) {
        // Pass filters have no band index, hence -1. The chosen type is carried in n.Type.
        MappingNote n{MappingNoteKind::TypeApproximated, f.Line, -1, q, chosen.second};
        n.Type = chosen.first;
        c.Notes.push_back(n);
    }
    return chosen.first;
}

// Builds the response the text asks for. MapFilterText feeds it every text filter, including ones
// later dropped, so drops show up in MaxErrorDb.
void AddTextFilter(const TextFilter& f, DbGrid& out) {
    switch (f.Kind) {
    case TextFilterKind::Peak:
        AddSectionDb(PeakSection(ComparisonRate, f.Frequency, f.Gain, *f.Q), ComparisonRate, out);
        break;
    case TextFilterKind::LowShelf:
    case TextFilterKind::HighShelf:
        AddSectionDb(TextShelf(f), ComparisonRate, out);
        break;
    case TextFilterKind::HighPass:
    case TextFilterKind::LowPass: {
        const bool low = f.Kind == TextFilterKind::LowPass;
        if (f.FilterType) {
            for (const Biquad& s :
                 FilterTypeSections(low, *f.FilterType, ComparisonRate, f.Frequency)) {
                AddSectionDb(s, ComparisonRate, out);
            }
        } else {
            AddSectionDb(PassSection(low, ComparisonRate, f.Frequency, f.Q.value_or(PlainPassQ)),
                         ComparisonRate, out);
        }
        break;
    }
    }
}

// Bypassed bands, and any mode other than peak or shelf, add nothing.
void AddMappedBand(const MappedPoint& p, DbGrid& out) {
    switch (p.Mode) {
    case BandPeak:
        AddSectionDb(PeakSection(ComparisonRate, FreqAt(p.Frequency), GainDb(p.Gain), QAt(p.Q)),
                     ComparisonRate, out);
        break;
    case BandLowShelf:
    case BandHighShelf:
        AddSectionDb(MappedShelf(p.Mode == BandLowShelf, p.Frequency, p.Gain, p.Q), ComparisonRate,
                     out);
        break;
    default:
        break;
    }
}

void AddMappedPass(const MappedPoint& p, DbGrid& out) {
    // Raw frequency 0 on a high-pass, or 360 and above on a low-pass, means the filter is off.
    // This is the same rule LoadFilters uses, so an off filter adds no response.
    const bool off = p.HighPass ? p.Frequency == 0 : p.Frequency >= BypassLowPassRaw;
    if (off) {
        return;
    }
    for (const Biquad& s :
         FilterTypeSections(!p.HighPass, p.Mode, ComparisonRate, FreqAt(p.Frequency))) {
        AddSectionDb(s, ComparisonRate, out);
    }
}

// FirstBand shifts band indices for the AUX upper bank, so band 0 there addresses module band 3.
int BandSlot(const FilterChannel& ch, int band, int k) {
    return EqSlot(ch.Module, ch.FirstBand + band, k);
}

// Which text filters the bands take, and in which band each lands (-1: dropped).
std::vector<int> PlaceBands(const std::vector<const TextFilter*>& filters, int bands,
                            bool keepStrongest, std::vector<MappingNote>& notes) {
    // When there are too many filters and keepStrongest is set, the filters are sorted by |gain|,
    // largest first. The stable sort keeps text order among equal gains. For gains 2, -6 and 6
    // with two bands, filter 0 is dropped.
    const int n = static_cast<int>(filters.size());
    std::vector<int> band(static_cast<std::size_t>(n), -1);
    std::vector<bool> kept(static_cast<std::size_t>(n), true);
    if (n > bands && keepStrongest) {
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::fabs(filters[static_cast<std::size_t>(a)]->Gain) >
                   std::fabs(filters[static_cast<std::size_t>(b)]->Gain);
        });
        for (int i = bands; i < n; ++i) {
            const int dropped = order[static_cast<std::size_t>(i)];
            kept[static_cast<std::size_t>(dropped)] = false;
            const TextFilter& f = *filters[static_cast<std::size_t>(dropped)];
            notes.push_back({MappingNoteKind::FilterDropped, f.Line, -1, f.Gain, 0});
        }
    }
    // The filter numbers name the bands when every kept one names a different band.
    std::set<int> named;
    bool byNumber = true;
    bool anyNumber = false;
    for (int i = 0; i < n; ++i) {
        if (!kept[static_cast<std::size_t>(i)]) {
            continue;
        }
        const int idx = filters[static_cast<std::size_t>(i)]->Index;
        anyNumber = anyNumber || idx != 0;
        // Index 0 means the filter had no number. A duplicate number makes set::insert fail, which
        // switches off placement by number.
        byNumber = byNumber && idx >= 1 && idx <= bands && named.insert(idx).second;
    }
    // Without usable numbers, the kept filters fill bands 0, 1, 2… in text order.
    int next = 0;
    for (int i = 0; i < n; ++i) {
        if (kept[static_cast<std::size_t>(i)]) {
            band[static_cast<std::size_t>(i)] =
                byNumber ? filters[static_cast<std::size_t>(i)]->Index - 1 : next++;
        }
    }
    // The InOrder note appears only when some numbers were given but could not be used as band
    // positions.
    if (!byNumber && anyNumber) {
        notes.push_back({MappingNoteKind::InOrder, 0, -1, 0, 0});
    }
    return band;
}

} // namespace

std::optional<FilterChannel> FilterChannelOf(int module, AuxBands aux) {
    // Module 1 is refused here even though ChannelLayoutOf gives it bands.
    if (module == 1) {
        return std::nullopt; // the music's second bank: no page edits it as a channel
    }
    const ChannelLayout layout = ChannelLayoutOf(module);
    if (layout.Bands == 0) {
        return std::nullopt;
    }
    FilterChannel ch;
    ch.Module = module;
    ch.Bands = layout.Bands;
    ch.HighPassSlot = layout.HighPassSlot;
    ch.LowPassSlot = layout.LowPassSlot;
    // The AUX EQ is edited three bands at a time. `aux` picks which three, matching the loader's
    // AuxBands.
    if (module == AuxModule) {
        ch.Bands = 3;
        ch.FirstBand = aux == AuxBands::Upper ? 3 : 0;
    }
    if (module == 18 || module == 19) {
        ch.FilterFreqTop = SubwooferFreqTop;
    }
    return ch;
}

// Works on a copy of the row and never writes `row`. The caller applies the result's Changes with
// ApplyMapping.
FilterMapping MapFilterText(const FilterText& text, int module, AuxBands aux,
                            const HighLowData* row, bool keepStrongest) {
    FilterMapping m;
    const std::optional<FilterChannel> channel = FilterChannelOf(module, aux);
    if (!channel || row == nullptr) {
        m.Error = MappingError::NotAChannel;
        return m;
    }
    m.Channel = *channel;
    const FilterChannel& ch = m.Channel;
    std::vector<MappingNote> notes;
    MappingContext c{ch, row, notes};

    std::vector<const TextFilter*> bandFilters;
    std::vector<const TextFilter*> highPass;
    std::vector<const TextFilter*> lowPass;
    for (const TextFilter& f : text.Filters) {
        if (IsBandFilter(f)) {
            bandFilters.push_back(&f);
        } else if (f.Kind == TextFilterKind::HighPass) {
            highPass.push_back(&f);
        } else {
            lowPass.push_back(&f);
        }
    }
    // A channel with filters takes one high-pass and one low-pass. A channel without filters takes
    // neither.
    const int passRoom = ch.HasFilters() ? 1 : 0;
    auto refuse = [&](MappingError e, std::size_t count, int room) {
        m.Error = e;
        m.Count = static_cast<int>(count);
        m.Room = room;
        return m;
    };
    // With keepStrongest, surplus band filters are dropped by PlaceBands and surplus pass filters
    // by mapPass, each with a note, instead of the whole mapping being refused.
    if (!keepStrongest) {
        if (static_cast<int>(bandFilters.size()) > ch.Bands) {
            return refuse(MappingError::TooManyBands, bandFilters.size(), ch.Bands);
        }
        if (static_cast<int>(highPass.size()) > passRoom) {
            return refuse(MappingError::TooManyHighPass, highPass.size(), passRoom);
        }
        if (static_cast<int>(lowPass.size()) > passRoom) {
            return refuse(MappingError::TooManyLowPass, lowPass.size(), passRoom);
        }
    }
    // Modules 0, 3..20 and 22..24 keep their EQ-through switch just before the bands.
    const bool hasThrough = module == 0 || (module >= 3 && module <= 20) || module >= 22;
    // The EQ-through switch slot is the one just before the band block, as given by EqFirstSlot.
    if (hasThrough && row[EqFirstSlot[static_cast<std::size_t>(module)] - 1] != 0) {
        notes.push_back({MappingNoteKind::EqThroughOn, 0, -1, 0, 0});
    }
    if (text.Preamp && *text.Preamp != 0) {
        notes.push_back({MappingNoteKind::PreampIgnored, 0, -1, *text.Preamp, 0});
    }

    Row out{};
    std::copy(row, row + SlotRoom, out.begin());
    DbGrid wanted{};
    DbGrid mapped{};
    for (const TextFilter& f : text.Filters) {
        AddTextFilter(f, wanted);
    }

    // Bands: every band of the channel, bypassed unless the text lists it.
    const std::vector<int> placed = PlaceBands(bandFilters, ch.Bands, keepStrongest, notes);
    // Each band starts bypassed with its stored frequency, gain and slot-3 Q. Bands the text does
    // not list therefore keep their values and only have their mode set to bypass.
    std::vector<MappedPoint> bands(static_cast<std::size_t>(ch.Bands));
    for (int b = 0; b < ch.Bands; ++b) {
        MappedPoint& p = bands[static_cast<std::size_t>(b)];
        p.Band = b;
        p.Mode = BandBypass;
        p.Frequency = out[static_cast<std::size_t>(BandSlot(ch, b, 1))];
        p.Gain = out[static_cast<std::size_t>(BandSlot(ch, b, 2))];
        p.Q = out[static_cast<std::size_t>(BandSlot(ch, b, 3))];
    }
    for (std::size_t i = 0; i < bandFilters.size(); ++i) {
        const int b = placed[i];
        if (b < 0) {
            continue;
        }
        const TextFilter& f = *bandFilters[i];
        MappedPoint& p = bands[static_cast<std::size_t>(b)];
        p.Line = f.Line;
        p.Frequency = MapFrequency(c, f, b, BandFreqTop);
        p.Gain = MapGain(c, f, b);
        if (f.Kind == TextFilterKind::Peak) {
            p.Mode = BandPeak;
            p.Q = MapQ(c, f, b, *f.Q, QTop);
        } else {
            p.Mode = f.Kind == TextFilterKind::LowShelf ? BandLowShelf : BandHighShelf;
            // A shelf given without a Q gets its entry by response matching. This needs the band's
            // already-mapped frequency and gain, so the order of these steps matters.
            p.Q = f.Q ? MapQ(c, f, b, *f.Q, ShelfTop) : ClosestShelfEntry(f, p.Frequency, p.Gain);
        }
    }
    for (const MappedPoint& p : bands) {
        out[static_cast<std::size_t>(BandSlot(ch, p.Band, 0))] = p.Mode;
        // A band counts as placed when it has a nonzero Line. Only placed bands write frequency,
        // gain, and Q, which goes to slot 3 for peaks and slot 4 for shelves, as LoadBand reads
        // them.
        if (p.Line != 0) {
            out[static_cast<std::size_t>(BandSlot(ch, p.Band, 1))] = p.Frequency;
            out[static_cast<std::size_t>(BandSlot(ch, p.Band, 2))] = p.Gain;
            out[static_cast<std::size_t>(BandSlot(ch, p.Band, p.Mode == BandPeak ? 3 : 4))] = p.Q;
        }
        AddMappedBand(p, mapped);
        m.Points.push_back(p);
    }

    // Filter points: only those the text lists, the first of each kind.
    auto mapPass = [&](const std::vector<const TextFilter*>& list, bool high, int slot) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TextFilter& f = *list[i];
            if (static_cast<int>(i) >= passRoom) {
                notes.push_back({MappingNoteKind::FilterDropped, f.Line, -1, 0, 0});
                continue;
            }
            MappedPoint p;
            p.HighPass = high;
            p.Line = f.Line;
            p.Mode = MapPassType(c, f);
            p.Frequency = MapFrequency(c, f, -1, ch.FilterFreqTop);
            if (high && p.Frequency == 0) {
                notes.push_back({MappingNoteKind::HighPassOff, f.Line, -1, f.Frequency, 0});
            } else if (!high && p.Frequency >= BypassLowPassRaw) {
                notes.push_back({MappingNoteKind::LowPassOff, f.Line, -1, f.Frequency, 0});
            }
            out[static_cast<std::size_t>(slot)] = p.Mode;
            out[static_cast<std::size_t>(slot) + 1] = p.Frequency;
            // Type 0 is bypass, so it adds nothing to the mapped response even if a frequency is
            // stored.
            if (p.Mode != TypeBypass) {
                AddMappedPass(p, mapped);
            }
            m.Points.push_back(p);
        }
    };
    mapPass(highPass, true, ch.HighPassSlot);
    mapPass(lowPass, false, ch.LowPassSlot);

    // Changes lists, in slot order, only the slots whose value actually differs from the source
    // row.
    for (int s = 0; s < SlotRoom; ++s) {
        if (out[static_cast<std::size_t>(s)] != row[s]) {
            m.Changes.push_back({s, out[static_cast<std::size_t>(s)]});
        }
    }
    // The worst gap in dB between the text's response and what the channel can actually produce.
    m.MaxErrorDb = MaxDifference(wanted, mapped);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const MappingNote& a, const MappingNote& b) { return a.Line < b.Line; });
    m.Notes = std::move(notes);
    return m;
}

// `row` must cover every slot listed in m.Changes. Only those slots are written.
void ApplyMapping(const FilterMapping& m, HighLowData* row) {
    for (const SlotValue& v : m.Changes) {
        row[v.Slot] = v.Value;
    }
}

namespace {

// raw / 5 - 24 with one decimal, without floating point or locale.
std::string GainText(int raw) {
    // raw / 5 dB equals raw * 2 tenths. For example, raw 117 gives -6 tenths, written as "-0.6".
    const int tenths = raw * 2 - 240;
    const int a = std::abs(tenths);
    return (tenths < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

std::string FreqTextOf(int raw) {
    return std::string(FreqText[static_cast<std::size_t>(std::clamp(raw, 0, FreqSteps - 1))]);
}

std::string_view TrimmedTypeName(int type) {
    // Callers clamp `type` to 0..FilterTypeCount-1. The name has its trailing spaces stripped.
    std::string_view name = FilterTypeNames[static_cast<std::size_t>(type)];
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    return name;
}

} // namespace

std::string ExportFilterText(int module, AuxBands aux, const HighLowData* row) {
    const std::optional<FilterChannel> channel = FilterChannelOf(module, aux);
    if (!channel || row == nullptr) {
        return {};
    }
    const FilterChannel& ch = *channel;
    std::string out;
    // A line is numbered by its band index + 1, so bypassed bands leave gaps. On import those
    // numbers put each filter back on its band.
    for (int b = 0; b < ch.Bands; ++b) {
        const int mode = row[BandSlot(ch, b, 0)];
        if (mode < BandPeak || mode > BandHighShelf) {
            continue; // bypassed (or a mode no page offers): comes back bypassed
        }
        const char* type = mode == BandPeak ? "PK" : mode == BandLowShelf ? "LSC" : "HSC";
        // Slot 3 holds a peak's Q and slot 4 a shelf's, matching what MapFilterText writes. The
        // value is clamped to 0..QTop to index QText.
        const int q = row[BandSlot(ch, b, mode == BandPeak ? 3 : 4)];
        out += "Filter " + std::to_string(b + 1) + ": ON " + type + " Fc " +
               FreqTextOf(std::clamp(row[BandSlot(ch, b, 1)], 0, BandFreqTop)) + " Hz Gain " +
               GainText(std::clamp(row[BandSlot(ch, b, 2)], 0, GainRawTop)) + " dB Q " +
               std::string(QText[static_cast<std::size_t>(std::clamp(q, 0, QTop))]) + "\r\n";
    }
    if (ch.HasFilters()) {
        int n = ch.Bands;
        // Both pass filters are always written, numbered Bands + 1 and Bands + 2. An off filter is
        // expressed only by its frequency step, which import reports as HighPassOff or LowPassOff.
        for (const auto& [slot, kind] :
             {std::pair{ch.HighPassSlot, "HP"}, {ch.LowPassSlot, "LP"}}) {
            const int type = std::clamp(row[slot], 0, FilterTypeCount - 1);
            const int freq = std::clamp(row[slot + 1], 0, ch.FilterFreqTop);
            out += "Filter " + std::to_string(++n) + ": ON " + kind + " Fc " + FreqTextOf(freq) +
                   " Hz Type " + std::string(TrimmedTypeName(type)) + "\r\n";
        }
    }
    return out;
}

} // namespace dq5
