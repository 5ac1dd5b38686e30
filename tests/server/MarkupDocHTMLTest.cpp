// Tests of HTML documents: tag classes, and whole pages translated by a fake engine byte for byte (links,
// base reference, charset declaration, text direction).
#include "MarkupDocFixtures.h"
#include "foundation/RegistryPrefs.h"
#include "server/LinkServerAddress.h"
#include "server/MarkupDocHTML.h"
#include "server/ServerSettings.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace server {
namespace {

using namespace server::testing;

// Checks the HTML document class on two levels: the class given to single tags, and whole pages
// rebuilt after a fake translation. For a page, the options go into the request, the document is
// made from it, the fake engine receives the extracted text, and the rebuilt page is compared with
// an expected string. The engine only changes letters to capitals, so other differences from the
// source page come from the document code. The page tests share a fixture that sets the server's
// URL, because rewritten links begin with it.
std::string Utf8(std::u16string_view text)
{
    std::string bytes;
    for (char16_t c : text) {
        // Units from 0x80 up become one '?' each, so the result has as many bytes as the input has
        // UTF-16 units, and a place in a failure message is the same place in the page. The test
        // pages are plain ASCII and pass through unchanged.
        bytes += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return bytes;
}

// Adds no behaviour: the using-declarations take over the constructors and make MakeTagNode
// callable from a test, so what runs is the code of MarkupDoc_HTML itself.
class HtmlDoc : public MarkupDoc_HTML {
public:
    using MarkupDoc_HTML::MarkupDoc_HTML;
    using MarkupDoc_HTML::MakeTagNode;
};

// Calls MakeTagNode directly, without parsing a page, so a failure here points to the tag tables
// or the lowering of names and not to the parser.
TEST(MarkupDocHTML, ClassifiesTagsInAnyCase)
{
    RequestContext request = MakeDocumentRequest();
    HtmlDoc doc(request, nullptr, {});
    struct Case {
        std::u16string_view name;
        bool end;
        std::u16string_view lowered;
        bool breaks, anchor, raw;
    };
    // Names must match as a whole: "abbr" begins with "a" but is no anchor, and "b" has no class
    // at all. The mixed-case names show that the lookup uses the lowered name, which is also the
    // one the node keeps.
    const Case cases[] = {
        {u"P", false, u"p", true, false, false},
        {u"p", true, u"p", true, false, false},  // end nodes are classified like start nodes
        {u"BlockQuote", false, u"blockquote", true, false, false},
        {u"OPTION", true, u"option", true, false, false},
        {u"A", false, u"a", false, true, false},
        {u"NoTranslate", false, u"notranslate", false, false, true},
        {u"NOTRANSLATE", false, u"notranslate", false, false, true},
        {u"Script", false, u"script", false, false, true},
        {u"head", false, u"head", false, false, true},
        {u"b", false, u"b", false, false, false},
        {u"abbr", false, u"abbr", false, false, false},
    };
    for (const Case& c : cases) {
        // A position other than 0 shows that the argument reaches the node; a default of 0 would
        // fail the check below.
        const MarkupNode node = doc.MakeTagNode(7, std::u16string(c.name), c.end);
        EXPECT_EQ(node.name, c.lowered) << Utf8(c.name);
        EXPECT_EQ(node.end, c.end) << Utf8(c.name);
        EXPECT_EQ(node.position, 7u) << Utf8(c.name);
        EXPECT_EQ(node.breaksSentence, c.breaks) << Utf8(c.name);
        EXPECT_EQ(node.anchor, c.anchor) << Utf8(c.name);
        EXPECT_EQ(node.rawContent, c.raw) << Utf8(c.name);
    }
}

// The fake engine writes each sentence in capitals, so every tag keeps its place in the translation.
FakeSentence Capitals(std::u16string_view source)
{
    std::u16string upper(source);
    for (char16_t& c : upper) {
        // Only a to z change, and the length stays the same: 'h' is 0x68, less 0x61 plus 0x41
        // gives 0x48, 'H'. Digits, punctuation and blanks come back as they were.
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    // With no error text the fake response has no Errors element, which the page test relies on
    // when it expects the document to report none.
    return {upper, {}, {}};
}

class MarkupDocHTMLPages : public ::testing::Test {
protected:
    MarkupDocHTMLPages()
    {
        // The URL is written before the two resets, so that settings read after them find this
        // value and not one from an earlier test. Every proxy address expected below starts with
        // it.
        key_.SetString("Server URL", std::string("http://mt.example/"));
        ResetServerSettingsForTesting();
        ResetLinkServerAddressForTesting();
    }
    ~MarkupDocHTMLPages() override
    {
        // Runs while the members still exist, since they are destroyed after this body. Without
        // the resets a later test could go on with this fixture's URL.
        ResetServerSettingsForTesting();
        ResetLinkServerAddressForTesting();
    }

    testing_support::TemporaryRegistry registry_;
    // Must stay declared after registry_: members are constructed in order of declaration, so the
    // key is opened once the temporary registry exists, and is closed before it goes.
    foundation::Registry key_{foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath};
};

// Has one link of each kind that is treated differently: double-quoted, single-quoted and unquoted
// values, a path inside a script call, a mail address, a link in a no-rewriting section, a frame,
// a map area and script variables. Two cases use it, with and without rewriting, so their expected
// texts can be compared directly.
constexpr std::u16string_view kWebPage =
    u"<html><head><link href=\"style.css\" rel=stylesheet></head><body>\n"
    u"<p><a href=\"next.html\">Next</a> <a href='../up.html'>Up</a> <a href=/root.html target=_top>Root</a></p>\n"
    u"<p><a href=\"javascript:CNN_openPopup('/video/v.html','v')\">Video</a> "
    u"<a href=\"mailto:ann@site.example\">Mail</a></p>\n"
    u"<NoTranslatingLinks><p><a href=\"keep.html\">Keep</a></p></NoTranslatingLinks>\n"
    u"<iframe src=\"frame.html\"></iframe><map><area href=\"map.html\" alt=m></map>\n"
    u"<script>document.adPopupFile = '/ads/pop.html';lck='abc';</script>\n"
    u"</body></html>";

// A proxy address is this text with the value of "uXrl=" replaced, so src and trg carry over to
// the linked page.
constexpr std::u16string_view kPageRequest = u"?src=en&trg=fr&uXrl=http%3a%2f%2fsite.example%2fdir%2fpage.html";

TEST_F(MarkupDocHTMLPages, TranslatesPagesByteForByte)
{
    struct Case {
        const char* what;
        std::u16string_view source, target;
        std::vector<std::pair<std::u16string_view, std::u16string_view>> options;
        std::u16string_view pageRequest;
        std::u16string_view page;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {"a document of a translation request: links as they are, head and raw content untranslated, UTF-8 declared",
         u"en", u"fr", {}, u"",
         u"<html><head><meta charset=\"iso-8859-1\"><title>Hello page</title>"
         u"<link href=\"style.css\" rel=stylesheet></head>\n"
         u"<body><P>Hello <b>big</b> world.</P><a href=\"next.html\">Next page</a>"
         u"<NoTranslate>Keep this.</notranslate><script>var s = \"<a>\";</script></body></html>",
         u"<html><head><meta content=\"text/html; charset=UTF-8\" http-equiv=\"Content-Type\">"
         u"\n<meta charset=\"UTF-8\"><title>Hello page</title><link href=\"style.css\" rel=stylesheet></head>"
         u"<body><p>HELLO <b>BIG</b> WORLD.</p><a href=\"next.html\">NEXT PAGE</a><notranslate>"
         u"Keep this.</notranslate><script>var s = \"<a>\";</script></body></html>"},
        {"a web page with link rewriting",
         u"en", u"fr",
         {{u"ModifyWebPageLinks", u"1"}, {u"BaseRefForWebPage", u"http://site.example/dir/page.html"},
          {u"SetCharSetForWebPageToUTF8", u"0"}},
         kPageRequest, kWebPage,
         u"<html><head><base href=\"http://site.example/dir/page.html\">"
         u"\n<link href=\"http://site.example/dir/style.css\" rel=stylesheet></head><body><p>"
         u"<a href=\"http://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2fdir%2fnext%2ehtml\">"
         u"NEXT</a> <a href='http://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2fup%2ehtml'>"
         u"UP</a>"
         u" <a href=http://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2froot%2ehtml target=_top>"
         u"ROOT</a></p><p><a href=\"javascript:CNN_openPopup('http://site.example/video/v.html','v')\">"
         u" VIDEO</a> <a href=\"mailto:ann@site.example\">MAIL</a></p><notranslatinglinks><p>"
         u"<a href=\"keep.html\"> KEEP</a></p></notranslatinglinks>"
         u"<iframe src=\"http://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2fdir%2fframe%2ehtml\">"
         u"</iframe><map>"
         u"<area href=\"http://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2fdir%2fmap%2ehtml\" alt=m>"
         u"</map><script>document.adPopupFile = '';lck='';</script></body></html>"},
        {"a web page without link rewriting",
         u"en", u"fr",
         {{u"BaseRefForWebPage", u"http://site.example/dir/page.html"}, {u"SetCharSetForWebPageToUTF8", u"0"}},
         kPageRequest, kWebPage,
         u"<html><head><base href=\"http://site.example/dir/page.html\">"
         u"\n<link href=\"http://site.example/dir/style.css\" rel=stylesheet></head><body><p>"
         u"<a href=\"next.html\">NEXT</a> <a href='../up.html'>UP</a> <a href=/root.html target=_top>ROOT</a>"
         u"</p><p><a href=\"javascript:CNN_openPopup('/video/v.html','v')\"> VIDEO</a>"
         u" <a href=\"mailto:ann@site.example\">MAIL</a></p><notranslatinglinks><p><a href=\"keep.html\">"
         u" KEEP</a></p></notranslatinglinks><iframe src=\"http://site.example/dir/frame.html\"></iframe><map>"
         u"<area href=\"http://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2fdir%2fmap%2ehtml\" alt=m>"
         u"</map><script>document.adPopupFile = '/ads/pop.html';lck='abc';</script></body></html>"},
        {"https for the server's address",
         u"en", u"fr",
         {{u"ModifyWebPageLinks", u"1"}, {u"UseHTTPS", u"1"}, {u"SetCharSetForWebPageToUTF8", u"0"}},
         kPageRequest,
         u"<html><head><base href=\"http://site.example/Dir/\"></head><body><a href=\"x.html\">X</a> "
         u"<iframe src=\"f.html\"></iframe></body></html>",
         u"<html><head><base href=\"http://site.example/Dir/\"></head><body>"
         u"<a href=\"https://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2fDir%2fx%2ehtml\">"
         u"X</a>"
         u" <iframe src=\"https://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2fDir%2ff%2ehtml\">"
         u"</iframe></body></html>"},
        {"a page request without a page address: links only made absolute",
         u"en", u"fr",
         {{u"ModifyWebPageLinks", u"1"}, {u"SetCharSetForWebPageToUTF8", u"0"}},
         u"?src=en&trg=fr",
         u"<html><head><base href=\"http://site.example/dir/\"></head><body><a href=\"x.html\">X</a> "
         u"<area href=\"m.html\"></body></html>",
         u"<html><head><base href=\"http://site.example/dir/\"></head><body>"
         u"<a href=\"http://site.example/dir/x.html\">X</a> <area href=\"http://site.example/dir/m.html\">"
         u"</body></html>"},
        {"right to left: the page turns", u"en", u"ar", {{u"SetCharSetForWebPageToUTF8", u"0"}}, u"",
         u"<html><body><p align=left>Hello.</p><div dir=ltr>World.</div></body></html>",
         u"<html dir=rtl><body><p align=right>HELLO.</p><div dir=rtl>WORLD.</div></body></html>"},
        {"left to right from a right-to-left page", u"he", u"en", {{u"SetCharSetForWebPageToUTF8", u"0"}}, u"",
         u"<html dir=rtl><body><p align=right>Shalom.</p></body></html>",
         // the html tag's own direction is turned, and the target's is written in front of it as well
         u"<html dir=ltr  dir=ltr><body><p align=left>SHALOM.</p></body></html>"},
    };
    for (const Case& c : cases) {
        RequestContext request = MakeDocumentRequest(std::u16string(c.source), std::u16string(c.target));
        for (const auto& [name, value] : c.options) {
            // Options are set before the document is constructed from the request, so they are in
            // place whenever it reads them.
            request.SetOption(name, value, true);
        }
        // The function handed to the document keeps a pointer to this object, so the engine must
        // outlive the document and must not be moved. Declaring it first ensures that it is
        // destroyed last.
        FakeTranslator engine(Capitals);
        HtmlDoc doc(request, nullptr, std::u16string(c.pageRequest));
        doc.SetTranslator(engine.Function());
        // The fake engine ignores the socket, so no connection is needed. This call has to come
        // before BuildDocument, which puts the translations back between the tags.
        doc.ServerTranslator(std::u16string(c.page), platform::INVALID_SOCKET);
        const std::u16string built = doc.BuildDocument();
        EXPECT_EQ(Utf8(built), Utf8(c.expected)) << c.what;
        EXPECT_TRUE(doc.Errors().empty()) << c.what;
        // Raw content and the head never reach the engine.
        EXPECT_EQ(engine.text.find(u"Keep this"), std::u16string::npos) << c.what;
        // The engine records the source text before changing it to capitals, so the search uses
        // the page's own spelling. Only the first page contains the two phrases.
        EXPECT_EQ(engine.text.find(u"Hello page"), std::u16string::npos) << c.what;
    }
}

}  // namespace
}  // namespace server
