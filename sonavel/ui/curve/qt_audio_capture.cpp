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
#include <cstring>

namespace dq5 {

// Lives on the capture thread: owns the QAudioSource and cuts its stream into blocks.
class CaptureObject : public QObject {
public:
    explicit CaptureObject(AudioSource::BlockHandler handler) : handler_(std::move(handler)) {}

    bool Open() {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(CaptureSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::UInt8);
        if (!device.isFormatSupported(format)) {
            return false;
        }
        source_ = new QAudioSource(device, format, this);
        source_->setBufferSize(16 * CaptureBlockSamples); // sixteen blocks in flight
        io_ = source_->start();
        if (io_ == nullptr || source_->error() != QAudio::NoError) {
            return false;
        }
        QObject::connect(io_, &QIODevice::readyRead, this, [this] { Read(); });
        return true;
    }

    void Close() {
        if (source_ != nullptr) {
            source_->stop();
        }
    }

private:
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

struct QtAudioCapture::Worker {
    QThread thread;
    CaptureObject* object = nullptr;
};

QtAudioCapture::QtAudioCapture() = default;

QtAudioCapture::~QtAudioCapture() {
    Stop();
}

bool QtAudioCapture::Start(BlockHandler handler) {
    Stop();
    worker_ = std::make_unique<Worker>();
    worker_->thread.setObjectName("audio capture");
    worker_->object = new CaptureObject(std::move(handler));
    worker_->object->moveToThread(&worker_->thread);
    QObject::connect(&worker_->thread, &QThread::finished, worker_->object, &QObject::deleteLater);
    worker_->thread.start();
    bool opened = false;
    QMetaObject::invokeMethod(
        worker_->object, [&] { opened = worker_->object->Open(); }, Qt::BlockingQueuedConnection);
    if (!opened) {
        Stop();
    }
    return opened;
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
    worker_.reset();
}

} // namespace dq5
