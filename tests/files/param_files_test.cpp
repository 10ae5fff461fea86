// Tests of saving, checking and loading parameter and EQ files.
#include "sonavel/files/param_files.h"
#include "sonavel/model/tables.h"
#include "tests/files/recording_file_ui.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace dq5 {
namespace {

namespace fs = std::filesystem;

// Every cell of the device mirror gets a distinct 16-bit value, some near 65535.
void FillPattern(ParameterStore& store, int seed) {
    for (int m = 0; m < ModuleCount; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            const int v = ((m * 131 + s * 7 + seed) % 2000 - 300) & 0xFFFF;
            store.SetDeviceValue(MakeAddr(m, s), v);
        }
    }
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Scramble(const LineBuffer& plain) {
    std::string bytes;
    for (const auto& l : plain) {
        bytes += ScrambleLine(l) + "\r\n";
    }
    return bytes;
}

// Cells the file carries (kind's modules, slots 0..SlotCount) hold `saved`, the rest `before`.
void ExpectLoaded(const ParameterStore& store, const MirrorTable& saved, const MirrorTable& before,
                  int firstModule, int lastModule) {
    for (int m = 0; m < ModuleCount; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            const auto mi = static_cast<std::size_t>(m);
            const auto si = static_cast<std::size_t>(s);
            const bool inFile = m >= firstModule && m <= lastModule && s <= SlotCount[mi];
            ASSERT_EQ(store.DeviceMirror()[mi][si], (inFile ? saved : before)[mi][si])
                << "module " << m << " slot " << s;
        }
    }
}

class ParamFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("dq5_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "Mode" / "KxMode");
        fs::create_directories(root_ / "Mode" / "HintMode");
        folders_ = {root_ / "Mode" / "KxMode", root_ / "Mode" / "HintMode"};
    }
    void TearDown() override { fs::remove_all(root_); }

    ParamFiles Files() { return ParamFiles(folders_, store_, ui_); }

    fs::path root_;
    FileFolders folders_;
    ParameterStore store_;
    RecordingFileUi ui_;
    LineBuffer buffer_;
};

TEST_F(ParamFilesTest, ParameterFileRoundTripLoadsModules0To21AndStartsStep6) {
    FillPattern(store_, 1);
    const MirrorTable saved = store_.DeviceMirror();
    ASSERT_TRUE(Files().SaveParamFile(FileKind::Param, "Hall 1", buffer_).Ok());
    ASSERT_EQ(buffer_.size(), 1640u);
    std::string joined;
    for (const auto& l : buffer_) {
        joined += l + "\r\n";
    }
    EXPECT_EQ(ReadBytes(folders_.KxModeDir / "Hall 1.Nddt"), joined);

    FillPattern(store_, 77);
    const MirrorTable before = store_.DeviceMirror();
    ASSERT_TRUE(Files().LoadParamFile(FileKind::Param, "Hall 1", buffer_).Ok());
    ExpectLoaded(store_, saved, before, 0, 21);
    EXPECT_EQ(ui_.Steps, std::vector<int>{6});
    EXPECT_TRUE(ui_.English.empty());
    ASSERT_EQ(buffer_.size(), 1640u);
    EXPECT_EQ(buffer_[1638], "Intoal: 1638");
}

TEST_F(ParamFilesTest, EqFileRoundTripLoadsModules22To24AndStartsStep8) {
    FillPattern(store_, 2);
    const MirrorTable saved = store_.DeviceMirror();
    ASSERT_TRUE(Files().SaveParamFile(FileKind::Eq, "Vocal", buffer_).Ok());
    EXPECT_EQ(buffer_.size(), 85u);
    EXPECT_TRUE(fs::exists(folders_.HintModeDir / "Vocal.EQdt"));

    FillPattern(store_, 55);
    const MirrorTable before = store_.DeviceMirror();
    ASSERT_TRUE(Files().LoadParamFile(FileKind::Eq, "Vocal", buffer_).Ok());
    ExpectLoaded(store_, saved, before, 22, 24);
    EXPECT_EQ(ui_.Steps, std::vector<int>{8});
}

TEST_F(ParamFilesTest, SaveReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    WriteBytes(folders_.KxModeDir / "A.Nddt", "old");
    FillPattern(store_, 3);
    ASSERT_TRUE(Files().SaveParamFile(FileKind::Param, "A", buffer_).Ok());
    EXPECT_NE(ReadBytes(folders_.KxModeDir / "A.Nddt"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folders_.KxModeDir), fs::directory_iterator()),
              1);
}

TEST_F(ParamFilesTest, SaveIntoAMissingFolderReportsFailure) {
    fs::remove_all(folders_.HintModeDir);
    const auto r = Files().SaveParamFile(FileKind::Eq, "X", buffer_);
    EXPECT_EQ(r.Error, FileError::WriteFailed);
    EXPECT_EQ(r.SystemError, ENOENT);
    EXPECT_EQ(r.Path, folders_.HintModeDir / "X.EQdt");
    EXPECT_EQ(ui_.English, std::vector<std::string>{"File could not be saved!"});
}

TEST_F(ParamFilesTest, MissingFileSaysFileNotFind) {
    const auto r = Files().LoadParamFile(FileKind::Param, "nothing", buffer_);
    EXPECT_EQ(r.Error, FileError::NotFound);
    EXPECT_EQ(r.SystemError, ENOENT);
    EXPECT_EQ(r.Path, folders_.KxModeDir / "nothing.Nddt");
    EXPECT_EQ(ui_.English, std::vector<std::string>{"File not find!"});
    EXPECT_EQ(ui_.Chinese, std::vector<std::string>{"文件不存在"});
    EXPECT_TRUE(ui_.Steps.empty());
}

TEST_F(ParamFilesTest, EqFileRenamedToNddtFailsTheHeaderCheck) {
    ASSERT_TRUE(Files().SaveParamFile(FileKind::Eq, "Vocal", buffer_).Ok());
    fs::rename(folders_.HintModeDir / "Vocal.EQdt", folders_.KxModeDir / "Vocal.Nddt");
    FillPattern(store_, 9);
    const MirrorTable before = store_.DeviceMirror();
    const auto r = Files().LoadParamFile(FileKind::Param, "Vocal", buffer_);
    EXPECT_EQ(r.Error, FileError::FormatError);
    EXPECT_EQ(ui_.English, std::vector<std::string>{"File format error!"});
    EXPECT_EQ(ui_.Chinese, std::vector<std::string>{"文件格式错误!"});
    EXPECT_EQ(store_.DeviceMirror(), before);
    EXPECT_TRUE(ui_.Steps.empty());
}

TEST_F(ParamFilesTest, AnOddHexDigitIsDroppedWithoutError) {
    FillPattern(store_, 4);
    const MirrorTable saved = store_.DeviceMirror();
    LineBuffer scrambled;
    std::string bytes = EncodeParamFile(FileKind::Param, store_.DeviceMirror(), scrambled);
    // One extra digit at the end of line 2.
    const auto lineEnd = bytes.find("\r\n", bytes.find("\r\n", bytes.find("\r\n") + 2) + 2);
    bytes.insert(lineEnd, "A");
    WriteBytes(folders_.KxModeDir / "odd.Nddt", bytes);
    store_.Clear();
    const MirrorTable before = store_.DeviceMirror();
    ASSERT_TRUE(Files().LoadParamFile(FileKind::Param, "odd", buffer_).Ok());
    ExpectLoaded(store_, saved, before, 0, 21);
    EXPECT_EQ(ui_.Steps, std::vector<int>{6});
}

TEST_F(ParamFilesTest, LinesOutsideTheKindOrSlotRangeCountButAreNotWritten) {
    // Hand-made EQ file: one line for module 22, one for module 3, one for slot 200.
    const int mask = EqHeaderMask;
    const int values[] = {11, 22, 33};
    const int addrs[] = {MakeAddr(22, 4), MakeAddr(3, 1), MakeAddr(23, 200)};
    LineBuffer plain{"R7EQ " + std::to_string(0xC0 ^ mask), "Dorsa " + std::to_string(1 ^ mask)};
    for (int i = 0; i < 3; ++i) {
        const int d = 2 + i;
        plain.push_back(std::to_string(addrs[i] ^ d) + " " + std::to_string(values[i] ^ d));
    }
    plain.push_back("Intoal: 5");
    plain.push_back("CCCCK: " + std::to_string(FileChecksum(11 + 22 + 33)));
    WriteBytes(folders_.HintModeDir / "few.EQdt", Scramble(plain));

    ASSERT_TRUE(Files().LoadParamFile(FileKind::Eq, "few", buffer_).Ok());
    EXPECT_EQ(store_.DeviceValue(MakeAddr(22, 4)), 11);
    EXPECT_EQ(store_.DeviceValue(MakeAddr(3, 1)), 0);
    EXPECT_EQ(buffer_, plain);
}

// A hand-made file of the kind with one parameter line per (address, value),
// its count and checksum right.
LineBuffer MadeFile(FileKind kind, const std::vector<std::pair<int, int>>& lines) {
    const int mask = FileHeaderMask(kind);
    LineBuffer plain{(kind == FileKind::Param ? "R7 " : "R7EQ ") + std::to_string(0xC0 ^ mask),
                     "Dorsa " + std::to_string(1 ^ mask)};
    std::int32_t sum = 0;
    int d = 2;
    for (const auto& [addr, value] : lines) {
        plain.push_back(std::to_string(addr ^ d) + " " + std::to_string(value ^ d));
        sum += value;
        ++d;
    }
    plain.push_back("Intoal: " + std::to_string(d));
    plain.push_back("CCCCK: " + std::to_string(FileChecksum(sum)));
    return plain;
}

// A value the processor cannot hold makes the file a format error before
// anything is written or sent; the same value on a skipped line is harmless.
TEST_F(ParamFilesTest, ValuesOutsideSixteenBitsRefuseTheFile) {
    struct Case {
        FileKind Kind;
        int Address;
        int Value;
        bool Loads;
    };
    const Case cases[] = {
        {FileKind::Param, MakeAddr(0, 1), 70000, false},
        {FileKind::Param, MakeAddr(21, 3), -5, false},
        {FileKind::Param, MakeAddr(5, 2), 65536, false},
        {FileKind::Param, MakeAddr(5, 2), -1, false},
        {FileKind::Eq, MakeAddr(23, 0), 70000, false},
        {FileKind::Param, MakeAddr(5, 2), 65535, true},
        {FileKind::Param, MakeAddr(5, 2), 0, true},
        {FileKind::Param, MakeAddr(22, 0), 70000, true}, // skipped in a parameter file
        {FileKind::Eq, MakeAddr(3, 0), -5, true},        // skipped in an EQ file
        {FileKind::Eq, MakeAddr(23, 170), -5, true},     // slot outside the store
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Address) + " = " + std::to_string(c.Value));
        ui_ = {};
        store_.Clear();
        const LineBuffer plain = MadeFile(c.Kind, {{MakeAddr(24, 1), 7}, {c.Address, c.Value}});
        const std::string name = "range";
        WriteBytes((c.Kind == FileKind::Param ? folders_.KxModeDir : folders_.HintModeDir) /
                       (name + std::string(FileExtension(c.Kind))),
                   Scramble(plain));
        const MirrorTable before = store_.DeviceMirror();
        const auto r = Files().LoadParamFile(c.Kind, name, buffer_);
        if (c.Loads) {
            EXPECT_TRUE(r.Ok());
            EXPECT_EQ(ui_.Steps.size(), 1u);
            continue;
        }
        EXPECT_EQ(r.Error, FileError::ValueRange);
        EXPECT_EQ(r.Line, 3);
        EXPECT_EQ(ui_.English, std::vector<std::string>{"File format error!"});
        EXPECT_TRUE(ui_.Steps.empty());
        EXPECT_EQ(store_.DeviceMirror(), before);
    }
}

TEST_F(ParamFilesTest, SkippedLinesAreToldApartFromData) {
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
    FillPattern(store_, 8);
    std::vector<FileEntry> entries;
    ASSERT_TRUE(
        ParseFileLines(PlainFileLines(FileKind::Param, store_.DeviceMirror()), entries).Ok());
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

TEST_F(ParamFilesTest, AFolderInPlaceOfTheFileIsNamed) {
    fs::create_directories(folders_.KxModeDir / "dir.Nddt");
    const auto load = Files().LoadParamFile(FileKind::Param, "dir", buffer_);
    EXPECT_EQ(load.Error, FileError::IsDirectory);
    EXPECT_EQ(load.Path, folders_.KxModeDir / "dir.Nddt");
    const auto save = Files().SaveParamFile(FileKind::Param, "dir", buffer_);
    EXPECT_EQ(save.Error, FileError::IsDirectory);
    EXPECT_TRUE(fs::is_directory(folders_.KxModeDir / "dir.Nddt"));
    EXPECT_EQ(ui_.Results.size(), 2u);
}

// A saved parameter file, broken in one way, must be refused as a whole.
struct BrokenCase {
    const char* name;
    std::function<void(LineBuffer&)> editPlain;  // applied before scrambling, if set
    std::function<void(std::string&)> editBytes; // applied to the scrambled bytes, if set
    FileError error;
    const char* english;
    const char* chinese;
};

const char* const Corrupted = "Data file is corrupted!";
const char* const CorruptedCn = "数据文件损坏!";
const char* const Unreadable = "File content is unreadable!";
const char* const UnreadableCn = "文件内容无法识别!";

std::string PlusOne(const std::string& line) {
    const auto blank = line.rfind(' ');
    return line.substr(0, blank + 1) + std::to_string(std::stoi(line.substr(blank + 1)) + 1);
}

const BrokenCase BrokenCases[] = {
    {"IntoalEditedByOne", [](LineBuffer& l) { l[1638] = PlusOne(l[1638]); }, nullptr,
     FileError::Corrupted, Corrupted, CorruptedCn},
    {"LineLost", [](LineBuffer& l) { l.erase(l.begin() + 500); }, nullptr, FileError::Corrupted,
     Corrupted, CorruptedCn},
    {"ValueEditedWithoutChecksum", [](LineBuffer& l) { l[10] = PlusOne(l[10]); }, nullptr,
     FileError::BadChecksum, Corrupted, CorruptedCn},
    {"ChecksumEdited", [](LineBuffer& l) { l[1639] = PlusOne(l[1639]); }, nullptr,
     FileError::BadChecksum, Corrupted, CorruptedCn},
    {"HeaderCodeWrong", [](LineBuffer& l) { l[1] = PlusOne(l[1]); }, nullptr,
     FileError::FormatError, "File format error!", "文件格式错误!"},
    {"LateFieldNotANumber", [](LineBuffer& l) { l[1500] = "12 x"; }, nullptr, FileError::Unreadable,
     Unreadable, UnreadableCn},
    {"LateLineWithOneField", [](LineBuffer& l) { l[1000] = "1234"; }, nullptr,
     FileError::Unreadable, Unreadable, UnreadableCn},
    {"DoubleBlankGivesEmptyField", [](LineBuffer& l) { l[7] = "5  6"; }, nullptr,
     FileError::Unreadable, Unreadable, UnreadableCn},
    {"HeaderWithoutNumber", [](LineBuffer& l) { l[0] = "R7"; }, nullptr, FileError::Unreadable,
     Unreadable, UnreadableCn},
    {"LateLineNotHex", nullptr, [](std::string& b) { b.insert(b.size() - 200, "ZZ"); },
     FileError::Unreadable, Unreadable, UnreadableCn},
    {"EmptyFile", nullptr, [](std::string& b) { b.clear(); }, FileError::Unreadable, Unreadable,
     UnreadableCn},
    {"OnlyOneLine", nullptr, [](std::string& b) { b.resize(b.find("\r\n") + 2); },
     FileError::Unreadable, Unreadable, UnreadableCn},
    {"OnlyTheHeaders", [](LineBuffer& l) { l.resize(2); }, nullptr, FileError::Corrupted, Corrupted,
     CorruptedCn},
};

class BrokenFileTest : public ParamFilesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFileTest, ShowsOneMessageAndChangesNothing) {
    const auto& c = GetParam();
    FillPattern(store_, 5);
    LineBuffer plain = PlainFileLines(FileKind::Param, store_.DeviceMirror());
    if (c.editPlain) {
        c.editPlain(plain);
    }
    std::string bytes = Scramble(plain);
    if (c.editBytes) {
        c.editBytes(bytes);
    }
    WriteBytes(folders_.KxModeDir / "broken.Nddt", bytes);

    FillPattern(store_, 99);
    const MirrorTable before = store_.DeviceMirror();
    const auto r = Files().LoadParamFile(FileKind::Param, "broken", buffer_);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_EQ(ui_.English, std::vector<std::string>{c.english});
    EXPECT_EQ(ui_.Chinese, std::vector<std::string>{c.chinese});
    EXPECT_TRUE(ui_.Steps.empty());
    EXPECT_EQ(store_.DeviceMirror(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest, ::testing::ValuesIn(BrokenCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

class BadNameTest : public ParamFilesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadNameTest, IsRefusedForSaveLoadAndDelete) {
    const std::string& name = GetParam();
    // A file a path-like name could reach, one level up.
    WriteBytes(root_ / "Mode" / "x.Nddt", "keep");
    auto files = Files();
    EXPECT_EQ(files.SaveParamFile(FileKind::Param, name, buffer_).Error, FileError::BadName);
    EXPECT_EQ(files.LoadParamFile(FileKind::Param, name, buffer_).Error, FileError::BadName);
    EXPECT_EQ(files.DeleteParamFile(FileKind::Param, name).Error, FileError::BadName);
    ASSERT_EQ(ui_.English.size(), 3u);
    EXPECT_NE(ui_.English[0].find("Invalid file name"), std::string::npos);
    EXPECT_TRUE(ui_.Steps.empty());
    EXPECT_EQ(ReadBytes(root_ / "Mode" / "x.Nddt"), "keep");
    EXPECT_TRUE(fs::is_empty(folders_.KxModeDir));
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

TEST_F(ParamFilesTest, DeleteRemovesOnlyThatFile) {
    WriteBytes(folders_.HintModeDir / "a.EQdt", "x");
    WriteBytes(folders_.HintModeDir / "b.EQdt", "x");
    EXPECT_TRUE(Files().DeleteParamFile(FileKind::Eq, "a").Ok());
    EXPECT_FALSE(fs::exists(folders_.HintModeDir / "a.EQdt"));
    EXPECT_TRUE(fs::exists(folders_.HintModeDir / "b.EQdt"));
    EXPECT_EQ(Files().DeleteParamFile(FileKind::Eq, "a").Error, FileError::NotFound);
    EXPECT_TRUE(ui_.English.empty());
}

} // namespace
} // namespace dq5
