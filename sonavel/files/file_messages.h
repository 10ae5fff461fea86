#pragma once
// The words for a failed save or load of a parameter or EQ file: the editor's
// short dialog texts in both languages, and one English sentence for the tools.

#include "sonavel/files/file_format.h"

#include <string>
#include <string_view>

namespace dq5 {

// A message in both interface languages; the receiver shows the one of `Language`.
struct FileText {
    std::string_view Chinese;
    std::string_view English;
};

// The editor's dialog text for a failed save or load (empty texts for FileError::None).
const FileText& FileMessage(FileError error);

// One English line naming the file and the reason, for example
// "cannot open a.Nddt: No such file or directory" or
// "a.Nddt line 12: not a parameter line" (line numbers counted from 1).
std::string DescribeFileError(const FileResult& result);

} // namespace dq5
