// Parameter and EQ files in their folders: save, load, delete.
#include "sonavel/files/param_files.h"

#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace dq5 {

namespace {

// Longest file name (in bytes) the usual Linux file systems hold.
constexpr std::size_t MaxFileNameBytes = 255;

} // namespace

FileResult ReadParamFileBytes(const std::filesystem::path& path, std::string& bytes) {
    bytes.clear();
    std::error_code ec;
    // A folder is reported as IsDirectory before any open is tried; the error code is only
    // absorbed here, so a path that cannot be inspected still goes on to fopen, which reports its
    // own failure.
    if (std::filesystem::is_directory(path, ec)) {
        return {FileError::IsDirectory, -1, path, EISDIR};
    }
    // errno is cleared so a value left from earlier calls is not reported; if fopen fails without
    // setting it, ENOENT is reported.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return {FileError::NotFound, -1, path, errno != 0 ? errno : ENOENT};
    }
    char chunk[16384];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.append(chunk, n);
        // The size is checked after each chunk, so at most MaxParamFileBytes plus one 16384-byte
        // chunk is held before the file is refused as FormatError with no errno.
        if (bytes.size() > MaxParamFileBytes) {
            // No file of either kind comes near this; a device or a huge file is not one.
            std::fclose(f);
            bytes.clear();
            return {FileError::FormatError, -1, path, 0};
        }
    }
    // ferror tells a read failure from end of file, and errno is taken before fclose can change
    // it; with no errno, EIO is used.
    const int readError = std::ferror(f) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (readError != 0) {
        // Bytes are cleared on every failure, so a caller never works on part of a file.
        bytes.clear();
        return {FileError::NotFound, -1, path, readError};
    }
    return {};
}

FileResult WriteParamFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return {FileError::IsDirectory, -1, path, EISDIR};
    }
    // QSaveFile writes into a temporary file and only replaces the target on commit.
    QSaveFile out(QString::fromStdString(path.string()));
    errno = 0;
    if (!out.open(QIODevice::WriteOnly)) {
        // The folder is missing or not writable: say which.
        const auto folder =
            path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
        // An empty parent path means the current folder; a missing folder is reported as ENOENT, a
        // present one with the open's errno or else EACCES.
        const int why =
            !std::filesystem::is_directory(folder, ec) ? ENOENT : (errno != 0 ? errno : EACCES);
        return {FileError::WriteFailed, -1, path, why};
    }
    errno = 0;
    const auto size = static_cast<qint64>(bytes.size());
    // A short write cancels the save so commit can never put part of a file in place; errno is
    // read before cancelWriting runs.
    if (out.write(bytes.data(), size) != size) {
        const int why = errno != 0 ? errno : EIO;
        out.cancelWriting();
        return {FileError::WriteFailed, -1, path, why};
    }
    errno = 0;
    // A failed commit leaves the file saved before untouched.
    if (!out.commit()) {
        return {FileError::WriteFailed, -1, path, errno != 0 ? errno : EIO};
    }
    return {};
}

std::string_view FileExtension(FileKind kind) {
    return kind == FileKind::Param ? ".Nddt" : ".EQdt";
}

bool IsValidFileName(std::string_view name) {
    // ".." is refused anywhere in the name, so "a..b" fails too; the allowance uses the five-byte
    // extension, which both kinds share, so names of up to 250 bytes pass.
    if (name.empty() || name.find("..") != std::string_view::npos ||
        name.size() + FileExtension(FileKind::Param).size() > MaxFileNameBytes) {
        return false;
    }
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes and DEL are refused; bytes from 0x80 up, such as UTF-8 letters, pass.
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
        switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

std::optional<std::filesystem::path> ParamFilePath(FileKind kind, const FileFolders& folders,
                                                   std::string_view name) {
    if (!IsValidFileName(name)) {
        return std::nullopt;
    }
    // A parameter name goes to KxModeDir and an EQ name to HintModeDir: name "live" of kind Eq
    // gives HintModeDir/live.EQdt.
    const auto& dir = kind == FileKind::Param ? folders.KxModeDir : folders.HintModeDir;
    std::string file(name);
    file += FileExtension(kind);
    return dir / file;
}

} // namespace dq5
