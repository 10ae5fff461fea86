#pragma once
// Parametric filter lists as measurement programs and system equalisers write them
// ("Filter 1: ON PK Fc 1000 Hz Gain -3.5 dB Q 2.00", "Preamp: -6 dB"): the reader.

#include <optional>
#include <string_view>
#include <vector>

namespace dq5 {

enum class TextFilterKind { Peak, LowShelf, HighShelf, HighPass, LowPass };

struct TextFilter {
    TextFilterKind Kind = TextFilterKind::Peak;
    int Index = 0;        // N of "Filter N:"; 0 when the line has none
    int Line = 0;         // counted from 1
    double Frequency = 0; // Hz
    double Gain = 0;      // dB; 0 for high- and low-pass
    std::optional<double> Q;
    std::optional<double> SlopeDb; // shelves written with a slope ("LSC 12 dB")
    std::optional<int> FilterType; // high-/low-pass "Type <name>": index of FilterTypeNames
};

// Why a line was not read as a filter. Blank lines are not reported.
enum class SkipReason {
    Comment,     // starts with # ; // or *
    Off,         // a filter switched OFF
    NoFilter,    // type NO
    Unknown,     // not a line of the format
    Malformed,   // a filter or preamp line with a missing or unreadable value
    ExtraPreamp, // a second Preamp line; the first counts
};

struct SkippedLine {
    int Line = 0; // counted from 1
    SkipReason Reason = SkipReason::Unknown;
};

struct FilterText {
    std::vector<TextFilter> Filters; // the ON filters, in text order
    std::optional<double> Preamp;    // dB
    std::vector<SkippedLine> Skipped;
};

enum class FilterTextError {
    None,
    Empty,          // no characters besides blanks
    TooLarge,       // more bytes than MaxFilterTextBytes
    LineTooLong,    // a line longer than MaxFilterLineLength (Line)
    Binary,         // a control character other than tab, CR, LF (Line)
    TooManyFilters, // more ON filters than MaxTextFilters (Count)
    NoFilters,      // lines, but no filter switched on and no preamp
};

struct FilterTextResult {
    FilterTextError Error = FilterTextError::None;
    int Line = 0;  // the offending line, counted from 1
    int Count = 0; // filters found, for TooManyFilters
    bool Ok() const { return Error == FilterTextError::None; }
};

// A filter list for one channel is a few dozen lines; far bigger input is not one.
inline constexpr std::size_t MaxFilterTextBytes = 1 << 20;
inline constexpr std::size_t MaxFilterLineLength = 1024;
inline constexpr int MaxTextFilters = 100;

// Reads the text (UTF-8 with or without a byte-order mark; LF, CRLF or CR line
// ends; blanks and tabs; any letter case; decimal point or comma). On an error
// `out` is left empty.
FilterTextResult ParseFilterText(std::string_view text, FilterText& out);

} // namespace dq5
