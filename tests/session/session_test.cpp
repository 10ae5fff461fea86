// Editor session: order of effects, the store's own acknowledgement, value
// ranges, message ids and observers, against a fake processor.
#include "sonavel/session/editor_session.h"

#include "sonavel/link/link_lifecycle.h"
#include "tests/common/fake_processor_session.h"
#include "tests/common/session_access.h"
#include "tests/link/feed_unit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace dq5::test {
namespace {

// Formats an address as module/slot, the form used in every "values" log line, such as
// "0/0-30/164".
std::string Addr(ModuleAddr a) {
    return std::to_string(ModuleOf(a)) + "/" + std::to_string(SlotOf(a));
}

// Every notification as one line, in order.
class Recorder : public SessionObserver {
public:
    // Logs the first and last address of the changed range, followed by the cause as its integer
    // value.
    void ValuesChanged(const ValuesChange& c) override {
        log.push_back("values " + Addr(c.First) + "-" + Addr(c.Last) + " " +
                      std::to_string(static_cast<int>(c.Cause)));
    }
    // Keeps every view so tests can inspect the latest one, but logs a label only when it differs
    // from the previous one. Repeated views with the same label therefore add no lines. Because
    // lastLabel starts at Offline, an initial Offline view is never logged.
    void LinkChanged(const LinkView& v) override {
        view = v;
        if (v.Label != lastLabel) {
            lastLabel = v.Label;
            log.push_back("label " + std::to_string(static_cast<int>(v.Label)));
        }
    }
    void PresetNamesChanged(PresetList l) override {
        log.push_back(std::string("names ") + (l == PresetList::A ? "A" : "B"));
    }
    void DeviceNumberChanged(const std::string& n) override { log.push_back("device " + n); }
    // Messages are kept whole so tests can check Id, Owner and Args; the log keeps only the id.
    void ShowMessage(const SessionMessage& m) override {
        messages.push_back(m);
        log.push_back("message " + std::to_string(static_cast<int>(m.Id)));
    }
    std::vector<std::string> log;
    std::vector<SessionMessage> messages;
    LinkView view;
    LinkText lastLabel = LinkText::Offline;
};

// Builds the same text the Recorder logs for a label, so tests can search the log for it.
std::string Label(LinkText t) {
    return "label " + std::to_string(static_cast<int>(t));
}

// The session, wire, driver, GoOnline, Answer and silent come from FakeProcessorSession.
// Registering the recorder in SetUp means it sees every notification from the test's first step
// on.
class SessionTest : public ::testing::Test, protected FakeProcessorSession {
protected:
    void SetUp() override { session.AddObserver(rec); }

    Recorder rec;
};

TEST_F(SessionTest, ReadEndsThenPagesRefreshThenTheLinkLabel) {
    GoOnline();
    const auto& log = rec.log;
    // The read's values change covers the whole range from 0/0 to 30/164, and its cause is 0.
    const auto values = std::find(log.begin(), log.end(), "values 0/0-30/164 0");
    const auto online = std::find(log.begin(), log.end(), Label(LinkText::Online));
    ASSERT_NE(values, log.end());
    ASSERT_NE(online, log.end());
    // The refreshed values must be reported before the Online label, so an observer reacting to
    // Online already sees the new values.
    EXPECT_LT(values - log.begin(), online - log.begin());
    EXPECT_EQ(session.UnlockStage(), 1);
    EXPECT_EQ(session.View().LinkState, LinkOnline);
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(3, 7)), SimValue(3, 7));
    EXPECT_EQ(session.Names(PresetList::A)[2], "A2");
    // The device number (a second frame after step 41's reply) is the processor's data.
    EXPECT_TRUE(session.DeviceNumber().empty());
}

// Each case ends the link a different way after some changes went unanswered: "lost" by timer
// ticks alone, "unlinked" by an explicit Unlink. With zero changes there must be no message at
// all.
TEST_F(SessionTest, LinkEndingWithUnansweredChangesTellsHowMany) {
    struct Case {
        const char* How;
        int Changes;  // sent while the processor stays silent
        int Reported; // -1: no message
    };
    for (const Case c : {Case{"lost", 2, 2}, Case{"unlinked", 3, 3}, Case{"lost", 0, -1}}) {
        SCOPED_TRACE(std::string(c.How) + " " + std::to_string(c.Changes));
        // Each case starts unlinked with no messages, and the processor answers until the link is
        // online. Only then is it silenced.
        session.Unlink();
        rec.messages.clear();
        silent = false;
        GoOnline();
        silent = true;
        for (int i = 0; i < c.Changes; ++i) {
            // Each change goes to a different slot of module 0: slots 12, 17 and 22 for three
            // changes, with values 100, 101 and 102.
            session.SendDatatoMCU(MakeAddr(0, 12 + 5 * i), 100 + i);
        }
        if (std::string(c.How) == "lost") {
            // Ticks until the silent processor is declared lost. The limit of 400 keeps the test
            // from hanging if loss is never detected.
            for (int i = 0; i < 400 && session.Online(); ++i) {
                session.Input().HoldTimerTimer();
                Answer();
            }
            ASSERT_FALSE(session.Online());
        } else {
            session.Unlink();
        }
        // Only ChangesNotSent messages are counted. Exactly one must arrive, and its only argument
        // is the number of unanswered changes.
        std::vector<SessionMessage> lost;
        for (const SessionMessage& m : rec.messages) {
            if (m.Id == MessageId::ChangesNotSent) {
                lost.push_back(m);
            }
        }
        if (c.Reported < 0) {
            EXPECT_TRUE(lost.empty());
            continue;
        }
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].Args, std::vector<std::string>{std::to_string(c.Reported)});
        EXPECT_TRUE(SessionTestAccess::Lifecycle(session).Send().Queue().Empty()); // nothing resent
    }
}

TEST_F(SessionTest, StoreWaitsForItsOwnAcknowledgement) {
    GoOnline();
    LinkInput& l = session.Input();
    // Checks that the reply to the last read has already been consumed. Otherwise the ticks below
    // could mistake it for the store's acknowledgement.
    ASSERT_TRUE(session.Idle()); // the last answer is in
    rec.log.clear();
    ASSERT_TRUE(session.StorePreset(PresetList::B, 4, "Club"));
    EXPECT_EQ(rec.view.Label, LinkText::Saving);
    // While the store is pending, the link reads Saving and the session does not count as online.
    EXPECT_FALSE(session.Online());
    // Ticks before the answer: the answer that was already there does not count.
    for (int i = 0; i < 5; ++i) {
        l.HoldTimerTimer();
    }
    EXPECT_TRUE(rec.messages.empty());
    // The store is a single frame, and nothing more is sent while it waits.
    ASSERT_EQ(wire.writes.size(), 1u);
    EXPECT_EQ(Describe(wire.writes[0]), "P 183 7713 4 0 67 108 117 98");
    Answer();
    // One answer plus one tick completes the store. The log then shows the labels, the refreshed B
    // names, the return to Online and the saved message, in that order.
    l.HoldTimerTimer();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"label 5", "names B", Label(LinkText::Online),
                                                 "message 2"}));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].Id, MessageId::PresetSaved);
    EXPECT_EQ(rec.messages[0].Owner, MessageOwner::MainWindow);
    EXPECT_EQ(session.Names(PresetList::B)[4], "Club");
    EXPECT_TRUE(session.Online());
}

TEST_F(SessionTest, StoreRefusedWhenOffline) {
    // A store is refused while offline: nothing is written and the name stays empty.
    EXPECT_FALSE(session.StorePreset(PresetList::A, 0, "x"));
    EXPECT_TRUE(wire.writes.empty());
    EXPECT_TRUE(session.Names(PresetList::A)[0].empty());
}

TEST_F(SessionTest, DeviceAddressIsWrittenAsGiven) {
    GoOnline();
    rec.log.clear();
    // Module 9 is the sing scene's main output; no remap is involved.
    session.WriteDeviceValue(MakeAddr(9, 5), 77);
    ASSERT_EQ(wire.writes.size(), 1u);
    EXPECT_EQ(Describe(wire.writes[0]), "S 183 2309 77");
    // The store mirror takes the value at once, before the processor answers, and one values
    // change with cause 3 is reported for just that address.
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(9, 5)), 77);
    EXPECT_EQ(rec.log, std::vector<std::string>{"values 9/5-9/5 3"});
    // The session stays busy until the write's answer arrives.
    EXPECT_FALSE(session.Idle());
    Answer();
    EXPECT_TRUE(session.Idle());
}

TEST_F(SessionTest, ReadStepsReadsOnlyTheNamedModules) {
    GoOnline();
    wire.Clear();
    rec.log.clear();
    // Only the first module's request goes out at once. The next one waits for a Timer2 tick,
    // hence the loop while driver.timer2 is armed, capped at 50 ticks.
    ASSERT_TRUE(session.ReadSteps({26, 29}));
    std::vector<std::string> sent;
    LinkInput& l = session.Input();
    for (auto& f : wire.writes) {
        sent.push_back(Describe(f));
    }
    Answer();
    for (int i = 0; i < 50 && driver.timer2; ++i) {
        l.Timer2Timer();
        for (auto& f : wire.writes) {
            sent.push_back(Describe(f));
        }
        Answer();
    }
    // Exactly one request per named module, in the order given, and no others.
    EXPECT_EQ(sent, (std::vector<std::string>{"S 176 7696 26", "S 176 7696 29"}));
    EXPECT_TRUE(session.Online());
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(26, 0)), SimValue(26, 0));
    // The reported range spans from the first slot of module 26 to the last of module 29, with
    // cause 0.
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "values 26/0-29/164 0"), rec.log.end());
}

TEST_F(SessionTest, ParserMessagesArriveAsIds) {
    LinkSettings ls;
    ls.Only = CommType::Hid;
    session.SetLinkSettings(ls);
    // A single device with the expected vendor and product ids appears, so the HID unit can be
    // fed.
    session.Input().HidCtlDeviceChange({{"hid:0", Dq5VendorId, Dq5ProductId, "DQ5", "", "", 0, 0}});
    auto bad = Frame(2, 0, {1, 0});
    // Flipping bits of the last byte breaks the frame's checksum, which must reach observers as
    // the BadChecksum id.
    bad.back() ^= 0x5A;
    FeedUnit(session.Input(), CommType::Hid, bad);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].Id, MessageId::BadChecksum);
}

TEST_F(SessionTest, HidFoundFollowsTheDevicesAndSearchNowAsksAtOnce) {
    LinkSettings ls;
    ls.Only = CommType::Hid;
    session.SetLinkSettings(ls);
    EXPECT_FALSE(session.HidFound());
    session.Input().HidCtlDeviceChange({{"hid:0", Dq5VendorId, Dq5ProductId, "DQ5", "", "", 0, 0}});
    EXPECT_TRUE(session.HidFound());
    // The device change starts the search; its first request waits for a tick.
    EXPECT_EQ(wire.Count(), 0u);
    session.SearchNow();
    // The identity request, as one HID report (report id first).
    ASSERT_EQ(wire.reports.size(), 1u);
    // The first byte of a HID report is the report id, so it is skipped before the frame is
    // described.
    EXPECT_EQ(Describe(std::span(wire.reports[0]).subspan(1)), "S 176 7702 0");
    // An empty device list clears HidFound again.
    session.Input().HidCtlDeviceChange({});
    EXPECT_FALSE(session.HidFound());
}

TEST_F(SessionTest, FailedLoadChangesNothingAndNamesTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / "dq5_session_test";
    std::filesystem::create_directories(dir);
    const auto bad = dir / "broken.Nddt";
    // A file with one line that is not parameter data, so parsing fails after the file is opened.
    std::ofstream(bad) << "not a parameter file\r\n";
    const auto before = session.Store().DeviceMirror();
    LineBuffer lines;
    EXPECT_FALSE(session.LoadFile(FileKind::Param, bad, lines).Ok());
    EXPECT_FALSE(session.LoadFile(FileKind::Param, dir / "missing.Nddt", lines).Ok());
    // Neither failed load changes the device mirror.
    EXPECT_EQ(session.Store().DeviceMirror(), before);
    ASSERT_EQ(rec.messages.size(), 2u);
    // The parse failure names the file as its first argument. The missing file reports
    // FileNotFound with the system error text as its second argument.
    EXPECT_EQ(rec.messages[0].Args.at(0), bad.string());
    EXPECT_EQ(rec.messages[1].Id, MessageId::FileNotFound);
    EXPECT_EQ(rec.messages[1].Args.at(1), "No such file or directory");
    // A failed load writes nothing to the processor.
    EXPECT_TRUE(wire.writes.empty());
    std::filesystem::remove_all(dir);
}

TEST_F(SessionTest, SavedFileLoadsBackAndIsWritten) {
    GoOnline();
    const auto dir = std::filesystem::temp_directory_path() / "dq5_session_save";
    std::filesystem::create_directories(dir);
    const auto file = dir / "set.Nddt";
    LineBuffer lines;
    ASSERT_TRUE(session.SaveFile(FileKind::Param, file, lines).Ok());
    // Changes the store directly, with no frame sent, so the load must restore the saved value.
    SessionTestAccess::Store(session).SetDeviceValue(MakeAddr(4, 4), 1);
    rec.log.clear();
    wire.Clear();
    ASSERT_TRUE(session.LoadFile(FileKind::Param, file, lines).Ok());
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(4, 4)), SimValue(4, 4));
    // The load is reported as one values change from 0/0 to 21/164 with cause 2.
    EXPECT_EQ(rec.log.at(0), "values 0/0-21/164 2");
    EXPECT_EQ(rec.view.Label, LinkText::Downloading);
    // The full write has started: one frame is on the wire and the link shows Downloading.
    EXPECT_EQ(wire.writes.size(), 1u); // module 0 of the full write
    std::filesystem::remove_all(dir);
}

TEST_F(SessionTest, EveryObserverIsToldUntilRemoved) {
    Recorder second;
    session.AddObserver(second);
    session.Link();
    EXPECT_EQ(second.view.Label, LinkText::Searching);
    session.RemoveObserver(second);
    session.Unlink();
    // After removal the second observer keeps the last view it was given, while the remaining
    // recorder sees the unlink.
    EXPECT_EQ(second.view.Label, LinkText::Searching);
    EXPECT_EQ(rec.view.Label, LinkText::Offline);
    EXPECT_EQ(rec.view.Ended, LinkEnd::Unlinked);
}

} // namespace
} // namespace dq5::test
