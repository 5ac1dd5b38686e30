// The executable as a client meets it: listening, answers, "ProxyPort" and "ErrorStatus", and a clean stop.
#include "integration/ServerProcess.h"
#include "platform/Sockets.h"
#include "support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace testing_support;

// Runs the server binary on a fresh registry and checks both its HTTP answers and the values it
// leaves in that registry. Each test writes its settings first, spawns the server and then waits
// for "ErrorStatus", which shows that the listener has finished its setup. Only after that are the
// port read and requests sent. The tests on moved and corrected settings read the registry after
// the server has stopped.
TEST(ServerProcess, ListensAnswersAndStopsCleanly)
{
    testing_support::TemporaryRegistry registry;
    ServerProcess server;
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(AwaitErrorStatus(), "");
    std::uint32_t port = 0;
    ASSERT_TRUE(ServerKey().GetDword("ProxyPort", port));
    ASSERT_NE(port, 0u);
    std::uint32_t startType = 0;
    EXPECT_TRUE(ServerKey().GetDword("ServiceStartType", startType));
    // No service branch was created here, so there is no "Start" value to take over, and the
    // server records all bits set instead.
    EXPECT_EQ(startType, 0xFFFFFFFFu);

    int p = static_cast<int>(port);
    // Compared in full: the status line has no reason phrase, and after the blank line that ends
    // the headers the body is just one more line break.
    EXPECT_EQ(Ask(p, "GET /NoSuchPage.htm HTTP/1.0\r\n\r\n"), "HTTP/1.0 404\r\n\r\n\r\n");
    EXPECT_EQ(Ask(p, "POST /NoSuchCommand HTTP/1.0\r\nContent-Length: 0\r\n\r\n"),
              "HTTP/1.0 400\r\n\r\n\r\nINVALID HTTP METHOD");
    EXPECT_EQ(Ask(p, "GET / HTTP/1.0\r\n\r\n"), "HTTP/1.0 500\r\n\r\n\r\nunknown error processing HTTP request");
    EXPECT_EQ(Ask(p, "POST /GetInstalledLanguagePairs HTTP/1.0\r\nConnection: close\r\n\r\n").rfind("HTTP/1.0 200 OK\r\n", 0),
              0u);

    // A second server whose fixed port is the one taken by the first.
    {
        // The second server needs a registry of its own. In the shared one AwaitErrorStatus would
        // at once return the empty status left by the first server, and the settings below would
        // overwrite the first server's values.
        std::string secondFolder = registry.Folder() + "/second";
        ::setenv("WENDLEMARK_REGISTRY", secondFolder.c_str(), 1);
        // With 0 the server keeps to the port given in "ProxyPort" instead of choosing another,
        // which is what makes the two collide.
        ServerKey().SetDword("DynamicLookup", 0);
        ServerKey().SetDword("ProxyPort", port);
        ServerProcess second;
        EXPECT_EQ(AwaitErrorStatus(), "failed to bind to socket on port " + std::to_string(port));
        // The failed bind shows in "ErrorStatus" only; the exit code is 0 as after a normal run.
        EXPECT_EQ(second.Stop(), 0);
        ::setenv("WENDLEMARK_REGISTRY", registry.RegistryFolder().c_str(), 1);
    }

    EXPECT_EQ(server.Stop(), 0);
    // Starts with a text the server does not write, so that the empty status below must come from
    // the registry and not from an untouched variable.
    std::string status = "unread";
    EXPECT_TRUE(ServerKey().GetString("ErrorStatus", status));
    EXPECT_EQ(status, "");
}

// Values under "InstallSettings" are moved: after one run they stand in the server key and are
// gone from the subkey. The service's "Start" value is copied instead, so 3 is found in both
// places.
TEST(ServerProcess, InstallSettingsMoveIntoTheServerKey)
{
    testing_support::TemporaryRegistry registry;
    foundation::Registry install(foundation::HKEY_LOCAL_MACHINE, std::string(foundation::kServerKeyPath) + "\\InstallSettings");
    install.SetString("Server Name", "north");
    install.SetDword("DynamicLookup", 1);
    foundation::Registry service(foundation::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\HGX Wendlemark Server");
    // Has to come before "Start" is written, as the fresh machine hive has no branch for the
    // service yet.
    CreateServiceBranch();
    service.SetDword("Start", 3);
    ServerProcess server;
    ASSERT_EQ(AwaitErrorStatus(), "");
    EXPECT_EQ(server.Stop(), 0);

    std::string name;
    EXPECT_TRUE(ServerKey().GetString("Server Name", name));
    EXPECT_EQ(name, "north");
    foundation::Registry installAfter(foundation::HKEY_LOCAL_MACHINE,
                                      std::string(foundation::kServerKeyPath) + "\\InstallSettings");
    // Only the returned false counts here; the variable still holds "north" from the read above.
    EXPECT_FALSE(installAfter.GetString("Server Name", name));
    std::uint32_t number = 0;
    EXPECT_FALSE(installAfter.GetDword("DynamicLookup", number));
    foundation::Registry serviceAfter(foundation::HKEY_LOCAL_MACHINE,
                                      "SYSTEM\\CurrentControlSet\\Services\\HGX Wendlemark Server");
    EXPECT_TRUE(serviceAfter.GetDword("Start", number));
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(ServerKey().GetDword("ServiceStartType", number));
    EXPECT_EQ(number, 3u);
}

// The server corrects the service's own key but records the value it found: "Start" goes in as 1
// and becomes 2, while "ServiceStartType" in the server key is 1.
TEST(ServerProcess, InvalidStartTypeBecomesAutomatic)
{
    testing_support::TemporaryRegistry registry;
    foundation::Registry service(foundation::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\HGX Wendlemark Server");
    CreateServiceBranch();
    service.SetDword("Start", 1);
    ServerProcess server;
    ASSERT_EQ(AwaitErrorStatus(), "");
    EXPECT_EQ(server.Stop(), 0);
    foundation::Registry serviceAfter(foundation::HKEY_LOCAL_MACHINE,
                                      "SYSTEM\\CurrentControlSet\\Services\\HGX Wendlemark Server");
    std::uint32_t number = 0;
    EXPECT_TRUE(serviceAfter.GetDword("Start", number));
    EXPECT_EQ(number, 2u);
    EXPECT_TRUE(ServerKey().GetDword("ServiceStartType", number));
    EXPECT_EQ(number, 1u);
}

TEST(ServerProcess, AnswersTheVersionPageAndTheServiceDescription)
{
    testing_support::TemporaryRegistry registry;
    // Comes back as the host in the description's address, without the port the server really
    // listens on.
    ServerKey().SetString("ServiceHost", "translate.example.org");
    ServerProcess server;
    ASSERT_EQ(AwaitErrorStatus(), "");
    std::uint32_t port = 0;
    ASSERT_TRUE(ServerKey().GetDword("ProxyPort", port));
    std::string version = Ask(static_cast<int>(port), "GET /VersionInfo.htm HTTP/1.0\r\n\r\n");
    EXPECT_EQ(version.rfind("HTTP/1.0 200 OK\r\nContent-Type: text/xml", 0), 0u) << version;
    EXPECT_NE(version.find("<BODY>\r\n<Version>"), std::string::npos) << version;
    std::string description = Ask(static_cast<int>(port), "GET /ServiceDescription_Translator.xml HTTP/1.0\r\n\r\n");
    // The search text begins with the blank line after the headers, so the element must be the
    // very start of the body.
    EXPECT_NE(description.find("\r\n\r\n<serviceDescription "), std::string::npos) << description;
    EXPECT_NE(description.find("<address uri=\"http://translate.example.org/\"/>"), std::string::npos) << description;
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
