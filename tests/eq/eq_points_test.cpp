// Tests of the filter-point table and per-point arrays.
#include "sonavel/eq/eq_points.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>

namespace dq5 {
namespace {

using Row = std::array<HighLowData, SlotRoom>;

// A module row with every band at its defaults and the filters off.
Row DefaultRow(int module) {
    // Value-initialised, so every slot that no band or filter uses stays 0.
    Row row{};
    for (int b = 0; b < EqBands[static_cast<std::size_t>(module)]; ++b) {
        row[static_cast<std::size_t>(EqSlot(module, b, 0))] = BandPeak;
        row[static_cast<std::size_t>(EqSlot(module, b, 1))] = EqDefaultPosition(module, b);
        // In these tests gain 180 reads +12 dB, 150 reads +6 and 125 reads +1, which is 0.2 dB a
        // step; 120 is therefore 0 dB.
        row[static_cast<std::size_t>(EqSlot(module, b, 2))] = 120;
        row[static_cast<std::size_t>(EqSlot(module, b, 3))] = 16;
        row[static_cast<std::size_t>(EqSlot(module, b, 4))] = 16;
    }
    // The high-pass frequency is left at raw 0, which the high-pass test shows bypasses it. The
    // low-pass frequency slot is set to 360, which the low-pass test shows bypasses that filter.
    const ChannelLayout l = ChannelLayoutOf(module);
    if (l.HasFilters()) {
        row[static_cast<std::size_t>(l.LowPassSlot + 1)] = 360;
    }
    return row;
}

// Writes the band's five slots in the order mode, frequency, gain, Q and shelf Q.
void SetBand(Row& row, int module, int band, int mode, int freq, int gain, int q, int shelfQ) {
    const int values[] = {mode, freq, gain, q, shelfQ};
    for (int k = 0; k < 5; ++k) {
        row[static_cast<std::size_t>(EqSlot(module, band, k))] = values[k];
    }
}

// The result is the last band's index, plus 200 when two filter points follow. LastPointOf turns
// 214 into 16 (14 plus two filter points) and leaves 4 as 4. Module 25 yields -1.
TEST(LoadEQPoints, ReturnsLastBandAndFilterPoints) {
    const struct {
        int module;
        int result;
    } cases[] = {{0, 14 + 200}, {2, 2},       {3, 19 + 200}, {4, 19 + 200}, {5, 6 + 200},
                 {7, 6 + 200},  {8, 9 + 200}, {19, 9 + 200}, {20, 2 + 200}, {21, 5},
                 {22, 4},       {24, 4},      {1, 14},       {30, 0},       {25, -1}};
    for (const auto& c : cases) {
        EQPointTable t;
        const Row row = DefaultRow(c.module);
        EXPECT_EQ(LoadEQPoints(t, AllPoints, c.module, row.data()), c.result) << c.module;
    }
    EXPECT_EQ(LastPointOf(214), 16);
    EXPECT_EQ(LastPointOf(4), 4);
}

TEST(LoadEQPoints, ConvertsBandValues) {
    Row row = DefaultRow(3);
    SetBand(row, 3, 4, BandPeak, 204, 180, 16, 3);  // 1000 Hz, +12 dB, Q 1.00
    SetBand(row, 3, 5, BandLowShelf, 0, 0, 16, 24); // shelf reads the shelf Q
    // A high shelf at raw 360 reads 20200 Hz and gain 125 reads +1 dB; its Q of 4 comes from the
    // shelf Q of 40, not the Q slot of 2.
    SetBand(row, 3, 6, BandHighShelf, 360, 125, 2, 40);
    EQPointTable t;
    LoadEQPoints(t, AllPoints, 3, row.data());
    const EQPoint& peak = t.Points[4];
    EXPECT_EQ(peak.Code, BandPeak);
    EXPECT_FLOAT_EQ(peak.Frequency, 1000.0f);
    EXPECT_FLOAT_EQ(peak.Gain, 12.0f);
    EXPECT_FLOAT_EQ(peak.Q, 1.0f);
    EXPECT_EQ(t.Points[5].Code, BandLowShelf);
    EXPECT_FLOAT_EQ(t.Points[5].Frequency, 19.7f);
    EXPECT_FLOAT_EQ(t.Points[5].Gain, -24.0f);
    EXPECT_FLOAT_EQ(t.Points[5].Q, QValue[24]);
    EXPECT_FLOAT_EQ(t.Points[6].Frequency, 20200.0f);
    EXPECT_FLOAT_EQ(t.Points[6].Gain, 1.0f);
    EXPECT_FLOAT_EQ(t.Points[6].Q, 4.0f);
}

TEST(LoadEQPoints, ReadsTheDynamicEqualisersTenSlotBands) {
    Row row{};
    row[12] = BandHighShelf; // band 1 mode: slot 10 * 1 + 0 + 2
    row[13] = 204;
    row[14] = 150;
    row[16] = 40;
    EQPointTable t;
    // The result has no 200 added, so this module loads no filter points.
    EXPECT_EQ(LoadEQPoints(t, AllPoints, 2, row.data()), 2);
    EXPECT_EQ(t.Points[1].Code, BandHighShelf);
    EXPECT_FLOAT_EQ(t.Points[1].Frequency, 1000.0f);
    EXPECT_FLOAT_EQ(t.Points[1].Gain, 6.0f);
    EXPECT_FLOAT_EQ(t.Points[1].Q, 4.0f);
}

// The expected code is the filter's base code plus its raw type when the filter is active.
struct FilterCase {
    const char* name;
    int typeRaw;
    int freqRaw;
    std::int32_t code;
    float hz;
};

// Loads `module` with each case's filter type and frequency at `typeSlot` and
// the slot after it, and checks filter point `point`.
void ExpectFilterPoints(int module, std::size_t typeSlot, std::size_t point,
                        std::initializer_list<FilterCase> cases) {
    for (const FilterCase& c : cases) {
        // Each case starts from a fresh row and table, so no case sees another's values.
        Row row = DefaultRow(module);
        row[typeSlot] = c.typeRaw;
        row[typeSlot + 1] = c.freqRaw;
        EQPointTable t;
        LoadEQPoints(t, AllPoints, module, row.data());
        EXPECT_EQ(t.Points[point].Code, c.code) << c.name;
        EXPECT_FLOAT_EQ(t.Points[point].Frequency, c.hz) << c.name;
        EXPECT_EQ(t.Points[point].Gain, 0.0f) << c.name;
    }
}

// In module 0 the high-pass type is in slot 4 and point 15 shows it. Raw frequency 0 leaves the
// bare HighPassCode, which counts as off, while raw 1 already adds the type.
TEST(LoadEQPoints, HighPassAtTheBottomIsBypassed) {
    ExpectFilterPoints(
        0, 4, 15,
        {
            {"off_at_raw_0", 8, 0, HighPassCode, 19.7f},
            {"on_at_raw_1", 8, 1, HighPassCode + 8, static_cast<float>(FreqValue[1])},
            {"on_mid", 3, 204, HighPassCode + 3, 1000.0f},
        });
}

// In module 8 the low-pass type is in slot 18 and point 11 shows it. Raw 359 is active; 360 and
// above give the bare LowPassCode, and 361 still reads its own table entry.
TEST(LoadEQPoints, LowPassAtTheTopIsBypassed) {
    ExpectFilterPoints(
        8, 18, 11,
        {
            {"on_at_359", 9, 359, LowPassCode + 9, static_cast<float>(FreqValue[359])},
            {"off_at_360", 9, 360, LowPassCode, static_cast<float>(FreqValue[360])},
            {"off_at_361", 9, 361, LowPassCode, static_cast<float>(FreqValue[361])},
        });
}

TEST(LoadEQPoints, SingleBandReloadTouchesOnlyThatBandExceptTheLast) {
    const EQPoint marker{42, 1.0f, 2.0f, 3.0f, {}};
    Row row = DefaultRow(0);
    // These are module 0's high-pass type and frequency, so a reloaded point 15 reads HighPassCode
    // + 3, while untouched points keep the marker code 42.
    row[4] = 3;
    row[5] = 100;
    const struct {
        int band;
        bool filtersReloaded;
    } cases[] = {{5, false}, {13, false}, {14, true}, {15, true}, {16, true}};
    for (const auto& c : cases) {
        EQPointTable t;
        t.Points.fill(marker);
        LoadEQPoints(t, c.band, 0, row.data());
        // Only the band passed in loses the marker. Reloading band 14, the last one, or either
        // filter point also reloads both filter points.
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(t.Points[static_cast<std::size_t>(i)].Code == 42, i != c.band)
                << "band " << c.band << " point " << i;
        }
        EXPECT_EQ(t.Points[15].Code == HighPassCode + 3, c.filtersReloaded) << c.band;
        EXPECT_EQ(t.Points[16].Code == LowPassCode, c.filtersReloaded) << c.band;
    }
}

// This overload reads the store's UI values. Band 3's frequency is set only on the device side, so
// it reads as raw 0, which is FreqValue[0].
TEST(LoadEQPoints, ReadsTheEditorMirror) {
    ParameterStore store;
    store.SetUiValue(MakeAddr(22, EqSlot(22, 2, 1)), 204);
    store.SetUiValue(MakeAddr(22, EqSlot(22, 2, 0)), BandPeak);
    store.SetDeviceValue(MakeAddr(22, EqSlot(22, 3, 1)), 204); // not what the editor shows
    EQPointTable t;
    EXPECT_EQ(LoadEQPoints(t, AllPoints, 22, store), 4);
    EXPECT_FLOAT_EQ(t.Points[2].Frequency, 1000.0f);
    EXPECT_FLOAT_EQ(t.Points[3].Frequency, static_cast<float>(FreqValue[0]));
}

// Raw values beyond either end are clamped into the tables: frequency 5000 gives the top entry
// 361, gain 65535 gives +12 dB, Q 500 gives 128, and negative gain gives -24 dB. The summed curve
// must also stay finite.
TEST(LoadEQPoints, OutOfRangeStoredValuesStayInsideTheTables) {
    Row row = DefaultRow(8);
    SetBand(row, 8, 0, BandPeak, 5000, 65535, 500, 500);
    SetBand(row, 8, 1, BandLowShelf, -3, -7, -1, 900);
    row[16] = 65535;
    row[17] = 65535;
    row[18] = -20;
    row[19] = 9999;
    EQPointTable t;
    const int last = LastPointOf(LoadEQPoints(t, AllPoints, 8, row.data()));
    EXPECT_FLOAT_EQ(t.Points[0].Frequency, static_cast<float>(FreqValue[361]));
    EXPECT_FLOAT_EQ(t.Points[0].Gain, 12.0f);
    EXPECT_FLOAT_EQ(t.Points[0].Q, 128.0f);
    EXPECT_FLOAT_EQ(t.Points[1].Gain, -24.0f);
    t.Compute(AllPoints, last);
    EqCurve sum;
    ChannelResponse(t, last, 8, sum);
    for (float v : sum) {
        ASSERT_TRUE(std::isfinite(v));
    }
}

// The auxiliary module has six bands, but only three load as BandPeak; the other three load as
// BandBypass.
TEST(LoadEQPoints, AuxiliaryEqShowsThreeOfSixBands) {
    Row row = DefaultRow(21);
    for (int b = 0; b < 6; ++b) {
        row[static_cast<std::size_t>(EqSlot(21, b, 2))] = 150;
    }
    const struct {
        AuxBands shown;
        int firstShown;
    } cases[] = {{AuxBands::Lower, 0}, {AuxBands::Upper, 3}};
    for (const auto& c : cases) {
        EQPointTable t;
        const int last = LastPointOf(LoadEQPoints(t, AllPoints, 21, row.data(), c.shown));
        ASSERT_EQ(last, 5);
        for (int i = 0; i < 6; ++i) {
            const bool shown = i >= c.firstShown && i < c.firstShown + 3;
            EXPECT_EQ(t.Points[static_cast<std::size_t>(i)].Code, shown ? BandPeak : BandBypass);
        }
        // Hidden bands keep a stale response; the sum must skip them.
        t.Compute(AllPoints, last);
        for (int i = 0; i < 6; ++i) {
            // The responses are overwritten with 1 for the lower three bands and 10 for the upper
            // three. The sum is 3 only if the upper three are skipped, and 30 only if the lower
            // three are skipped.
            t.Points[static_cast<std::size_t>(i)].Response.fill(i < 3 ? 1.0f : 10.0f);
        }
        EqCurve sum;
        ChannelResponse(t, last, 21, sum);
        EXPECT_FLOAT_EQ(sum[100], c.firstShown == 0 ? 3.0f : 30.0f);
    }
}

// The expected sum adds every point from 0 to last, so the bypassed band 1 and both filters count
// too.
TEST(ChannelResponse, SumsEveryPointIncludingBypassedBands) {
    Row row = DefaultRow(3);
    SetBand(row, 3, 0, BandPeak, 204, 180, 16, 16);
    SetBand(row, 3, 1, BandBypass, 100, 0, 16, 16);
    // Slots 9 and 10 set the high-pass type and frequency, so the filter is active and pulls the
    // low end down.
    row[9] = 3;
    row[10] = 100;
    EQPointTable t;
    const int last = LastPointOf(LoadEQPoints(t, AllPoints, 3, row.data()));
    ASSERT_EQ(last, 21);
    t.Compute(AllPoints, last);
    EqCurve sum;
    ChannelResponse(t, last, 3, sum);
    for (std::size_t j = 0; j < sum.size(); j += 37) {
        float expected = 0;
        for (int i = 0; i <= last; ++i) {
            expected += t.Points[static_cast<std::size_t>(i)].Response[j];
        }
        EXPECT_FLOAT_EQ(sum[j], expected) << j;
    }
    // The +12 dB peak at 1000 Hz falls at sample 273.
    EXPECT_NEAR(sum[273], 12.0f, 0.05f);
    EXPECT_LT(sum[0], -40.0f); // the high-pass
}

// Compute with a point index recomputes only that point; the value 7 left elsewhere shows the
// other points were not touched.
TEST(Compute, SinglePointRecomputesOnlyThatPoint) {
    Row row = DefaultRow(0);
    SetBand(row, 0, 5, BandPeak, 204, 180, 16, 16);
    EQPointTable t;
    const int last = LastPointOf(LoadEQPoints(t, AllPoints, 0, row.data()));
    t.Compute(AllPoints, last);
    const EqCurve full = t.Points[5].Response;
    for (EQPoint& p : t.Points) {
        p.Response.fill(7.0f);
    }
    t.Compute(5, last);
    EXPECT_EQ(t.Points[5].Response, full);
    EXPECT_EQ(t.Points[4].Response[0], 7.0f);
    EXPECT_EQ(t.Points[16].Response[0], 7.0f);
}

TEST(ChannelCurve, DrawsAWholeRowInOneCall) {
    Row row = DefaultRow(8);
    SetBand(row, 8, 3, BandLowShelf, 100, 180, 16, 16);
    EqCurve curve;
    // ChannelCurve loads, computes and sums in one call and returns the last point index, 11 for
    // module 8. The curve has a sample at index CurvePoints, so it holds CurvePoints + 1 samples.
    EXPECT_EQ(ChannelCurve(8, row.data(), curve), 11);
    EXPECT_NEAR(curve[0], 12.0f, 0.01f);
    EXPECT_NEAR(curve[CurvePoints], 0.0f, 0.01f);
    // Module numbers with no layout return -1 and zero the curve, overwriting the 5.0 fill.
    for (int module : {25, 30, -1}) {
        curve.fill(5.0f);
        EXPECT_EQ(ChannelCurve(module, row.data(), curve), -1) << module;
        EXPECT_EQ(curve[0], 0.0f) << module;
    }
}

} // namespace
} // namespace dq5
