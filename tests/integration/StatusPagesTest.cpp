// The status page and "Quit.htm" of the real binary: the page answers, and Quit ends the process with code 1.
#include "integration/ServerProcess.h"
#include "support/TemporaryRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

TEST(StatusPagesOverHttp, StatusAnswersAndQuitEndsTheProcess)
{
    TemporaryRegistry registry;
    ServerProcess server;
    ASSERT_TRUE(server.Started());
    int port = AwaitListeningPort();
    ASSERT_NE(port, 0);

    std::string page = Ask(port, "GET /StatusAndRefresh.htm HTTP/1.0\r\n\r\n");
    EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\nContent-Type: text/html", 0), 0u) << page;
    EXPECT_NE(page.find("<h1>Status for Quorvanta Wendlemark server: "), std::string::npos) << page;
    EXPECT_NE(page.find("\r\nStatus is OK\r\n</BODY>\r\n</HTML>\r\n"), std::string::npos) << page;

    EXPECT_EQ(Ask(port, "GET /Quit.htm HTTP/1.0\r\n\r\n"), "");
    EXPECT_EQ(server.WaitForExit(), 1);
}

}  // namespace
