// End to end: dq5ctl (and the link in-process) against the dq5sim program, over
// TCP loopback, a pseudo-terminal and the simulated HID socket.

#include "sonavel/files/file_format.h"
#include "sonavel/link/qt/comm_form.h"
#include "sonavel/model/tables.h"
#include "tests/common/sim_fixture.h"
#include "tests/link/link_fakes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace dq5::test {
namespace {

// Holds the exit code and the UTF-8 decoded stdout and stderr of one dq5ctl run.
struct CtlResult {
    int code = -1;
    QString out;
    QString err;
};

// Distinct values everywhere, so a value read from the wrong place shows.
int StateValue(int m, int s) {
    // Example: m=2, s=5 gives 262 + 35 + 3 = 300. The modulo keeps every value below 4000 and
    // never negative.
    return (m * 131 + s * 7 + 3) % 4000;
}
std::string NameA(int i) {
    return "Mode A" + std::to_string(i);
}
std::string NameB(int i) {
    return "Eq B" + std::to_string(i);
}

// Builds the simulator's starting state: ModuleCount rows of SlotRoom values each, plus 16 names
// in each preset list.
QByteArray StateJson() {
    QJsonArray modules;
    for (int m = 0; m < ModuleCount; ++m) {
        QJsonArray row;
        for (int s = 0; s < SlotRoom; ++s) {
            row.append(StateValue(m, s));
        }
        modules.append(row);
    }
    QJsonArray a, b;
    for (int i = 0; i < 16; ++i) {
        a.append(QString::fromStdString(NameA(i)));
        b.append(QString::fromStdString(NameB(i)));
    }
    QJsonObject root{{"model", "QOR-DQ5"},
                     {"device_number", "CAFE0042"},
                     {"modules", modules},
                     {"presets_a", a},
                     {"presets_b", b}};
    return QJsonDocument(root).toJson();
}

QJsonObject ReadJson(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Returns -1 when the module, the slot or an integer is missing. No StateValue is negative, so a
// missing entry always fails the comparison.
int At(const QJsonObject& o, int m, int s) {
    return o["modules"].toArray()[m].toArray()[s].toInt(-1);
}

class E2eTest : public SimTest {
protected:
    void SetUp() override {
        // state.json is written before every test, even in tests that never start the simulator.
        ASSERT_TRUE(dir.Valid());
        ASSERT_NO_FATAL_FAILURE(WriteFile("state.json", StateJson()));
    }

    void TearDown() override { StopSim(); }

    QString Path(const char* name) const { return dir.File(QString::fromLatin1(name)); }

    void WriteFile(const char* name, const QByteArray& bytes) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Starts dq5sim from the test state with every endpoint open and a log.
    void StartSim(const QStringList& extra = {}) {
        // Port 0 lets the simulator choose a free TCP port; it is read back afterwards, together
        // with the pseudo-terminal path.
        ASSERT_NO_FATAL_FAILURE(SimTest::StartSim(
            QStringList{"--tcp-port", "0", "--pty", "--hid-socket", Path("hid.sock"), "--state",
                        Path("state.json"), "--state-out", Path("final.json")} +
            extra));
        tcpPort = sim.TcpPort();
        pty = sim.Pty();
        ASSERT_GT(tcpPort, 0);
        ASSERT_FALSE(pty.isEmpty());
    }

    // Ends the simulator; it writes its final state.
    void StopSim() {
        if (sim.Running()) {
            sim.Stop();
        }
    }

    // Builds the dq5ctl transport flags. HID takes no address, because Ctl points the process at
    // the simulator socket through its environment.
    QStringList Transport(CommType c) const {
        switch (c) {
        case CommType::Serial:
            return {"--serial", pty};
        case CommType::Tcp:
            return {"--tcp", "127.0.0.1:" + QString::number(tcpPort)};
        case CommType::Hid:
            return {"--hid"};
        }
        return {};
    }

    // Runs dq5ctl with the transport flags first and the command arguments after them. A timeout
    // fails the test, but the exit code and output are still returned.
    CtlResult Ctl(CommType c, const QStringList& args, int timeoutMs = 60000) {
        QProcess p;
        if (c == CommType::Hid) {
            p.setProcessEnvironment(HidSimEnvironment(Path("hid.sock")));
        }
        p.start(QStringLiteral(DQ5CTL_PATH), Transport(c) + args);
        EXPECT_TRUE(p.waitForFinished(timeoutMs));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    struct LogUnit {
        std::string text; // Describe() of the unit
    };
    // Units the simulator received, in order.
    std::vector<LogUnit> Requests() {
        // Reads the simulator log as one JSON object per line. Only "rx" entries are kept, and
        // their hex payload is decoded and described.
        std::vector<LogUnit> out;
        QFile f(LogPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o["dir"].toString() != "rx") {
                continue;
            }
            const QByteArray bytes = QByteArray::fromHex(o["hex"].toString().toLatin1());
            const std::vector<std::uint8_t> v(bytes.begin(), bytes.end());
            out.push_back({Describe(v)});
        }
        return out;
    }

    // Requests after the last one starting with `after`, without polls and leaving notices.
    std::vector<std::string> RequestsAfter(const std::string& after) {
        const auto all = Requests();
        std::vector<std::string> out;
        for (const auto& u : all) {
            // This is a prefix test. Each match discards everything collected so far, so only
            // requests after the last match remain, and the matching request itself is excluded.
            if (u.text.rfind(after, 0) == 0) {
                out.clear();
                continue;
            }
            if (u.text != "S 176 7696 48" && u.text != "S 183 7728 170") {
                out.push_back(u.text);
            }
        }
        return out;
    }

    int tcpPort = 0;
    QString pty;
};

constexpr const char* EchoRequest = "P 183 7703 81 79 82 45 68 81 53"; // the model echoed

class FullReadTest : public E2eTest, public ::testing::WithParamInterface<CommType> {};

TEST_P(FullReadTest, ReturnsTheSimulatorStateInRequestOrder) {
    // The passwords go to the simulator so the test can later check that neither one appears in
    // the written JSON.
    StartSim({"--panel-password", "8642", "--system-password", "975319"});
    const CtlResult r = Ctl(GetParam(), {"read", "--json", Path("read.json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("QOR-DQ5 device CAFE0042")) << r.out.toStdString();

    const QJsonObject got = ReadJson(Path("read.json"));
    EXPECT_EQ(got["model"].toString(), "QOR-DQ5");
    EXPECT_EQ(got["device_number"].toString(), "CAFE0042");
    // Modules 0..25 are checked in full, but module 30 only in the listed slots.
    for (int m = 0; m <= 25; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            ASSERT_EQ(At(got, m, s), StateValue(m, s)) << m << "/" << s;
        }
    }
    for (int s : {1, 2, 3, 4, 20, 21, 24, 33, 34}) {
        EXPECT_EQ(At(got, 30, s), StateValue(30, s)) << "30/" << s;
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(got["presets_a"].toArray()[i].toString().toStdString(), NameA(i));
        EXPECT_EQ(got["presets_b"].toArray()[i].toString().toStdString(), NameB(i));
    }
    QFile written(Path("read.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_FALSE(text.contains("8642") || text.contains("975319")) << "a password leaked";

    // The expected sequence depends on whether the transport is HID.
    std::vector<std::string> requests = RequestsAfter(EchoRequest);
    EXPECT_EQ(requests, ExpectedFullRead(GetParam() == CommType::Hid));
}

INSTANTIATE_TEST_SUITE_P(Transports, FullReadTest,
                         ::testing::Values(CommType::Serial, CommType::Tcp, CommType::Hid),
                         [](const auto& p) {
                             return std::string(p.param == CommType::Serial ? "Serial"
                                                : p.param == CommType::Tcp  ? "Tcp"
                                                                            : "Hid");
                         });

TEST_F(E2eTest, LoadWritesTheFileAndGoesOnlineAgain) {
    // Example: module 3, slot 4 holds (51 + 4) % 500 = 55. Encoding these values gives the
    // parameter file loaded below.
    MirrorTable file{};
    for (int m = 0; m < ModuleCount; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            file[static_cast<std::size_t>(m)][static_cast<std::size_t>(s)] = (m * 17 + s) % 500;
        }
    }
    LineBuffer lines;
    ASSERT_NO_FATAL_FAILURE(WriteFile(
        "mode.Nddt", QByteArray::fromStdString(EncodeParamFile(FileKind::Param, file, lines))));

    StartSim();
    const CtlResult r = Ctl(CommType::Serial, {"load", Path("mode.Nddt")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The simulator writes final.json only when it stops, so it is stopped before the file is
    // read.
    StopSim();

    const QJsonObject fin = ReadJson(Path("final.json"));
    for (int m = 0; m <= 24; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            // The file sets modules 0..21; the rest is written back as it was read.
            const int want = m <= 21 ? (m * 17 + s) % 500 : StateValue(m, s);
            ASSERT_EQ(At(fin, m, s), want) << m << "/" << s;
        }
    }
    // Only modules 22..28 are read first: the write takes them from the processor.
    const auto requests = RequestsAfter("S 176 7696 28");
    // Counts 29 writes for modules 0..28, followed by one final request.
    ASSERT_EQ(requests.size(), 30u);
    for (int m = 0; m <= 28; ++m) {
        EXPECT_EQ(requests[static_cast<std::size_t>(m)].substr(0, 11),
                  m < 27 ? "P 183 7695 " : "S 183 7695 ");
    }
    EXPECT_EQ(requests.back(), "S 176 7696 25");
}

TEST_F(E2eTest, CorruptFileIsRefusedBeforeLinking) {
    // The simulator is never started: an unreadable or missing file must end dq5ctl with exit code
    // 3 before any link is attempted.
    ASSERT_NO_FATAL_FAILURE(WriteFile("bad.Nddt", "0123ABCD\r\nnonsense\r\n"));
    const CtlResult r = Ctl(CommType::Serial, {"load", Path("bad.Nddt")});
    EXPECT_EQ(r.code, 3);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(Ctl(CommType::Serial, {"load", Path("missing.Nddt")}).code, 3);
}

TEST_F(E2eTest, ListBRecallReReadsModules22To24Only) {
    StartSim();
    const CtlResult r = Ctl(CommType::Serial, {"recall", "b", "3"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // After recall b 3, exactly these three module reads follow, and nothing else.
    EXPECT_EQ(RequestsAfter("S 183 7714 3"),
              (std::vector<std::string>{"S 176 7696 22", "S 176 7696 23", "S 176 7696 24"}));
}

TEST_F(E2eTest, CorruptedReplyIsRequestedAgain) {
    // The simulator corrupts every ninth reply. The read must still return the whole state.
    StartSim({"--corrupt-every", "9"});
    const CtlResult r = Ctl(CommType::Serial, {"read", "--json", Path("read.json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject got = ReadJson(Path("read.json"));
    for (int m = 0; m <= 25; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            ASSERT_EQ(At(got, m, s), StateValue(m, s)) << m << "/" << s;
        }
    }
    auto requests = RequestsAfter(EchoRequest);
    const auto expected = ExpectedFullRead(false);
    // More requests than expected proves that at least one repeat happened. Collapsing consecutive
    // duplicates must then give exactly the normal sequence.
    EXPECT_GT(requests.size(), expected.size());
    // Each repeat follows its first request directly.
    requests.erase(std::unique(requests.begin(), requests.end()), requests.end());
    EXPECT_EQ(requests, expected);
}

TEST_F(E2eTest, SetSendsEachValueAndWaitsForTheAnswers) {
    StartSim();
    // Each argument has the form module/slot=value.
    const CtlResult r = Ctl(CommType::Tcp, {"set", "4/5=77", "9/10=300", "23/3=12"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    StopSim();
    const QJsonObject fin = ReadJson(Path("final.json"));
    EXPECT_EQ(At(fin, 4, 5), 77);
    EXPECT_EQ(At(fin, 9, 10), 300);
    EXPECT_EQ(At(fin, 23, 3), 12);
    const auto requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().text, "S 183 7728 170"); // the leaving notice comes last
}

TEST_F(E2eTest, StoreNamesAPresetAndSaveWritesAFileOfTheProcessor) {
    StartSim();
    // Stores the name under index 5 of list a.
    const CtlResult stored = Ctl(CommType::Serial, {"store", "a", "5", "Karaoke Night"});
    ASSERT_EQ(stored.code, 0) << stored.err.toStdString();
    const CtlResult saved = Ctl(CommType::Serial, {"save", Path("now.EQdt")});
    ASSERT_EQ(saved.code, 0) << saved.err.toStdString();
    StopSim();
    EXPECT_EQ(ReadJson(Path("final.json"))["presets_a"].toArray()[5].toString(), "Karaoke Night");
    // The store went out as index, 0, the name padded to 20 characters.
    bool seen = false;
    for (const auto& u : Requests()) {
        // 75, 97 and 114 are the character codes of "Kar", the start of the stored name.
        seen = seen || u.text.rfind("P 183 7681 5 0 75 97 114", 0) == 0;
    }
    EXPECT_TRUE(seen);

    QProcess show;
    show.start(QStringLiteral(DQ5CTL_PATH), {"file", "show", Path("now.EQdt"), "--json"});
    ASSERT_TRUE(show.waitForFinished(10000));
    ASSERT_EQ(show.exitCode(), 0);
    const QJsonObject o = QJsonDocument::fromJson(show.readAllStandardOutput()).object();
    // The saved file is checked only for modules 22..24 against the simulator state.
    for (int m = 22; m <= 24; ++m) {
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(m)]; ++s) {
            ASSERT_EQ(At(o, m, s), StateValue(m, s)) << m << "/" << s;
        }
    }
}

TEST_F(E2eTest, WrongModelEndsTheSearch) {
    // The simulator reports a different model. dq5ctl must exit with 2, and no echo of the model
    // may reach the simulator.
    StartSim({"--model", "QOR-DQ4"});
    const CtlResult r = Ctl(CommType::Serial, {"read"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("wrong model")) << r.err.toStdString();
    for (const auto& u : Requests()) {
        EXPECT_EQ(u.text.rfind("P 183 7703", 0), std::string::npos); // nothing echoed
    }
}

TEST_F(E2eTest, NoProcessorExitsWithTwo) {
    StartSim();
    // The port came from a simulator that is now stopped, so nothing listens on it.
    const int freePort = tcpPort;
    StopSim();
    tcpPort = freePort;
    const CtlResult r = Ctl(CommType::Tcp, {"get", "0/0"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("no processor")) << r.err.toStdString();
}

TEST_F(E2eTest, FlashSendsTheImageOverHid) {
    QByteArray image;
    // A 3000-byte image with a repeating byte pattern.
    for (int i = 0; i < 3000; ++i) {
        image.append(static_cast<char>((i * 7) & 0xFF));
    }
    ASSERT_NO_FATAL_FAILURE(WriteFile("fw.bin", image));
    StartSim({"--image-out", Path("fw.out")});
    const CtlResult r = Ctl(CommType::Hid, {"flash", Path("fw.bin"), "--prepare", "--jump"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    StopSim();
    QFile got(Path("fw.out"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    const QByteArray bytes = got.readAll();
    // The simulator writes out 3072 bytes; only the first 3000 are compared with the image.
    ASSERT_EQ(bytes.size(), 3072);
    EXPECT_EQ(bytes.left(3000), image);
    QFile log(Path("sim.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray all = log.readAll();
    // The flash commands must appear in the log in this order: start, then send_data, then
    // jump_app.
    const auto start = all.indexOf("\"command\":\"start\"");
    const auto data = all.indexOf("\"command\":\"send_data\"");
    const auto jump = all.indexOf("\"command\":\"jump_app\"");
    EXPECT_TRUE(start >= 0 && start < data && data < jump) << start << " " << data << " " << jump;
}

// The link in this process against a processor that falls silent: it ends as lost
// after its poll and two repetitions went unanswered. The tick timeline (poll at 1 s,
// repeats 2 s and 4 s later, lost 5 s after the first) is pinned exactly by the send
// path's KeepAliveTimeline test; here the real timers and transport get there.
TEST_F(E2eTest, SilentProcessorEndsTheLinkAfterThreeUnansweredPolls) {
    // The variables are static so that one QCoreApplication outlives this test; an existing
    // instance is reused instead of creating a second one.
    static int argc = 1;
    static char name[] = "e2e";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    (void)app;

    // The simulator stops answering 8 seconds after it starts.
    StartSim({"--silent-after", "8"});
    ParameterStore store;
    ProcessorData data;
    // The simulator's log at the moment the link is declared lost.
    struct Watch : RecordingObserver {
        // Takes a snapshot of the log at the moment the link is declared lost, so later traffic
        // cannot change the result.
        void StepDone(CheckMode m) override {
            RecordingObserver::StepDone(m);
            if (m == CheckMode::LinkLost) {
                logAtLoss = SimLog(logPath);
                lost = true;
            }
        }
        QString logPath;
        std::vector<QJsonObject> logAtLoss;
        bool lost = false;
    } obs;
    obs.logPath = LogPath();
    LinkLifecycle link(store, data, obs);
    TForm3 form(link);
    LinkSettings settings;
    settings.SerialPorts = {pty.toStdString()};
    settings.SerialIndex = 0;
    settings.Only = CommType::Serial;
    link.Configure(settings);
    link.LinkBtnClick(true);

    // A guard against a hang only: silence after 8 s, lost about 6 s later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return obs.lost; }, 40000))
        << "the link was not declared lost";

    EXPECT_EQ(obs.checks, (std::vector<CheckMode>{CheckMode::Answered, CheckMode::Online,
                                                  CheckMode::LinkLost}));
    // What reached the processor after its last answer: the poll and its two repetitions.
    std::vector<std::string> unanswered;
    for (const QJsonObject& o : obs.logAtLoss) {
        if (o.value("dir").toString() == "tx") {
            // Each transmission from the simulator resets the list, so only requests after its
            // last answer remain.
            unanswered.clear();
            continue;
        }
        if (o.value("dir").toString() != "rx") {
            continue;
        }
        const QByteArray bytes = QByteArray::fromHex(o.value("hex").toString().toLatin1());
        unanswered.push_back(Describe(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    }
    EXPECT_EQ(unanswered, (std::vector<std::string>(3, "S 176 7696 48")));
    EXPECT_EQ(obs.view.Label, LinkText::Offline);
}

} // namespace
} // namespace dq5::test

namespace dq5::test {
namespace {

// The name becomes the generated test name.
struct UsageCase {
    const char* name;
    QStringList args;
    int code;
};

class CtlUsageTest : public E2eTest, public ::testing::WithParamInterface<UsageCase> {};

// Nothing here reaches a processor: bad command lines and missing files end first.
TEST_P(CtlUsageTest, ExitStatus) {
    QProcess p;
    // Exit code 1 means a bad command line, 3 a missing file and 0 help. Host "h" is never
    // contacted, because the arguments fail first.
    p.start(QStringLiteral(DQ5CTL_PATH), GetParam().args);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), GetParam().code) << p.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CtlUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, 1}, UsageCase{"Unknown", {"frobnicate"}, 1},
        UsageCase{"TwoTransports", {"--tcp", "h", "--hid", "list"}, 1},
        UsageCase{"BadPort", {"--tcp", "h:70000", "read"}, 1},
        UsageCase{"BadAddress", {"--tcp", "h", "get", "31/0"}, 1},
        UsageCase{"BadValue", {"--tcp", "h", "set", "0/1=65536"}, 1},
        UsageCase{"BadIndex", {"--tcp", "h", "recall", "a", "16"}, 1},
        UsageCase{"LongName", {"--tcp", "h", "store", "a", "1", "abcdefghijklmnopqrstu"}, 1},
        UsageCase{"SaveNeedsKind", {"--tcp", "h", "save", "x.txt"}, 1},
        UsageCase{"MissingFile", {"file", "show", "/nonexistent/a.Nddt"}, 3},
        UsageCase{"MissingImage", {"flash", "/nonexistent/fw.bin"}, 3},
        UsageCase{"CurveNeedsOutput", {"curve", "--file", "a.Nddt", "--module", "0"}, 1},
        UsageCase{"Help", {"--help"}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(E2eTest, FileShowAndCurveWorkWithoutAProcessor) {
    // Sets only module 0; every other value stays zero.
    MirrorTable values{};
    values[0][0] = 1;
    values[0][10] = 1;   // band 0 of the music EQ: peak
    values[0][11] = 180; // at about 1 kHz
    values[0][12] = 180; // +12 dB
    values[0][13] = 40;  // Q
    values[0][7] = 360;  // low-pass off
    LineBuffer lines;
    ASSERT_NO_FATAL_FAILURE(WriteFile(
        "m.Nddt", QByteArray::fromStdString(EncodeParamFile(FileKind::Param, values, lines))));

    QProcess show;
    show.start(QStringLiteral(DQ5CTL_PATH), {"file", "show", Path("m.Nddt")});
    ASSERT_TRUE(show.waitForFinished(10000));
    ASSERT_EQ(show.exitCode(), 0);
    const QString text = QString::fromUtf8(show.readAllStandardOutput());
    EXPECT_TRUE(text.startsWith("0/0 1\n"));
    EXPECT_TRUE(text.contains("\n0/12 180\n"));

    QProcess json;
    json.start(QStringLiteral(DQ5CTL_PATH), {"file", "show", Path("m.Nddt"), "--json"});
    ASSERT_TRUE(json.waitForFinished(10000));
    const QJsonObject o = QJsonDocument::fromJson(json.readAllStandardOutput()).object();
    EXPECT_EQ(At(o, 0, 12), 180);

    QProcess csv;
    csv.start(QStringLiteral(DQ5CTL_PATH),
              {"curve", "--file", Path("m.Nddt"), "--module", "0", "--csv"});
    ASSERT_TRUE(csv.waitForFinished(10000));
    ASSERT_EQ(csv.exitCode(), 0);
    const QStringList rows =
        QString::fromUtf8(csv.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One header row plus 463 points, numbered 0..462.
    ASSERT_EQ(rows.size(), 464);
    EXPECT_EQ(rows[0], "index,hz,db");
    EXPECT_EQ(rows[1], "0,10.00,0.0000");
    EXPECT_TRUE(rows[463].startsWith("462,24000.00,"));
    double peak = -100;
    for (int i = 1; i < rows.size(); ++i) {
        peak = std::max(peak, rows[i].section(',', 2).toDouble());
    }
    EXPECT_GT(peak, 6.0); // the boosted band shows

    QProcess png;
    png.start(QStringLiteral(DQ5CTL_PATH), {"curve", "--file", Path("m.Nddt"), "--module", "0",
                                            "--png", Path("c.png"), "--size", "400x120"});
    ASSERT_TRUE(png.waitForFinished(10000));
    ASSERT_EQ(png.exitCode(), 0) << png.readAllStandardError().toStdString();
    QFile img(Path("c.png"));
    ASSERT_TRUE(img.open(QIODevice::ReadOnly));
    // Checks the first bytes of the PNG file signature.
    EXPECT_TRUE(img.read(8).startsWith("\x89PNG"));
}

} // namespace
} // namespace dq5::test
