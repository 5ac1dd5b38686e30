// Translations through the real server process with the sample engine, as a client sends them: one engine
// and two, answer forms, batch input, bad and failing engines, unknown pairs, streaming, sentence scanning.
#include "integration/ServerProcess.h"
#include "support/EngineRegistration.h"
#include "support/SampleEngine.h"
#include "support/TemporaryRegistry.h"
#include "text/URLEncoding.h"
#include "platform/CodePages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace {

using namespace testing_support;

// Starts the real server with sample engines registered in a temporary registry, sends it SOAP
// requests over a loopback port and compares the answers. The helpers build the envelope and the
// HTTP request; the fixture registers the engines, starts the server and waits for its port.
// Sample engines put their name and language pair in front of the text, so an answer shows which
// engines ran and in what order. These constants are the fixed frame around the answers. Some
// tests also read the files that the server writes.
const std::string kHead = "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n\r\n";
const std::string kEnvelopeStart =
    "<?xml version=\"1.0\"?>\r\n<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n<SOAP:Body>\r\n";
const std::string kEnvelopeEnd = "</SOAP:Body>\r\n</SOAP:Envelope>\r\n";

// Twenty lines of 47 blanks and a line end, 980 bytes in all, which follow the envelope in a
// translation answer.
std::string PaddingLines()
{
    std::string lines;
    for (int i = 0; i < 20; ++i) {
        lines += std::string(47, ' ') + "\r\n";
    }
    return lines;
}

// Builds the request envelope. The options become a list of XML elements that is URL-encoded as
// wide text and turned back into UTF-8. The source text goes in as it is, so a caller who wants
// markup in it must escape it first. The ticket is fixed, and two tests look for it later: one in
// an answer, one in a dump.
std::string Body(const std::string& source, const std::string& target, const std::string& text,
                 const std::map<std::string, std::string>& options = {})
{
    std::string list;
    for (const auto& [name, value] : options) {
        list += "<t:Option Name=\"" + name + "\">" + value + "</t:Option>\n";
    }
    const std::string encoded = platform::WideToMultiByte(
        platform::CP_UTF8, text::URLEncodeW(platform::MultiByteToWide(platform::CP_UTF8, list)));
    return "<SOAP:Envelope><SOAP:Body><t:Translate><t:TicketValue>A:tester]s3cr3t</t:TicketValue><t:sourceLang>" +
           source + "</t:sourceLang><t:targetLang>" + target + "</t:targetLang><t:Options>" + encoded +
           "</t:Options><t:sourceText>" + text + "</t:sourceText></t:Translate></SOAP:Body></SOAP:Envelope>";
}

// The length is counted in bytes of the UTF-8 body, not in characters, and the body follows the
// blank line unchanged.
std::string Post(const std::string& command, const std::string& body)
{
    return "POST /" + command + " HTTP/1.0\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One server process per test, so engines dropped or files written in one test do not affect the
// next.
class EngineTranslationOverHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes and engines are registered before the server starts, so that it finds them
        // in the registry from the beginning.
        RegisterSampleClasses();
        RegisterEngine({"en-fr", "en", "fr", "Wendlemark.Sample.Mark"});
        // English to German serves two routes: with the next line it reaches Spanish through a
        // different engine class, and with the Dutch line below through the same class. Neither
        // target has a direct engine from English.
        RegisterEngine({"en-de", "en", "de", "Wendlemark.Sample.Mark"});
        RegisterEngine({"de-es", "de", "es", "Wendlemark.Sample.MarkB"});
        RegisterEngine({"de-nl", "de", "nl", "Wendlemark.Sample.Mark"});
        RegisterEngine({"en-ja", "en", "ja", "Wendlemark.Sample.Errors"});
        RegisterEngine({"en-pt", "en", "pt", "Wendlemark.Sample.FailTranslate"});
        RegisterEngine({"en-it", "en", "it", "Wendlemark.Sample.Slow"});
        // The one engine here registered with scan support, so sentence scanning for English goes
        // to it and other languages use the splitter.
        RegisterEngine({"en scan", "en", "ko", "Wendlemark.Sample.Scan", "1.0", {{"ScanSupport", 1}}});
        SetNumber(CreateMachineKey("Software\\Quorvanta\\Wendlemark Server"), "AlwaysLogRequests", 1);
        server_ = std::make_unique<ServerProcess>();
        ASSERT_TRUE(server_->Started());
        port_ = AwaitListeningPort();
        // Port 0 means that the server did not begin to listen; the test body is then skipped.
        ASSERT_NE(port_, 0);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, and then there may be no server. Otherwise
        // an exit code of 0 is part of each test.
        if (server_) {
            EXPECT_EQ(server_->Stop(), 0);
        }
    }

    std::string Translate(const std::string& source, const std::string& target, const std::string& text,
                          const std::map<std::string, std::string>& options = {})
    {
        return Ask(port_, Post("Translation", Body(source, target, text, options)));
    }
    // The name is appended to the folder without a separator, so it must begin with a slash.
    std::string ReadFile(const std::string& name) const { return registry_.ReadFile(registry_.Folder() + name); }

    // Declared before the server, so it is destroyed after it and the registry outlives the
    // process that uses it.
    TemporaryRegistry registry_;
    std::unique_ptr<ServerProcess> server_;
    int port_ = 0;
};

TEST_F(EngineTranslationOverHttp, PlainTextAnswerBytes)
{
    // Positions count in the source text: "Hello." takes 0 to 5, the blank is at 6, so "Bye."
    // starts at 7 with length 4. The one blank before it is reported as OrigStartWS and returned
    // in TranStartWS.
    const std::string sentences =
        "<Sentence><Start>0</Start>\n<Length>6</Length>\n<Translation>{Mark:en-fr}Hello.</Translation>\n</Sentence>\n"
        "<Sentence><OrigStartWS>1</OrigStartWS>\n<Start>7</Start>\n<Length>4</Length>\n<TranStartWS> </TranStartWS>\n"
        "<Translation>{Mark:en-fr}Bye.</Translation>\n</Sentence>\n";
    // Compares the whole answer byte for byte, including line ends and padding, so a change of
    // layout anywhere in it shows here.
    EXPECT_EQ(Translate("en", "fr", "Hello. Bye.", {{"CorrespondingWord", "0"}, {"TransVersion", "1"}}),
              kHead + kEnvelopeStart +
                  "<TranslateResponse xml:space=\"preserve\">\r\n<return>\n<Appendix>\n<Encrypt>0</Encrypt>"
                  "<SourceLanguage>en</SourceLanguage>\n<TranslationLanguage>fr</TranslationLanguage>\n</Appendix>\n" +
                  sentences + "</return>\r\n</TranslateResponse>\r\n" + kEnvelopeEnd + PaddingLines());
}

TEST_F(EngineTranslationOverHttp, TransVersionAndCorrespondingWord)
{
    // Version 0 of a text: the bare translation with the source blanks put back.
    const std::string bare = Translate("en", "fr", "Hello. Bye.", {{"TransVersion", "0"}});
    EXPECT_NE(bare.find("<return>{Mark:en-fr}Hello. {Mark:en-fr}Bye.</return>"), std::string::npos) << bare;
    // Version 0 carries no language details, just the text between the return tags.
    EXPECT_EQ(bare.find("<Appendix>"), std::string::npos);
    // Word correspondence is sent unless the option turns it off: the same request with "0" leaves
    // the element out.
    EXPECT_NE(Translate("en", "fr", "Hello.", {{"TransVersion", "1"}}).find("<Correspondance>"), std::string::npos);
    EXPECT_EQ(Translate("en", "fr", "Hello.", {{"CorrespondingWord", "0"}, {"TransVersion", "1"}}).find("<Correspondance>"),
              std::string::npos);
}

TEST_F(EngineTranslationOverHttp, TwoHopsWithTwoProgIdsAndWithOne)
{
    // There is no engine from English to Spanish, so the server goes through German. The mark
    // nearest the text comes from the first engine: {Mark:en-de} was added first and {MarkB:de-es}
    // in front of it.
    const std::string two = Translate("en", "es", "Good day.", {{"TransVersion", "1"}});
    EXPECT_NE(two.find("<Translation>{MarkB:de-es}{Mark:en-de}Good day.</Translation>"), std::string::npos) << two;
    EXPECT_NE(two.find("<IntermediateTranslation><Translation>{Mark:en-de}Good day.</Translation>"),
              std::string::npos);
    // The composed correspondence links the source words to the target's.
    EXPECT_NE(two.find("<Correspondance>"), std::string::npos);
    // Both steps use one engine class here, and each must still run with its own language pair.
    // The answer names the requested pair, English and Dutch, and not German in between.
    const std::string one = Translate("en", "nl", "Good day.", {{"TransVersion", "1"}});
    EXPECT_NE(one.find("<Translation>{Mark:de-nl}{Mark:en-de}Good day.</Translation>"), std::string::npos) << one;
    EXPECT_NE(one.find("<SourceLanguage>en</SourceLanguage>\n<TranslationLanguage>nl</TranslationLanguage>"),
              std::string::npos);
}

TEST_F(EngineTranslationOverHttp, BatchElementsKeepTheirTags)
{
    // The tags are escaped in the request, so they arrive as part of the source text. In the
    // answer they are real elements again, each with its own translation, and the blank between
    // them is gone.
    const std::string answer =
        Translate("en", "fr", "&lt;S&gt;One.&lt;/S&gt; &lt;S&gt;Two.&lt;/S&gt;", {{"Batch", "1"}, {"TransVersion", "0"}});
    EXPECT_NE(answer.find("<return><S>{Mark:en-fr}One.</S><S>{Mark:en-fr}Two.</S></return>"), std::string::npos)
        << answer;
}

TEST_F(EngineTranslationOverHttp, BadEngineIsLoggedDroppedAndItsRequestDumped)
{
    // The second round shows that dropping the engine does not block the language pair: the next
    // request gets a fresh engine and the same kind of answer.
    for (int round = 0; round < 2; ++round) {
        const std::string answer = Translate("en", "ja", "Hello.", {{"TransVersion", "1"}});
        // The request still succeeds as HTTP; the failure is told inside the body as an Errors
        // element.
        EXPECT_EQ(answer.rfind(kHead, 0), 0u);
        EXPECT_NE(answer.find("<Errors>The sample engine reports an error"), std::string::npos) << answer;
    }
    // Each request found the engine bad again: it was dropped and made afresh for the second. The client
    // sees the end of its answer before the server has logged and dumped, so the files are awaited.
    std::string log;
    std::vector<std::string> dumps;
    // Looks up to 500 times, 10 milliseconds apart, so about five seconds at most. If the files
    // are still incomplete, the checks after the loop fail with the log as their message.
    for (int wait = 0; wait < 500; ++wait) {
        log = ReadFile("/ErrorLog.txt");
        // The folder is listed from the start in each round, so names from the round before have
        // to go.
        dumps.clear();
        // The folder may not exist yet. With an error code the iterator is then simply at its end,
        // where the other form would throw.
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator(registry_.Folder() + "/Logs/Problem Requests", ignored)) {
            dumps.push_back(entry.path().filename().string());
        }
        if (dumps.size() >= 2 && log.rfind("because of bad translation\r\n") > log.rfind("lp en,ja")) {
            break;
        }
        platform::SleepMilliseconds(10);
    }
    std::size_t lines = 0;
    // Moving on by one after each hit makes the next search start behind it, so each line is
    // counted once.
    for (std::size_t at = 0; (at = log.find("removing bad engine Wendlemark.Sample.Errors at ", at)) != std::string::npos;
         ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 2u) << log;
    EXPECT_NE(log.find(" because of bad translation\r\n"), std::string::npos);
    ASSERT_EQ(dumps.size(), 2u);
    // The order of a directory listing is not fixed, so dumps[0] may come from either round. The
    // checks below hold for both, since the two requests were the same.
    EXPECT_EQ(dumps[0].rfind("Bad Engine Log", 0), 0u);
    const std::string dump = ReadFile("/Logs/Problem Requests/" + dumps[0]);
    // The dump is UTF-16 with the low byte first, and these two bytes mark it at the start of the
    // file.
    EXPECT_EQ(dump.rfind("\xFF\xFE", 0), 0u);
    // The search texts are brought into the same encoding, and substr(2) takes off the byte order
    // mark, which would not occur in the middle of the file. The password from the ticket must be
    // missing, while the source text below must be there.
    EXPECT_EQ(dump.find(Utf16LeFile(u"s3cr3t").substr(2)), std::string::npos);
    EXPECT_NE(dump.find(Utf16LeFile(u"<t:sourceText>Hello.</t:sourceText>").substr(2)), std::string::npos);
}

TEST_F(EngineTranslationOverHttp, UnknownPairs)
{
    // Two languages of the lists without an engine: the ready answer with the source text.
    const std::string ready = Translate("de", "ja", "Hallo");
    EXPECT_NE(ready.find("<return>Hallo</return><W>requested language pair is not supported by this server (German to "
                         "Japanese)</W>\n"),
              std::string::npos)
        << ready;
    // A pair that passes the check but that no engine serves: 400.
    const std::string refused = Translate("en", "sq", "Hello");
    EXPECT_EQ(refused.rfind("HTTP/1.0 400", 0), 0u) << refused;
    EXPECT_NE(refused.find("Translation request for unknown language pair"), std::string::npos);
}

TEST_F(EngineTranslationOverHttp, EngineFailingAfterTheHeadEndsTheStreamedAnswer)
{
    // The head has already been sent when the engine fails, so the status can no longer change.
    // The error goes into the body, and the closing tags must still follow to keep the XML
    // complete.
    const std::string answer = Translate("en", "pt", "Hello.");
    EXPECT_EQ(answer.rfind(kHead, 0), 0u) << answer;
    EXPECT_NE(answer.find("<Errors>Unknown Error</Errors>\n</return>\r\n</TranslateResponse>\r\n" + kEnvelopeEnd),
              std::string::npos);
    EXPECT_EQ(answer.find("HTTP/1.0 400"), std::string::npos);
}

TEST_F(EngineTranslationOverHttp, ServerCommand)
{
    // A source text with this prefix is taken as a command, not translated: the answer holds the
    // ticket that came with the request.
    const std::string answer = Translate("en", "fr", "***HGXCOMMAND***Ticket");
    EXPECT_NE(answer.find("<return>ticket = A:tester]s3cr3t</return>"), std::string::npos) << answer;
}

TEST_F(EngineTranslationOverHttp, FirstSentenceArrivesBeforeTheLastIsTranslated)
{
    // Eight short sentences, each ended by a full stop, give the engine enough separate steps for
    // the arrival of the answer to be watched.
    std::string text;
    for (const char* word : {"one", "two", "three", "four", "five", "six", "seven", "eight"}) {
        text += std::string("Sentence ") + word + ". ";
    }
    const std::string request = Post("Translation", Body("en", "it", text, {{"SampleDelay", "250"}, {"TransVersion", "1"}}));
    // Uses the socket directly, because the test has to see the pieces as they arrive and not just
    // the finished answer.
    platform::Socket socket = platform::ConnectLoopback(port_);
    ASSERT_NE(socket, platform::INVALID_SOCKET);
    platform::Send(socket, request.data(), static_cast<int>(request.size()));
    // Closes the sending side to mark the end of the request; the receiving side stays open for
    // the answer.
    platform::ShutdownSend(socket);
    std::string answer;
    std::size_t sentencesAtFirst = 0;
    char buffer[4096];
    // A result of 0 means that the server closed the connection, and a negative one is an error;
    // both end the loop.
    for (int received; (received = platform::Receive(socket, buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(received));
        // Counts once, at the first moment a complete sentence is there. The search covers
        // everything received so far, because a closing tag may be split between two pieces.
        if (sentencesAtFirst == 0 && answer.find("</Sentence>") != std::string::npos) {
            for (std::size_t at = 0; (at = answer.find("</Sentence>", at)) != std::string::npos; ++at) {
                ++sentencesAtFirst;
            }
        }
    }
    platform::CloseSocket(socket);
    EXPECT_GE(sentencesAtFirst, 1u);
    // At least one sentence but fewer than eight at that moment proves that the server sends while
    // it is still translating. If it gathered the answer first, all eight would be counted at
    // once.
    EXPECT_LT(sentencesAtFirst, 8u) << "the answer came all at once";
    EXPECT_NE(answer.find("{Slow:en-it}Sentence eight."), std::string::npos);
}

TEST_F(EngineTranslationOverHttp, ScanSentencesByEngineAndBySplitter)
{
    // Uses the same body as a translation but with an empty target language, since scanning needs
    // just the source.
    auto scan = [&](const std::string& language, const std::string& text) {
        return Ask(port_, Post("ScanSentences", Body(language, "", text)));
    };
    // The sample scanner ends a sentence at every line feed; the splitter does not.
    const std::string byEngine = scan("en", "One two\nThree four");
    EXPECT_EQ(byEngine.rfind(kHead + kEnvelopeStart + "<ScanSentenceResponse xml:space=\"preserve\">\r\n<return>\n"
                                                      "<Appendix>\n<SourceLanguage>en</SourceLanguage>\n</Appendix>\n",
                             0),
              0u)
        << byEngine;
    EXPECT_NE(byEngine.find("<Sentence><OrigStartWS>0</OrigStartWS>\n<Start>0</Start>\n<Length>7</Length>\n"
                            "<OrigEndWS>1</OrigEndWS>\n</Sentence>\n<Sentence><OrigStartWS>0</OrigStartWS>\n"
                            "<Start>8</Start>\n<Length>10</Length>\n<OrigEndWS>0</OrigEndWS>\n</Sentence>\n</return>"),
              std::string::npos)
        << byEngine;
    // No engine scans French, so the splitter does the work. "Un." takes 0 to 2 and the blank is
    // at 3, so "Deux." starts at 4 with length 5.
    const std::string bySplitter = scan("fr", "Un. Deux.");
    EXPECT_NE(bySplitter.find("<SourceLanguage>fr</SourceLanguage>"), std::string::npos);
    EXPECT_NE(bySplitter.find("<Start>4</Start>\n<Length>5</Length>"), std::string::npos) << bySplitter;
    EXPECT_NE(bySplitter.find("</return>\r\n</ScanSentenceResponse>\r\n" + kEnvelopeEnd), std::string::npos);
}

}  // namespace
