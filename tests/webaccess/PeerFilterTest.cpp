// The peer filter of a session: every connection of a fetch, redirects included, is judged before it is made.
#include "webaccess/InternetSession.h"

#include "LoopbackHttpServer.h"
#include "SessionFixtures.h"
#include "foundation/FileUtilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

namespace webaccess {
namespace {

using testing::Answer;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Responder;

// Allows one port only and records what it was asked.
struct OnePortFilter {
    int allowed;
    // Shared pointers, because Filter copies the struct into the function: the copies and the test
    // must see one list under one mutex.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();

    platform::HttpPeerFilter Filter() const
    {
        // Captures a copy, so the function stays usable after the struct is gone, as with the
        // temporary one set later in the first test.
        return [*this](const std::string& address, int port) {
            std::lock_guard<std::mutex> lock(*mutex);
            asked->push_back(address + ":" + std::to_string(port));
            return port == allowed;
        };
    }
};

class PeerFilterTest : public ::testing::Test {
protected:
    testing::ScopedProxyEnvironment noProxy_{nullptr};
};

TEST_F(PeerFilterTest, RefusedPeerIsNeverContactedWithOrWithoutATimeLimit)
{
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "page")); });
    InternetSession session;
    // The neighbouring port is allowed, so the server's own port is the one refused.
    OnePortFilter filter{server.Port() + 1};
    session.SetPeerFilter(filter.Filter());
    const std::string address = "http://" + server.Address() + "/";
    EXPECT_EQ(session.GetURL(address, false, -1), "");
    EXPECT_EQ(session.GetURL(address, false, 5000), "");
    EXPECT_EQ(server.RequestCount(), 0u);
    // Stops the test here when nothing was asked, since front() on an empty vector is undefined.
    ASSERT_FALSE(filter.asked->empty());
    EXPECT_EQ(filter.asked->front(), server.Address());

    // Same session and server with the port now allowed: the empty results before came from the
    // filter.
    session.SetPeerFilter(OnePortFilter{server.Port()}.Filter());
    EXPECT_EQ(session.GetURL(address, false, -1), "page");
    EXPECT_EQ(session.GetURL(address, false, 5000), "page");
}

TEST_F(PeerFilterTest, RedirectToARefusedPeerGivesNothing)
{
    // Declared first because the other server's handler refers to it; the redirecting server is
    // then also destroyed first.
    LoopbackHttpServer refused([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "inner")); });
    LoopbackHttpServer allowed([&](const ReceivedRequest&, Responder& out) {
        out.Send(Answer(302, "Found", "moved", "Location: http://" + refused.Address() + "/Quit.htm\r\n"));
    });
    InternetSession session;
    OnePortFilter filter{allowed.Port()};
    session.SetPeerFilter(filter.Filter());
    // The result is empty, so not even the redirect's own body "moved" is handed out.
    EXPECT_EQ(session.GetURL("http://" + allowed.Address() + "/", false, 5000), "");
    EXPECT_EQ(allowed.RequestCount(), 1u);
    EXPECT_EQ(refused.RequestCount(), 0u);
}

TEST_F(PeerFilterTest, SessionWithAFilterReadsNoLocalFile)
{
    std::string path = foundation::MakeUniqueTempFileName(::testing::TempDir() + "peer_filter_%d.html");
    ASSERT_FALSE(path.empty());
    {
        // The inner scope closes the file, so its text is on disk before the session is asked for
        // it.
        std::ofstream file(path, std::ios::binary);
        file << "secret";
    }
    InternetSession session;
    // This filter allows every peer, so the empty results come from a filter being set and not
    // from its verdict.
    session.SetPeerFilter([](const std::string&, int) { return true; });
    EXPECT_EQ(session.GetURL("file://" + path, false, -1), "");
    EXPECT_EQ(session.GetURL("file://" + path, false, 1000), "");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace webaccess
