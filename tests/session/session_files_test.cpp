// Tests of saving, checking and loading parameter and EQ files through the session.
#include "sonavel/files/file_messages.h"
#include "sonavel/files/param_files.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "tests/common/mirror_pattern.h"
#include "tests/common/session_access.h"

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

std::string ReadBytes(const fs::path& p) {
    // The file is read in binary so the CRLF line ends stay as they are on disk.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    // trunc makes the new bytes replace the whole old file.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Scramble(const LineBuffer& plain) {
    // Builds the on-disk form the loader reads: each plain line passed through ScrambleLine and
    // ended with CRLF.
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
            // The sweep runs up to SlotRoom, so cells past a module's SlotCount must keep their
            // before value.
            const bool inFile = m >= firstModule && m <= lastModule && s <= SlotCount[mi];
            // Only the device mirror is compared.
            ASSERT_EQ(store.DeviceMirror()[mi][si], (inFile ? saved : before)[mi][si])
                << "module " << m << " slot " << s;
        }
    }
}

// The fixture is also the session's observer: it records every message id and, for each Loaded
// change, the module of its last address.
class SessionFilesTest : public ::testing::Test, public SessionObserver {
protected:
    void SetUp() override {
        session_.AddObserver(*this);
        // The seed and test name in the folder name keep separate runs and tests from sharing a
        // folder; it is wiped before and after each test.
        root_ = fs::temp_directory_path() /
                ("dq5_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "Mode" / "KxMode");
        fs::create_directories(root_ / "Mode" / "HintMode");
        folders_ = {root_ / "Mode" / "KxMode", root_ / "Mode" / "HintMode"};
    }
    void TearDown() override {
        session_.RemoveObserver(*this);
        fs::remove_all(root_);
    }

    void ShowMessage(const SessionMessage& m) override { messages_.push_back(m.Id); }
    // A loaded file announces its modules (its last one here) before it is written.
    void ValuesChanged(const ValuesChange& c) override {
        if (c.Cause == ChangeCause::Loaded) {
            // Only Loaded changes are recorded, so an empty loaded_ means the load never reached
            // the write.
            loaded_.push_back(ModuleOf(c.Last));
        }
    }

    FileResult Save(FileKind kind, std::string_view name) {
        // buffer_ is cleared so it holds only this call's lines. The path optional is
        // dereferenced, so every name used must give a path.
        buffer_.clear();
        return session_.SaveFile(kind, *ParamFilePath(kind, folders_, name), buffer_);
    }
    FileResult Load(FileKind kind, std::string_view name) {
        buffer_.clear();
        return session_.LoadFile(kind, *ParamFilePath(kind, folders_, name), buffer_);
    }
    // Returns the mutable store for filling; the tests read through session_.Store().
    ParameterStore& Store() { return SessionTestAccess::Store(session_); }

    fs::path root_;
    FileFolders folders_;
    EditorSession session_;
    std::vector<MessageId> messages_;
    std::vector<int> loaded_;
    LineBuffer buffer_;
};

TEST_F(SessionFilesTest, ParameterFileRoundTripLoadsModules0To21AndStartsStep6) {
    FillPattern(Store(), 1);
    const MirrorTable saved = session_.Store().DeviceMirror();
    ASSERT_TRUE(Save(FileKind::Param, "Hall 1").Ok());
    // After a save, buffer_ holds the lines as written, so joining them with CRLF must reproduce
    // the file exactly.
    ASSERT_EQ(buffer_.size(), 1640u);
    std::string joined;
    for (const auto& l : buffer_) {
        joined += l + "\r\n";
    }
    EXPECT_EQ(ReadBytes(folders_.KxModeDir / "Hall 1.Nddt"), joined);

    // A different pattern before loading makes a load that writes nothing show up as a mismatch.
    FillPattern(Store(), 77);
    const MirrorTable before = session_.Store().DeviceMirror();
    ASSERT_TRUE(Load(FileKind::Param, "Hall 1").Ok());
    ExpectLoaded(session_.Store(), saved, before, 0, 21);
    EXPECT_EQ(loaded_, std::vector<int>{21});
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(buffer_.size(), 1640u);
    // After a load, buffer_ holds the plain lines. The count line's number equals its own index: 2
    // header lines plus 1636 parameter lines put it at 1638.
    EXPECT_EQ(buffer_[1638], "Intoal: 1638");
}

TEST_F(SessionFilesTest, EqFileRoundTripLoadsModules22To24AndStartsStep8) {
    FillPattern(Store(), 2);
    const MirrorTable saved = session_.Store().DeviceMirror();
    ASSERT_TRUE(Save(FileKind::Eq, "Vocal").Ok());
    // 85 lines are 2 headers, 81 parameter lines, the count and the checksum.
    EXPECT_EQ(buffer_.size(), 85u);
    EXPECT_TRUE(fs::exists(folders_.HintModeDir / "Vocal.EQdt"));

    FillPattern(Store(), 55);
    const MirrorTable before = session_.Store().DeviceMirror();
    ASSERT_TRUE(Load(FileKind::Eq, "Vocal").Ok());
    ExpectLoaded(session_.Store(), saved, before, 22, 24);
    EXPECT_EQ(loaded_, std::vector<int>{24});
}

TEST_F(SessionFilesTest, SaveReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    WriteBytes(folders_.KxModeDir / "A.Nddt", "old");
    FillPattern(Store(), 3);
    ASSERT_TRUE(Save(FileKind::Param, "A").Ok());
    EXPECT_NE(ReadBytes(folders_.KxModeDir / "A.Nddt"), "old");
    // Exactly one entry in the folder means the old file was replaced in place and no temporary
    // file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(folders_.KxModeDir), fs::directory_iterator()),
              1);
}

TEST_F(SessionFilesTest, SaveIntoAMissingFolderReportsFailure) {
    // Removing the EQ folder makes the write fail with ENOENT. The result names the path, and one
    // FileSaveFailed message is shown.
    fs::remove_all(folders_.HintModeDir);
    const auto r = Save(FileKind::Eq, "X");
    EXPECT_EQ(r.Error, FileError::WriteFailed);
    EXPECT_EQ(r.SystemError, ENOENT);
    EXPECT_EQ(r.Path, folders_.HintModeDir / "X.EQdt");
    EXPECT_EQ(messages_, std::vector<MessageId>{MessageId::FileSaveFailed});
}

TEST_F(SessionFilesTest, MissingFileSaysFileNotFind) {
    const auto r = Load(FileKind::Param, "nothing");
    EXPECT_EQ(r.Error, FileError::NotFound);
    EXPECT_EQ(r.SystemError, ENOENT);
    EXPECT_EQ(r.Path, folders_.KxModeDir / "nothing.Nddt");
    EXPECT_EQ(messages_, std::vector<MessageId>{MessageId::FileNotFound});
    EXPECT_TRUE(loaded_.empty());
}

TEST_F(SessionFilesTest, EqFileRenamedToNddtFailsTheHeaderCheck) {
    // An EQ file moved under the parameter name must be refused by its header, leaving the store
    // unchanged and sending no Loaded change.
    ASSERT_TRUE(Save(FileKind::Eq, "Vocal").Ok());
    fs::rename(folders_.HintModeDir / "Vocal.EQdt", folders_.KxModeDir / "Vocal.Nddt");
    FillPattern(Store(), 9);
    const MirrorTable before = session_.Store().DeviceMirror();
    const auto r = Load(FileKind::Param, "Vocal");
    EXPECT_EQ(r.Error, FileError::FormatError);
    EXPECT_EQ(messages_, std::vector<MessageId>{MessageId::FileFormatError});
    EXPECT_EQ(session_.Store().DeviceMirror(), before);
    EXPECT_TRUE(loaded_.empty());
}

TEST_F(SessionFilesTest, AnOddHexDigitIsDroppedWithoutError) {
    FillPattern(Store(), 4);
    const MirrorTable saved = session_.Store().DeviceMirror();
    LineBuffer scrambled;
    std::string bytes =
        EncodeParamFile(FileKind::Param, session_.Store().DeviceMirror(), scrambled);
    // One extra digit at the end of line 2.
    const auto lineEnd = bytes.find("\r\n", bytes.find("\r\n", bytes.find("\r\n") + 2) + 2);
    bytes.insert(lineEnd, "A");
    WriteBytes(folders_.KxModeDir / "odd.Nddt", bytes);
    // Clearing makes before differ from saved, so only a real load can pass ExpectLoaded.
    Store().Clear();
    const MirrorTable before = session_.Store().DeviceMirror();
    ASSERT_TRUE(Load(FileKind::Param, "odd").Ok());
    ExpectLoaded(session_.Store(), saved, before, 0, 21);
    EXPECT_EQ(loaded_, std::vector<int>{21});
}

TEST_F(SessionFilesTest, LinesOutsideTheKindOrSlotRangeCountButAreNotWritten) {
    // Hand-made EQ file: one line for module 22, one for module 3, one for slot 200.
    const int mask = EqHeaderMask;
    const int values[] = {11, 22, 33};
    const int addrs[] = {MakeAddr(22, 4), MakeAddr(3, 1), MakeAddr(23, 200)};
    // The two headers follow MadeFile below. Each data line XORs address and value with its own
    // line index, 2 to 4.
    LineBuffer plain{"R7EQ " + std::to_string(0xC0 ^ mask), "Dorsa " + std::to_string(1 ^ mask)};
    for (int i = 0; i < 3; ++i) {
        const int d = 2 + i;
        plain.push_back(std::to_string(addrs[i] ^ d) + " " + std::to_string(values[i] ^ d));
    }
    // 5 is the count line's own index. The checksum covers all three values, including those on
    // lines that will be skipped.
    plain.push_back("Intoal: 5");
    plain.push_back("CCCCK: " + std::to_string(FileChecksum(11 + 22 + 33)));
    WriteBytes(folders_.HintModeDir / "few.EQdt", Scramble(plain));

    ASSERT_TRUE(Load(FileKind::Eq, "few").Ok());
    // Only the module 22 line is written. The module 3 line is outside the EQ kind and slot 200 is
    // outside the store, yet both still count toward the count and the checksum.
    EXPECT_EQ(session_.Store().DeviceValue(MakeAddr(22, 4)), 11);
    EXPECT_EQ(session_.Store().DeviceValue(MakeAddr(3, 1)), 0);
    EXPECT_EQ(buffer_, plain);
}

// A hand-made file of the kind with one parameter line per (address, value),
// its count and checksum right.
LineBuffer MadeFile(FileKind kind, const std::vector<std::pair<int, int>>& lines) {
    // Builds a valid file of either kind by the same rules as the hand-made EQ file above.
    const int mask = FileHeaderMask(kind);
    LineBuffer plain{(kind == FileKind::Param ? "R7 " : "R7EQ ") + std::to_string(0xC0 ^ mask),
                     "Dorsa " + std::to_string(1 ^ mask)};
    std::int32_t sum = 0;
    int d = 2;
    // d is both the XOR key and the line index. After the loop it is the count line's index; with
    // two data lines, d = 4.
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
TEST_F(SessionFilesTest, ValuesOutsideSixteenBitsRefuseTheFile) {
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
        // The loop shares one fixture, so recorded messages, loaded modules and the store are
        // reset for each case.
        messages_.clear();
        loaded_.clear();
        Store().Clear();
        // The first data line is always valid, so the bad value sits on line index 3, which r.Line
        // must report.
        const LineBuffer plain = MadeFile(c.Kind, {{MakeAddr(24, 1), 7}, {c.Address, c.Value}});
        const std::string name = "range";
        WriteBytes((c.Kind == FileKind::Param ? folders_.KxModeDir : folders_.HintModeDir) /
                       (name + std::string(FileExtension(c.Kind))),
                   Scramble(plain));
        const MirrorTable before = session_.Store().DeviceMirror();
        const auto r = Load(c.Kind, name);
        if (c.Loads) {
            EXPECT_TRUE(r.Ok());
            EXPECT_EQ(loaded_.size(), 1u);
            continue;
        }
        EXPECT_EQ(r.Error, FileError::ValueRange);
        EXPECT_EQ(r.Line, 3);
        EXPECT_EQ(messages_, std::vector<MessageId>{MessageId::FileFormatError});
        EXPECT_TRUE(loaded_.empty());
        EXPECT_EQ(session_.Store().DeviceMirror(), before);
    }
}

TEST_F(SessionFilesTest, AFolderInPlaceOfTheFileIsNamed) {
    // A folder bearing the file's name gives IsDirectory for both load and save, and the folder
    // survives. Each failure shows one message.
    fs::create_directories(folders_.KxModeDir / "dir.Nddt");
    const auto load = Load(FileKind::Param, "dir");
    EXPECT_EQ(load.Error, FileError::IsDirectory);
    EXPECT_EQ(load.Path, folders_.KxModeDir / "dir.Nddt");
    const auto save = Save(FileKind::Param, "dir");
    EXPECT_EQ(save.Error, FileError::IsDirectory);
    EXPECT_TRUE(fs::is_directory(folders_.KxModeDir / "dir.Nddt"));
    EXPECT_EQ(messages_.size(), 2u);
}

// Reading stops at a size no file of either kind reaches: an endless device is
// refused as not being a file of the kind, and nothing changes.
TEST_F(SessionFilesTest, AnEndlessFileIsRefusedUnread) {
    // The link points at /dev/zero, an endless source of zero bytes.
    fs::create_symlink("/dev/zero", folders_.KxModeDir / "endless.Nddt");
    const auto before = session_.Store().DeviceMirror();
    const auto load = Load(FileKind::Param, "endless");
    EXPECT_EQ(load.Error, FileError::FormatError);
    EXPECT_EQ(session_.Store().DeviceMirror(), before);
}

// A saved parameter file, broken in one way, must be refused as a whole.
struct BrokenCase {
    const char* name;
    // Plain edits change the content before scrambling; byte edits damage the scrambled form
    // itself.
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
    // Adds one to the number after the last blank, so "Intoal: 1638" becomes "Intoal: 1639". With
    // no blank, npos + 1 wraps to 0 and the whole line is read as the number.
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

class BrokenFileTest : public SessionFilesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFileTest, ShowsOneMessageAndChangesNothing) {
    const auto& c = GetParam();
    FillPattern(Store(), 5);
    // PlainFileLines gives the unscrambled lines, so the edit can target a line by its index.
    LineBuffer plain = PlainFileLines(FileKind::Param, session_.Store().DeviceMirror());
    if (c.editPlain) {
        c.editPlain(plain);
    }
    std::string bytes = Scramble(plain);
    if (c.editBytes) {
        c.editBytes(bytes);
    }
    WriteBytes(folders_.KxModeDir / "broken.Nddt", bytes);

    // A different pattern before loading makes any partial write visible in the comparison below.
    FillPattern(Store(), 99);
    const MirrorTable before = session_.Store().DeviceMirror();
    const auto r = Load(FileKind::Param, "broken");
    EXPECT_EQ(r.Error, c.error);
    // One message, worded as the case says in both languages.
    EXPECT_EQ(messages_.size(), 1u);
    // FileMessage gives the wording for an error in both languages.
    EXPECT_EQ(FileMessage(r.Error).English, c.english);
    EXPECT_EQ(FileMessage(r.Error).Chinese, c.chinese);
    EXPECT_TRUE(loaded_.empty());
    EXPECT_EQ(session_.Store().DeviceMirror(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest, ::testing::ValuesIn(BrokenCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace dq5
