// An HTML document translated by the real server with the sample engine registered.
#include "integration/ServerProcess.h"
#include "support/EngineRegistration.h"
#include "support/SampleEngine.h"
#include "support/TemporaryRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Registers one engine for en to fr, starts the server and posts it a SOAP request whose source
// text is a small HTML page. Registration comes before the spawn, so that the new process finds
// the engine in the registry it is pointed to.
TEST(HtmlDocumentOverHttp, TranslatedWithTheSampleEngine)
{
    TemporaryRegistry registry;
    RegisterSampleClasses();
    RegisterEngine({"Sample en-fr", "en", "fr", "Wendlemark.Sample.Mark"});
    ServerProcess server;
    ASSERT_TRUE(server.Started());
    int port = AwaitListeningPort();
    ASSERT_NE(port, 0);

    const std::string body =
        "<SOAP:Envelope><SOAP:Body><t:Translate><t:sourceLang>en</t:sourceLang><t:targetLang>fr</t:targetLang>"
        "<t:Options></t:Options><t:TicketValue></t:TicketValue><t:sourceText>"
        "<html><body><p>Hello <b>big</b> world.</p><script>x = 1;</script></body></html>"
        "</t:sourceText></t:Translate></SOAP:Body></SOAP:Envelope>";
    // The length is taken from the finished body, since the headers must announce exactly the
    // bytes that follow the blank line.
    const std::string answer = Ask(port, "POST /Translation HTTP/1.0\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n"
                                         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(answer.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << answer;
    // The page comes back escaped once, because it stands as text inside the XML answer. The mark
    // appears once, before "Hello", so the sentence went to the engine as one piece despite the
    // bold word, while the script text carries no mark.
    EXPECT_NE(answer.find("<return>&lt;html&gt;&lt;head&gt;&lt;meta content=\"text/html; charset=UTF-8\" "
                          "http-equiv=\"Content-Type\"&gt;&lt;/head&gt;&lt;body&gt;&lt;p&gt;{Mark:en-fr}Hello "
                          "&lt;b&gt;big&lt;/b&gt; world.&lt;/p&gt;&lt;script&gt;x = 1;&lt;/script&gt;"
                          "&lt;/body&gt;&lt;/html&gt;</return>"),
              std::string::npos)
        << answer;
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
