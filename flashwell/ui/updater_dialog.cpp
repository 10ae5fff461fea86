// CFlashwellDlg: the updater dialog window and its handlers.
#include "flashwell/ui/updater_dialog.h"

#include "flashwell/core/image_file.h"
#include "flashwell/core/protocol.h"
#include "flashwell/core/trace.h"
#include "flashwell/ui/banded_progress_bar.h"
#include "flashwell/ui/drawn_label.h"
#include "flashwell/ui/fonts.h"
#include "flashwell/ui/picture_button.h"
#include "flashwell/ui/pictures.h"
#include "platform/hid_monitor.h"
#include "platform/product_settings.h"

#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace flashwell {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 96, 96);
const QColor kSoftText(200, 200, 200);

// Dialog units of the window layout ("Arial" 9) to pixels.
QRect Dlu(int x, int y, int w, int h) {
    // The horizontal factor is 1.75 and the vertical factor is 1.875, and results round half away
    // from zero. For example, x 418 becomes 731.5 and rounds to 732, and y 4 becomes 7.5 and
    // rounds to 8.
    auto px = [](int v) { return static_cast<int>(std::lround(v * 1.75)); };
    auto py = [](int v) { return static_cast<int>(std::lround(v * 1.875)); };
    return QRect(px(x), py(y), px(w), py(h));
}

// This order matches m_buttons and buttonAt, and Button() searches it to find a text button by id.
constexpr int kTextButtonIds[6] = {IDC_REFRESH, IDC_RESET,   IDC_JUMP,
                                   IDC_OPEN,    IDC_PREPARE, IDC_START};

// The message for an image that is too large or could not be read.
QString LoadErrorText(const TextSet& texts, ImageLoadError error) {
    // Every error other than TooLarge gets the unreadable text. fromUtf8 reads up to the
    // terminating NUL, which the string literals behind these views carry.
    return QString::fromUtf8(error == ImageLoadError::TooLarge ? texts.imageTooLarge.data()
                                                               : texts.imageUnreadable.data());
}

} // namespace

CFlashwellDlg::CFlashwellDlg(CCommand& command, CUSBHid& usbHid, IHidBackend& backend,
                             Language language, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_command(command), m_usbHid(usbHid),
      m_backend(backend), m_language(language), m_texts(TextSetFor(language)),
      m_session(command, usbHid) {
    // By default a fresh, detached copy of this executable is started. OnRefresh calls this after
    // closing the dialog, and it is skipped if the member has been emptied.
    restartProgram = [] { QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    // Timer 1 is re-armed after every tick for the next point of the 1 ms
    // grid, so the pace stays at one report per millisecond.
    m_sendTimer.setSingleShot(true);
    // The interval given here is used only by the argument-less start() in OnStartupTick.
    // OnSendTick passes its own delay each time.
    m_sendTimer.setInterval(1);
    m_startupTimer.setInterval(1000);
    connect(&m_sendTimer, &QTimer::timeout, this, &CFlashwellDlg::OnSendTick);
    connect(&m_startupTimer, &QTimer::timeout, this, &CFlashwellDlg::OnStartupTick);
    // The reader's news comes over with a queued call: the reader never waits
    // for this thread, so closing needs no event pump.
    m_session.wake = [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_session.Process(); }, Qt::QueuedConnection);
    };
    m_session.onEvent = [this](const UpdateEvent& event) { OnSessionEvent(event); };
    CreateControls();
}

CFlashwellDlg::~CFlashwellDlg() {
    m_session.onEvent = nullptr;
    m_session.Shutdown();
    m_session.wake = nullptr;
}

// The number is 1-based. Any number outside 1 to 16 throws std::out_of_range from array::at. The
// explicit length keeps conversion to exactly the view's bytes.
QString CFlashwellDlg::Tr(int number) const {
    const auto text = m_texts.Text(number);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void CFlashwellDlg::CreateControls() {
    m_background = Picture(kPicBackground);
    setFixedSize(m_background.size());
    QFont dialogFont = DialogFont(12);
    // Whatever size DialogFont set, the dialog's own font ends at 9 points. The labels and buttons
    // set their own pixel sizes.
    dialogFont.setPointSize(9);
    setFont(dialogFont);

    // Each control's object name is its numeric id.
    auto makeStatic = [this](int id, QRect geometry, int pixelHeight, bool bold, QColor color) {
        auto* control = new CCustomerDrawStatic(this);
        control->setObjectName(QString::number(id));
        control->setGeometry(geometry);
        control->SetPixelFont(pixelHeight, bold);
        control->SetTextColor(color);
        return control;
    };
    const QRect minimiseAt = Dlu(418, 4, 15, 14);
    const QRect logoAt = Dlu(204, 28, 57, 53);
    m_title = makeStatic(IDC_TITLE, Dlu(8, 5, 300, 12), 21, true, kWhite);
    // The repetition title with five-digit packet numbers is wider than the
    // template's box: the band is free up to the minimise button.
    m_title->setGeometry(
        m_title->geometry().adjusted(0, 0, minimiseAt.left() - 8 - m_title->geometry().right(), 0));
    m_status = makeStatic(IDC_STATUS, Dlu(90, 61, 160, 14), 20, false, kWhite);
    // The status box reaches under the logo: its text must end before it.
    m_status->setGeometry(
        m_status->geometry().adjusted(0, 0, logoAt.left() - 1 - m_status->geometry().right(), 0));
    m_progressCaption =
        makeStatic(IDC_PROGRESS_CAPTION, Dlu(95, 132, 190, 14), 20, false, kSoftText);
    m_progressCaption->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_version = makeStatic(IDC_VERSION, Dlu(15, 190, 250, 14), 20, false, kWhite);
    // The version is the processor's text: a long one is drawn smaller, not cut.
    m_version->SetShrinkToFit(true);
    // These tops are in dialog units. The fifth line is taller (18 against 10), is white, and is
    // the only one left at full size instead of shrinking.
    const int instructionTops[5] = {140, 154, 168, 182, 196};
    for (int i = 0; i < 5; ++i) {
        m_instructions[i] =
            makeStatic(IDC_INSTRUCTIONS + i, Dlu(317, instructionTops[i], 140, i == 4 ? 18 : 10),
                       14, false, i == 4 ? kWhite : kSoftText);
        m_instructions[i]->SetShrinkToFit(i < 4);
    }

    auto makeButton = [this](int id, QPoint at) {
        auto* button = new CXPButton(this);
        button->setObjectName(QString::number(id));
        button->move(at);
        return button;
    };
    m_min = makeButton(IDC_MIN, minimiseAt.topLeft());
    // 2001 to 2003 are kPicMinimise and its two following states, and 2007 to 2009 are the same
    // for kPicClose.
    m_min->SetBitmaps(2001, 2002, 2003);
    m_close = makeButton(IDC_CLOSE, Dlu(438, 4, 15, 14).topLeft());
    m_close->SetBitmaps(2007, 2008, 2009);
    // The zero-sized Dlu rectangles serve only to convert positions. The buttons keep their own
    // size hints.
    const QPoint buttonAt[6] = {Dlu(15, 55, 0, 0).topLeft(),  Dlu(372, 30, 0, 0).topLeft(),
                                Dlu(372, 55, 0, 0).topLeft(), Dlu(372, 87, 0, 0).topLeft(),
                                Dlu(15, 30, 0, 0).topLeft(),  Dlu(372, 110, 0, 0).topLeft()};
    for (int i = 0; i < 6; ++i) {
        m_buttons[i] = makeButton(kTextButtonIds[i], buttonAt[i]);
        m_buttons[i]->SetCaptionFont(18);
        m_buttons[i]->SetCaptionMargin(19);
        m_buttons[i]->SetCaptionOffset(-9);
        m_buttons[i]->SetTextColor(kWhite, kCyan);
    }

    m_path = new QLineEdit(this);
    m_path->setObjectName(QString::number(IDC_PATH));
    m_path->setGeometry(Dlu(15, 90, 351, 14));
    // The box is filled only from the file dialog or the remembered setting, never by typing.
    m_path->setReadOnly(true);

    m_progress = new CGradientProgressCtrl(this);
    m_progress->setObjectName(QString::number(IDC_PROGRESS));
    m_progress->setGeometry(Dlu(15, 113, 351, 14));

    m_picture = new QLabel(this);
    const QPixmap logo = Picture(kPicLogo);
    m_picture->setPixmap(logo);
    // The label is as large as the logo pixmap and is placed at logoAt's corner, so logoAt's width
    // and height are not used here.
    m_picture->setGeometry(QRect(logoAt.topLeft(), logo.size()));

    connect(m_min, &QAbstractButton::clicked, this, &CFlashwellDlg::OnMinimise);
    connect(m_close, &QAbstractButton::clicked, this, &CFlashwellDlg::OnCloseButton);
    connect(Button(IDC_REFRESH), &QAbstractButton::clicked, this, &CFlashwellDlg::OnRefresh);
    connect(Button(IDC_RESET), &QAbstractButton::clicked, this, &CFlashwellDlg::OnResetButton);
    connect(Button(IDC_JUMP), &QAbstractButton::clicked, this, &CFlashwellDlg::OnJump);
    connect(Button(IDC_OPEN), &QAbstractButton::clicked, this, &CFlashwellDlg::OnOpenFile);
    connect(Button(IDC_PREPARE), &QAbstractButton::clicked, this, &CFlashwellDlg::OnPrepare);
    connect(Button(IDC_START), &QAbstractButton::clicked, this, &CFlashwellDlg::OnStart);
}

// An id that is not one of the eight buttons returns nullptr, and callers dereference the result
// directly.
CXPButton* CFlashwellDlg::Button(int id) const {
    if (id == IDC_MIN) {
        return m_min;
    }
    if (id == IDC_CLOSE) {
        return m_close;
    }
    for (int i = 0; i < 6; ++i) {
        if (kTextButtonIds[i] == id) {
            return m_buttons[i];
        }
    }
    return nullptr;
}

CCustomerDrawStatic* CFlashwellDlg::Static(int id) const {
    switch (id) {
    case IDC_TITLE:
        return m_title;
    case IDC_STATUS:
        return m_status;
    case IDC_PROGRESS_CAPTION:
        return m_progressCaption;
    case IDC_VERSION:
        return m_version;
    default:
        // The five instruction lines take consecutive ids starting at IDC_INSTRUCTIONS.
        if (id >= IDC_INSTRUCTIONS && id < IDC_INSTRUCTIONS + 5) {
            return m_instructions[id - IDC_INSTRUCTIONS];
        }
        return nullptr;
    }
}

void CFlashwellDlg::OnInitDialog(bool watchDevices) {
    setWindowTitle(Tr(1));
    setWindowIcon(QIcon(Picture(kPicLogo)));

    // Progress bar as the dialog uses it.
    m_progress->SetStartColor(kCyan);
    m_progress->SetEndColor(kCyan);
    m_progress->ShowPercent(true);
    // This 0 to 100 range holds only until OnStart resets it to the image's packet count.
    m_progress->SetRange(0, 100);
    m_progress->SetStep(1);
    m_progress->SetPos(0);

    // Device notifications, then the processor itself.
    m_usbHid.ListHidDevices();
    // Only an opened device arms the start-up timer. Otherwise nothing is asked until an arrival
    // event opens the device again.
    if (m_session.OpenDevice()) {
        Trace("Hid可以打开\n");
        m_startupTimer.start();
    } else {
        Trace("Hid不能打开\n");
    }
    if (watchDevices) {
        // The enumeration is the truth: udev events only make the monitor look
        // sooner, and without a udev daemon its poll alone notices the device.
        m_presence = std::make_unique<CPresenceTracker>(m_backend, m_usbHid.IsOpen());
        m_monitor = new dq5::HidMonitor(
            [this] { return m_backend.Enumerate(kVendorId, kProductId); }, this);
        connect(m_monitor, &dq5::HidMonitor::DevicesChanged, this, &CFlashwellDlg::CheckPresence);
        m_monitor->Start(1000);
        // This reports on udev only. Without udev the monitor still polls at the interval given to
        // Start, and only the message is shown.
        if (!RegisterDeviceNotifications()) {
            ShowMessage(QStringLiteral("RegisterDeviceNotification failed"));
        }
    }

    m_session.Workers().Reset();
    m_title->SetText(Tr(1));
    Button(IDC_PREPARE)->setText(Tr(2));
    Button(IDC_REFRESH)->setText(Tr(3));
    SetStatus(false);
    Button(IDC_RESET)->setText(Tr(6));
    Button(IDC_JUMP)->setText(Tr(7));
    Button(IDC_OPEN)->setText(Tr(8));
    Button(IDC_START)->setText(Tr(9));
    m_progressCaption->SetText(Tr(10));
    m_version->SetText(Tr(11));
    for (int i = 0; i < 5; ++i) {
        m_instructions[i]->SetText(Tr(12 + i));
    }
    const bool english = m_language == Language::English;
    // Chinese builds use pictures 2013 to 2015 and English builds 2101 to 2103, for all six text
    // buttons.
    const int first = english ? kPicTextButtonEn : kPicTextButton;
    for (auto* button : m_buttons) {
        button->SetBitmaps(first, first + 1, first + 2);
    }
    // The boxes are fitted after every text is set, because their height depends on it. The
    // English layout then replaces the instructions' geometry entirely.
    FitTextBoxes();
    if (english) {
        LayOutEnglishInstructions();
    }

    // The last image, as remembered in the product's settings file (the user's
    // configuration folder, not the working folder). Nothing remembered: the box
    // stays empty rather than naming a folder.
    const QString remembered = dq5::ProductSettings().ImagePath();
    m_path->setText(remembered);
    // A remembered path is loaded only if it still names a file. CannotOpen passes silently, while
    // other errors are shown. The path stays in the box even when loading fails.
    if (!remembered.isEmpty() && QFileInfo(remembered).isFile()) {
        const auto result = LoadImageFile(QFile::encodeName(remembered).toStdString());
        if (result.error == ImageLoadError::None) {
            m_session.SetImage(result.bytes);
        } else if (result.error != ImageLoadError::CannotOpen) {
            ShowMessage(LoadErrorText(m_texts, result.error));
        }
        m_progress->SetPos(0);
    }
}

void CFlashwellDlg::FitTextBoxes() {
    // The template's boxes are one Latin line high; a line of Chinese (its
    // fallback face) is taller, and an outcome under the progress bar may
    // take two lines. The boxes grow downwards to hold them.
    auto fit = [this](CCustomerDrawStatic* label, int lines) {
        // The height of one line is measured on Tr(1) at the label's width with its own flags.
        // Each box is then made at least lines times that height, and boxes only ever grow.
        const int line =
            QFontMetrics(label->font())
                .boundingRect(QRect(0, 0, label->width(), 1000), label->DrawFlags(), Tr(1))
                .height();
        QRect box = label->geometry();
        box.setHeight(std::max(box.height(), lines * line));
        label->setGeometry(box);
    };
    fit(m_title, 1);
    // The title has its full line, centred in the top band.
    QRect title = m_title->geometry();
    // This centres the title vertically in the band. A box taller than the band would get a
    // negative top.
    title.moveTop((kTopBandHeight - title.height()) / 2);
    m_title->setGeometry(title);
    fit(m_status, 1);
    fit(m_progressCaption, 2);
    fit(m_version, 1);
    for (auto* line : m_instructions) {
        fit(line, 1);
    }
}

void CFlashwellDlg::LayOutEnglishInstructions() {
    // The English lines are much longer than the Chinese ones: they take the
    // panel's whole width and wrap inside it, one row under the other, in one
    // font size. Only if a wider font does not fit at 14 pixels do all of them
    // get smaller together.
    constexpr int kPadding = 5;
    constexpr int kMaxGap = 6;
    // The one-pixel border plus 5 pixels of padding on each side leave an area at (512, 261) that
    // is 276 wide and 129 high.
    const QRect area =
        kInstructionPanel.adjusted(1 + kPadding, 1 + kPadding, -1 - kPadding, -1 - kPadding);
    int heights[5] = {};
    int total = 0;
    // Every size from 14 down to 9 is tried until all five lines fit together. If none fits, size
    // 9 stays and the lines overflow the area.
    for (int size = 14; size >= 9; --size) {
        total = 0;
        for (int i = 0; i < 5; ++i) {
            m_instructions[i]->SetShrinkToFit(false);
            m_instructions[i]->SetPixelFont(size, false);
            heights[i] = m_instructions[i]->TextHeight(area.width());
            total += heights[i];
        }
        if (total <= area.height()) {
            break;
        }
    }
    // The space left over is shared among the four gaps between the five lines, capped at 0 to 6
    // pixels. For example, a total of 100 gives (129 - 100) / 4 = 7, which is clamped to 6. An
    // overflow gives 0.
    const int gap = std::clamp((area.height() - total) / 4, 0, kMaxGap);
    int top = area.top();
    for (int i = 0; i < 5; ++i) {
        m_instructions[i]->setGeometry(area.left(), top, area.width(), heights[i]);
        top += heights[i] + gap;
    }
}

void CFlashwellDlg::SetStatus(bool connected) {
    // Text 5 is shown when connected and text 4 when not; green marks the connected state.
    m_status->SetText(Tr(connected ? 5 : 4));
    Trace("status: %s\n", m_status->Text().toUtf8().constData());
    m_status->SetTextColor(connected ? kGreen : kWhite);
}

void CFlashwellDlg::SetOutcome(const QString& text, const QColor& color) {
    // An empty text restores the placeholder caption, Tr(10), in the soft colour, so OutcomeText
    // reports no outcome.
    m_progressCaption->SetText(text.isEmpty() ? Tr(10) : text);
    m_progressCaption->SetTextColor(text.isEmpty() ? kSoftText : color);
    if (!text.isEmpty()) {
        Trace("outcome: %s\n", text.toUtf8().constData());
    }
}

QString CFlashwellDlg::OutcomeText() const {
    return m_progressCaption->Text() == Tr(10) ? QString() : m_progressCaption->Text();
}

void CFlashwellDlg::OnSessionEvent(const UpdateEvent& event) {
    switch (event.kind) {
    case UpdateEvent::Connected: {
        SetStatus(true);
        const std::string reply = ReplyText();
        if (!reply.empty()) {
            // The version reply is appended after the label text of Tr(11), and only when a reply
            // exists.
            m_version->SetText(Tr(11) + QString::fromLatin1(KernelVersionText(reply)));
            Trace("version: %s\n", m_version->Text().toUtf8().constData());
            m_version->SetTextColor(kWhite);
        }
        break;
    }
    case UpdateEvent::Resend:
        // The title shows the repetition until ShowProgress sees progress past this packet, or the
        // transfer ends.
        m_title->SetText(
            QString::asprintf(m_texts.resendTitle.data(), event.total, event.position));
        m_resendPacket = event.position;
        m_progress->SetPos(event.position);
        break;
    case UpdateEvent::Progress:
        ShowProgress(event.position);
        break;
    case UpdateEvent::Complete:
        EndRepetition();
        SetOutcome(QString::fromUtf8(m_texts.complete.data()), kGreen);
        break;
    case UpdateEvent::Failed: {
        if (event.reason == FailReason::Interrupted) {
            // A text reply: the processor is still connected, only the
            // transfer is gone.
            EndRepetition();
        } else {
            // The session has reset itself; the dialog's part of the reset follows.
            FullReset();
        }
        // An outcome is written only for a failure during a transfer. Any reason not named below
        // keeps the device-lost text.
        if (event.duringTransfer) {
            std::string_view text = m_texts.failedDeviceLost;
            switch (event.reason) {
            case FailReason::ErrorReply:
                text = m_texts.failedErrorReply;
                break;
            case FailReason::NoAnswer:
                text = m_texts.failedNoAnswer;
                break;
            case FailReason::Interrupted:
                text = m_texts.failedInterrupted;
                break;
            default:
                break;
            }
            SetOutcome(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), kRed);
        }
        break;
    }
    }
}

void CFlashwellDlg::ShowProgress(int position) {
    m_progress->SetPos(position);
    // The packet the processor asked for again has gone through.
    if (m_resendPacket && position > *m_resendPacket) {
        EndRepetition();
    }
}

void CFlashwellDlg::EndRepetition() {
    if (m_resendPacket) {
        m_resendPacket.reset();
        m_title->SetText(Tr(1));
    }
}

void CFlashwellDlg::OnSendTick() {
    const auto now = std::chrono::steady_clock::now();
    if (const auto position = m_session.Tick(now)) {
        ShowProgress(*position);
    }
    // The wait is rounded up to whole milliseconds, so the next tick is never early. For example,
    // 0.3 ms ahead becomes 1 ms, and a due time already passed becomes 0, which fires at once.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        m_session.Schedule().Due() - std::chrono::steady_clock::now());
    m_sendTimer.start(std::max(wait, std::chrono::milliseconds(0)));
}

void CFlashwellDlg::OnStartupTick() {
    // Only the first tick after arming does any work, and a later tick is ignored until FullReset
    // or an arrival clears the flag.
    if (m_bStartup) {
        return;
    }
    m_bStartup = true;
    m_startupTimer.stop();
    // The version is asked before the sending ticks start.
    m_session.AskVersion();
    m_session.StartTicks(std::chrono::steady_clock::now());
    m_sendTimer.start();
}

void CFlashwellDlg::FullReset() {
    // Both timers are stopped and the flag is cleared, so the next arrival runs the start-up
    // sequence again.
    m_session.Reset();
    m_startupTimer.stop();
    m_sendTimer.stop();
    m_bStartup = false;
    m_resendPacket.reset();
    m_title->SetText(Tr(1));
    SetStatus(false);
    // The version was the processor's; without it the label stands alone.
    m_version->SetText(Tr(11));
}

void CFlashwellDlg::CheckPresence() {
    if (m_presence) {
        if (auto event = m_presence->Poll()) {
            OnDeviceChange(*event);
        }
    }
}

void CFlashwellDlg::OnDeviceChange(HotplugEvent event) {
    if (event == HotplugEvent::Arrival) {
        // The processor is back: read again and ask its version, as at start-up.
        if (m_session.OpenDevice()) {
            // Clearing the flag lets OnStartupTick ask the version again after the one-second
            // delay.
            m_bStartup = false;
            m_startupTimer.start();
        }
        return;
    }
    if (m_session.State() != UpdateState::Idle) {
        m_session.DeviceRemoved(); // tells OnSessionEvent, which resets the dialog
    } else {
        FullReset();
    }
    // After a removal, the device is tried once more. If it does not open and a reader thread
    // exists, reading is disabled.
    if (!m_usbHid.OpenHid(kVendorId, kProductId) && m_usbHid.HasReadThread()) {
        m_usbHid.DisableRead();
    }
}

void CFlashwellDlg::OnMinimise() {
    showMinimized();
}

void CFlashwellDlg::StopReader() {
    m_session.Shutdown();
}

void CFlashwellDlg::OnCloseButton() {
    // Close, Escape (through reject) and Refresh all arrive here, and only the first call shuts
    // things down.
    if (m_closing) {
        return;
    }
    m_closing = true;
    if (m_monitor != nullptr) {
        m_monitor->Stop();
    }
    m_sendTimer.stop();
    m_startupTimer.stop();
    StopReader();
    // The image pointer is cleared on the command object as the session is torn down.
    m_command.SetImage(nullptr);
    accept();
}

void CFlashwellDlg::reject() {
    OnCloseButton();
}

void CFlashwellDlg::OnRefresh() {
    // The session is reset and the window closed before a new copy of the program is started.
    FullReset();
    OnCloseButton();
    if (restartProgram) {
        restartProgram();
    }
}

void CFlashwellDlg::OnPrepare() {
    m_session.SingleCommand(kCmdUpdateStart);
}

void CFlashwellDlg::OnResetButton() {
    m_session.SingleCommand(kCmdUpdateReset);
}

void CFlashwellDlg::OnJump() {
    m_session.SingleCommand(kCmdUpdateJumpApp);
}

void CFlashwellDlg::OnStart() {
    // The packet count is taken before Start. It sets the bar's range to 0 to count - 1, so the
    // last packet reads 100%: for example, 10 packets give 0 to 9. With no packets the range is
    // clamped to 0 to 0.
    const int total = static_cast<int>(PacketCount(g_nImageSize));
    switch (m_session.Start()) {
    case StartRefusal::None:
        break;
    case StartRefusal::NoImage:
        ShowMessage(QString::fromUtf8(m_texts.noImage.data()));
        return;
    case StartRefusal::NotConnected: // commands wait for the connection
    case StartRefusal::Busy:         // a second press must not queue the image again
        return;
    }
    // A start clears any earlier outcome and any repetition title.
    SetOutcome({}, kSoftText);
    m_resendPacket.reset();
    m_title->SetText(Tr(1));
    m_progress->SetRange(0, std::max(total - 1, 0));
    m_progress->SetPos(0);
}

bool CFlashwellDlg::RegisterDeviceNotifications() {
    return m_monitor != nullptr && m_monitor->HasUdev();
}

QString CFlashwellDlg::ChooseImageFile() {
    QFileDialog dialog(this, Tr(8), QFileInfo(m_path->text()).absolutePath(),
                       QStringLiteral("Bin Files (*.bin)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // ReadOnly is cleared so the chooser does not run in read-only mode.
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

void CFlashwellDlg::OnOpenFile() {
    const QString path = ChooseImageFile();
    if (!path.isEmpty()) {
        LoadImageFromPath(path);
    }
}

void CFlashwellDlg::LoadImageFromPath(const QString& path) {
    m_path->setText(path);
    // The path is remembered before loading, so even a file that fails to load is offered again
    // next time.
    dq5::ProductSettings().SetImagePath(path);
    const auto result = LoadImageFile(QFile::encodeName(path).toStdString());
    if (result.error != ImageLoadError::None) {
        // Whatever was loaded before no longer matches the path shown: drop it,
        // so Start can never send an image the operator did not choose.
        m_session.SetImage(nullptr);
        ShowMessage(LoadErrorText(m_texts, result.error));
        return;
    }
    m_session.SetImage(result.bytes);
    m_progress->SetPos(0);
}

void CFlashwellDlg::ShowMessage(const QString& text) {
    QMessageBox::information(this, QStringLiteral("Flashwell"), text);
}

void CFlashwellDlg::OnAbout() {
    QMessageBox::about(this, QStringLiteral("Flashwell"),
                       QStringLiteral("Flashwell %1").arg(QStringLiteral(DQ5_VERSION)));
}

void CFlashwellDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The fills are painted under the pixmap; since the window is fixed to the background's size,
    // the pixmap then covers them.
    p.fillRect(rect(), QColor(60, 60, 60));
    p.fillRect(QRect(0, 0, width(), kTopBandHeight), QColor(160, 160, 160));
    p.drawPixmap(0, 0, m_background);
}

void CFlashwellDlg::mousePressEvent(QMouseEvent* event) {
    // A left press in the top band starts a drag. grabMouse keeps the move events coming even when
    // the cursor leaves the window.
    if (event->button() == Qt::LeftButton && event->position().y() < kTopBandHeight) {
        m_dragging = true;
        // The offset between the cursor and the window corner is kept, so the window follows the
        // cursor without jumping.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        grabMouse();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CFlashwellDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CFlashwellDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        releaseMouse();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void CFlashwellDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The window has no frame: its system menu opens from the top band.
    if (event->pos().y() >= kTopBandHeight) {
        return;
    }
    QMenu menu(this);
    menu.addAction(tr("Minimise"), this, &CFlashwellDlg::OnMinimise);
    menu.addAction(tr("Close"), this, &CFlashwellDlg::OnCloseButton);
    menu.addSeparator();
    QAction* about =
        menu.addAction(QStringLiteral("关于 Flashwell(&A)..."), this, &CFlashwellDlg::OnAbout);
    // The About action carries IDM_ABOUTBOX as its data.
    about->setData(IDM_ABOUTBOX);
    menu.exec(event->globalPos());
}

} // namespace flashwell
