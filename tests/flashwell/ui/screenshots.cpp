// Renders the updater dialog in both languages and its main states to PNG
// files, for people to look at: flashwell_screenshots OUTPUT_FOLDER.
#include "flashwell/ui/banded_progress_bar.h"
#include "flashwell/ui/drawn_label.h"
#include "flashwell/ui/picture_button.h"
#include "flashwell/ui/updater_dialog.h"
#include "tests/flashwell/fakes.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

using namespace flashwell;

namespace {

class ShotDlg : public CFlashwellDlg {
public:
    using CFlashwellDlg::CFlashwellDlg;

protected:
    void ShowMessage(const QString&) override {}
};

bool Save(QWidget& widget, const QString& path) {
    QCoreApplication::processEvents();
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: flashwell_screenshots OUTPUT_FOLDER\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir settingsDir; // the dialog reads and writes its settings file here
    QDir::setCurrent(settingsDir.path());
    bool ok = true;
    for (const Language language : {Language::Chinese, Language::English}) {
        const QString base =
            out.filePath(language == Language::English ? "flashwell_EN_" : "flashwell_CN_");
        ResetLinkState();
        test::FakeHidBackend backend;
        backend.Plug();
        CCommand command;
        CUSBHid hid(backend,
                    [&](const std::uint8_t* r, std::size_t n) { command.OnReceive(r, n); });
        command.SetDevice(&hid);
        ShotDlg dlg(command, hid, backend, language);
        dlg.OnInitDialog(false);
        ok = Save(dlg, base + "not_connected.png") && ok;

        const auto text = test::AsInput(test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"));
        command.OnReceive(text.data(), text.size());
        dlg.PathEdit()->setText("/home/operator/firmware/dq5_v1.2.1.bin");
        ok = Save(dlg, base + "connected.png") && ok;

        dlg.Progress()->SetRange(0, 9);
        g_nTotalPackets = 10;
        g_nCurrentPos = 4;
        const auto resend = test::AsInput(test::Resend());
        command.OnReceive(resend.data(), resend.size());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(dlg.Button(IDC_START), &enter);
        ok = Save(dlg, base + "transfer_resend.png") && ok;

        // The repeated packet went through and the end was acknowledged.
        dlg.OnSessionEvent({UpdateEvent::Progress, FailReason::None, false, 0, 9});
        dlg.OnSessionEvent({UpdateEvent::Complete});
        ok = Save(dlg, base + "complete.png") && ok;

        // Device gone in the middle of a transfer: the outcome line says so,
        // and the dialog is reset (the version with it).
        dlg.Session().SetImage(std::make_shared<ImageBytes>(4096));
        dlg.OnStart();
        dlg.Session().DeviceRemoved();
        ok = Save(dlg, base + "failed.png") && ok;

        // The longest texts at once: a 64-character version reply, a repetition
        // of the last packet of a 10 MiB image and the longest outcome.
        backend.Plug();
        dlg.OnDeviceChange(HotplugEvent::Arrival);
        const auto longReply = test::AsInput(
            test::TextReply("KX_HID_CORE_VERSIONS+DQ5-V12.345.678-B20261216-ABCDEFGHIJKLMNOP+"));
        command.OnReceive(longReply.data(), longReply.size());
        QCoreApplication::processEvents();
        dlg.OnSessionEvent({UpdateEvent::Failed, FailReason::Interrupted, true});
        dlg.OnSessionEvent({UpdateEvent::Resend, FailReason::None, false, 10240, 10239});
        ok = Save(dlg, base + "long_texts.png") && ok;

        // A processor that stops answering: ten seconds of send ticks.
        dlg.Session().SetImage(std::make_shared<ImageBytes>(4096));
        dlg.OnStart();
        dlg.Workers().WaitIdle();
        const auto t0 = std::chrono::steady_clock::now();
        dlg.Session().Tick(t0);
        dlg.Session().Tick(t0 + CUpdateSession::kNoAnswerLimit);
        ok = Save(dlg, base + "failed_no_answer.png") && ok;
        dlg.OnCloseButton();
    }
    ResetLinkState();
    return ok ? 0 : 1;
}
