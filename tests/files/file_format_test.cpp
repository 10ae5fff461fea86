// Tests of the scrambled line format and safe file names.
#include "sonavel/files/file_format.h"
#include "sonavel/model/tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace dq5 {
namespace {

TEST(ScrambleLine, IsUpperCaseHexAndRoundTripsEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    for (const std::string& text :
         {std::string(), std::string("2 3"), std::string("Intoal: 1638"), all}) {
        // Every byte becomes two upper-case hex digits, so the length doubles. The cases include
        // the empty string and all 256 byte values.
        const std::string s = ScrambleLine(text);
        ASSERT_EQ(s.size(), text.size() * 2);
        EXPECT_EQ(s.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(UnscrambleLine(s), text);
    }
}

TEST(ScrambleLine, UsesTheKeyByPosition) {
    // Same character at positions 0 and 8 scrambles alike, at 1 differently.
    const std::string s = ScrambleLine("AAAAAAAAA");
    // Character i occupies hex positions 2i and 2i + 1, so offset 16 is character 8.
    EXPECT_EQ(s.substr(0, 2), s.substr(16, 2));
    EXPECT_NE(s.substr(0, 2), s.substr(2, 2));
}

TEST(UnscrambleLine, DropsAnOddLastDigitAndReadsLowerCase) {
    std::string s = ScrambleLine("2 3");
    // A trailing odd digit is dropped rather than refused.
    EXPECT_EQ(UnscrambleLine(s + "7"), "2 3");
    for (auto& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(UnscrambleLine(s), "2 3");
}

TEST(UnscrambleLine, RefusesNonHex) {
    // Any character outside the hex digits, including a space or a minus sign, gives no result.
    EXPECT_FALSE(UnscrambleLine("0G"));
    EXPECT_FALSE(UnscrambleLine("12 4"));
    EXPECT_FALSE(UnscrambleLine("-1"));
}

// Positive sums give 256 minus the low byte (1 → 255, 65535 → 1), or 0 when that byte is 0.
// Negative sums keep their sign (-1 → -255, -256 → 0). INT32_MAX gives 1 and INT32_MIN gives 0.
TEST(FileChecksum, FollowsTheSignedFormula) {
    struct Case {
        std::int32_t sum;
        int checksum;
    };
    const Case cases[] = {
        {0, 0},     {1, 255},   {255, 1},   {256, 0},  {257, 255},     {65535, 1},
        {65536, 0}, {-1, -255}, {-2, -254}, {-256, 0}, {INT32_MAX, 1}, {INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileChecksum(c.sum), c.checksum) << c.sum;
    }
}

// One kind's expected layout: total line count, header prefix and the address on its first
// parameter line.
struct LayoutCase {
    FileKind kind;
    std::size_t lines;
    const char* head;
    int firstAddress;
};

class FileLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FileLayout, HasHeadersParameterLinesCountAndChecksum) {
    const auto& p = GetParam();
    MirrorTable device{};
    const int m0 = p.firstAddress / 256;
    device[static_cast<std::size_t>(m0)][0] = 1;
    device[static_cast<std::size_t>(m0)][1] = -7;
    const LineBuffer lines = PlainFileLines(p.kind, device);
    ASSERT_EQ(lines.size(), p.lines);
    const int mask = FileHeaderMask(p.kind);
    EXPECT_EQ(lines[0], p.head + std::to_string(0xC0 ^ mask));
    EXPECT_EQ(lines[1], "Dorsa " + std::to_string(1 ^ mask));
    EXPECT_EQ(lines[2], std::to_string(p.firstAddress ^ 2) + " 3");
    EXPECT_EQ(lines[3], std::to_string((p.firstAddress + 1) ^ 3) + " " + std::to_string(-7 ^ 3));
    EXPECT_EQ(lines[p.lines - 2], "Intoal: " + std::to_string(p.lines - 2));
    EXPECT_EQ(lines[p.lines - 1], "CCCCK: " + std::to_string(FileChecksum(1 - 7)));
}

// The parameter file starts at address 0 with 1640 lines; the EQ file starts at module 22 with 85
// lines.
INSTANTIATE_TEST_SUITE_P(Kinds, FileLayout,
                         ::testing::Values(LayoutCase{FileKind::Param, 1640, "R7 ", 0},
                                           LayoutCase{FileKind::Eq, 85, "R7EQ ", 22 * 256}));

TEST(FileLayout, FirstParameterLineIsTwoThreeForValueOne) {
    MirrorTable device{};
    device[0][0] = 1;
    EXPECT_EQ(PlainFileLines(FileKind::Param, device)[2], "2 3");
}

TEST(FileLayout, ListsEverySlotUpToSlotCountInclusive) {
    MirrorTable device{};
    const LineBuffer lines = PlainFileLines(FileKind::Param, device);
    // Module 1 starts after module 0's SlotCount[0] + 1 lines.
    const int d = 2 + SlotCount[0] + 1;
    // With the mirror all zero, the value field is 0 ^ d = d, and the address field is module 1's
    // first address, 256 ^ d.
    EXPECT_EQ(lines[static_cast<std::size_t>(d)],
              std::to_string(256 ^ d) + " " + std::to_string(d));
}

TEST(FileLayout, HeaderMasksOfTheKindsDiffer) {
    // Only the header line tells the two kinds apart when no kind is named.
    EXPECT_NE(FileHeaderMask(FileKind::Param), FileHeaderMask(FileKind::Eq));
}

TEST(EncodeParamFile, EndsEveryLineWithCrLfAndFillsTheBuffer) {
    MirrorTable device{};
    LineBuffer scrambled{"old"};
    // The buffer's old content is replaced by the 85 scrambled lines. The returned bytes are those
    // lines, each ended by CR LF.
    const std::string bytes = EncodeParamFile(FileKind::Eq, device, scrambled);
    ASSERT_EQ(scrambled.size(), 85u);
    std::string joined;
    for (const auto& l : scrambled) {
        joined += l + "\r\n";
    }
    EXPECT_EQ(bytes, joined);
    EXPECT_EQ(UnscrambleLine(scrambled[0]), "R7EQ " + std::to_string(0xC0 ^ EqHeaderMask));
}

TEST(DecodeFileBytes, TakesTheNamedKindOrEitherHeaderWhenUnnamed) {
    MirrorTable device{};
    // Module 3 lies only in the parameter file. Module 23 is in both, so the EQ file carries 77
    // but not 1234.
    device[3][7] = 1234;
    device[23][2] = 77;
    LineBuffer scrambled;
    const std::string param = EncodeParamFile(FileKind::Param, device, scrambled);
    const std::string eq = EncodeParamFile(FileKind::Eq, device, scrambled);
    struct Case {
        const char* Name;
        std::optional<FileKind> Named;
        const std::string* Bytes;
        FileError Error;
        FileKind Kind;
    };
    for (const Case& c : {
             Case{"param named", FileKind::Param, &param, FileError::None, FileKind::Param},
             Case{"param unnamed", std::nullopt, &param, FileError::None, FileKind::Param},
             Case{"eq unnamed", std::nullopt, &eq, FileError::None, FileKind::Eq},
             Case{"eq named as param", FileKind::Param, &eq, FileError::FormatError,
                  FileKind::Param},
         }) {
        SCOPED_TRACE(c.Name);
        DecodedFile d;
        // A named kind must match the header, so EQ bytes read as a parameter file give
        // FormatError. With no name, the header decides the kind.
        const FileResult r = DecodeFileBytes(c.Named, *c.Bytes, d);
        EXPECT_EQ(r.Error, c.Error);
        if (!r.Ok()) {
            continue;
        }
        EXPECT_EQ(d.Kind, c.Kind);
        EXPECT_EQ(d.Values[23][2], 77);
        EXPECT_EQ(d.Modules.count(23), 1u);
        // Every parameter line is listed, those a load of the kind skips included: all
        // but the two header lines, the line count and the checksum.
        EXPECT_EQ(d.Entries.size(), PlainFileLines(c.Kind, device).size() - 4);
        EXPECT_EQ(d.Values[3][7], c.Kind == FileKind::Param ? 1234 : 0);
    }
}

TEST(DecodeFileBytes, RefusesWhatIsNotAFileAndKeepsNothing) {
    DecodedFile d;
    // A refused decode leaves the entry list and the module set empty.
    EXPECT_FALSE(DecodeFileBytes(std::nullopt, "not a parameter file\r\n", d).Ok());
    EXPECT_TRUE(d.Entries.empty());
    EXPECT_TRUE(d.Modules.empty());
}

} // namespace
} // namespace dq5
