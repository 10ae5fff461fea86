// Host and port checks for the processor's network address.
#include "platform/network_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace dq5 {

namespace {

// Takes blanks off both ends only; a blank inside the text stays and later fails the host check.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The cast to unsigned char keeps std::isalnum defined for bytes above 127, which a plain char may
// hold as negative values.
bool Alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool IsIpv6(std::string_view s) {
    // An optional zone ("%eth0") after the address.
    const auto pct = s.find('%');
    if (pct != std::string_view::npos) {
        const std::string_view zone = s.substr(pct + 1);
        // An empty zone, as in "fe80::1%", makes the whole literal invalid.
        const bool zoneOk = !zone.empty() && std::all_of(zone.begin(), zone.end(), [](char c) {
            return Alnum(c) || c == '-' || c == '_' || c == '.';
        });
        if (!zoneOk) {
            return false;
        }
        s = s.substr(0, pct);
    }
    std::array<unsigned char, 16> buf{};
    // inet_pton needs a NUL-terminated string, hence the copy; it returns 1 only for a complete
    // literal.
    return inet_pton(AF_INET6, std::string(s).c_str(), buf.data()) == 1;
}

bool IsIpv4(std::string_view s) {
    std::array<unsigned char, 4> buf{};
    // AF_INET takes only the four-part dotted decimal form, so "10.1" is rejected here and falls
    // through to the name test.
    return inet_pton(AF_INET, std::string(s).c_str(), buf.data()) == 1;
}

bool IsHostName(std::string_view s) {
    if (!s.empty() && s.back() == '.') {
        s.remove_suffix(1); // a fully qualified name may end in a dot
    }
    // The length limit is applied after the final dot is removed, so "example.com." counts as 11
    // characters.
    if (s.empty() || s.size() > 253) {
        return false;
    }
    std::size_t start = 0;
    bool lastLabelNumeric = true;
    while (start <= s.size()) {
        const auto dot = s.find('.', start);
        const std::string_view label =
            s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty label comes from a leading dot or from "..". Labels are 1 to 63 characters and
        // may not start or end with a hyphen.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        if (!std::all_of(label.begin(), label.end(), [](char c) { return Alnum(c) || c == '-'; })) {
            return false;
        }
        // Only the label in force when the loop ends matters. For "a.b2" the last label "b2" is
        // not all digits, so the name is accepted.
        lastLabelNumeric = std::all_of(label.begin(), label.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    // "300.1.1.1" or "10.1" are mistyped addresses, not names: no top-level label is all digits.
    return !lastLabelNumeric;
}

} // namespace

bool IsValidHost(std::string_view host) {
    host = Trim(host);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return IsIpv6(host.substr(1, host.size() - 2));
    }
    // Any colon makes the text an IPv6 candidate, so "host:80" is rejected as a host rather than
    // split.
    if (host.find(':') != std::string_view::npos) {
        return IsIpv6(host);
    }
    return IsIpv4(host) || IsHostName(host);
}

AddressCheck CheckNetworkAddress(std::string_view host, std::string_view port) {
    host = Trim(host);
    port = Trim(port);
    if (host.empty()) {
        return {std::nullopt, AddressProblem::EmptyHost};
    }
    if (!IsValidHost(host)) {
        return {std::nullopt, AddressProblem::BadHost};
    }
    // At most five digits keeps std::stol within range. "0" and "65536" still pass this test and
    // are caught by the range test below; "+80" and "8 0" fail here.
    const bool digits =
        !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
    const long value = digits ? std::stol(std::string(port)) : 0;
    if (value < 1 || value > 65535) {
        return {std::nullopt, AddressProblem::BadPort};
    }
    // A host that passed and starts with '[' can only be the bracketed IPv6 form, so stripping one
    // character from each end is sound.
    if (host.front() == '[') {
        host = host.substr(1, host.size() - 2);
    }
    return {NetworkAddress{std::string(host), static_cast<std::uint16_t>(value)},
            AddressProblem::None};
}

std::string AddressText(const NetworkAddress& a) {
    // A colon in the host marks IPv6. For example, ("::1", 8899) becomes "[::1]:8899", which
    // CheckNetworkAddress accepts again.
    const bool v6 = a.Host.find(':') != std::string::npos;
    return (v6 ? "[" + a.Host + "]" : a.Host) + ":" + std::to_string(a.Port);
}

} // namespace dq5
