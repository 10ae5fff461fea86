#pragma once
// Test double for what the send path and the parser report: records every call.

#include "sonavel/link/link_events.h"

#include <string>
#include <vector>

namespace dq5::test {

class RecordingLinkEvents : public LinkEvents {
public:
    void LinkLabelWindow(LinkText text) override { labels.push_back(text); }
    void Message(MessageId id) override { messages.push_back(id); }
    void ApplyPitchValue(int value) override { pitch.push_back(value); }
    void DisCheckWindow(CheckMode uMode) override { checks.push_back(uMode); }
    void ShowNewVersionNotice() override { ++notices; }
    void DeviceIDLabel(std::string_view text) override { deviceId = std::string(text); }

    std::vector<LinkText> labels;
    std::vector<MessageId> messages;
    std::vector<int> pitch;
    std::vector<CheckMode> checks;
    int notices = 0;
    std::string deviceId;
};

} // namespace dq5::test
