// Flashwell against the simulated processor, through the simulated HID device
// (this test runs with libdq5hidsim preloaded in front of hidapi).
#include "flashwell/ui/banded_progress_bar.h"
#include "flashwell/ui/drawn_label.h"
#include "flashwell/ui/updater_dialog.h"
#include "tests/common/sim_fixture.h"
#include "tests/flashwell/event_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace flashwell {
namespace {

using testing::App;
using testing::WaitUntil;

// Dialog whose messages are collected in a list instead of being shown, so tests can read the
// refusal text.
class QuietDlg : public CFlashwellDlg {
public:
    using CFlashwellDlg::CFlashwellDlg;
    QStringList messages;

protected:
    void ShowMessage(const QString& text) override { messages << text; }
};

// dq5sim on a HID socket in the test's folder, writing what it receives to received.bin.
bool StartHidSim(dq5::test::SimProcess& sim, const dq5::test::TestDir& dir,
                 const QStringList& extra = {}) {
    // Runs the simulator without TCP, on a socket in the test folder, writing what it receives to
    // received.bin. Success also requires the simulator to report that same socket path.
    return sim.Start(QStringList{"--no-tcp", "--hid-socket", dir.File("hid.sock"), "--image-out",
                                 dir.File("received.bin")} +
                     extra) &&
           sim.HidSocket() == dir.File("hid.sock");
}

class FlashwellE2E : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.Valid());
        // The simulated device is only reachable when the simulation library is preloaded in front
        // of hidapi.
        ASSERT_NE(qgetenv("LD_PRELOAD").indexOf("dq5hidsim"), -1) << "runs under LD_PRELOAD";
        ASSERT_TRUE(StartHidSim(sim, dir)) << sim.Error().toStdString();
        // The socket path is published in DQ5_HIDSIM_SOCKET for this process and for programs it
        // starts.
        qputenv("DQ5_HIDSIM_SOCKET", sim.HidSocket().toUtf8());
        // The remembered image path goes to a settings file of the test's own.
        qputenv("XDG_CONFIG_HOME", dir.File("config").toUtf8());
        ResetLinkState();
    }
    void TearDown() override { ResetLinkState(); }

    QString ImageOut() const { return dir.File("received.bin"); }

    dq5::test::TestDir dir;
    dq5::test::SimProcess sim;
};

TEST_F(FlashwellE2E, BothProgramsReachDeviceConnectedWithTheKernelVersion) {
    struct Case {
        const char* program;
        QString connected;
    };
    const Case cases[] = {
        {FLASHWELL_EN_PATH, QStringLiteral("status: device connected")},
        {FLASHWELL_CN_PATH, QStringLiteral("status: 设备已连接")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        QProcess program;
        auto env = QProcessEnvironment::systemEnvironment();
        // Tracing makes the program print its status and version lines; the offscreen platform
        // lets it run without a display.
        env.insert("DQ5_FLASHWELL_TRACE", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.Path());
        // Merged channels, so one read collects everything the program prints.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QString::fromUtf8(c.program), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        QString output;
        const bool reached = WaitUntil(
            [&] {
                // Each poll waits at most 50 ms and appends what arrived, since the status and the
                // version can come in different reads.
                program.waitForReadyRead(50);
                output += QString::fromUtf8(program.readAll());
                return output.contains(c.connected) && output.contains("V1.2.0");
            },
            15000);
        // The program is stopped whether or not the text was found, before the next case starts.
        program.terminate();
        program.waitForFinished(5000);
        EXPECT_TRUE(reached) << output.toStdString();
    }
}

TEST_F(FlashwellE2E, TransferWithARepetitionThenRemoval) {
    // The simulator is started with --repeat-at 57, so one repetition occurs during the transfer.
    ASSERT_TRUE(StartHidSim(sim, dir, {"--repeat-at", "57"})) << sim.Error().toStdString();

    // Real hidapi backend, which the preloaded library points at the simulator, wired up the same
    // way as in the unit tests.
    auto backend = MakeHidapiBackend();
    CCommand command;
    CUSBHid hid(*backend, [&](const std::uint8_t* r, std::size_t n) { command.OnReceive(r, n); });
    command.SetDevice(&hid);
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(dir.Path());
    {
        QuietDlg dialog(command, hid, *backend, Language::English);
        dialog.OnInitDialog(true);
        // What the operator waits for before pressing Start.
        ASSERT_TRUE(WaitUntil(
            [&] { return dialog.Static(IDC_STATUS)->Text() == "device connected"; }, 5000));
        EXPECT_EQ(dialog.Static(IDC_VERSION)->Text(), "Kernel Version:V1.2.0");

        // A 200 KiB image whose last packet is partly padding.
        QByteArray image(200 * 1024 - 300, '\0');
        for (qsizetype i = 0; i < image.size(); ++i) {
            image[i] = static_cast<char>((i * 13 + i / 977) & 0xFF);
        }
        const QString path = dir.File("fw.bin");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
        file.close();
        dialog.LoadImageFromPath(path);
        ASSERT_EQ(g_nImageSize, static_cast<std::uint32_t>(image.size()));

        dialog.OnStart();
        dialog.OnStart(); // a second press changes nothing
        const bool done = WaitUntil(
            [&] { return dialog.OutcomeText() == "Upgrade complete" && QFile::exists(ImageOut()); },
            60000);
        // On a timeout the message shows how far the queue and the position had got.
        ASSERT_TRUE(done) << "queue " << command.Queue().GetCount() << " at " << g_nCurrentPos;
        EXPECT_EQ(command.Queue().GetCount(), 0u);
        EXPECT_EQ(dialog.Static(IDC_TITLE)->Text(), "Upgrade Tool") << "the repetition is over";
        EXPECT_EQ(dialog.Progress()->GetPos(), 199);

        QFile received(ImageOut());
        ASSERT_TRUE(received.open(QIODevice::ReadOnly));
        QByteArray padded = image;
        padded.resize(200 * 1024, '\0');
        EXPECT_TRUE(received.readAll() == padded);

        // Unplugging: the processor goes away and the dialog resets.
        sim.Stop();
        EXPECT_TRUE(WaitUntil([&] { return !g_bConnected.load(); }, 5000));
        EXPECT_TRUE(WaitUntil(
            [&] { return dialog.Static(IDC_STATUS)->Text() == "device not connected"; }, 5000));
        EXPECT_EQ(dialog.Static(IDC_VERSION)->Text(), "Kernel Version:");
        EXPECT_FALSE(hid.IsOpen());
        dialog.OnCloseButton();
    }
    QDir::setCurrent(oldDir);
}

TEST_F(FlashwellE2E, EmptyImageRefusedThenRemovalDuringTheTransferIsAFailure) {
    const QString log = dir.File("log.jsonl");
    ASSERT_TRUE(StartHidSim(sim, dir, {"--log", log})) << sim.Error().toStdString();
    // Counts the "rx" entries in the simulator's log, that is, the reports the simulator has
    // received so far.
    auto received = [&] { return dq5::test::SimLog(log, QStringLiteral("rx")).size(); };

    auto backend = MakeHidapiBackend();
    CCommand command;
    CUSBHid hid(*backend, [&](const std::uint8_t* r, std::size_t n) { command.OnReceive(r, n); });
    command.SetDevice(&hid);
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(dir.Path());
    {
        QuietDlg dialog(command, hid, *backend, Language::English);
        dialog.OnInitDialog(true);
        ASSERT_TRUE(WaitUntil(
            [&] { return dialog.Static(IDC_STATUS)->Text() == "device connected"; }, 5000));
        // Baseline after the version exchange; the refused Start must not add to it.
        const std::size_t afterVersion = received();

        // An empty file: refused with a message, nothing goes out.
        const QString empty = dir.File("empty.bin");
        // Opening the file for writing creates it empty.
        QFile(empty).open(QIODevice::WriteOnly);
        dialog.LoadImageFromPath(empty);
        dialog.OnStart();
        ASSERT_EQ(dialog.messages.size(), 1);
        EXPECT_TRUE(dialog.messages[0].startsWith("No upgrade file loaded"));
        dialog.Workers().WaitIdle();
        EXPECT_EQ(command.Queue().GetCount(), 0u) << "nothing queued, not even the end command";
        EXPECT_FALSE(dialog.Session().Sending());
        EXPECT_EQ(received(), afterVersion);

        // A long transfer, and the processor goes away in the middle of it.
        const QString path = dir.File("fw.bin");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 2 MiB of 0x5A is 2048 packets, long enough to kill the simulator once the position
        // passes 5.
        file.write(QByteArray(2 * 1024 * 1024, '\x5A'));
        file.close();
        dialog.LoadImageFromPath(path);
        dialog.OnStart();
        ASSERT_TRUE(WaitUntil([&] { return g_nCurrentPos > 5; }, 10000));
        sim.Kill();
        EXPECT_TRUE(WaitUntil(
            [&] { return dialog.OutcomeText() == "Upgrade failed: the device was removed"; }, 5000))
            << dialog.OutcomeText().toStdString();
        EXPECT_EQ(dialog.Static(IDC_STATUS)->Text(), "device not connected");
        EXPECT_EQ(dialog.Static(IDC_VERSION)->Text(), "Kernel Version:");
        dialog.OnCloseButton();
    }
    QDir::setCurrent(oldDir);
}

} // namespace
} // namespace flashwell
