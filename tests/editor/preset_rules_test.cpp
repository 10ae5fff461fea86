// Preset entry names, preset name characters and the PC file listing rules.
#include "sonavel/editor/preset_rules.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace dq5 {
namespace {

// PresetEntryName cuts a prefix whose length depends only on the index, not on where the '-'
// stands. This is why index 16 takes four characters and "17-Extra" loses its 'E'. An entry
// shorter than the prefix gives an empty name.
TEST(PresetRules, EntryNameSkipsTheNumberPrefix) {
    const struct {
        const char* Entry;
        int Index;
        const char* Name;
    } cases[] = {
        {"3-Party", 2, "Party"},       // items 0..8: "N-"
        {"1-", 0, ""},                 //
        {"12-Karaoke", 11, "Karaoke"}, // items 9..15: "NN-"
        {"16-Last one", 15, "Last one"},
        {"17-Extra", 16, "xtra"}, // design-time items above 15 skip four
        {"9", 8, ""},             // shorter than the prefix: no name
        {"", 12, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PresetEntryName(c.Entry, c.Index), c.Name) << c.Entry;
    }
    // PresetEntryText writes index + 1 and a '-' before the name, so index 9 gives "10-Disco".
    // PresetEntryName with the same index gives the name back.
    EXPECT_EQ(PresetEntryText(9, "Disco"), "10-Disco");
    EXPECT_EQ(PresetEntryName(PresetEntryText(11, "Rock"), 11), "Rock");
}

// IsPresetName accepts at most 20 characters, all printable ASCII; the empty name passes. 21
// characters, a tab, a CJK character or an accented letter fail.
TEST(PresetRules, PresetNamesHoldPrintableAsciiUpToTwenty) {
    EXPECT_TRUE(IsPresetName(U""));
    EXPECT_TRUE(IsPresetName(U" ~Hall 2!"));
    EXPECT_TRUE(IsPresetName(U"12345678901234567890"));
    EXPECT_FALSE(IsPresetName(U"123456789012345678901"));
    EXPECT_FALSE(IsPresetName(U"K歌"));
    EXPECT_FALSE(IsPresetName(U"tab\there"));
    EXPECT_FALSE(IsPresetName(U"caf\u00e9"));
}

// A name matches its kind's mask even with text after the mask, as "Live.Nddt.bak" and
// "Live.Nddtx" do, but never the other kind's mask. ListedFileName removes only a final ".Nddt" or
// ".EQdt". Endings like ".bak", ".Nddtx" or ".abc", and a name without a dot, are kept whole.
TEST(PresetRules, ListedNamesAndMasks) {
    const struct {
        const char* File;
        FileKind Kind;
        bool Listed;
        const char* Name;
    } cases[] = {
        {"Live.Nddt", FileKind::Param, true, "Live"},
        {"a.b.EQdt", FileKind::Eq, true, "a.b"},                   // two dots: only ".EQdt" goes
        {"Live.Nddt.bak", FileKind::Param, true, "Live.Nddt.bak"}, // continues after the mask
        {"Live.Nddtx", FileKind::Param, true, "Live.Nddtx"},
        {"Hall.EQdt", FileKind::Param, false, ""},
        {"Live.Nddt", FileKind::Eq, false, ""},
        {"notes.txt", FileKind::Param, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesFileMask(c.File, c.Kind), c.Listed) << c.File;
        if (c.Listed) {
            EXPECT_EQ(ListedFileName(c.File), c.Name) << c.File;
        }
    }
    EXPECT_EQ(ListedFileName("noext"), "noext");
    EXPECT_EQ(ListedFileName("x.abc"), "x.abc"); // three characters: kept whole
}

// ListFileNames returns the matching files of one kind, sorted by name and cut as ListedFileName
// cuts them. A directory whose name matches is left out, and a folder that does not exist yields
// an empty list.
TEST(PresetRules, FolderListingInNameOrderWithoutFolders) {
    // QTemporaryDir removes the folder and everything in it when it leaves scope.
    QTemporaryDir dir;
    const std::filesystem::path d = dir.path().toStdString();
    for (const char* f : {"b.Nddt", "a.Nddt", "c.EQdt", "z.Nddt.old", "x.txt"}) {
        // Each stream is a temporary, so every file is written and closed before the listing reads
        // the folder.
        std::ofstream(d / f) << "x";
    }
    std::filesystem::create_directory(d / "folder.Nddt");
    EXPECT_EQ(ListFileNames(d, FileKind::Param),
              (std::vector<std::string>{"a", "b", "z.Nddt.old"}));
    EXPECT_EQ(ListFileNames(d, FileKind::Eq), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(ListFileNames(d / "missing", FileKind::Eq).empty());
}

} // namespace
} // namespace dq5
