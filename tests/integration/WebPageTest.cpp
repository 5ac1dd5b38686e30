// Web pages translated by the real server with the sample engine: fetched from a loopback page server,
// answered as translated pages, and the addresses the server refuses to fetch.
#include "integration/ServerProcess.h"
#include "support/EngineRegistration.h"
#include "support/SampleEngine.h"
#include "support/TemporaryRegistry.h"
#include "webaccess/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace testing_support;
using webaccess::testing::Answer;
using webaccess::testing::LoopbackHttpServer;
using webaccess::testing::ReceivedRequest;
using webaccess::testing::Responder;

constexpr const char* kPage =
    "<html><head><title>T</title></head><body><p>Hello world.</p><a href=\"next.html\">Next</a></body></html>";

class WebPageOverHttp : public ::testing::Test {
protected:
    // allowPrivate: the server may fetch from loopback, as these tests' page server is.
    void Start(bool allowPrivate)
    {
        RegisterSampleClasses();
        RegisterEngine({"Sample en-fr", "en", "fr", "Wendlemark.Sample.Mark"});
        ServerKey().SetDword("AllowPrivateWebPageAddresses", allowPrivate ? 1 : 0);
        server_.emplace();
        ASSERT_TRUE(server_->Started());
        port_ = AwaitListeningPort();
        ASSERT_NE(port_, 0);
    }
    std::string Get(const std::string& query) { return Ask(port_, "GET /" + query + " HTTP/1.0\r\n\r\n"); }
    void TearDown() override
    {
        if (server_) {
            EXPECT_EQ(server_->Stop(), 0);
        }
    }

    webaccess::testing::ScopedProxyEnvironment noProxy_{nullptr};
    TemporaryRegistry registry_;
    std::optional<ServerProcess> server_;
    int port_ = 0;
    LoopbackHttpServer pages_{[](const ReceivedRequest&, Responder& out) {
        out.Send(Answer(200, "OK", kPage, "Content-Type: text/html\r\n"));
    }};
};

TEST_F(WebPageOverHttp, PageIsFetchedTranslatedAndItsLinksLeadThroughTheServer)
{
    Start(true);
    const std::string page = "http%3a%2f%2f" + pages_.Address() + "%2fdocs%2findex.html%3fv%3d1";
    const std::string answer = Get("?uXrl=" + page + "&src=en&trg=fr&ModifyWebPageLinks=1");
    ASSERT_EQ(answer.rfind("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Length: ", 0), 0u)
        << answer;
    const std::string body = answer.substr(answer.find("\r\n\r\n") + 4);
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << answer;
    ASSERT_EQ(pages_.RequestCount(), 1u);
    EXPECT_EQ(pages_.Requests()[0].target, "/docs/index.html?v=1");
    EXPECT_NE(body.find("{Mark:en-fr}Hello world."), std::string::npos) << body;
    // Without a base reference of its own the page gets one naming its directory (the address has a query).
    EXPECT_NE(body.find("<base href=\"http://" + pages_.Address() + "/docs/\">"), std::string::npos) << body;
    // The link asks the server for the next page, with the same query and the link's address.
    const std::string next = "http%3a%2f%2f127%2e0%2e0%2e1%3a" + std::to_string(pages_.Port()) + "%2fdocs%2fnext%2ehtml";
    EXPECT_NE(body.find("href=\"http://localhost:" + std::to_string(port_) + "?&src=en&trg=fr&ModifyWebPageLinks=1&uXrl=" +
                        next + "\""),
              std::string::npos)
        << body;
}

TEST_F(WebPageOverHttp, LinkRewritingTwoLeadsThroughHttps)
{
    Start(true);
    const std::string answer =
        Get("?src=en&trg=fr&ModifyWebPageLinks=2&url=http://" + pages_.Address() + "/index.html");
    EXPECT_NE(answer.find("href=\"https://localhost:" + std::to_string(port_) + "?src=en&trg=fr&ModifyWebPageLinks=2&uXrl="),
              std::string::npos)
        << answer;
}

TEST_F(WebPageOverHttp, AddressesThatAreNoWebPagesAreRefusedUnfetched)
{
    Start(true);
    const std::string quit = "http://127.0.0.1:" + std::to_string(port_) + "/Quit.htm";
    struct Case {
        std::string address;
        const char* message;
    } cases[] = {
        {"file:///etc/passwd", "The page address must begin with http:// or https://."},
        {"file%3a%2f%2f%2fetc%2fpasswd", "The page address must begin with http:// or https://."},
        {"ftp://" + pages_.Address() + "/", "The page address must begin with http:// or https://."},
        // The server's own control pages answer a loopback peer as an administrator.
        {quit, "Pages are not fetched from this address."},
        {"http://localhost:" + std::to_string(port_) + "/Quit.htm", "Pages are not fetched from this address."},
    };
    for (const Case& c : cases) {
        const std::string answer = Get("?src=en&trg=fr&uXrl=" + c.address);
        EXPECT_EQ(answer, std::string("HTTP/1.0 400\r\n\r\n\r\n") + c.message) << c.address;
    }
    EXPECT_EQ(pages_.RequestCount(), 0u);
    // Still running: answers the next page.
    EXPECT_EQ(Get("?src=en&trg=fr&url=http://" + pages_.Address() + "/").rfind("HTTP/1.0 200 OK", 0), 0u);
}

TEST_F(WebPageOverHttp, PrivateAddressesAreRefusedByDefault)
{
    Start(false);
    const std::string answer = Get("?src=en&trg=fr&url=http://" + pages_.Address() + "/");
    EXPECT_EQ(answer, "HTTP/1.0 400\r\n\r\n\r\nPages are not fetched from this address.");
    EXPECT_EQ(pages_.RequestCount(), 0u);
}

TEST_F(WebPageOverHttp, QueryWithoutAnAddressTranslatesAnEmptyPage)
{
    Start(false);
    const std::string answer = Get("?src=en&trg=fr");
    EXPECT_EQ(answer.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << answer;
}

}  // namespace
