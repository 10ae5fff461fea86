#pragma once
// Both languages of the link's status texts and messages, for the windows.

#include "sonavel/link/link_events.h"

#include <string>
#include <string_view>

namespace dq5 {

struct TextPair {
    std::string_view Cn;
    std::string_view En;
    std::string_view In(int language) const { return language == 1 ? Cn : En; }
};

// LinkLabelWindow's pair for a status text.
TextPair LinkTextPair(LinkText text);
// Message box text and caption of a link message (not the file messages).
TextPair MessageTextPair(MessageId id);
TextPair MessageCaptionPair(MessageId id);
// A note the status window shows for the rest of a transfer (not a message box);
// empty for every other message.
TextPair StatusNotePair(MessageId id);
// ComLabel of the status window: "  USB", the serial port's name or "Network".
std::string TransportText(const TransportLabel& label);

} // namespace dq5
