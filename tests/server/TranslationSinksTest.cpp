// Golden streamed answers of the translation sinks in collect mode, the two-hop composition, and the source.
#include "AnswerBytes.h"
#include "SinkFixtures.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "server/CompositeSocketTranslationSink.h"
#include "server/PassThruSink.h"
#include "server/ServerSettings.h"
#include "server/ServerSettings.h"
#include "server/SinkText.h"
#include "server/SocketTranslationSink.h"
#include "server/StringScanSink.h"
#include "text/ScrambledTextEscaping.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace server {
namespace {

using namespace server::testing;
using platform::HRESULT;
using text::SentenceItem;

// Feeds the translation sinks by hand and compares what they leave behind with expected bytes. A
// sink gets the source text and its sentence items, WritePieces hands it the engine's pieces in
// order, and Done ends the answer; with invalid sockets the answer stays in the sink, where
// KeptText returns it. In the two-hop tests a PassThruSink and a composite sink share one
// FirstHopResults: the first hop fills it and ends before the composite is written to. Server
// settings are written to a temporary registry and have to be followed by a reset before the next
// sink is made. The last tests check the element cutter and the chunk source without a sink.
std::string Appendix(const std::string& encrypt = "0", const std::string& server = "")
{
    // Both arguments go in as they stand, so a caller passes text that is already escaped: the
    // value "<&>" is expected as "&lt;&amp;&gt;". The server element follows Encrypt with no line
    // break between them.
    return "\n<Appendix>\n<Encrypt>" + encrypt + "</Encrypt>" + server +
           "<SourceLanguage>en</SourceLanguage>\n<TranslationLanguage>fr</TranslationLanguage>\n</Appendix>\n";
}

// Takes its text by value because ScrambleText works in place. The order matters: the text is
// scrambled first, then escaped so that it can stand inside an element, then turned into UTF-8.
// Entities are scrambled as written, so "&amp;" goes in as five characters.
std::string Scrambled(std::u16string text)
{
    text::ScrambleText(text, GetScramblerKey());
    return Utf8(text::EscapeScrambledText(text));
}

// The answer once Done has run: head, opening, body, closing and padding. Comparing against all of
// it also catches anything written after the closing part.
std::string Whole(const std::string& body) { return kAnswerHttpHead + kAnswerOpening + body + kAnswerClosing + PaddingLines(); }

// Members are built before the constructor body and destroyed after the destructor body, so both
// resets run while the temporary registry is in place, and no test starts with settings read by
// the one before.
class SinkTest : public ::testing::Test {
protected:
    SinkTest() { Reset(); }
    ~SinkTest() override { Reset(); }
    static void Reset()
    {
        ResetServerSettingsForTesting();
    }

    // Declared before key_ so that the key is opened inside the temporary registry and closed
    // before that goes away.
    testing_support::TemporaryRegistry registry_;
    foundation::Registry key_{foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath};
};

// Runs each case through a fresh sink and checks four things: the result of each write, the
// completion event, the whole answer and the engine error flag.
TEST_F(SinkTest, GoldenAnswers)
{
    struct Case {
        const char* name;
        text::TranslationRequest request;
        // Written to the registry, not passed to the sink; an empty name leaves the Server element
        // out of the appendix.
        std::string serverName;
        std::u16string source;
        std::vector<SentenceItem> items;
        std::vector<std::u16string> pieces;
        // Just the part between the opening and the closing of the answer; Whole adds the rest.
        std::string body;
        // True when a piece carries an Errors element. The "Unknown Error" text that the sink adds
        // itself when no piece came does not set the flag, so the "no pieces" cases keep false.
        bool engineError = false;
    };
    // The sentence form passes a piece on with its tags and line break. The bare form keeps only
    // the text inside Translation and puts the source's gaps around it.
    const std::u16string bonjour = u"<Translation>Bonjour.</Translation>\n";
    const std::u16string monde = u"<Translation>Monde</Translation>\n";
    // Gap elements appear only for counts above 0, and a no-break space is written as "&#160;".
    // With Encrypt on, the sentence form scrambles just the content of Translation and leaves the
    // gap elements and Other readable, while the bare form scrambles the gap and the text as one
    // run, " Bonjour.". Pieces beyond the last item are dropped without an error.
    const Case cases[] = {
        {"sentence form", MakeRequest(), "", u"\u00A0Hello. World ", {{1, 1, 6, 0, 1}, {1, 8, 5, 1, 1}}, {bonjour, monde},
         Appendix() +
             "<Sentence><OrigStartWS>1</OrigStartWS>\n<Start>1</Start>\n<Length>6</Length>\n"
             "<TranStartWS>&#160;</TranStartWS>\n<Translation>Bonjour.</Translation>\n</Sentence>\n"
             "<Sentence><OrigStartWS>1</OrigStartWS>\n<Start>8</Start>\n<Length>5</Length>\n<OrigEndWS>1</OrigEndWS>\n"
             "<TranStartWS> </TranStartWS>\n<TranEndWS> </TranEndWS>\n<Translation>Monde</Translation>\n</Sentence>\n"},
        {"bare form", MakeRequest(0), "", u"\tHello. World\r\n", {{1, 1, 6, 0, 1}, {1, 8, 5, 2, 1}}, {bonjour, monde},
         "\tBonjour. Monde\r\n"},
        // The tags of a batch text pass as they are; otherwise they are escaped like any source text.
        {"bare batch", MakeRequest(0, {{u"Batch", u"1"}}), "", u"<S>Hello.</S>", {{3, 3, 6, 4, 1}}, {bonjour},
         "<S>Bonjour.</S>"},
        {"bare not batch", MakeRequest(0), "", u"<S>Hello.</S>", {{3, 3, 6, 4, 1}}, {bonjour},
         "&lt;S&gt;Bonjour.&lt;/S&gt;"},
        {"encrypt", MakeRequest(1, {{u"Encrypt", u"1"}}), "", u" Hi", {{1, 1, 2, 0, 1}},
         {u"<Translation>Salut &amp; co</Translation>\n<Other>x</Other>\n"},
         Appendix("1") + "<Sentence><OrigStartWS>1</OrigStartWS>\n<Start>1</Start>\n<Length>2</Length>\n"
                         "<TranStartWS> </TranStartWS>\n<Translation>" +
             Scrambled(u"Salut &amp; co") + "</Translation>\n<Other>x</Other>\n</Sentence>\n"},
        {"encrypt bare", MakeRequest(0, {{u"Encrypt", u"2"}}), "", u" Hi", {{1, 1, 2, 0, 1}}, {bonjour},
         Scrambled(u" Bonjour.")},
        {"encrypt value escaped", MakeRequest(1, {{u"Encrypt", u"<&>"}}), "", u"Hi", {{0, 0, 2, 0, 1}},
         {u"<Translation></Translation>\n"},
         Appendix("&lt;&amp;&gt;") +
             "<Sentence><Start>0</Start>\n<Length>2</Length>\n<Translation></Translation>\n</Sentence>\n"},
        {"server name", MakeRequest(), "Caf\xC3\xA9 <A&B>", u"Hi", {{0, 0, 2, 0, 1}}, {monde},
         Appendix("0", "<Server>Caf\xC3\xA9 &lt;A&amp;B&gt;</Server>") +
             "<Sentence><Start>0</Start>\n<Length>2</Length>\n<Translation>Monde</Translation>\n</Sentence>\n"},
        // Items of length 0 get an empty piece, before the next piece and at Done.
        {"empty items", MakeRequest(), "", u"Hi.  ", {{0, 0, 0, 0, 1}, {0, 0, 3, 0, 1}, {0, 3, 0, 2, 1}}, {bonjour},
         Appendix() + "<Sentence><Start>0</Start>\n<Length>0</Length>\n</Sentence>\n"
                      "<Sentence><Start>0</Start>\n<Length>3</Length>\n<Translation>Bonjour.</Translation>\n</Sentence>\n"
                      "<Sentence><Start>3</Start>\n<Length>0</Length>\n<OrigEndWS>2</OrigEndWS>\n"
                      "<TranEndWS>  </TranEndWS>\n</Sentence>\n"},
        {"surplus pieces", MakeRequest(), "", u"Hi.", {{0, 0, 3, 0, 1}}, {bonjour, monde, monde},
         Appendix() +
             "<Sentence><Start>0</Start>\n<Length>3</Length>\n<Translation>Bonjour.</Translation>\n</Sentence>\n"},
        {"engine errors", MakeRequest(), "", u"Hi.", {{0, 0, 3, 0, 1}},
         {u"<Translation>x</Translation>\n<Errors>bad</Errors>\n"},
         Appendix() + "<Sentence><Start>0</Start>\n<Length>3</Length>\n<Translation>x</Translation>\n"
                      "<Errors>bad</Errors>\n</Sentence>\n",
         true},
        {"no pieces", MakeRequest(), "", u"Hi.", {{0, 0, 3, 0, 1}}, {}, Appendix() + "<Errors>Unknown Error</Errors>\n"},
        {"no pieces bare", MakeRequest(0), "", u"Hi.", {{0, 0, 3, 0, 1}}, {}, "<Errors>Unknown Error</Errors>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case, also when empty, so that the name from "server name" does not put a
        // Server element into the cases after it. The reset has to come between this write and the
        // making of the sink, or the sink would work with settings read earlier.
        key_.SetString("Server Name", c.serverName);
        ResetServerSettingsForTesting();
        // A new event per case, so a signal left from an earlier case cannot satisfy the wait
        // below.
        foundation::Event done;
        auto sink = MakeSink<SocketTranslationSink>(platform::INVALID_SOCKET, platform::INVALID_SOCKET, &done, nullptr,
                                                    Text(c.source), Items(c.items), c.request, u"en");
        // The pieces are all written before the first result is checked, because the range is
        // evaluated once. Surplus pieces have to return S_OK as well.
        for (HRESULT result : WritePieces(sink.Get(), c.pieces)) {
            EXPECT_EQ(result, platform::S_OK);
        }
        EXPECT_EQ(sink->Done(1), platform::S_OK);
        // A timeout of 0 only polls: the event has to be signalled by the time Done returns.
        EXPECT_EQ(foundation::WaitAlertable(done.GetHandle(), 0), platform::WAIT_OBJECT_0);
        EXPECT_EQ(sink->KeptText(), Whole(c.body));
        EXPECT_EQ(sink->EngineError(), c.engineError);
    }
}

// The language of the error text is settled when the sink is made, not when the error is written:
// the German sink is ended after its override is gone and still answers in German.
TEST_F(SinkTest, UnknownErrorIsInTheCreatorsLanguage)
{
    // No piece is ever written to these sinks, which is what makes Done write the error text.
    auto make = [] {
        return MakeSink<SocketTranslationSink>(platform::INVALID_SOCKET, platform::INVALID_SOCKET, nullptr, nullptr,
                                               Text(u"Hi."), Items({{0, 0, 3, 0, 1}}), MakeRequest(0), u"en");
    };
    // Lives outside the block so that the sink outlasts the language override it was made under.
    platform::ComPtr<SocketTranslationSink> german;
    {
        foundation::ScopedUiLanguageOverride language(foundation::kUiGerman);
        german = make();
    }
    EXPECT_EQ(german->Done(1), platform::E_INVALIDARG);  // no completion event; the answer is ended all the same
    EXPECT_EQ(german->KeptText(), Whole("<Errors>Unbekannter Fehler</Errors>\n"));
    {
        foundation::ScopedUiLanguageOverride language(foundation::kUiChinese);
        auto chinese = make();
        chinese->Done(1);
        // The message is four characters of three UTF-8 bytes each.
        EXPECT_EQ(chinese->KeptText(), Whole("<Errors>\xE6\x9C\xAA\xE7\x9F\xA5\xE9\x94\x99\xE8\xAF\xAF</Errors>\n"));
    }
}

// Once Done has run the answer is closed: later pieces are refused and a second Done changes
// nothing.
TEST_F(SinkTest, NothingFollowsTheFirstDone)
{
    foundation::Event done;
    auto sink = MakeSink<SocketTranslationSink>(platform::INVALID_SOCKET, platform::INVALID_SOCKET, &done, nullptr,
                                                Text(u"Hi. Yo."), Items({{0, 0, 3, 1, 1}, {0, 4, 3, 0, 1}}),
                                                MakeRequest(0), u"en");
    // One piece for two items. The first item has a gap of one blank after it, hence "A "; the
    // second gets no text, and no error is added because a piece did arrive.
    WritePieces(sink.Get(), {u"<Translation>A</Translation>"});
    EXPECT_EQ(sink->Done(1), platform::S_OK);
    // A copy, so that the comparison below can show a change made by the late piece or the second
    // Done.
    const std::string answer = sink->KeptText();
    // After Done a piece gets an error code, unlike a surplus piece before Done, which is accepted
    // with S_OK and dropped.
    EXPECT_EQ(WritePieces(sink.Get(), {u"<Translation>B</Translation>"}),
              std::vector<HRESULT>{platform::STG_E_READFAULT});
    EXPECT_EQ(sink->Done(1), platform::S_OK);
    EXPECT_EQ(sink->KeptText(), answer);
    EXPECT_EQ(answer, Whole("A "));
    EXPECT_EQ(foundation::WaitAlertable(done.GetHandle(), 0), platform::WAIT_OBJECT_0);
    EXPECT_EQ(foundation::WaitAlertable(done.GetHandle(), 0), platform::WAIT_TIMEOUT);  // signalled once
}

TEST_F(SinkTest, SavesTheLastResponseWhenAsked)
{
    // Both values have to be in the registry before the reset, and the reset before the sink is
    // made.
    key_.SetBool("AlwaysLogRequests", true);
    key_.SetBool("LogLastOutput", true);
    ResetServerSettingsForTesting();
    auto sink = MakeSink<SocketTranslationSink>(platform::INVALID_SOCKET, platform::INVALID_SOCKET, nullptr, nullptr,
                                                Text(u"Hi."), Items({{0, 0, 3, 0, 1}}), MakeRequest(0), u"en");
    WritePieces(sink.Get(), {u"<Translation>Salut</Translation>"});
    // The result is not checked: without a completion event Done returns E_INVALIDARG, although
    // the answer is ended and saved.
    sink->Done(1);
    const std::string saved = testing_support::TemporaryRegistry::ReadFile(registry_.Folder() + "/LastResponse.xml");
    // The file holds the complete answer, HTTP head and padding included, but as UTF-16LE where
    // KeptText is UTF-8.
    EXPECT_EQ(saved, foundation::WideToBytes(foundation::ConvertToWide(Whole("Salut"), foundation::kCodePageUtf8),
                                             foundation::kCodePageUtf16Le, true));
}

// One translation through two engines, driven by hand: the first hop's empty piece keeps later pieces on
// their own items, and the correspondences are composed source -> target.
TEST_F(SinkTest, TwoHopComposition)
{
    const auto source = Text(u"Hi there. X. Ok");
    // "Hi there." is 0 to 8, "X." is 10 and 11, "Ok" is 13 and 14, with one blank between
    // neighbours.
    const auto items = Items({{0, 0, 9, 1, 1}, {0, 10, 2, 1, 1}, {0, 13, 2, 0, 1}});
    auto firstHop = std::make_shared<FirstHopResults>();
    foundation::Event firstDone;
    foundation::Event secondDone;
    auto pass = MakeSink<PassThruSink>(&firstDone, source, items, MakeRequest(), firstHop);
    auto source1 = MemoryTranslationSource::Create();
    auto composite = MakeSink<CompositeSocketTranslationSink>(platform::INVALID_SOCKET, platform::INVALID_SOCKET,
                                                              &secondDone, source1, source, items, MakeRequest(), u"en",
                                                              firstHop);
    // Each W holds a start, a length and a number that ties the two sides together. Number 1 links
    // "Hi" (0 2) in the source to "Salut" (0 5) in the translation, and number 2 links "there." (3
    // 6) to "la." (6 3).
    const std::u16string p0 = u"<Translation>Salut la.</Translation>\n<Correspondance><Shared><E><D>Hi</D>\n</E>\n"
                              u"</Shared>\n<Source><W>0 2 1 0</W>\n<W>3 6 2 0</W>\n</Source>\n"
                              u"<Trans><W>0 5 1 0</W>\n<W>6 3 2 0</W>\n</Trans>\n</Correspondance>\n";
    // Stands for the item "X.". It gives the second engine nothing to translate, but it still
    // takes its place in the first hop's results.
    const std::u16string p1 = u"<Translation></Translation>\n";
    const std::u16string p2 = u"<Translation>Bien</Translation>\n";
    WritePieces(pass.Get(), {p0, p1, p2});
    pass->Done(1);

    // The second engine reads two chunks: the empty translation gave it nothing.
    auto next = pass->NextSource();
    std::vector<std::u16string> chunks;
    platform::Bstr chunk;
    // Ends at the first result other than S_OK, so the first hop has to be done before this loop
    // for the source to report its end.
    while (next->ReadSentence(chunk.Out()) == platform::S_OK) {
        chunks.push_back(chunk.Text());
    }
    EXPECT_EQ(chunks, (std::vector<std::u16string>{u"Salut la.", u"Bien"}));

    // The source side here counts in the first hop's translation, "Salut la.": 7 ties "Salut" to
    // "Hallo", and 8 ties "la." to "da".
    const std::u16string q0 = u"<Translation>Hallo da.</Translation>\n<Correspondance><Shared><E><D>Hallo</D>\n</E>\n"
                              u"<E><D>da</D>\n</E>\n</Shared>\n<Source><W>0 5 7 0</W>\n<W>6 3 8 0</W>\n</Source>\n"
                              u"<Trans><W>0 5 7 0</W>\n<W>6 2 8 0</W>\n</Trans>\n</Correspondance>\n";
    const std::u16string q2 = u"<Translation>Gut</Translation>\n";
    // Two pieces for three items. The composite has to pass over the item whose first translation
    // was empty; otherwise "Gut" would land on "X." at 10 and not on "Ok" at 13.
    WritePieces(composite.Get(), {q0, q2});
    composite->Done(1);
    // Composing replaces only the source side. Number 7 covers 0 5 in "Salut la.", which the first
    // hop ties to 0 2 in the original, giving "0 2 7 0"; number 8 goes from 6 3 to 3 6, giving "3
    // 6 8 0". The Shared and Trans parts stay as the second engine wrote them. Each sentence also
    // carries the first hop's piece whole, tags included, and the skipped item has that piece but
    // no Translation.
    EXPECT_EQ(composite->KeptText(),
              Whole(Appendix() +
                    "<Sentence><Start>0</Start>\n<Length>9</Length>\n<OrigEndWS>1</OrigEndWS>\n"
                    "<TranEndWS> </TranEndWS>\n<Translation>Hallo da.</Translation>\n\n"
                    "<Correspondance><Shared><E><D>Hallo</D>\n</E>\n<E><D>da</D>\n</E>\n</Shared>\n"
                    "<Source><W>0 2 7 0</W>\n<W>3 6 8 0</W>\n</Source>\n"
                    "<Trans><W>0 5 7 0</W>\n<W>6 2 8 0</W>\n</Trans>\n</Correspondance>\n"
                    "<IntermediateTranslation>" + Utf8(p0) + "</IntermediateTranslation>\n</Sentence>\n"
                    "<Sentence><Start>10</Start>\n<Length>2</Length>\n<OrigEndWS>1</OrigEndWS>\n"
                    "<TranEndWS> </TranEndWS>\n<IntermediateTranslation>" + Utf8(p1) +
                    "</IntermediateTranslation>\n</Sentence>\n"
                    "<Sentence><Start>13</Start>\n<Length>2</Length>\n<Translation>Gut</Translation>\n"
                    "<IntermediateTranslation>" + Utf8(p2) + "</IntermediateTranslation>\n</Sentence>\n"));
}

// The shared results hold one entry while there are two items and three pieces, so both limits are
// passed in turn.
TEST_F(SinkTest, CompositeNeverReadsPastTheFirstHop)
{
    const auto items = Items({{0, 0, 2, 1, 1}, {0, 3, 2, 0, 1}});
    auto firstHop = std::make_shared<FirstHopResults>();
    auto pass = MakeSink<PassThruSink>(nullptr, Text(u"Aa Bb"), items, MakeRequest(), firstHop);
    WritePieces(pass.Get(), {u"<Translation>aa</Translation>\n"});  // the first hop stops early
    pass->Done(1);
    auto composite = MakeSink<CompositeSocketTranslationSink>(platform::INVALID_SOCKET, platform::INVALID_SOCKET,
                                                              nullptr, nullptr, Text(u"Aa Bb"), items, MakeRequest(),
                                                              u"en", firstHop);
    // Two pieces from one chunk read: the second has no first-hop entry to compose with.
    EXPECT_EQ(WritePieces(composite.Get(), {u"<Translation>A</Translation>\n", u"<Translation>B</Translation>\n",
                                            u"<Translation>C</Translation>\n"}),
              std::vector<HRESULT>(3, platform::S_OK));
    composite->Done(1);
    const std::string answer = composite->KeptText();
    // The second item still gets its translation, with an empty intermediate one in place of the
    // entry that does not exist.
    EXPECT_NE(answer.find("<Translation>B</Translation>\n<IntermediateTranslation></IntermediateTranslation>\n"),
              std::string::npos);
    // The third piece has no item left, so it is dropped although its write returned S_OK.
    EXPECT_EQ(answer.find("<Translation>C</Translation>"), std::string::npos);
}

// This sink gets no sentence items and joins the pieces just as they come, without appendix or
// HTTP head. ItemsDone therefore counts pieces written, here 2.
TEST_F(SinkTest, ScanSinkCollectsEveryPiece)
{
    foundation::Event done;
    auto source = MemoryTranslationSource::Create();
    auto sink = MakeSink<StringScanSink>(&done, source, Text(u"A. B."), MakeRequest());
    WritePieces(sink.Get(), {u"<Sentence><Start>0</Start>\n</Sentence>\n", u"<Errors>e</Errors>"});
    EXPECT_EQ(sink->Done(1), platform::S_OK);
    EXPECT_EQ(sink->CollectedText(), u"<Sentence><Start>0</Start>\n</Sentence>\n<Errors>e</Errors>");
    EXPECT_TRUE(sink->EngineError());
    EXPECT_EQ(sink->ItemsDone(), 2u);
}

// ExtractElement returns the content of the first matching element and removes that element, tags
// included, from the text it was given. An empty result alone does not tell a missing element from
// an empty one; the remaining text does, being unchanged in the first case.
TEST(ExtractElement, CutsOutTheWholeElement)
{
    struct Case {
        std::u16string text;
        std::u16string content;
        std::u16string rest;
    };
    const Case cases[] = {
        {u"a<C>x<y/></C>b<C>z</C>", u"x<y/>", u"ab<C>z</C>"},
        {u"a<C a=\"1\">x</C>", u"", u"a<C a=\"1\">x</C>"},  // tags with attributes are not found
        {u"</C>a<C>x", u"", u"</C>a<C>x"},                  // no closing tag after the opening one
        {u"<C></C>", u"", u""},
    };
    for (const Case& c : cases) {
        // A copy, because the call alters its argument and the cases are const.
        std::u16string text = c.text;
        EXPECT_EQ(ExtractElement(text, u"C"), c.content);
        EXPECT_EQ(text, c.rest);
    }
}

// Walks a source through its states: still filling, holding chunks, ended and exhausted.
TEST(MemoryTranslationSource, HandsOutChunksUntilTheEnd)
{
    auto source = MemoryTranslationSource::Create();
    EXPECT_EQ(source->ReadSentence(nullptr), platform::STG_E_INVALIDPOINTER);
    platform::Bstr chunk;
    // An empty text with S_OK means "nothing yet", so a reader must take the end from the result
    // and not from the text.
    EXPECT_EQ(source->ReadSentence(chunk.Out()), platform::S_OK);  // still filling: ask again later
    EXPECT_EQ(chunk.Text(), u"");
    source->Append(u"one");
    EXPECT_EQ(foundation::WaitAlertable(source->ChunkEvent(), 0), platform::WAIT_OBJECT_0);
    source->Append(u"two");
    EXPECT_EQ(source->ReadSentence(chunk.Out()), platform::S_OK);
    EXPECT_EQ(chunk.Text(), u"one");
    // The event is quiet although "two" is still queued. A reader that waited for the event before
    // each chunk would stall here; it has to go on reading after a chunk.
    EXPECT_EQ(foundation::WaitAlertable(source->ChunkEvent(), 0), platform::WAIT_TIMEOUT);  // reset by the read
    // An empty chunk is the end mark. Chunks queued before it are still handed out, then each
    // further read fails.
    source->Append(u"");
    EXPECT_EQ(source->ReadSentence(chunk.Out()), platform::S_OK);
    EXPECT_EQ(chunk.Text(), u"two");
    EXPECT_EQ(source->ReadSentence(chunk.Out()), platform::E_FAIL);
    EXPECT_EQ(source->ReadSentence(chunk.Out()), platform::E_FAIL);

    auto cut = MemoryTranslationSource::Create();
    cut->Append(u"left over");
    // Unlike the empty chunk, Exhaust also gives up what is queued: "left over" is never read.
    cut->Exhaust();
    EXPECT_EQ(cut->ReadSentence(chunk.Out()), platform::E_FAIL);
}

}  // namespace
}  // namespace server
