// The English sentence for each file fault names the file and the reason.
#include "sonavel/files/file_messages.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dq5 {
namespace {

TEST(FileMessages, EachFaultNamesTheFileAndTheReason) {
    struct Case {
        FileResult Result;
        const char* Want;
    };
    const Case cases[] = {
        {{FileError::NotFound, -1, "a.Nddt", ENOENT},
         "cannot open a.Nddt: No such file or directory"},
        {{FileError::NotFound, -1, "a.Nddt", EACCES}, "cannot open a.Nddt: Permission denied"},
        {{FileError::IsDirectory, -1, "/tmp", EISDIR}, "/tmp is a directory"},
        {{FileError::BadChecksum, 1639, "b.Nddt"},
         "b.Nddt: the checksum does not match, the file is damaged"},
        {{FileError::Corrupted, 1638, "b.Nddt"},
         "b.Nddt: lines are missing or were added, the file is damaged"},
        {{FileError::Unreadable, 11, "c.EQdt"}, "c.EQdt line 12: not a parameter line"},
        {{FileError::Unreadable, 0, "c.EQdt"}, "c.EQdt line 1: not a header line"},
        {{FileError::Unreadable, -1, "c.EQdt"}, "c.EQdt: too short for a parameter or EQ file"},
        {{FileError::ValueRange, 4, "d.Nddt"}, "d.Nddt line 5: the value lies outside 0..65535"},
        {{FileError::WriteFailed, -1, "/x/e.Nddt", ENOENT},
         "cannot write /x/e.Nddt: No such file or directory"},
        {{FileError::FormatError, 0, "f.Nddt"},
         "f.Nddt: not a parameter or EQ file of this kind (its header does not match)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeFileError(c.Result), c.Want);
    }
    // A default result, with no error, describes as an empty string.
    EXPECT_EQ(DescribeFileError({}), "");
}

// FileMessage gives fixed dialog texts that name no file or line. ValueRange shows the
// format-error text, and None has empty text.
TEST(FileMessages, TheEditorsDialogTextsStayInBothLanguages) {
    EXPECT_EQ(FileMessage(FileError::NotFound).English, "File not find!");
    EXPECT_EQ(FileMessage(FileError::NotFound).Chinese, "文件不存在");
    EXPECT_EQ(FileMessage(FileError::BadChecksum).English, "Data file is corrupted!");
    EXPECT_EQ(FileMessage(FileError::ValueRange).English, "File format error!");
    EXPECT_EQ(FileMessage(FileError::None).English, "");
}

} // namespace
} // namespace dq5
