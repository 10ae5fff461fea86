// Tests of the filter text reader: line forms, skipped lines and refused input.
#include "sonavel/eq/filter_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dq5 {
namespace {

struct LineCase {
    const char* name;
    std::string text;
    TextFilterKind kind;
    int index;
    double hz;
    double gain;
    // An empty optional means the line carries no such value. The test compares it as a whole, so
    // a value read where none is expected fails.
    std::optional<double> q = std::nullopt;
    std::optional<double> slope = std::nullopt;
    std::optional<int> type = std::nullopt;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FilterLine, ReadsTheFilter) {
    const LineCase& c = GetParam();
    FilterText t;
    ASSERT_TRUE(ParseFilterText(c.text, t).Ok());
    ASSERT_EQ(t.Filters.size(), 1u);
    const TextFilter& f = t.Filters[0];
    EXPECT_EQ(f.Kind, c.kind);
    EXPECT_EQ(f.Index, c.index);
    EXPECT_DOUBLE_EQ(f.Frequency, c.hz);
    EXPECT_DOUBLE_EQ(f.Gain, c.gain);
    EXPECT_EQ(f.Q, c.q);
    EXPECT_EQ(f.SlopeDb, c.slope);
    EXPECT_EQ(f.FilterType, c.type);
    // Nothing skipped means the single line was read in full.
    EXPECT_TRUE(t.Skipped.empty());
}

const TextFilterKind PK = TextFilterKind::Peak, LS = TextFilterKind::LowShelf,
                     HS = TextFilterKind::HighShelf, HP = TextFilterKind::HighPass,
                     LP = TextFilterKind::LowPass;

// With no filter number the index is 0. A decimal comma is read as a point, kHz multiplies by
// 1000, the byte order mark is passed over, and HP and LP lines read gain 0. The type numbers are
// 9 for 24dB Link-Riley, 1 for 6dB 1st and 0 for Bypass.
INSTANTIATE_TEST_SUITE_P(
    Forms, FilterLine,
    ::testing::Values(
        LineCase{"Peak", "Filter 1: ON PK Fc 1000 Hz Gain -3.5 dB Q 2.00", PK, 1, 1000, -3.5, 2.0},
        LineCase{"PeqWithoutIndex", "Filter: ON PEQ Fc 63 Hz Gain 4 dB Q 4.1", PK, 0, 63, 4, 4.1},
        LineCase{"NoFilterWord", "ON PK Fc 250 Hz Gain -2 dB Q 1", PK, 0, 250, -2, 1.0},
        LineCase{"DecimalComma", "Filter 2: ON PK Fc 1234,5 Hz Gain -3,5 dB Q 2,50", PK, 2, 1234.5,
                 -3.5, 2.5},
        LineCase{"TabsAndBlanks", "Filter\t 3 :\tON   PK\tFc  100\tHz Gain\t+6.0  dB  Q 0.7  ", PK,
                 3, 100, 6, 0.7},
        LineCase{"LowerCase", "filter 4: on pk fc 2000 hz gain -1.5 db q 3", PK, 4, 2000, -1.5,
                 3.0},
        LineCase{"GluedUnitsAndKilohertz", "Filter 5: ON PK Fc 2.5kHz Gain -1dB Q 1.41", PK, 5,
                 2500, -1, 1.41},
        LineCase{"WindowsLineEnd", "Filter 6: ON PK Fc 80 Hz Gain -9 dB Q 5\r\n", PK, 6, 80, -9,
                 5.0},
        LineCase{"ByteOrderMark",
                 "\xEF\xBB\xBF"
                 "Filter 7: ON PK Fc 40 Hz Gain 2 dB Q 1",
                 PK, 7, 40, 2, 1.0},
        LineCase{"LowShelfQ", "Filter 1: ON LSC Fc 105 Hz Gain 5 dB Q 0.7", LS, 1, 105, 5, 0.7},
        LineCase{"LowShelfPlain", "Filter 1: ON LS Fc 105 Hz Gain 5 dB", LS, 1, 105, 5},
        LineCase{"HighShelfSlope", "Filter 2: ON HSC 12 dB Fc 8000 Hz Gain -4 dB", HS, 2, 8000, -4,
                 std::nullopt, 12.0},
        LineCase{"HighShelfGluedSlope", "Filter 2: ON HS 6dB Fc 8000 Hz Gain -4 dB", HS, 2, 8000,
                 -4, std::nullopt, 6.0},
        LineCase{"PlainHighPass", "Filter 3: ON HP Fc 80 Hz", HP, 3, 80, 0},
        LineCase{"LowPassWithQ", "Filter 3: ON LPQ Fc 120 Hz Q 0.50", LP, 3, 120, 0, 0.5},
        LineCase{"HighPassType", "Filter 1: ON HP Fc 80 Hz Type 24dB Link-Riley", HP, 1, 80, 0,
                 std::nullopt, std::nullopt, 9},
        LineCase{"TypeWithItsTrailingBlank", "Filter 1: ON LP Fc 90 Hz Type 6db 1st", LP, 1, 90, 0,
                 std::nullopt, std::nullopt, 1},
        LineCase{"TypeBypass", "Filter 1: ON HP Fc 19.7 Hz Type Bypass", HP, 1, 19.7, 0,
                 std::nullopt, std::nullopt, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FilterText, ReportsEveryLineItDoesNotReadWithItsNumber) {
    const std::string text = "Filter Settings file\r\n"
                             "\r\n"
                             "# measured in the big room\r\n"
                             "Preamp: -6,5 dB\r\n"
                             "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 2\r\n"
                             "Filter 2: OFF PK Fc 200 Hz Gain -3 dB Q 2\r\n"
                             "Filter 3: ON NO\r\n"
                             "Filter 4: ON PK Fc abc Hz Gain -3 dB Q 2\r\n"
                             "Filter 5: ON PK Fc 300 Hz Gain -3 dB\r\n"
                             "Filter 6: ON XX Fc 300 Hz\r\n"
                             "Filter 7: ON HP Fc 80 Hz Type 48dB Brickwall\r\n"
                             "Preamp: -2 dB\r\n"
                             "Filter 8: ON PK Fc -5 Hz Gain 1 dB Q 1\r\n";
    FilterText t;
    ASSERT_TRUE(ParseFilterText(text, t).Ok());
    ASSERT_EQ(t.Filters.size(), 1u);
    EXPECT_EQ(t.Filters[0].Line, 5);
    EXPECT_EQ(t.Preamp, -6.5);
    // The reasons, in order: the header is Unknown, the # line is a Comment, OFF is Off and NO is
    // NoFilter. A bad number, a peak without Q, an unknown type and a negative frequency are all
    // Malformed, and XX is Unknown.
    const std::vector<std::pair<int, SkipReason>> want = {
        {1, SkipReason::Unknown},   {3, SkipReason::Comment},    {6, SkipReason::Off},
        {7, SkipReason::NoFilter},  {8, SkipReason::Malformed},  {9, SkipReason::Malformed},
        {10, SkipReason::Unknown},  {11, SkipReason::Malformed}, {12, SkipReason::ExtraPreamp},
        {13, SkipReason::Malformed}};
    ASSERT_EQ(t.Skipped.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(t.Skipped[i].Line, want[i].first) << i;
        EXPECT_EQ(t.Skipped[i].Reason, want[i].second) << i;
    }
}

TEST(FilterText, CountsLinesAlikeForEveryLineEnd) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string text = std::string("x") + end + end + "ON PK Fc 1 Hz Gain 1 dB Q 1" + end;
        FilterText t;
        ASSERT_TRUE(ParseFilterText(text, t).Ok());
        ASSERT_EQ(t.Filters.size(), 1u);
        EXPECT_EQ(t.Filters[0].Line, 3);
    }
}

struct BadCase {
    const char* name;
    std::string text;
    FilterTextError error;
    int line;
    int count;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// The expected errors imply that the size check applies before the filter count. 10000 of these
// lines pass the size check and fail only the count, while 30000 fail on size.
std::string ManyFilters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "Filter " + std::to_string(i + 1) + ": ON PK Fc 100 Hz Gain 1 dB Q 1\n";
    }
    return s;
}

class BadText : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadText, IsRefusedAndGivesNothing) {
    const BadCase& c = GetParam();
    FilterText t;
    // A value set before the call shows that a refused text clears Preamp along with Filters and
    // Skipped.
    t.Preamp = 1; // anything from before must go
    const FilterTextResult r = ParseFilterText(c.text, t);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_EQ(r.Line, c.line);
    EXPECT_EQ(r.Count, c.count);
    EXPECT_TRUE(t.Filters.empty());
    EXPECT_TRUE(t.Skipped.empty());
    EXPECT_FALSE(t.Preamp);
}

// A binary error gives the line of the offending byte, 1 or 3 here. Count is set only for
// TooManyFilters. A text of only a byte order mark and blanks counts as Empty. A text with only
// OFF and unreadable lines gives NoFilters.
INSTANTIATE_TEST_SUITE_P(
    Input, BadText,
    ::testing::Values(
        BadCase{"Empty", "", FilterTextError::Empty, 0, 0},
        BadCase{"OnlyBlanks", "\xEF\xBB\xBF \r\n\t\r\n", FilterTextError::Empty, 0, 0},
        BadCase{"Binary", std::string("Filter 1: ON PK\0\x01\x02", 18), FilterTextError::Binary, 1,
                0},
        BadCase{"BinaryLater", "ok\nok\n\x7F\x45LF", FilterTextError::Binary, 3, 0},
        BadCase{"TenMegabyteLine", std::string(10 << 20, 'a'), FilterTextError::TooLarge, 0, 0},
        BadCase{"LongLine", "x\n" + std::string(2000, 'a'), FilterTextError::LineTooLong, 2, 0},
        BadCase{"TenThousandFilters", ManyFilters(10000), FilterTextError::TooManyFilters, 0,
                10000},
        BadCase{"TooLarge", ManyFilters(30000), FilterTextError::TooLarge, 0, 0},
        BadCase{"TooManyFilters", ManyFilters(101), FilterTextError::TooManyFilters, 0, 101},
        BadCase{"NothingSwitchedOn", "Filter 1: OFF PK Fc 100 Hz Gain 1 dB Q 1\nhello\n",
                FilterTextError::NoFilters, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace dq5
