// `dq5ctl flash` end to end: dq5sim on a HID socket, dq5ctl with the simulated
// HID device preloaded. Exit status, message, what the processor received.
#include "tests/common/sim_fixture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

namespace {

QByteArray Image(qsizetype size) {
    QByteArray image(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        image[i] = static_cast<char>((i * 29 + i / 1013) & 0xFF);
    }
    return image;
}

class CtlFlash : public dq5::test::SimTest {
protected:
    QString File(const QString& name) const { return dir.File(name); }

    // dq5sim on a HID socket only, writing what it receives to received.bin.
    void StartHidSim(const QStringList& extra = {}) {
        StartSim(QStringList{"--no-tcp", "--hid-socket", File("hid.sock"), "--image-out",
                             File("received.bin")} +
                 extra);
        ASSERT_EQ(sim.HidSocket(), File("hid.sock"));
    }

    QString WriteImage(const QString& name, const QByteArray& bytes) {
        QFile f(File(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    void StartCtl(const QStringList& args) {
        ctl.setProcessEnvironment(dq5::test::HidSimEnvironment(File("hid.sock")));
        ctl.setProcessChannelMode(QProcess::MergedChannels);
        ctl.start(QStringLiteral(DQ5CTL_PATH), QStringList{"--hid", "flash"} + args);
        ASSERT_TRUE(ctl.waitForStarted(5000));
    }

    // Exit status and everything printed.
    std::pair<int, QString> FinishCtl(int timeoutMs = 60000) {
        EXPECT_TRUE(ctl.waitForFinished(timeoutMs));
        return {ctl.exitCode(), QString::fromUtf8(ctl.readAll())};
    }

    // Update reports the processor received (its log's rx lines).
    std::size_t ReceivedReports() const { return Received().size(); }

    QProcess ctl;
};

TEST_F(CtlFlash, ARepetitionIsFollowedUntilTheWholeImageIsDelivered) {
    // The processor refuses the check of packet 3 once: the queue is emptied
    // and must be refilled from packet 3, not taken for the end.
    StartHidSim({"--repeat-at", "3"});
    const QByteArray image = Image(20 * 1024 + 100);
    StartCtl({WriteImage("fw.bin", image)});
    const auto [code, output] = FinishCtl();
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("update complete: 21 packets delivered")) << output.toStdString();

    QFile received(File("received.bin"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    QByteArray padded = image;
    padded.resize(21 * 1024, '\0');
    EXPECT_TRUE(received.readAll() == padded);
}

TEST_F(CtlFlash, ImagesThatCannotBeSentAreRefusedBeforeAnythingIsSent) {
    StartHidSim();
    struct Case {
        const char* name;
        QString path;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"empty image", WriteImage("empty.bin", {}), 3, "is empty: nothing to send"},
        {"no image file", File("missing.bin"), 3, "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartCtl({c.path});
        const auto [code, output] = FinishCtl();
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(output.contains(c.message)) << output.toStdString();
        EXPECT_TRUE(output.contains(c.path)) << "names the file";
    }
    EXPECT_EQ(ReceivedReports(), 0u) << "nothing reached the processor";
    EXPECT_FALSE(QFile::exists(File("received.bin")));
}

TEST_F(CtlFlash, AProcessorThatStopsAnsweringEndsTheUpdateWithStatus2) {
    StartHidSim({"--silent-after", "1.5"});
    StartCtl({WriteImage("fw.bin", Image(400 * 1024))});
    const auto [code, output] = FinishCtl();
    EXPECT_EQ(code, 2) << output.toStdString();
    EXPECT_TRUE(output.contains("update failed: the processor stopped answering"))
        << output.toStdString();
    EXPECT_FALSE(output.contains("update complete"));
}

TEST_F(CtlFlash, ARemovedDeviceEndsTheUpdateWithStatus2) {
    StartHidSim();
    StartCtl({WriteImage("fw.bin", Image(1024 * 1024))});
    // Pulled out in the middle of the transfer.
    QDeadlineTimer started(10000);
    while (ReceivedReports() < 500 && !started.hasExpired()) {
        ctl.waitForFinished(50);
    }
    ASSERT_GE(ReceivedReports(), 500u);
    sim.Kill();
    // Removal is noticed within a few seconds: the wait is a guard against a hang, not a timing.
    const auto [code, output] = FinishCtl(20000);
    EXPECT_EQ(code, 2) << output.toStdString();
    EXPECT_TRUE(output.contains("update failed: the device was removed")) << output.toStdString();
}

TEST(SimImageOut, AnUnwritablePathIsAnError) {
    dq5::test::TestDir dir;
    ASSERT_TRUE(dir.Valid());
    for (const QString& path : {dir.File("no/such/folder/image.bin"), dir.Path()}) {
        SCOPED_TRACE(path.toStdString());
        QProcess sim;
        sim.setProcessChannelMode(QProcess::MergedChannels);
        // The program refuses to start, so this runs it by hand to read its exit status and
        // message.
        sim.start(dq5::test::SimProgramPath(),
                  {"--no-tcp", "--hid-socket", dir.File("hid.sock"), "--image-out", path});
        ASSERT_TRUE(sim.waitForFinished(10000)) << "refused at once, not served";
        EXPECT_EQ(sim.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(sim.readAll()).contains("cannot write " + path));
    }
}

} // namespace
