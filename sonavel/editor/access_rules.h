#pragma once
// The access lock's decisions, without widgets: the unlock box, the panel and
// administrator passwords, and the service codes of the hidden command line.
// Passwords are compared here and never kept, logged or shown.

#include <cstdint>
#include <string>
#include <string_view>

namespace dq5 {

inline constexpr std::size_t PanelPasswordLength = 4;
inline constexpr std::size_t SysPasswordLength = 6;

// Equal texts, compared in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

// What typing into a password or code edit keeps: digits only, up to `length`.
std::string DigitsOnly(std::string_view typed, std::size_t length);

// A password the processor keeps: exactly `length` digits.
bool IsPassword(std::string_view text, std::size_t length);

// The unlock box: the panel password, which must have its four digits.
bool UnlockAccepted(std::string_view typed, std::string_view panelPassword);

// The old panel password on the volume/system panel, on every key release.
enum class OldPasswordStep : std::uint8_t {
    Wait,     // fewer than four digits, or offline: nothing happens
    Accepted, // the new password field opens; the old field is cleared
    Wrong,    // "Password Error!"; the old field is cleared
};
OldPasswordStep CheckOldPanelPassword(std::string_view typed, std::string_view panelPassword,
                                      bool online);

// The administrator entry on the system page.
enum class AdminEntry : std::uint8_t {
    Opened,  // the user/administrator pair becomes usable
    Offline, // right, but the processor is not linked: nothing
    Wrong,   // "Password Error!"
};
AdminEntry CheckAdminEntry(std::string_view typed, std::string_view sysPassword, bool online);

// The administrator password change, read on every key in its three fields.
struct AdminChange {
    enum class Step : std::uint8_t {
        Wait,     // the old password is not (yet) right, or offline
        Typing,   // old right: the new field open; the confirm field once new has 6
        Send,     // new differs and is confirmed: send it, close and clear the fields
        Mismatch, // new and confirm differ: "密码不一致!"/"Password Error!", close and clear
        SameAsCurrent, // new equals the current one: close and clear, no message
    };
    Step Result = Step::Wait;
    bool ConfirmOpen = false; // the confirm field is usable
};
AdminChange CheckAdminChange(std::string_view old, std::string_view neu, std::string_view confirm,
                             std::string_view sysPassword, bool online);

// The service codes of the hidden command line, from the editor's settings.
struct ServiceCodes {
    std::string A = "SERVICE7305"; // the preset page, music channel only
    std::string B = "techsup2863"; // the preset page, all channels
    std::string C = "402715";      // the auxiliary page
};
enum class ServiceCode : std::uint8_t { A, B, C, None };
ServiceCode MatchServiceCode(std::string_view typed, const ServiceCodes& codes);

} // namespace dq5
