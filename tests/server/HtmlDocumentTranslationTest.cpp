// Tests of the HTML document translation: options for the engine, no engine for the pair, the error element,
// a refused account; and an HTML request over the real router with the document copy kept.
#include "foundation/RegistryPrefs.h"
#include "platform/CodePages.h"
#include "server/AccountAllowance.h"
#include "server/DocumentTranslation.h"
#include "server/HtmlDocumentTranslation.h"
#include "server/LinkServerAddress.h"
#include "server/ServerSettings.h"
#include "server/ServerSetUp.h"
#include "server/TranslationBackEnd.h"
#include "server/TranslationRouteHandlers.h"
#include "text/XMLEscaping.h"
#include "tests/support/TemporaryRegistry.h"

#include "AnswerBytes.h"
#include "Exchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace server {
namespace {

std::string Utf8(std::u16string_view text) { return platform::WideToMultiByte(platform::CP_UTF8, text); }

// Engines for en>fr only.
class PairsBackEnd : public TranslationBackEnd {
public:
    bool HasEngineForPair(const text::TranslationRequest& request) override
    {
        return request.sourceLang == u"en" && request.targetLang == u"fr";
    }
};

// An engine that writes each sentence in capitals (with an error text when asked) and records its request.
struct CapitalsEngine {
    int calls = 0;
    std::u16string optionsText;
    std::u16string invert;
    std::u16string errors;

    // The returned function keeps a pointer to this object, so the engine must outlive every place
    // where the function is installed.
    DocumentEngineCall Function()
    {
        return [this](RequestContext& request, platform::Socket, const std::u16string& text, std::u16string& out) {
            ++calls;
            // Copied during the call, because over the router the request belongs to the
            // connection thread and is gone when the test looks.
            optionsText = request.optionsText;
            invert = request.GetOptionOrDefault(u"Invert", u"");
            out.clear();
            for (const text::SentenceItem& item : request.sentenceItems) {
                std::u16string sentence = text.substr(static_cast<std::size_t>(item.start),
                                                      static_cast<std::size_t>(item.length));
                for (char16_t& c : sentence) {
                    // Only a to z change, so a tag that reached the engine would come back in
                    // capitals and show up in the comparison.
                    if (c >= u'a' && c <= u'z') {
                        c = static_cast<char16_t>(c - u'a' + u'A');
                    }
                }
                out += u"<Sentence><Translation>" + text::EscapeXML(sentence) + u"</Translation>";
                if (!errors.empty()) {
                    // Goes in unescaped, unlike the sentence above, so a test must set errors as
                    // text that is already valid XML.
                    out += u"<Errors>" + errors + u"</Errors>";
                }
                out += u"</Sentence>\n";
            }
            return true;
        };
    }
};

class HtmlDocumentTranslationTest : public ::testing::Test {
protected:
    HtmlDocumentTranslationTest()
    {
        // The registry member exists before the constructor's body runs, so settings read after
        // this reset come from the temporary registry.
        ResetServerSettingsForTesting();
        ResetLinkServerAddressForTesting();
        SetTranslationBackEnd(std::make_shared<PairsBackEnd>());
    }
    ~HtmlDocumentTranslationTest() override
    {
        SetTranslationBackEnd(nullptr);
        ResetServerSettingsForTesting();
        ResetLinkServerAddressForTesting();
    }

    RequestContext Request(std::u16string target, std::u16string page)
    {
        RequestContext request;
        request.sourceLang = u"en";
        request.targetLang = std::move(target);
        request.documentFormat = "html";
        // With 0 the translated page gets no added charset element, so the tests can compare it
        // with the bare page. The request over the router leaves the option unset and does get
        // one.
        request.SetOption(u"SetCharSetForWebPageToUTF8", u"0", true);
        request.sourceText = std::move(page);
        return request;
    }

    testing_support::TemporaryRegistry registry_;
    foundation::Registry key_{foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath};
    CapitalsEngine engine_;
};

TEST_F(HtmlDocumentTranslationTest, TranslatesWithCorrespondenceAndTurnsVisualHebrew)
{
    struct Case {
        std::string charset;
        std::u16string_view invert;
    };
    // Plain iso-8859-8 and "visual" mean Hebrew stored in display order, and for these the engine
    // is asked to invert. The "-i" form means logical order and needs no such option, like UTF-8.
    const Case cases[] = {{"iso-8859-8", u"1"}, {"visual", u"1"}, {"iso-8859-8-i", u""}, {"utf-8", u""}};
    for (const Case& c : cases) {
        RequestContext request = Request(u"fr", u"<html><body><p>Hello <b>big</b> world.</p></body></html>");
        request.charsetName = c.charset;
        // Old contents show that the call replaces both strings and does not append to them.
        std::u16string result = u"old";
        std::u16string errors = u"old";
        TranslateHtmlDocument(request, nullptr, result, errors, {}, engine_.Function());
        // The tags return in small letters around the capitals, so the engine was given the
        // sentence without its markup.
        EXPECT_EQ(result, u"<html><body><p>HELLO <b>BIG</b> WORLD.</p></body></html>") << c.charset;
        EXPECT_EQ(errors, u"") << c.charset;
        EXPECT_EQ(engine_.invert, c.invert) << c.charset;
        // The options text the engine reads says so too.
        EXPECT_EQ(engine_.optionsText.find(u"Invert") != std::u16string::npos, !c.invert.empty()) << c.charset;
        EXPECT_NE(engine_.optionsText.find(u"<t:Option Name=\"CorrespondingWord\">1</t:Option>"),
                  std::u16string::npos)
            << Utf8(engine_.optionsText);
    }
}

TEST_F(HtmlDocumentTranslationTest, APairWithoutAnEngineGivesNothing)
{
    RequestContext request = Request(u"de", u"<html><body><p>Hello.</p></body></html>");
    std::u16string result = u"old";
    std::u16string errors = u"old";
    TranslateHtmlDocument(request, nullptr, result, errors, {}, engine_.Function());
    EXPECT_EQ(result, u"");
    EXPECT_EQ(errors, u"");
    // The back end is asked about the pair before any engine work starts.
    EXPECT_EQ(engine_.calls, 0);
}

TEST_F(HtmlDocumentTranslationTest, ErrorsBecomeOneElement)
{
    RequestContext request = Request(u"fr", u"<html><body><p>One.</p><p>Two.</p></body></html>");
    engine_.errors = u"word &amp; more";
    std::u16string result;
    std::u16string errors;
    TranslateHtmlDocument(request, nullptr, result, errors, {}, engine_.Function());
    EXPECT_EQ(result, u"<html><body><p>ONE.</p><p>TWO.</p></body></html>");
    // Each of the two sentences reports the error, so the text appears twice, in order, inside a
    // single HTMLErrors element. It was escaped already and is not escaped again.
    EXPECT_EQ(errors, u"<HTMLErrors><Errors>word &amp; more</Errors>\n<Errors>word &amp; more</Errors>\n"
                      u"</HTMLErrors>\n");
    // Without errors there is no element at all, so callers can test for an empty string.
    EXPECT_EQ(HtmlErrorsElement({}), u"");
}

TEST_F(HtmlDocumentTranslationTest, ARefusedAccountGetsTheDocumentBackWithTheRefusal)
{
    key_.SetDword("RD", 1);
    // The fixture's reset ran before this value was written, so the settings must be read again.
    ResetServerSettingsForTesting();
    RequestContext request = Request(u"fr", u"<html><body><p>Fish &amp; chips.</p></body></html>");
    std::u16string result;
    std::u16string errors;
    TranslateHtmlDocument(request, nullptr, result, errors, {}, engine_.Function());
    EXPECT_EQ(engine_.calls, 0);
    // The page comes back untouched, with its entity still escaped, and the refusal travels in the
    // errors.
    EXPECT_EQ(result, u"<html><body><p>Fish &amp; chips.</p></body></html>");
    std::u16string refusal;
    // Asks the account check directly for its wording, so the test does not depend on the exact
    // text.
    ASSERT_FALSE(CheckAccountAllowance(request, false, 13, false, refusal));
    EXPECT_EQ(errors, u"<HTMLErrors><Errors>" + text::EscapeXML(refusal) + u"</Errors>\n</HTMLErrors>\n");
}

TEST_F(HtmlDocumentTranslationTest, ExtractsTheTextAReaderSees)
{
    RequestContext request = Request(u"fr", u"");
    // The title is left out, and the bar with the spaces around it shrinks to one space.
    EXPECT_EQ(ExtractHtmlText(request, u"<html><head><title>T</title></head><p>Two | words</p></html>", 100),
              u"Two words");
}

// ---- Over the real router ----

std::string Post(const std::string& charset, const std::string& body)
{
    // Content-Length counts bytes, which is what size() gives for the narrow body; a wrong length
    // would cut the request or leave the server waiting.
    return "POST /Translation HTTP/1.0\r\nContent-Type: text/xml; charset=\"" + charset +
           "\"\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Body(std::string_view target, std::string_view page)
{
    // The page goes in as raw markup without escaping, whereas the answer carries the translated
    // page escaped.
    return "<SOAP:Envelope><SOAP:Body><t:Translate><t:TicketValue></t:TicketValue><t:sourceLang>en</t:sourceLang>"
           "<t:targetLang>" + std::string(target) + "</t:targetLang><t:Options></t:Options><t:sourceText>" +
           std::string(page) + "</t:sourceText></t:Translate></SOAP:Body></SOAP:Envelope>";
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the byte order mark and line ends as written. A missing file gives an
    // empty string, which then fails the comparison.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class HtmlRequestTest : public HtmlDocumentTranslationTest {
protected:
    HtmlRequestTest()
    {
        ::setenv("TMPDIR", registry_.Folder().c_str(), 1);
        ResetServerSetUpForTesting();
        InstallRouteHandlers(std::make_shared<TranslationRouteHandlers>());
        InstallMarkupDocumentTranslator(engine_.Function());
    }
    ~HtmlRequestTest() override
    {
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        // Taken out here, while engine_ still exists: members of the base fixture are destroyed
        // only after this destructor has run.
        SetDocumentTranslator(nullptr);
        ::unsetenv("TMPDIR");
        ResetServerSetUpForTesting();
    }
};

TEST_F(HtmlRequestTest, AnswersTheTranslatedPageAndKeepsACopy)
{
    key_.SetDword("AlwaysLogRequests", 1);
    key_.SetDword("LogLastOutput", 1);
    ResetServerSettingsForTesting();
    const std::string page = "<html><body><p align=left>Hello <b>big</b> world.</p></body></html>";
    // Only the Content-Type header names the charset, yet the engine is asked to invert below, so
    // the header's charset reaches the document translation.
    const std::string answer = testing::Exchange(Post("iso-8859-8", Body("fr", page)));
    EXPECT_EQ(answer, testing::kAnswerHttpHead + testing::kAnswerOpening +
                          "&lt;html&gt;&lt;head&gt;&lt;meta content=\"text/html; charset=UTF-8\" "
                          "http-equiv=\"Content-Type\"&gt;&lt;/head&gt;&lt;body&gt;&lt;p align=left&gt;HELLO &lt;b&gt;BIG&lt;/b&gt; "
                          "WORLD.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</return>"
                          "\r\n</TranslateResponse>\r\n</SOAP:Body>\r\n</SOAP:Envelope>\r\n");
    EXPECT_EQ(engine_.invert, u"1");
    // Exchange waits for the connection threads to end, for up to about five seconds, so the copy
    // can be read now. It holds the page unescaped, after a UTF-8 byte order mark.
    EXPECT_EQ(ReadFile(std::filesystem::path(registry_.Folder()) / "CurrentHTML.html"),
              "\xEF\xBB\xBF<html><head><meta content=\"text/html; charset=UTF-8\" http-equiv=\"Content-Type\">"
              "</head><body><p align=left>HELLO <b>BIG</b> WORLD.</p></body></html>");
}

TEST_F(HtmlRequestTest, APairWithoutAnEngineIsRefusedBeforeTheDocument)
{
    const std::string answer = testing::Exchange(Post("utf-8", Body("de", "<html><body>Hi.</body></html>")));
    // The refusal names both languages in words, not by their codes.
    EXPECT_NE(answer.find("<W>requested language pair is not supported by this server (English to German)</W>"),
              std::string::npos)
        << answer;
    EXPECT_EQ(engine_.calls, 0);
}

}  // namespace
}  // namespace server
