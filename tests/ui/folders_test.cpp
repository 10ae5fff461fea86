// Folders beside the program or in the data folder, and the language file.
#include "sonavel/ui/folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace dq5::ui {
namespace {

// A fresh temporary folder is writable, so the result is portable. Mode, Mode/KxMode and
// Mode/HintMode all go under the program folder, in native separators.
TEST(FoldersTest, WritableProgramFolderKeepsModeBesideIt) {
    QTemporaryDir prog;
    const Folders f = ResolveFolders(prog.path());
    EXPECT_TRUE(f.Portable);
    EXPECT_EQ(f.ModeDir, QDir::toNativeSeparators(prog.path() + "/Mode"));
    EXPECT_EQ(f.KxModeDir, QDir::toNativeSeparators(prog.path() + "/Mode/KxMode"));
    EXPECT_EQ(f.HintModeDir, QDir::toNativeSeparators(prog.path() + "/Mode/HintMode"));
}

TEST(FoldersTest, ReadOnlyProgramFolderUsesTheDataFolder) {
    QTemporaryDir prog, data;
    // Write permission is taken away before resolving and given back right after the call, before
    // any assertion can end the test, so the temporary folder can still be removed.
    QFile::setPermissions(prog.path(), QFile::ReadOwner | QFile::ExeOwner);
    const Folders f = ResolveFolders(prog.path(), data.path());
    QFile::setPermissions(prog.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // If the folder still counts as writable despite the change, the case cannot be tested and is
    // skipped rather than failed.
    if (f.Portable) {
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    EXPECT_EQ(f.ProgramDir, QDir::toNativeSeparators(prog.path()));
    EXPECT_EQ(f.ModeDir, QDir::toNativeSeparators(data.path() + "/Mode"));
}

// A third folder is given and it takes the Mode folders. Portable is then false even though the
// program folder is writable, and ProgramDir still names the program folder.
TEST(FoldersTest, TheSettingsDataFolderWinsOverBoth) {
    QTemporaryDir prog, data, chosen;
    const Folders f = ResolveFolders(prog.path(), data.path(), chosen.path());
    EXPECT_FALSE(f.Portable) << "a writable program folder does not matter then";
    EXPECT_EQ(f.ProgramDir, QDir::toNativeSeparators(prog.path()));
    EXPECT_EQ(f.ModeDir, QDir::toNativeSeparators(chosen.path() + "/Mode"));
    EXPECT_EQ(f.KxModeDir, QDir::toNativeSeparators(chosen.path() + "/Mode/KxMode"));
}

TEST(FoldersTest, LanguageFileCases) {
    struct Case {
        const char* Content; // nullptr: no file
        int Expected;
    };
    // Contents of mod.dat: nullptr writes no file at all. Only "E\n" gives 0; "C\n", an unknown
    // letter and an empty file all give 1, the same value passed as the second argument.
    const Case cases[] = {{nullptr, 1}, {"E\n", 0}, {"C\n", 1}, {"X\n", 1}, {"", 1}};
    for (const Case& c : cases) {
        QTemporaryDir prog;
        const Folders f = ResolveFolders(prog.path());
        if (c.Content != nullptr) {
            QDir().mkpath(f.ModeDir);
            QFile file(f.ModeDir + "/mod.dat");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Content);
        }
        // A new temporary folder for each case keeps one case's mod.dat from leaking into the
        // next.
        EXPECT_EQ(ReadLanguageFile(f, 1), c.Expected) << (c.Content ? c.Content : "none");
        // Both subfolders must exist after reading, even in the case where the test created no
        // folder at all.
        EXPECT_TRUE(QDir(f.KxModeDir).exists());
        EXPECT_TRUE(QDir(f.HintModeDir).exists());
    }
}

// The second argument to each read differs from the value just written, so the read-back can only
// pass by reading the file.
TEST(FoldersTest, WrittenLanguageIsReadBack) {
    QTemporaryDir prog;
    const Folders f = ResolveFolders(prog.path());
    ASSERT_TRUE(WriteLanguageFile(f, 0));
    EXPECT_EQ(ReadLanguageFile(f, 1), 0);
    ASSERT_TRUE(WriteLanguageFile(f, 1));
    EXPECT_EQ(ReadLanguageFile(f, 0), 1);
}

} // namespace
} // namespace dq5::ui
