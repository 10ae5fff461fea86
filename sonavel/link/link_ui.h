#pragma once
// What the send path and the receive parser do to windows and to the link
// lifecycle. The windows and the lifecycle implement it; tests record it.

#include <string_view>

namespace dq5 {

class LinkUi {
public:
    virtual ~LinkUi() = default;
    // Status text pair on the main window (Chinese first, English second).
    virtual void LinkLabelWindow(std::string_view uCStr, std::string_view uEnStr) = 0;
    // Plain message box.
    virtual void ShowMessage(std::string_view text) = 0;
    // Pitch pane of the music page shows `value`, display only (nothing is sent).
    virtual void ApplyPitchValue(int value) = 0;
    // Completion step of the link lifecycle.
    virtual void DisCheckWindow(int uMode) = 0;
    // The processor is not a DQ5 of this version: offer the updater.
    virtual void ShowNewVersionNotice() = 0;
    // Caption of the device number field.
    virtual void DeviceIDLabel(std::string_view text) = 0;
};

} // namespace dq5
