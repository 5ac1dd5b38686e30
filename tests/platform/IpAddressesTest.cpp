// Which numeric addresses belong to the public internet.
#include "platform/IpAddresses.h"

#include <gtest/gtest.h>

namespace {

// Classifies numeric addresses in two tables: whether they are public, and whether they mean this
// machine. The two answers are separate, since an address of the local network is neither. Text
// that is no numeric address gets false from both functions, so false does not prove an address
// private.
TEST(IpAddresses, PublicAndNonPublicRanges)
{
    struct Case {
        const char* address;
        bool isPublic;
    } cases[] = {
        // Public.
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"172.15.255.255", true},
        {"172.32.0.0", true},
        {"100.63.255.255", true},
        {"2606:2800:220:1:248:1893:25c8:1946", true},
        {"::ffff:93.184.216.34", true},
        // This machine and its networks.
        {"127.0.0.1", false},
        {"127.255.0.9", false},
        {"0.0.0.0", false},
        {"10.1.2.3", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.1", false},
        {"100.64.0.1", false},
        {"169.254.169.254", false},
        {"::1", false},
        {"::", false},
        {"fe80::1", false},
        {"fd00::1", false},
        {"fc00::1", false},
        // IPv6 forms that carry a non-public IPv4 address.
        {"::ffff:127.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"::127.0.0.1", false},
        {"64:ff9b::7f00:1", false},
        {"2002:7f00:1::1", false},
        // Special uses.
        {"192.0.2.1", false},
        {"198.18.0.1", false},
        {"224.0.0.1", false},
        {"255.255.255.255", false},
        {"ff02::1", false},
        {"2001:db8::1", false},
        // Not a numeric address.
        {"localhost", false},
        {"", false},
        {"1.2.3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsPublicInternetAddress(c.address), c.isPublic) << c.address;
    }
}

TEST(IpAddresses, AddressesOfThisMachine)
{
    for (const char* address : {"127.0.0.1", "127.1.2.3", "0.0.0.0", "::1", "::", "::ffff:127.0.0.1"}) {
        EXPECT_TRUE(platform::IsThisMachineAddress(address)) << address;
    }
    for (const char* address : {"10.0.0.1", "192.168.1.1", "93.184.216.34", "::2", "fe80::1", "localhost"}) {
        EXPECT_FALSE(platform::IsThisMachineAddress(address)) << address;
    }
}

}  // namespace
