// The USB HID transport: hidapi device, reader thread, reports handed to the window thread.
#include "sonavel/link/qt/hid_transport.h"

#include <cerrno>
#include <cstring>

namespace dq5 {

namespace {
// Turns an errno value into a failed WriteStatus, carrying the C library's message for that code.
WriteStatus ErrnoStatus(int code) {
    WriteStatus st;
    st.Ok = false;
    st.Code = static_cast<std::uint32_t>(code);
    st.Message = std::strerror(code);
    return st;
}
} // namespace

HidTransport::HidTransport(QObject* parent) : QObject(parent), backend_(MakeHidapiBackend()) {}

HidTransport::~HidTransport() {
    Close();
}

bool HidTransport::IsOpen() const {
    return dev_ != nullptr;
}

// Opening the path that is already open is a no-op returning true. Any other open device is closed
// first, which also joins its reader.
bool HidTransport::Open(const HidDeviceInfo& dev) {
    if (dev_ != nullptr && dev.Path == device_.Path) {
        return true;
    }
    Close();
    dev_ = backend_->OpenPath(dev.Path);
    if (dev_ == nullptr) {
        return false;
    }
    IHidDevice* h = dev_.get();
    device_ = dev;
    stop_ = false;
    // Each open gets a new generation number. The reader and every queued report carry it, so
    // reports from an earlier open that arrive after Close are dropped.
    const unsigned gen = ++generation_;
    // The reader holds a raw pointer while dev_ keeps ownership. Close joins the reader before
    // resetting dev_, so the pointer stays valid for the loop's whole life.
    reader_ = std::thread([this, h, gen] { ReadLoop(h, gen); });
    return true;
}

// The loop checks stop_ between reads that time out after 20 ms, so join waits about one read
// timeout at most.
void HidTransport::StopReader() {
    stop_ = true;
    if (reader_.joinable()) {
        reader_.join();
    }
}

void HidTransport::Close() {
    if (dev_ == nullptr) {
        return;
    }
    StopReader();
    ++generation_; // reports still queued from this device are dropped
    dev_.reset();
    device_ = {};
}

WriteStatus HidTransport::WriteBytes(std::span<const std::uint8_t> bytes) {
    return WriteReport(bytes);
}

WriteStatus HidTransport::WriteReport(std::span<const std::uint8_t> report) {
    if (dev_ == nullptr) {
        return ErrnoStatus(ENODEV);
    }
    std::lock_guard lock(writeLock_);
    // errno is cleared so that a negative return without errno set reports EIO instead of a stale
    // code.
    errno = 0;
    const int n = dev_->Write(report.data(), report.size());
    if (n < 0) {
        return ErrnoStatus(errno != 0 ? errno : EIO);
    }
    return {};
}

// A return of 0 is a read timeout and loops again. A negative return is reported once and ends the
// thread. The thread stays joinable until Close or the next Open joins it.
void HidTransport::ReadLoop(IHidDevice* dev, unsigned generation) {
    unsigned char buf[64];
    while (!stop_) {
        errno = 0;
        const int n = dev->Read(buf, sizeof buf, 20);
        if (n == 0) {
            continue;
        }
        if (n < 0) {
            const int code = errno != 0 ? errno : EIO;
            QMetaObject::invokeMethod(
                this,
                [this, generation, code] {
                    if (generation == generation_) {
                        emit ReadFailed(static_cast<quint32>(code),
                                        QString::fromLocal8Bit(std::strerror(code)));
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        // The report is copied into a QByteArray captured by value, because buf is reused by the
        // next read before the queued call runs.
        QByteArray data(reinterpret_cast<const char*>(buf), n);
        QMetaObject::invokeMethod(
            this,
            [this, generation, data] {
                if (generation == generation_) {
                    emit ReportReceived(data);
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace dq5
