// The access lock's decisions: passwords, the unlock box and the service codes.
#include "sonavel/editor/access_rules.h"

namespace dq5 {

bool SameSecret(std::string_view a, std::string_view b) {
    // A length difference sets diff, so the result is false whatever the common prefix. The loop
    // always runs over the shorter length.
    unsigned diff = a.size() == b.size() ? 0U : 1U;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // OR-ing every XOR means no early exit: all n bytes are compared whatever their content.
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

std::string DigitsOnly(std::string_view typed, std::size_t length) {
    std::string out;
    for (const char c : typed) {
        // Non-digits are dropped and digits past `length` are ignored. For example, "12a345" with
        // length 4 gives "1234".
        if (c >= '0' && c <= '9' && out.size() < length) {
            out += c;
        }
    }
    return out;
}

bool IsPassword(std::string_view text, std::size_t length) {
    // Equal to its own digit-filtered form only when every character is a digit.
    return text.size() == length && DigitsOnly(text, length) == text;
}

bool UnlockAccepted(std::string_view typed, std::string_view panelPassword) {
    // A stored panel password of any other length rejects every entry.
    return panelPassword.size() == PanelPasswordLength && SameSecret(typed, panelPassword);
}

OldPasswordStep CheckOldPanelPassword(std::string_view typed, std::string_view panelPassword,
                                      bool online) {
    // Too short, too long or offline all wait, so nothing is reported until exactly four
    // characters are typed while linked.
    if (typed.size() != PanelPasswordLength || !online) {
        return OldPasswordStep::Wait;
    }
    return SameSecret(typed, panelPassword) ? OldPasswordStep::Accepted : OldPasswordStep::Wrong;
}

AdminEntry CheckAdminEntry(std::string_view typed, std::string_view sysPassword, bool online) {
    // A wrong entry is reported as Wrong even when offline; only a right one is told apart by the
    // link state.
    const bool right = typed.size() == SysPasswordLength && SameSecret(typed, sysPassword);
    if (!right) {
        return AdminEntry::Wrong;
    }
    return online ? AdminEntry::Opened : AdminEntry::Offline;
}

AdminChange CheckAdminChange(std::string_view old, std::string_view neu, std::string_view confirm,
                             std::string_view sysPassword, bool online) {
    AdminChange r;
    // Wait, with ConfirmOpen false, until the old password matches a stored password of full
    // length while linked.
    if (!online || sysPassword.size() != SysPasswordLength || !SameSecret(old, sysPassword)) {
        return r;
    }
    r.Result = AdminChange::Step::Typing;
    // The confirm field opens once the new password has six characters, even before confirm is
    // typed.
    r.ConfirmOpen = neu.size() == SysPasswordLength;
    if (neu.size() != SysPasswordLength || confirm.size() != SysPasswordLength) {
        return r;
    }
    // The order decides ties: a confirm that differs gives Mismatch even when new equals the
    // current password. SameAsCurrent is left only for new == confirm == current.
    if (!SameSecret(neu, sysPassword) && SameSecret(neu, confirm)) {
        r.Result = AdminChange::Step::Send;
    } else if (!SameSecret(neu, confirm)) {
        r.Result = AdminChange::Step::Mismatch;
    } else {
        r.Result = AdminChange::Step::SameAsCurrent;
    }
    return r;
}

ServiceCode MatchServiceCode(std::string_view typed, const ServiceCodes& codes) {
    // An empty code in the settings switches that code off.
    auto is = [typed](const std::string& code) { return !code.empty() && SameSecret(typed, code); };
    if (is(codes.A)) {
        return ServiceCode::A;
    }
    if (is(codes.B)) {
        return ServiceCode::B;
    }
    if (is(codes.C)) {
        return ServiceCode::C;
    }
    return ServiceCode::None;
}

} // namespace dq5
