#include "sonavel/files/param_files.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

namespace dq5 {

namespace {

constexpr FileText NoText{"", ""};
constexpr FileText NotFoundText{"文件不存在", "File not find!"};
constexpr FileText FormatText{"文件格式错误!", "File format error!"};
constexpr FileText CorruptedText{"数据文件损坏!", "Data file is corrupted!"};
constexpr FileText UnreadableText{"文件内容无法识别!", "File content is unreadable!"};
constexpr FileText BadNameText{
    "文件名无效! 文件名不能为空, 也不能包含 / \\ : * ? \" < > | 或 ..",
    "Invalid file name! A name must not be empty or contain / \\ : * ? \" < > | or .."};
constexpr FileText WriteFailedText{"文件保存失败!", "File could not be saved!"};

// Longest file name (in bytes) the usual Linux file systems hold.
constexpr std::size_t MaxFileNameBytes = 255;

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes next to the target and renames over it, so a failed write never
// destroys the file saved before. The temporary name matches neither list mask.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    const auto temp =
        path.parent_path() / (".dq5save-" + std::to_string(static_cast<long>(::getpid())) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (out.fail()) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

} // namespace

const FileText& FileMessage(FileError error) {
    switch (error) {
    case FileError::None:
        return NoText;
    case FileError::BadName:
        return BadNameText;
    case FileError::NotFound:
        return NotFoundText;
    case FileError::FormatError:
        return FormatText;
    case FileError::Corrupted:
        return CorruptedText;
    case FileError::Unreadable:
        return UnreadableText;
    case FileError::WriteFailed:
        return WriteFailedText;
    }
    return NoText;
}

std::string_view FileExtension(FileKind kind) {
    return kind == FileKind::Param ? ".Nddt" : ".EQdt";
}

bool IsValidFileName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos ||
        name.size() + FileExtension(FileKind::Param).size() > MaxFileNameBytes) {
        return false;
    }
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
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
    const auto& dir = kind == FileKind::Param ? folders.KxModeDir : folders.HintModeDir;
    std::string file(name);
    file += FileExtension(kind);
    return dir / file;
}

FileResult ParamFiles::Fail(FileResult r) {
    ui_.ShowFileMessage(FileMessage(r.Error));
    return r;
}

FileResult ParamFiles::SaveParamFile(FileKind kind, std::string_view name, LineBuffer& buffer) {
    buffer.clear();
    const auto path = ParamFilePath(kind, folders_, name);
    if (!path) {
        return Fail({FileError::BadName});
    }
    const std::string bytes = EncodeParamFile(kind, store_.DeviceMirror, buffer);
    if (!WriteWholeFile(*path, bytes)) {
        return Fail({FileError::WriteFailed});
    }
    return {};
}

FileResult ParamFiles::LoadParamFile(FileKind kind, std::string_view name, LineBuffer& buffer) {
    buffer.clear();
    const auto path = ParamFilePath(kind, folders_, name);
    if (!path) {
        return Fail({FileError::BadName});
    }
    std::string bytes;
    if (!ReadWholeFile(*path, bytes)) {
        return Fail({FileError::NotFound});
    }
    return LoadParamBytes(kind, bytes, buffer);
}

FileResult ParamFiles::LoadParamBytes(FileKind kind, std::string_view bytes, LineBuffer& buffer) {
    const FileResult r = LoadFileBytes(kind, bytes, buffer, store_);
    if (!r.Ok()) {
        return Fail(r);
    }
    ui_.DisCheckWindow(kind == FileKind::Param ? 6 : 8);
    return r;
}

FileResult ParamFiles::DeleteParamFile(FileKind kind, std::string_view name) {
    const auto path = ParamFilePath(kind, folders_, name);
    if (!path) {
        return Fail({FileError::BadName});
    }
    std::error_code ec;
    if (std::filesystem::is_directory(*path, ec)) {
        return {FileError::NotFound};
    }
    if (!std::filesystem::remove(*path, ec)) {
        return {FileError::NotFound};
    }
    return {};
}

} // namespace dq5
