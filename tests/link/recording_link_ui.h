/*
 * Stores every call of the LinkUi window interface in public fields, in the order the calls
 * arrive, so a test can check afterwards what would have been shown. Each label keeps both of its
 * strings, and notices are only counted.
 */
#pragma once
// Test double for the window side of the link: records every call.

#include "sonavel/link/link_ui.h"

#include <string>
#include <utility>
#include <vector>

namespace dq5::test {

class RecordingLinkUi : public LinkUi {
public:
    void LinkLabelWindow(std::string_view c, std::string_view en) override {
        labels.emplace_back(std::string(c), std::string(en));
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ApplyPitchValue(int value) override { pitch.push_back(value); }
    void DisCheckWindow(int uMode) override { checks.push_back(uMode); }
    void ShowNewVersionNotice() override { ++notices; }
    void DeviceIDLabel(std::string_view text) override { deviceId = std::string(text); }

    std::vector<std::pair<std::string, std::string>> labels;
    std::vector<std::string> messages;
    std::vector<int> pitch;
    std::vector<int> checks;
    int notices = 0;
    std::string deviceId;
};

} // namespace dq5::test
