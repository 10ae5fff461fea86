// Fast transfers: the next request on the answer, the step ticks as the guard, and the
// fall back to the tick pace on a lost or damaged reply.
#include "sonavel/link/link_lifecycle.h"
#include "tests/link/feed_unit.h"
#include "tests/link/link_fakes.h"

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

const HidDeviceInfo Dq5Hid{"hid:0", Dq5VendorId, Dq5ProductId, "DQ5", "", "", 0, 0};

class CountingDriver : public FakeDriver {
public:
    void RestartTimer2() override { ++restarts; }
    int restarts = 0;
};

// What spoils one reply: nothing, the reply lost, or its checksum.
enum class Fault { None, Lost, Damaged };

// A transfer to run once online.
enum class Transfer { FullRead, FullWrite, RecallB, Planned };

class FastLink : public ::testing::Test {
protected:
    void SetUp() override {
        link.Sender().SetTransport(CommType::Hid, &hid);
        link.Sender().SetTransport(CommType::Serial, &serial);
        link.Sender().SetTransport(CommType::Tcp, &tcp);
        link.SetDriver(driver);
    }

    bool Hid() const { return link.Comm() == CommType::Hid; }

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
            FeedUnit(static_cast<LinkInput&>(link), link.Comm(), bytes);
        }
    }

    // The processor's reply to `f`, spoiled when `f` is the request `spoil` names.
    void Answer(const std::vector<std::uint8_t>& f) {
        auto r = Reply(f, Hid());
        if (Describe(f) == spoil && fault != Fault::None) {
            const Fault what = fault;
            fault = Fault::None; // once
            if (what == Fault::Lost) {
                return;
            }
            r.back() ^= 0x5A;
        }
        Deliver(r);
    }

    std::vector<std::string> AnswerAll() {
        std::vector<std::string> seen;
        for (auto& f : TakeWritten()) {
            seen.push_back(Describe(f));
            Answer(f);
        }
        return seen;
    }

    // Search and identity exchange on `comm`; the transfer's first request is then out.
    void Search(CommType comm) {
        LinkSettings s;
        s.FastTransfer = fastSetting;
        if (comm == CommType::Serial) {
            s.SerialPorts = {"/dev/pts/9"};
            s.SerialIndex = 0;
        } else if (comm == CommType::Tcp) {
            s.TcpHost = "127.0.0.1";
        }
        link.Configure(s);
        if (comm == CommType::Hid) {
            link.HidCtlDeviceChange({Dq5Hid});
        } else {
            link.LinkBtnClick(true);
        }
        link.Timer1Timer();
        AnswerAll(); // identity request -> model -> echo
        AnswerAll(); // echo -> acknowledgement
        link.Timer1Timer();
        ASSERT_EQ(link.Comm(), comm);
    }

    // Answers every request and ticks Timer2 whenever nothing new was written, until
    // the transfer ends. Returns the requests; counts the ticks it needed.
    std::vector<std::string> RunTransfer(int maxTicks = 5000) {
        std::vector<std::string> requests;
        ticks = 0;
        while (ticks < maxTicks && driver.timer2) {
            const auto written = TakeWritten();
            if (written.size() > 1) {
                twoOutstanding = true;
            }
            if (written.empty()) {
                link.Timer2Timer();
                ++ticks;
                continue;
            }
            for (auto& f : written) {
                requests.push_back(Describe(f));
                Answer(f);
            }
        }
        return requests;
    }

    void Start(Transfer t) {
        switch (t) {
        case Transfer::FullRead:
            link.DisCheckWindow(CheckMode::RecallA);
            break;
        case Transfer::FullWrite:
            link.DisCheckWindow(CheckMode::WriteAll);
            break;
        case Transfer::RecallB:
            link.DisCheckWindow(CheckMode::RecallB);
            break;
        case Transfer::Planned:
            link.ReadSteps({3, 30, 35, 41});
            break;
        }
    }

    ParameterStore store;
    ProcessorData data;
    RecordingObserver obs;
    CountingDriver driver;
    LinkLifecycle link{store, data, obs};
    RecordingTransport hid, serial, tcp;
    bool fastSetting = true;
    std::string spoil;
    Fault fault = Fault::None;
    int ticks = 0;
    bool twoOutstanding = false;
};

class FastTransferTest : public FastLink, public ::testing::WithParamInterface<CommType> {};

std::vector<int> MirrorValues(const ParameterStore& s) {
    std::vector<int> v;
    for (int m = 0; m <= 30; ++m) {
        for (int slot = 0; slot < 165; ++slot) {
            v.push_back(s.DeviceValue(MakeAddr(m, slot)));
        }
    }
    return v;
}

// The whole link at both paces: the same requests in the same order, the same state
// read, and no tick needed at the fast pace.
TEST_P(FastTransferTest, FastReadSendsThePacedRequestsWithoutTicks) {
    fastSetting = false;
    ASSERT_NO_FATAL_FAILURE(Search(GetParam()));
    const auto paced = RunTransfer();
    ASSERT_TRUE(link.Online());
    EXPECT_GT(ticks, 60);
    EXPECT_FALSE(twoOutstanding);
    const auto pacedValues = MirrorValues(store);
    const auto pacedNames = data.PresetNamesB;

    ParameterStore store2;
    ProcessorData data2;
    RecordingObserver obs2;
    LinkLifecycle fastLink{store2, data2, obs2};
    fastLink.Sender().SetTransport(CommType::Hid, &hid);
    fastLink.Sender().SetTransport(CommType::Serial, &serial);
    fastLink.Sender().SetTransport(CommType::Tcp, &tcp);
    CountingDriver fastDriver;
    fastLink.SetDriver(fastDriver);
    TakeWritten();

    LinkSettings s = link.Settings();
    s.FastTransfer = true;
    fastLink.Configure(s);
    if (GetParam() == CommType::Hid) {
        fastLink.HidCtlDeviceChange({Dq5Hid});
    } else {
        fastLink.LinkBtnClick(true);
    }
    const auto feed = [&](const std::vector<std::uint8_t>& r) {
        if (!r.empty()) {
            FeedUnit(static_cast<LinkInput&>(fastLink), fastLink.Comm(), r);
        }
    };
    const bool overHid = GetParam() == CommType::Hid;
    fastLink.Timer1Timer();
    for (int i = 0; i < 2; ++i) {
        for (auto& f : TakeWritten()) {
            feed(Reply(f, overHid));
        }
    }
    fastLink.Timer1Timer();
    EXPECT_TRUE(fastLink.FastPace());
    std::vector<std::string> fast;
    for (int i = 0; i < 1000 && fastDriver.timer2; ++i) {
        const auto written = TakeWritten();
        ASSERT_EQ(written.size(), 1u) << "after " << fast.size() << " requests";
        fast.push_back(Describe(written[0]));
        feed(Reply(written[0], overHid));
    }
    EXPECT_TRUE(fastLink.Online());
    EXPECT_EQ(fast, paced);
    EXPECT_EQ(MirrorValues(store2), pacedValues);
    EXPECT_EQ(data2.PresetNamesB, pacedNames);
    EXPECT_EQ(fastDriver.restarts, static_cast<int>(fast.size()) - 1);
    EXPECT_TRUE(obs2.messages.empty());
}

// Every kind of transfer runs at the answers' pace once online, with the paced
// requests, and the setting off keeps the tick pace.
TEST_P(FastTransferTest, EveryTransferRunsOnTheAnswersWhenOn) {
    for (const bool on : {false, true}) {
        for (const Transfer t :
             {Transfer::FullRead, Transfer::FullWrite, Transfer::RecallB, Transfer::Planned}) {
            SCOPED_TRACE(testing::Message() << "fast " << on << " transfer " << int(t));
            link.LinkBtnClick(false);
            TakeWritten();
            fastSetting = on;
            ASSERT_NO_FATAL_FAILURE(Search(GetParam()));
            RunTransfer();
            ASSERT_TRUE(link.Online());
            Start(t);
            EXPECT_EQ(link.FastPace(), on);
            const auto requests = RunTransfer();
            EXPECT_TRUE(link.Online());
            EXPECT_FALSE(requests.empty());
            EXPECT_FALSE(twoOutstanding);
            if (on) {
                EXPECT_EQ(ticks, 0);
            } else {
                EXPECT_GE(ticks, static_cast<int>(requests.size()));
            }
        }
    }
}

struct FaultCase {
    Fault fault;
    std::string request; // whose reply is spoiled
};

class FastFaultTest : public FastLink,
                      public ::testing::WithParamInterface<std::tuple<CommType, FaultCase>> {
protected:
    CommType Comm() const { return std::get<0>(GetParam()); }
    FaultCase Case() const { return std::get<1>(GetParam()); }

    // One full read with the case's fault; returns its requests.
    std::vector<std::string> Read(bool fastOn) {
        for (int m = 0; m <= 30; ++m) {
            for (int slot = 0; slot < 165; ++slot) {
                store.SetDeviceValue(MakeAddr(m, slot), 0);
            }
        }
        link.LinkBtnClick(false);
        TakeWritten();
        obs.messages.clear();
        fastSetting = fastOn;
        Search(Comm());
        spoil = Case().request;
        fault = Case().fault;
        return RunTransfer();
    }
};

// A lost or damaged reply: the rest of the transfer goes at the tick pace, said
// once; the requests and the outcome are those of the paced read with the same
// fault, and the next transfer is fast again.
TEST_P(FastFaultTest, FallsBackOnceAndEndsAsThePacedRead) {
    const auto paced = Read(false);
    const bool pacedOnline = link.Online();
    const auto pacedValues = MirrorValues(store);
    EXPECT_TRUE(std::find(obs.messages.begin(), obs.messages.end(), MessageId::PacedAgain) ==
                obs.messages.end());

    const auto fast = Read(true);
    EXPECT_EQ(fast, paced);
    EXPECT_EQ(link.Online(), pacedOnline);
    EXPECT_EQ(MirrorValues(store), pacedValues);
    EXPECT_FALSE(twoOutstanding);
    EXPECT_EQ(std::count(obs.messages.begin(), obs.messages.end(), MessageId::PacedAgain), 1);
    EXPECT_FALSE(link.FastPace());

    if (link.Online()) {
        obs.messages.clear();
        Start(Transfer::RecallB);
        EXPECT_TRUE(link.FastPace());
        RunTransfer();
        EXPECT_EQ(ticks, 0);
        EXPECT_TRUE(obs.messages.empty());
    }
}

const std::string Module8Block0 = "S 176 7696 8";
const std::string Name5A = "S 176 7680 5"; // index, 0: the size of a value frame

INSTANTIATE_TEST_SUITE_P(Transports, FastTransferTest,
                         ::testing::Values(CommType::Serial, CommType::Tcp, CommType::Hid));

INSTANTIATE_TEST_SUITE_P(
    Cases, FastFaultTest,
    ::testing::Combine(::testing::Values(CommType::Serial, CommType::Tcp, CommType::Hid),
                       ::testing::Values(FaultCase{Fault::Lost, Module8Block0},
                                         FaultCase{Fault::Damaged, Module8Block0},
                                         FaultCase{Fault::Lost, Name5A},
                                         FaultCase{Fault::Damaged, Name5A})));

class LateFrameTest : public FastLink {};

// The processor answers the password read with two frames. The second one comes
// after the next request went out and must not count as its answer.
TEST_F(LateFrameTest, SecondFrameOfAnEarlierAnswerIsNotTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(Search(CommType::Tcp));
    const std::string passwordRead = "P 176 7685";
    std::vector<std::uint8_t> panel;
    for (int i = 0; i < 200; ++i) {
        const auto w = TakeWritten();
        ASSERT_EQ(w.size(), 1u);
        if (Describe(w[0]) == passwordRead) {
            Deliver(Frame(30, 5, {'1', '2', '3', '4'}));
            break;
        }
        Answer(w[0]);
    }
    auto next = TakeWritten();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(Describe(next[0]), "P 176 7701");
    Deliver(Frame(30, 7, {'1', '2', '3', '4', '5', '6'}));
    EXPECT_TRUE(TakeWritten().empty()) << "a request went out on the late frame";
    EXPECT_EQ(link.FlagsForTest().StepState, StepState::Sent);
    EXPECT_EQ(data.SysPassword, "123456");
    Answer(next[0]);
    const auto after = TakeWritten();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(Describe(after[0]), "S 176 7712 0");
    EXPECT_TRUE(link.FastPace());
}

// An unanswered fast request is guarded by the full tick count, as at the tick pace.
TEST_F(LateFrameTest, UnansweredFastRequestWaitsTheStepTicks) {
    ASSERT_NO_FATAL_FAILURE(Search(CommType::Serial));
    for (int i = 0; i < 5; ++i) {
        Answer(TakeWritten().at(0));
    }
    const auto waiting = TakeWritten();
    ASSERT_EQ(waiting.size(), 1u);
    for (int t = 0; t < 10; ++t) {
        link.Timer2Timer();
    }
    EXPECT_TRUE(link.FastPace());
    EXPECT_TRUE(obs.messages.empty());
    link.Timer2Timer(); // the eleventh tick finds it overdue
    EXPECT_FALSE(link.FastPace());
    EXPECT_EQ(obs.messages, std::vector<MessageId>{MessageId::PacedAgain});
    for (int t = 0; t < 20; ++t) {
        link.Timer2Timer();
    }
    EXPECT_TRUE(TakeWritten().empty());
    link.Timer2Timer();
    const auto repeat = TakeWritten();
    ASSERT_EQ(repeat.size(), 1u);
    EXPECT_EQ(Describe(repeat[0]), Describe(waiting[0]));
}

struct AnswerCase {
    int step;
    int block;
    bool write;
    ReplyUnit unit;
    bool answers;
};

TEST(AnswersRequest, MatchesTheAddressReadOrAnAcknowledgementForAWrite) {
    const ParameterStore store;
    const AnswerCase cases[] = {
        {3, 0, false, {.Module = 3, .Slot = 0}, true},
        {3, 2, false, {.Module = 3, .Slot = 50}, true},  // HID block 2
        {3, 2, false, {.Module = 3, .Slot = 25}, false}, // the block before
        {3, 0, false, {.Module = 4, .Slot = 0}, false},
        {3, 0, false, {.Ack = true}, false},
        {3, 0, false, {.Damaged = true, .Module = 3, .Slot = 0}, false},
        {30, 0, false, {.Module = 30, .Slot = 0}, true},  // a list A name
        {37, 0, false, {.Module = 30, .Slot = 32}, true}, // a list B name
        {35, 0, false, {.Module = 30, .Slot = 5}, true},  // panel password
        {35, 0, false, {.Module = 30, .Slot = 7}, false}, // its second frame
        {41, 0, false, {.Module = 30, .Slot = 24}, true},
        {41, 0, false, {.Module = 30, .Slot = 64}, false}, // the device number after it
        {41, 0, false, {.Module = 48, .Slot = 0}, false},  // a status frame
        {5, 0, true, {.Ack = true}, true},
        {5, 0, true, {.Module = 5, .Slot = 0}, false},
        {5, 0, true, {.Damaged = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "step " << c.step << " block " << c.block << " write " << c.write
                     << " unit " << c.unit.Module << "/" << c.unit.Slot);
        const StepRequest r = BuildStepRequest(c.step, c.block, c.write, true, 0, store);
        EXPECT_EQ(AnswersRequest(r, c.unit), c.answers);
    }
    EXPECT_FALSE(AnswersRequest(StepRequest{}, {.Ack = true}));
}

} // namespace
} // namespace dq5::test
