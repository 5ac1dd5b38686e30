// Host and port of the server addresses that sessions connect to.
#include "webaccess/ServerAddress.h"

#include <gtest/gtest.h>

namespace webaccess {
namespace {

TEST(ServerAddress, SchemeAndColonDecideThePort)
{
    struct Case {
        std::string address;
        std::string host;
        int port;
    };
    const Case cases[] = {
        {"https://secure.example", "secure.example", 443},
        {"http://plain.example", "plain.example", 80},
        {"bare.example", "bare.example", 80},
        {"bare.example:81", "bare.example", 81},
        {"http://plain.example:8080", "plain.example", 8080},
        {"https://secure.example:8443", "secure.example", 8443},
        // Only the leading digits count; none give 0, the scheme's usual port.
        {"host:81abc", "host", 81},
        {"host:", "host", 0},
        {"host:99999", "host", -1},
        // A path after the host is not part of the server.
        {"http://host:81/some/path", "host", 81},
        {"https://host/a:b", "host", 443},
    };
    for (const Case& c : cases) {
        ServerAddress server = SplitServerAddress(c.address);
        EXPECT_EQ(server.host, c.host) << c.address;
        EXPECT_EQ(server.port, c.port) << c.address;
    }
}

}  // namespace
}  // namespace webaccess
