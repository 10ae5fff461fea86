// Text table of the link: status texts, message boxes and transport labels.
#include "sonavel/ui/link_texts.h"

namespace dq5 {

// Each pair is {Chinese, English}, in TextPair's order, so In(1) gives the Chinese text and any
// other language the English one.
TextPair LinkTextPair(LinkText text) {
    switch (text) {
    case LinkText::Offline:
        return {"设备未连接", "Off Line"};
    case LinkText::Searching:
        return {"设备搜索...", "Search..."};
    case LinkText::Linking:
        return {"连接中...", "Linking..."};
    case LinkText::Online:
        return {"设备已连接", "Online"};
    case LinkText::Loading:
        return {"加载中...", "Loading..."};
    case LinkText::Saving:
        return {"保存中...", "Saving..."};
    case LinkText::Downloading:
        return {"下载数据...", "Download..."};
    }
    // Reached only for a value outside the listed ones; the empty pair shows nothing.
    return {"", ""};
}

TextPair MessageTextPair(MessageId id) {
    switch (id) {
    case MessageId::ShortUnit:
        return {"数据包丢失数据", "Data packet incomplete"};
    case MessageId::BadChecksum:
        return {"数据包丢失数据 校验字不正确！", "Data packet damaged: wrong checksum!"};
    case MessageId::PresetSaved:
        return {"保存成功!", "Save Success!"};
    case MessageId::PasswordChanged:
        return {"密码修改成功!", "Password is Changed!"};
    case MessageId::ChangesNotSent:
        // The text keeps its %1; the caller fills in the number of changes.
        return {"连接已断开，%1 项修改未送达设备，请重新连接后检查。",
                "The link ended: %1 change(s) did not reach the processor. Link again and check "
                "them."};
    default:
        return {"", ""};
    }
}

TextPair MessageCaptionPair(MessageId id) {
    // Only three messages have a caption; the others get an empty pair.
    switch (id) {
    case MessageId::PresetSaved:
    case MessageId::PasswordChanged:
        return {"提示", "Confirm"};
    case MessageId::ChangesNotSent:
        return {"提示", "Warning"};
    default:
        return {"", ""};
    }
}

TextPair StatusNotePair(MessageId id) {
    // Only PacedAgain has a status note; every other message gives an empty pair.
    if (id == MessageId::PacedAgain) {
        return {"快速传输已改为标准速度", "Fast transfer: back to the standard pace"};
    }
    return {"", ""};
}

std::string TransportText(const TransportLabel& label) {
    switch (label.Which) {
    case TransportLabel::Kind::Usb:
        return "  USB";
    case TransportLabel::Kind::Serial:
        // A serial link shows the port's name as it is stored.
        return label.Port;
    case TransportLabel::Kind::Network:
        return "Network";
    case TransportLabel::Kind::None:
        break;
    }
    // None leaves the switch and shows "COM1", as does any kind not listed.
    return "COM1";
}

} // namespace dq5
