// The updater dialog's handlers, offscreen, with a fake HID device.
#include "flashwell/ui/banded_progress_bar.h"
#include "flashwell/ui/drawn_label.h"
#include "flashwell/ui/picture_button.h"
#include "flashwell/ui/pictures.h"
#include "flashwell/ui/updater_dialog.h"
#include "tests/flashwell/event_wait.h"
#include "tests/flashwell/fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace flashwell {
namespace {

using testing::App;
using testing::WaitUntil;

// Test double of the dialog: it records every message instead of showing it, returns the `chosen`
// path from the file chooser, and can make device-notification registration fail.
class TestDlg : public CFlashwellDlg {
public:
    using CFlashwellDlg::CFlashwellDlg;
    // Every text passed to ShowMessage, in order, so tests can check that exactly one refusal was
    // reported and what it began with.
    QStringList messages;
    // What OnOpenFile gets back from ChooseImageFile; it stays empty unless a test sets it first.
    QString chosen;
    // When true, registration reports failure without calling the base version at all, because
    // `&&` stops at the first false operand.
    bool registrationFails = false;

protected:
    void ShowMessage(const QString& text) override { messages << text; }
    QString ChooseImageFile() override { return chosen; }
    bool RegisterDeviceNotifications() override {
        return !registrationFails && CFlashwellDlg::RegisterDeviceNotifications();
    }
};

// A processor that answers like the real one: a version text, acknowledgements,
// and (once, when asked) a repetition request for one packet's check.
void Answer(test::FakeHidDevice& device, const std::vector<std::uint8_t>& report, int& resendAt) {
    // The leading byte is skipped, so the text starts with the command name; the fake answers by
    // pushing a reply under its own lock.
    const std::string text(report.begin() + 1, report.end());
    // The version request gets the same reply that Connect uses, so the dialog shows V1.2.0.
    if (text.starts_with("KX_HID_READ_CORE_VERSIONS")) {
        device.PushLocked(test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"));
    } else if (text.starts_with("KX_HID_UPDATE_CHECK_DATA") && report[27] == resendAt) {
        resendAt = -1;
        device.PushLocked(test::Resend());
    } else {
        // Every other report is acknowledged, including the repeated packet's second check.
        device.PushLocked(test::Ack());
    }
}

// Each test gets a fresh fake backend, command and HID object. The dialog is built later, in Make,
// so a test can plug a device in first or leave it out.
class DialogTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so backend and command already exist when hid
    // receives them. The lambda forwards every report hid reads to command.OnReceive.
    DialogTest()
        : hid(backend, [this](const std::uint8_t* r, std::size_t n) { command.OnReceive(r, n); }) {
        App();
        // Links the command back to hid, so queued commands are written to the fake device.
        command.SetDevice(&hid);
    }
    void SetUp() override {
        // The link state is shared across tests, so it is reset before each test and again in
        // TearDown.
        ResetLinkState();
        SetReplyText({});
        ASSERT_TRUE(dir.isValid());
        // The working folder and XDG_CONFIG_HOME both point into the temporary folder, so the
        // remembered path and the settings file stay inside it. The previous values are kept for
        // TearDown.
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // Whether the variable existed is recorded apart from its value, so TearDown can unset it
        // instead of leaving it set to an empty string.
        hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    }
    void TearDown() override {
        // The dialog goes first, while the temporary folder is still current and the configuration
        // variable still points into it.
        dialog.reset();
        QDir::setCurrent(previousDir);
        if (hadConfig) {
            qputenv("XDG_CONFIG_HOME", previousConfig);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
        ResetLinkState();
    }
    // Builds a new dialog on the fixture's command, hid and backend and runs its initialisation.
    // restartProgram is replaced by a counter, so Refresh can be observed without relaunching
    // anything.
    TestDlg& Make(Language language = Language::English) {
        dialog = std::make_unique<TestDlg>(command, hid, backend, language);
        dialog->restartProgram = [this] { ++restarts; };
        dialog->OnInitDialog(false);
        return *dialog;
    }
    // Each byte is (i*7 + i/1024) & 0xFF, so the value also depends on the 1024-byte block: byte 0
    // is 0, and byte 1024 is (7168+1) & 0xFF = 1. A packet stored at the wrong place therefore
    // changes the comparison in the transfer test.
    QString WriteImage(const QString& name, std::size_t size) {
        QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(static_cast<qsizetype>(size), '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>((i * 7 + i / 1024) & 0xFF);
        }
        file.write(bytes);
        return path;
    }
    QString StatusText() { return dialog->Static(IDC_STATUS)->Text(); }
    QString VersionText() { return dialog->Static(IDC_VERSION)->Text(); }
    // The version reply as the reader hands it over, then the dialog's queued call.
    void Connect(std::string_view reply = "KX_HID_CORE_VERSIONS+V1.2.0+") {
        // Builds the reply as the reader would deliver it and hands it straight to the command,
        // bypassing the fake device. processEvents then runs the dialog's queued call, after which
        // the session must be connected.
        const auto text = test::AsInput(test::TextReply(reply));
        command.OnReceive(text.data(), text.size());
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog->Session().IsConnected());
    }
    bool WaitConnected() {
        // Text 5 of the dialog's language is the connected status. The wait allows up to 5 s,
        // because here the reply comes through the reader thread.
        return WaitUntil([&] { return StatusText() == dialog->Texts().Text(5).data(); }, 5000);
    }

    QTemporaryDir dir;
    QString previousDir;
    QByteArray previousConfig;
    bool hadConfig = false;
    // Declaration order matters: dialog is destroyed before hid, command and backend, which it was
    // built on.
    test::FakeHidBackend backend;
    CCommand command;
    CUSBHid hid;
    std::unique_ptr<TestDlg> dialog;
    int restarts = 0;
};

TEST_F(DialogTest, FirstRunShowsAnEmptyPathAndNoImage) {
    // Chinese build with nothing remembered in the fresh configuration folder.
    auto& dlg = Make(Language::Chinese);
    EXPECT_EQ(dlg.PathEdit()->text(), QString()) << "nothing remembered: no folder shown";
    EXPECT_EQ(g_nImageSize, 0u);
    EXPECT_EQ(dlg.Static(IDC_TITLE)->Text(), QStringLiteral("升级工具"));
    EXPECT_EQ(StatusText(), QStringLiteral("设备未连接"));
    EXPECT_EQ(dlg.Static(IDC_STATUS)->TextColor(), QColor(255, 255, 255));
    EXPECT_EQ(dlg.Button(IDC_START)->text(), QStringLiteral("开始升级"));
    EXPECT_EQ(dlg.Button(IDC_START)->ShownPicture(), 2013);
    // Without a plugged device the startup timer is not started.
    EXPECT_FALSE(dlg.StartupTimerRunning()) << "no device, no version request";
    EXPECT_EQ(dlg.size(), QSize(800, 400));
}

TEST_F(DialogTest, ChosenImageIsRememberedAndLoadedAtTheNextStart) {
    auto& dlg = Make();
    dlg.chosen = WriteImage("fw.bin", 3000);
    // OnOpenFile takes its path from ChooseImageFile, which here returns the file just written.
    dlg.OnOpenFile();
    EXPECT_EQ(g_nImageSize, 3000u);
    EXPECT_EQ(dlg.PathEdit()->text(), dlg.chosen);
    // Remembered in the configuration folder under the old section and key, not
    // in the working folder.
    QSettings settings(dir.filePath("config/DQ5/dq5.ini"), QSettings::IniFormat);
    EXPECT_EQ(settings.value("DefaultFileNamePath/FileNamePath").toString(), dlg.chosen);
    EXPECT_FALSE(QFile::exists(dir.filePath("DefaultFileNamePath.ini")));

    // Copied because dlg refers to the dialog that dialog.reset() destroys on the next line.
    const QString chosen = dlg.chosen;
    dialog.reset();
    // With the link state reset in between, the size and image checked below must come from the
    // new dialog's load at start.
    ResetLinkState();
    auto& next = Make();
    EXPECT_EQ(next.PathEdit()->text(), chosen);
    EXPECT_EQ(g_nImageSize, 3000u);
    ASSERT_TRUE(command.Image());
    EXPECT_EQ(command.Image()->size(), 3000u);
}

TEST_F(DialogTest, ImageOver10MiBIsRefusedAndNothingIsKept) {
    auto& dlg = Make();
    dlg.LoadImageFromPath(WriteImage("ok.bin", 2048));
    ASSERT_EQ(g_nImageSize, 2048u);
    const QString big = dir.filePath("big.bin");
    // 0xA00001 is 10 MiB (0xA00000 = 10485760) plus one byte, the smallest size over the limit.
    // resize_file grows a 1-byte file so the test does not fill 10 MiB byte by byte.
    std::filesystem::resize_file(std::filesystem::path(WriteImage("big.bin", 1).toStdString()),
                                 0xA00001);
    dlg.LoadImageFromPath(big);
    // The refusal also drops the 2048-byte image loaded before it.
    EXPECT_EQ(g_nImageSize, 0u);
    EXPECT_FALSE(command.Image());
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_TRUE(dlg.messages[0].contains("10 MiB"));

    // A missing file is reported with a second message, yet the path edit still shows the path
    // that was asked for.
    dlg.LoadImageFromPath(dir.filePath("missing.bin"));
    EXPECT_EQ(dlg.messages.size(), 2);
    EXPECT_EQ(dlg.PathEdit()->text(), dir.filePath("missing.bin"));
}

TEST_F(DialogTest, CommandsWaitForTheConnection) {
    backend.Plug();
    auto& dlg = Make();
    dlg.LoadImageFromPath(WriteImage("fw.bin", 3000));
    // Plugged and loaded, but not yet connected: none of these handlers may queue anything.
    dlg.OnPrepare();
    dlg.OnResetButton();
    dlg.OnJump();
    dlg.OnStart();
    // WaitIdle lets any work the handlers handed to workers finish before the queue is counted.
    dlg.Workers().WaitIdle();
    EXPECT_EQ(command.Queue().GetCount(), 0u);

    Connect();
    // Pointers to member functions pair each handler with the command code it must queue. Each
    // round empties the queue, so the next count starts from zero.
    const std::pair<void (CFlashwellDlg::*)(), int> cases[] = {
        {&CFlashwellDlg::OnPrepare, kCmdUpdateStart},
        {&CFlashwellDlg::OnResetButton, kCmdUpdateReset},
        {&CFlashwellDlg::OnJump, kCmdUpdateJumpApp},
    };
    for (const auto& [handler, code] : cases) {
        (dlg.*handler)();
        ASSERT_EQ(command.Queue().GetCount(), 1u);
        EXPECT_EQ(command.Queue().GetFirst()->m_nCommand, code);
        command.Queue().RemoveAll();
    }
}

TEST_F(DialogTest, ErrorReplyResetsTheDialog) {
    backend.Plug();
    auto& dlg = Make();
    ASSERT_TRUE(hid.IsOpen());
    // The startup tick is called directly instead of waiting for the timer; it starts the send
    // timer.
    dlg.OnStartupTick();
    EXPECT_TRUE(dlg.SendTimerRunning());
    const auto text = test::AsInput(test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"));
    command.OnReceive(text.data(), text.size());
    QCoreApplication::processEvents();
    EXPECT_EQ(StatusText(), "device connected");
    EXPECT_EQ(dlg.Static(IDC_STATUS)->TextColor(), QColor(0, 255, 0));
    EXPECT_EQ(dlg.Static(IDC_VERSION)->Text(), "Kernel Version:V1.2.0");

    dlg.OnPrepare();
    // Two arbitrary bytes arrive while Prepare's command is outstanding, and the dialog must treat
    // them as an error reply.
    const auto junk = test::AsInput({0x55, 0x66});
    command.OnReceive(junk.data(), junk.size());
    QCoreApplication::processEvents();
    // The error takes the dialog all the way back: disconnected, queue emptied, send timer stopped
    // and reader stopped.
    EXPECT_EQ(StatusText(), "device not connected");
    EXPECT_FALSE(g_bConnected);
    EXPECT_EQ(command.Queue().GetCount(), 0u);
    EXPECT_FALSE(dlg.SendTimerRunning());
    EXPECT_FALSE(hid.IsReading());
}

TEST_F(DialogTest, RemovalResetsAndArrivalAsksTheVersionAgain) {
    backend.Plug();
    auto& dlg = Make();
    Connect();
    ASSERT_EQ(VersionText(), "Kernel Version:V1.2.0");
    // The backend stops reporting the device before the removal notice, so the dialog cannot
    // reopen it.
    backend.present = false;
    dlg.OnDeviceChange(HotplugEvent::Removal);
    EXPECT_FALSE(g_bConnected);
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_EQ(StatusText(), "device not connected");
    EXPECT_EQ(VersionText(), "Kernel Version:") << "the version went with the processor";

    auto* again = backend.Plug();
    // The new device answers only the version request. It compares the 25 bytes after the leading
    // one with the 25-character request name, and replies with a different version so the update
    // is visible.
    again->onWrite = [](test::FakeHidDevice& d, const std::vector<std::uint8_t>& report) {
        if (std::string(report.begin() + 1, report.begin() + 26) == "KX_HID_READ_CORE_VERSIONS") {
            d.PushLocked(test::TextReply("KX_HID_CORE_VERSIONS+V2.0+"));
        }
    };
    // Arrival reopens the device, restarts reading and restarts the startup timer that asks for
    // the version again.
    dlg.OnDeviceChange(HotplugEvent::Arrival);
    EXPECT_TRUE(hid.IsOpen());
    EXPECT_TRUE(hid.IsReading());
    EXPECT_TRUE(dlg.StartupTimerRunning());
    // The reply comes back through the reader thread, so the test polls for it.
    ASSERT_TRUE(WaitUntil([&] { return StatusText() == "device connected"; }, 5000));
    EXPECT_EQ(dlg.Static(IDC_VERSION)->Text(), "Kernel Version:V2.0");
}

TEST_F(DialogTest, FirstArrivalStartsTheReader) {
    auto& dlg = Make();
    // No device at creation means no reader thread yet; the first arrival must create it.
    EXPECT_FALSE(hid.HasReadThread());
    backend.Plug();
    dlg.OnDeviceChange(HotplugEvent::Arrival);
    EXPECT_TRUE(hid.IsReading());
}

TEST_F(DialogTest, RefreshResetsClosesAndRestarts) {
    backend.Plug();
    auto& dlg = Make();
    Connect();
    // Prepare leaves a command queued, so the emptied queue below shows that Refresh cleared it.
    dlg.OnPrepare();
    dlg.OnRefresh();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(command.Queue().GetCount(), 0u);
    EXPECT_FALSE(g_bConnected);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(DialogTest, FullTransferThroughTheReaderWithOneRepetition) {
    auto* device = backend.Plug();
    // Packet 1's check is answered once with a repetition request; Answer sets resendAt to -1 when
    // it does so.
    int resendAt = 1;
    device->onWrite = [&](test::FakeHidDevice& d, const std::vector<std::uint8_t>& report) {
        Answer(d, report, resendAt);
    };
    auto& dlg = Make();
    const QString path = WriteImage("fw.bin", 2500);
    dlg.LoadImageFromPath(path);
    // What the operator waits for before pressing Start.
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ(VersionText(), "Kernel Version:V1.2.0");

    dlg.OnStart();
    // 2500 bytes need three 1024-byte packets (3072 ≥ 2500), numbered 0 to 2, so the upper bound
    // is 2.
    EXPECT_EQ(dlg.Progress()->Upper(), 2);
    // The test waits for the end command by comparing the 17 bytes after the leading one with
    // "KX_HID_UPDATE_END". It holds the device mutex because writes is appended from another
    // thread.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(device->mutex);
            return !device->writes.empty() &&
                   std::string(device->writes.back().begin() + 1,
                               device->writes.back().begin() + 18) == "KX_HID_UPDATE_END";
        },
        10000));
    EXPECT_EQ(resendAt, -1) << "the repetition was asked for";
    EXPECT_EQ(dlg.Progress()->GetPos(), 2);
    EXPECT_TRUE(WaitUntil([&] { return dlg.OutcomeText() == "Upgrade complete"; }, 5000));
    EXPECT_EQ(dlg.Static(IDC_TITLE)->Text(), "Upgrade Tool") << "the repetition is over";

    // What the processor kept: each packet's data as sent last before its check.
    std::vector<std::uint8_t> received(3 * 1024);
    // The lock is held to the end of the test while writes is walked.
    std::lock_guard lock(device->mutex);
    int packet = -1;
    int part = 0;
    // Each SEND_DATA header names its packet in byte 26 and restarts the part count. Every
    // following report that is not a command is copied to packet*1024 + part*64, so a repeated
    // packet overwrites its first copy with the data sent last.
    for (const auto& report : device->writes) {
        const std::string head(report.begin() + 1, report.begin() + 24);
        if (head == "KX_HID_UPDATE_SEND_DATA") {
            packet = report[26];
            part = 0;
        } else if (!head.starts_with("KX_HID") && packet >= 0) {
            std::copy(report.begin() + 1, report.end(),
                      received.begin() + packet * 1024 + part * 64);
            ++part;
        }
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray expected = file.readAll();
    // The file is zero-padded to 3072 bytes, the same as the last packet's padding.
    expected.resize(3 * 1024, '\0');
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(received.data()),
                         static_cast<qsizetype>(received.size())),
              expected);
}

TEST_F(DialogTest, StartTwiceQueuesTheImageOnce) {
    backend.Plug(); // answers nothing: the queue stays as Start left it
    auto& dlg = Make();
    dlg.LoadImageFromPath(WriteImage("fw.bin", 3000));
    Connect();
    // The fake never answers, so a second Start finds the first transfer still in the queue.
    dlg.OnStart();
    dlg.OnStart();
    dlg.Workers().WaitIdle();
    // 3000 bytes make three 1024-byte packets. The expected count is 18 queued commands per packet
    // plus one more, the same as a single Start would queue.
    EXPECT_EQ(command.Queue().GetCount(), 3u * 18u + 1u);
}

TEST_F(DialogTest, StartWithoutAnImageIsRefusedWithAMessage) {
    struct Case {
        const char* name;
        std::size_t size;    // 0: an empty file
        bool resetAfterLoad; // a reset leaves the path but clears the image size
    };
    const Case cases[] = {{"empty file", 0, false}, {"cleared by a reset", 2048, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.Plug();
        auto& dlg = Make();
        dlg.LoadImageFromPath(WriteImage("fw.bin", c.size));
        if (c.resetAfterLoad) {
            // FullReset keeps the path but clears the image size, so Start must refuse just as it
            // does for the empty file.
            dlg.FullReset();
        }
        Connect();
        dlg.OnStart();
        dlg.Workers().WaitIdle();
        EXPECT_EQ(command.Queue().GetCount(), 0u) << "not even the end command";
        ASSERT_EQ(dlg.messages.size(), 1);
        EXPECT_TRUE(dlg.messages[0].startsWith("No upgrade file loaded"));
        EXPECT_FALSE(dlg.PathEdit()->text().isEmpty());
        // Each case builds its own dialog, so the previous one and the link state are cleared
        // before the next round.
        dialog.reset();
        ResetLinkState();
    }
}

TEST_F(DialogTest, DeviceGoneDuringTransferIsReportedAsFailedAndResetsTheDialog) {
    struct Case {
        Language language;
        bool notice; // the removal notice, or only the reads failing
    };
    // Two languages with the reads failing, plus English with a removal notice. The structured
    // bindings copy each case.
    for (const auto [language, notice] :
         {Case{Language::English, false}, Case{Language::Chinese, false},
          Case{Language::English, true}}) {
        SCOPED_TRACE(notice ? "removal notice" : "reads fail");
        auto* device = backend.Plug();
        device->onWrite = [](test::FakeHidDevice& d, const std::vector<std::uint8_t>& report) {
            const std::string text(report.begin() + 1, report.end());
            if (text.starts_with("KX_HID_READ_CORE_VERSIONS")) {
                d.PushLocked(test::TextReply("KX_HID_CORE_VERSIONS+V1+"));
            } else if (!text.starts_with("KX_HID_UPDATE_CHECK_DATA")) {
                // Checks are never answered, so the transfer stays in flight until the device goes
                // away.
                d.PushLocked(test::Ack()); // the first check stays unanswered
            }
        };
        auto& dlg = Make(language);
        dlg.LoadImageFromPath(WriteImage("fw.bin", 4096));
        ASSERT_TRUE(WaitConnected());
        dlg.OnStart();
        // More than ten writes means the transfer is under way before the device disappears.
        ASSERT_TRUE(WaitUntil([&] { return device->WriteCount() > 10; }, 5000));
        if (notice) {
            backend.present = false;
            dlg.OnDeviceChange(HotplugEvent::Removal);
        } else {
            // Without a removal notice, the reads failing are the only sign that the device has
            // gone.
            device->Unplug(); // reads fail as they do when the cable is pulled
        }
        ASSERT_TRUE(WaitUntil([&] { return !dlg.OutcomeText().isEmpty(); }, 3000));
        EXPECT_EQ(dlg.OutcomeText(), language == Language::English
                                         ? QStringLiteral("Upgrade failed: the device was removed")
                                         : QStringLiteral("升级失败：设备已断开"));
        EXPECT_EQ(StatusText(), language == Language::English
                                    ? QStringLiteral("device not connected")
                                    : QStringLiteral("设备未连接"));
        // Text 11 is the version caption with no version after it, and Text 1 is the plain title.
        EXPECT_EQ(VersionText(), dlg.Texts().Text(11).data());
        EXPECT_EQ(dlg.Static(IDC_TITLE)->Text(), dlg.Texts().Text(1).data());
        EXPECT_FALSE(dlg.SendTimerRunning());
        EXPECT_EQ(command.Queue().GetCount(), 0u);
        dialog.reset();
        ResetLinkState();
    }
}

TEST_F(DialogTest, FailedRegistrationIsShownAndThePollStillFindsTheDevice) {
    // Built without Make so registrationFails is set before OnInitDialog(true) tries to register.
    dialog = std::make_unique<TestDlg>(command, hid, backend, Language::English);
    dialog->registrationFails = true;
    dialog->OnInitDialog(true);
    EXPECT_EQ(dialog->messages, QStringList{"RegisterDeviceNotification failed"});
    backend.Plug();
    // Registration failed, so the device can only be found by polling; the test allows 3 s for it.
    EXPECT_TRUE(WaitUntil([&] { return hid.IsReading(); }, 3000));
}

TEST_F(DialogTest, TopBandMovesTheWindow) {
    auto& dlg = Make();
    dlg.move(100, 100);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QPoint start = dlg.pos();
    // A press at y=20 lies in the top band, and the window must move by the mouse's (40,10)
    // offset.
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(&dlg, QPoint(340, 30));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(340, 30));
    EXPECT_EQ(dlg.pos(), start + QPoint(40, 10));

    // Below the band the window stays where it is.
    const QPoint moved = dlg.pos();
    // A press at y=300 is outside the band, so the same drag must leave the window where it is.
    QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(&dlg, QPoint(340, 330));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(340, 330));
    EXPECT_EQ(dlg.pos(), moved);
}

TEST_F(DialogTest, EnglishInstructionsStayInsideTheirPanel) {
    auto& dlg = Make(Language::English);
    // The panel is shrunk by one pixel on each side, so a line touching the panel border fails the
    // containment check.
    const QRect inside = kInstructionPanel.adjusted(1, 1, -1, -1);
    ASSERT_TRUE(dlg.rect().contains(inside));
    const QRect caption = dlg.Static(IDC_PROGRESS_CAPTION)->geometry();
    const QRect version = dlg.Static(IDC_VERSION)->geometry();
    QRect previous;
    for (int id = IDC_INSTRUCTIONS; id < IDC_INSTRUCTIONS + 5; ++id) {
        SCOPED_TRACE(id);
        const auto* line = dlg.Static(id);
        const QRect at = line->geometry();
        // Arial, or the metric-compatible face the set-up installs, at the
        // instruction size: then every English line fits unshrunk.
        const QString family = QFontInfo(line->font()).family();
        EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family.toStdString();
        EXPECT_EQ(line->font().pixelSize(), 14);
        EXPECT_TRUE(inside.contains(at))
            << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        // The height of 1000 leaves wrapping free, so the measured height shows what the text
        // needs against the label's own height.
        const QRect text = QFontMetrics(line->font())
                               .boundingRect(QRect(0, 0, at.width(), 1000),
                                             Qt::AlignLeft | Qt::TextWordWrap, line->Text());
        EXPECT_LE(text.width(), at.width());
        EXPECT_LE(text.height(), at.height());
        // previous starts as an empty rectangle, which intersects nothing, so the first line is
        // checked only against the caption and the version.
        EXPECT_FALSE(at.intersects(previous));
        EXPECT_FALSE(at.intersects(caption));
        EXPECT_FALSE(at.intersects(version));
        previous = at;
    }
}

// The reader applies the version reply (the connection flag is set) and hands
// it over with a queued call; a Start pressed before that call has run must
// wait for it, not start a transfer that the late reply then throws away.
TEST_F(DialogTest, StartBetweenTheReadersHandOverAndTheDialogsCallWaitsForTheReply) {
    backend.Plug(); // answers nothing: the queue stays as Start leaves it
    auto& dlg = Make();
    dlg.LoadImageFromPath(WriteImage("fw.bin", 3000));
    const auto text = test::AsInput(test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"));
    // Only the reader's half runs: the connection flag is set, but the queued call has not run, so
    // the status text still says not connected.
    command.OnReceive(text.data(), text.size()); // the reader's half only
    ASSERT_TRUE(g_bConnected);
    ASSERT_EQ(StatusText(), "device not connected") << "the dialog's call has not run yet";
    // Start must see that the dialog has not yet taken the reply, and must do nothing.
    dlg.OnStart();
    dlg.Workers().WaitIdle();
    EXPECT_FALSE(dlg.Session().Sending());
    EXPECT_EQ(command.Queue().GetCount(), 0u);

    QCoreApplication::processEvents(); // the dialog's half
    EXPECT_EQ(StatusText(), "device connected");
    EXPECT_EQ(VersionText(), "Kernel Version:V1.2.0");
    EXPECT_EQ(dlg.OutcomeText(), QString()) << "no transfer was there to be interrupted";

    // Once the dialog's call has run, Start sends, and the queue holds the whole transfer.
    dlg.OnStart();
    dlg.Workers().WaitIdle();
    EXPECT_TRUE(dlg.Session().Sending());
    EXPECT_EQ(command.Queue().GetCount(), 3u * 18u + 1u);
}

// A text reply in the middle of a transfer empties the queue: the transfer is
// over, but the processor is there and answering, so the dialog stays usable.
TEST_F(DialogTest, TextReplyDuringATransferEndsItButKeepsTheConnection) {
    backend.Plug(); // answers nothing: the transfer waits for its first acknowledgement
    auto& dlg = Make();
    dlg.LoadImageFromPath(WriteImage("fw.bin", 3000));
    Connect();
    dlg.OnStart();
    dlg.Workers().WaitIdle();
    ASSERT_TRUE(dlg.Session().Sending());
    // A second version reply in the middle of the transfer acts as the device's interrupting text
    // reply. It also updates the shown version to V1.2.1.
    Connect("KX_HID_CORE_VERSIONS+V1.2.1+");
    EXPECT_EQ(dlg.OutcomeText(), "Upgrade failed: the device interrupted the transfer");
    EXPECT_EQ(StatusText(), "device connected");
    EXPECT_EQ(VersionText(), "Kernel Version:V1.2.1");
    EXPECT_TRUE(hid.IsReading());
    dlg.OnStart();
    dlg.Workers().WaitIdle();
    EXPECT_TRUE(dlg.Session().Sending()) << "Start works again";
}

TEST_F(DialogTest, TitleShowsTheRepetitionOnlyUntilItIsOver) {
    using E = UpdateEvent;
    // Matches a Resend event with 3 packets in total and packet 1 current, as in the first case
    // below.
    const QString resend = "Data resend--total packets:3 current packet:1";
    struct Case {
        const char* name;
        std::vector<UpdateEvent> events;
        QString title;
    };
    const Case cases[] = {
        {"repeating packet 1",
         {{E::Resend, {}, false, 3, 1}, {E::Progress, {}, false, 0, 1}},
         resend},
        {"packet 1 went through",
         {{E::Resend, {}, false, 3, 1}, {E::Progress, {}, false, 0, 2}},
         "Upgrade Tool"},
        {"the last packet repeated, then the end",
         {{E::Resend, {}, false, 3, 2}, {E::Progress, {}, false, 0, 2}, {E::Complete}},
         "Upgrade Tool"},
        {"interrupted by a text reply",
         {{E::Resend, {}, false, 3, 1}, {E::Failed, FailReason::Interrupted, true}},
         "Upgrade Tool"},
    };
    auto& dlg = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& event : c.events) {
            // Events are fed straight to the handler in order, without a session or a device.
            dlg.OnSessionEvent(event);
        }
        EXPECT_EQ(dlg.Static(IDC_TITLE)->Text(), c.title);
        // Reset between cases, so each case starts from the plain title.
        dlg.FullReset();
    }
}

// Ticks are called with made-up times: nothing here waits ten seconds.
TEST_F(DialogTest, DeviceSilentForTenSecondsEndsTheTransferAsFailed) {
    backend.Plug(); // takes every report and answers none
    auto& dlg = Make();
    dlg.LoadImageFromPath(WriteImage("fw.bin", 3000));
    Connect();
    dlg.OnStart();
    dlg.Workers().WaitIdle();
    auto& session = dlg.Session();
    const auto t0 = std::chrono::steady_clock::now();
    // Ticks are called with made-up times. One millisecond short of kNoAnswerLimit after t0, the
    // transfer must still be running.
    session.Tick(t0);
    session.Tick(t0 + CUpdateSession::kNoAnswerLimit - std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(session.Sending());
    EXPECT_EQ(dlg.OutcomeText(), QString());

    // Exactly at the limit the session gives up and the dialog falls back to not connected.
    session.Tick(t0 + CUpdateSession::kNoAnswerLimit);
    QCoreApplication::processEvents();
    EXPECT_FALSE(session.Sending());
    EXPECT_EQ(dlg.OutcomeText(), "Upgrade failed: the device stopped answering");
    EXPECT_EQ(StatusText(), "device not connected");
    EXPECT_EQ(VersionText(), "Kernel Version:");
    EXPECT_EQ(command.Queue().GetCount(), 0u);
}

// Each build's longest texts, measured in the fonts the dialog draws them with.
TEST_F(DialogTest, EveryTextFitsItsLabelInBothBuilds) {
    for (const Language language : {Language::Chinese, Language::English}) {
        SCOPED_TRACE(language == Language::English ? "EN" : "CN");
        auto& dlg = Make(language);
        const TextSet& t = dlg.Texts();
        auto q = [](std::string_view text) {
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        };
        // A 10 MiB image has 10240 packets; the processor's version reply is
        // 64 characters, of which the version takes up to 42.
        const QString longestVersion = "DQ5-V12.345.678-B20261216-ABCDEFGHIJKLMNOP";
        // 42 = 64 - 21 - 1, where 21 is the length of "KX_HID_CORE_VERSIONS+" and 1 is the closing
        // '+'.
        ASSERT_EQ(longestVersion.size(), 64 - 21 - 1);
        const std::pair<int, QStringList> labels[] = {
            {IDC_TITLE, {q(t.Text(1)), QString::asprintf(t.resendTitle.data(), 10240, 10239)}},
            {IDC_STATUS, {q(t.Text(4)), q(t.Text(5))}},
            {IDC_PROGRESS_CAPTION,
             {q(t.Text(10)), q(t.complete), q(t.failedDeviceLost), q(t.failedErrorReply),
              q(t.failedNoAnswer), q(t.failedInterrupted)}},
            {IDC_VERSION, {q(t.Text(11)), q(t.Text(11)) + longestVersion}},
            {IDC_INSTRUCTIONS, {q(t.Text(12))}},
            {IDC_INSTRUCTIONS + 1, {q(t.Text(13))}},
            {IDC_INSTRUCTIONS + 2, {q(t.Text(14))}},
            {IDC_INSTRUCTIONS + 3, {q(t.Text(15))}},
            {IDC_INSTRUCTIONS + 4, {q(t.Text(16))}},
        };
        for (const auto& [id, texts] : labels) {
            auto* label = dlg.Static(id);
            const QRect box = label->rect();
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString());
                // The font is read after SetText, since DrawnFont is checked separately for each
                // text.
                label->SetText(text);
                const QFont font = label->DrawnFont();
                const QString family = QFontInfo(font).family();
                EXPECT_TRUE(family == "Arial" || family == "Liberation Sans")
                    << family.toStdString();
                EXPECT_GE(font.pixelSize(), 12) << "readable";
                // Measured with the label's own draw flags and a height of 1000, so wrapping
                // decides the height, which must then fit the label.
                const QRect used = QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), 1000),
                                                                   label->DrawFlags(), text);
                EXPECT_LE(used.width(), box.width()) << id;
                EXPECT_LE(used.height(), box.height()) << id;
            }
        }
        for (const int id : {IDC_PREPARE, IDC_REFRESH, IDC_RESET, IDC_JUMP, IDC_OPEN, IDC_START}) {
            auto* button = dlg.Button(id);
            SCOPED_TRACE(button->text().toStdString());
            // The same caption insets that TextButtonCaptionArea checks; the caption must fit that
            // width and end inside the button.
            const QRect area = CXPButton::CaptionRect(button->width(), button->height(), 19, -9);
            const QFontMetrics metrics(button->CaptionFont());
            EXPECT_LE(metrics.horizontalAdvance(button->text()), area.width());
            EXPECT_LE(area.top() + metrics.height(), button->height());
        }
        dialog.reset();
    }
}

TEST(DrawnControls, TextButtonCaptionArea) {
    // The right edge 104 is 123 - 19 and the bottom 29 is 38 - 9.
    EXPECT_EQ(CXPButton::CaptionRect(123, 38, 19, -9), QRect(QPoint(19, 10), QPoint(104, 29)));
}

TEST(DrawnControls, PressedPictureOnlyWhileTheMouseIsOver) {
    App();
    CXPButton button;
    button.SetBitmaps(2013, 2014, 2015);
    EXPECT_EQ(button.size(), QSize(123, 38));
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(button.IsPressed());
    // Pressing alone does not change the picture.
    EXPECT_EQ(button.ShownPicture(), 2013);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    // Pressed with the mouse over the button shows picture 2015 and the highlight caption colour.
    EXPECT_EQ(button.ShownPicture(), 2015);
    EXPECT_EQ(button.CaptionColor(), QColor(9, 228, 248));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    // Leaving while still pressed brings back the normal picture.
    EXPECT_EQ(button.ShownPicture(), 2013);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_FALSE(button.IsPressed());
}

TEST(DrawnControls, ProgressBarFillsToTheBandEdge) {
    App();
    CGradientProgressCtrl bar;
    bar.resize(500, 26);
    bar.SetStartColor(QColor(9, 228, 248));
    bar.SetEndColor(QColor(9, 228, 248));
    bar.SetBkColor(QColor(1, 2, 3));
    bar.ShowPercent(true);
    bar.SetRange(0, 9);
    bar.SetPos(1);
    const QImage image = bar.Render();
    // With range 0 to 9 and position 1, a ninth of 500 pixels is about 55.6. The test expects
    // column 55 filled and column 56 in the background colour.
    EXPECT_EQ(image.pixelColor(55, 2), QColor(9, 228, 248));
    EXPECT_EQ(image.pixelColor(56, 2), QColor(1, 2, 3));
    bar.SetPos(0);
    const QImage empty = bar.Render();
    // At position 0 the test expects the palette's button colour at both columns, not the colour
    // passed to SetBkColor.
    EXPECT_EQ(empty.pixelColor(0, 13), bar.palette().color(QPalette::Button));
    EXPECT_EQ(empty.pixelColor(250, 13), bar.palette().color(QPalette::Button));
}

// Both builds, connected and in the middle of a transfer, for looking at.
TEST_F(DialogTest, TitleHasItsFullLineInsideTheTopBand) {
    for (const Language language : {Language::Chinese, Language::English}) {
        auto& dlg = Make(language);
        const auto* title = dlg.Static(IDC_TITLE);
        const QRect at = title->geometry();
        // The title must be at least one font line high and sit within rows 0 to kTopBandHeight -
        // 1.
        EXPECT_GE(at.height(), QFontMetrics(title->font()).height());
        EXPECT_GE(at.top(), 0);
        EXPECT_LE(at.bottom(), kTopBandHeight - 1);
        dialog.reset();
    }
}

} // namespace
} // namespace flashwell
