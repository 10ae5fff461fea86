// dq5ctl file show: the lines a load writes, the lines it skips, and faults that
// name the file and the reason.
#include "sonavel/files/file_format.h"
#include "sonavel/model/tables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dq5 {
namespace {

struct CtlRun {
    int Code = -1;
    QString Out;
    QString Err;
};

// Starts the dq5ctl binary whose path is fixed at build time through DQ5CTL_PATH and waits up to
// 20 seconds. A timeout fails the test, but whatever output was captured is still returned.
CtlRun FileShow(const QString& path) {
    QProcess p;
    p.start(QStringLiteral(DQ5CTL_PATH), {"file", "show", path});
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on and fails
// later, when dq5ctl reads the missing file.
void Write(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class FileShowTest : public ::testing::Test {
protected:
    // Every test gets a fresh QTemporaryDir, so files with the same name in different tests never
    // meet.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(FileShowTest, SkippedLinesAreMarked) {
    MirrorTable device{};
    device[0][1] = 10;
    device[22][0] = 5;
    LineBuffer scrambled;
    Write(Path("a.Nddt"), EncodeParamFile(FileKind::Param, device, scrambled));

    const CtlRun r = FileShow(Path("a.Nddt"));
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    const QStringList lines = r.Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1636);
    EXPECT_EQ(lines[1], "0/1 10");
    // Modules 22..26 are carried but not loaded from a parameter file.
    int skipped = 0;
    // Counts only the lines that dq5ctl marks with the "skipped (line N)" prefix.
    for (const QString& l : lines) {
        skipped += l.startsWith("skipped (line ") ? 1 : 0;
    }
    // Each module takes SlotCount[m] + 1 lines, so the expected number of skipped lines is that
    // sum over modules 22 to 26.
    int late = 0;
    for (int m = 22; m <= 26; ++m) {
        late += SlotCount[static_cast<std::size_t>(m)] + 1;
    }
    EXPECT_EQ(skipped, late);
    // The lambda is called in place. It gives the line number of 22/0 as 3 plus SlotCount[m] + 1
    // for each of modules 0 to 21, the same count per module that `late` uses.
    EXPECT_TRUE(lines.contains(QString("skipped (line %1): 22/0 5").arg(2 + 1 + [] {
        int before = 0;
        for (int m = 0; m < 22; ++m) {
            before += SlotCount[static_cast<std::size_t>(m)] + 1;
        }
        return before;
    }())));
}

TEST_F(FileShowTest, FaultsNameTheFileAndTheReason) {
    MirrorTable device{};
    // Line 12 (index 11) is not a pair of numbers; the checksum line of the
    // second file no longer matches.
    LineBuffer plain = PlainFileLines(FileKind::Param, device);
    plain[11] = "12";
    std::string notNumbers;
    // Each line is scrambled on its own and ends in CRLF, which builds the file line by line
    // instead of through EncodeParamFile.
    for (const auto& l : plain) {
        notNumbers += ScrambleLine(l) + "\r\n";
    }
    Write(Path("bad.Nddt"), notNumbers);
    // The lines are taken fresh, so the second file differs from a good one only in its last line.
    plain = PlainFileLines(FileKind::Param, device);
    plain.back() = "CCCCK: 7";
    std::string damaged;
    for (const auto& l : plain) {
        damaged += ScrambleLine(l) + "\r\n";
    }
    Write(Path("damaged.Nddt"), damaged);
    // A directory with a parameter-file name, to reach the directory fault and not the open fault.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.Nddt"));

    struct Case {
        QString File;
        QString Message;
    };
    const Case cases[] = {
        {Path("none.Nddt"), "cannot open " + Path("none.Nddt") + ": No such file or directory"},
        {Path("folder.Nddt"), Path("folder.Nddt") + " is a directory"},
        {Path("damaged.Nddt"),
         Path("damaged.Nddt") + ": the checksum does not match, the file is damaged"},
        {Path("bad.Nddt"), Path("bad.Nddt") + " line 12: not a parameter line"},
    };
    // Every fault must give exit code 3 and a single stderr message prefixed "dq5ctl: ", with
    // nothing on stdout, so a failed load prints no partial lines.
    for (const Case& c : cases) {
        const CtlRun r = FileShow(c.File);
        EXPECT_EQ(r.Code, 3) << c.File.toStdString();
        EXPECT_EQ(r.Err.trimmed(), "dq5ctl: " + c.Message);
        EXPECT_TRUE(r.Out.isEmpty());
    }
}

} // namespace
} // namespace dq5
