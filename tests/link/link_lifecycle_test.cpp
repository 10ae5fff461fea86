// Link lifecycle: search order, transfers, repeats and give-up, completion steps.
#include "sonavel/link/link_lifecycle.h"
#include "tests/link/feed_unit.h"
#include "tests/link/link_fakes.h"

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

const HidDeviceInfo Dq5Hid{"hid:0", Dq5VendorId, Dq5ProductId, "DQ5", "", "", 0, 0};

// The status window's transport line.
std::string Com(const TransportLabel& t) {
    switch (t.Which) {
    case TransportLabel::Kind::Usb:
        return "  USB";
    case TransportLabel::Kind::Serial:
        return t.Port;
    case TransportLabel::Kind::Network:
        return "Network";
    default:
        return "";
    }
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        link.Sender().SetTransport(CommType::Hid, &hid);
        link.Sender().SetTransport(CommType::Serial, &serial);
        link.Sender().SetTransport(CommType::Tcp, &tcp);
        link.SetDriver(driver);
    }

    // Units written since the last call, in order, as frames (report id and padding removed).
    std::vector<std::vector<std::uint8_t>> TakeWritten() {
        std::vector<std::vector<std::uint8_t>> out;
        for (auto* t : {&serial, &tcp}) {
            for (auto& w : t->writes) {
                out.push_back(w);
            }
            t->Clear();
        }
        for (auto& r : hid.reports) {
            const std::size_t n = static_cast<std::size_t>(r[3]) + 3;
            out.emplace_back(r.begin() + 1, r.begin() + 1 + static_cast<std::ptrdiff_t>(n));
        }
        hid.Clear();
        return out;
    }

    void Deliver(const std::vector<std::uint8_t>& bytes) {
        if (!bytes.empty()) {
            FeedUnit(link.Parser(), link.Comm(), bytes);
        }
    }

    // Answers everything written so far; returns what was written.
    std::vector<std::string> AnswerAll() {
        std::vector<std::string> seen;
        for (auto& f : TakeWritten()) {
            seen.push_back(Describe(f));
            if (!silent) {
                auto r = Reply(f, link.Comm() == CommType::Hid);
                if (corruptNext && r.size() > 2 && r[0] == FrameHead1) {
                    r.back() ^= 0x5A;
                    corruptNext = false;
                }
                Deliver(r);
            }
        }
        return seen;
    }

    // Identity exchange and the answered search tick.
    void AnswerSearch() {
        link.Timer1Timer();
        AnswerAll(); // identity request -> model -> echo
        AnswerAll(); // echo -> acknowledgement
        link.Timer1Timer();
    }

    // Link start and the answered search.
    void Search() {
        link.LinkBtnClick(true);
        AnswerSearch();
    }

    // Ticks Timer2, answering each request, until the transfer ends; returns the requests.
    std::vector<std::string> RunTransfer(int maxTicks = 2000) {
        std::vector<std::string> requests = AnswerAll();
        for (int i = 0; i < maxTicks && driver.timer2; ++i) {
            link.Timer2Timer();
            auto r = AnswerAll();
            requests.insert(requests.end(), r.begin(), r.end());
        }
        return requests;
    }

    void UseSerial() {
        LinkSettings s;
        s.SerialPorts = {"/dev/pts/9"};
        s.SerialIndex = 0;
        link.Configure(s);
    }

    // Online over the serial port, or over HID by plugging the processor in.
    void GoOnline(bool overHid = false) {
        if (overHid) {
            link.HidCtlDeviceChange({Dq5Hid});
            AnswerSearch();
        } else {
            UseSerial();
            Search();
        }
        RunTransfer();
        ASSERT_TRUE(link.Online());
        TakeWritten();
        checks.clear();
    }

    ParameterStore store;
    ProcessorData data;
    RecordingObserver obs;
    FakeDriver driver;
    LinkLifecycle link{store, data, obs};
    RecordingTransport hid, serial, tcp;
    std::vector<CheckMode>& checks = obs.checks;
    bool silent = false;
    bool corruptNext = false;
};

TEST_F(LifecycleTest, SerialFullReadRequestsEveryStepInOrderAndGoesOnline) {
    UseSerial();
    link.LinkBtnClick(true);
    EXPECT_EQ(link.Comm(), CommType::Serial);
    EXPECT_TRUE(driver.timer1);
    link.Timer1Timer();
    EXPECT_EQ(driver.opened, std::vector<std::string>{"/dev/pts/9"});
    EXPECT_EQ(AnswerAll(), std::vector<std::string>{"S 176 7702 0"});
    // The model string is echoed back to 30/23, unchanged.
    EXPECT_EQ(AnswerAll(), std::vector<std::string>{"P 183 7703 81 79 82 45 68 81 53 1 2"});
    link.Timer1Timer();
    EXPECT_EQ(checks, std::vector<CheckMode>{CheckMode::Answered});
    EXPECT_EQ(driver.interval2, Timer2Interval);
    EXPECT_FALSE(driver.timer1);

    EXPECT_EQ(RunTransfer(), ExpectedFullRead(false));
    EXPECT_TRUE(link.Online());
    EXPECT_TRUE(driver.hold);
    EXPECT_EQ(obs.view.LabelColour, ColourLime);
    EXPECT_EQ(obs.view.Label, LinkText::Online);
    EXPECT_EQ(obs.view.LinkState, LinkOnline);
    EXPECT_EQ(obs.labels,
              (std::vector<LinkText>{LinkText::Searching, LinkText::Linking, LinkText::Online}));
    ASSERT_EQ(obs.transfers.size(), 1u);
    EXPECT_EQ(obs.transfers[0].count, 30); // modules 0..30: every page
    for (int m = 0; m <= 25; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            ASSERT_EQ(store.DeviceValue(MakeAddr(m, s)), SimValue(m, s)) << m << "/" << s;
        }
    }
    EXPECT_EQ(data.PresetNamesA[15], "A15");
    EXPECT_EQ(data.PresetNamesB[0], "B0");
}

TEST_F(LifecycleTest, HidReadsModulesInBlocksOf25) {
    link.HidCtlDeviceChange({Dq5Hid});
    EXPECT_EQ(driver.hidPath, "hid:0");
    EXPECT_EQ(link.Comm(), CommType::Hid);
    AnswerSearch();
    const auto requests = RunTransfer();
    EXPECT_EQ(requests, ExpectedFullRead(true));
    // Module 3 (115 slots): first slots 0, 25, 50, 75 and 100.
    const auto first = std::find(requests.begin(), requests.end(), "S 176 7696 3");
    ASSERT_NE(first, requests.end());
    EXPECT_EQ(*(first + 4), "S 176 7696 " + std::to_string(3 + 256 * 100));
    EXPECT_TRUE(link.Online());
    EXPECT_EQ(store.DeviceValue(MakeAddr(3, 114)), SimValue(3, 114));
}

TEST_F(LifecycleTest, FullWriteSendsModules0To28ThenReadsModule25) {
    GoOnline();
    store.SetDeviceValue(MakeAddr(2, 30), 0x1234);
    link.DisCheckWindow(CheckMode::WriteAll);
    EXPECT_FALSE(link.Online());
    const auto requests = RunTransfer();
    ASSERT_EQ(requests.size(), 30u);
    for (int m = 0; m <= 28; ++m) {
        const auto& r = requests[static_cast<std::size_t>(m)];
        const int n = SlotCount[static_cast<std::size_t>(m)];
        if (n == 0) { // module number and slot 0 only: the size of a value frame
            EXPECT_EQ(r, "S 183 7695 " + std::to_string(m));
            continue;
        }
        EXPECT_EQ(r.rfind("P 183 7695 " + std::to_string(m) + " 0", 0), 0u) << r;
        const auto bytes = std::count(r.begin(), r.end(), ' ') - 2;
        EXPECT_EQ(bytes, 2 + 2 * n) << m;
    }
    EXPECT_NE(requests[2].find(" 52 18"), std::string::npos); // 0x1234 low byte first, at slot 30
    EXPECT_EQ(requests.back(), "S 176 7696 25");
    EXPECT_TRUE(link.Online());
}

TEST_F(LifecycleTest, HidWriteBlockCarriesTheSlotAfterTheModule) {
    link.Sender().commType = CommType::Hid;
    for (int s = 0; s < 165; ++s) {
        store.SetDeviceValue(MakeAddr(3, s), s);
    }
    const StepRequest r = BuildStepRequest(3, 4, true, true, 0, store);
    ASSERT_EQ(r.Data.size(), 2u + 2 * 16);
    EXPECT_EQ(r.Data[0], 3);
    EXPECT_EQ(r.Data[1], 100);
    EXPECT_EQ(r.Data.back() + 0, 0);
    EXPECT_EQ(r.Data[r.Data.size() - 2], 115);
    // Over serial the packet carries exactly the module's slots.
    EXPECT_EQ(BuildStepRequest(3, 0, true, false, 0, store).Data.size(), 2u + 2 * 115);
    EXPECT_EQ(BuildStepRequest(27, 0, true, true, 0, store).Data.size(), 4u);
    EXPECT_TRUE(BuildStepRequest(31, 0, true, false, 0, store).None);
}

TEST(SystemValueStep, NamesTheReadStepOfEachSystemValueAndNoneForTexts) {
    struct Case {
        int Slot;
        int Step; // -1: no read step returns a value there
    };
    for (const Case c : {Case{1, 31}, Case{4, 34}, Case{21, 36}, Case{33, 38}, Case{34, 39},
                         Case{20, 40}, Case{24, 41}, Case{5, -1}, Case{7, -1}, Case{0, -1},
                         Case{32, -1}, Case{22, -1}, Case{164, -1}}) {
        SCOPED_TRACE(c.Slot);
        EXPECT_EQ(SystemValueStep(c.Slot), c.Step);
        if (c.Step >= 0) {
            // The step asks for exactly that address.
            EXPECT_EQ(SystemReadAddr(c.Step), MakeAddr(30, c.Slot));
        }
    }
}

TEST_F(LifecycleTest, ListBRecallReReadsModules22To24Only) {
    GoOnline();
    link.FlagsForTest().AckReady = true;
    link.Send().SendDatatoMCU(Selection{}, 7714, 3);
    EXPECT_EQ(AnswerAll(), std::vector<std::string>{"S 183 7714 3"});
    EXPECT_EQ(obs.view.Label, LinkText::Loading);
    link.HoldTimerTimer();
    EXPECT_EQ(checks, std::vector<CheckMode>{CheckMode::RecallB});
    EXPECT_FALSE(driver.hold);
    const auto requests = RunTransfer();
    EXPECT_EQ(requests,
              (std::vector<std::string>{"S 176 7696 22", "S 176 7696 23", "S 176 7696 24"}));
    EXPECT_TRUE(link.Online());
}

struct RecallCase {
    bool hid;
    CheckMode mode; // RecallA or RecallB
};

class RecallTest : public LifecycleTest, public ::testing::WithParamInterface<RecallCase> {};

// The re-read after a recall requests every block once, in order: block 0 of
// the first module is not asked for twice.
TEST_P(RecallTest, ReReadRequestsEachBlockOnceAndGoesOnline) {
    const auto c = GetParam();
    ASSERT_NO_FATAL_FAILURE(GoOnline(c.hid));
    link.DisCheckWindow(c.mode);
    EXPECT_FALSE(link.Online());
    EXPECT_TRUE(driver.timer2);
    EXPECT_FALSE(driver.hold);
    EXPECT_EQ(obs.view.Label, LinkText::Loading);
    std::vector<std::string> expected;
    if (c.mode == CheckMode::RecallA) {
        expected = ExpectedFullRead(c.hid);
    } else {
        for (int m = 22; m <= 24; ++m) {
            for (int b = 0; b < (c.hid ? HidBlockCount(m) : 1); ++b) {
                expected.push_back("S 176 7696 " + std::to_string(m + 256 * 25 * b));
            }
        }
    }
    EXPECT_EQ(RunTransfer(), expected);
    EXPECT_TRUE(link.Online());
    EXPECT_EQ(checks, (std::vector<CheckMode>{c.mode, CheckMode::Online}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecallTest,
                         ::testing::Values(RecallCase{false, CheckMode::RecallA},
                                           RecallCase{false, CheckMode::RecallB},
                                           RecallCase{true, CheckMode::RecallA},
                                           RecallCase{true, CheckMode::RecallB}));

TEST_F(LifecycleTest, CorruptedReplyIsRequestedAgain) {
    link.HidCtlDeviceChange({Dq5Hid});
    AnswerSearch();
    AnswerAll();
    // Run to block 2 of module 8 and spoil its reply.
    std::vector<std::string> requests;
    const std::string block2 = "S 176 7696 " + std::to_string(8 + 256 * 50);
    for (int i = 0; i < 500 && requests.empty(); ++i) {
        link.Timer2Timer();
        for (auto& f : TakeWritten()) {
            if (Describe(f) == block2) {
                requests.push_back(Describe(f));
                auto r = Reply(f, true);
                r.back() ^= 0x5A;
                Deliver(r);
            } else {
                Deliver(Reply(f, true));
            }
        }
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(obs.messages, std::vector<MessageId>{MessageId::BadChecksum});
    link.Timer2Timer();
    EXPECT_EQ(AnswerAll(), std::vector<std::string>{block2});
    link.Timer2Timer();
    EXPECT_EQ(AnswerAll(), std::vector<std::string>{"S 176 7696 " + std::to_string(9)});
}

struct SilenceCase {
    CommType comm;
    int stepsAnswered; // requests answered before the processor falls silent
    bool repeats;      // the unanswered request is sent a second time
};

class SilenceTest : public LifecycleTest, public ::testing::WithParamInterface<SilenceCase> {
protected:
    // Links up on the case's transport; the read's first request is then written.
    void LinkUp(const SilenceCase& c) {
        if (c.comm == CommType::Hid) {
            link.HidCtlDeviceChange({Dq5Hid});
            AnswerSearch();
        } else {
            UseSerial();
            Search();
        }
    }
    // Step ticks until the link gives up (at most 1000); counts the units written.
    int TicksToGiveUp(int& sent) {
        int ticks = 0;
        for (; ticks < 1000 && checks.size() < 2; ++ticks) {
            link.Timer2Timer();
            sent += static_cast<int>(TakeWritten().size());
        }
        return ticks;
    }
};

TEST_P(SilenceTest, UnansweredRequestIsRepeatedThenGivenUp) {
    const auto c = GetParam();
    LinkUp(c);
    int answered = 0;
    std::vector<std::string> lastRequests;
    for (auto& f : TakeWritten()) {
        Deliver(Reply(f, c.comm == CommType::Hid));
    }
    ++answered;
    while (answered < c.stepsAnswered) {
        link.Timer2Timer();
        for (auto& f : TakeWritten()) {
            Deliver(Reply(f, c.comm == CommType::Hid));
            ++answered;
        }
    }
    link.Timer2Timer(); // sends the request that stays unanswered
    const auto unanswered = TakeWritten();
    ASSERT_EQ(unanswered.size(), 1u);
    int repeatTick = -1;
    for (int t = 1; t <= 200 && checks.size() < 2; ++t) {
        link.Timer2Timer();
        const auto w = TakeWritten();
        if (!w.empty()) {
            EXPECT_EQ(w, unanswered);
            if (repeatTick < 0) {
                repeatTick = t;
            }
        }
    }
    EXPECT_EQ(repeatTick >= 0, c.repeats);
    if (c.repeats) {
        EXPECT_EQ(repeatTick, 32); // about 1.6 s at 50 ms
    }
    EXPECT_EQ(checks, (std::vector<CheckMode>{CheckMode::Answered, CheckMode::GiveUp}));
    EXPECT_FALSE(driver.timer2);
    EXPECT_EQ(obs.view.Label, LinkText::Offline);
    EXPECT_EQ(obs.view.Ended, LinkEnd::TransferGivenUp);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilenceTest,
                         ::testing::Values(SilenceCase{CommType::Serial, 3, true},
                                           // past modules 0 and 1 (four and three blocks)
                                           SilenceCase{CommType::Hid, 10, false},
                                           // steps 0 and 1 wait no longer than the others
                                           SilenceCase{CommType::Serial, 1, true},
                                           SilenceCase{CommType::Hid, 2, false}));

// A processor that falls silent right after the identity exchange: the first
// request of the read is repeated once (not over HID) and then given up.
TEST_P(SilenceTest, FirstRequestOfTheReadIsBounded) {
    const auto c = GetParam();
    LinkUp(c);
    ASSERT_EQ(TakeWritten().size(), 1u); // the first request, never answered
    int sent = 0;
    const int ticks = TicksToGiveUp(sent);
    EXPECT_EQ(checks, (std::vector<CheckMode>{CheckMode::Answered, CheckMode::GiveUp}));
    EXPECT_EQ(sent, c.comm == CommType::Hid ? 0 : 1);
    EXPECT_EQ(ticks, 11 + 21 + 100); // about 6.6 s at 50 ms, 21 s at 160 ms
    EXPECT_EQ(obs.view.Ended, LinkEnd::TransferGivenUp);
}

// An acknowledgement nobody asked for (a late one, or a stray) arrives while the
// read waits for its data: the request's guard keeps counting and still gives up.
TEST_P(SilenceTest, UnaskedAcknowledgementDoesNotHoldTheRead) {
    const auto c = GetParam();
    LinkUp(c);
    ASSERT_EQ(TakeWritten().size(), 1u);
    link.Timer2Timer();
    Deliver({AckHead, AckCodeBB});
    int sent = 0;
    const int ticks = 1 + TicksToGiveUp(sent);
    EXPECT_EQ(checks, (std::vector<CheckMode>{CheckMode::Answered, CheckMode::GiveUp}));
    EXPECT_EQ(ticks, 11 + 21 + 100);
    EXPECT_EQ(obs.view.Ended, LinkEnd::TransferGivenUp);
}

TEST_F(LifecycleTest, SearchWithoutProcessorTriesTcpThenGivesUp) {
    LinkSettings s;
    s.TcpHost = "127.0.0.3";
    s.TcpPort = "8899";
    link.Configure(s);
    link.HidCtlDeviceChange({});
    EXPECT_TRUE(link.NoHidSeen());
    EXPECT_EQ(link.Comm(), CommType::Tcp); // no serial entry selected
    link.Timer1Timer();
    EXPECT_EQ(driver.tcpHost, "127.0.0.3");
    EXPECT_EQ(driver.tcpPort, 8899);
    EXPECT_EQ(obs.view.Transport.Which, TransportLabel::Kind::Network);
    silent = true;
    EXPECT_EQ(AnswerAll(), std::vector<std::string>{"S 176 7702 0"});
    link.Timer1Timer();
    EXPECT_EQ(AnswerAll(), std::vector<std::string>{"S 176 7702 0"});
    EXPECT_TRUE(checks.empty());
    link.Timer1Timer();
    EXPECT_TRUE(AnswerAll().empty());
    EXPECT_EQ(checks, std::vector<CheckMode>{CheckMode::GiveUp});
    EXPECT_FALSE(driver.timer1);
    EXPECT_GE(driver.tcpCloses, 1);
    EXPECT_EQ(obs.view.Ended, LinkEnd::NoProcessor);
}

// A search kept to TCP (command line) goes there even with the processor on HID.
TEST_F(LifecycleTest, SearchKeptToTcpLeavesPresentHidAlone) {
    LinkSettings s;
    s.Only = CommType::Tcp;
    s.TcpHost = "127.0.0.1";
    s.TcpPort = "8899";
    link.Configure(s);
    link.HidCtlDeviceChange({Dq5Hid});
    EXPECT_TRUE(link.HidFound());
    EXPECT_EQ(link.Comm(), CommType::Tcp);
    link.Timer1Timer();
    EXPECT_EQ(driver.tcpHost, "127.0.0.1");
    EXPECT_EQ(driver.tcpPort, 8899);
    EXPECT_TRUE(checks.empty());
}

// A silent processor on HID: two identity requests there, then each serial
// port once, one tick past the list's end, then TCP until its third attempt.
TEST_F(LifecycleTest, SilentSearchGoesHidThenEachSerialPortThenTcp) {
    struct Tick {
        CommType comm;        // transport after the tick
        const char* comLabel; // what the status window shows
        const char* opened;   // serial port opened by the tick, "" none
        int tcpConnects;      // TCP (re)connects so far
        bool request;         // an identity request went out
    };
    const Tick ticks[] = {
        {CommType::Hid, "  USB", "", 0, true},
        {CommType::Hid, "  USB", "", 0, true},
        {CommType::Serial, "  USB", "", 0, false},
        {CommType::Serial, "/dev/pts/1", "/dev/pts/1", 0, true},
        {CommType::Serial, "/dev/pts/2", "/dev/pts/2", 0, true},
        {CommType::Serial, "", "", 0, false}, // past the end: no entry selected
        {CommType::Tcp, "Network", "", 1, true},
        {CommType::Tcp, "Network", "", 2, true}, // SearchCount 0 again: reconnects
        {CommType::Tcp, "Network", "", 2, true},
    };
    LinkSettings s;
    s.SerialPorts = {"/dev/pts/1", "/dev/pts/2"};
    s.SerialIndex = 0;
    link.Configure(s);
    link.HidCtlDeviceChange({Dq5Hid});
    silent = true;
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
        const Tick& t = ticks[i];
        driver.opened.clear();
        link.Timer1Timer();
        const auto written = AnswerAll();
        EXPECT_EQ(link.Comm(), t.comm) << i;
        EXPECT_EQ(Com(obs.view.Transport), t.comLabel) << i;
        EXPECT_EQ(driver.opened,
                  *t.opened ? std::vector<std::string>{t.opened} : std::vector<std::string>{})
            << i;
        EXPECT_EQ(driver.connects, t.tcpConnects) << i;
        EXPECT_EQ(written,
                  t.request ? std::vector<std::string>{"S 176 7702 0"} : std::vector<std::string>{})
            << i;
        EXPECT_TRUE(checks.empty()) << i;
    }
    link.Timer1Timer();
    EXPECT_TRUE(AnswerAll().empty());
    EXPECT_EQ(checks, std::vector<CheckMode>{CheckMode::GiveUp});
    EXPECT_FALSE(driver.timer1);
    EXPECT_EQ(obs.view.Label, LinkText::Offline);
}

TEST_F(LifecycleTest, WrongModelEndsTheSearch) {
    UseSerial();
    link.LinkBtnClick(true);
    link.Timer1Timer();
    TakeWritten();
    Deliver(Frame(30, 22, {'Q', 'O', 'R', '-', 'D', 'Q', '4'}));
    EXPECT_EQ(checks, std::vector<CheckMode>{CheckMode::GiveUp});
    EXPECT_TRUE(obs.notice);
    EXPECT_EQ(obs.view.Ended, LinkEnd::WrongModel);
    EXPECT_FALSE(driver.timer1);
    EXPECT_TRUE(TakeWritten().empty()); // nothing echoed
}

TEST_F(LifecycleTest, WriteOnlyWhenOnline) {
    link.DisCheckWindow(CheckMode::WriteAll);
    link.DisCheckWindow(CheckMode::WriteHint);
    EXPECT_TRUE(TakeWritten().empty());
    EXPECT_FALSE(driver.timer2);
    EXPECT_TRUE(checks.empty());
}

TEST_F(LifecycleTest, HidRemovalWhileOnlineEndsTheLink) {
    ASSERT_NO_FATAL_FAILURE(GoOnline(true));
    link.HidCtlDeviceChange({});
    EXPECT_EQ(checks, std::vector<CheckMode>{CheckMode::LinkLost});
    EXPECT_FALSE(link.Online());
    EXPECT_FALSE(driver.hold);
    // Later removals are left to the keep-alive.
    link.HidCtlDeviceChange({});
    EXPECT_EQ(checks.size(), 1u);
}

TEST_F(LifecycleTest, SilentProcessorIsLostFiveSecondsAfterTheFirstUnansweredPoll) {
    GoOnline();
    silent = true;
    link.FlagsForTest().AckReady = true;
    int firstPoll = -1;
    int lost = -1;
    for (int t = 1; t <= 2000 && lost < 0; ++t) {
        link.HoldTimerTimer();
        if (firstPoll < 0 && !AnswerAll().empty()) {
            firstPoll = t;
        }
        AnswerAll();
        if (!checks.empty()) {
            lost = t;
        }
    }
    EXPECT_EQ(checks, std::vector<CheckMode>{CheckMode::LinkLost});
    EXPECT_EQ(lost - firstPoll, 5 * TicksPerSecond);
    EXPECT_FALSE(driver.hold);
}

TEST_F(LifecycleTest, UnlinkSendsTheLeavingNotice) {
    GoOnline();
    link.LinkBtnClick(false);
    EXPECT_EQ(AnswerAll(), std::vector<std::string>{"S 183 7728 170"});
    EXPECT_FALSE(link.Online());
    EXPECT_FALSE(driver.hold);
    EXPECT_FALSE(obs.view.LinkedLook);
    EXPECT_EQ(obs.view.Ended, LinkEnd::Unlinked);
}

} // namespace
} // namespace dq5::test
