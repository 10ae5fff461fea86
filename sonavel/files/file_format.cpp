// Reading and writing the scrambled line format of parameter and EQ files.
#include "sonavel/files/file_format.h"

#include "sonavel/model/tables.h"

#include <charconv>
#include <cstddef>

namespace dq5 {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Returns -1 for a character that is not a hex digit. Both letter cases are accepted, although
// ScrambleLine writes upper case.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Field `index` of a line split at every blank (two blanks give an empty field).
std::optional<std::string_view> Field(std::string_view line, int index) {
    std::size_t start = 0;
    // Field 1 of "R7 123" is "123". Asking for a field past the last blank returns nullopt rather
    // than an empty view.
    for (int i = 0; i < index; ++i) {
        const std::size_t blank = line.find(' ', start);
        if (blank == std::string_view::npos) {
            return std::nullopt;
        }
        start = blank + 1;
    }
    const std::size_t end = line.find(' ', start);
    return line.substr(start, end == std::string_view::npos ? line.size() - start : end - start);
}

// The whole field must be a decimal int32. An empty field, a leading '+' or blank, trailing
// characters, or a value beyond the int32 range all give nullopt.
std::optional<std::int32_t> ToInt(std::string_view text) {
    std::int32_t v = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (text.empty() || ec != std::errc{} || ptr != last) {
        return std::nullopt;
    }
    return v;
}

// The numeric field `index` of plain line `line`, or the unreadable-content error.
FileResult NumberField(const LineBuffer& plain, int line, int index, std::int32_t& out) {
    // A missing or non-numeric field is reported as Unreadable at this zero-based plain line
    // index.
    const auto field = Field(plain[static_cast<std::size_t>(line)], index);
    if (!field) {
        return {FileError::Unreadable, line};
    }
    const auto v = ToInt(*field);
    if (!v) {
        return {FileError::Unreadable, line};
    }
    out = *v;
    return {};
}

void AppendInt(std::string& s, std::int32_t v) {
    char tmp[16];
    // Sixteen bytes hold any int32 in decimal (at most 11 characters with the sign), so the error
    // code is not checked.
    const auto [ptr, ec] = std::to_chars(tmp, tmp + sizeof tmp, v);
    (void)ec;
    s.append(tmp, ptr);
}

std::string Line(std::string_view head, std::int32_t v) {
    std::string s(head);
    AppendInt(s, v);
    return s;
}

// 32-bit signed arithmetic that wraps like the processor-side tools expect.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    // Adding as unsigned avoids signed overflow; the sum wraps modulo 2^32 and is cast back.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

// The kind's mask is XORed onto both header values on writing and again on checking.
// DecodeFileBytes relies on that check to tell the kinds apart when no kind is given.
std::uint8_t FileHeaderMask(FileKind kind) {
    return kind == FileKind::Param ? ParamHeaderMask : EqHeaderMask;
}

// Parameter files write modules 0..26 and EQ files 22..24; EntryRole decides which of them are
// loaded back.
int FirstFileModule(FileKind kind) {
    return kind == FileKind::Param ? 0 : 22;
}

int LastFileModule(FileKind kind) {
    return kind == FileKind::Param ? 26 : 24;
}

// Each byte is XORed with the key byte at its position modulo the key length, then written as two
// upper-case hex digits, so the result is twice as long.
std::string ScrambleLine(std::string_view text) {
    std::string out;
    out.resize(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^
                                                 FileLineKey[i % FileLineKey.size()]);
        out[2 * i] = HexDigits[b >> 4];
        out[2 * i + 1] = HexDigits[b & 0x0F];
    }
    return out;
}

// Reverses ScrambleLine pair by pair. Any non-hex character makes the whole line unreadable.
std::optional<std::string> UnscrambleLine(std::string_view text) {
    std::string out;
    const std::size_t n = text.size() / 2;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out[i] = static_cast<char>((hi << 4 | lo) ^ FileLineKey[i % FileLineKey.size()]);
    }
    return out;
}

// Complements the low 16 bits, adds 1 with wrap-around and keeps the remainder by 256: sum 10
// gives 65525 + 1 = 65526, remainder 246. A negative sum gives a negative remainder by C++ rules
// (-1 gives -255); writing and reading both go through this function.
int FileChecksum(std::int32_t sum) {
    const auto flipped = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) ^ 0xFFFFu);
    return WrapAdd(flipped, 1) % 256;
}

LineBuffer PlainFileLines(FileKind kind, const MirrorTable& device) {
    LineBuffer lines;
    lines.reserve(kind == FileKind::Param ? 1640 : 85);
    const int mask = FileHeaderMask(kind);
    lines.push_back(Line(kind == FileKind::Param ? "R7 " : "R7EQ ", FileFrameHead ^ mask));
    lines.push_back(Line("Dorsa ", FileFormatCode ^ mask));
    // c tracks the plain line index. The two headers take 0 and 1, so the first data line is XORed
    // with 2, which ParseFileLines undoes with its own index d.
    std::int32_t c = 1;
    std::int32_t sum = 0;
    for (int m = FirstFileModule(kind); m <= LastFileModule(kind); ++m) {
        const auto& row = device[static_cast<std::size_t>(m)];
        // Slots run from 0 through SlotCount[m] inclusive.
        for (int s = 0; s <= SlotCount[static_cast<std::size_t>(m)]; ++s) {
            ++c;
            const HighLowData v = row[static_cast<std::size_t>(s)];
            std::string line;
            AppendInt(line, MakeAddr(m, s) ^ c);
            line += ' ';
            AppendInt(line, v ^ c);
            lines.push_back(std::move(line));
            // The checksum adds the unmasked values, matching ParseFileLines, which sums v ^ d.
            sum = WrapAdd(sum, v);
        }
    }
    // After this increment c is the index of the count line itself, which is why ParseFileLines
    // expects count to equal last - 1.
    ++c;
    lines.push_back(Line("Intoal: ", c));
    lines.push_back(Line("CCCCK: ", FileChecksum(sum)));
    return lines;
}

std::string EncodeParamFile(FileKind kind, const MirrorTable& device, LineBuffer& scrambled) {
    scrambled.clear();
    const LineBuffer plain = PlainFileLines(kind, device);
    scrambled.reserve(plain.size());
    std::size_t total = 0;
    for (const auto& line : plain) {
        scrambled.push_back(ScrambleLine(line));
        // Each line adds 2 bytes for its CRLF, so the reserve below is exact.
        total += scrambled.back().size() + 2;
    }
    std::string bytes;
    bytes.reserve(total);
    for (const auto& line : scrambled) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

FileResult ReadFileLines(std::string_view bytes, LineBuffer& plain) {
    std::size_t pos = 0;
    int index = 0;
    while (pos < bytes.size()) {
        // Lines split at LF, and a trailing CR is removed, so LF and CRLF files read alike. A
        // final line without LF is still read, while a final LF adds no empty line.
        std::size_t end = bytes.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Lines are appended to plain, which is not cleared here. index is zero-based and names
        // the line in the error.
        auto text = UnscrambleLine(line);
        if (!text) {
            return {FileError::Unreadable, index};
        }
        plain.push_back(std::move(*text));
        pos = next;
        ++index;
    }
    return {};
}

FileResult CheckFileHeader(FileKind kind, const LineBuffer& plain) {
    if (plain.size() < 2) {
        // -1 since no single line is at fault.
        return {FileError::Unreadable, -1}; // too short to hold the headers
    }
    std::int32_t h1 = 0;
    std::int32_t h2 = 0;
    if (auto r = NumberField(plain, 0, 1, h1); !r.Ok()) {
        return r;
    }
    if (auto r = NumberField(plain, 1, 1, h2); !r.Ok()) {
        return r;
    }
    const int mask = FileHeaderMask(kind);
    if ((h1 ^ mask) != FileFrameHead || (h2 ^ mask) != FileFormatCode) {
        return {FileError::FormatError, (h1 ^ mask) != FileFrameHead ? 0 : 1};
    }
    return {};
}

FileResult ParseFileLines(const LineBuffer& plain, std::vector<FileEntry>& entries) {
    entries.clear();
    // Expected layout: 0 and 1 headers, 2..last-2 data, last-1 the count, last the checksum.
    const int last = static_cast<int>(plain.size()) - 1;
    // Headers, the count line and the checksum line: anything shorter lost lines.
    if (last < 3) {
        return {FileError::Corrupted, last};
    }
    std::int32_t count = 0;
    if (auto r = NumberField(plain, last - 1, 1, count); !r.Ok()) {
        return r;
    }
    // A count that differs from last - 1 means lines were lost or added.
    if (count != last - 1) {
        return {FileError::Corrupted, last - 1};
    }
    entries.reserve(static_cast<std::size_t>(last - 3));
    std::int32_t sum = 0;
    for (int d = 2; d <= last - 2; ++d) {
        std::int32_t a = 0;
        std::int32_t v = 0;
        if (auto r = NumberField(plain, d, 0, a); !r.Ok()) {
            return r;
        }
        if (auto r = NumberField(plain, d, 1, v); !r.Ok()) {
            return r;
        }
        // Address and value are XORed with their own line index, reversing PlainFileLines. d is
        // kept so later errors can name the line.
        entries.push_back({a ^ d, v ^ d, d});
        sum = WrapAdd(sum, v ^ d);
    }
    std::int32_t check = 0;
    if (auto r = NumberField(plain, last, 1, check); !r.Ok()) {
        return r;
    }
    if (FileChecksum(sum) != check) {
        return {FileError::BadChecksum, last};
    }
    return {};
}

FileLineRole EntryRole(FileKind kind, const FileEntry& entry) {
    if (!InStore(entry.Address)) {
        return FileLineRole::Skipped;
    }
    // A parameter file also carries 22..26, but only 0..21 are loaded from it.
    const int m = ModuleOf(entry.Address);
    const bool loaded = kind == FileKind::Param ? m <= 21 : (m >= 22 && m <= 24);
    return loaded ? FileLineRole::Data : FileLineRole::Skipped;
}

FileResult ApplyFileLines(FileKind kind, const LineBuffer& plain, ParameterStore& store) {
    std::vector<FileEntry> entries;
    if (auto r = ParseFileLines(plain, entries); !r.Ok()) {
        return r;
    }
    // A value the processor cannot hold would reach it cut to 16 bits: refuse the file.
    for (const auto& e : entries) {
        if (EntryRole(kind, e) == FileLineRole::Data &&
            (e.Value < FileValueMin || e.Value > FileValueMax)) {
            return {FileError::ValueRange, e.Line};
        }
    }
    for (const auto& e : entries) {
        if (EntryRole(kind, e) == FileLineRole::Data) {
            store.SetDeviceValue(e.Address, e.Value);
        }
    }
    return {};
}

FileResult LoadFileBytes(FileKind kind, std::string_view bytes, LineBuffer& buffer,
                         ParameterStore& store) {
    buffer.clear();
    if (auto r = ReadFileLines(bytes, buffer); !r.Ok()) {
        return r;
    }
    if (auto r = CheckFileHeader(kind, buffer); !r.Ok()) {
        return r;
    }
    return ApplyFileLines(kind, buffer, store);
}

FileResult DecodeFileBytes(std::optional<FileKind> kind, std::string_view bytes, DecodedFile& out) {
    LineBuffer plain;
    FileResult r = ReadFileLines(bytes, plain);
    if (r.Ok()) {
        // Without a given kind, Param is tried first, and Eq only when Param's header check fails;
        // with a given kind only that kind is checked. An unreadable line stops before either
        // check.
        out.Kind = kind.value_or(FileKind::Param);
        r = CheckFileHeader(out.Kind, plain);
        if (!r.Ok() && !kind && CheckFileHeader(FileKind::Eq, plain).Ok()) {
            out.Kind = FileKind::Eq;
            r = {};
        }
    }
    if (r.Ok()) {
        r = ParseFileLines(plain, out.Entries);
    }
    if (!r.Ok()) {
        return r;
    }
    // Only addresses inside the store fill Values and Modules; Entries keeps every data line.
    for (const FileEntry& e : out.Entries) {
        if (InStore(e.Address)) {
            out.Values[static_cast<std::size_t>(ModuleOf(e.Address))]
                      [static_cast<std::size_t>(SlotOf(e.Address))] = e.Value;
            out.Modules.insert(ModuleOf(e.Address));
        }
    }
    return r;
}

} // namespace dq5
