#pragma once
// The kinds of the button-state routine: what a bitmap button, label or menu item
// stands for. The values are the routine's own kind numbers.

#include <cstdint>

namespace dq5 {

enum class ButtonKind : std::uint8_t {
    // 0 to 8: a band edit of page kind n marks its point on the curve (see PointOf).
    Navigation = 10,
    Toggle = 11,
    Phase = 14,
    OperatingMode = 16, // automatic / manual
    SwitchPair = 18,    // the system page's two-button switches
    LeftSyncRight = 19,
    LinkLook = 20, // the link button's caption and picture
    ModeLabel = 21,
    DynamicType = 23,
    Effect = 24,
    HintChannel = 25,
    Input = 26,
    MusicFunction = 27,
    MainOutput = 28,
    CentreSurround = 29,
    Microphone = 30,
};

// The point-highlight kind of a band edit on page kind `pageKind` (0 to 8).
constexpr ButtonKind PointOf(int pageKind) {
    return static_cast<ButtonKind>(pageKind);
}

// The page kind of a point-highlight kind, or -1 for every other kind.
constexpr int PageKindOf(ButtonKind kind) {
    const int k = static_cast<int>(kind);
    return k <= 8 ? k : -1;
}

} // namespace dq5
