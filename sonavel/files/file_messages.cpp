// Texts for file faults, kept out of the file core.
#include "sonavel/files/file_messages.h"

#include <cstring>

namespace dq5 {

namespace {

// FileMessage returns a reference, so every text is a namespace-scope object that outlives each
// caller; NoText serves both FileError::None and any value the switch does not match.
constexpr FileText NoText{"", ""};
constexpr FileText NotFoundText{"文件不存在", "File not find!"};
constexpr FileText IsDirectoryText{"这是一个文件夹, 不是文件!", "This is a folder, not a file!"};
constexpr FileText FormatText{"文件格式错误!", "File format error!"};
constexpr FileText CorruptedText{"数据文件损坏!", "Data file is corrupted!"};
constexpr FileText UnreadableText{"文件内容无法识别!", "File content is unreadable!"};
constexpr FileText BadNameText{
    "文件名无效! 文件名不能为空, 也不能包含 / \\ : * ? \" < > | 或 ..",
    "Invalid file name! A name must not be empty or contain / \\ : * ? \" < > | or .."};
constexpr FileText WriteFailedText{"文件保存失败!", "File could not be saved!"};

// A nonzero errno gives the C library's text for it, zero gives the fallback: SystemError ENOENT
// yields the system's wording, SystemError 0 on NotFound yields "cannot be read".
std::string Reason(int systemError, const char* fallback) {
    return systemError != 0 ? std::string(std::strerror(systemError)) : std::string(fallback);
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
    case FileError::IsDirectory:
        return IsDirectoryText;
    case FileError::FormatError:
    case FileError::ValueRange: // a value the processor cannot hold: not this format
        return FormatText;
    // Lost or added lines and a wrong checksum share one dialog text; only DescribeFileError tells
    // them apart.
    case FileError::Corrupted:
    case FileError::BadChecksum:
        return CorruptedText;
    case FileError::Unreadable:
        return UnreadableText;
    case FileError::WriteFailed:
        return WriteFailedText;
    }
    return NoText;
}

std::string DescribeFileError(const FileResult& r) {
    // With no path the sentence names "the file".
    const std::string file = r.Path.empty() ? std::string("the file") : r.Path.string();
    const std::string at = file + " line " + std::to_string(r.Line + 1) + ": ";
    switch (r.Error) {
    case FileError::None:
        return {};
    case FileError::BadName:
        return "not a plain file name: " + file;
    case FileError::NotFound:
        return "cannot open " + file + ": " + Reason(r.SystemError, "cannot be read");
    case FileError::IsDirectory:
        return file + " is a directory";
    case FileError::FormatError:
        return file + ": not a parameter or EQ file of this kind (its header does not match)";
    case FileError::Corrupted:
        return file + ": lines are missing or were added, the file is damaged";
    case FileError::BadChecksum:
        return file + ": the checksum does not match, the file is damaged";
    case FileError::ValueRange:
        // A range fault tied to one line names it; otherwise the sentence speaks of the file as a
        // whole.
        return r.Line >= 0 ? at + "the value lies outside 0..65535"
                           : file + ": a value lies outside 0..65535";
    case FileError::Unreadable:
        if (r.Line < 0) {
            return file + ": too short for a parameter or EQ file";
        }
        if (r.Line < 2) {
            return at + "not a header line";
        }
        return at + "not a parameter line";
    case FileError::WriteFailed:
        return "cannot write " + file + ": " + Reason(r.SystemError, "write failed");
    }
    // Reached only for a value outside the enumerators.
    return file + ": unreadable";
}

} // namespace dq5
