// The command handler: report builders, image queuing, replies and the send tick.
#include "flashwell/core/command.h"

#include "flashwell/core/trace.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace flashwell {

// The lock guards the pointer swap only. A transfer already queued holds its own m_transferImage,
// so replacing the image does not change it.
void CCommand::SetImage(std::shared_ptr<const ImageBytes> image) {
    std::lock_guard lock(m_imageLock);
    m_image = std::move(image);
}

// Returns a shared_ptr copy taken under the lock. The caller keeps those bytes alive even if
// SetImage replaces them.
std::shared_ptr<const ImageBytes> CCommand::Image() const {
    std::lock_guard lock(m_imageLock);
    return m_image;
}

// The payload is the command name's bytes alone. The code goes into m_nCommand so SendTick and
// OnReceive can recognise the report later. If FromPayload yields nothing, so does this.
std::optional<CSendData> CCommand::BuildCommand(int code) const {
    const std::string_view name = CommandName(code);
    if (name.empty() || m_device == nullptr || !m_device->IsOpen()) {
        return std::nullopt;
    }
    auto data =
        CSendData::FromPayload({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    if (data) {
        data->m_nCommand = code;
    }
    return data;
}

std::optional<CSendData> CCommand::BuildPacketCommand(int code, const PacketParams& params) const {
    const std::string_view name = CommandName(code);
    if (name.empty() || m_device == nullptr || !m_device->IsOpen()) {
        return std::nullopt;
    }
    // The zero-filled buffer holds the name followed by the encoded parameters. Only name.size() +
    // encoded.size() bytes become the payload.
    std::array<std::uint8_t, kPayloadMax> payload{};
    std::memcpy(payload.data(), name.data(), name.size());
    const auto encoded = EncodePacketParams(params);
    std::memcpy(payload.data() + name.size(), encoded.data(), encoded.size());
    auto data = CSendData::FromPayload({payload.data(), name.size() + encoded.size()});
    if (data) {
        data->m_nCommand = code;
    }
    return data;
}

std::optional<CSendData> CCommand::BuildDataReport(std::size_t index, std::size_t part) const {
    const auto image = Image();
    if (!image) {
        return std::nullopt;
    }
    // The image is cut to g_nImageSize when longer, and a shorter image uses its own size.
    const std::size_t size = std::min<std::size_t>(g_nImageSize, image->size());
    return BuildDataReport({image->data(), size}, index, part);
}

std::optional<CSendData> CCommand::BuildDataReport(std::span<const std::uint8_t> image,
                                                   std::size_t index, std::size_t part) {
    const auto bytes = DataReportBytes(image, index, part);
    auto data = CSendData::FromPayload(bytes);
    if (data) {
        data->m_nCommand = kCmdData;
    }
    return data;
}

bool CCommand::QueueCommand(int code) {
    auto data = BuildCommand(code);
    if (!data) {
        return false;
    }
    // m_bSend true marks the report as not yet written. WaitingForAck treats a head with it false
    // as written and awaiting acknowledgement.
    data->m_nPacket = 0;
    data->m_bSend = true;
    m_queue.Add(*data);
    return true;
}

// After this, the next QueueImage snapshots the loaded image even when newTransfer is false.
void CCommand::EndTransfer() {
    std::lock_guard lock(m_imageLock);
    m_transferImage.reset();
    m_transferSize = 0;
}

bool CCommand::QueueImage(std::size_t first, bool newTransfer) {
    // The epoch is read before the connection is checked: a reset clears the
    // connection before it empties the queue, so either this sees the reset
    // or every append below is dropped as stale.
    const std::uint64_t epoch = m_queue.Epoch();
    if (!g_bConnected) {
        return false;
    }
    std::shared_ptr<const ImageBytes> image;
    std::size_t size = 0;
    {
        std::lock_guard lock(m_imageLock);
        // The image and size are copied out under the lock and used outside it, so SetImage never
        // waits on queue building.
        if (newTransfer || !m_transferImage) {
            m_transferImage = m_image;
            m_transferSize = m_image ? std::min<std::size_t>(g_nImageSize, m_image->size()) : 0;
        }
        image = m_transferImage;
        size = m_transferSize;
    }
    const std::span<const std::uint8_t> bytes =
        image ? std::span<const std::uint8_t>(image->data(), size)
              : std::span<const std::uint8_t>();
    const std::size_t total = PacketCount(size);
    g_nTotalPackets = static_cast<std::uint16_t>(total);

    // A declined builder returns true, so that report is skipped and queuing goes on. A false
    // result from Add means the queue was reset since the epoch was read, and the whole call
    // stops.
    auto add = [&](std::optional<CSendData> data, std::size_t packet) {
        if (!data) {
            return true; // the builder declined: nothing is queued for it
        }
        data->m_nPacket = static_cast<int>(packet);
        data->m_bSend = true;
        return m_queue.Add(*data, epoch);
    };

    // With first = 3 and total = 10, packets 3 to 9 are queued. Each is a send command,
    // kPartsPerPacket data reports and a check command, all tagged with the packet index. The
    // globals end holding the last packet's values.
    for (std::size_t i = first; i < total; ++i) {
        const auto sum = PacketSum(bytes, i);
        g_nPacketIndex = static_cast<std::uint16_t>(i);
        g_nPacketSize = static_cast<std::uint16_t>(kPacketSize);
        g_nPacketSum = sum;
        const PacketParams params{static_cast<std::uint16_t>(total), static_cast<std::uint16_t>(i),
                                  static_cast<std::uint16_t>(kPacketSize), sum};
        if (!add(BuildPacketCommand(kCmdSendData, params), i)) {
            return false;
        }
        for (std::size_t part = 0; part < kPartsPerPacket; ++part) {
            // Without an image, the data reports are skipped but the send and check commands are
            // still queued.
            if (!add(image ? BuildDataReport(bytes, i, part) : std::nullopt, i)) {
                return false;
            }
        }
        if (!add(BuildPacketCommand(kCmdCheckData, params), i)) {
            return false;
        }
    }
    // The end command carries the last packet index, or 0 when there are no packets. Its Add
    // result decides the return value.
    return add(BuildCommand(kCmdUpdateEnd), total > 0 ? total - 1 : 0);
}

void CCommand::Tell(unsigned message) {
    if (m_dialog != nullptr) {
        m_dialog->SendHidMessage(message);
    }
}

// A text reply marks the link connected and empties the queue. A resend reply empties the queue.
// An error only tells the dialog and leaves the queue as it is.
int CCommand::OnReceive(const std::uint8_t* report, std::size_t length) {
    ++m_replies;
    switch (ClassifyReply(report, length)) {
    case ReplyKind::Text:
        SetReplyText(ReplyTextOf(report, length));
        g_bConnected = true;
        m_queue.RemoveAll();
        Tell(WM_HID_READY);
        break;
    case ReplyKind::Resend:
        m_queue.RemoveAll();
        Tell(WM_HID_RESEND);
        break;
    case ReplyKind::Ack:
        // Acknowledgements before the text reply are ignored, so a stale ack cannot remove a
        // queued report.
        if (g_bConnected) {
            const auto removed = m_queue.TakeFirst();
            // m_bSend false means the end report had actually been written, so this ack is for it
            // and the transfer is complete.
            if (removed && removed->m_nCommand == kCmdUpdateEnd && !removed->m_bSend) {
                Tell(WM_HID_COMPLETE);
            }
            if (removed && onAck) {
                onAck();
            }
        }
        break;
    case ReplyKind::Error:
        Tell(WM_HID_ERROR);
        break;
    }
    return 0;
}

bool CCommand::WaitingForAck() const {
    const auto head = m_queue.GetFirst();
    return head && !head->m_bSend;
}

// Reports whether the queue gave a head to write. Send, check and end commands also return their
// packet index as progress and store it in g_nCurrentPos.
std::optional<int> CCommand::SendTick(bool* wrote) {
    const auto head = m_queue.TakeForSend();
    if (wrote != nullptr) {
        *wrote = head.has_value();
    }
    if (!head) {
        return std::nullopt;
    }
    std::optional<int> progress;
    if (head->m_nCommand == kCmdSendData || head->m_nCommand == kCmdCheckData ||
        head->m_nCommand == kCmdUpdateEnd) {
        progress = head->m_nPacket;
        Trace("进度条位置:%d\n", head->m_nPacket);
        g_nCurrentPos = static_cast<std::uint16_t>(head->m_nPacket);
    }
    // Byte 0 of the report stays zero and the payload starts at byte 1. A payload longer than
    // kPayloadMax is not written. A refused write is only counted here.
    if (head->m_nLength <= static_cast<int>(kPayloadMax) && m_device != nullptr) {
        std::array<std::uint8_t, kReportSize> report{};
        std::memcpy(report.data() + 1, head->m_pData.data(),
                    static_cast<std::size_t>(head->m_nLength));
        if (!m_device->WriteReport(report.data(), report.size())) {
            ++m_writeFailures;
        }
    }
    return progress;
}

} // namespace flashwell
