// The ranges of IPv4 and IPv6 addresses that are not on the public internet.
#include "platform/IpAddresses.h"

#include <arpa/inet.h>

#include <cstdint>
#include <string>

namespace platform {
namespace {

struct Range4 {
    std::uint32_t network;
    int bits;
};

constexpr std::uint32_t Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

constexpr Range4 kNonPublic4[] = {
    {Quad(0, 0, 0, 0), 8},        // "this network", unspecified
    {Quad(10, 0, 0, 0), 8},       // private
    {Quad(100, 64, 0, 0), 10},    // shared address space (carrier NAT)
    {Quad(127, 0, 0, 0), 8},      // loopback
    {Quad(169, 254, 0, 0), 16},   // link-local, cloud metadata services
    {Quad(172, 16, 0, 0), 12},    // private
    {Quad(192, 0, 0, 0), 24},     // protocol assignments
    {Quad(192, 0, 2, 0), 24},     // documentation
    {Quad(192, 88, 99, 0), 24},   // 6to4 relay anycast
    {Quad(192, 168, 0, 0), 16},   // private
    {Quad(198, 18, 0, 0), 15},    // benchmarking
    {Quad(198, 51, 100, 0), 24},  // documentation
    {Quad(203, 0, 113, 0), 24},   // documentation
    {Quad(224, 0, 0, 0), 4},      // multicast
    {Quad(240, 0, 0, 0), 4},      // reserved, broadcast
    {Quad(192, 31, 196, 0), 24},  // AS112
};

bool IsPublic4(std::uint32_t address)
{
    for (const Range4& range : kNonPublic4) {
        std::uint32_t mask = range.bits == 0 ? 0 : ~std::uint32_t{0} << (32 - range.bits);
        if ((address & mask) == range.network) {
            return false;
        }
    }
    return true;
}

std::uint32_t Embedded4(const unsigned char* bytes)
{
    return Quad(bytes[12], bytes[13], bytes[14], bytes[15]);
}

bool IsPublic6(const unsigned char* b)
{
    bool zeroTo10 = true;
    for (int i = 0; i < 10; ++i) {
        zeroTo10 = zeroTo10 && b[i] == 0;
    }
    if (zeroTo10 && b[10] == 0xFF && b[11] == 0xFF) {
        return IsPublic4(Embedded4(b));  // IPv4-mapped
    }
    if (zeroTo10 && b[10] == 0 && b[11] == 0) {
        return false;  // unspecified, loopback, IPv4-compatible (deprecated)
    }
    // NAT64 (64:ff9b::/96 and the local-use 64:ff9b:1::/48) reaches the IPv4 address it carries.
    if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B) {
        return IsPublic4(Embedded4(b));
    }
    // 6to4 carries its IPv4 address in bytes 2 to 5.
    if (b[0] == 0x20 && b[1] == 0x02) {
        return IsPublic4(Quad(b[2], b[3], b[4], b[5]));
    }
    // Only global unicast (2000::/3) is public; documentation (2001:db8::/32) is not.
    if ((b[0] & 0xE0) != 0x20) {
        return false;
    }
    return !(b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0D && b[3] == 0xB8);
}

bool IsThisMachine4(std::uint32_t address) { return (address >> 24) == 127 || (address >> 24) == 0; }

}  // namespace

bool IsPublicInternetAddress(std::string_view numericAddress)
{
    const std::string text(numericAddress);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return IsPublic4(ntohl(v4.s_addr));
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        return IsPublic6(v6.s6_addr);
    }
    return false;
}

bool IsThisMachineAddress(std::string_view numericAddress)
{
    const std::string text(numericAddress);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return IsThisMachine4(ntohl(v4.s_addr));
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        const unsigned char* b = v6.s6_addr;
        bool zeroTo10 = true;
        for (int i = 0; i < 10; ++i) {
            zeroTo10 = zeroTo10 && b[i] == 0;
        }
        if (zeroTo10 && b[10] == 0xFF && b[11] == 0xFF) {
            return IsThisMachine4(Embedded4(b));
        }
        bool zeroTo15 = zeroTo10 && b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0;
        return zeroTo15 && (b[15] == 0 || b[15] == 1);
    }
    return false;
}

}  // namespace platform
