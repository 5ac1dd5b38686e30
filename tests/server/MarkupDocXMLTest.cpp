// Tests of XML documents: the parser fed in pieces, element lists from options and comments, rebuilding.
#include "MarkupDocFixtures.h"
#include "MarkupNodeDescription.h"
#include "server/MarkupDocXML.h"
#include "server/XmlMarkupParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace server {
namespace {

using namespace server::testing;

// "code" holds untranslated content, as an entry of the do-not-translate list would make it.
MarkupNode ClassifyXmlTestTag(std::uint32_t position, const std::u16string& name, bool end)
{
    // The name is compared as a whole, and for XML it includes the attributes, so a start tag such
    // as <code class="x"> would count as ordinary here.
    MarkupNode node(position, name, end, true, false, name == u"code");
    node.tagForm = false;
    return node;
}

struct ParseResult {
    std::u16string plain;
    std::string nodes;
    std::vector<std::u16string> comments;
};

ParseResult ParseXmlPieces(const std::vector<std::u16string_view>& pieces)
{
    std::vector<MarkupNode> nodes;
    // The parser appends to result.plain directly, and the comment callback to result.comments.
    // Only the nodes need a separate list, which is turned into text at the end.
    ParseResult result;
    // Each comment arrives as a view and is copied into a string at once, so the list does not
    // depend on how long the characters behind the view last.
    XmlMarkupParser parser(nodes, result.plain, ClassifyXmlTestTag,
                           [&result](std::u16string_view comment) { result.comments.emplace_back(comment); });
    for (std::u16string_view piece : pieces) {
        parser.Feed(piece);
    }
    parser.Finish();
    result.nodes = DescribeNodes(nodes);
    return result;
}

struct ParseCase {
    std::u16string input;
    std::u16string plain;
    std::string nodes;
};

// In the first "code" case "p &lt; q" becomes a node of its own, undecoded, and "s" is carried by
// the end node. The "r" inside <i> is ordinary text again, so the plain text is "rt". Only the
// upper-case "<![CDATA[" is a mark by itself; in lower case the node is a "<!" with "[cdata[x]]"
// as content. A construct cut off by the end of the input lacks the ">" in its end node, so
// rebuilding adds none.
const ParseCase kParseCases[] = {
    // The node name is the whole tag text; text is decoded.
    {u"<a>x</a>", u"x", "a@0 /a@1"},
    {u"<a href=\"1\">x &amp; y</a >", u"x & y", "a href=\"1\"@0 /a @5"},
    {u"a<b>c</b>d", u"acd", "b@1 /b@2"},
    // Untranslated content stays as written, each run in its place.
    {u"<code>p &lt; q<i>r</i>s</code>t", u"rt", "code@0! [p &lt; q]@0! i@0 /i@1 /code{s}@1!"},
    {u"<code>a<br/>b</code>", u"", "code@0! [a]@0! br/@0 /code{b}@0!"},
    {u"<code>tail", u"", "code@0! [tail]@0!"},
    // Processing instructions lose their encoding declaration.
    {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", u"", "<?[xml version=\"1.0\" ?]@0! />@0! r/@0"},
    {u"<?pi a <?b?> c?>", u"", "<?[pi a <?b?> c?]@0! />@0!"},
    // Comments, CDATA sections and declarations end at the ">" that closes every one opened inside.
    {u"<!-- a <!-- b --> c -->x", u"x", "<!--[ a <!-- b --> c --]@0! />@0!"},
    {u"<!-- 1 > 2 -->", u"", "<!--[ 1 > 2 --]@0! />@0!"},
    {u"<![CDATA[a<b>]]>b", u"b", "<![CDATA[[a<b>]]]@0! />@0!"},
    {u"<![cdata[x]]>", u"", "<![[cdata[x]]]@0! />@0!"},
    {u"<!DOCTYPE r [<!ENTITY e \"v\">]><r>x</r>", u"x", "<![DOCTYPE r [<!ENTITY e \"v\">]]@0! />@0! r@0 /r@1"},
    {u"<!-x>", u"", "<![-x]@0! />@0!"},
    // What the end of the document cuts off is kept as written, with nothing added.
    {u"x<y z", u"x", "<[y z]@1!"},
    {u"<!-- open", u"", "<!--[ open]@0! /@0!"},
    {u"<!-", u"", "<![-]@0! /@0!"},
};

TEST(XmlMarkupParserTest, SplitsMarkupFromText)
{
    for (const ParseCase& c : kParseCases) {
        const ParseResult result = ParseXmlPieces({c.input});
        EXPECT_EQ(result.plain, c.plain) << NarrowForTest(c.input);
        EXPECT_EQ(result.nodes, c.nodes) << NarrowForTest(c.input);
    }
}

TEST(XmlMarkupParserTest, GivesTheSameResultWhereverTheInputIsCut)
{
    for (const ParseCase& c : kParseCases) {
        const std::u16string_view input = c.input;
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
            // Compared with the table itself, so a failure here shows a wrong result even if the
            // uncut input happens to fail in the same way.
            const ParseResult result = ParseXmlPieces({input.substr(0, cut), input.substr(cut)});
            EXPECT_EQ(result.nodes, c.nodes) << NarrowForTest(input) << " cut at " << cut;
            EXPECT_EQ(result.plain, c.plain) << NarrowForTest(input) << " cut at " << cut;
        }
        // Single units spread each opening mark over several calls, such as "<!--" over four, so
        // the parser has to decide between "<!", "<!-" and "<!--" without looking ahead.
        std::vector<std::u16string_view> units;
        for (std::size_t i = 0; i < input.size(); ++i) {
            units.push_back(input.substr(i, 1));
        }
        EXPECT_EQ(ParseXmlPieces(units).nodes, c.nodes) << NarrowForTest(input);
    }
}

TEST(XmlMarkupParserTest, HandsOverEachCommentBeforeItsNodes)
{
    const ParseResult result = ParseXmlPieces({u"<!--one--><a/><!---->"});
    // The comment text runs up to the final ">", so the closing dashes belong to it. An empty
    // comment is therefore handed over as "--" and not left out.
    EXPECT_EQ(result.comments, (std::vector<std::u16string>{u"one--", u"--"}));
}

TEST(SplitIntoListTest, DropsTheLastCharacterOfTheLastPiece)
{
    struct Case {
        std::u16string text;
        std::u16string prefix;
        std::vector<std::u16string> names;
    };
    // The text is what follows an opening quote, so its last character is normally the closing
    // one. In "a,,b\"" the second piece starts at 2 and the search at 3, which misses the comma at
    // 2 and leaves ",b". After "a," the last piece is already empty and nothing can be dropped
    // from it.
    const Case cases[] = {
        {u"", u"", {}},
        {u"a\"", u"", {u"a"}},
        {u"a,bc\"", u"/", {u"/a", u"/bc"}},
        {u"\"", u"", {u""}},
        // The search for a separator starts one past the start of the piece, so an empty piece takes the
        // next separator with it.
        {u"a,,b\"", u"", {u"a", u",b"}},
        {u"a,", u"", {u"a", u""}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> list;
        SplitIntoList(list, c.text, c.prefix, u',');
        EXPECT_EQ(list, c.names) << NarrowForTest(c.text);
    }
}

// Case is ignored but a prefix is no match in either direction. Since XML names hold the whole tag
// text, a listed name does not cover the same element written with attributes.
TEST(ContainsNoCaseTest, NeedsTheSameLength)
{
    const std::vector<std::u16string> list = {u"Code", u"/code"};
    EXPECT_TRUE(ContainsNoCase(list, u"CODE"));
    EXPECT_TRUE(ContainsNoCase(list, u"/Code"));
    EXPECT_FALSE(ContainsNoCase(list, u"cod"));
    EXPECT_FALSE(ContainsNoCase(list, u"code class=\"x\""));
}

// ---- Documents ----

class TestXmlDoc : public MarkupDoc_XML {
public:
    using MarkupDoc_XML::EncodeText;
    using MarkupDoc_XML::MarkupDoc_XML;
};

RequestContext XmlRequest()
{
    RequestContext request = MakeDocumentRequest();
    request.documentFormat = "xml";
    return request;
}

// Only a to z change, so lengths and positions stay the same and upper case in the output marks
// exactly the text that went through the translator.
FakeSentence Upper(std::u16string_view source)
{
    std::u16string upper(source);
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return {upper, {}, {}};
}

// Runs the complete path for an XML document. The request is copied, so a test can prepare one and
// use it for several documents.
std::u16string TranslateXml(const std::u16string& document, FakeTranslator& translator,
                            RequestContext request = XmlRequest())
{
    TestXmlDoc doc(request, nullptr);
    doc.SetTranslator(translator.Function());
    doc.ServerTranslator(document, platform::INVALID_SOCKET);
    return doc.BuildDocument();
}

TEST(MarkupDocXMLTest, RebuildsDocumentsByteForByte)
{
    // The declaration has no encoding, because that would be removed and the output would differ.
    // "&unknown;" stands inside <code>, whose own text is kept as written. The last two documents
    // end inside a tag and inside a comment, and nothing may be added to close them.
    const std::u16string documents[] = {
        u"<?xml version=\"1.0\"?>\n<!DOCTYPE note [ <!ENTITY w \"world\"> ]>\n<note id=\"1\"><!-- a comment -->"
        u"<to>Tove &amp; Jani</to><body>Hello <b>big</b> world.<br/>Next &lt;line&gt; \u00e9t\u00e9</body>"
        u"<![CDATA[ <raw> & ]]></note>\n",
        u"<r><code>a &lt; b &unknown; <i>c</i> d</code></r>",
        u"plain text only &amp; more",
        u"<r>cut <x y",
        u"<r><!-- never closed",
    };
    RequestContext request = XmlRequest();
    request.SetOption(u"XML_DoNotTranslateTags", u"code", true);
    for (const std::u16string& document : documents) {
        FakeTranslator translator{[](std::u16string_view source) { return FakeSentence{std::u16string(source), {}, {}}; }};
        EXPECT_EQ(TranslateXml(document, translator, request), document) << NarrowForTest(document);
    }
}

TEST(MarkupDocXMLTest, ElementsOfTheDoNotTranslateOptionKeepTheirText)
{
    RequestContext request = XmlRequest();
    request.SetOption(u"XML_DoNotTranslateTags", u"code,Var", true);
    TestXmlDoc lists(request, nullptr);
    // Each name is entered a second time with "/" in front, after all the plain ones, so that end
    // tags are found by the same search. The case is kept as given.
    EXPECT_EQ(lists.DoNotTranslateNames(), (std::vector<std::u16string>{u"code", u"Var", u"/code", u"/Var"}));

    FakeTranslator translator{Upper};
    // "Var" also covers <var>, since case is ignored. The <i> inside <code> is not listed, so its
    // text is translated, and <code class="k"> does not match because its attributes are part of
    // the name.
    EXPECT_EQ(TranslateXml(u"<p>Run <code>a &lt; b<i>x</i> c</code> now <var>v</var></p><code class=\"k\">y</code>",
                           translator, request),
              u"<p>RUN <code>a &lt; b<i>X</i> c</code> NOW <var>v</var></p><code class=\"k\">Y</code>");
    // The only "a" in this document's text is the one inside <code>. Finding it in a sentence
    // would mean that protected text was sent to the translator and put back afterwards.
    for (const std::u16string& sentence : translator.sentences) {
        EXPECT_EQ(sentence.find(u'a'), std::u16string::npos) << NarrowForTest(sentence);
    }
}

TEST(MarkupDocXMLTest, ACommentSettingChangesTheTagsAfterIt)
{
    FakeTranslator translator{Upper};
    // The setting takes effect while parsing: the <a> in front of the comment is already
    // classified and is translated, the one behind it is not.
    EXPECT_EQ(TranslateXml(u"<doc><a>one</a><!-- HGX_DoTranslateOnly=\"b\" --><a>two</a><b>three</b></doc>", translator),
              u"<doc><a>ONE</a><!-- HGX_DoTranslateOnly=\"b\" --><a>two</a><b>THREE</b></doc>");
    // Translate-only decides when both lists have names.
    RequestContext request = XmlRequest();
    request.SetOption(u"XML_TranslateOnlyTags", u"a", true);
    // "a" stands in both lists and is translated, because the translate-only option wins. "c" is
    // not in that list and stays as it is.
    EXPECT_EQ(TranslateXml(u"<!--HGX_DoNotTranslate=\"a,c\"--><a>x</a><c>y</c>", translator, request),
              u"<!--HGX_DoNotTranslate=\"a,c\"--><a>X</a><c>y</c>");
    // A value without its closing quote sets nothing.
    EXPECT_EQ(TranslateXml(u"<!-- HGX_DoNotTranslate=\"a --><a>x</a>", translator),
              u"<!-- HGX_DoNotTranslate=\"a --><a>X</a>");
}

TEST(MarkupDocXMLTest, TheDeclarationLosesItsEncoding)
{
    FakeTranslator translator{Upper};
    // The encoding goes together with its value, but the blank in front of it stays, hence the
    // blank before "?>". The rest of the declaration is untouched.
    EXPECT_EQ(TranslateXml(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>x</r>", translator),
              u"<?xml version=\"1.0\" ?><r>X</r>");
    // With nothing to translate the document is rebuilt, not handed back as it came.
    EXPECT_EQ(TranslateXml(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", translator), u"<?xml version=\"1.0\" ?><r/>");
}

TEST(MarkupDocXMLTest, EveryTagBreaksSentences)
{
    FakeTranslator translator{Upper};
    // In an HTML document <b> would not end a sentence; here "One" and "two & three" are
    // translated separately. The second reaches the translator decoded and is encoded again once,
    // not twice.
    EXPECT_EQ(TranslateXml(u"<r><a>One</a><b>two &amp; three</b></r>", translator),
              u"<r><a>ONE</a><b>TWO &amp; THREE</b></r>");
    EXPECT_EQ(translator.sentences, (std::vector<std::u16string>{u"One", u"two & three"}));
}

TEST(MarkupDocXMLTest, EncodesTextOnceAndClosesUpSpacedBrackets)
{
    RequestContext request = XmlRequest();
    TestXmlDoc doc(request, nullptr);
    // The blanks inside the brackets are removed only if the text has both a "<" followed by a
    // blank and a ">" preceded by one. "<  b  > and < i >" has both and loses them all, while the
    // blanks around "and" stay. Characters outside ASCII are written as they are and not as
    // entities.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Tom & Jerry <3", u"Tom &amp; Jerry &lt;3"},
        {u"a < b", u"a &lt; b"},  // only one of the two spacings: left alone
        {u"<  b  > and < i >", u"&lt;b&gt; and &lt;i&gt;"},
        {u"caf\u00e9", u"caf\u00e9"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(doc.EncodeText(text), expected) << NarrowForTest(text);
    }
}

}  // namespace
}  // namespace server
