// Translation requests answered by the real server process: the ready answers and a server command.
#include "integration/ServerProcess.h"
#include "support/EngineRegistration.h"
#include "support/SampleEngine.h"
#include "support/TemporaryRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Posts translation requests to a running server and checks answers that need no engine output.
// Translate wraps languages and text in a bare request element, without a SOAP envelope, and
// ReturnAndAppendix cuts the interesting part out of the reply. The only engine registered is en
// to fr, which decides what each language pair leads to.
std::string Translate(int port, const std::string& source, const std::string& target, const std::string& text)
{
    const std::string body = "<t:Translate><t:sourceLang>" + source + "</t:sourceLang><t:targetLang>" + target +
                             "</t:targetLang><t:sourceText>" + text + "</t:sourceText></t:Translate>";
    return Ask(port, "POST /Translation HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// Keeps everything from the return element up to the closing response tag, so a note that follows
// the translated text is compared too. If either mark is missing, the whole answer is put into the
// result for the failure message.
std::string ReturnAndAppendix(const std::string& answer)
{
    std::size_t start = answer.find("<return>");
    std::size_t end = answer.find("\r\n</TranslateResponse>");
    return start == std::string::npos || end == std::string::npos ? "no translate answer in: " + answer
                                                                  : answer.substr(start, end - start);
}

TEST(TranslationRequestsOverHttp, ReadyAnswersAndServerCommand)
{
    TemporaryRegistry registry;
    RegisterSampleClasses();
    RegisterEngine({"Sample en-fr", "en", "fr", "Wendlemark.Sample.Mark"});
    ServerProcess server;
    ASSERT_TRUE(server.Started());
    int port = AwaitListeningPort();
    ASSERT_NE(port, 0);

    // Equal languages give the text back unchanged with an information note, although no engine
    // for French to French exists.
    EXPECT_EQ(ReturnAndAppendix(Translate(port, "fr", "fr", "Bonjour")),
              "<return>Bonjour</return><I>no translation required, as source language is same as translation "
              "language (French)</I>\n");
    // No engine covers this pair, so the text also comes back unchanged, this time with a warning.
    EXPECT_EQ(ReturnAndAppendix(Translate(port, "de", "ja", "Hallo")),
              "<return>Hallo</return><W>requested language pair is not supported by this server (German to "
              "Japanese)</W>\n");
    // The pair is one the engine serves, yet the prefixed text is run as a command: the return
    // element holds its result and no "{Mark:en-fr}".
    const std::string command = Translate(port, "en", "fr", "***HGXCOMMAND***RemoteEnableStatus");
    EXPECT_NE(command.find("<return>Remote Enabled</return>"), std::string::npos) << command;
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
