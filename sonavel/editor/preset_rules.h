#pragma once
// The rules of the preset boxes and of the PC's file lists: entry texts, names, masks.

#include "sonavel/files/file_format.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dq5 {

inline constexpr int PresetNameMax = 20; // the frame carries one byte per character

// "N-name" with N counted from 1.
std::string PresetEntryText(int index, std::string_view name);
// The name of a box's entry: its "N-" prefix skipped (2 characters for items 0..8, 3 for
// 9..15, 4 above); an entry shorter than that gives an empty name.
std::string PresetEntryName(std::string_view entry, int index);
// A character a preset name may hold: codes 32 to 126.
constexpr bool IsPresetNameChar(char32_t c) {
    return c >= 32 && c <= 126;
}
// At most PresetNameMax characters, each IsPresetNameChar.
bool IsPresetName(std::u32string_view name);

// The listed name of a file: a final "." with exactly four characters after it removed.
std::string ListedFileName(std::string_view fileName);
// Whether a file name matches the kind's mask ("*.Nddt*" or "*.EQdt*").
bool MatchesFileMask(std::string_view fileName, FileKind kind);
// The folder's regular files matching the kind's mask, in name order, as listed names.
std::vector<std::string> ListFileNames(const std::filesystem::path& folder, FileKind kind);

} // namespace dq5
