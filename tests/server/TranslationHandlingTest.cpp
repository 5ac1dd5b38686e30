// Translation requests over the real router with fakes for the engines, documents and request log: the exact
// answers of the ready answers, raw mode, dispatch and problems; the account allowance; the localised texts.
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "server/AccountAllowance.h"
#include "server/BrowseReply.h"
#include "server/ByteOrderMark.h"
#include "server/DocumentTranslation.h"
#include "server/GoogleLanguages.h"
#include "server/RequestLogging.h"
#include "server/ServerSettings.h"
#include "server/ServerSetUp.h"
#include "server/AddressLists.h"
#include "server/SocketWriter.h"
#include "server/TicketMasking.h"
#include "server/TranslateAnswer.h"
#include "server/TranslationBackEnd.h"
#include "server/TranslationRouteHandlers.h"
#include "text/ScrambledTextEscaping.h"
#include "text/TextScrambler.h"
#include "text/TranslationRequest.h"
#include "text/URLEncoding.h"
#include "tests/support/TemporaryRegistry.h"

#include "AnswerBytes.h"
#include "Exchange.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace server {
namespace {

using testing::Exchange;
using testing::kAnswerHttpHead;
using testing::kAnswerOpening;

// Sends complete HTTP requests through the installed route handlers and compares the answers,
// mostly byte for byte. The fixture puts fakes in place of the engines, the document translator
// and the request log, and a temporary registry supplies the settings. Settings are cached, so a
// test writes a value, resets the settings and only then sends its request. Body and Post build
// the request text, Answer builds the expected reply, and the fakes record what reached them. The
// account and helper tests at the end skip the router and call the checking functions directly.
std::string Utf8(std::u16string_view text) { return platform::WideToMultiByte(platform::CP_UTF8, text); }

// A translate answer with its return text and appendix.
std::string Answer(const std::string& returnText, const std::string& appendix)
{
    // The return text goes in as it is, so a caller passes it already escaped, for example
    // "&lt;p&gt;Salut&lt;/p&gt;". The appendix sits behind the closing return tag and brings its
    // own line end.
    return kAnswerHttpHead + kAnswerOpening + returnText + "</return>" + appendix +
           "\r\n</TranslateResponse>\r\n</SOAP:Body>\r\n</SOAP:Envelope>\r\n";
}

// Engines for some pairs; a translation is "[source:text]" answered at once.
class FakeBackEnd : public TranslationBackEnd {
public:
    // Echoes the source language along with the text, so the answer shows which language the
    // handler settled on. A request sent as English but detected as German comes back as
    // "[de:...]".
    std::u16string TranslateText(HTTPConnectionThread& connection, platform::Socket* socket,
                                 const std::u16string& requestText) override
    {
        // The exception is tested first and so wins over a server command. Commands go on to the
        // base class, which lets the tests see the real command answers although the engines are
        // fake.
        if (connection.serverCommand || throwOutside) {
            if (throwOutside) {
                throw std::runtime_error("engine callback");
            }
            return TranslationBackEnd::TranslateText(connection, socket, requestText);
        }
        WriteTranslateResponse(socket, u"[" + connection.sourceLang + u":" + connection.sourceText + u"]", u"", false);
        // The answer is already written at this point and the socket is closed here, so there is
        // no text left to hand back.
        CloseClientSocket(socket);
        return {};
    }
    bool HasEngineForPair(const text::TranslationRequest& request) override
    {
        // Direction matters: "en>fr" is in the set but "fr>en" is not. A pair missing here can
        // still be translated when the outside service covers it, as the table's English to "sq"
        // case shows.
        return pairs.count(request.sourceLang + u">" + request.targetLang) != 0;
    }
    std::set<std::u16string> pairs{u"en>fr", u"de>fr", u"en>de"};
    bool throwOutside = false;
};

// HTML documents come back as "<p>Salut</p>"; records what it was given.
class FakeDocuments : public DocumentTranslator {
public:
    // Writes no answer itself: it fills the result, and the calling code escapes it and puts it
    // into the reply.
    void TranslateHtmlDocument(HTTPConnectionThread& connection, platform::Socket*, std::u16string& result,
                               std::u16string& errorElement, const std::u16string&) override
    {
        source = connection.sourceText;
        // The default is empty, so a recorded "1" can only come from an option that was really set
        // on the connection.
        hack = connection.GetOptionOrDefault(u"OldTambloreHack", u"");
        result = u"<p>Salut</p>";
        // With no error element the answer gets an empty appendix.
        errorElement.clear();
    }
    std::u16string source;
    std::u16string hack;
};

struct Logged {
    bool translated;
    std::u16string prepared;
};

class RecordingLogger : public RequestLogger {
public:
    // The prepared answer arrives as a view, so it is copied into a string that stays valid after
    // the call, when the test reads the entries.
    void LogRequest(HTTPConnectionThread&, const ClientInfo&, bool translated, std::u16string_view prepared) override
    {
        entries.push_back({translated, std::u16string(prepared)});
    }
    std::vector<Logged> entries;
};

// Builds the option markup first and URL-encodes the finished list as a whole, which is the form
// Body places inside its options element. Names and values are not XML-escaped on the way.
std::u16string Options(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> options)
{
    std::u16string list;
    for (const auto& [name, value] : options) {
        list += u"<t:Option Name=\"" + std::u16string(name) + u"\">" + std::u16string(value) + u"</t:Option>\n";
    }
    return text::URLEncodeW(list);
}

// Each argument is inserted without escaping, so the caller decides what the server sees. That
// lets one case send the bare target code "x&y" and another send a source text with its tags
// already escaped.
std::string Body(std::u16string_view source, std::u16string_view target, std::u16string_view sourceText,
                 std::u16string_view options = u"", std::u16string_view ticket = u"")
{
    return Utf8(u"<SOAP:Envelope><SOAP:Body><t:Translate><t:TicketValue>" + std::u16string(ticket) +
                u"</t:TicketValue><t:sourceLang>" + std::u16string(source) + u"</t:sourceLang><t:targetLang>" +
                std::u16string(target) + u"</t:targetLang><t:Options>" + std::u16string(options) +
                u"</t:Options><t:sourceText>" + std::u16string(sourceText) +
                u"</t:sourceText></t:Translate></SOAP:Body></SOAP:Envelope>");
}

// The path may carry a query, as in "Translation?usingProxy=1&src=en&trg=en". The length is
// counted on the UTF-8 body, so an umlaut counts as two bytes, as Content-Length requires.
std::string Post(const std::string& path, const std::string& body)
{
    return "POST /" + path + " HTTP/1.0\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Everything installed here is process-wide state, so the constructor sets it and the destructor
// undoes it. Otherwise one test's fakes, language or settings would reach the next test.
class TranslationHandlingTest : public ::testing::Test {
protected:
    TranslationHandlingTest()
    {
        ::setenv("TMPDIR", registry_.Folder().c_str(), 1);
        // The old language has to be read before English is set, as the destructor restores it.
        // English is fixed because the expected messages are compared word for word.
        previousLanguage_ = foundation::ProcessUiLanguage();
        foundation::SetProcessUiLanguage(foundation::kUiEnglish);
        // Anything cached by an earlier test is dropped, so that the settings are read again from
        // the temporary registry.
        ResetServerSettingsForTesting();
        ResetServerSetUpForTesting();
        InstallRouteHandlers(std::make_shared<TranslationRouteHandlers>());
        SetTranslationBackEnd(backEnd_);
        SetDocumentTranslator(documents_);
        SetRequestLogger(logger_);
    }
    ~TranslationHandlingTest() override
    {
        // Plain handlers replace the translation routes, and null takes out each fake. The browse
        // builder and the account records are cleared here too, although only single tests install
        // them, so those tests need no clean-up of their own.
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        SetTranslationBackEnd(nullptr);
        SetDocumentTranslator(nullptr);
        SetRequestLogger(nullptr);
        SetBrowseReplyBuilder(nullptr);
        SetAccountRecords(nullptr);
        foundation::SetProcessUiLanguage(previousLanguage_);
        ::unsetenv("TMPDIR");
        ResetServerSettingsForTesting();
        ResetServerSetUpForTesting();
        ResetAddressListsForTesting();
    }

    // Writing the registry alone is not enough, because the server works with cached settings. The
    // reset makes the next request or check see the new value.
    void Set(const char* name, std::uint32_t value)
    {
        key_.SetDword(name, value);
        ResetServerSettingsForTesting();
    }

    // Must stay the first member: members are built in the order of declaration, and the key below
    // is to open inside the temporary registry. Its folder also serves as TMPDIR.
    testing_support::TemporaryRegistry registry_;
    foundation::Registry key_{foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath};
    // The fixture shares ownership of the fakes with the server, so a test can change them between
    // requests and read their records afterwards.
    std::shared_ptr<FakeBackEnd> backEnd_ = std::make_shared<FakeBackEnd>();
    std::shared_ptr<FakeDocuments> documents_ = std::make_shared<FakeDocuments>();
    std::shared_ptr<RecordingLogger> logger_ = std::make_shared<RecordingLogger>();
    int previousLanguage_ = foundation::kUiEnglish;
};

TEST_F(TranslationHandlingTest, RequestsGiveTheirExactAnswers)
{
    // Uses the server's own key, since the server has to unscramble this text and scramble its
    // answer again. With French on both sides the text is unchanged, so the answer must equal the
    // scrambled input exactly.
    const text::ScramblerKey key = GetScramblerKey();
    std::u16string scrambled = u"Bonjour & <ciao>";
    text::ScrambleText(scrambled, key);
    const std::u16string scrambledXml = text::EscapeScrambledText(scrambled);
    // One text serves two detection cases: it is translated as German when nothing restricts the
    // languages, and refused when only "en,fr" are allowed.
    const std::u16string german = u"Der Hund läuft heute schnell über die große Wiese, und die Kinder spielen "
                                  u"im Garten, während die Sonne scheint.";

    // A case states only what differs from an open server; both flags default to false.
    struct Case {
        const char* what;
        std::string request;
        std::string answer;
        bool authenticated = false;  // "AuthenticationRequired" and logging on, "MaxSourceLength" 20
        bool remoteDisabled = false;
    };
    // Several cases fix which check wins. French to French has no engine, yet gets the notice
    // about equal languages and not the one about unsupported pairs. The length case has 25
    // characters against a limit of 20, while "short" has 5 and passes. A frozen server refuses
    // "Hi" but still answers the status command. Detection turns "en" into "de", and de to fr has
    // an engine.
    const Case cases[] = {
        {"same source and target",
         Post("Translation", Body(u"fr", u"fr", u"Bonjour")),
         Answer("Bonjour",
                "<I>no translation required, as source language is same as translation language (French)</I>\n")},
        {"unsupported pair",
         Post("Translation", Body(u"de", u"ja", u"Hallo")),
         Answer("Hallo", "<W>requested language pair is not supported by this server (German to Japanese)</W>\n")},
        {"codes from the client are escaped",
         Post("Translation", Body(u"en", u"x&y", u"Hi")),
         Answer("Hi", "<W>requested language pair is not supported by this server (English to x&amp;y)</W>\n")},
        {"a pair of the outside service needs no engine",
         Post("Translation", Body(u"en", u"sq", u"Hi")),
         Answer("[en:Hi]", "")},
        {"empty target",
         Post("Translation", Body(u"en", u"", u"Hi")),
         Answer("Hi", "<W>unknown translation language during translation</W>\n")},
        {"source over MaxSourceLength",
         Post("Translation", Body(u"en", u"fr", u"twenty-five characters!!!", u"", u"A:x@y.z")),
         Answer("twenty-five characters!!!",
                "<W>Source length of 25 is not allowed by server (maximum source = 20 for requested language "
                "pair)</W>\n"),
         true},
        {"within MaxSourceLength",
         Post("Translation", Body(u"en", u"fr", u"short", u"", u"A:x@y.z")),
         Answer("[en:short]", ""), true},
        {"remote disabled",
         Post("Translation", Body(u"en", u"fr", u"Hi")),
         Answer("Hi", "<W>Account has been frozen</W>\n"), false, true},
        {"server command on a remote-disabled server",
         Post("Translation", Body(u"en", u"fr", u"***HGXCOMMAND***RemoteEnableStatus")),
         testing::CommandAnswer("Remote Disabled"), false, true},
        {"no-translation marker",
         Post("Translation", Body(u"en", u"fr", u"<body><meta>canmachinetranslate=no</meta>Hi</body>",
                                  Options({{u"HTML", u"1"}}))),
         Answer("&lt;body&gt;&lt;meta&gt;canmachinetranslate=no&lt;/meta&gt;Hi&lt;/body&gt;",
                "<meta>canmachinetranslate=no</meta>")},
        {"Encrypt: unscrambled, answered scrambled",
         Post("Translation", Body(u"fr", u"fr", scrambledXml, Options({{u"Encrypt", u"1"}}))),
         Answer(Utf8(scrambledXml),
                "<I>no translation required, as source language is same as translation language (French)</I>\n")},
        {"encoded HTML body",
         Post("Translation", Body(u"en", u"fr", u"&lt;body&gt;Hi &amp;amp; bye&lt;/body&gt;",
                                  Options({{u"HTML", u"1"}}))),
         Answer("&lt;p&gt;Salut&lt;/p&gt;", "")},
        {"unknown document format",
         Post("Translation", Body(u"en", u"fr", u"Hi", Options({{u"TranslationFormat", u"unknown"}}))),
         Answer("Hi", "<W>unknown source language for translation</W>\n")},
        {"empty document format is text",
         Post("Translation", Body(u"en", u"fr", u"Hi &amp;amp; bye", Options({{u"TranslationFormat", u""}}))),
         Answer("[en:Hi &amp; bye]", "")},
        {"PDF that cannot be converted",
         Post("Translation", Body(u"en", u"fr", u"%PDF", Options({{u"PDF", u"1"}}))),
         Answer("%PDF",
                "<W>Problem converting document from PDF format. Image translation support must be installed for "
                "PDF translation. Please check you installation instructions for how to install image translation "
                "support.</W>\n")},
        {"raw mode returns the text without a head",
         Post("Translation?usingProxy=1&src=en&trg=en", "plain <text>"),
         "plain <text>"},
        {"detected German replaces English",
         Post("Translation", Body(u"en", u"fr", german, Options({{u"DetectSourceLanguage", u"1"}}))),
         Answer("[de:" + Utf8(german) + "]", "")},
        {"detected language not allowed",
         Post("Translation", Body(u"en", u"fr", german,
                                  Options({{u"DetectSourceLanguage", u"1"}, {u"AllowedLanguages", u"en,fr"}}))),
         Answer(Utf8(german), "<W>your subscription does not support translating German to French</W>\n")},
    };
    // Each pass writes all four settings, so nothing carries over from the case before and cases
    // can be added or moved freely. One reset after the last write is enough.
    for (const Case& c : cases) {
        key_.SetDword("AuthenticationRequired", c.authenticated);
        key_.SetDword("AlwaysLogRequests", c.authenticated);
        // The large value keeps the length limit out of the way in the cases that do not test it.
        key_.SetDword("MaxSourceLength", c.authenticated ? 20 : 250000);
        key_.SetDword("RD", c.remoteDisabled);
        ResetServerSettingsForTesting();
        EXPECT_EQ(Exchange(c.request), c.answer) << c.what;
    }
    // The fake keeps only its latest call, so these two checks describe the encoded HTML case. A
    // later case that reached the document translator would overwrite them. The source arrives
    // with its tags decoded once, and "&amp;" is left for the HTML itself.
    EXPECT_EQ(documents_->source, u"<body>Hi &amp; bye</body>");
    // The request did not send this option, so it was added on the way to the document translator.
    EXPECT_EQ(documents_->hack, u"1");
}

TEST_F(TranslationHandlingTest, RequestLogSeesWhatWasTranslated)
{
    Exchange(Post("Translation", Body(u"en", u"fr", u"Hi")));
    Exchange(Post("Translation", Body(u"fr", u"fr", u"Hi")));
    Exchange(Post("Translation", Body(u"en", u"fr", u"%PDF", Options({{u"PDF", u"1"}}))));
    // This fourth request leaves no log entry: a text marked against translation is handed back
    // without being logged, which is why only three entries are expected.
    Exchange(Post("Translation", Body(u"en", u"fr", u"<body><meta>canmachinetranslate=no</meta></body>",
                                      Options({{u"HTML", u"1"}}))));
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(logger_->entries.size(), 3u);
    EXPECT_TRUE(logger_->entries[0].translated);
    EXPECT_FALSE(logger_->entries[1].translated);
    // The log receives the ready answer's element, so a notice can be told from a warning by its
    // first three characters.
    EXPECT_EQ(logger_->entries[1].prepared.substr(0, 3), u"<I>");
    // A conversion that failed is a request problem, not a translation.
    EXPECT_FALSE(logger_->entries[2].translated);
    EXPECT_EQ(logger_->entries[2].prepared.substr(0, 3), u"<W>");
}

TEST_F(TranslationHandlingTest, DocumentWithoutResultIsAnsweredAsAProblem)
{
    SetDocumentTranslator(nullptr);  // no document is translated
    // The pair is checked before the missing translator matters, so the refusal names the
    // languages and not an unknown error.
    EXPECT_EQ(Exchange(Post("Translation", Body(u"en", u"ja", u"<p>Hi</p>", Options({{u"XML", u"1"}, {u"HTML", u"0"}})))),
              Answer("&lt;p&gt;Hi&lt;/p&gt;",
                     "<W>requested language pair is not supported by this server (English to Japanese)</W>\n"));
    // With an engine for the pair the next two requests pass that check and get as far as the
    // document step, where no result comes back.
    backEnd_->pairs.insert(u"en>ja");
    EXPECT_EQ(Exchange(Post("Translation", Body(u"en", u"ja", u"{\\rtf1 Hi}", Options({{u"RTF", u"1"}})))),
              Answer("{\\rtf1 Hi}", "<W>Unknown error while translating.</W>\n"));
    // Raw mode hands the warning's text over instead.
    EXPECT_EQ(Exchange(Post("Translation?usingProxy=1&src=en&trg=ja", "<?xml version=\"1.0\"?><a>Hi</a>")),
              "Unknown error while translating.");
}

TEST_F(TranslationHandlingTest, RefusalsAndWarningsInEnglishGermanAndChinese)
{
    struct Case {
        int language;
        // The first two texts travel in the UTF-8 answer, so they are held as UTF-8. The failure
        // text is held in the code page of its language, 1252 for German and 936 for Chinese.
        std::string same;   // appendix of fr to fr
        std::string pair;   // appendix of de to ja
        std::string failure;  // 400 text of a failure outside the exception family, in the answer's bytes
    };
    const Case cases[] = {
        {foundation::kUiEnglish,
         "<I>no translation required, as source language is same as translation language (French)</I>\n",
         "<W>requested language pair is not supported by this server (German to Japanese)</W>\n",
         "Unknown error while translating."},
        {foundation::kUiGerman,
         Utf8(u"<I>Übersetzung nicht erforderlich, da Quellsprache mit der Übersetzungssprache (Französisch) "
              u"identisch ist</I>\n"),
         Utf8(u"<W>Erforderliches Sprachenpaar wird von diesem Server (Deutsch nach Japanisch) nicht "
              u"unterstützt</W>\n"),
         platform::WideToMultiByte(1252, u"Unbekannter Fehler während der Übersetzung.")},
        {foundation::kUiChinese,
         Utf8(u"<I>没有翻译的需要，源语言与翻译的语言相同 (法语)</I>\n"),
         Utf8(u"<W>通过这个服务器请求语言对不支持(德语到日语)</W>\n"),
         platform::WideToMultiByte(936, u"当翻译时出现未知错误")},
    };
    for (const Case& c : cases) {
        // The process language decides the wording of the two appendices, as their requests name
        // no language. The failing request also carries a uiLang element.
        foundation::SetProcessUiLanguage(c.language);
        const std::string ui = "<t:uiLang>" + foundation::UiLanguageCodeOf(c.language) + "</t:uiLang>";
        EXPECT_EQ(Exchange(Post("Translation", Body(u"fr", u"fr", u"a"))), Answer("a", c.same)) << c.language;
        EXPECT_EQ(Exchange(Post("Translation", Body(u"de", u"ja", u"a"))), Answer("a", c.pair)) << c.language;
        // Switched on only for the third request and off again afterwards. The exception is a
        // plain runtime_error, so it tests the handler's last resort for errors it does not know.
        backEnd_->throwOutside = true;
        std::string body = Body(u"en", u"fr", u"a");
        // Goes in front of the source text, among the other request elements. Body writes that tag
        // in each request, so the search finds it.
        body.insert(body.find("<t:sourceText>"), ui);
        // The 400 answer has no headers: the status line, the empty line that ends the head, one
        // more empty line, then the bare message.
        EXPECT_EQ(Exchange(Post("Translation", body)), "HTTP/1.0 400\r\n\r\n\r\n" + c.failure) << c.language;
        backEnd_->throwOutside = false;
    }
}

TEST_F(TranslationHandlingTest, ScanSentencesNeedsNoTarget)
{
    // Takes out the fake that the fixture installed, as the splitter is what this test is about.
    SetTranslationBackEnd(nullptr);  // the server's own splitter
    const std::string answer = Exchange(Post("ScanSentences", Body(u"en", u"", u"Hello there. Bye now.")));
    // "Hello there." starts at 0 and has 12 characters. The space behind it is counted as leading
    // white space of the second sentence, so "Bye now." starts at 13 with a length of 8.
    const std::string expected =
        kAnswerHttpHead +
        "<?xml version=\"1.0\"?>\r\n<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n<SOAP:Body>\r\n"
        "<ScanSentenceResponse xml:space=\"preserve\">\r\n<return>\n<Appendix>\n"
        "<SourceLanguage>en</SourceLanguage>\n</Appendix>\n"
        "<Sentence><OrigStartWS>0</OrigStartWS>\n<Start>0</Start>\n<Length>12</Length>\n<OrigEndWS>0</OrigEndWS>\n"
        "</Sentence>\n"
        "<Sentence><OrigStartWS>1</OrigStartWS>\n<Start>13</Start>\n<Length>8</Length>\n<OrigEndWS>0</OrigEndWS>\n"
        "</Sentence>\n"
        "</return>\r\n</ScanSentenceResponse>\r\n</SOAP:Body>\r\n</SOAP:Envelope>\r\n";
    EXPECT_EQ(answer, expected);
    // A missing source language is the ready answer behind an empty return.
    EXPECT_EQ(Exchange(Post("ScanSentences", Body(u"", u"", u"Hello."))),
              Answer("", "<W>unknown source language for translation</W>\n"));
}

TEST_F(TranslationHandlingTest, BrowseGatesAndDefaultReply)
{
    // The elements are sent without a SOAP envelope, and the browse route still finds them.
    const std::string browse = "<t:TicketValue>C:me@host.org</t:TicketValue><t:sourceLang>en</t:sourceLang>"
                               "<t:targetLang>fr</t:targetLang><t:SearchParams>dog</t:SearchParams>";
    // No reply builder is installed, so an open server ends in the default reply. The later
    // requests are stopped earlier, at the dictionary restriction, and get a different text.
    EXPECT_EQ(Exchange(Post("Browse", browse)), "HTTP/1.0 400\r\n\r\n\r\nTranslation request for unknown language pair");
    Set("AuthenticationRequired", 1);
    Set("AlwaysLogRequests", 1);  // the ticket check needs the client's address
    Set("RestrictDictUsage", 1);
    EXPECT_EQ(Exchange(Post("Browse", browse)),
              "HTTP/1.0 400\r\n\r\n\r\nThis server does not support dictionary browsing or editing");
    // The same refusal follows the process language and is sent in code page 1252, not in UTF-8.
    foundation::SetProcessUiLanguage(foundation::kUiGerman);
    EXPECT_EQ(Exchange(Post("Browse", browse)),
              "HTTP/1.0 400\r\n\r\n\r\n" +
                  platform::WideToMultiByte(1252, u"Dieser Server unterstützt keine Suche oder Bearbeitung im Wörterbuch"));
}

TEST_F(TranslationHandlingTest, BrowseWritesItsLogLine)
{
    class Reply : public BrowseReplyBuilder {
        void BuildBrowseReply(HTTPConnectionThread& connection, platform::Socket* socket, const std::u16string&) override
        {
            // A builder has to send the reply and close the socket itself. The fixed word lets the
            // test see that this builder was used.
            connection.SendUtf8Reply(u"entries", true);
            CloseClientSocket(socket);
        }
    };
    SetBrowseReplyBuilder(std::make_shared<Reply>());
    Set("AlwaysLogRequests", 1);
    const std::string answer = Exchange(Post("Browse", "<t:TicketValue>c:Name]secret</t:TicketValue><t:sourceLang>en"
                                                       "</t:sourceLang><t:targetLang>fr</t:targetLang>"));
    EXPECT_NE(answer.find("entries"), std::string::npos);
    // The log lands in the temporary folder because the fixture points TMPDIR there.
    const std::string log = testing_support::TemporaryRegistry::ReadFile(registry_.Folder() + "/BrowsingLog.txt");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the line begins with the language pair.
    EXPECT_EQ(log.rfind("en\tfr\t", 0), 0u) << log;
    // The name up to the bracket stays readable in the log, and the part behind it is replaced by
    // a mask that begins with "#".
    EXPECT_NE(log.find("c:Name]#"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

// An account source with one account whose records the test sets.
class FakeAccounts : public AccountRecords {
public:
    // The account number is ignored, so a test sets the records once and may use any number except
    // 0, for which no records are asked.
    SoapAccountInfo GetSoapAccountInfo(std::int32_t) override { return info; }
    // Reports success whatever the counts are. The refusal for 11 used out of 10 is therefore
    // decided by the caller, who compares the two numbers.
    bool RequestSoapAccountTranslation(std::int32_t, std::int32_t, std::int64_t& usedOut,
                                       std::int64_t& allowedOut) override
    {
        usedOut = used;
        allowedOut = allowed;
        return true;
    }
    SoapAccountInfo info;
    std::int64_t used = 0;
    std::int64_t allowed = 10;
};

TEST_F(TranslationHandlingTest, AccountAllowance)
{
    auto accounts = std::make_shared<FakeAccounts>();
    SetAccountRecords(accounts);
    // Folds verdict and message into one string, "ok" or the refusal, so each rule can be tested
    // in one line. The defaults describe a plain text request without an account.
    auto check = [](std::u16string source, std::u16string target, std::int32_t length, int account = 0,
                    bool early = false, std::string format = "text", bool command = false) {
        text::TranslationRequest request;
        request.sourceLang = std::move(source);
        request.targetLang = std::move(target);
        request.accountId = account;
        request.documentFormat = std::move(format);
        std::u16string message;
        bool allowed = CheckAccountAllowance(request, command, length, early, message);
        return allowed ? std::string("ok") : Utf8(message);
    };

    // Without authentication only "MxRS" limits, and only when set.
    EXPECT_EQ(check(u"en", u"fr", 1000000), "ok");
    Set("MxRS", 100);
    EXPECT_EQ(check(u"en", u"fr", 101),
              "Source length of 101 is not allowed by server (maximum source = 100 for requested language pair)");
    // A length of 1 is far below the limit of 100, so the refusal can only come from the frozen
    // state.
    Set("RD", 1);
    EXPECT_EQ(check(u"en", u"fr", 1), "Account has been frozen");
    EXPECT_EQ(check(u"en", u"fr", 1, 0, false, "text", true), "ok");
    Set("RD", 0);

    // "MxRS" is still 100 here, yet lengths up to 250000 pass below. Once authentication is
    // required, the limit depends on the language pair instead.
    Set("AuthenticationRequired", 1);
    struct Limit {
        const char16_t* source;
        const char16_t* target;
        std::int32_t allowed;
    };
    // The limits are inclusive: Arabic to French passes with 12500 characters and is refused with
    // 12501. Arabic as the source is held to half of what Arabic as the target allows.
    for (const Limit& l : {Limit{u"ar", u"fr", 12500}, Limit{u"en", u"ar", 25000}, Limit{u"de", u"fr", 125000},
                           Limit{u"en", u"de", 250000}}) {
        EXPECT_EQ(check(l.source, l.target, l.allowed), "ok") << l.allowed;
        EXPECT_EQ(check(l.source, l.target, l.allowed + 1),
                  "Source length of " + std::to_string(l.allowed + 1) +
                      " is not allowed by server (maximum source = " + std::to_string(l.allowed) +
                      " for requested language pair)");
    }
    // Documents are checked later with their exact length.
    EXPECT_EQ(check(u"de", u"fr", 200000, 0, true, "html"), "ok");

    // Pairs are written as source and target codes run together, so "enfr" allows English to
    // French but not the way back.
    accounts->info.allowedPairs = u"enfr,ende";
    EXPECT_EQ(check(u"en", u"fr", 5, 17), "ok");
    EXPECT_EQ(check(u"fr", u"en", 5, 17), "Requested language pair is not available for this account");
    // Clearing the records between the checks leaves one rule at work at a time, so each message
    // can be traced to its rule.
    accounts->info = {};
    accounts->info.excludedPairs = u"enja";
    EXPECT_EQ(check(u"en", u"ja", 5, 17), "Requested language pair is not available for this account");
    accounts->info = {};
    accounts->info.expiryDate = "7/4/2012";
    EXPECT_EQ(check(u"en", u"fr", 5, 17), "Account has expired (on 7/4/2012)");
    accounts->info = {};
    accounts->used = 11;
    EXPECT_EQ(check(u"en", u"fr", 5, 17), "This account has no more available requests (used = 11, allowed = 10)");
    accounts->used = 0;
    accounts->info.maximumRequestSize = 4;
    EXPECT_EQ(check(u"en", u"fr", 5, 17),
              "Source length of 5 is not allowed by server (maximum source = 4 for requested language pair)");
    // The size limit of 4 is left in place on purpose of the comparison: a length of 5 breaks both
    // rules, and the frozen state is the one reported.
    accounts->info.frozen = true;
    EXPECT_EQ(check(u"en", u"fr", 5, 17), "Account has been frozen");
    // No account: no records asked.
    EXPECT_EQ(check(u"en", u"fr", 5, 0), "ok");
}

TEST(TranslationHelpers, GooglePairsByteOrderMarkAndQueryMasking)
{
    EXPECT_TRUE(IsGoogleLanguagePair(u"en", u"sq"));
    EXPECT_TRUE(IsGoogleLanguagePair(u"af", u"en"));
    EXPECT_FALSE(IsGoogleLanguagePair(u"en", u"fr"));

    // Only one mark is removed per call, so the second stays as part of the text.
    std::u16string text = u"\uFEFF\uFEFFabc";
    StripByteOrderMark(text);
    EXPECT_EQ(text, u"\uFEFFabc");
    std::u16string empty;
    StripByteOrderMark(empty);
    EXPECT_EQ(empty, u"");

    // Two parameter names carry tickets here, and both must be masked. The last check also makes
    // sure that masking stops at the next "&" and leaves "x=1" intact.
    const std::u16string masked = MaskTicketsInQuery(u"?src=en&TKT=c:Me]secret&x=1&ServiceTicket=A:y@z.q");
    EXPECT_EQ(masked.find(u"secret"), std::u16string::npos);
    EXPECT_EQ(masked.find(u"y@z.q"), std::u16string::npos);
    EXPECT_NE(masked.find(u"TKT=" + MaskTicket(u"c:Me]secret") + u"&x=1"), std::u16string::npos);
}

}  // namespace
}  // namespace server
