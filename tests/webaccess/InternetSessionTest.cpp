// The HTTP client session against a loopback server: requests as sent, answers as read, connections,
// redirects, local files and the connection complaint.
#include "webaccess/InternetSession.h"

#include "LoopbackHttpServer.h"
#include "SessionFixtures.h"
#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/FileUtilities.h"
#include "foundation/UiLanguage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace webaccess {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Responder;

class InternetSessionTest : public ::testing::Test {
protected:
    // No proxy from the machine's environment may come between the tests and their servers.
    testing::ScopedProxyEnvironment noProxy_{nullptr};
    foundation::ScopedUiLanguageOverride english_{foundation::kUiEnglish};
    testing::ScopedOptionStore options_;
};

TEST_F(InternetSessionTest, GetSendsHttp10WithTheXmlHeaderAndDecodesByTheDeclaredCharset)
{
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) {
        out.Send(Answer(200, "OK", "<meta charset=iso-8859-1>caf\xE9"));
    });
    InternetSession session("http://" + server.Address());
    EXPECT_EQ(session.Host(), "127.0.0.1");
    EXPECT_EQ(session.Get("Status.htm", -1, false), u"<meta charset=iso-8859-1>café");

    ASSERT_EQ(server.RequestCount(), 1u);
    ReceivedRequest request = server.Requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/Status.htm");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_TRUE(request.HasHeader("Content-Type: text/xml; charset=utf-8"));
    EXPECT_TRUE(request.HasHeader(std::string("User-Agent: ") + kSessionAgent));
    EXPECT_TRUE(request.body.empty());
}

TEST_F(InternetSessionTest, ErrorStatusesAreReadLikeAnyAnswer)
{
    for (int status : {404, 500, 503}) {
        LoopbackHttpServer server([status](const ReceivedRequest&, Responder& out) {
            out.Send(Answer(status, "Trouble", "page of status " + std::to_string(status)));
        });
        InternetSession session(server.Address());
        EXPECT_EQ(session.GetStatusPage(), u"page of status " + foundation::ConvertToWide(std::to_string(status), 65001));
        EXPECT_EQ(session.GetURL("http://" + server.Address() + "/x", false, -1), "page of status " + std::to_string(status));
    }
}

TEST_F(InternetSessionTest, PostSendsUtf8XmlAndDecodesTheAnswer)
{
    LoopbackHttpServer server([](const ReceivedRequest& request, Responder& out) {
        out.Send(Answer(200, "OK", "<r>" + request.body + "</r>"));
    });
    InternetSession session("http://" + server.Address());
    EXPECT_EQ(session.Post("Service.asmx", u"<q>€ and é</q>", -1), u"<r><q>€ and é</q></r>");

    ReceivedRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/Service.asmx");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.body, "<q>\xE2\x82\xAC and \xC3\xA9</q>");
    EXPECT_TRUE(request.HasHeader("Content-Type: text/xml; charset=utf-8"));
    EXPECT_TRUE(request.HasHeader("Pragma: no-cache"));
    EXPECT_FALSE(request.HasHeader("Expect: 100-continue"));
}

TEST_F(InternetSessionTest, PostAnswerInPiecesIsNeverCutInsideACharacterOrAnEntity)
{
    // Each pause outlasts the decoding interval, so a decoding step falls at every cut.
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) {
        const std::vector<std::string> pieces = {"<a>\xE2", "\x82", "\xAC x &am", "p; \xF0\x9F\x98", "\x80</a>"};
        std::size_t total = 0;
        for (const std::string& piece : pieces) {
            total += piece.size();
        }
        out.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) + "\r\n\r\n");
        for (const std::string& piece : pieces) {
            out.Send(piece);
            out.Wait(150ms);
        }
    });
    InternetSession session(server.Address());
    EXPECT_EQ(session.Post("p", u"<q/>", -1), u"<a>€ x &amp; 😀</a>");
}

TEST_F(InternetSessionTest, LoginOfTheOptionsGoesWithTheRequests)
{
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "in")); });
    GetOptions().SetUserName("user", false);
    GetOptions().SetUserPassword("secret", false);
    InternetSession session(server.Address());
    EXPECT_EQ(session.GetStatusPage(), u"in");
    EXPECT_TRUE(server.Requests().at(0).HasHeader("Authorization: Basic dXNlcjpzZWNyZXQ="));
}

TEST_F(InternetSessionTest, SessionWithoutAddressUsesTheTranslationHost)
{
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "host status")); });
    // A host address emptied by the user connects nowhere.
    options_.SetTranslationHost("");
    {
        InternetSession unconfigured;
        EXPECT_EQ(unconfigured.GetStatusPage(), u"");
        EXPECT_EQ(unconfigured.Post("p", u"<q/>", -1), u"");
    }
    options_.SetTranslationHost("http://" + server.Address());
    InternetSession session;
    EXPECT_EQ(session.GetStatusPage(), u"host status");
}

TEST_F(InternetSessionTest, SecondConnectToTheSameHostOnAnotherPortKeepsTheFirstConnection)
{
    LoopbackHttpServer first([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "first")); });
    LoopbackHttpServer second([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "second")); });
    InternetSession session(first.Address());
    EXPECT_TRUE(session.Connect(second.Address()));
    EXPECT_EQ(session.GetStatusPage(), u"first");
    EXPECT_EQ(second.RequestCount(), 0u);
}

TEST_F(InternetSessionTest, AnotherLoginReplacesTheConnection)
{
    LoopbackHttpServer first([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "first")); });
    LoopbackHttpServer second([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "second")); });
    InternetSession session(first.Address());
    GetOptions().SetUserName("other", false);
    EXPECT_TRUE(session.Connect(second.Address()));
    EXPECT_EQ(session.GetStatusPage(), u"second");
}

TEST_F(InternetSessionTest, RedirectsAreFollowedOnlyToHttpAndHttps)
{
    LoopbackHttpServer server([](const ReceivedRequest& request, Responder& out) {
        if (request.target == "/old") {
            out.Send(Answer(302, "Found", "moved", "Location: /new\r\n"));
        } else if (request.target == "/elsewhere") {
            out.Send(Answer(301, "Moved", "moved", "Location: ftp://127.0.0.1/file\r\n"));
        } else if (request.target == "/loop") {
            out.Send(Answer(302, "Found", "again", "Location: /loop\r\n"));
        } else {
            out.Send(Answer(200, "OK", "page at " + request.target));
        }
    });
    InternetSession session;
    std::string base = "http://" + server.Address();
    EXPECT_EQ(session.GetURL(base + "/old", false, -1), "page at /new");
    EXPECT_EQ(session.GetURL(base + "/elsewhere", false, -1), "");
    EXPECT_EQ(session.GetURL(base + "/loop", false, -1), "");
    EXPECT_EQ(server.RequestCount(), 2u + 1u + 1u + platform::kHttpMaxRedirects);

    InternetSession connected(server.Address());
    EXPECT_EQ(connected.Get("old", -1, false), u"page at /new");
}

TEST_F(InternetSessionTest, AddressesOfOtherSchemesGiveNothing)
{
    InternetSession session;
    for (const char* address : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "file://localhost/etc/hostname", "no address"}) {
        EXPECT_EQ(session.GetURL(address, false, -1), "") << address;
    }
}

TEST_F(InternetSessionTest, FileAddressesReadTheFileAsUtf8)
{
    std::string path = foundation::MakeUniqueTempFileName(::testing::TempDir() + "internet_session_%d.html");
    ASSERT_FALSE(path.empty());
    {
        std::ofstream file(path, std::ios::binary);
        file << "<p>caf\xC3\xA9</p>";
    }
    InternetSession session;
    EXPECT_EQ(session.GetURL("file://" + path, false, -1), "<p>caf\xC3\xA9</p>");
    EXPECT_EQ(session.GetURL("file://" + path, false, 1000), "<p>caf\xC3\xA9</p>");
    std::remove(path.c_str());
    EXPECT_EQ(session.GetURL("file://" + path + ".missing", false, -1), "");
    EXPECT_EQ(session.GetURL("file://" + path + ".missing", false, 1000), "");
}

TEST_F(InternetSessionTest, RefusedConnectionThrowsTheSendErrorAsText)
{
    int port;
    {
        LoopbackHttpServer closed([](const ReceivedRequest&, Responder&) {});
        port = closed.Port();
    }
    InternetSession session("127.0.0.1:" + std::to_string(port));
    try {
        session.GetStatusPage();
        FAIL() << "no exception";
    } catch (const foundation::StringException& failure) {
        EXPECT_EQ(failure.GetMessage(), "Error when calling HttpSendRequest at 127.0.0.1, error = 2efd.");
    }
    // A fetch of a whole address gives nothing instead.
    EXPECT_EQ(session.GetURL("http://127.0.0.1:" + std::to_string(port) + "/", false, -1), "");
}

TEST_F(InternetSessionTest, AnswerCutShortThrowsTheReadError)
{
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) {
        out.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
    });
    InternetSession session(server.Address());
    try {
        session.GetStatusPage();
        FAIL() << "no exception";
    } catch (const foundation::HttpErrorException& failure) {
        EXPECT_EQ(failure.CallName(), "InternetReadFile");
        EXPECT_EQ(failure.Url(), "127.0.0.1");
        EXPECT_EQ(failure.Error(), 12030);
    }
}

TEST_F(InternetSessionTest, ConnectionFailureIsReportedAtMostEveryThirtySeconds)
{
    testing::StatusRecorder recorder;
    // Far beyond any complaint of earlier tests, so that the rule starts over from this first call.
    testing::SteppedTickCount clock(platform::GetTickCount() + 1000000);
    InternetSession session("http://bad host");
    recorder.TakeReports();

    EXPECT_FALSE(session.Connect("http://bad host:81"));
    clock.Advance(29999);
    EXPECT_FALSE(session.Connect("http://bad host"));
    EXPECT_TRUE(recorder.TakeReports().empty());
    clock.Advance(2);
    EXPECT_FALSE(session.Connect("http://bad host"));
    using Report = std::pair<int, std::string>;
    EXPECT_EQ(recorder.TakeReports(), (std::vector<Report>{{1, "No response from server bad host"}}));
    clock.Advance(20000);
    EXPECT_FALSE(session.Connect("http://bad host"));
    EXPECT_TRUE(recorder.TakeReports().empty());
    clock.Advance(10001);
    {
        foundation::ScopedUiLanguageOverride german(foundation::kUiGerman);
        EXPECT_FALSE(session.Connect("http://bad host"));
    }
    EXPECT_EQ(recorder.TakeReports(), (std::vector<Report>{{1, "Server bad host antwortet nicht"}}));
    EXPECT_EQ(session.GetStatusPage(), u"");
}

}  // namespace
}  // namespace webaccess
