// Time limits of sends and fetches on their worker threads, against loopback servers and a refusing proxy.
#include "webaccess/HttpWorkers.h"

#include "LoopbackHttpServer.h"
#include "SessionFixtures.h"
#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"
#include "platform/InternetErrors.h"
#include "webaccess/InternetSession.h"
#include "webaccess/ProxyCredentialsDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace webaccess {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Answer;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Responder;

class HttpWorkersTest : public ::testing::Test {
protected:
    testing::ScopedProxyEnvironment noProxy_{nullptr};
    foundation::ScopedUiLanguageOverride english_{foundation::kUiEnglish};
    testing::ScopedOptionStore options_;
};

std::chrono::milliseconds Since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(SendTimeLimit, GrowsWithTheBodyOnlyForMinusOne)
{
    EXPECT_EQ(SendTimeLimit(0, -1), 5000u);
    EXPECT_EQ(SendTimeLimit(20000, -1), 105000u);
    EXPECT_EQ(SendTimeLimit(20000, 250), 250u);
    EXPECT_EQ(SendTimeLimit(std::size_t{1} << 40, -1), platform::INFINITE - 1);
}

TEST_F(HttpWorkersTest, SendBeyondItsLimitIsCancelledAndThrowsItsText)
{
    std::atomic<bool> clientGaveUp{false};
    LoopbackHttpServer server([&](const ReceivedRequest&, Responder& out) {
        clientGaveUp = out.WaitForClientClose(10s);
    });
    InternetSession session(server.Address());
    Clock::time_point start = Clock::now();
    try {
        session.Get("slow", 300, false);
        FAIL() << "no exception";
    } catch (const foundation::StringException& failure) {
        std::string text = failure.GetMessage();
        EXPECT_TRUE(text == "Error when calling HttpSendRequest at 127.0.0.1, error = 2ef1." ||
                    text == "Error connecting to 127.0.0.1")
            << text;
    }
    EXPECT_GE(Since(start), 300ms);
    EXPECT_LT(Since(start), 5s);
    // The cancelled send closed its connection.
    for (int i = 0; i < 100 && !clientGaveUp; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(clientGaveUp);
}

TEST_F(HttpWorkersTest, SendWithinItsLimitReadsTheAnswerWithoutALimit)
{
    // Headers come at once; the body comes later than the send's limit.
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) {
        out.Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
        out.Wait(600ms);
        out.Send("late");
    });
    InternetSession session(server.Address());
    EXPECT_EQ(session.Get("stream", 300, false), u"late");
}

TEST_F(HttpWorkersTest, UrlFetchWithinItsLimitGivesTheBody)
{
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "whole page")); });
    InternetSession session;
    EXPECT_EQ(session.GetURL("http://" + server.Address() + "/page", false, 5000), "whole page");
}

TEST_F(HttpWorkersTest, UrlFetchBeyondItsLimitGivesNothingAndIsStopped)
{
    std::atomic<bool> clientGaveUp{false};
    LoopbackHttpServer server([&](const ReceivedRequest&, Responder& out) {
        out.Send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nlate");
        clientGaveUp = out.WaitForClientClose(10s);
    });
    Clock::time_point start = Clock::now();
    {
        InternetSession session;
        EXPECT_EQ(session.GetURL("http://" + server.Address() + "/slow", false, 300), "");
    }
    EXPECT_GE(Since(start), 300ms);
    EXPECT_LT(Since(start), 5s);
    // The abandoned worker outlives the session it was called from, and is asked to stop.
    for (int i = 0; i < 100 && !clientGaveUp; ++i) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(clientGaveUp);
}

// A proxy that refuses every tunnel for want of a login, counting the attempts.
struct RefusingProxy {
    std::atomic<int> tunnels{0};
    LoopbackHttpServer server{[this](const ReceivedRequest& request, Responder& out) {
        if (request.method == "CONNECT") {
            ++tunnels;
        }
        out.Send(Answer(407, "Proxy Authentication Required", "", "Proxy-Authenticate: Basic realm=\"p\"\r\n"));
    }};
    std::string Url() const { return "http://" + server.Address(); }
};

class ScopedDialog {
public:
    explicit ScopedDialog(ProxyCredentialsDialog dialog) { SetProxyCredentialsDialog(std::move(dialog)); }
    ~ScopedDialog() { SetProxyCredentialsDialog({}); }
};

TEST_F(HttpWorkersTest, FirstProxyRefusalRetriesWithoutDialogAndTheSecondEndsWithoutOne)
{
    RefusingProxy proxy;
    testing::ScopedProxyEnvironment environment(proxy.Url().c_str());
    InternetSession session("https://tunnelled.invalid");
    EXPECT_THROW(session.Get("x", -1, true), foundation::StringException);
    EXPECT_EQ(proxy.tunnels.load(), 2);
}

TEST_F(HttpWorkersTest, DialogThatAsksForARetryGivesTheThirdAndLastTry)
{
    RefusingProxy proxy;
    testing::ScopedProxyEnvironment environment(proxy.Url().c_str());
    std::atomic<int> dialogs{0};
    ScopedDialog dialog([&](platform::HttpRequest& request, int error) {
        ++dialogs;
        EXPECT_EQ(error, platform::ERROR_INTERNET_INCORRECT_PASSWORD);
        request.SetProxyCredentials("proxy user", "proxy password");
        return platform::ERROR_INTERNET_FORCE_RETRY;
    });
    InternetSession session("https://tunnelled.invalid");
    try {
        session.Get("x", -1, true);
        FAIL() << "no exception";
    } catch (const foundation::StringException& failure) {
        EXPECT_EQ(failure.GetMessage(), "Error when calling HttpSendRequest at tunnelled.invalid, error = 2efd.");
    }
    EXPECT_EQ(proxy.tunnels.load(), 3);
    EXPECT_EQ(dialogs.load(), 1);
    EXPECT_TRUE(proxy.server.Requests().back().HasHeader("Proxy-Authorization: Basic cHJveHkgdXNlcjpwcm94eSBwYXNzd29yZA=="));
}

TEST_F(HttpWorkersTest, FailureOutsideTheFamilyBecomesUnknownErrorInTheCallersLanguage)
{
    RefusingProxy proxy;
    testing::ScopedProxyEnvironment environment(proxy.Url().c_str());
    ScopedDialog dialog([](platform::HttpRequest&, int) -> int { throw std::runtime_error("no dialog"); });
    foundation::ScopedUiLanguageOverride german(foundation::kUiGerman);
    InternetSession session("https://tunnelled.invalid");
    try {
        session.Get("x", -1, true);
        FAIL() << "no exception";
    } catch (const foundation::StringException& failure) {
        EXPECT_EQ(failure.GetMessage(), "Unbekannter Fehler");
    }
}

TEST_F(HttpWorkersTest, LocalInstallationNeverUsesTheProxy)
{
    LoopbackHttpServer origin([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "direct")); });
    LoopbackHttpServer proxy([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "proxied")); });
    testing::ScopedProxyEnvironment environment(("http://" + proxy.Address()).c_str());
    std::string address = "http://" + origin.Address() + "/page";
    {
        InternetSession session;
        EXPECT_EQ(session.GetURL(address, false, -1), "proxied");
        EXPECT_EQ(proxy.Requests().at(0).target, address);
    }
    options_.SetOnlyLocalServer();
    InternetSession session;
    EXPECT_EQ(session.GetURL(address, false, -1), "direct");
}

}  // namespace
}  // namespace webaccess
