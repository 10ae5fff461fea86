// dq5ctl eq import/export against the simulated processor, a state JSON file and a
// parameter file: what changes, what comes back, and that a refused text changes nothing.
#include "sonavel/files/file_format.h"
#include "tests/common/sim_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace dq5::test {
namespace {

constexpr const char* RoomText = "Filter Settings file\r\n"
                                 "Preamp: -4 dB\r\n"
                                 "Filter 1: ON PK Fc 1000 Hz Gain -3.5 dB Q 2.00\r\n"
                                 "Filter 2: OFF PK Fc 300 Hz Gain -2 dB Q 4\r\n"
                                 "Filter 3: ON LSC 12 dB Fc 100 Hz Gain 4 dB\r\n"
                                 "Filter 4: ON HP Fc 80 Hz Type 24dB Link-Riley\r\n";

// Code stays -1 unless Ctl fills it.
struct CtlRun {
    int Code = -1;
    QString Out;
    QString Err;
};

class CtlEqE2e : public SimTest {
protected:
    // Runs dq5ctl to the end without an event loop and returns its status and both streams.
    // Nothing in this process has to answer it.
    CtlRun Ctl(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(DQ5CTL_PATH), args);
        EXPECT_TRUE(p.waitForStarted(5000));
        EXPECT_TRUE(p.waitForFinished(120000)); // a guard against a hang only
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.File(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.File(name);
    }

    // Returns an empty array both for a missing file and for an empty one.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // (module, slot) of every parameter the processor was asked to write.
    std::vector<std::pair<int, int>> ParameterWrites() {
        std::vector<std::pair<int, int>> out;
        for (const QJsonObject& u : Received()) {
            // Only entries of kind write count, and writes to module 30 are left out.
            if (u.value("kind").toString() == "write" && u.value("module").toInt() != 30) {
                out.emplace_back(u.value("module").toInt(), u.value("slot").toInt());
            }
        }
        return out;
    }

    // These are global options, so they go before the command, as in Tcp() << "eq".
    QStringList Tcp() { return {"--tcp", sim.TcpAddress()}; }

    // A state file as `read --json` writes it and a parameter file, both all zero.
    void WriteStateFiles() {
        QJsonArray modules;
        // Builds ModuleCount rows of SlotRoom zeros each, the shape `read --json` writes.
        for (int m = 0; m < ModuleCount; ++m) {
            QJsonArray row;
            for (int s = 0; s < SlotRoom; ++s) {
                row.append(0);
            }
            modules.append(row);
        }
        Write("state.json",
              QJsonDocument(QJsonObject{{"model", "QOR-DQ5"}, {"modules", modules}}).toJson());
        LineBuffer scrambled;
        // The parameter file is encoded from a default MirrorTable. scrambled is passed to the
        // encoder and not used afterwards.
        const std::string bytes = EncodeParamFile(FileKind::Param, MirrorTable{}, scrambled);
        Write("set.Nddt", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
};

TEST_F(CtlEqE2e, ImportChangesOnlyThatChannelsBandsAndExportGivesTheTextBack) {
    StartSim({"--tcp-port", "0"});
    const QString room = Write("room.txt", RoomText);
    const CtlRun in = Ctl(Tcp() << "eq"
                                << "import" << room << "--module"
                                << "12");
    ASSERT_EQ(in.Code, 0) << in.Err.toStdString();
    EXPECT_TRUE(in.Out.contains("band 1: PK 1000Hz -3.6dB Q 2.00 (line 3)"))
        << in.Out.toStdString();
    EXPECT_TRUE(in.Out.contains("line 4: filter switched off, skipped"));
    EXPECT_TRUE(in.Out.contains("preamp -4.0dB is not applied"));
    EXPECT_TRUE(in.Out.contains("largest difference from the text's filters: 0.13 dB"))
        << in.Out.toStdString();

    const auto writes = ParameterWrites();
    ASSERT_FALSE(writes.empty());
    std::set<int> written;
    // Every write must target module 12, the module named by --module.
    for (const auto& [module, slot] : writes) {
        EXPECT_EQ(module, 12);
        // Bands 21..70 and the high-pass point 16, 17: nothing else of the channel.
        EXPECT_TRUE((slot >= 21 && slot <= 70) || slot == 16 || slot == 17) << slot;
        written.insert(slot);
    }
    // Equal sizes mean no slot was written twice.
    EXPECT_EQ(written.size(), writes.size()); // each value once

    const CtlRun out = Ctl(Tcp() << "eq"
                                 << "export"
                                 << "--module"
                                 << "12");
    ASSERT_EQ(out.Code, 0) << out.Err.toStdString();
    // Filter 2 is absent because it was off. The low shelf comes back at 99.0 Hz with Q 1.00 and
    // the high-pass as Filter 11. The export reads these values from the processor, so they differ
    // slightly from the text.
    EXPECT_TRUE(out.Out.startsWith("Filter 1: ON PK Fc 1000 Hz Gain -3.6 dB Q 2.00\r\n"
                                   "Filter 3: ON LSC Fc 99.0 Hz Gain 4.0 dB Q 1.00\r\n"
                                   "Filter 11: ON HP Fc 80.3 Hz Type 24dB Link-Riley\r\n"))
        << out.Out.toStdString();

    // The exported text imported again changes nothing.
    const std::size_t before = ParameterWrites().size();
    const CtlRun again = Ctl(Tcp() << "eq"
                                   << "import" << Write("back.txt", out.Out.toUtf8()) << "--module"
                                   << "12");
    ASSERT_EQ(again.Code, 0) << again.Err.toStdString();
    EXPECT_TRUE(again.Out.contains("0 values of module 12 changed")) << again.Out.toStdString();
    EXPECT_EQ(ParameterWrites().size(), before);
}

// Describes one text that import must refuse. code is expected from all three targets, and err
// must be a substring of stderr.
struct Refused {
    const char* name;
    QByteArray text;
    QStringList extra;
    int code;
    const char* err;
};

void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

// Builds n enabled PK lines with LF endings. Filters(12) has more filters than there are bands,
// and Filters(10000) is far past that.
QByteArray Filters(int n) {
    QByteArray s;
    for (int i = 0; i < n; ++i) {
        s += "Filter " + QByteArray::number(i + 1) + ": ON PK Fc 100 Hz Gain -1 dB Q 1\n";
    }
    return s;
}

class CtlEqRefused : public CtlEqE2e, public ::testing::WithParamInterface<Refused> {};

// Nothing reaches the processor, the state file or the parameter file.
TEST_P(CtlEqRefused, ChangesNothing) {
    const Refused& c = GetParam();
    StartSim({"--tcp-port", "0"});
    const QString text = Write("bad.txt", c.text);
    WriteStateFiles();
    const QByteArray json = Read(dir.File("state.json"));
    const QByteArray file = Read(dir.File("set.Nddt"));
    // The text is imported into module 8, and extra adds per-case options such as --dry-run.
    const QStringList base = QStringList{"eq", "import", text, "--module", "8"} + c.extra;
    for (const QStringList& where : {Tcp(), QStringList{"--json", dir.File("state.json")},
                                     QStringList{"--file", dir.File("set.Nddt")}}) {
        const bool onProcessor = where.front() == "--tcp";
        // --tcp is a global option and goes before the command, while --json and --file follow it.
        const CtlRun r = Ctl(onProcessor ? where + base : base + where);
        EXPECT_EQ(r.Code, c.code) << where.front().toStdString() << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(c.err)) << r.Err.toStdString();
    }
    // These checks run after all three targets: no parameter write reached the processor, and both
    // files are byte for byte as before.
    EXPECT_TRUE(ParameterWrites().empty());
    EXPECT_EQ(Read(dir.File("state.json")), json);
    EXPECT_EQ(Read(dir.File("set.Nddt")), file);
}

// Binary is built with an explicit length of 10 because its bytes include zeros that would end a
// plain C string. TenMegabyteLine is 10 << 20 = 10485760 x's with no line break. DryRun is a valid
// text that exits 0 and must still change nothing; its empty err always matches.
INSTANTIATE_TEST_SUITE_P(
    Texts, CtlEqRefused,
    ::testing::Values(Refused{"Binary",
                              QByteArray("\x7f"
                                         "ELF\x02\x01\x01\0\0\0",
                                         10),
                              {},
                              3,
                              "not a text file"},
                      Refused{"Empty", "", {}, 3, "empty"},
                      Refused{
                          "TenMegabyteLine", QByteArray(10 << 20, 'x'), {}, 3, "not a filter text"},
                      Refused{"TenThousandFilters", Filters(10000), {}, 3, "10000 filters"},
                      Refused{"MoreFiltersThanBands", Filters(12), {}, 3, "12 EQ filters"},
                      Refused{"DryRun", RoomText, {"--dry-run"}, 0, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Without a processor: the text goes into a state file or a parameter file and
// comes back out of it; the parameter file still passes its checks.
TEST_F(CtlEqE2e, ImportAndExportWorkOnStateAndParameterFiles) {
    // No simulator is started here, so both runs work only on the files from WriteStateFiles.
    WriteStateFiles();
    const QString room = Write("room.txt", RoomText);
    for (const QStringList& where : {QStringList{"--json", dir.File("state.json")},
                                     QStringList{"--file", dir.File("set.Nddt")}}) {
        // Each import is followed by an export of the same module from the same file, and that
        // export must start with band 1 as imported.
        const CtlRun in = Ctl(QStringList{"eq", "import", room, "--module", "3"} + where);
        ASSERT_EQ(in.Code, 0) << in.Err.toStdString();
        const CtlRun out = Ctl(QStringList{"eq", "export", "--module", "3"} + where +
                               QStringList{dir.File("out.txt")});
        ASSERT_EQ(out.Code, 0) << out.Err.toStdString();
        EXPECT_TRUE(Read(dir.File("out.txt"))
                        .startsWith("Filter 1: ON PK Fc 1000 Hz Gain -3.6 dB Q 2.00\r\n"))
            << Read(dir.File("out.txt")).toStdString();
    }
    // file show must still read the changed parameter file and print slots 15 to 18 of module 3
    // with the values the import left there.
    const CtlRun show = Ctl({"file", "show", dir.File("set.Nddt")});
    EXPECT_EQ(show.Code, 0) << show.Err.toStdString();
    EXPECT_TRUE(show.Out.contains("3/15 1\n3/16 204\n3/17 102\n3/18 28\n")) << "band 0 of module 3";
}

} // namespace
} // namespace dq5::test
