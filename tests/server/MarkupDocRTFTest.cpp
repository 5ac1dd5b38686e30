// Tests of RTF documents: the control-word reader fed in pieces, code pages, escapes, right-to-left targets.
#include "MarkupDocFixtures.h"
#include "MarkupNodeDescription.h"
#include "foundation/Exceptions.h"
#include "server/MarkupDocRTF.h"
#include "server/RtfMarkupParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace server {
namespace {

using namespace server::testing;

RequestContext RtfRequest(std::u16string target = u"fr")
{
    RequestContext request = MakeDocumentRequest(u"en", std::move(target));
    request.documentFormat = "rtf";
    return request;
}

class TestRtfDoc : public MarkupDoc_RTF {
public:
    using MarkupDoc_RTF::EncodeText;
    using MarkupDoc_RTF::MakeTagNode;
    using MarkupDoc_RTF::MarkupDoc_RTF;
    using MarkupDoc_RTF::Parse;
};

struct ParseResult {
    std::u16string plain;
    std::string nodes;
};

// Parses the pieces with the document's own control-word classes.
ParseResult ParseRtfPieces(const std::vector<std::u16string_view>& pieces, int rightToLeftId = 0)
{
    RequestContext request = RtfRequest();
    TestRtfDoc classes(request, nullptr);
    std::vector<MarkupNode> nodes;
    ParseResult result;
    RtfMarkupParser parser(
        nodes, result.plain,
        [&classes](std::uint32_t position, const std::u16string& name, bool end) {
            return classes.MakeTagNode(position, name, end);
        },
        rightToLeftId);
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
    int rightToLeftId = 0;
};

const ParseCase kParseCases[] = {
    // Control words at one position join one node; a blank after a word is its delimiter.
    {u"{\\rtf1 Hello\\par World}", u"HelloWorld", "{[\\rtf1 ]@0 par[ ]@5 }@10"},
    {u"\\par\\Par", u"", "par[ \\Par]@0"},
    {u"\\fs24b", u"b", "fs[24]@0"},
    {u"\\li-12-3", u"-3", "li[-12]@0"},
    // Destination groups are kept whole in the node before them.
    {u"{\\rtf1 {\\fonttbl{\\f0\\fswiss Arial;}}Text}", u"Text", "{[\\rtf1 {\\fonttbl{\\f0 \\fswiss Arial;}}]@0 }@4"},
    {u"{\\*\\generator W {x}\\{;}y", u"y", "{[\\*\\generator W {x}\\{;}]@0"},
    // Code pages: "\lang" picks one (and is dropped), "\plain", "\loch" and the end of a destination go
    // back to the default; once "\uN" was seen bytes are read as 1252.
    {u"{\\lang1049 \\'e0}", u"\u0430", "{@0 }@1"},
    {u"{\\lang1049 \\'e0\\u1055\\'3f\\b \\'e0}", u"\u0430\u041f\u00e0", "{@0 b[ ]@2 }@3"},
    {u"\\deflang1049\\lang1033\\plain\\'e0", u"\u0430", "deflang[1049 \\plain ]@0"},
    {u"\\lang1041\\'82\\'a0a\\loch\\'e9", u"\u3042a\u00e9", ""},
    {u"\\'e9\\'80", u"\u00e9\u20ac", ""},
    // A lead byte cut off from its trail byte is one replacement character; the text after it stays.
    {u"\\lang1041\\'82\\b x", u"\ufffdx", "b[ ]@1"},
    // "\uN" as UTF-16 (negative numbers wrap); its fallback characters are dropped as "\ucN" says.
    {u"\\u1055?x", u"\u041fx", ""},
    {u"\\u-3913 ?", u"\uf0b7", ""},
    {u"\\uc0\\u1055?", u"\u041f?", "uc[1 ]@0"},
    {u"\\uc2 \\u20013\\'3f\\'3fx", u"\u4e2dx", "uc[1 ]@0"},
    // Control symbols and quotes as text.
    {u"a\\\\b\\{c\\}d\\~e\\_f\\-g\\|h", u"a\\b{c}d e-f-g|h", ""},
    {u"\\lquote x\\rquote\\endash\\ldblquote y\\rdblquote", u"'x'-\"y\"", ""},
    // Hidden text goes into the markup, up to the end of its group or "\v0".
    {u"{\\v hid\\'e9\\{}shown", u"shown", "{[\\v hid\\'e9\\{}]@0"},
    {u"{\\v0 seen}", u"seen", "{[\\v0 ]@0 }@4"},
    // Line breaks are text only in text flows.
    {u"{\\rtf1 a\r\nb}", u"a\r\nb", "{[\\rtf1 ]@0 }@4"},
    {u"{\\b a\r\nb}{\r\nc}", u"abc", "{[\\b ]@0 }[{]@2 }@3"},
    // Unbalanced groups.
    {u"a}b}", u"ab", "}@1 }@2"},
    {u"{\\b x", u"x", "{[\\b ]@0"},
    {u"{\\fonttbl{\\f0 Arial;}", u"", "{[\\fonttbl{\\f0 Arial;}]@0"},
    // A backslash at the end stays markup.
    {u"x\\", u"x", "@1"},
    // A right-to-left target: the document and its paragraphs read right to left.
    {u"{\\rtf1\\deflang1033\\pard\\ql Hi\\par}", u"Hi",
     "{[\\rtf1 \\fbidis \\rtldoc \\deflang1037 \\pard\\lang1037\\qr \\qr ]@0 par[}]@2", 1037},
};

TEST(RtfMarkupParserTest, SplitsControlWordsFromText)
{
    for (const ParseCase& c : kParseCases) {
        const ParseResult result = ParseRtfPieces({c.input}, c.rightToLeftId);
        EXPECT_EQ(result.plain, c.plain) << NarrowForTest(c.input);
        EXPECT_EQ(result.nodes, c.nodes) << NarrowForTest(c.input);
    }
}

TEST(RtfMarkupParserTest, GivesTheSameResultWhereverTheInputIsCut)
{
    for (const ParseCase& c : kParseCases) {
        const std::u16string_view input = c.input;
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
            const ParseResult result = ParseRtfPieces({input.substr(0, cut), input.substr(cut)}, c.rightToLeftId);
            EXPECT_EQ(result.nodes, c.nodes) << NarrowForTest(input) << " cut at " << cut;
            EXPECT_EQ(result.plain, c.plain) << NarrowForTest(input) << " cut at " << cut;
        }
        std::vector<std::u16string_view> units;
        for (std::size_t i = 0; i < input.size(); ++i) {
            units.push_back(input.substr(i, 1));
        }
        EXPECT_EQ(ParseRtfPieces(units, c.rightToLeftId).nodes, c.nodes) << NarrowForTest(input);
    }
}

TEST(RtfMarkupParserTest, GivesUpOnEmptyGroupsAndBadByteEscapes)
{
    const std::u16string bad[] = {u"{}", u"{\\b x}{}", u"x\\'4", u"x\\'", u"\\'zz", u"\\'4g"};
    for (const std::u16string& input : bad) {
        EXPECT_THROW(ParseRtfPieces({input}), foundation::ParseException) << NarrowForTest(input);
    }
    // Inside a destination or hidden text the digits are markup, and an empty group is not looked at.
    EXPECT_NO_THROW(ParseRtfPieces({u"{\\*\\x \\'zz{}}"}));
    EXPECT_NO_THROW(ParseRtfPieces({u"{\\v \\'zz}"}));
}

TEST(RtfMarkupParserTest, EveryPrefixOfADocumentParsesOrGivesUpInAByteEscape)
{
    const std::u16string document =
        u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\lang1049 \\'e0\\'e1 {\\b x}\\u1055?\\par\\v h\\'e9}";
    const std::size_t hidden = document.find(u"\\v h");
    for (std::size_t length = 0; length <= document.size(); ++length) {
        const std::u16string_view prefix = std::u16string_view(document).substr(0, length);
        // Cut inside a byte escape of visible text (in hidden text the digits are markup).
        const bool cutEscape = prefix.ends_with(u"\\'") ||
                               (prefix.size() >= 3 && prefix.substr(prefix.size() - 3, 2) == u"\\'");
        const bool inByteEscape = cutEscape && length < hidden;
        try {
            ParseRtfPieces({prefix});
            EXPECT_FALSE(inByteEscape) << length;
        } catch (const foundation::ParseException&) {
            EXPECT_TRUE(inByteEscape) << length;
        }
    }
}

TEST(RtfMarkupParserTest, ReadsHexadecimalDigitsAndLanguageCodePages)
{
    EXPECT_EQ(HexDigitValue(u'0', 0), 0);
    EXPECT_EQ(HexDigitValue(u'9', 16), 25);
    EXPECT_EQ(HexDigitValue(u'a', 0), 10);
    EXPECT_EQ(HexDigitValue(u'F', 0xE0), 0xEF);
    EXPECT_THROW(HexDigitValue(u'g', 0), foundation::ParseException);
    EXPECT_THROW(HexDigitValue(u' ', 0), foundation::ParseException);
    EXPECT_EQ(RtfLanguageCodePage(1049), 1251);
    EXPECT_EQ(RtfLanguageCodePage(2052), 936);
    EXPECT_EQ(RtfLanguageCodePage(1065), 1256);
    EXPECT_EQ(RtfLanguageCodePage(1033), 0);
}

// ---- Documents ----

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

FakeSentence Identity(std::u16string_view source)
{
    return {std::u16string(source), {}, {}};
}

std::u16string TranslateRtf(const std::u16string& document, FakeTranslator& translator,
                            RequestContext request = RtfRequest())
{
    TestRtfDoc doc(request, nullptr);
    doc.SetTranslator(translator.Function());
    doc.ServerTranslator(document, platform::INVALID_SOCKET);
    return doc.BuildDocument();
}

TEST(MarkupDocRTFTest, RebuildsDocumentsByteForByte)
{
    const std::u16string documents[] = {
        u"{\\rtf1 \\ansi \\deff0 {\\fonttbl {\\f0 \\froman Times;}{\\f1 \\fswiss Arial;}}"
        u"{\\colortbl ;\\red255 \\green0 \\blue0 ;}\\pard \\plain \\f0 \\fs24 Hello {\\b bold} world.\\par "
        u"Caf\\'e9 and \\u20013?.\\par {\\*\\generator Writer;}C:\\\\temp \\{x\\} done\\par }",
        u"{\\rtf1 {\\info {\\title T}}Unclosed {\\i group",
        u"No groups at all.",
    };
    for (const std::u16string& document : documents) {
        FakeTranslator translator{Identity};
        EXPECT_EQ(TranslateRtf(document, translator), document) << NarrowForTest(document);
        EXPECT_EQ(translator.calls, 1);
    }
}

TEST(MarkupDocRTFTest, ParagraphsAreTranslatedApartAndMarkupStaysOut)
{
    FakeTranslator translator{Upper};
    EXPECT_EQ(TranslateRtf(u"{\\rtf1 {\\fonttbl{\\f0 Arial;}}One {\\b two}.\\par Three.\\par}", translator),
              u"{\\rtf1 {\\fonttbl{\\f0 Arial;}}ONE {\\b TWO}.\\par THREE.\\par}");
    EXPECT_EQ(translator.sentences, (std::vector<std::u16string>{u"One two.", u"Three."}));
    EXPECT_EQ(translator.text.find(u"Arial"), std::u16string::npos);
}

TEST(MarkupDocRTFTest, WritesTheTranslationWithRtfEscapes)
{
    FakeTranslator translator{[](std::u16string_view) { return FakeSentence{u"\u4e2d \u00e9 \u0416 a\\b{c}", {}, {}}; }};
    // "\lang" is not written back: the translation is in another language.
    EXPECT_EQ(TranslateRtf(u"{\\lang1049 \\'e0\\par}", translator), u"{\\u20013? \\'e9 \\u1046? a\\\\b\\{c\\}\\par}");

    RequestContext request = RtfRequest();
    TestRtfDoc doc(request, nullptr);
    EXPECT_EQ(doc.EncodeText(u"x\u00ff\u0100\uffff"), u"x\\'ff\\u256?\\u65535?");
}

TEST(MarkupDocRTFTest, ARightToLeftTargetTurnsTheDocument)
{
    FakeTranslator translator{Identity};
    EXPECT_EQ(TranslateRtf(u"{\\rtf1\\deflang1033\\pard\\ql Hello\\par\\pard\\qc 5 more\\par}", translator,
                           RtfRequest(u"he")),
              u"{\\rtf1 \\fbidis \\rtldoc \\deflang1037 \\pard\\lang1037\\qr \\qr Hello\\par \\pard\\lang1037\\qr \\qr "
              u"5 more\\par}");
    // Other targets keep the document as it is.
    EXPECT_EQ(TranslateRtf(u"{\\rtf1 \\pard \\ql Hello\\par}", translator, RtfRequest(u"de")),
              u"{\\rtf1 \\pard \\ql Hello\\par}");
}

TEST(MarkupDocRTFTest, AnEmptyGroupEndsTheTranslation)
{
    RequestContext request = RtfRequest();
    TestRtfDoc doc(request, nullptr);
    FakeTranslator translator{Identity};
    doc.SetTranslator(translator.Function());
    EXPECT_THROW(doc.ServerTranslator(u"{\\rtf1 Text {}}", platform::INVALID_SOCKET), foundation::ParseException);
    EXPECT_EQ(translator.calls, 0);
}

TEST(MarkupDocRTFTest, ExtractsTheVisibleText)
{
    RequestContext request = RtfRequest();
    TestRtfDoc doc(request, nullptr);
    EXPECT_EQ(doc.ExtractText(u"{\\rtf1 {\\fonttbl{\\f0 Arial;}}Hello, \\par {\\v hidden}World | again}", 100),
              u"Hello, World again");
}

}  // namespace
}  // namespace server
