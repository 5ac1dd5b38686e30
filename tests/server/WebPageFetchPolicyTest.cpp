// Where web pages may be fetched from: web addresses only, public servers by default, never the server itself.
#include "foundation/RegistryPrefs.h"
#include "server/ServerSettings.h"
#include "server/WebPageFetchPolicy.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace server;

TEST(WebPageFetchPolicy, OnlyWebAddressesWithAHost)
{
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com", true},
        {"Http://1.2.3.4:81/x?y", true},
        {"file:///etc/passwd", false},
        {"FILE://localhost/etc/passwd", false},
        {"ftp://example.com/", false},
        {"http:///etc/passwd", false},
        {"http://", false},
        {"example.com", false},
        {" http://example.com/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebPageAddress(c.address), c.allowed) << c.address;
    }
}

TEST(WebPageFetchPolicy, PeersByTheSetting)
{
    testing_support::TemporaryRegistry registry;
    ResetServerSettingsForTesting();
    SetListenPort(8080);
    foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);

    // By default only the public internet.
    EXPECT_TRUE(IsAllowedWebPagePeer("93.184.216.34", 80));
    EXPECT_FALSE(IsAllowedWebPagePeer("127.0.0.1", 8081));
    EXPECT_FALSE(IsAllowedWebPagePeer("10.0.0.5", 80));
    EXPECT_FALSE(IsAllowedWebPagePeer("169.254.169.254", 80));

    // Allowed private addresses still leave out this server's own port on this machine.
    key.SetDword("AllowPrivateWebPageAddresses", 1);
    EXPECT_TRUE(IsAllowedWebPagePeer("127.0.0.1", 8081));
    EXPECT_TRUE(IsAllowedWebPagePeer("10.0.0.5", 8080));
    EXPECT_FALSE(IsAllowedWebPagePeer("127.0.0.1", 8080));
    EXPECT_FALSE(IsAllowedWebPagePeer("::1", 8080));
    EXPECT_FALSE(IsAllowedWebPagePeer("0.0.0.0", 8080));
    ResetServerSettingsForTesting();
}

}  // namespace
