// Preset entry texts and names, and the listing of the PC's parameter and EQ files.
#include "sonavel/editor/preset_rules.h"

#include "sonavel/files/param_files.h"

#include <algorithm>
#include <system_error>

namespace dq5 {

std::string PresetEntryText(int index, std::string_view name) {
    // `index` counts from 0: index 0 with "Hall" gives "1-Hall".
    return std::to_string(index + 1) + "-" + std::string(name);
}

std::string PresetEntryName(std::string_view entry, int index) {
    // The prefix width depends only on `index`, not on the entry text: index 12 with "13-Room"
    // skips 3 characters and gives "Room".
    const std::size_t skip = index <= 8 ? 2 : index <= 15 ? 3 : 4;
    return entry.size() < skip ? std::string() : std::string(entry.substr(skip));
}

bool IsPresetName(std::u32string_view name) {
    // The size counts char32_t code points, so the limit applies to characters, not encoded bytes.
    return name.size() <= static_cast<std::size_t>(PresetNameMax) &&
           std::all_of(name.begin(), name.end(), [](char32_t c) { return IsPresetNameChar(c); });
}

std::string ListedFileName(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // The dot plus four characters leaves exactly 5: "Live.EQdt" lists as "Live". "a.txt" has
    // three characters after its dot and is listed unchanged.
    if (dot != std::string_view::npos && fileName.size() - dot == 5) {
        return std::string(fileName.substr(0, dot));
    }
    return std::string(fileName);
}

bool MatchesFileMask(std::string_view fileName, FileKind kind) {
    // The extension may appear anywhere in the name, not only at its end, which matches the
    // trailing "*" of the mask.
    return fileName.find(FileExtension(kind)) != std::string_view::npos;
}

std::vector<std::string> ListFileNames(const std::filesystem::path& folder, FileKind kind) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code overloads mean a folder that cannot be opened or read ends the loop with what
    // was gathered so far, and no exception is thrown.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        // If the file type cannot be queried, the entry is skipped.
        if (it->is_regular_file(typeEc) && MatchesFileMask(name, kind)) {
            files.push_back(name);
        }
    }
    // Names are sorted by their full file name, byte by byte, before the extension is stripped.
    std::sort(files.begin(), files.end());
    std::vector<std::string> listed;
    listed.reserve(files.size());
    for (const std::string& f : files) {
        listed.push_back(ListedFileName(f));
    }
    return listed;
}

} // namespace dq5
