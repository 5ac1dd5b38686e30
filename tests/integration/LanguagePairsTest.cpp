// The installed language pairs over HTTP, from the sample engine registered in a fresh registry.
#include "integration/ServerProcess.h"
#include "support/EngineRegistration.h"
#include "support/SampleEngine.h"
#include "support/TemporaryRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Starts the server with two engines and compares the whole body of the language pair answer,
// asked for in three ways. The expected texts are put together from the envelope constants and
// Pair, so they differ only in their pairs, and BodyOf removes the headers from what Ask returned.
// Both engines are registered before the server is spawned.
const std::string kEnvelopeStart =
    "<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP:Body >";
const std::string kEnvelopeEnd = "</SOAP:Body>\n</SOAP:Envelope>\n";

std::string Pair(const std::string& from, const std::string& to)
{
    return "\t<LanguagePair from=\"" + from + "\" to=\"" + to + "\"></LanguagePair>\n";
}

std::string BodyOf(const std::string& answer)
{
    // Adding 4 skips the blank line itself. An answer without one is returned inside a message, so
    // that the failed comparison shows what arrived.
    std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "no header end in: " + answer : answer.substr(end + 4);
}

TEST(LanguagePairsOverHttp, WithAndWithoutTwoHopPairs)
{
    TemporaryRegistry registry;
    RegisterSampleClasses();
    RegisterEngine({"Sample en-fr", "en", "fr", "Wendlemark.Sample.Mark"});
    // Begins with the language the first engine ends with, so en to fr and fr to de can be chained
    // to en to de, which neither engine offers alone.
    RegisterEngine({"Sample fr-de", "fr", "de", "Wendlemark.Sample.MarkB"});
    ServerProcess server;
    ASSERT_TRUE(server.Started());
    int port = AwaitListeningPort();
    ASSERT_NE(port, 0);

    const std::string direct = kEnvelopeStart + Pair("en", "fr") + Pair("fr", "de") + kEnvelopeEnd;
    // The order counts because bodies are compared as a whole: direct pairs first, the chained one
    // last.
    const std::string withTwoHop = kEnvelopeStart + Pair("en", "fr") + Pair("fr", "de") + Pair("en", "de") + kEnvelopeEnd;

    std::string answer = Ask(port, "POST /GetInstalledLanguagePairs HTTP/1.0\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << answer;
    EXPECT_EQ(BodyOf(answer), withTwoHop);
    // The query parameter and the command name ending in "_NCP" must give the same shorter list.
    EXPECT_EQ(BodyOf(Ask(port, "POST /GetInstalledLanguagePairs?NoComposite=1 HTTP/1.0\r\n\r\n")), direct);
    EXPECT_EQ(BodyOf(Ask(port, "POST /GetInstalledLanguagePairs_NCP HTTP/1.0\r\n\r\n")), direct);
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
