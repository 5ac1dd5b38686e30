// Tests of the markup document: the HTML parser fed in pieces, sentences, translations put in place, rebuilding.
#include "MarkupDocFixtures.h"
#include "SocketPair.h"
#include "foundation/Exceptions.h"
#include "platform/TickCount.h"
#include "server/EngineOptions.h"
#include "server/EnginePool.h"
#include "server/HtmlMarkupParser.h"
#include "server/ServerSettings.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace server {
namespace {

using namespace server::testing;

// Any code unit from 0x80 up becomes "?", so a surrogate pair gives two of them. The result is for
// failure messages and node descriptions: two different non-ASCII names look the same here, which
// is why plain text is compared as UTF-16 instead.
std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (char16_t c : text) {
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return narrow;
}

// "name[attributes]@position", "/" in front of end nodes, "{raw content}" and "*" for closed start tags.
std::string Describe(const std::vector<MarkupNode>& nodes)
{
    std::string text;
    for (const MarkupNode& node : nodes) {
        if (!text.empty()) {
            text += ' ';
        }
        // The parts are appended in a fixed order, and optional ones leave no trace when empty.
        // The expected strings in the table below depend on this order exactly.
        text += (node.end ? "/" : "") + Narrow(node.name);
        if (!node.attributes.empty()) {
            text += "[" + Narrow(node.attributes) + "]";
        }
        if (!node.rawContentText.empty()) {
            text += "{" + Narrow(node.rawContentText) + "}";
        }
        // The position is an offset into the decoded plain text, not into the markup.
        // "<p>Hello</p>" gives "p@0* /p@5", since five characters of text precede the end tag.
        text += "@" + std::to_string(node.position) + (node.closed ? "*" : "");
    }
    return text;
}

// Nodes are kept in their described form, so one string comparison covers names, attributes, raw
// content, positions and closed marks together.
struct ParseResult {
    std::u16string plain;
    std::string nodes;
};

// Parses the pieces in order with the test document's tag classes.
ParseResult ParsePieces(const std::vector<std::u16string_view>& pieces, bool lineBreakBlank)
{
    // The parser writes into these two while it is fed, so they are declared before it and outlive
    // it.
    std::vector<MarkupNode> nodes;
    std::u16string plain;
    HtmlMarkupParser parser(nodes, plain, lineBreakBlank, ClassifyTestTag, nullptr);
    for (std::u16string_view piece : pieces) {
        parser.Feed(piece);
    }
    // The results are read only after Finish, because the input may end in the middle of
    // something: "x<!--open" still has to give its comment node, and "a <b" must give none.
    parser.Finish();
    return {plain, Describe(nodes)};
}

// lineBreakBlank chooses what a line break between two words becomes: "one\r\ntwo" gives "one two"
// when it is true and "onetwo" when it is false.
struct ParseCase {
    std::u16string input;
    bool lineBreakBlank;
    std::u16string plain;
    std::string nodes;
};

// Both table tests below use these cases, so a new entry is also tried with a cut at every offset.
// In "one\n<b>two" and "one</b>\ntwo" the node stands at 3 and the blank follows it, whichever
// side of the tag the line break was on.
const ParseCase kParseCases[] = {
    {u"<p>Hello</p>", true, u"Hello", "p@0* /p@5"},
    // Upper-case names are lowered; attributes keep their blank and case.
    {u"<P Class=x>Hi</P>", true, u"Hi", "p[ Class=x]@0* /p@2"},
    // "br/" makes a start and an end node; "br /" only a start node with the blank and "/".
    {u"a<br/>b", true, u"ab", "br@1* /br@1"},
    {u"a<br />b", true, u"ab", "br[ /]@1"},
    // Comments and CDATA sections keep their content, up to and with the closing mark, out of the text.
    {u"x<!--word-->y", true, u"xy", "!--[word--]@1"},
    {u"<![CDATA[a<b]]>c", true, u"c", "![cdata[[a<b]]]@0"},
    {u"x<!--open", true, u"x", "!--[open]@1"},
    // Entities are decoded into the plain text.
    {u"Tom &amp; Jerry &lt;3", true, u"Tom & Jerry <3", ""},
    // A line break between words is one blank, except for Japanese and Chinese; also across a tag.
    {u"one\ntwo", true, u"one two", ""},
    {u"one\r\ntwo", false, u"onetwo", ""},
    {u"one</b>\ntwo", true, u"one two", "/b@3"},
    {u"one\n<b>two", true, u"one two", "b@3"},
    {u"<p>\nHello", true, u"Hello", "p@0"},
    // Raw content ends at its own end tag, not at one written with a backslash, and stays out of the text.
    {u"<script>if (a<b) x='<\\/script>';</script>after", true, u"after",
     "script@0 /script{if (a<b) x='<\\/script>';}@0"},
    {u"<style>p{}</STYLE>", true, u"", "style@0 /style{p{}}@0"},
    // End tags close the most recent open start tag of their name.
    {u"<div><p>x</div>", true, u"x", "div@0* p@0 /div@1"},
    // An unfinished tag at the end is dropped.
    {u"a <b", true, u"a ", ""},
};

TEST(HtmlMarkupParserTest, SplitsMarkupFromText)
{
    for (const ParseCase& c : kParseCases) {
        const ParseResult result = ParsePieces({c.input}, c.lineBreakBlank);
        EXPECT_EQ(result.plain, c.plain) << Narrow(c.input);
        EXPECT_EQ(result.nodes, c.nodes) << Narrow(c.input);
    }
}

// Cuts can fall inside a tag name, an entity, a "\r\n" pair or the closing mark of a comment. The
// parser must carry its state over all of them from one Feed to the next.
TEST(HtmlMarkupParserTest, GivesTheSameResultWhereverTheInputIsCut)
{
    for (const ParseCase& c : kParseCases) {
        const std::u16string_view input = c.input;
        // The reference is the parser's own result for the uncut input, not the table. A wrong
        // table entry therefore fails in the test above and not once for every cut here.
        const ParseResult whole = ParsePieces({input}, c.lineBreakBlank);
        // The bounds include 0 and the full size, so an empty piece is fed once as the first and
        // once as the last.
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
            const ParseResult split = ParsePieces({input.substr(0, cut), input.substr(cut)}, c.lineBreakBlank);
            EXPECT_EQ(split.plain, whole.plain) << Narrow(input) << " cut at " << cut;
            EXPECT_EQ(split.nodes, whole.nodes) << Narrow(input) << " cut at " << cut;
        }
        // One code unit for each piece makes a mark such as "</script>" arrive in nine calls. This
        // finds state that survives a single cut but not several in a row.
        std::vector<std::u16string_view> units;
        for (std::size_t i = 0; i < input.size(); ++i) {
            units.push_back(input.substr(i, 1));
        }
        const ParseResult single = ParsePieces(units, c.lineBreakBlank);
        EXPECT_EQ(single.plain, whole.plain) << Narrow(input);
        EXPECT_EQ(single.nodes, whole.nodes) << Narrow(input);
    }
}

TEST(HtmlMarkupParserTest, AsksForKeepAliveEvery8001CharactersAndAfterEndTags)
{
    std::vector<MarkupNode> nodes;
    std::u16string plain;
    int checks = 0;
    HtmlMarkupParser parser(nodes, plain, true, ClassifyTestTag, [&checks] { ++checks; });
    // These are characters 0 to 8000. Only the check before character 0 falls among them, so the
    // count is 1 and not 2.
    parser.Feed(std::u16string(8001, u'x'));
    EXPECT_EQ(checks, 1);
    // This is character 8001, where the next check is due. The count of characters runs on across
    // Feed calls; if it began anew with each call, small pieces would shift the checks.
    parser.Feed(u"y");
    EXPECT_EQ(checks, 2);
    // The end tag asks on its own account, only a few characters after the previous check.
    parser.Feed(u"</p>");
    EXPECT_EQ(checks, 3);
}

// ---- Sentences ----

std::vector<std::u16string> SentencesOf(const std::u16string& document, RequestContext request = MakeDocumentRequest())
{
    // Parses and splits without any translation, and checks on the way that the items leave no gap
    // and do not overlap. Only the bodies are returned, without the characters counted as leading
    // or trailing.
    TestDoc doc(request, nullptr);
    doc.Parse(document);
    std::vector<text::SentenceItem> items;
    doc.FindSentences(items);
    std::vector<std::u16string> sentences;
    // End of the text accounted for so far. Each item's leading part must begin exactly here, so a
    // character that belongs to no sentence fails the test even if the returned bodies look right.
    std::size_t covered = 0;
    for (const text::SentenceItem& item : items) {
        EXPECT_EQ(item.translate, 1);
        EXPECT_EQ(covered + static_cast<std::size_t>(item.leadingLength), static_cast<std::size_t>(item.start))
            << Narrow(document);
        covered = static_cast<std::size_t>(item.start + item.length + item.trailingLength);
        // An item without a body still counts towards the covered text but is left out of the
        // result. That is how "<p> </p>" passes the coverage check and adds no sentence.
        if (item.length > 0) {
            sentences.push_back(doc.PlainText().substr(static_cast<std::size_t>(item.start),
                                                       static_cast<std::size_t>(item.length)));
        }
    }
    // Catches text behind the last item, which the check inside the loop cannot see.
    EXPECT_EQ(covered, doc.PlainText().size()) << Narrow(document);
    return sentences;
}

TEST(MarkupDocSentencesTest, RunAcrossInlineTagsAndStopAtBreakingOnes)
{
    struct Case {
        std::u16string document;
        std::vector<std::u16string> sentences;
    };
    // "xOne" shows that the end of <b> does not separate text while the step from one anchor to
    // the next does. In the "|" case the bars are still covered by their items, as leading or
    // trailing characters, or the coverage check would fail.
    const Case cases[] = {
        {u"<p>One. Two.</p><p>Three <b>bold</b> end.</p>", {u"One.", u"Two.", u"Three bold end."}},
        // Text after the last break, inline markup and all, is one stretch.
        {u"Hello <b>big</b> world.", {u"Hello big world."}},
        {u"<p>Intro.</p>Hello <i>big</i> world.", {u"Intro.", u"Hello big world."}},
        // A break with nothing before it starts no sentence.
        {u"<p>Hello<br>World</p>", {u"Hello", u"World"}},
        // Two anchors next to each other are two sentences.
        {u"<b>x</b><a>One</a><a>Two</a>", {u"xOne", u"Two"}},
        // A "|" at a sentence's end stays out of it.
        {u"Left|<br>Right|", {u"Left", u"Right"}},
        // Blank stretches give items without a body.
        {u"<p> </p><p>Word</p>", {u"Word"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SentencesOf(c.document), c.sentences) << Narrow(c.document);
    }
}

TEST(MarkupDocSentencesTest, MapsOffsetsTokenByToken)
{
    RequestContext request = MakeDocumentRequest();
    TestDoc doc(request, nullptr);
    // Each range is a start and a length, and tokens are paired by their index. Offset 6 starts
    // source token 1, so it maps to 8. Offset 9 is that token's end, 6 + 3, and maps to 8 + 5 =
    // 13. Offset 7 lies inside the token and is moved to the same end, so that a tag never splits
    // a translated word.
    const std::vector<TokenRange> source = {{0, 5}, {6, 3}, {10, 5}};
    const std::vector<TokenRange> translation = {{0, 7}, {8, 5}, {14, 5}};
    const std::pair<int, int> cases[] = {
        {0, 0},    // at a token's start: the translation token's start
        {6, 8},
        {9, 13},   // inside or at the end: the translation token's end
        {7, 13},
        {15, 19},  // after the last token's start: the last translation token
        {100, 0},  // no token: the first
    };
    for (const auto& [offset, expected] : cases) {
        EXPECT_EQ(doc.MapOffset(offset, source, translation), expected) << offset;
    }
    // Offset 6 belongs to source token 1, but the translation has only token 0, so there is
    // nothing to map to.
    EXPECT_EQ(doc.MapOffset(6, source, {{0, 3}}), 6);  // fewer translation tokens: unchanged
}

// ---- Translation and rebuilding ----

struct Translated {
    // What a test can see after a translation: the rebuilt document and the error texts in the
    // order they were collected.
    std::u16string document;
    std::vector<std::u16string> errors;
};

// Takes a document through the whole path: parsing and translating in ServerTranslator, then
// BuildDocument. The request is a copy, so the option set here does not reach the caller's
// request.
Translated Translate(const std::u16string& document, FakeTranslator& translator,
                     RequestContext request = MakeDocumentRequest(), bool utf8Meta = false)
{
    if (!utf8Meta) {
        // With the option on, a UTF-8 declaration is put into the document, and comparisons of the
        // output with the input could not hold.
        request.SetOption(u"SetCharSetForWebPageToUTF8", u"0", true);
    }
    TestDoc doc(request, nullptr);
    // The fake has to be in place before ServerTranslator runs, or the default translator would
    // look for a real engine.
    doc.SetTranslator(translator.Function());
    doc.ServerTranslator(document, platform::INVALID_SOCKET);
    return {doc.BuildDocument(), doc.Errors()};
}

// Returns the source as its own translation. The two empty members stand for no word
// correspondence and no error text.
FakeSentence Identity(std::u16string_view source)
{
    return {std::u16string(source), {}, {}};
}

// With a translator that changes nothing, each difference in the output comes from parsing or
// rebuilding. Entities are the delicate part: "&amp;" reaches the translator as "&" and must be
// encoded again on the way out.
TEST(MarkupDocTranslationTest, RebuildsUntouchedDocumentsByteForByte)
{
    const std::u16string documents[] = {
        u"<html><head><title>T</title></head><body><p class=\"x\">Tom &amp; Jerry <b>run</b>.</p><br/>"
        u"<!-- note --><script>var a = '<\\/script>' < 2;</script><p>Second one. Third!</p></body></html>",
        u"Caf\u00e9 &lt;tag&gt; <a href=\"x\">link</a><a>next</a>",
        u"<ul><li>One</li><li>Two <i>and</i> more</li></ul><![cdata[ keep <this> ]]>",
        u"<p align=left>Ends without a break <em>here</em>",
    };
    for (const std::u16string& document : documents) {
        // A new fake for each document, since the number of calls is checked below: one for the
        // document, however many sentences it has.
        FakeTranslator translator{Identity};
        EXPECT_EQ(Translate(document, translator).document, document) << Narrow(document);
        EXPECT_EQ(translator.calls, 1);
    }
}

TEST(MarkupDocTranslationTest, RawContentNeverReachesTheEngine)
{
    FakeTranslator translator{Identity};
    Translate(u"<head><title>Secret</title></head><script>code()</script><p>Text</p><notranslate>Keep</notranslate>",
              translator);
    // An exact comparison, so a single character from the title, the script or the notranslate
    // element would fail it.
    EXPECT_EQ(translator.text, u"Text");
}

TEST(MarkupDocTranslationTest, MovesInlineTagsByTheCorrespondence)
{
    FakeTranslator translator{[](std::u16string_view) {
        FakeSentence sentence{u"Bonjour grand monde.", {}, {}};
        sentence.correspondence.words = {{u"x", u""}};
        // "big" is the source range at 6 with length 3 and "grand" the translation range at 8 with
        // length 5, and both carry the number 2. The <b> node therefore moves from 6 to 8 and the
        // </b> node from 9 to 13.
        sentence.correspondence.sourceRanges = {{0, 5, 1, 0}, {6, 3, 2, 0}, {10, 5, 3, 0}};
        sentence.correspondence.translationRanges = {{0, 7, 1, 0}, {8, 5, 2, 0}, {14, 5, 3, 0}};
        return sentence;
    }};
    EXPECT_EQ(Translate(u"<p>Hello <b>big</b> world.</p>", translator).document,
              u"<p>Bonjour <b>grand</b> monde.</p>");
}

TEST(MarkupDocTranslationTest, MovesInlineTagsByTokensWithoutCorrespondence)
{
    // No correspondence is given, so the words are paired by order. "big" is the second word, and
    // so is "gros" at 6 to 10: <b> stays at 6 while </b> moves from 9 to 10.
    FakeTranslator translator{[](std::u16string_view) { return FakeSentence{u"Salut gros monde.", {}, {}}; }};
    EXPECT_EQ(Translate(u"<p>Hello <b>big</b> world.</p>", translator).document, u"<p>Salut <b>gros</b> monde.</p>");
}

// Node positions count from the start of the whole text, so a longer first sentence moves
// everything behind it. "One." grows from 4 to 18 characters, which takes the <i> from 8 to 22.
// The "&" counts as one character here, because it becomes "&amp;" only when the document is
// rebuilt.
TEST(MarkupDocTranslationTest, LaterMarkupFollowsLengthChanges)
{
    FakeTranslator translator{[](std::u16string_view source) {
        return FakeSentence{source == u"One." ? u"Number one & more." : std::u16string(source), {}, {}};
    }};
    EXPECT_EQ(Translate(u"<p>One.</p><p>Two <i>x</i> y.</p>", translator).document,
              u"<p>Number one &amp; more.</p><p>Two <i>x</i> y.</p>");
}

TEST(MarkupDocTranslationTest, SentencesWithoutATranslationStayAsTheyWere)
{
    // The engine answers the first sentence only.
    RequestContext request = MakeDocumentRequest();
    request.SetOption(u"SetCharSetForWebPageToUTF8", u"0", true);
    TestDoc doc(request, nullptr);
    // The answer holds one sentence element for two sentences and still reports success, so the
    // document has to cope with a list that is too short. The second sentence must keep its text
    // and its inline tag, moved along behind the shorter "Un.".
    doc.SetTranslator([](RequestContext&, platform::Socket, const std::u16string&, std::u16string& out) {
        out = SentenceElement({u"Un.", {}, {}});
        return true;
    });
    doc.ServerTranslator(u"<p>One.</p><p>Two <b>b</b>.</p>", platform::INVALID_SOCKET);
    EXPECT_EQ(doc.BuildDocument(), u"<p>Un.</p><p>Two <b>b</b>.</p>");
}

TEST(MarkupDocTranslationTest, CollectsTheEnginesErrors)
{
    FakeTranslator translator{[](std::u16string_view source) {
        // The error comes together with a usable translation, so the test can show that the two do
        // not exclude each other.
        return FakeSentence{std::u16string(source), {}, source == u"Two." ? u"bad word" : u""};
    }};
    const Translated result = Translate(u"<p>One.</p><p>Two.</p>", translator);
    // The first sentence has an empty error text and adds no entry, so the list has one element
    // and not two.
    EXPECT_EQ(result.errors, std::vector<std::u16string>{u"bad word"});
    EXPECT_EQ(result.document, u"<p>One.</p><p>Two.</p>");
}

TEST(MarkupDocTranslationTest, ARefusedAccountTranslatesNothing)
{
    RequestContext request = MakeDocumentRequest();
    request.SetOption(u"SetCharSetForWebPageToUTF8", u"0", true);
    TestDoc doc(request, nullptr);
    FakeTranslator translator{Identity};
    doc.SetTranslator(translator.Function());
    std::int32_t askedLength = 0;
    // Stands in for the account check and notes what it is asked. The lambda holds a reference to
    // askedLength, which therefore has to be declared outside it and live through the
    // ServerTranslator call.
    doc.SetAccountCheck([&askedLength](RequestContext&, std::int32_t length, bool early, std::string& refusal) {
        EXPECT_FALSE(early);
        askedLength = length;
        refusal = "No credit left";
        return false;
    });
    doc.ServerTranslator(u"<p>Tom &amp; Jerry</p>", platform::INVALID_SOCKET);
    EXPECT_EQ(translator.calls, 0);
    // The length is that of the decoded text: "Tom & Jerry" has 11 characters, while the written
    // form with "&amp;" has 15.
    EXPECT_EQ(askedLength, 11);
    // The refusal is a narrow string and arrives among the errors as UTF-16. The document itself
    // comes back with its text unchanged.
    EXPECT_EQ(doc.Errors(), std::vector<std::u16string>{u"No credit left"});
    EXPECT_EQ(doc.BuildDocument(), u"<p>Tom &amp; Jerry</p>");
}

TEST(MarkupDocTranslationTest, ADocumentWithoutTextComesBackAsParsed)
{
    RequestContext request = MakeDocumentRequest();
    TestDoc doc(request, nullptr);
    FakeTranslator translator{Identity};
    doc.SetTranslator(translator.Function());
    // The character set option is left alone here, unlike in most tests of this group, so that the
    // added declaration can be seen.
    doc.ServerTranslator(u"<html><body><br></body></html>", platform::INVALID_SOCKET);
    EXPECT_TRUE(doc.NothingToTranslate());
    EXPECT_EQ(translator.calls, 0);
    // The UTF-8 declaration is part of the document as parsed.
    EXPECT_NE(doc.DocumentText().find(u"<html><head><meta"), std::u16string::npos);
    // DocumentText already holds the declaration, so it is the right reference; a comparison with
    // the input string would fail.
    EXPECT_EQ(doc.BuildDocument(), doc.DocumentText());
}

TEST(MarkupDocTranslationTest, RightToLeftTargetsTurnTheDocument)
{
    FakeTranslator translator{Identity};
    // The tag <html> gains a dir attribute and the alignment is mirrored. The attribute name is
    // matched without regard to case, and the changed one is written in lower case.
    EXPECT_EQ(Translate(u"<html><body><p ALIGN=LEFT>Hi</p></body></html>", translator,
                        MakeDocumentRequest(u"en", u"ar"))
                  .document,
              u"<html dir=rtl><body><p align=right>Hi</p></body></html>");
    // From right to left back to left to right. The new dir goes directly behind the tag name, and
    // the existing one is changed where it stands, so the expected text has both and two blanks
    // between the new one and lang.
    EXPECT_EQ(Translate(u"<html lang=he dir=rtl><body><div align=right>Hi</div></body></html>", translator,
                        MakeDocumentRequest(u"he", u"en"))
                  .document,
              u"<html dir=ltr  lang=he dir=ltr><body><div align=left>Hi</div></body></html>");
    // Only HTML documents are turned.
    RequestContext xml = MakeDocumentRequest(u"en", u"ar");
    xml.documentFormat = "xml";
    EXPECT_EQ(Translate(u"<html><p align=left>Hi</p></html>", translator, xml).document,
              u"<html><p align=left>Hi</p></html>");
}

// A kind of document with its own parser that gives up on malformed input.
class FailingParseDoc : public TestDoc {
public:
    using TestDoc::TestDoc;

protected:
    void Parse(const std::u16string& documentText) override
    {
        // The base class parses first, so nodes and text already exist when the exception comes.
        // The test then shows that a partly finished document is not sent to the translator.
        TestDoc::Parse(documentText);
        throw foundation::ParseException();
    }
};

TEST(MarkupDocTranslationTest, AParserThatGivesUpEndsTheTranslation)
{
    RequestContext request = MakeDocumentRequest();
    FailingParseDoc doc(request, nullptr);
    FakeTranslator translator{Identity};
    doc.SetTranslator(translator.Function());
    // The exception has to pass through both entry points to the caller. It is not turned into an
    // entry of the error list, which the last check confirms.
    EXPECT_THROW(doc.ServerTranslator(u"<p>Text.</p>", platform::INVALID_SOCKET), foundation::ParseException);
    EXPECT_THROW(doc.ExtractText(u"<p>Text.</p>", 100), foundation::ParseException);
    EXPECT_EQ(translator.calls, 0);
    EXPECT_TRUE(doc.Errors().empty());
}

TEST(MarkupDocTest, ExtractsATextSample)
{
    RequestContext request = MakeDocumentRequest();
    struct Case {
        std::u16string document;
        std::size_t maximum;
        std::u16string sample;
    };
    // " | " comes out as one blank, and so do the no-break space and bullet together. A blank at
    // the start stays, one at the end does not. The sample may exceed the maximum: "abc" has 3
    // characters for a maximum of 2.
    const Case cases[] = {
        {u"<p>one | two</p>", 100, u"one two"},
        {u"<p> a\u00a0\u2022b </p>", 100, u" a b"},
        // Copying stops once the sample is longer than the maximum.
        {u"<b>abc</b> def", 2, u"abc"},
    };
    for (const Case& c : cases) {
        TestDoc doc(request, nullptr);
        EXPECT_EQ(doc.ExtractText(c.document, c.maximum), c.sample) << Narrow(c.document);
    }
}

// ---- Keep-alive ----

std::atomic<std::uint32_t> steppedTick{0};
std::atomic<std::uint32_t> tickStep{0};
// A clock that moves on by tickStep each time it is read, so elapsed time depends on the number of
// readings and not on the speed of the machine. It is not set back between cases; only differences
// between readings matter.
std::uint32_t SteppedTickCount()
{
    return steppedTick += tickStep;
}

TEST(MarkupDocKeepAliveTest, SendsABlankWhenMoreThan300MillisecondsPassed)
{
    struct Case {
        std::uint32_t step;
        bool tickle;
        std::string blanks;
    };
    // Checks before characters 0, 8001 and 16002.
    // At 100 ms a step, the third check is exactly 300 ms after the start: not yet.
    const Case cases[] = {{301, true, "   "}, {100, true, ""}, {301, false, ""}};
    for (const Case& c : cases) {
        tickStep = c.step;
        // Installed before the document exists, so that its starting time and its later checks
        // come from the same clock.
        platform::SetTickCountForTesting(SteppedTickCount);
        SocketPair pair;
        RequestContext request = MakeDocumentRequest();
        request.noTickle = !c.tickle;
        TestDoc doc(request, &pair.ServerEnd());
        // 16003 characters reach from 0 to 16002, just enough for the third check. At 301 ms a
        // step every check is late enough by itself, which gives three blanks.
        doc.Parse(std::u16string(16003, u'x'));
        platform::SetTickCountForTesting(nullptr);
        // The client reads until the connection ends, so the server end must be closed first or
        // the read would wait. The handle is then marked invalid so that it is not closed a second
        // time.
        platform::CloseSocket(pair.ServerEnd());
        pair.ServerEnd() = platform::INVALID_SOCKET;
        EXPECT_EQ(pair.ClientReceivesAll(), c.blanks) << c.step;
    }
}

// ---- The default translator, with the sample engine ----

class MarkupDocEngineTest : public ::testing::Test {
protected:
    // The engine is registered between two cache resets: the first drops what earlier tests left,
    // the second whatever was read before the entry existed.
    MarkupDocEngineTest()
    {
        ResetServerSettingsForTesting();
        ResetEngineCaches();
        testing_support::RegisterSampleClasses();
        testing_support::RegisterEngine({"Mark", "en", "fr", "Wendlemark.Sample.Mark"});
        ResetEngineCaches();
    }
    // The object check runs before the caches are cleared, so that clearing them cannot hide an
    // object left over by the translation itself.
    ~MarkupDocEngineTest() override
    {
        testing_support::ExpectNoSampleObjectsLeft();
        ResetEngineCaches();
        ResetServerSettingsForTesting();
    }

    // As a member it is set up before the constructor body and removed after the destructor body,
    // so both work with the temporary registry.
    testing_support::TemporaryRegistry registry_;
};

TEST_F(MarkupDocEngineTest, TranslatesTheWholeDocumentInOneEngineCall)
{
    RequestContext request = MakeDocumentRequest();
    request.SetOption(u"SetCharSetForWebPageToUTF8", u"0", true);
    request.SetOption(u"CorrespondingWord", u"1", true);
    request.SetOption(u"Encrypt", u"1", true);
    BuildEngineOptions(request, request);  // as the request handling does for every request
    TestDoc doc(request, nullptr);
    // No translator is set, so this goes through the default one and the registered sample engine.
    doc.ServerTranslator(u"<p>Hello <b>big</b> world.</p><p>Fish &amp; chips.</p>", platform::INVALID_SOCKET);
    // The engine puts its 12-character mark in front of each sentence, which moves "big" from 6 to
    // 18; the tag must follow. Two marks appear because the sentences stay separate within the one
    // call.
    EXPECT_EQ(doc.BuildDocument(),
              u"<p>{Mark:en-fr}Hello <b>big</b> world.</p><p>{Mark:en-fr}Fish &amp; chips.</p>");
    EXPECT_TRUE(doc.Errors().empty());
}

TEST_F(MarkupDocEngineTest, APairWithoutAnEngineThrows)
{
    RequestContext request = MakeDocumentRequest(u"en", u"de");
    TestDoc doc(request, nullptr);
    // Only "en" to "fr" is registered. A missing engine reaches the caller as an exception, not as
    // an entry in Errors.
    EXPECT_THROW(doc.ServerTranslator(u"<p>Hello.</p>", platform::INVALID_SOCKET), foundation::StringException);
}

}  // namespace
}  // namespace server
