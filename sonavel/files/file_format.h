#pragma once
// Line format of the parameter (.Nddt) and EQ (.EQdt) files: scrambled text lines,
// a header, one line per parameter, a line count and a checksum.

#include "sonavel/model/address.h"
#include "sonavel/model/parameter_store.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dq5 {

enum class FileKind : int { Param = 0, Eq = 1 };

// Scramble constants. Writer and reader must use the same values: changing any
// of them makes every file saved before fail its header check (masks) or decode
// to nonsense (line key). The two masks must differ so that a file of one kind
// is refused as the other; neither may be 0 or 0xC0, so a two- or three-line file
// can never pass the line count check by accident.
inline constexpr std::array<std::uint8_t, 8> FileLineKey = {0x3C, 0x91, 0x5E, 0xA7,
                                                            0x12, 0xD8, 0x6B, 0xF4};
inline constexpr std::uint8_t ParamHeaderMask = 0x5A;
inline constexpr std::uint8_t EqHeaderMask = 0xA5;

inline constexpr int FileFrameHead = 0xC0; // second byte of the command frame
inline constexpr int FileFormatCode = 1;

// What went wrong with a file. The core names the fault; the windows and the
// tools word it in their own language (the core holds no interface text).
enum class FileError {
    None,
    BadName,     // the typed name is not a plain file name
    NotFound,    // the file cannot be opened; SystemError says why (ENOENT, EACCES, ...)
    IsDirectory, // the path names a folder
    FormatError, // header numbers do not match the kind
    Corrupted,   // the line count line does not hold its own index: lines lost or added
    BadChecksum, // the checksum does not match the values
    ValueRange,  // a value the load would write lies outside 0..65535
    Unreadable,  // not hexadecimal, not a number, too few lines or fields
    WriteFailed, // the file could not be written; SystemError says why when known
};

struct FileResult {
    FileError Error = FileError::None;
    int Line = -1;                // index of the offending file line, -1 when not about one line
    std::filesystem::path Path{}; // the file, when the caller named one
    int SystemError = 0;          // errno of a failed open, read or write
    bool Ok() const { return Error == FileError::None; }
};

using LineBuffer = std::vector<std::string>;

struct FileEntry {
    ModuleAddr Address = 0;
    HighLowData Value = 0;
    int Line = -1; // index of the file line
};

// A parameter line is data when a load of the kind writes it, and skipped
// otherwise (a parameter file's modules 22..26, a module outside the kind, a
// slot outside 0..164); skipped lines still count in the checksum.
enum class FileLineRole { Data, Skipped };
FileLineRole EntryRole(FileKind kind, const FileEntry& entry);

// The values a data line may carry: what a frame can send.
inline constexpr HighLowData FileValueMin = 0;
inline constexpr HighLowData FileValueMax = 65535;

std::uint8_t FileHeaderMask(FileKind kind);
int FirstFileModule(FileKind kind); // 0 or 22
int LastFileModule(FileKind kind);  // 26 or 24 (saved); a load writes 0..21 or 22..24

// Each byte XOR key[i % 8], as two upper-case hex digits.
std::string ScrambleLine(std::string_view text);
// Inverse of ScrambleLine; an odd last digit is dropped. Empty when not hexadecimal.
std::optional<std::string> UnscrambleLine(std::string_view text);

// ((sum XOR 0xFFFF) + 1) rem 256 on 32-bit signed integers.
int FileChecksum(std::int32_t sum);

// The plain lines of a file of the kind, from the device mirror.
LineBuffer PlainFileLines(FileKind kind, const MirrorTable& device);

// Scrambles the plain lines of the kind into `scrambled` (cleared first) and returns
// the file bytes, every line ended by CR LF.
std::string EncodeParamFile(FileKind kind, const MirrorTable& device, LineBuffer& scrambled);

// Splits file bytes into lines and unscrambles them into `plain` (appended). Stops
// at the first line that is not hexadecimal.
FileResult ReadFileLines(std::string_view bytes, LineBuffer& plain);

// Checks the two header lines of plain file lines against the kind's mask.
FileResult CheckFileHeader(FileKind kind, const LineBuffer& plain);

// Checks the line count, reads every parameter line and checks the checksum;
// `entries` receives every parameter line in file order (any module). Writes nothing.
FileResult ParseFileLines(const LineBuffer& plain, std::vector<FileEntry>& entries);

// ParseFileLines, then checks that every data line's value lies in 0..65535, then,
// only when the whole file passed, writes the data lines (the kind's modules 0..21
// or 22..24, slots 0..164) into DeviceMirror. A failed file changes nothing.
FileResult ApplyFileLines(FileKind kind, const LineBuffer& plain, ParameterStore& store);

// The whole load of file bytes: read, header, apply. `buffer` is cleared and then
// holds the plain lines read.
FileResult LoadFileBytes(FileKind kind, std::string_view bytes, LineBuffer& buffer,
                         ParameterStore& store);

// A whole file read for showing, not for loading: every parameter line, and the
// values and modules of the lines that fit the store (any module, any kind).
struct DecodedFile {
    FileKind Kind = FileKind::Param;
    std::vector<FileEntry> Entries;
    MirrorTable Values{};
    std::set<int> Modules; // modules with at least one line
};
// Reads, checks the header of `kind` (without a kind: a parameter file's, else an
// EQ file's) and parses every line of file bytes. Writes nothing anywhere else.
FileResult DecodeFileBytes(std::optional<FileKind> kind, std::string_view bytes, DecodedFile& out);

} // namespace dq5
