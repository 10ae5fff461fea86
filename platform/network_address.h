#pragma once
// The processor's network address (host and port) and the check it passes before
// it is stored or used.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dq5 {

// The processor's adapter address in its own network, as it leaves the factory.
inline constexpr const char* FactoryTcpHost = "192.168.1.100";
inline constexpr std::uint16_t FactoryTcpPort = 8899;

struct NetworkAddress {
    std::string Host;
    std::uint16_t Port = FactoryTcpPort;
    bool operator==(const NetworkAddress&) const = default;
};

enum class AddressProblem : std::uint8_t { None, EmptyHost, BadHost, BadPort };

struct AddressCheck {
    std::optional<NetworkAddress> Address; // set when Problem is None
    AddressProblem Problem = AddressProblem::None;
};

// A host name (letters, digits and hyphens in dot-separated labels), an IPv4
// literal or an IPv6 literal (brackets allowed, taken off). Blanks around it are
// ignored; blanks or other characters inside it are not.
bool IsValidHost(std::string_view host);

// Host as above and a port of 1 to 65535 written in digits.
AddressCheck CheckNetworkAddress(std::string_view host, std::string_view port);

// "host:port", with brackets around an IPv6 literal.
std::string AddressText(const NetworkAddress& a);

} // namespace dq5
