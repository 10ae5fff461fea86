// The simulated processor's logic, request bytes in and reply bytes out.

#include "tools/dq5sim/processor.h"

#include "sonavel/link/frame.h"
#include "sonavel/model/tables.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace dq5::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a short value frame and copies it into a vector for comparison.
Bytes Short(int mode, int module, int slot, int value) {
    const auto f = BuildShortFrame(mode, MakeAddr(module, slot), value);
    return {f.begin(), f.end()};
}

// value() unwraps the build result, so these helpers only suit data small enough to build.
Bytes Packet(int mode, int module, int slot, const Bytes& data) {
    return BuildPacket(mode, MakeAddr(module, slot), data).value();
}

Bytes Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// Each value becomes two bytes, low byte first; for example, 30024 = 0x7548 gives 48 75.
Bytes Values(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

// Pads with zeros to one HID unit; this matches how the processor pads HID replies.
Bytes Hid(Bytes b) {
    b.resize(HidUnitSize, 0);
    return b;
}

// Two-byte acknowledgement. In these tests 0xBB answers a taken write, 0xAA a damaged request and
// 0xCC a refused one.
Bytes Ack(std::uint8_t code) {
    return {AckHead, code};
}

// A state with a recognisable value in every cell: module * 1000 + slot.
SimState NumberedState() {
    SimState s = DefaultState();
    for (int m = 0; m < ModuleCount; ++m) {
        for (int slot = 0; slot < SlotRoom; ++slot) {
            // Module 30, slot 24 holds 30024, which is the value the DeviceNumber case expects
            // back.
            s.SetValue(m, slot, static_cast<std::uint16_t>(m * 1000 + slot));
        }
    }
    // Presets copy the numbered values, so a preset read or recall also yields recognisable
    // numbers.
    s.FillPresetsFromCurrent();
    return s;
}

// The expected payload for a read of count slots from first; for example, (3, 25, 2) gives 3025
// and 3026, each as two bytes.
Bytes ModuleValues(int module, int first, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const auto v = Values({module * 1000 + first + i});
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

// Keeps only the bytes, so delays and fault flags do not enter the comparison.
std::vector<Bytes> ReplyBytes(const Handled& h) {
    std::vector<Bytes> out;
    for (const auto& u : h.Replies) {
        out.push_back(u.Bytes);
    }
    return out;
}

struct ReadCase {
    const char* Name;
    Transport T;
    Bytes Request;
    std::vector<Bytes> Replies;
};

// gtest calls this to show the case name instead of dumping the structure's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name;
}

class ReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, AnswersAsTheEditorExpects) {
    const ReadCase& c = GetParam();
    Processor p(NumberedState());
    // HID requests and the expected replies are padded to whole units, because the processor's HID
    // output always has that size.
    const Handled h = p.Handle(c.T, c.T == Transport::Hid ? Hid(c.Request) : c.Request);
    std::vector<Bytes> want = c.Replies;
    if (c.T == Transport::Hid) {
        for (auto& w : want) {
            w = Hid(w);
        }
    }
    EXPECT_EQ(ReplyBytes(h), want);
}

// The model text comes first, then three bytes; ModelOptionChangesIdentity shows the text follows
// SimState::Model.
const Bytes Identity = [] {
    Bytes b = Text("QOR-DQ5");
    b.insert(b.end(), {0x01, 0x02, 0x00});
    return b;
}();

Bytes StatusPayload() {
    Bytes b(12, 0);
    b[10] = static_cast<std::uint8_t>(3); // module 0 slot 3 holds 3 in the numbered state
    return b;
}

// Names are padded with spaces to 20 bytes.
Bytes Name(const std::string& n) {
    Bytes b = Text(n);
    b.resize(20, ' ');
    return b;
}

// A short read at 30/16 picks what to read with its value. The low byte is the module; module 48
// gives the status and 40 is refused. Serial and TCP return all of a module's slots in one frame.
// HID returns 25 slots from the start slot given in the high byte: 3 + 256 × 100 yields slots 100
// to 114, only 15 values. The last case claims 0x60 = 96 data bytes, more than one report can
// carry, so it is answered with 0xAA.
INSTANTIATE_TEST_SUITE_P(
    Reads, ReadTest,
    ::testing::
        Values(
            ReadCase{"Identity",
                     Transport::Tcp,
                     Short(ReadMode, 30, 22, 0),
                     {Packet(ReadMode, 30, 22, Identity)}},
            ReadCase{"StatusPollCarriesPitch",
                     Transport::Serial,
                     Short(ReadMode, 30, 16, 48),
                     {Packet(ReadMode, 48, 0, StatusPayload())}},
            ReadCase{"WholeModuleOverSerial",
                     Transport::Serial,
                     Short(ReadMode, 30, 16, 3),
                     {Packet(ReadMode, 3, 0, ModuleValues(3, 0, SlotCount[3]))}},
            ReadCase{"WholeModuleOverTcp",
                     Transport::Tcp,
                     Short(ReadMode, 30, 16, 30),
                     {Packet(ReadMode, 30, 0, ModuleValues(30, 0, SlotCount[30]))}},
            ReadCase{"HidBlockOf25",
                     Transport::Hid,
                     Short(ReadMode, 30, 16, 3 + 256 * 25),
                     {Packet(ReadMode, 3, 25, ModuleValues(3, 25, 25))}},
            ReadCase{"HidLastBlockIsShorter",
                     Transport::Hid,
                     Short(ReadMode, 30, 16, 3 + 256 * 100),
                     {Packet(ReadMode, 3, 100, ModuleValues(3, 100, 15))}},
            ReadCase{"EmptyModule",
                     Transport::Hid,
                     Short(ReadMode, 30, 16, 27),
                     {Packet(ReadMode, 27, 0, {})}},
            ReadCase{"NameOfListA",
                     Transport::Tcp,
                     Packet(ReadMode, 30, 0, {2, 0}),
                     {Packet(ReadMode, 30, 0, Name("Rock"))}},
            ReadCase{"NameOfListB",
                     Transport::Hid,
                     Packet(ReadMode, 30, 32, {15, 0}),
                     {Packet(ReadMode, 30, 32, Name("User 8"))}},
            ReadCase{
                "Passwords",
                Transport::Serial,
                Packet(ReadMode, 30, 5, {}),
                {Packet(ReadMode, 30, 5, Text("1234")), Packet(ReadMode, 30, 7, Text("123456"))}},
            ReadCase{"DeviceNumber",
                     Transport::Tcp,
                     Packet(ReadMode, 30, 24, {}),
                     {Packet(ReadMode, 30, 24, Values({30024})),
                      Packet(ReadMode, 30, 64, {0x12, 0x34, 0x56, 0x78})}},
            ReadCase{"OtherSystemValue",
                     Transport::Tcp,
                     Packet(ReadMode, 30, 20, {}),
                     {Packet(ReadMode, 30, 20, Values({30020}))}},
            ReadCase{"UnknownModule", Transport::Tcp, Short(ReadMode, 30, 16, 40), {Ack(0xCC)}},
            ReadCase{
                "BadChecksum",
                Transport::Serial,
                [] {
                    Bytes b = Short(ReadMode, 30, 22, 0);
                    // Flipping the low bit of the checksum byte leaves the rest of the frame
                    // intact, so only the checksum fails.
                    b.back() ^= 1;
                    return b;
                }(),
                {Ack(0xAA)}},
            ReadCase{"HidLengthBeyondReport",
                     Transport::Hid,
                     Bytes{0xF5, 0xC0, 0x60, 0xB0},
                     {Ack(0xAA)}}),
    [](const auto& param) { return std::string(param.param.Name); });

// Password reads answer with two frames: the second waits SecondFrameDelayMs, and both carry the
// Secret flag.
TEST(Processor, SecondFrameOfAPairFollowsAfterAGap) {
    Processor p(DefaultState());
    const Handled h = p.Handle(Transport::Tcp, Packet(ReadMode, 30, 5, {}));
    ASSERT_EQ(h.Replies.size(), 2u);
    EXPECT_EQ(h.Replies[0].DelayMs, 0);
    EXPECT_EQ(h.Replies[1].DelayMs, SecondFrameDelayMs);
    // Passwords never reach the log.
    EXPECT_TRUE(h.Replies[0].Secret);
    EXPECT_TRUE(h.Replies[1].Secret);
}

TEST(Processor, ModelOptionChangesIdentity) {
    SimState s = DefaultState();
    s.Model = "QOR-DQ4";
    Processor p(s);
    const Handled h = p.Handle(Transport::Tcp, Short(ReadMode, 30, 22, 0));
    Bytes want = Text("QOR-DQ4");
    want.insert(want.end(), {0x01, 0x02, 0x00});
    EXPECT_EQ(ReplyBytes(h), std::vector<Bytes>{Packet(ReadMode, 30, 22, want)});
}

// Writes: each is stored and acknowledged.
class WriteTest : public ::testing::Test {
protected:
    // Each write must yield exactly one unit. An empty vector stands in when there is none, so the
    // test can continue after the failed expectation.
    Bytes Send(const Bytes& request, Transport t = Transport::Tcp) {
        const Handled h = p.Handle(t, request);
        EXPECT_EQ(h.Replies.size(), 1u);
        return h.Replies.empty() ? Bytes{} : h.Replies[0].Bytes;
    }
    // gtest builds a new fixture for each test, so every write test starts from the defaults.
    Processor p{DefaultState()};
};

TEST_F(WriteTest, ValueWriteIsStored) {
    EXPECT_EQ(Send(Short(WriteMode, 8, 40, 0xBEEF)), Ack(0xBB));
    EXPECT_EQ(p.State().Value(8, 40), 0xBEEF);
    EXPECT_EQ(Send(Short(WriteMode, 30, 20, 2), Transport::Hid), Hid(Ack(0xBB)));
    EXPECT_EQ(p.State().Value(30, 20), 2);
}

// A block write to 30/15 carries the module, the start slot and then the values.
TEST_F(WriteTest, BlockWriteStoresRunOfValues) {
    Bytes data{5, 163};
    const Bytes v = Values({11, 22, 33}); // the third runs past slot 164 and is dropped
    data.insert(data.end(), v.begin(), v.end());
    EXPECT_EQ(Send(Packet(WriteMode, 30, 15, data)), Ack(0xBB));
    EXPECT_EQ(p.State().Value(5, 163), 11);
    EXPECT_EQ(p.State().Value(5, 164), 22);
    // Module 31 is refused with 0xCC.
    EXPECT_EQ(Send(Packet(WriteMode, 30, 15, {31, 0, 1, 0})), Ack(0xCC));
}

// Writing a name to 30/1 stores the current values under that index of list A. Writing the index
// to 30/2 recalls them, and a read at 30/0 with the index returns the name.
TEST_F(WriteTest, StoreAndRecallListA) {
    p.State().SetValue(3, 7, 777);
    p.State().SetValue(30, 34, 4);
    // The string is concatenated from pieces because the zero byte would end a plain C string
    // literal.
    Bytes store = StrDataBytes(PresetNameAddrA, std::string("\x05") + '\0' + "Party");
    EXPECT_EQ(Send(Packet(WriteMode, 30, 1, store)), Ack(0xBB));
    EXPECT_EQ(p.State().PresetNamesA[5], "Party");

    p.State().SetValue(3, 7, 1);
    p.State().SetValue(30, 34, 9);
    EXPECT_EQ(Send(Short(WriteMode, 30, 2, 5)), Ack(0xBB));
    EXPECT_EQ(p.State().Value(3, 7), 777);
    EXPECT_EQ(p.State().Value(30, 2), 5);
    EXPECT_EQ(p.State().Value(30, 34), 9) << "list B selection is not part of a mode";

    const Handled h = p.Handle(Transport::Tcp, Packet(ReadMode, 30, 0, {5, 0}));
    EXPECT_EQ(ReplyBytes(h), std::vector<Bytes>{Packet(ReadMode, 30, 0, Name("Party"))});
}

// A store at 30/33 takes the index, a zero byte and then the name. A recall at 30/34 brings back
// modules 22 to 24 only, so module 21 keeps 55.
TEST_F(WriteTest, ListBHoldsOnlyModules22To24) {
    p.State().SetValue(22, 1, 100);
    p.State().SetValue(24, 25, 200);
    EXPECT_EQ(Send(Packet(WriteMode, 30, 33, {2, 0, 'V', 'o', 'x'})), Ack(0xBB));
    EXPECT_EQ(p.State().PresetNamesB[2], "Vox");
    p.State().SetValue(22, 1, 0);
    p.State().SetValue(24, 25, 0);
    p.State().SetValue(21, 1, 55);
    EXPECT_EQ(Send(Short(WriteMode, 30, 34, 2)), Ack(0xBB));
    EXPECT_EQ(p.State().Value(22, 1), 100);
    EXPECT_EQ(p.State().Value(24, 25), 200);
    EXPECT_EQ(p.State().Value(21, 1), 55);
    EXPECT_EQ(p.State().Value(30, 34), 2);
}

// A short write of an index stores the values but leaves the default name. PresetSetsB is indexed
// by module minus 22, so [6][1][2] is module 23, slot 2.
TEST_F(WriteTest, StoreWithoutNameKeepsTheName) {
    p.State().SetValue(23, 2, 42);
    EXPECT_EQ(Send(Short(WriteMode, 30, 33, 6)), Ack(0xBB));
    EXPECT_EQ(p.State().PresetNamesB[6], "Loudness");
    EXPECT_EQ(p.State().PresetSetsB[6][1][2], 42);
}

// An equaliser reset command: 1 written at 26/EqResetSlot[m] puts module m's bands
// back as the editor's own reset does; of a scene pair, the module of the scene.
struct ResetCase {
    const char* Name;
    int Scene; // 0/86
    int ResetSlot;
    int Expected;  // module reset
    int Untouched; // a module that keeps its bands
};

class EqResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(EqResetTest, ResetsTheModuleOfTheCommand) {
    const ResetCase& c = GetParam();
    Processor p{DefaultState()};
    // Both modules are raised first, so the test can tell a real reset from bands that were
    // already at their defaults.
    for (int m : {c.Expected, c.Untouched}) {
        for (int b = 0; b < EqBands[static_cast<std::size_t>(m)]; ++b) {
            p.State().SetValue(m, EqSlot(m, b, 2), 170); // +10 dB everywhere
            p.State().SetValue(m, EqSlot(m, b, 0), 3);
        }
    }
    // The cases show that scene values 0 and 7 select the first module of a pair and 1 selects the
    // second.
    p.State().SetValue(0, 86, static_cast<std::uint16_t>(c.Scene));
    const Handled h = p.Handle(Transport::Tcp, Short(WriteMode, 26, c.ResetSlot, 1));
    ASSERT_EQ(ReplyBytes(h), std::vector<Bytes>{Ack(0xBB)});
    // The logged request names the command and the module it reset.
    EXPECT_EQ(h.Request.value("request").toString().toStdString(), "eq_reset");
    EXPECT_EQ(h.Request.value("reset_module").toInt(), c.Expected);
    for (int b = 0; b < EqBands[static_cast<std::size_t>(c.Expected)]; ++b) {
        // Each band has five fields, and every one of them must return to EqBandDefault.
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(p.State().Value(c.Expected, EqSlot(c.Expected, b, k)),
                      EqBandDefault(c.Expected, b, k))
                << "band " << b << " k " << k;
        }
    }
    EXPECT_EQ(p.State().Value(c.Untouched, EqSlot(c.Untouched, 0, 2)), 170);
}

// Command slots do not map to modules one to one. Slot 9 resets module 10 or 11 depending on the
// scene, slot 13 in the dance scene resets 19, slot 18 resets 21 and slot 17 resets 24.
INSTANTIATE_TEST_SUITE_P(Commands, EqResetTest,
                         ::testing::Values(ResetCase{"Music", 0, 0, 0, 1},
                                           ResetCase{"DynamicEq", 0, 2, 2, 0},
                                           ResetCase{"Microphone2", 0, 4, 4, 3},
                                           ResetCase{"MainRightSing", 0, 9, 10, 11},
                                           ResetCase{"MainRightDance", 1, 9, 11, 10},
                                           ResetCase{"SubwooferDance", 1, 13, 19, 18},
                                           ResetCase{"OddSceneValueCountsAsSing", 7, 8, 8, 9},
                                           ResetCase{"Aux", 0, 18, 21, 0},
                                           ResetCase{"HintMic2", 0, 17, 24, 22}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(WriteTest, OnlyAOneAtACommandSlotResets) {
    p.State().SetValue(3, EqSlot(3, 4, 2), 170);
    // A value other than 1 is stored and acknowledged, but no reset runs.
    EXPECT_EQ(Send(Short(WriteMode, 26, 3, 0)), Ack(0xBB));
    EXPECT_EQ(p.State().Value(3, EqSlot(3, 4, 2)), 170);
    // A whole-module write (a loaded file) stores module 26 but runs no command:
    // it follows the bands it would otherwise wipe.
    Bytes block{26, 0};
    const Bytes ones = Values({1, 1, 1, 1, 1});
    block.insert(block.end(), ones.begin(), ones.end());
    EXPECT_EQ(Send(Packet(WriteMode, 30, 15, block)), Ack(0xBB));
    EXPECT_EQ(p.State().Value(26, 3), 1);
    EXPECT_EQ(p.State().Value(3, EqSlot(3, 4, 2)), 170);
    // Slots without a module do nothing but store.
    EXPECT_EQ(Send(Short(WriteMode, 26, 25, 1)), Ack(0xBB));
}

// Index 16 is refused, both for a recall and for a named store; the name read of index 15 shows
// that 15 is accepted.
TEST_F(WriteTest, PresetIndexOutOfRangeIsRefused) {
    EXPECT_EQ(Send(Short(WriteMode, 30, 2, 16)), Ack(0xCC));
    EXPECT_EQ(Send(Packet(WriteMode, 30, 1, {16, 0, 'x'})), Ack(0xCC));
}

// A password write is flagged secret, and its logged request leaves out the data.
TEST_F(WriteTest, PasswordsAreSetAndReadBackButNotLogged) {
    const Handled set = p.Handle(Transport::Tcp, Packet(WriteMode, 30, 5, Text("9876")));
    EXPECT_TRUE(set.RequestSecret);
    EXPECT_FALSE(set.Request.contains("data"));
    EXPECT_EQ(Send(Packet(WriteMode, 30, 7, Text("654321"))), Ack(0xBB));
    const Handled h = p.Handle(Transport::Tcp, Packet(ReadMode, 30, 5, {}));
    EXPECT_EQ(ReplyBytes(h), (std::vector<Bytes>{Packet(ReadMode, 30, 5, Text("9876")),
                                                 Packet(ReadMode, 30, 7, Text("654321"))}));
}

TEST_F(WriteTest, EchoAndLeavingNoticeAreAcknowledged) {
    EXPECT_EQ(Send(Packet(WriteMode, 30, 23, Identity)), Ack(0xBB));
    // The leaving notice is acknowledged but not stored: the slot stays at 0.
    EXPECT_EQ(Send(Short(WriteMode, 30, 48, 170)), Ack(0xBB));
    EXPECT_EQ(p.State().Value(30, 48), 0);
}

// Update protocol over HID.
Bytes UpdateCommand(const std::string& name, int total = -1, int index = 0, int sum = 0) {
    // The name comes first, then total, index, size 1024 and sum as two-byte values, low byte
    // first. With total below 0 the parameters are left out.
    Bytes b = Text(name);
    if (total >= 0) {
        const Bytes v = Values({total, index, 1024, sum});
        b.insert(b.end(), v.begin(), v.end());
    }
    return Hid(b);
}

class UpdateTest : public ::testing::Test {
protected:
    Bytes Send(const Bytes& report) {
        const Handled h = p.Handle(Transport::Hid, report);
        EXPECT_EQ(h.Replies.size(), 1u);
        return h.Replies.empty() ? Bytes{} : h.Replies[0].Bytes;
    }
    // Sends packet `index` of `image` (padded copy); returns the check's answer.
    Bytes SendPacket(const Bytes& image, int index, int sumDelta = 0) {
        // Packets needed, rounded up; for example, 1500 bytes give 2.
        const int total = static_cast<int>((image.size() + 1023) / 1024);
        Bytes padded(1024, 0);
        int sum = 0;
        // Copies this packet's slice of the image into zero padding and adds up its bytes; the
        // padding adds nothing to the sum.
        for (std::size_t i = 0; i < 1024 && index * 1024 + i < image.size(); ++i) {
            padded[i] = image[static_cast<std::size_t>(index) * 1024 + i];
            sum += padded[i];
        }
        // sumDelta skews the announced sum, so the check can be made to mismatch.
        sum = (sum + sumDelta) & 0xFFFF;
        EXPECT_EQ(Send(UpdateCommand("KX_HID_UPDATE_SEND_DATA", total, index, sum)), BB);
        // The packet travels as 16 reports of 64 bytes, which makes up the 1024 announced in the
        // command.
        for (int part = 0; part < 16; ++part) {
            EXPECT_EQ(Send(Bytes(padded.begin() + part * 64, padded.begin() + part * 64 + 64)), BB);
        }
        return Send(UpdateCommand("KX_HID_UPDATE_CHECK_DATA", total, index, sum));
    }
    const Bytes BB = Hid(Ack(0xBB));
    const Bytes AA = Hid(Ack(0xAA));
    Faults faults;
    Processor p{DefaultState(), faults};
};

TEST_F(UpdateTest, VersionRequestGetsTextReply) {
    EXPECT_EQ(Send(UpdateCommand("KX_HID_READ_CORE_VERSIONS")),
              Hid(Text("KX_HID_CORE_VERSIONS+V1.2.0+")));
}

TEST_F(UpdateTest, WholeImageIsKeptPaddedToPackets) {
    Bytes image(1500);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    EXPECT_EQ(Send(UpdateCommand("KX_HID_UPDATE_START")), BB);
    EXPECT_EQ(SendPacket(image, 0), BB);
    EXPECT_EQ(SendPacket(image, 1), BB);
    const Handled end = p.Handle(Transport::Hid, UpdateCommand("KX_HID_UPDATE_END"));
    EXPECT_TRUE(end.ImageEnded);
    Bytes want = image;
    // Two packets are kept whole, so the 1500-byte image is stored as 2048 bytes, zero-padded.
    want.resize(2048, 0);
    EXPECT_EQ(p.Image(), want);
    EXPECT_EQ(Send(UpdateCommand("KX_HID_UPDATE_RESET")), BB);
    EXPECT_EQ(Send(UpdateCommand("KX_HID_UPDATE_JUMPAPP")), BB);
}

TEST_F(UpdateTest, WrongSumAsksForRepetition) {
    const Bytes image(1024, 0xFF); // sum 0xFC00
    // A sum that is off by one gets 0xAA, and sending the same packet again with the right sum
    // gets 0xBB.
    EXPECT_EQ(SendPacket(image, 0, 1), AA);
    EXPECT_EQ(SendPacket(image, 0), BB);
}

TEST_F(UpdateTest, DataReportIsRecognisedByPositionNotContent) {
    // Image bytes that look like commands and frames are still data.
    Bytes image = Text("KX_HID_UPDATE_END");
    image.resize(64, 0);
    const Bytes frame = Short(ReadMode, 30, 22, 0);
    image.insert(image.end(), frame.begin(), frame.end());
    image.resize(1024, 0x5A);
    // After a send command, the next 16 reports are taken as data whatever they hold.
    EXPECT_EQ(SendPacket(image, 0), BB);
    EXPECT_EQ(Bytes(p.Image().begin(), p.Image().begin() + 17), Text("KX_HID_UPDATE_END"));
}

TEST_F(UpdateTest, EarlyCheckIsTakenAsData) {
    EXPECT_EQ(Send(UpdateCommand("KX_HID_UPDATE_SEND_DATA", 1, 0, 0)), BB);
    // The check comes too early: it is taken as data 0, and so on.
    EXPECT_EQ(Send(UpdateCommand("KX_HID_UPDATE_CHECK_DATA", 1, 0, 0)), BB);
    const Handled h = p.Handle(Transport::Hid, UpdateCommand("KX_HID_UPDATE_START"));
    EXPECT_EQ(h.Request.value("kind").toString(), "update_data");
}

TEST_F(UpdateTest, UnknownCommandIsRefused) {
    EXPECT_EQ(Send(UpdateCommand("KX_HID_UPDATE_FORMAT")), Hid(Ack(0xCC)));
}

TEST(UpdateFaults, RepeatAtAnswersOneCheckWithAA) {
    Faults f;
    // RepeatAt = 1 makes the first check of packet 1 answer 0xAA; the repeated check of that
    // packet then gets 0xBB.
    f.RepeatAt = 1;
    Processor p(DefaultState(), f);
    auto check = [&p](int index) {
        p.Handle(Transport::Hid, UpdateCommand("KX_HID_UPDATE_SEND_DATA", 3, index, 0));
        for (int i = 0; i < 16; ++i) {
            // Zero-filled reports match the announced sum of 0.
            p.Handle(Transport::Hid, Hid({}));
        }
        return p.Handle(Transport::Hid, UpdateCommand("KX_HID_UPDATE_CHECK_DATA", 3, index, 0))
            .Replies.at(0)
            .Bytes.at(1);
    };
    EXPECT_EQ(check(0), 0xBB);
    EXPECT_EQ(check(1), 0xAA);
    EXPECT_EQ(check(1), 0xBB);
    EXPECT_EQ(check(2), 0xBB);
}

// Faults on the command protocol.
TEST(Faults, DropEveryNthReplyUnit) {
    Faults f;
    f.DropEvery = 3;
    Processor p(DefaultState(), f);
    std::vector<bool> dropped;
    // The password read gives two units, so units 1, 2 | 3, 4 | 5.
    for (const Bytes& req : {Short(ReadMode, 30, 22, 0), Packet(ReadMode, 30, 5, {}),
                             Packet(ReadMode, 30, 24, {}), Short(WriteMode, 0, 0, 1)}) {
        // Dropped units stay in Replies with their flag set. Counting runs across requests, so the
        // third and sixth units are dropped.
        for (const auto& u : p.Handle(Transport::Tcp, req).Replies) {
            dropped.push_back(u.Dropped);
        }
    }
    EXPECT_EQ(dropped, (std::vector<bool>{false, false, true, false, false, true}));
}

TEST(Faults, CorruptEveryNthFrameButNeverAcks) {
    Faults f;
    f.CorruptEvery = 2;
    Processor p(DefaultState(), f);
    // Frames are counted for corruption but acknowledgements are not. The first frame stays good,
    // the ack is untouched, the second frame is damaged, the third is good and the HID status
    // reply, the fourth frame, is damaged.
    auto reply = [&p](const Bytes& req, Transport t = Transport::Serial) {
        return p.Handle(t, t == Transport::Hid ? Hid(req) : req).Replies.at(0).Bytes;
    };
    EXPECT_TRUE(ChecksumOk(reply(Short(ReadMode, 30, 22, 0))));
    EXPECT_EQ(reply(Short(WriteMode, 0, 0, 1)), Ack(0xBB));
    EXPECT_FALSE(ChecksumOk(reply(Short(ReadMode, 30, 22, 0))));
    EXPECT_TRUE(ChecksumOk(reply(Short(ReadMode, 30, 22, 0))));
    const Bytes hid = reply(Short(ReadMode, 30, 16, 48), Transport::Hid);
    // Only the frame's own bytes are checked, not the padding after it in the report.
    EXPECT_FALSE(ChecksumOk(std::span(hid).first(hid[2] + 3u)));
}

TEST(Faults, SilentAfterAndDelay) {
    Faults f;
    f.SilentAfter = 2.0;
    f.DelayMs = 40;
    Processor p(DefaultState(), f);
    const Handled early = p.Handle(Transport::Tcp, Packet(ReadMode, 30, 24, {}), 1.9);
    ASSERT_EQ(early.Replies.size(), 2u);
    // The fault delay replaces the first unit's delay, while the second keeps SecondFrameDelayMs.
    EXPECT_EQ(early.Replies[0].DelayMs, 40);
    EXPECT_EQ(early.Replies[1].DelayMs, SecondFrameDelayMs);
    EXPECT_FALSE(early.Replies[0].Dropped);
    // At exactly SilentAfter, replies are already dropped, so the boundary is inclusive.
    const Handled late = p.Handle(Transport::Tcp, Short(WriteMode, 0, 0, 1), 2.0);
    ASSERT_EQ(late.Replies.size(), 1u);
    EXPECT_TRUE(late.Replies[0].Dropped);
    EXPECT_EQ(p.State().Value(0, 0), 1) << "a silent processor still takes the write";
}

// The stream cutter of serial and TCP.
TEST(FrameCutter, CutsFramesInAnySplitAndSkipsJunk) {
    const Bytes a = Short(ReadMode, 30, 22, 0);
    const Bytes b = Packet(WriteMode, 30, 5, Text("1234"));
    Bytes stream{0x00, 0x11};
    stream.insert(stream.end(), a.begin(), a.end());
    // A three-byte false start that the cutter must give up as junk without losing the frame that
    // follows it.
    stream.insert(stream.end(), {0xF5, 0x00, 0x06}); // a false start
    stream.insert(stream.end(), b.begin(), b.end());
    // Byte-by-byte, 4-byte and whole-stream feeding must all give the same frames and the same
    // junk.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{4}, stream.size()}) {
        FrameCutter cutter;
        std::vector<Bytes> frames;
        Bytes junk;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t n = std::min(chunk, stream.size() - at);
            for (auto& piece : cutter.Feed(std::span(stream).subspan(at, n))) {
                if (piece.Junk) {
                    junk.insert(junk.end(), piece.Bytes.begin(), piece.Bytes.end());
                } else {
                    frames.push_back(piece.Bytes);
                }
            }
        }
        EXPECT_EQ(frames, (std::vector<Bytes>{a, b})) << "chunk " << chunk;
        EXPECT_EQ(junk, (Bytes{0x00, 0x11, 0xF5, 0x00, 0x06})) << "chunk " << chunk;
    }
}

TEST(FrameCutter, StalePartialFrameIsGivenUp) {
    FrameCutter cutter;
    const Bytes a = Short(ReadMode, 30, 22, 0);
    // Five bytes are too few for a frame, so the cutter holds them back and returns nothing.
    EXPECT_TRUE(cutter.Feed(std::span(a).first(5), 0.0).empty());
    // One time unit later, the held bytes are stale: they come out as junk, and the new bytes form
    // the whole frame.
    const auto pieces = cutter.Feed(a, 1.0);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(pieces[0].Junk);
    EXPECT_EQ(pieces[1].Bytes, a);
}

} // namespace
} // namespace dq5::sim
