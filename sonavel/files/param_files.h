#pragma once
// Parameter and EQ files on disk: their folders, safe names and paths, and whole-file
// reads and replacing writes. The session loads and saves through these.

#include "sonavel/files/file_format.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dq5 {

struct FileFolders {
    std::filesystem::path KxModeDir;   // parameter files
    std::filesystem::path HintModeDir; // EQ files
};

std::string_view FileExtension(FileKind kind); // ".Nddt" or ".EQdt"

// A typed file name must stay a name: not empty, no path separator, no "..", none
// of : * ? " < > | nor control characters, and short enough for the file system.
bool IsValidFileName(std::string_view name);

// Folder of the kind / name + extension, or nothing for an invalid name.
std::optional<std::filesystem::path> ParamFilePath(FileKind kind, const FileFolders& folders,
                                                   std::string_view name);

// The whole file at `path`: NotFound (with errno) when it cannot be opened or
// read, IsDirectory for a folder.
FileResult ReadParamFileBytes(const std::filesystem::path& path, std::string& bytes);
// A full parameter file is about 30 KiB; anything past this is refused unread.
inline constexpr std::size_t MaxParamFileBytes = 1U << 20;

// Writes `bytes` to `path` through a temporary file that is synced and renamed
// over the target, so a failed write never destroys the file saved before.
FileResult WriteParamFileBytes(const std::filesystem::path& path, std::string_view bytes);

} // namespace dq5
