// Reader of parametric filter text: one filter or preamp per line, everything else reported.
#include "sonavel/eq/filter_text.h"

#include "sonavel/eq/filter_response.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace dq5 {

namespace {

// CR and LF never reach the blank tests, because ParseFilterText splits lines on them first.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The comparison is a whole-string, ASCII case-insensitive match, so "db", "DB" and "dB" are all
// equal.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWithWord(std::string_view s, std::string_view prefix) {
    // Only the first prefix.size() characters are compared. Callers check what follows, for
    // example ReadLine looks for digits and a ':' after "Filter".
    return s.size() >= prefix.size() && SameWord(s.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Runs of spaces and tabs separate tokens, so no token is ever empty.
std::vector<std::string_view> Tokens(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) {
            ++i;
        }
        if (i > start) {
            out.push_back(s.substr(start, i - start));
        }
    }
    return out;
}

// A number at the start of `tok` ("-3.5", "2,00", "1000Hz"); `unit` gets the rest.
bool ReadNumber(std::string_view tok, double& value, std::string_view& unit) {
    // A '+' sign is dropped, a decimal comma becomes a point, and the number ends at a second
    // point. For example, "2,00" gives 2, "1000Hz" gives 1000 with unit "Hz", and "1.2.3" gives
    // 1.2 with unit ".3".
    std::string digits;
    std::size_t i = 0;
    if (i < tok.size() && (tok[i] == '-' || tok[i] == '+')) {
        if (tok[i] == '-') {
            digits += '-';
        }
        ++i;
    }
    bool seenDigit = false;
    bool seenPoint = false;
    for (; i < tok.size(); ++i) {
        const char c = tok[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            seenDigit = true;
        } else if ((c == '.' || c == ',') && !seenPoint) {
            digits += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit) {
        return false;
    }
    // from_chars ignores the locale, so the point written above is always the decimal separator.
    // Digit strings too long to fit a double fail here or in the finiteness check.
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec != std::errc() || !std::isfinite(value)) {
        return false;
    }
    unit = tok.substr(i);
    return true;
}

// Reads "NUMBER [UNIT]" at tokens[i] (the unit glued or as the next token).
// `units` lists the accepted units with their factors; an empty unit is allowed.
struct Unit {
    std::string_view Name;
    double Factor;
};
// The unit may be glued to the number or be the next token. "Fc 1 kHz" and "Fc 1kHz" both give
// 1000. In "Fc 1 Gain ..." the next token is not a unit, so only the number is read. A glued unit
// that is not in the list fails, and so does any glued unit for Q, whose list is empty.
bool ReadValue(const std::vector<std::string_view>& t, std::size_t& i,
               std::initializer_list<Unit> units, double& value) {
    if (i >= t.size()) {
        return false;
    }
    std::string_view unit;
    if (!ReadNumber(t[i], value, unit)) {
        return false;
    }
    ++i;
    if (unit.empty() && i < t.size()) {
        for (const Unit& u : units) {
            if (SameWord(t[i], u.Name)) {
                unit = t[i];
                ++i;
                break;
            }
        }
    }
    if (unit.empty()) {
        return true;
    }
    for (const Unit& u : units) {
        if (SameWord(unit, u.Name)) {
            value *= u.Factor;
            return true;
        }
    }
    return false;
}

// This matches only a dB unit glued to its number, such as "12dB".
bool IsDbToken(std::string_view tok) {
    double v = 0;
    std::string_view unit;
    return ReadNumber(tok, v, unit) && SameWord(unit, "dB");
}

// Joining the remaining tokens with single spaces makes the match indifferent to extra blanks.
// Comparing with trimmed names lets "6dB 1st" match its entry even though the stored name ends in
// a space.
std::optional<int> FilterTypeByName(const std::vector<std::string_view>& t, std::size_t from) {
    std::string name;
    for (std::size_t i = from; i < t.size(); ++i) {
        if (!name.empty()) {
            name += ' ';
        }
        name += t[i];
    }
    for (int k = 0; k < FilterTypeCount; ++k) {
        if (SameWord(Trim(FilterTypeNames[static_cast<std::size_t>(k)]), name)) {
            return k;
        }
    }
    return std::nullopt;
}

enum class LineKind { Blank, Filter, Preamp, Skipped };

struct LineResult {
    LineKind Kind = LineKind::Blank;
    SkipReason Reason = SkipReason::Unknown;
    TextFilter Filter;
    double Preamp = 0;
};

LineResult Skip(SkipReason why) {
    LineResult r;
    r.Kind = LineKind::Skipped;
    r.Reason = why;
    return r;
}

LineResult ReadPreamp(std::string_view rest) {
    rest = Trim(rest);
    if (!rest.empty() && rest.front() == ':') {
        rest.remove_prefix(1);
    }
    const std::vector<std::string_view> t = Tokens(rest);
    std::size_t i = 0;
    LineResult r;
    // Exactly one value, optionally followed by dB, must fill the rest of the line. "Preamp: -6.2
    // dB" gives −6.2.
    if (!ReadValue(t, i, {{"dB", 1.0}}, r.Preamp) || i != t.size()) {
        return Skip(SkipReason::Malformed);
    }
    r.Kind = LineKind::Preamp;
    return r;
}

// The part after "ON": type, then Fc, Gain, Q, a slope or Type in any order.
LineResult ReadFilter(const std::vector<std::string_view>& t, std::size_t i, int index) {
    if (i >= t.size()) {
        return Skip(SkipReason::Malformed);
    }
    TextFilter f;
    f.Index = index;
    const std::string_view type = t[i++];
    bool needsGain = true;
    bool needsQ = false;
    bool takesSlope = false;
    bool takesQ = true;
    // Each kind accepts two spellings. "NO" marks a line that deliberately names no filter, and it
    // is reported separately from unknown types.
    if (SameWord(type, "PK") || SameWord(type, "PEQ")) {
        f.Kind = TextFilterKind::Peak;
        needsQ = true;
    } else if (SameWord(type, "LS") || SameWord(type, "LSC")) {
        f.Kind = TextFilterKind::LowShelf;
        takesSlope = true;
    } else if (SameWord(type, "HS") || SameWord(type, "HSC")) {
        f.Kind = TextFilterKind::HighShelf;
        takesSlope = true;
    } else if (SameWord(type, "HP") || SameWord(type, "HPQ")) {
        f.Kind = TextFilterKind::HighPass;
        needsGain = false;
    } else if (SameWord(type, "LP") || SameWord(type, "LPQ")) {
        f.Kind = TextFilterKind::LowPass;
        needsGain = false;
    } else if (SameWord(type, "NO")) {
        return Skip(SkipReason::NoFilter);
    } else {
        return Skip(SkipReason::Unknown);
    }
    bool haveFc = false;
    bool haveGain = false;
    while (i < t.size()) {
        const std::string_view key = t[i];
        double v = 0;
        if (SameWord(key, "Fc")) {
            ++i;
            // Fc must be positive and given only once, and kHz is multiplied by 1000.
            if (haveFc || !ReadValue(t, i, {{"Hz", 1.0}, {"kHz", 1000.0}}, v) || v <= 0) {
                return Skip(SkipReason::Malformed);
            }
            f.Frequency = v;
            haveFc = true;
        } else if (SameWord(key, "Gain")) {
            ++i;
            if (haveGain || !ReadValue(t, i, {{"dB", 1.0}}, v)) {
                return Skip(SkipReason::Malformed);
            }
            f.Gain = v;
            haveGain = true;
        } else if (SameWord(key, "Q")) {
            ++i;
            // Q is read only once, must be positive, and is refused after a Type has been read.
            if (!takesQ || f.Q || !ReadValue(t, i, {}, v) || v <= 0) {
                return Skip(SkipReason::Malformed);
            }
            f.Q = v;
        } else if (SameWord(key, "Type") && !needsGain) {
            f.FilterType = FilterTypeByName(t, i + 1);
            if (!f.FilterType || f.Q) {
                return Skip(SkipReason::Malformed);
            }
            takesQ = false;
            i = t.size();
        } else if (takesSlope && !f.SlopeDb &&
                   (IsDbToken(key) || (i + 1 < t.size() && SameWord(t[i + 1], "dB")))) {
            if (!ReadValue(t, i, {{"dB", 1.0}}, v) || v <= 0) {
                return Skip(SkipReason::Malformed);
            }
            f.SlopeDb = v;
        } else {
            return Skip(SkipReason::Malformed);
        }
    }
    // Fc is always required, gain is required for peaks and shelves, and Q for peaks. A shelf may
    // not give both a Q and a slope. A pass filter with neither Q nor Type is accepted.
    if (!haveFc || (needsGain && !haveGain) || (needsQ && !f.Q) || (f.Q && f.SlopeDb)) {
        return Skip(SkipReason::Malformed);
    }
    if (!needsGain) {
        // A Gain written on a pass-filter line is parsed above and then discarded here.
        f.Gain = 0; // a pass filter has no gain of its own
    }
    LineResult r;
    r.Kind = LineKind::Filter;
    r.Filter = f;
    return r;
}

LineResult ReadLine(std::string_view line) {
    line = Trim(line);
    if (line.empty()) {
        return {};
    }
    // Lines starting with '#', ';', '*' or "//" are reported as comments rather than dropped
    // silently.
    if (line.front() == '#' || line.front() == ';' || line.front() == '*' ||
        StartsWithWord(line, "//")) {
        return Skip(SkipReason::Comment);
    }
    if (StartsWithWord(line, "Preamp")) {
        // Six is the length of "Preamp".
        return ReadPreamp(line.substr(6));
    }
    int index = 0;
    // The optional "Filter" prefix may carry a number, which must be followed by ':'. "Filter 3:
    // ON PK Fc 1000 Hz Gain -2 dB Q 1.41" gives index 3, and "Filter: ON ..." gives 0.
    if (StartsWithWord(line, "Filter")) {
        std::string_view rest = Trim(line.substr(6));
        std::size_t d = 0;
        while (d < rest.size() && std::isdigit(static_cast<unsigned char>(rest[d])) != 0) {
            ++d;
        }
        if (d > 0) {
            // Limiting the number to six digits keeps the from_chars below within int range.
            if (d > 6) {
                return Skip(SkipReason::Unknown);
            }
            std::from_chars(rest.data(), rest.data() + d, index);
        }
        rest = Trim(rest.substr(d));
        if (rest.empty() || rest.front() != ':') {
            return Skip(SkipReason::Unknown);
        }
        line = rest.substr(1);
    }
    const std::vector<std::string_view> t = Tokens(line);
    if (t.empty()) {
        return Skip(SkipReason::Malformed);
    }
    if (SameWord(t[0], "OFF")) {
        return Skip(SkipReason::Off);
    }
    if (!SameWord(t[0], "ON")) {
        return Skip(SkipReason::Unknown);
    }
    return ReadFilter(t, 1, index);
}

} // namespace

FilterTextResult ParseFilterText(std::string_view text, FilterText& out) {
    // out is cleared first and filled only at the end, so any error leaves it empty.
    out = {};
    if (text.size() > MaxFilterTextBytes) {
        return {FilterTextError::TooLarge, 0, 0};
    }
    // A leading UTF-8 byte-order mark is removed.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    FilterText read;
    bool anything = false;
    int lineNo = 0;
    std::size_t pos = 0;
    // LF, CR LF and a lone CR each end one line. LF CR ends a line and then starts an empty one. A
    // final line break does not add a line.
    while (pos < text.size()) {
        ++lineNo;
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
            ++end;
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
        }
        if (pos < text.size() && text[pos] == '\n') {
            ++pos; // LF, or the LF of CR LF
        }
        // The length is checked before control characters, so an overlong binary line reports
        // LineTooLong.
        if (line.size() > MaxFilterLineLength) {
            return {FilterTextError::LineTooLong, lineNo, 0};
        }
        for (const char c : line) {
            const auto u = static_cast<unsigned char>(c);
            // Control characters other than tab, and DEL, are refused. Bytes of 0x80 and above
            // pass through.
            if ((u < 0x20 && c != '\t') || u == 0x7F) {
                return {FilterTextError::Binary, lineNo, 0};
            }
        }
        const LineResult r = ReadLine(line);
        switch (r.Kind) {
        case LineKind::Blank:
            break;
        case LineKind::Filter:
            read.Filters.push_back(r.Filter);
            read.Filters.back().Line = lineNo;
            break;
        case LineKind::Preamp:
            // The first preamp that is held stays, and any later one is reported as ExtraPreamp.
            if (read.Preamp) {
                read.Skipped.push_back({lineNo, SkipReason::ExtraPreamp});
            } else {
                read.Preamp = r.Preamp;
            }
            break;
        case LineKind::Skipped:
            read.Skipped.push_back({lineNo, r.Reason});
            break;
        }
        // Skipped lines count as content, so a text of only comments is reported as NoFilters
        // rather than Empty.
        anything = anything || r.Kind != LineKind::Blank;
    }
    if (!anything) {
        return {FilterTextError::Empty, 0, 0};
    }
    const int count = static_cast<int>(read.Filters.size());
    // The count is checked after the whole text has been read, so the error can report how many
    // filters there were.
    if (count > MaxTextFilters) {
        return {FilterTextError::TooManyFilters, 0, count};
    }
    // A text with only a preamp and no filters is accepted.
    if (count == 0 && !read.Preamp) {
        return {FilterTextError::NoFilters, 0, 0};
    }
    out = std::move(read);
    return {};
}

} // namespace dq5
