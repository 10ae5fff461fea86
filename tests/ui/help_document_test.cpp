// The help menu's guide choice by interface language, with fallback, and its messages.
#include "sonavel/ui/help_document.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dq5::ui {
namespace {

// One scenario per row: the interface language, which guide names exist directly in the program
// folder, and the file name expected back.
struct HelpCase {
    const char* name;
    int language;
    QSet<QString> present; // guide file names in the program folder
    QString expected;      // file name opened, empty for none
};

TEST(HelpDocument, ChoosesTheInterfaceLanguageThenTheOther) {
    const QString zh = ChineseGuideName;
    const QString en = EnglishGuideName;
    const HelpCase cases[] = {
        {"chinese, both present", 1, {zh, en}, zh},
        {"english, both present", 0, {zh, en}, en},
        {"chinese, only english", 1, {en}, en},
        {"english, only chinese", 0, {zh}, zh},
        {"chinese, none", 1, {}, {}},
        {"english, none", 0, {}, {}},
    };
    const QString dir = "/opt/dq5";
    for (const HelpCase& c : cases) {
        // The predicate answers true only for direct children of dir whose names are in present.
        // This drives the choice without touching the disk. An empty expected name means the
        // result must be a null QString.
        const QString got = ChooseHelpDocument(dir, c.language, [&](const QString& path) {
            return path.startsWith(dir + "/") && c.present.contains(path.mid(dir.size() + 1));
        });
        EXPECT_EQ(got, c.expected.isEmpty() ? QString() : dir + "/" + c.expected) << c.name;
    }
}

// Without a predicate, the real file system is used. A folder carrying the Chinese guide's name is
// not taken as a document, so the Chinese request first finds nothing.
TEST(HelpDocument, LooksAtRealFilesAndIgnoresAFolderOfThatName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only a folder of that name exists, so nothing is found yet.
    ASSERT_TRUE(QDir(dir.path()).mkdir(ChineseGuideName)); // not a document
    EXPECT_TRUE(ChooseHelpDocument(dir.path(), 1).isEmpty());
    QFile en(QDir(dir.path()).filePath(EnglishGuideName));
    ASSERT_TRUE(en.open(QIODevice::WriteOnly));
    en.close();
    // Once an empty English file exists, the Chinese request falls back to it and returns its full
    // path.
    EXPECT_EQ(ChooseHelpDocument(dir.path(), 1), en.fileName());
}

// Language 1 gives the Chinese message and 0 the English one. The missing-guide text names the
// folder, and the not-opened text names the file.
TEST(HelpDocument, MessagesNameTheFolderOrFileInTheInterfaceLanguage) {
    EXPECT_TRUE(HelpMissingText("/opt/dq5", 1).contains("找不到帮助文档"));
    EXPECT_TRUE(HelpMissingText("/opt/dq5", 1).contains("/opt/dq5"));
    EXPECT_TRUE(HelpMissingText("/opt/dq5", 0).startsWith("The help document was not found"));
    EXPECT_TRUE(
        HelpNotOpenedText("/opt/dq5/dq5_help_en.pdf", 0).contains("/opt/dq5/dq5_help_en.pdf"));
    EXPECT_TRUE(HelpNotOpenedText("/opt/dq5/dq5_help.pdf", 1).contains("无法打开帮助文档"));
}

} // namespace
} // namespace dq5::ui
