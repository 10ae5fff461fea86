// `dq5ctl flash` end to end: dq5sim on a HID socket, dq5ctl with the simulated
// HID device preloaded. Exit status, message, what the processor received.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Fills the image with a deterministic pattern. The i/1013 term shifts the repeating i*29
// sequence, so 1024-byte packets differ: i=1 gives 29, and i=1013 gives (29377+1)&0xFF = 194.
QByteArray Image(qsizetype size) {
    QByteArray image(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        image[i] = static_cast<char>((i * 29 + i / 1013) & 0xFF);
    }
    return image;
}

class CtlFlash : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Stops a simulator that is still running so no test leaves a process behind.
    void TearDown() override {
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished(5000);
        }
    }

    QString File(const QString& name) const { return dir.filePath(name); }

    // The simulator's first output line is JSON naming its HID socket. Waiting for that line
    // ensures the socket exists before dq5ctl is started.
    void StartSim(const QStringList& extra = {}) {
        sim.setProgram(QStringLiteral(DQ5SIM_PATH));
        sim.setArguments(QStringList{"--no-tcp", "--hid-socket", File("hid.sock"), "--image-out",
                                     File("received.bin"), "--log", File("log.jsonl")} +
                         extra);
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(5000));
        ASSERT_TRUE(sim.waitForReadyRead(10000));
        const auto line = QJsonDocument::fromJson(sim.readLine()).object();
        ASSERT_EQ(line.value("hid_socket").toString(), File("hid.sock"));
    }

    QString WriteImage(const QString& name, const QByteArray& bytes) {
        QFile f(File(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // The preloaded HID simulator library sends dq5ctl's HID traffic to the simulator socket.
    // ASAN_OPTIONS disables AddressSanitizer's link-order check, which would otherwise reject a
    // library preloaded ahead of its runtime.
    void StartCtl(const QStringList& args) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", QStringLiteral(DQ5HIDSIM_PATH));
        env.insert("DQ5_HIDSIM_SOCKET", File("hid.sock"));
        env.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
        ctl.setProcessEnvironment(env);
        // Output and error output are merged, so FinishCtl returns everything printed.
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
    int ReceivedReports() {
        QFile f(File("log.jsonl"));
        if (!f.open(QIODevice::ReadOnly)) {
            return 0;
        }
        int count = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (QJsonDocument::fromJson(line).object().value("dir").toString() == "rx") {
                ++count;
            }
        }
        return count;
    }

    QTemporaryDir dir;
    QProcess sim;
    QProcess ctl;
};

TEST_F(CtlFlash, ARepetitionIsFollowedUntilTheWholeImageIsDelivered) {
    // The processor refuses the check of packet 3 once: the queue is emptied
    // and must be refilled from packet 3, not taken for the end.
    StartSim({"--repeat-at", "3"});
    // 20*1024+100 = 20580 bytes need 21 packets of 1024. The last packet is padded with zeros,
    // which is why the received file is compared with the image resized to 21*1024.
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
    StartSim();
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
    EXPECT_EQ(ReceivedReports(), 0) << "nothing reached the processor";
    EXPECT_FALSE(QFile::exists(File("received.bin")));
}

TEST_F(CtlFlash, AProcessorThatStopsAnsweringEndsTheUpdateWithStatus2) {
    // The image is large enough that the transfer is still running when the simulator falls
    // silent. The clock checks that dq5ctl gives up within 15 seconds.
    StartSim({"--silent-after", "1.5"});
    StartCtl({WriteImage("fw.bin", Image(400 * 1024))});
    QElapsedTimer clock;
    clock.start();
    const auto [code, output] = FinishCtl();
    EXPECT_EQ(code, 2) << output.toStdString();
    EXPECT_TRUE(output.contains("update failed: the processor stopped answering"))
        << output.toStdString();
    EXPECT_FALSE(output.contains("update complete"));
    EXPECT_LT(clock.elapsed(), 15000);
}

TEST_F(CtlFlash, ARemovedDeviceIsNoticedWithinAFewSeconds) {
    StartSim();
    StartCtl({WriteImage("fw.bin", Image(1024 * 1024))});
    // Pulled out in the middle of the transfer.
    QDeadlineTimer started(10000);
    // waitForFinished(50) serves as a short wait that also returns if dq5ctl exits early. The loop
    // polls the simulator log until 500 reports have arrived or 10 seconds have passed.
    while (ReceivedReports() < 500 && !started.hasExpired()) {
        ctl.waitForFinished(50);
    }
    ASSERT_GE(ReceivedReports(), 500);
    // Killing the simulator stands for pulling the device out mid-transfer. dq5ctl must then fail
    // with status 2 within 3 seconds.
    sim.kill();
    sim.waitForFinished(5000);
    QElapsedTimer clock;
    clock.start();
    const auto [code, output] = FinishCtl(20000);
    EXPECT_EQ(code, 2) << output.toStdString();
    EXPECT_TRUE(output.contains("update failed: the device was removed")) << output.toStdString();
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(SimImageOut, AnUnwritablePathIsAnError) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two paths that cannot be written: one in a folder that does not exist, and the directory
    // itself. For each, the simulator must exit with status 2 at once and name the path.
    for (const QString& path : {dir.filePath("no/such/folder/image.bin"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        QProcess sim;
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start(QStringLiteral(DQ5SIM_PATH),
                  {"--no-tcp", "--hid-socket", dir.filePath("hid.sock"), "--image-out", path});
        ASSERT_TRUE(sim.waitForFinished(10000)) << "refused at once, not served";
        EXPECT_EQ(sim.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(sim.readAll()).contains("cannot write " + path));
    }
}

} // namespace
