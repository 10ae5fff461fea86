// Qt Multimedia capture of the default input on its own thread.
#include "sonavel/ui/curve/qt_audio_capture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace dq5 {

namespace {

// Why the default input could not be used, for the one line said about it.
enum class NoInput { None, NoDevice, NoFormat, NotStarted };

// None gives an empty string. SayNoInputOnce is only called with one of the other values.
const char* NoInputText(NoInput why) {
    switch (why) {
    case NoInput::NoDevice:
        return "no input device or sound server";
    case NoInput::NoFormat:
        return "the input cannot record 8-bit mono at 48 kHz";
    case NoInput::NotStarted:
        return "the input could not be started";
    case NoInput::None:
        break;
    }
    return "";
}

// Qt Multimedia reports a missing sound server in its own words, on every
// attempt ("PulseAudioService: pa_context_connect() failed", qt.multimedia.*);
// the analyser says it once itself, so those lines are held back.
QtMessageHandler previousHandler = nullptr;

void HoldBackAudioNoise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Lines are matched by a category starting "qt.multimedia" (13 characters compared) or by text
    // starting "PulseAudioService:". Fatal messages always pass.
    const bool audio =
        (context.category != nullptr && std::strncmp(context.category, "qt.multimedia", 13) == 0) ||
        text.startsWith(QLatin1String("PulseAudioService:"));
    if (audio && type != QtFatalMsg) {
        return;
    }
    // Everything else goes to the handler that was installed before, or to stderr in Qt's format
    // when there was none.
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

void InstallAudioNoiseFilter() {
    static std::once_flag once;
    // call_once installs the filter at most once per process, however often Start runs, and keeps
    // the earlier handler for chaining.
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(HoldBackAudioNoise); });
}

void SayNoInputOnce(NoInput why) {
    static std::atomic<bool> said{false};
    // The atomic exchange lets only the first caller print, from any thread; every later failure
    // stays silent.
    if (!said.exchange(true)) {
        std::fprintf(stderr, "Sonavel: no audio input (%s); the spectrum analyser stays empty\n",
                     NoInputText(why));
    }
}

} // namespace

// Lives on the capture thread: owns the QAudioSource and cuts its stream into blocks.
class CaptureObject : public QObject {
public:
    // The handler runs on the capture thread, inside Read.
    explicit CaptureObject(AudioSource::BlockHandler handler) : handler_(std::move(handler)) {}

    // Called through invokeMethod, so it runs on the capture thread. The QAudioSource made here,
    // with this as parent, lives there too.
    NoInput Open() {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            return NoInput::NoDevice;
        }
        QAudioFormat format;
        format.setSampleRate(CaptureSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::UInt8);
        if (!device.isFormatSupported(format)) {
            return NoInput::NoFormat;
        }
        source_ = new QAudioSource(device, format, this);
        // One byte per sample (unsigned 8-bit mono), so the buffer holds sixteen blocks' worth of
        // bytes.
        source_->setBufferSize(16 * CaptureBlockSamples); // sixteen blocks in flight
        io_ = source_->start();
        if (io_ == nullptr || source_->error() != QAudio::NoError) {
            return NoInput::NotStarted;
        }
        QObject::connect(io_, &QIODevice::readyRead, this, [this] { Read(); });
        return NoInput::None;
    }

    void Close() {
        if (source_ != nullptr) {
            source_->stop();
        }
    }

private:
    // Each read fills only the space left in the block, and a full block goes to the handler at
    // once. A partial block waits for the next readyRead. For example, if a block held 1024 bytes,
    // reads of 600 and 600 bytes would give one block with 176 bytes left over.
    void Read() {
        while (io_ != nullptr) {
            const qint64 n = io_->read(reinterpret_cast<char*>(block_.data()) + filled_,
                                       static_cast<qint64>(block_.size() - filled_));
            if (n <= 0) {
                return;
            }
            filled_ += static_cast<std::size_t>(n);
            if (filled_ == block_.size()) {
                handler_(block_.data(), block_.size());
                filled_ = 0;
            }
        }
    }

    AudioSource::BlockHandler handler_;
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
    std::array<std::uint8_t, CaptureBlockSamples> block_{};
    std::size_t filled_ = 0;
};

// The object is deleted through deleteLater when the thread finishes, not by this struct.
struct QtAudioCapture::Worker {
    QThread thread;
    CaptureObject* object = nullptr;
};

QtAudioCapture::QtAudioCapture() = default;

QtAudioCapture::~QtAudioCapture() {
    Stop();
}

bool QtAudioCapture::Start(BlockHandler handler) {
    // A running capture is stopped first, so a second Start replaces it.
    Stop();
    worker_ = std::make_unique<Worker>();
    worker_->thread.setObjectName("audio capture");
    worker_->object = new CaptureObject(std::move(handler));
    // The object is moved to the thread before it starts, so Open and Read run there.
    worker_->object->moveToThread(&worker_->thread);
    QObject::connect(&worker_->thread, &QThread::finished, worker_->object, &QObject::deleteLater);
    InstallAudioNoiseFilter();
    worker_->thread.start();
    NoInput why = NoInput::None;
    QMetaObject::invokeMethod(
        worker_->object, [&] { why = worker_->object->Open(); }, Qt::BlockingQueuedConnection);
    if (why != NoInput::None) {
        SayNoInputOnce(why);
        // On failure the thread is torn down again and false is returned.
        Stop();
    }
    return why == NoInput::None;
}

void QtAudioCapture::Stop() {
    if (!worker_) {
        return;
    }
    if (worker_->thread.isRunning()) {
        QMetaObject::invokeMethod(
            worker_->object, [this] { worker_->object->Close(); }, Qt::BlockingQueuedConnection);
        worker_->thread.quit();
        worker_->thread.wait();
    }
    // Destroys the thread object only after it has stopped, or when it never ran.
    worker_.reset();
}

} // namespace dq5
