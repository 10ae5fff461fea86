// Tests of the file names, paths and line roles of parameter and EQ files.
#include "sonavel/files/param_files.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/tables.h"
#include "tests/common/mirror_pattern.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dq5 {
namespace {

namespace fs = std::filesystem;

TEST(ParamFiles, SkippedLinesAreToldApartFromData) {
    struct Case {
        FileKind Kind;
        int Address;
        FileLineRole Role;
    };
    const Case cases[] = {
        {FileKind::Param, MakeAddr(0, 0), FileLineRole::Data},
        {FileKind::Param, MakeAddr(21, 164), FileLineRole::Data},
        {FileKind::Param, MakeAddr(22, 0), FileLineRole::Skipped},
        {FileKind::Param, MakeAddr(26, 5), FileLineRole::Skipped},
        {FileKind::Param, MakeAddr(3, 165), FileLineRole::Skipped}, // one past the store's slots
        {FileKind::Param, -3, FileLineRole::Skipped},
        {FileKind::Param, MakeAddr(40, 1), FileLineRole::Skipped},
        {FileKind::Eq, MakeAddr(22, 0), FileLineRole::Data},
        {FileKind::Eq, MakeAddr(24, 80), FileLineRole::Data},
        {FileKind::Eq, MakeAddr(21, 0), FileLineRole::Skipped},
        {FileKind::Eq, MakeAddr(25, 0), FileLineRole::Skipped},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryRole(c.Kind, {c.Address, 1, 2}), c.Role) << c.Address;
    }

    // A saved parameter file: lines of modules 22..26 are the skipped ones.
    ParameterStore store;
    FillPattern(store, 8);
    std::vector<FileEntry> entries;
    ASSERT_TRUE(
        ParseFileLines(PlainFileLines(FileKind::Param, store.DeviceMirror()), entries).Ok());
    int skipped = 0;
    for (const auto& e : entries) {
        const bool late = ModuleOf(e.Address) >= 22;
        EXPECT_EQ(EntryRole(FileKind::Param, e) == FileLineRole::Skipped, late) << e.Line;
        skipped += late ? 1 : 0;
    }
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(entries.front().Line, 2);
    EXPECT_EQ(entries.back().Line, 1637);
}

class BadNameTest : public ::testing::TestWithParam<std::string> {};

// A name that could reach outside the kind's folder, or that no file system takes,
// gives no path at all, so nothing can be saved, loaded or removed under it.
TEST_P(BadNameTest, GivesNoPath) {
    const FileFolders folders{"/k", "/h"};
    EXPECT_FALSE(IsValidFileName(GetParam()));
    EXPECT_FALSE(ParamFilePath(FileKind::Param, folders, GetParam()).has_value());
    EXPECT_FALSE(ParamFilePath(FileKind::Eq, folders, GetParam()).has_value());
}

INSTANTIATE_TEST_SUITE_P(Files, BadNameTest,
                         ::testing::Values("", "../x", "..", "a..b", "sub/x", "/tmp/x", "a\\b",
                                           "c:x", "a*", "a?", "a\"b", "<a", "a>", "a|b",
                                           std::string("a\tb"), std::string("a\x7f"),
                                           std::string(1, '\0'), std::string(251, 'n')));

TEST(FileNames, PlainNamesAreAccepted) {
    const std::string names[] = {"Hall 1", "a.b", "中置 模式", ".hidden", std::string(250, 'n')};
    for (const auto& name : names) {
        EXPECT_TRUE(IsValidFileName(name)) << name;
    }
    const FileFolders folders{"/k", "/h"};
    EXPECT_EQ(ParamFilePath(FileKind::Eq, folders, "Vocal"), fs::path("/h/Vocal.EQdt"));
    EXPECT_EQ(ParamFilePath(FileKind::Param, folders, "Vocal"), fs::path("/k/Vocal.Nddt"));
}

} // namespace
} // namespace dq5
