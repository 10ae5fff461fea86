#pragma once

// The command handler: owns the send queue, turns replies into queue changes
// and dialog messages, and writes the head report on the send tick.

#include "flashwell/core/protocol.h"
#include "flashwell/core/send_queue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace flashwell {

// Messages to the dialog (user message range).
inline constexpr unsigned WM_USER_BASE = 0x0400;
inline constexpr unsigned WM_HID_READY = WM_USER_BASE + 100;
inline constexpr unsigned WM_HID_ERROR = WM_USER_BASE + 101;
inline constexpr unsigned WM_HID_IDLE = WM_USER_BASE + 102;
inline constexpr unsigned WM_HID_RESEND = WM_USER_BASE + 103;
// The end command of a transfer was acknowledged: the image is delivered.
inline constexpr unsigned WM_HID_COMPLETE = WM_USER_BASE + 104;

// Where reports go out. Implemented by CUSBHid.
class IHidWriter {
public:
    virtual ~IHidWriter() = default;
    virtual bool IsOpen() const = 0;
    // False when the report could not be written.
    virtual bool WriteReport(const std::uint8_t* report, std::size_t length) = 0;
};

// The dialog's side. Called on the reader thread; it must not wait for the
// dialog's thread (the update session hands the message over and returns).
class IDialogMessages {
public:
    virtual ~IDialogMessages() = default;
    virtual void SendHidMessage(unsigned message) = 0;
};

using ImageBytes = std::vector<std::uint8_t>;

class CCommand {
public:
    void SetDevice(IHidWriter* device) { m_device = device; }
    void SetDialog(IDialogMessages* dialog) { m_dialog = dialog; }

    CSendDataQueue& Queue() { return m_queue; }
    const CSendDataQueue& Queue() const { return m_queue; }

    // Replaces the image; a worker that is queueing keeps its own copy alive.
    void SetImage(std::shared_ptr<const ImageBytes> image);
    std::shared_ptr<const ImageBytes> Image() const;

    // Report builders; none when the name is empty or the device is not open,
    // or (data) when no image is loaded.
    std::optional<CSendData> BuildCommand(int code) const;
    std::optional<CSendData> BuildPacketCommand(int code, const PacketParams& params) const;
    std::optional<CSendData> BuildDataReport(std::size_t index, std::size_t part) const;
    static std::optional<CSendData> BuildDataReport(std::span<const std::uint8_t> image,
                                                    std::size_t index, std::size_t part);

    // A name-only report (version request or a single command) at the end.
    bool QueueCommand(int code);

    // Appends the image sequence from packet `first`; nothing unless connected.
    // A new transfer takes the loaded image; a repetition sends the same image
    // as the transfer it repeats, even if another file was opened meanwhile.
    // Returns false when nothing was queued or the queue was emptied meanwhile.
    bool QueueImage(std::size_t first, bool newTransfer = true);
    // Forgets the image of the last transfer (full reset).
    void EndTransfer();

    // Called on the reader thread after an acknowledgement removed the head.
    std::function<void()> onAck;

    // On the reader thread: applies one input report. Returns 0.
    int OnReceive(const std::uint8_t* report, std::size_t length);

    // The 1 ms tick: writes the head report once. Returns the progress
    // position to show when a send, check or end command went out.
    std::optional<int> SendTick(bool* wrote = nullptr);
    // The head has been written and waits for its acknowledgement.
    bool WaitingForAck() const;
    // Reports the device refused since the start (a write error).
    std::size_t WriteFailures() const { return m_writeFailures; }
    // Input reports received since the start, whatever they said.
    std::size_t Replies() const { return m_replies; }

private:
    void Tell(unsigned message);

    CSendDataQueue m_queue;
    IHidWriter* m_device = nullptr;
    IDialogMessages* m_dialog = nullptr;
    mutable std::mutex m_imageLock;
    std::shared_ptr<const ImageBytes> m_image;
    std::shared_ptr<const ImageBytes> m_transferImage;
    std::size_t m_transferSize = 0;
    std::atomic<std::size_t> m_writeFailures{0};
    std::atomic<std::size_t> m_replies{0};
};

} // namespace flashwell
