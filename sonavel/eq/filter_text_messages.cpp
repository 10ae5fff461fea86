// English wording of filter text faults, skipped lines and mapping notes.
#include "sonavel/eq/filter_text_messages.h"

#include "sonavel/eq/filter_response.h"
#include "sonavel/model/scales.h"

#include <algorithm>
#include <cstdio>

namespace dq5 {

namespace {

std::string Number(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Some C locales write a decimal comma; the tools always write a point.
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

// A line of 0 or below means no line is known, and it gives an empty prefix so the sentence starts
// with its own words.
std::string LineOf(int line) {
    return line > 0 ? "line " + std::to_string(line) + ": " : "";
}

// Bands are counted from 0 in the data but from 1 in messages, so band 0 prints as "band 1".
std::string BandName(int band) {
    return "band " + std::to_string(band + 1);
}

// The type is clamped to 0..12 before indexing FilterTypeNames. Trailing blanks of the table entry
// are trimmed so the name sits inside a sentence.
std::string TypeName(int type) {
    std::string_view n = FilterTypeNames[static_cast<std::size_t>(std::clamp(type, 0, 12))];
    while (!n.empty() && n.back() == ' ') {
        n.remove_suffix(1);
    }
    return std::string(n);
}

// Turns a raw frequency step into its table text plus "Hz". A step outside the table is clamped to
// the first or last FreqText entry instead of indexing past it.
std::string Hz(int raw) {
    return std::string(FreqText[static_cast<std::size_t>(std::clamp(raw, 0, FreqSteps - 1))]) +
           "Hz";
}

} // namespace

std::string DescribeFilterTextError(const FilterTextResult& r) {
    switch (r.Error) {
    case FilterTextError::None:
        return {};
    case FilterTextError::Empty:
        return "the text is empty";
    case FilterTextError::TooLarge:
        // MaxFilterTextBytes is 1 << 20, so the message reads "larger than 1024 KiB".
        return "larger than " + std::to_string(MaxFilterTextBytes / 1024) +
               " KiB: not a filter text";
    case FilterTextError::LineTooLong:
        return LineOf(r.Line) + "longer than " + std::to_string(MaxFilterLineLength) +
               " characters: not a filter text";
    case FilterTextError::Binary:
        return LineOf(r.Line) + "a control character: not a text file";
    // Count carries how many ON filters were found. For example, 120 gives "120 filters switched
    // on; a filter text for one channel has at most 100".
    case FilterTextError::TooManyFilters:
        return std::to_string(r.Count) +
               " filters switched on; a filter text for one channel has " + "at most " +
               std::to_string(MaxTextFilters);
    case FilterTextError::NoFilters:
        return "no filter switched on and no preamp in the text";
    }
    // Reached only for a value outside the listed enumerators, which then gets an empty message
    // like None.
    return {};
}

std::string DescribeSkippedLine(const SkippedLine& s) {
    // Starts empty so that a reason outside the listed ones still yields just the line prefix.
    const char* why = "";
    switch (s.Reason) {
    case SkipReason::Comment:
        why = "comment, skipped";
        break;
    case SkipReason::Off:
        why = "filter switched off, skipped";
        break;
    case SkipReason::NoFilter:
        why = "no filter (NO), skipped";
        break;
    case SkipReason::Unknown:
        why = "not a filter line, skipped";
        break;
    case SkipReason::Malformed:
        why = "a value is missing or unreadable, skipped";
        break;
    case SkipReason::ExtraPreamp:
        why = "a second preamp, skipped";
        break;
    }
    return LineOf(s.Line) + why;
}

std::string DescribeMappingError(const FilterMapping& m) {
    const std::string count = std::to_string(m.Count);
    const std::string room = std::to_string(m.Room);
    switch (m.Error) {
    case MappingError::None:
        return {};
    case MappingError::NotAChannel:
        return "the module has no bands for filter text";
    case MappingError::TooManyBands:
        // Room is how many bands the channel offers, and the sentence names it twice: once as the
        // limit and once as the number the option would keep.
        return "the text has " + count + " EQ filters but the channel has " + room +
               " bands (--keep-strongest keeps the " + room + " with the largest gain)";
    case MappingError::TooManyHighPass:
    case MappingError::TooManyLowPass: {
        // High- and low-pass share one wording. A Room of 0 means the channel has no point of that
        // kind, so the option keeps none; otherwise there is one point and the first filter is
        // kept.
        const std::string kind = m.Error == MappingError::TooManyHighPass ? "high" : "low";
        return "the text has " + count + " " + kind + "-pass filters but the channel has " +
               (m.Room == 0 ? std::string("no filter points") : "one " + kind + "-pass") +
               " (--keep-strongest keeps " + (m.Room == 0 ? "none" : "the first") + ")";
    }
    }
    return {};
}

std::string DescribeMappingNote(const MappingNote& n) {
    const std::string at = LineOf(n.Line) + (n.Band >= 0 ? BandName(n.Band) + ": " : std::string());
    switch (n.Kind) {
    case MappingNoteKind::FrequencyClamped:
        return at + Number(n.Asked, 1) + "Hz is outside the channel's steps: " + Number(n.Got, 1) +
               "Hz";
    case MappingNoteKind::GainClamped:
        return at + "gain " + Number(n.Asked, 1) + "dB clamped to " + Number(n.Got, 1) + "dB";
    case MappingNoteKind::GainLimited:
        return at + "gain " + Number(n.Asked, 1) + "dB limited to " + Number(n.Got, 1) +
               "dB by the AUX limits";
    case MappingNoteKind::QClamped:
        return at + "Q " + Number(n.Asked, 2) + " clamped to " + Number(n.Got, 2);
    case MappingNoteKind::TypeApproximated:
        return at + "Q " + Number(n.Asked, 2) + " has no exact filter type: " + TypeName(n.Type) +
               " (Q " + Number(n.Got, 2) + ")";
    case MappingNoteKind::HighPassOff:
        return at + "high-pass at " + Number(n.Asked, 1) +
               "Hz lands on the lowest step, which switches it off (Bypass)";
    case MappingNoteKind::LowPassOff:
        return at + "low-pass at " + Number(n.Asked, 1) +
               "Hz lands on the highest steps, which switch it off (Bypass)";
    case MappingNoteKind::FilterDropped:
        // A nonzero Asked is printed as the gain of the left-out filter; an Asked of 0 is worded
        // as "no room".
        return at + "left out (" +
               (n.Asked != 0 ? "gain " + Number(n.Asked, 1) + "dB" : "no room") + ")";
    // The preamp and ordering notes concern the whole text, so they drop the line and band prefix.
    case MappingNoteKind::PreampIgnored:
        return "preamp " + Number(n.Asked, 1) +
               "dB is not applied: the channel has no preamp of its own";
    case MappingNoteKind::InOrder:
        return "the filter numbers do not name the channel's bands: placed in text order";
    }
    return {};
}

std::string DescribeMappedPoint(const MappedPoint& p) {
    const std::string from = p.Line > 0 ? " (line " + std::to_string(p.Line) + ")" : "";
    if (p.Band < 0) {
        // A negative Band marks a high- or low-pass point. It counts as off when Mode is 0, when a
        // high-pass sits on step 0, or when a low-pass sits on step 360 or above. "(off)" is
        // appended only for a nonzero Mode.
        const bool off = p.Mode == 0 || (p.HighPass ? p.Frequency == 0 : p.Frequency >= 360);
        return std::string(p.HighPass ? "high-pass: " : "low-pass: ") + TypeName(p.Mode) + " " +
               Hz(p.Frequency) + (off && p.Mode != 0 ? " (off)" : "") + from;
    }
    const std::string head = BandName(p.Band) + ": ";
    // A mode outside BandPeak..BandHighShelf prints as bypass, with no frequency, gain or Q.
    if (p.Mode < BandPeak || p.Mode > BandHighShelf) {
        return head + "bypass";
    }
    const char* type = p.Mode == BandPeak ? "PK" : p.Mode == BandLowShelf ? "LS" : "HS";
    // The raw gain maps as raw / 5 - 24 dB: raw 103 gives -3.4 dB and raw 120 gives 0.0 dB. The
    // same QText entry is labelled "Q" for a peak and "slope" for a shelf.
    return head + type + " " + Hz(p.Frequency) + " " + Number(p.Gain / 5.0 - 24.0, 1) + "dB " +
           (p.Mode == BandPeak ? "Q " : "slope ") +
           std::string(QText[static_cast<std::size_t>(std::clamp(p.Q, 0, QSteps - 1))]) + from;
}

} // namespace dq5
