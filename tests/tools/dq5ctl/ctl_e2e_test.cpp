// dq5ctl against the simulated processor and its faults: exit status, message,
// a generous time bound, and nothing written when a command fails.
#include "platform/network_address.h"
#include "tests/common/sim_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

// Transport each case uses. Tcp, Pty and Hid talk to the simulator. None passes no transport
// option but still starts the simulator. Refused, NotFound and NoAnswer start no simulator and
// point --tcp at an address that fails in its own way.
enum class Via { None, Tcp, Pty, Hid, Refused, NotFound, NoAnswer };

// One dq5ctl run and what it must produce. The cases are listed in Cases below, and each test is
// named after its name.
struct CtlCase {
    const char* name;
    QStringList simArgs; // STATE stands for a state file with 0/1 = 10 and 26/0 = 5
    Via via;
    QStringList args;     // OUT stands for a file in the test's folder
    int code;             // -1: 0 or 2 (a fault that may or may not hit what matters)
    const char* out;      // expected on stdout (substring), "" none
    const char* err;      // expected on stderr (substring), "" none
    bool outFile = false; // OUT exists afterwards
};

// gtest prints a failing parameter through this, so a failure shows only the case name instead of
// the struct's bytes.
void PrintTo(const CtlCase& c, std::ostream* os) {
    *os << c.name;
}

class CtlE2e : public SimTest, public ::testing::WithParamInterface<CtlCase> {
protected:
    // The loop writes 27 rows, for modules 0 to 26. Row 0 is [0, 10], row 26 is [5] and every
    // other row is empty, so get 0/1 prints 10 and get 26/0 prints 5. The checks use EXPECT rather
    // than ASSERT because an ASSERT cannot be used in a function that returns a value.
    QString StateFile() {
        QJsonArray modules;
        for (int m = 0; m <= 26; ++m) {
            QJsonArray row;
            if (m == 0) {
                row = QJsonArray{0, 10};
            } else if (m == 26) {
                row = QJsonArray{5};
            }
            modules.append(row);
        }
        const QString path = dir.File("state.json");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"modules", modules}}).toJson());
        return path;
    }

    // Write frames the processor received, apart from the identity echo and the leaving notice.
    int WritesReceived() {
        int n = 0;
        for (const QJsonObject& u : Received()) {
            const QString hex = u.value("hex").toString();
            // A frame counts only if it has at least six bytes (12 hex characters) and its first
            // and fourth bytes match the two checked values. The two bytes after those are read as
            // the address.
            if (hex.size() < 12 || hex.left(2).toLower() != "f5" ||
                hex.mid(6, 2).toLower() != "b7") {
                continue;
            }
            const int addr = hex.mid(8, 4).toInt(nullptr, 16);
            // Writes to the two listed addresses are left out; any other address counts.
            if (addr != 7703 && addr != 7728) {
                ++n;
            }
        }
        return n;
    }
};

TEST_P(CtlE2e, Case) {
    const CtlCase& c = GetParam();
    QStringList simArgs = c.simArgs;
    // removeAll returns how many entries it removed. A case naming STATE therefore gets --state
    // and a freshly written file in its place, appended after the other simulator options.
    if (simArgs.removeAll("STATE") > 0) {
        simArgs << "--state" << StateFile();
    }
    QTcpServer silent; // accepts and never answers
    QProcess ctl;
    QStringList args;
    // Via::None cases are usage or file faults that open no link. The simulator is still started
    // so WritesReceived can show that nothing reached it.
    const bool needsSim =
        c.via == Via::Tcp || c.via == Via::Pty || c.via == Via::Hid || c.via == Via::None;
    if (needsSim) {
        // Port 0 lets the simulator pick a free TCP port. The pty and the HID socket are opened
        // too, so one start serves every transport.
        StartSim(simArgs +
                 QStringList{"--tcp-port", "0", "--pty", "--hid-socket", dir.File("hid.sock")});
    }
    switch (c.via) {
    case Via::Tcp:
        args << "--tcp" << sim.TcpAddress();
        break;
    case Via::Pty:
        args << "--serial" << sim.Pty();
        break;
    case Via::Hid:
        args << "--hid";
        // dq5ctl finds the simulated HID device through its environment, which is set to the
        // simulator's socket.
        ctl.setProcessEnvironment(HidSimEnvironment(sim.HidSocket()));
        break;
    case Via::Refused: {
        QTcpServer probe; // a port that was free a moment ago: closed now
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const auto port = probe.serverPort();
        probe.close();
        args << "--tcp" << QString("127.0.0.1:%1").arg(port);
        break;
    }
    case Via::NotFound:
        // Names under .invalid never resolve, so the lookup fails instead of connecting.
        args << "--tcp"
             << "dq5.invalid:8899";
        break;
    case Via::NoAnswer:
        // silent is declared before the switch, so it keeps listening until the test ends. It
        // accepts only while processEvents runs below and never replies, so dq5ctl times out.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        args << "--tcp" << QString("127.0.0.1:%1").arg(silent.serverPort());
        break;
    case Via::None:
        break;
    }
    const QString out = dir.File("out.json");
    // OUT, FOLDER and EMPTY are replaced by paths in the test folder; any other word is passed as
    // it stands.
    for (const QString& a : c.args) {
        if (a == "OUT") {
            args << out;
        } else if (a == "FOLDER") {
            // This is a directory named like a parameter file, so save and load reach the file
            // step and fail there on it being a directory.
            ASSERT_TRUE(QDir(dir.Path()).mkdir("folder.Nddt"));
            args << dir.File("folder.Nddt");
        } else if (a == "EMPTY") {
            QFile f(dir.File("empty.json"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // There are four modules and only module 0 holds values. curve --module 3 therefore
            // finds module 3 empty and reports nothing to draw.
            f.write(R"({"model": "QOR-DQ5", "modules": [[1, 2], [], [], []]})");
            args << dir.File("empty.json");
        } else {
            args << a;
        }
    }
    ctl.start(QStringLiteral(DQ5CTL_PATH), args);
    ASSERT_TRUE(ctl.waitForStarted(5000));
    // The event loop of this process must run for the silent listener to accept.
    // The deadline only guards against a hang: every case ends on its own.
    const QDeadlineTimer hang(120000);
    // The wait polls in 20 ms steps so the event loop of this process keeps turning between waits.
    while (!ctl.waitForFinished(20)) {
        QCoreApplication::processEvents();
        ASSERT_FALSE(hang.hasExpired()) << "dq5ctl did not end";
    }
    const QString stdoutText = QString::fromUtf8(ctl.readAllStandardOutput());
    const QByteArray stderrBytes = ctl.readAllStandardError();
    const QString stderrText = QString::fromUtf8(stderrBytes);

    // A code of -1 accepts 0 or 2, since a random fault may or may not hit a frame the command
    // needs.
    if (c.code >= 0) {
        EXPECT_EQ(ctl.exitCode(), c.code) << stderrText.toStdString();
    } else {
        EXPECT_TRUE(ctl.exitCode() == 0 || ctl.exitCode() == 2) << stderrText.toStdString();
    }
    const QString both = stdoutText + stderrText;
    // On success with expected text, stdout must contain that text. On failure, or when the case
    // expects nothing, stdout must be empty.
    if (*c.out && ctl.exitCode() == 0) {
        EXPECT_TRUE(stdoutText.contains(c.out)) << stdoutText.toStdString();
    } else if (ctl.exitCode() != 0 || !*c.out) {
        EXPECT_TRUE(stdoutText.isEmpty()) << stdoutText.toStdString();
    }
    if (*c.err) {
        // The expected message may come on either stream, so both are searched.
        EXPECT_TRUE(both.contains(c.err)) << both.toStdString();
    }
    // English only, and nothing from Qt itself.
    for (const char ch : stderrBytes) {
        // Every stderr byte must be below 0x80, which means plain ASCII.
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << stderrText.toStdString();
    }
    EXPECT_FALSE(stderrText.contains("QNativeSocketEngine")) << stderrText.toStdString();
    EXPECT_FALSE(both.contains("device ?"));
    // A failed command writes nothing: no file, and no value to the processor.
    if (ctl.exitCode() != 0) {
        EXPECT_FALSE(QFile::exists(out));
        if (needsSim) {
            EXPECT_EQ(WritesReceived(), 0);
        }
    } else {
        EXPECT_EQ(QFile::exists(out), c.outFile);
        // Only read writes a state file with the device number. It must be 12345678, the same
        // number the stdout expectation names.
        if (c.outFile && c.args.front() == "read") {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
            EXPECT_EQ(state.value("device_number").toString(), "12345678");
        }
    }
    // Exit status 1 must print exactly one line on stderr. The usage case, whose expected message
    // is the help hint, prints two.
    if (ctl.exitCode() == 1) {
        EXPECT_EQ(stderrText.count('\n'), c.err == QStringLiteral("try 'dq5ctl --help'") ? 2 : 1)
            << stderrText.toStdString();
    }
}

// The table gives exit status by kind: 1 for a malformed or impossible request, 2 for link and
// processor faults, and 3 for file faults and nothing to draw.
const CtlCase Cases[] = {
    {"get_named_modules_only",
     {"STATE"},
     Via::Tcp,
     {"get", "0/1", "26/0"},
     0,
     "0/1 10\n26/0 5",
     ""},
    {"get_over_hid", {"STATE"}, Via::Hid, {"get", "26/0"}, 0, "26/0 5", ""},
    {"get_slot_no_request_returns", {}, Via::Tcp, {"get", "30/7"}, 1, "", "no request"},
    {"get_slot_past_the_module", {}, Via::Tcp, {"get", "26/20"}, 1, "", "module 26 has"},
    {"set_confirms", {}, Via::Tcp, {"set", "0/1=5", "9/3=2"}, 0, "set 0/1 = 5\nset 9/3 = 2", ""},
    {"set_quiet", {}, Via::Tcp, {"-q", "set", "0/1=5"}, 0, "", ""},
    {"store_confirms", {}, Via::Tcp, {"store", "a", "3", "Stage"}, 0, "stored preset a 3", ""},
    {"recall_confirms", {}, Via::Pty, {"recall", "b", "2"}, 0, "recalled preset b 2", ""},
    {"read_json", {}, Via::Pty, {"read", "--json", "OUT"}, 0, "device 12345678", "", true},
    // The device number is a second frame: lost, it is asked for again, never left out.
    {"read_lost_device_number_serial",
     {"--corrupt-every", "6"},
     Via::Pty,
     {"read", "--json", "OUT"},
     -1,
     "device 12345678",
     "",
     true},
    {"read_lost_device_number_hid",
     {"--corrupt-every", "5"},
     Via::Hid,
     {"read", "--json", "OUT"},
     -1,
     "device 12345678",
     "",
     true},
    {"read_processor_falls_silent",
     {"--silent-after", "1"},
     Via::Pty,
     {"read", "--json", "OUT"},
     2,
     "",
     "link lost"},
    {"read_unwritable_json",
     {},
     Via::Tcp,
     {"read", "--json", "/nonexistent-dq5/x.json"},
     3,
     "",
     "cannot write"},
    {"save_to_a_folder", {}, Via::Tcp, {"save", "FOLDER"}, 3, "", "directory"},
    // File faults are worded by the files library, with the file and the reason.
    {"save_into_a_missing_folder",
     {},
     Via::Tcp,
     {"save", "/nonexistent-dq5/x.Nddt"},
     3,
     "",
     "cannot write /nonexistent-dq5/x.Nddt: No such file or directory"},
    {"load_a_missing_file",
     {},
     Via::Tcp,
     {"load", "/nonexistent-dq5/x.Nddt"},
     3,
     "",
     "cannot open /nonexistent-dq5/x.Nddt: No such file or directory"},
    {"load_a_folder", {}, Via::Tcp, {"load", "FOLDER"}, 3, "", "folder.Nddt is a directory"},
    {"wrong_model", {"--model", "QOR-DQ4"}, Via::Tcp, {"get", "0/1"}, 2, "", "wrong model"},
    {"refused", {}, Via::Refused, {"get", "0/1"}, 2, "", "refused"},
    {"host_not_found", {}, Via::NotFound, {"get", "0/1"}, 2, "", "not found"},
    {"no_answer", {}, Via::NoAnswer, {"get", "0/1"}, 2, "", "timed out"},
    {"usage_one_line", {}, Via::None, {"get"}, 1, "", "try 'dq5ctl --help'"},
    {"curve_nothing_to_draw",
     {},
     Via::None,
     {"curve", "--json", "EMPTY", "--module", "3", "--csv"},
     3,
     "",
     "nothing to draw"},
};

// Each test is named after its case, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CtlE2e, ::testing::ValuesIn(Cases),
                         [](const auto& p) { return std::string(p.param.name); });

// Without --tcp the address comes from the settings file, and the run says so.
class CtlSettingsE2e : public SimTest {
protected:
    // XDG_CONFIG_HOME points into the test folder, so dq5ctl reads config/DQ5/dq5.ini from there.
    // The QProcess is a member so its output can still be read after Run returns.
    QProcess& Run(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.File("config"));
        ctl.setProcessEnvironment(env);
        ctl.start(QStringLiteral(DQ5CTL_PATH), args);
        EXPECT_TRUE(ctl.waitForStarted(5000));
        EXPECT_TRUE(ctl.waitForFinished(120000)); // a guard against a hang only
        return ctl;
    }
    void WriteSettings(const QString& host, const QString& port) {
        // mkpath creates config and config/DQ5 if they are missing. The file holds one [network]
        // section with a host and a port.
        QDir().mkpath(dir.File("config/DQ5"));
        QFile f(dir.File("config/DQ5/dq5.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("[network]\nhost=%1\nport=%2\n").arg(host, port).toUtf8());
    }
    QProcess ctl;
};

TEST_F(CtlSettingsE2e, NetworkUsesTheAddressOfTheSettingsFile) {
    StartSim({"--tcp-port", "0"});
    // The settings file is written after the simulator starts, since its port is known only then.
    WriteSettings("127.0.0.1", QString::number(sim.TcpPort()));
    Run({"--network", "get", "0/0"});
    const QString err = QString::fromUtf8(ctl.readAllStandardError());
    EXPECT_EQ(ctl.exitCode(), 0) << err.toStdString();
    // Without a --state file, the simulator answers 20 for 0/0.
    EXPECT_EQ(QString::fromUtf8(ctl.readAllStandardOutput()), "0/0 20\n");
    // stderr must name both the address used and the file it came from.
    EXPECT_TRUE(err.contains(QString("TCP address 127.0.0.1:%1 from %2")
                                 .arg(sim.TcpPort())
                                 .arg(dir.File("config/DQ5/dq5.ini"))))
        << err.toStdString();
}

// `list` only prints the address it would use; it opens no connection.
QString FactoryLine() {
    // This is the expected list output: "tcp " followed by the built-in host and port as
    // AddressText formats them.
    return QString::fromStdString("tcp " + AddressText({FactoryTcpHost, FactoryTcpPort}) + "\n");
}

TEST_F(CtlSettingsE2e, ListNamesTheBuiltInAddressWhenTheFileSetsNone) {
    // No settings file is written in this test, so the built-in address must be used.
    Run({"--network", "list"});
    EXPECT_EQ(ctl.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(ctl.readAllStandardOutput()), FactoryLine());
    EXPECT_TRUE(QString::fromUtf8(ctl.readAllStandardError()).contains("(built in; none set in"));
}

TEST_F(CtlSettingsE2e, AGarbageHostInTheFileIsNotUsed) {
    // A host containing a space is not used. list falls back to the built-in address, and stderr
    // names the host fault.
    WriteSettings("dq5 box", "5555");
    Run({"--network", "list"});
    EXPECT_EQ(QString::fromUtf8(ctl.readAllStandardOutput()), FactoryLine());
    EXPECT_TRUE(QString::fromUtf8(ctl.readAllStandardError()).contains("host in"));
}

} // namespace
} // namespace dq5::test
