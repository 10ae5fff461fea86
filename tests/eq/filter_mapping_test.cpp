// Tests of filter text onto a channel's steps, the error of the steps, and export.
#include "sonavel/eq/filter_mapping.h"

#include "sonavel/ui/filter_text_messages.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

namespace dq5 {
namespace {

using Row = std::array<HighLowData, SlotRoom>;

std::size_t Index(int slot) {
    return static_cast<std::size_t>(slot);
}

// A module's row as the equaliser reset leaves it, filters open, AUX limits wide.
Row FlatRow(int module) {
    // Value-initialised, so every slot this function does not set reads 0, including both filter
    // types and the high-pass frequency.
    Row r{};
    for (int b = 0; b < EqBands[static_cast<std::size_t>(module)]; ++b) {
        for (int k = 0; k < 5; ++k) {
            // Each band's five slots get their own default; for module 8 these are slots 21 to 70,
            // five per band.
            r[static_cast<std::size_t>(EqSlot(module, b, k))] = EqBandDefault(module, b, k);
        }
    }
    // A negative slot means the module has no filter points. Otherwise the slots run high-pass
    // type, high-pass frequency, low-pass type, low-pass frequency, as the export test shows for
    // module 8 (16 to 19). The low-pass frequency gets step 360, the step that maps back as
    // LowPassOff.
    if (const int hp = HighPassSlot(module); hp >= 0) {
        r[Index(hp + 3)] = 360;
    }
    // Six pairs of slots from 31, upper then lower gain limit per band, as the AUX test shows. 180
    // and 60 leave the gains of these tests unlimited.
    if (module == AuxModule) {
        for (int b = 0; b < 6; ++b) {
            r[Index(31 + 2 * b)] = 180;
            r[Index(32 + 2 * b)] = 60;
        }
    }
    return r;
}

// EXPECT_TRUE does not stop the test, so a refused text still returns t, which the reader leaves
// empty, and the caller goes on with no filters.
FilterText Parse(const std::string& text) {
    FilterText t;
    EXPECT_TRUE(ParseFilterText(text, t).Ok()) << text;
    return t;
}

// With no row given, the text is mapped onto a flat row built for the same module, so callers only
// pass a row when they need non-default starting values.
FilterMapping Map(const std::string& text, int module = 8, const Row* row = nullptr,
                  bool keep = false, AuxBands aux = AuxBands::Lower) {
    const Row flat = FlatRow(module);
    return MapFilterText(Parse(text), module, aux, (row != nullptr ? row : &flat)->data(), keep);
}

// Linear search over steps 0 to 360 for the step whose value is nearest to hz. The strict
// comparison keeps the lower step on a tie.
int FreqStepNear(double hz) {
    int best = 0;
    for (int i = 1; i <= 360; ++i) {
        if (std::fabs(FreqValue[static_cast<std::size_t>(i)] - hz) <
            std::fabs(FreqValue[static_cast<std::size_t>(best)] - hz)) {
            best = i;
        }
    }
    return best;
}

bool HasNote(const FilterMapping& m, MappingNoteKind kind) {
    for (const MappingNote& n : m.Notes) {
        if (n.Kind == kind) {
            return true;
        }
    }
    return false;
}

struct BandCase {
    const char* name;
    const char* line;
    // q holds the Q slot's raw value for peaks (mode 1) and the shelf slot's raw value for shelves
    // (modes 2 and 3). The apply check below relies on this to pick slot 24 or 25.
    int mode, freq, gain, q; // raw values of band 0 (q: Q slot for peaks, shelf slot for shelves)
    MappingNoteKind note = MappingNoteKind::GainClamped; // only when noted
    bool noted = false;
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

class BandMapping : public ::testing::TestWithParam<BandCase> {};

// Maps onto module 8, the default of Map, then checks both the mapped point and the slots
// ApplyMapping writes. On module 8, band 0 occupies slots 21 to 25.
TEST_P(BandMapping, LandsOnTheSteps) {
    const BandCase& c = GetParam();
    const FilterMapping m = Map(c.line);
    ASSERT_TRUE(m.Ok());
    const MappedPoint& p = m.Points[0];
    EXPECT_EQ(p.Mode, c.mode);
    EXPECT_EQ(p.Frequency, c.freq);
    EXPECT_EQ(p.Gain, c.gain);
    EXPECT_EQ(p.Q, c.q);
    if (c.noted) {
        EXPECT_TRUE(HasNote(m, c.note));
    } else {
        // The streamed message is evaluated only when the expectation fails, that is only when
        // Notes has an element, so Notes[0] is always in range here.
        EXPECT_TRUE(m.Notes.empty()) << DescribeMappingNote(m.Notes[0]);
    }
    const Row flat = FlatRow(8);
    Row after = flat;
    ApplyMapping(m, after.data());
    EXPECT_EQ(after[21], c.mode);
    EXPECT_EQ(after[22], c.freq);
    EXPECT_EQ(after[23], c.gain);
    // A peak writes its Q to slot 24 and a shelf writes slot 25. The next line checks that the
    // slot of the other kind keeps the flat row's value.
    EXPECT_EQ(after[c.mode == 1 ? 24 : 25], c.q);
    EXPECT_EQ(after[c.mode == 1 ? 25 : 24], flat[c.mode == 1 ? 25 : 24]); // the other Q stays
}

// These gains follow raw = 120 + 5 × dB. 0.1 dB gives 120.5 and 0.3 dB gives 121.5; both ties go
// to the even steps 120 and 122. 15 dB gives 195, which clamps to 180. 1 dB gives 125, ±6 dB gives
// 150 and 90.
INSTANTIATE_TEST_SUITE_P(
    Table, BandMapping,
    ::testing::Values(
        // -3.5 dB is raw 102.5: the even neighbour 102 (-3.6 dB).
        BandCase{"Peak", "ON PK Fc 1000 Hz Gain -3.5 dB Q 2.00", 1, 204, 102, 28},
        BandCase{"GainRoundsToTheStep", "ON PK Fc 1000 Hz Gain 0.1 dB Q 1", 1, 204, 120, 16},
        BandCase{"GainUpRounds", "ON PK Fc 1000 Hz Gain 0.3 dB Q 1", 1, 204, 122, 16},
        BandCase{"GainClamps", "ON PK Fc 1000 Hz Gain 15 dB Q 1", 1, 204, 180, 16,
                 MappingNoteKind::GainClamped, true},
        BandCase{"QClamps", "ON PK Fc 1000 Hz Gain 1 dB Q 200", 1, 204, 125, 100,
                 MappingNoteKind::QClamped, true},
        BandCase{"FrequencyClamps", "ON PK Fc 40000 Hz Gain 1 dB Q 1", 1, 360, 125, 16,
                 MappingNoteKind::FrequencyClamped, true},
        BandCase{"ShelfQ", "ON LSC Fc 100 Hz Gain 6 dB Q 0.7", 2, 84, 150, 10},
        BandCase{"ShelfQAboveTheShelfEntries", "ON HSC Fc 5000 Hz Gain -6 dB Q 2", 3, 288, 90, 24,
                 MappingNoteKind::QClamped, true},
        BandCase{"ShelfTwelveDecibelSlope", "ON LSC 12 dB Fc 100 Hz Gain 6 dB", 2, 84, 150, 16},
        BandCase{"ShelfSixDecibelSlope", "ON HSC 6 dB Fc 5000 Hz Gain -6 dB", 3, 288, 90, 4}),
    [](const auto& p) { return std::string(p.param.name); });

// The shelf cases expect no notes at 100 Hz and 5000 Hz, so their frequencies must be these steps'
// nearest neighbours rather than clamped.
TEST(FilterMapping, TableStepsThemselvesGiveNoNotes) {
    // Sanity for the cases above: 100 Hz and 5000 Hz are the steps named there.
    EXPECT_EQ(FreqStepNear(100), 84);
    EXPECT_EQ(FreqStepNear(5000), 288);
}

struct PassCase {
    const char* name;
    const char* line;
    int module;
    bool high;
    int type;
    int freq;
    // With no note given, the test expects the mapping to give no notes at all.
    std::optional<MappingNoteKind> note = std::nullopt;
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class PassMapping : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassMapping, LandsOnTheFilterPoint) {
    const PassCase& c = GetParam();
    const Row flat = FlatRow(c.module);
    const FilterMapping m = Map(c.line, c.module, &flat);
    ASSERT_TRUE(m.Ok());
    // One point per band of the channel plus one for the single pass filter, which is always last.
    ASSERT_EQ(m.Points.size(), static_cast<std::size_t>(m.Channel.Bands) + 1);
    const MappedPoint& p = m.Points.back();
    EXPECT_EQ(p.HighPass, c.high);
    EXPECT_EQ(p.Mode, c.type);
    EXPECT_EQ(p.Frequency, c.freq);
    if (c.note) {
        EXPECT_TRUE(HasNote(m, *c.note));
    } else {
        EXPECT_TRUE(m.Notes.empty()) << DescribeMappingNote(m.Notes[0]);
    }
    // The filter's type goes to its slot and the frequency step to the slot after it.
    const int slot = c.high ? m.Channel.HighPassSlot : m.Channel.LowPassSlot;
    Row after = flat;
    ApplyMapping(m, after.data());
    EXPECT_EQ(after[static_cast<std::size_t>(slot)], c.type);
    EXPECT_EQ(after[static_cast<std::size_t>(slot + 1)], c.freq);
}

// The type numbers agree with the reader's tests: 24dB Link-Riley is 9, and a plain HP maps to 3.
// Step 0 of a high-pass and step 360 of a low-pass come with the off notes. On module 18, a 1000
// Hz low-pass stops at step 142 with FrequencyClamped.
INSTANTIATE_TEST_SUITE_P(
    Table, PassMapping,
    ::testing::Values(
        PassCase{"TypeExtension", "ON HP Fc 80 Hz Type 24dB Link-Riley", 8, true, 9,
                 FreqStepNear(80)},
        PassCase{"PlainHighPassIsButterworth", "ON HP Fc 80 Hz", 0, true, 3, FreqStepNear(80)},
        PassCase{"BesselQ", "ON LPQ Fc 10000 Hz Q 0.58", 3, false, 2, FreqStepNear(10000)},
        PassCase{"QWithNoTypeIsApproximated", "ON HPQ Fc 80 Hz Q 2", 5, true, 3, FreqStepNear(80),
                 MappingNoteKind::TypeApproximated},
        PassCase{"LowestStepSwitchesTheHighPassOff", "ON HP Fc 15 Hz", 7, true, 3, 0,
                 MappingNoteKind::HighPassOff},
        PassCase{"HighestStepSwitchesTheLowPassOff", "ON LP Fc 20200 Hz", 20, false, 3, 360,
                 MappingNoteKind::LowPassOff},
        PassCase{"SubwooferRange", "ON LP Fc 1000 Hz Type 24dB Butterworth", 18, false, 8, 142,
                 MappingNoteKind::FrequencyClamped}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FilterMapping, UnlistedBandsAreBypassedAndUnlistedFilterPointsLeftAlone) {
    Row row = FlatRow(8);
    // Sets a non-flat high-pass so the test can see that the mapping does not reset filter points
    // that the text leaves out.
    row[16] = 9; // high-pass 24 dB at step 73
    row[17] = 73;
    const FilterMapping m = Map("Filter 2: ON PK Fc 1000 Hz Gain -3 dB Q 2", 8, &row);
    ASSERT_TRUE(m.Ok());
    Row after = row;
    for (const SlotValue& v : m.Changes) {
        // Slots 21 to 70 are the fifty slots of module 8's ten bands. Slots 16 and 17 must never
        // appear.
        EXPECT_TRUE(v.Slot >= 21 && v.Slot <= 70) << v.Slot; // bands only
        after[static_cast<std::size_t>(v.Slot)] = v.Value;
    }
    for (int b = 0; b < 10; ++b) {
        // Filter 2 lands on band index 1 as a peak (mode 1). Every other band gets mode 0.
        EXPECT_EQ(after[static_cast<std::size_t>(EqSlot(8, b, 0))], b == 1 ? 1 : 0) << b;
        if (b != 1) {
            for (int k = 1; k < 5; ++k) { // a bypassed band keeps its values
                EXPECT_EQ(after[static_cast<std::size_t>(EqSlot(8, b, k))],
                          row[static_cast<std::size_t>(EqSlot(8, b, k))]);
            }
        }
    }
}

TEST(FilterMapping, TooManyFiltersAreRefusedUnlessTheStrongestAreKept) {
    std::string text;
    for (int i = 0; i < 12; ++i) {
        text += "Filter " + std::to_string(i + 1) + ": ON PK Fc " + std::to_string(100 + 100 * i) +
                " Hz Gain " + std::to_string(i == 3 || i == 7 ? -1 : -2 - i) + " dB Q 1\n";
    }
    const FilterMapping refused = Map(text);
    EXPECT_EQ(refused.Error, MappingError::TooManyBands);
    EXPECT_EQ(refused.Count, 12);
    EXPECT_EQ(refused.Room, 10);
    // A refused mapping carries no slot changes, so applying it would leave the row as it was.
    EXPECT_TRUE(refused.Changes.empty());
    EXPECT_NE(DescribeMappingError(refused).find("12 EQ filters"), std::string::npos);

    const FilterMapping kept = Map(text, 8, nullptr, true);
    ASSERT_TRUE(kept.Ok());
    int dropped = 0;
    for (const MappingNote& n : kept.Notes) {
        if (n.Kind == MappingNoteKind::FilterDropped) {
            EXPECT_TRUE(n.Line == 4 || n.Line == 8) << n.Line; // the two weakest
            ++dropped;
        }
    }
    EXPECT_EQ(dropped, 2);
    // The kept ones fill the bands in text order; the dropped ones raise the error.
    EXPECT_EQ(kept.Points[3].Line, 5);
    EXPECT_GT(kept.MaxErrorDb, 0.9);
}

TEST(FilterMapping, PassFiltersWithoutRoomAreRefused) {
    // Two high-passes on a channel with one high-pass point are refused, with Count 2.
    const FilterMapping twoHp = Map("ON HP Fc 80 Hz\nON HP Fc 90 Hz\n");
    EXPECT_EQ(twoHp.Error, MappingError::TooManyHighPass);
    EXPECT_EQ(twoHp.Count, 2);
    // Module 22 gives a low-pass no room at all. Module 1 is not accepted as a channel.
    const FilterMapping noPoints = Map("ON LP Fc 8000 Hz\n", 22);
    EXPECT_EQ(noPoints.Error, MappingError::TooManyLowPass);
    EXPECT_EQ(noPoints.Room, 0);
    EXPECT_EQ(
        MapFilterText(Parse("ON HP Fc 80 Hz"), 1, AuxBands::Lower, FlatRow(1).data(), false).Error,
        MappingError::NotAChannel);
}

TEST(FilterMapping, AuxGainsStayWithinTheUserLimits) {
    Row row = FlatRow(AuxModule);
    // Index 4 narrows one band's limits to raw 130 and 100, leaving all other pairs at 180 and 60.
    row[31 + 2 * 4] = 130; // microphone band 4 (the AUX page's middle band): +2 dB, -4 dB
    row[32 + 2 * 4] = 100;
    const FilterMapping m = Map("Filter 2: ON PK Fc 1000 Hz Gain 6 dB Q 1\n"
                                "Filter 3: ON PK Fc 2000 Hz Gain -9 dB Q 1\n",
                                AuxModule, &row, false, AuxBands::Upper);
    ASSERT_TRUE(m.Ok());
    // Filter 2 lands on Points[1], the band with the narrowed limits, so +6 dB (raw 150) stops at
    // 130. Filter 3 lands on a band still limited to 180 and 60, so -9 dB keeps raw 75.
    EXPECT_EQ(m.Points[1].Gain, 130);
    EXPECT_EQ(m.Points[2].Gain, 75);
    EXPECT_TRUE(HasNote(m, MappingNoteKind::GainLimited));
    for (const SlotValue& v : m.Changes) {
        EXPECT_TRUE(v.Slot >= 16 && v.Slot <= 30) << v.Slot; // microphone bands only
    }
}

TEST(FilterMapping, SaysWhenTheChannelsEqBypassIsOn) {
    for (const int module : {0, 3, 8, 20, 22}) {
        Row row = FlatRow(module);
        EXPECT_FALSE(HasNote(Map("ON PK Fc 100 Hz Gain 1 dB Q 1", module, &row),
                             MappingNoteKind::EqThroughOn));
        // The slot just before a channel's first EQ slot is its EQ-through switch. The note
        // appears only once it is set to 1, and the mapping never writes that slot.
        row[Index(EqFirstSlot[Index(module)] - 1)] = 1;
        const FilterMapping m = Map("ON PK Fc 100 Hz Gain 1 dB Q 1", module, &row);
        EXPECT_TRUE(HasNote(m, MappingNoteKind::EqThroughOn)) << module;
        for (const SlotValue& v : m.Changes) {
            EXPECT_NE(v.Slot, EqFirstSlot[Index(module)] - 1); // left as it is
        }
    }
}

TEST(FilterMapping, NumbersOutsideTheBandsArePlacedInOrder) {
    // Filter numbers 12 and 14 lie beyond module 8's ten bands, so the points take bands in text
    // order and the InOrder note says so.
    const FilterMapping m = Map("Filter 12: ON PK Fc 100 Hz Gain -2 dB Q 1\n"
                                "Filter 14: ON PK Fc 200 Hz Gain -2 dB Q 1\n");
    ASSERT_TRUE(m.Ok());
    EXPECT_EQ(m.Points[0].Line, 1);
    EXPECT_EQ(m.Points[1].Line, 2);
    EXPECT_TRUE(HasNote(m, MappingNoteKind::InOrder));
}

TEST(FilterMapping, QuantisationErrorOfKnownCases) {
    // On the steps exactly: nothing lost.
    EXPECT_LT(Map("ON PK Fc 1000 Hz Gain -3.6 dB Q 2.00").MaxErrorDb, 1e-9);
    // -3.5 dB lands on -3.6 dB: 0.1 dB at the centre.
    EXPECT_NEAR(Map("ON PK Fc 1000 Hz Gain -3.5 dB Q 2.00").MaxErrorDb, 0.1, 0.002);
    // 1010 Hz lands on 1000 Hz; Q 2.05 on 2.00.
    const double e = Map("ON PK Fc 1010 Hz Gain -6 dB Q 2.05").MaxErrorDb;
    // Moving both frequency and Q must register as some error, but well below the size of either
    // step change.
    EXPECT_GT(e, 0.05);
    EXPECT_LT(e, 0.3);
    // A preamp is not applied and not counted.
    const FilterMapping pre = Map("Preamp: -6 dB\nON PK Fc 1000 Hz Gain -3.6 dB Q 2.00");
    EXPECT_LT(pre.MaxErrorDb, 1e-9);
    EXPECT_TRUE(HasNote(pre, MappingNoteKind::PreampIgnored));
}

// Every band active with a value of its own, filter points set: export, then
// import onto the same row changes nothing, and onto a flat row sets the same values.
TEST(FilterMapping, ExportThenImportReproducesTheRawValuesOnEveryChannel) {
    // A fixed seed makes every run build the same rows.
    std::mt19937 random(21);
    for (int module = 0; module <= 24; ++module) {
        for (AuxBands aux : {AuxBands::Lower, AuxBands::Upper}) {
            const std::optional<FilterChannel> ch = FilterChannelOf(module, aux);
            // Only the AUX module has upper bands. Modules with no filter channel are skipped.
            if (!ch || (aux == AuxBands::Upper && module != AuxModule)) {
                continue;
            }
            Row row = FlatRow(module);
            for (int b = 0; b < ch->Bands; ++b) {
                const int band = ch->FirstBand + b;
                auto at = [&](int k) -> HighLowData& {
                    return row[static_cast<std::size_t>(EqSlot(module, band, k))];
                };
                // Band index 1 is always bypassed, and the others get a mode from 1 to 3. Each
                // value stays within the ranges the other tests use: frequency 0 to 360, slot 3 0
                // to 100, slot 4 0 to 24.
                at(0) = b == 1 ? 0 : static_cast<int>(random() % 3) + 1; // band 2 bypassed
                at(1) = static_cast<int>(random() % 361);
                // AUX gains stay within 60 to 180, inside the wide limits of FlatRow, so no
                // GainLimited change can disturb the round trip.
                at(2) = module == AuxModule ? static_cast<int>(60 + random() % 121)
                                            : static_cast<int>(random() % 181);
                at(3) = static_cast<int>(random() % 101);
                at(4) = static_cast<int>(random() % 25);
            }
            if (ch->HasFilters()) {
                // Filter types 0 to 12, frequencies up to the channel's own top step.
                row[static_cast<std::size_t>(ch->HighPassSlot)] = static_cast<int>(random() % 13);
                row[Index(ch->HighPassSlot + 1)] =
                    static_cast<int>(random() % (ch->FilterFreqTop + 1));
                row[static_cast<std::size_t>(ch->LowPassSlot)] = static_cast<int>(random() % 13);
                row[Index(ch->LowPassSlot + 1)] =
                    static_cast<int>(random() % (ch->FilterFreqTop + 1));
            }
            const std::string text = ExportFilterText(module, aux, row.data());
            FilterText parsed;
            ASSERT_TRUE(ParseFilterText(text, parsed).Ok()) << module;
            EXPECT_TRUE(parsed.Skipped.empty()) << module << "\n" << text;
            const FilterMapping same = MapFilterText(parsed, module, aux, row.data(), false);
            ASSERT_TRUE(same.Ok()) << module;
            // Mapping back onto the row the text came from must change nothing. The Changes[0] in
            // the message is read only when the expectation fails, when Changes is not empty.
            EXPECT_TRUE(same.Changes.empty())
                << "module " << module << " slot " << same.Changes[0].Slot << "\n"
                << text;
            // Onto a flat row: the exported values arrive, the bypassed band is bypassed.
            const Row flat = FlatRow(module);
            const FilterMapping fresh = MapFilterText(parsed, module, aux, flat.data(), false);
            Row after = flat;
            ApplyMapping(fresh, after.data());
            // Exports are compared instead of rows. A bypassed band keeps the flat row's values
            // and is not written to the text, so the rows differ in that band while the texts do
            // not.
            EXPECT_EQ(ExportFilterText(module, aux, after.data()), text) << module;
        }
    }
}

TEST(FilterMapping, ExportWritesTheProcessorsOwnTexts) {
    Row row = FlatRow(8);
    for (int b = 0; b < 10; ++b) {
        // All ten bands are bypassed first, so only bands 1 and 3 are exported.
        row[static_cast<std::size_t>(EqSlot(8, b, 0))] = 0;
    }
    row[21] = 1; // band 1: PK 1000Hz -3.6dB Q 2.00
    row[22] = 204;
    row[23] = 102;
    row[24] = 28;
    row[31] = 2; // band 3: LSC 99.0Hz +6.0dB slope entry 10
    row[32] = 84;
    row[33] = 150;
    row[35] = 10;
    row[16] = 9;
    row[17] = 73;
    row[18] = 1;
    row[19] = 360;
    // Bypassed bands leave gaps in the numbering, the two filter points follow as 11 and 12, and
    // every line ends with CR LF. Shelf entry 10 is written as Q 0.71, and step 84 is written 99.0
    // Hz.
    EXPECT_EQ(ExportFilterText(8, AuxBands::Lower, row.data()),
              "Filter 1: ON PK Fc 1000 Hz Gain -3.6 dB Q 2.00\r\n"
              "Filter 3: ON LSC Fc 99.0 Hz Gain 6.0 dB Q 0.71\r\n"
              "Filter 11: ON HP Fc " +
                  std::string(FreqText[73]) +
                  " Hz Type 24dB Link-Riley\r\n"
                  "Filter 12: ON LP Fc 20200 Hz Type 6dB 1st\r\n");
}

} // namespace
} // namespace dq5
