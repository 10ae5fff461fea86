#pragma once
// Saving and loading parameter and EQ files in their folders, the report of a
// failure to the windows and the hand-over of a loaded file to the link.

#include "sonavel/files/file_format.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dq5 {

// What the files need from the windows and the link.
class FileUi {
public:
    virtual ~FileUi() = default;
    // A failed save or load, to be shown in a plain message dialog; the window
    // words it (sonavel/files/file_messages.h has both languages' texts).
    virtual void ShowFileMessage(const FileResult& result) = 0;
    // Completion step of the link: 6 writes the whole parameter set, 8 modules 22..24.
    virtual void DisCheckWindow(int uMode) = 0;
};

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

// Writes `bytes` to `path` through a temporary file that is synced and renamed
// over the target, so a failed write never destroys the file saved before.
FileResult WriteParamFileBytes(const std::filesystem::path& path, std::string_view bytes);

class ParamFiles {
public:
    ParamFiles(FileFolders folders, ParameterStore& store, FileUi& ui)
        : folders_(std::move(folders)), store_(store), ui_(ui) {}

    // Writes the kind's DeviceMirror rows under `name`; `buffer` then holds the
    // scrambled lines written. An existing file is replaced only once the new one
    // is completely on disk.
    FileResult SaveParamFile(FileKind kind, std::string_view name, LineBuffer& buffer);

    // Reads, checks and applies the file, then starts the transfer (step 6 or 8).
    // `buffer` then holds the plain lines read. Any failure leaves DeviceMirror as it was.
    FileResult LoadParamFile(FileKind kind, std::string_view name, LineBuffer& buffer);

    // LoadParamFile on file contents already in memory.
    FileResult LoadParamBytes(FileKind kind, std::string_view bytes, LineBuffer& buffer);

    // Removes the file of that name from the kind's folder; a missing file gives
    // NotFound without a message (the caller has shown the path already).
    FileResult DeleteParamFile(FileKind kind, std::string_view name);

    const FileFolders& Folders() const { return folders_; }

private:
    FileResult Fail(FileResult r);

    FileFolders folders_;
    ParameterStore& store_;
    FileUi& ui_;
};

} // namespace dq5
