// Engine translation without HTTP: one engine or two, streamed or collected, the cache paths through a
// scripted cache, failures before and after the answer's head, and engines that report errors.
#include "EngineTranslationFixture.h"
#include "SocketPair.h"
#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"
#include "server/Answers.h"
#include "server/EngineTranslation.h"
#include "server/TranslateAnswer.h"

#include <algorithm>

namespace server {
namespace {

using namespace server::testing;

// Calls TranslateWithCache directly and checks the collected text, the bytes on a socket pair, and
// the engine objects left behind. With a null socket pointer the answer is only collected. With a
// socket field it is also sent, and the field becomes INVALID_SOCKET once the socket has been
// handed over. A failure before that point leaves the field alone, so the caller can still write
// an error answer. A scripted cache decides whether an answer is read from the store, added to it
// or simply translated.
std::string Narrow(std::u16string_view text) { return Utf8(text); }

TEST_F(EngineTranslationTest, OneEngineCollectsTheWholeAnswer)
{
    RequestContext request = Prepared(u"en", u"fr", u"Hello there. Bye.");
    std::u16string out;
    ASSERT_TRUE(TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, true, request.sourceText, out));
    const std::string answer = Narrow(out);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // answer begins with the HTTP header and the answer's head.
    EXPECT_EQ(answer.rfind(std::string(kStreamedAnswerHeader) + TranslateAnswerHead(), 0), 0u);
    EXPECT_NE(answer.find("<SourceLanguage>en</SourceLanguage>\n<TranslationLanguage>fr</TranslationLanguage>\n"),
              std::string::npos);
    EXPECT_NE(answer.find("<Translation>{Mark:en-fr}Hello there.</Translation>"), std::string::npos);
    EXPECT_NE(answer.find("<Translation>{Mark:en-fr}Bye.</Translation>"), std::string::npos);
    // The engine got the corresponding words by default.
    EXPECT_NE(answer.find("<Correspondance>"), std::string::npos);
}

TEST_F(EngineTranslationTest, StreamingHandsTheSocketToTheSinkAtOnce)
{
    SocketPair pair;
    Socket field = pair.ServerEnd();
    // The descriptor now belongs to field alone; the pair must not keep a second hold on a socket
    // that the call takes over.
    pair.ServerEnd() = platform::INVALID_SOCKET;
    pair.ClientDoneSending();
    RequestContext request = Prepared(u"en", u"fr", u"One. Two.");
    std::u16string out;
    ASSERT_TRUE(TranslateWithCache(request, &field, platform::INVALID_SOCKET, true, request.sourceText, out));
    // The call took the descriptor out of the caller's field, so the caller can no longer write to
    // it or close it.
    EXPECT_EQ(field, platform::INVALID_SOCKET);
    const std::string received = pair.ClientReceivesAll();
    EXPECT_EQ(received.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    EXPECT_NE(received.find("{Mark:en-fr}One."), std::string::npos);
    EXPECT_NE(received.find("</TranslateResponse>\r\n"), std::string::npos);
}

TEST_F(EngineTranslationTest, TwoHopsWithTwoEnginesAndWithOne)
{
    struct Case {
        std::u16string target;
        std::string translation;
        std::string intermediate;
    };
    // The marks nest in the order of the hops. For es, the first hop turns "Good day." into
    // "{Mark:en-de}Good day.", and the second puts "{MarkB:de-es}" in front of that. The
    // intermediate translation is the text after the first hop, so it is the same in both cases.
    const Case cases[] = {
        {u"es", "<Translation>{MarkB:de-es}{Mark:en-de}Good day.</Translation>",
         "<IntermediateTranslation><Translation>{Mark:en-de}Good day.</Translation>"},
        {u"nl", "<Translation>{Mark:de-nl}{Mark:en-de}Good day.</Translation>",
         "<IntermediateTranslation><Translation>{Mark:en-de}Good day.</Translation>"},
    };
    for (const Case& c : cases) {
        RequestContext request = Prepared(u"en", c.target, u"Good day.");
        std::u16string out;
        ASSERT_TRUE(TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, true, request.sourceText, out));
        const std::string answer = Narrow(out);
        EXPECT_NE(answer.find(c.translation), std::string::npos) << answer;
        EXPECT_NE(answer.find(c.intermediate), std::string::npos) << answer;
        // The answer names the request's own pair, not a hop's.
        EXPECT_NE(answer.find("<SourceLanguage>en</SourceLanguage>"), std::string::npos);
        // Checked inside the loop, so that objects left by one path are not put down to the other.
        EXPECT_EQ(testing_support::SampleLiveObjects(), 0);
    }
}

TEST_F(EngineTranslationTest, UnknownPairIsRefusedInTheUiLanguageAndKeepsTheSocket)
{
    struct Case {
        int uiLanguage;
        std::u16string text;
    };
    const Case cases[] = {
        {foundation::kUiEnglish, u"Translation request for unknown language pair"},
        {foundation::kUiGerman, u"Übersetzungsanfrage für unbekanntes Sprachenpaar"},
        {foundation::kUiFrench, u"Requête de traduction d\u2019une paire de langues inconnue"},
    };
    for (const Case& c : cases) {
        // The override ends with each pass of the loop, so a case cannot pass its language on to
        // the next.
        foundation::ScopedUiLanguageOverride language(c.uiLanguage);
        RequestContext request = Prepared(u"en", u"xx", u"Hello.");
        Socket field = 12345;  // never touched
        std::u16string out;
        try {
            TranslateWithCache(request, &field, platform::INVALID_SOCKET, true, request.sourceText, out);
            // Records the failure without throwing, so a missing exception does not end up in the
            // catch block.
            ADD_FAILURE() << "no exception";
        } catch (const foundation::StringException& error) {
            EXPECT_EQ(error.GetMessage(), Narrow(c.text));
        }
        // The pair is refused before the socket is taken over, so the field keeps its value.
        EXPECT_EQ(field, 12345);
    }
}

TEST_F(EngineTranslationTest, EngineWithoutTheInterfaceFailsToStartBeforeAnythingIsSent)
{
    SocketPair pair;
    // Unlike in the streaming tests, the pair keeps its descriptor too: the call is expected to
    // leave the socket alone, and the last check compares the two.
    Socket field = pair.ServerEnd();
    RequestContext request = Prepared(u"en", u"ru", u"Hello.");
    std::u16string out;
    try {
        TranslateWithCache(request, &field, platform::INVALID_SOCKET, true, request.sourceText, out);
        ADD_FAILURE() << "no exception";
    } catch (const foundation::StringException& error) {
        EXPECT_EQ(error.GetMessage(), "FAILED TO START ENGINE");
    }
    // The socket is still the connection's: the error answer can be written on it.
    EXPECT_EQ(field, pair.ServerEnd());
}

TEST_F(EngineTranslationTest, EngineFailingAfterTheHeadEndsTheStreamWithTheErrorElement)
{
    SocketPair pair;
    Socket field = pair.ServerEnd();
    pair.ServerEnd() = platform::INVALID_SOCKET;
    pair.ClientDoneSending();
    RequestContext request = Prepared(u"en", u"pt", u"Hello.");
    std::u16string out;
    // The exception still reaches the caller, although the sink has already closed the answer
    // properly for the client.
    EXPECT_THROW(TranslateWithCache(request, &field, platform::INVALID_SOCKET, true, request.sourceText, out),
                 foundation::HResultException);
    // No error answer can follow on a stale descriptor.
    EXPECT_EQ(field, platform::INVALID_SOCKET);
    const std::string received = pair.ClientReceivesAll();
    // The HTTP status and the answer's head were already sent when the engine failed, so the
    // failure can only be told inside the body, as an Errors element before the closing tags.
    EXPECT_NE(received.find("<return>\n<Appendix>"), std::string::npos);
    EXPECT_NE(received.find("<Errors>Unknown Error</Errors>\n</return>\r\n</TranslateResponse>"), std::string::npos);
}

TEST_F(EngineTranslationTest, FailingSecondHopReturnsOnlyOnceTheFirstEngineIsDone)
{
    // The delay and the four sentences keep the first hop, en to sv, busy, so the second hop, sv
    // to fi, can fail while the first is still running.
    RequestContext request =
        Prepared(u"en", u"fi", u"One. Two. Three. Four.", {{u"SampleDelay", u"40"}});
    std::u16string out;
    EXPECT_THROW(TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, true, request.sourceText, out),
                 foundation::HResultException);
    // Checked at once, without the grace period of the fixture.
    EXPECT_EQ(testing_support::SampleLiveObjects(), 0);
}

TEST_F(EngineTranslationTest, BadEngineIsDroppedFromThePoolAndLogged)
{
    SetDword("AlwaysLogRequests", 1);
    struct Case {
        std::u16string target;
        std::u16string badProgId;
    };
    const Case cases[] = {
        {u"ja", u"Wendlemark.Sample.Errors"},  // one engine
        {u"pl", u"Wendlemark.Sample.Errors"},  // the first of two hops
    };
    for (const Case& c : cases) {
        // Puts the engine into the pool beforehand. Without this the empty pool checked below
        // would prove nothing, since nothing might have been there to drop.
        TheEnginePool().EnsureLoaded(c.badProgId);
        ASSERT_EQ(TheEnginePool().ProgIDs(), std::vector<std::u16string>{c.badProgId});
        ASSERT_EQ(testing_support::SampleLiveObjects(), 1);
        auto cache = std::make_shared<ScriptedCache>();
        // This status asks for the answer to be stored, so the empty list of added keys shows that
        // a bad translation is kept out of the cache.
        cache->status = kCacheStoreAfter;
        InstallTranslationCache(cache);
        RequestContext request = Prepared(u"en", c.target, u"Hello.");
        std::u16string out;
        // An engine that reports errors gives false and an empty text, whereas an engine that
        // fails outright throws.
        EXPECT_FALSE(TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, true, request.sourceText, out));
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(cache->addedKeys.empty());
        EXPECT_TRUE(TheEnginePool().ProgIDs().empty());
        testing_support::ExpectNoSampleObjectsLeft();
    }
    const std::string log = ErrorLog();
    // One line for each of the two cases: the engine is logged once per request, also when it is
    // only the first of two hops.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find("removing bad engine Wendlemark.Sample.Errors at "), std::string::npos);
    EXPECT_NE(log.find(" because of bad translation\r\n"), std::string::npos);
}

TEST_F(EngineTranslationTest, StoredAnswerIsSentByteForByteWithoutAnEngine)
{
    auto cache = std::make_shared<ScriptedCache>();
    cache->status = 7;  // counts as stored
    // No engine serves this pair: the stored answer needs none.
    RequestContext request = Prepared(u"en", u"xx", u"Cached text.");
    // The last two bytes are é in UTF-8. The client gets them unchanged, while out holds the
    // decoded text with é as one UTF-16 unit.
    const std::string stored = "HTTP/1.0 200 OK\r\n\r\nstored \xC3\xA9";
    // The key depends on the request's options as well as its text, so it is made from the
    // prepared request; one made before the options are set could differ and never be found.
    cache->stored[MakeCacheKey(request, request.sourceText)] = stored;
    InstallTranslationCache(cache);
    SocketPair pair;
    Socket field = pair.ServerEnd();
    pair.ServerEnd() = platform::INVALID_SOCKET;
    pair.ClientDoneSending();
    std::u16string out;
    ASSERT_TRUE(TranslateWithCache(request, &field, platform::INVALID_SOCKET, true, request.sourceText, out));
    EXPECT_EQ(out, u"HTTP/1.0 200 OK\r\n\r\nstored é");
    EXPECT_EQ(field, platform::INVALID_SOCKET);
    EXPECT_EQ(pair.ClientReceivesAll(), stored);
    EXPECT_TRUE(cache->addedKeys.empty());
}

TEST_F(EngineTranslationTest, UnreadableStoredAnswerIsTranslatedAfresh)
{
    auto cache = std::make_shared<ScriptedCache>();
    // The scripted cache returns an empty string for a missing key, and the call takes that as no
    // answer and translates.
    cache->status = kCacheStored;  // but nothing is stored under the key
    InstallTranslationCache(cache);
    RequestContext request = Prepared(u"en", u"fr", u"Hello.");
    std::u16string out;
    ASSERT_TRUE(TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, true, request.sourceText, out));
    EXPECT_NE(Narrow(out).find("{Mark:en-fr}Hello."), std::string::npos);
    // The status said stored and not store-after, so the fresh answer is not added.
    EXPECT_TRUE(cache->addedKeys.empty());
}

TEST_F(EngineTranslationTest, AnswerToStoreIsCollectedThenSentWholeAndStored)
{
    auto cache = std::make_shared<ScriptedCache>();
    cache->status = kCacheStoreAfter;
    InstallTranslationCache(cache);
    SocketPair pair;
    Socket field = pair.ServerEnd();
    pair.ServerEnd() = platform::INVALID_SOCKET;
    pair.ClientDoneSending();
    RequestContext request = Prepared(u"en", u"fr", u"Store me. Twice.");
    std::u16string out;
    ASSERT_TRUE(TranslateWithCache(request, &field, platform::INVALID_SOCKET, true, request.sourceText, out));
    EXPECT_EQ(field, platform::INVALID_SOCKET);
    const std::string received = pair.ClientReceivesAll();
    ASSERT_EQ(cache->addedKeys.size(), 1u);
    EXPECT_EQ(cache->addedKeys[0], MakeCacheKey(request, request.sourceText));
    // Cache, client and caller get the same bytes, HTTP head included, so a later hit can be sent
    // as it is.
    EXPECT_EQ(cache->stored[cache->addedKeys[0]], received);
    EXPECT_EQ(Narrow(out), received);
    EXPECT_NE(received.find("{Mark:en-fr}Twice."), std::string::npos);
}

TEST_F(EngineTranslationTest, NoCacheIsAskedWhenTheRequestIsNotCached)
{
    auto cache = std::make_shared<ScriptedCache>();
    cache->should = false;
    // This status would lead to a stored answer if the cache were asked. ShouldCache says no
    // first, so no key reaches CheckCacheStatus.
    cache->status = kCacheStored;
    InstallTranslationCache(cache);
    RequestContext request = Prepared(u"en", u"fr", u"Hello.");
    std::u16string out;
    ASSERT_TRUE(TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, true, request.sourceText, out));
    EXPECT_TRUE(cache->askedKeys.empty());
}

TEST_F(EngineTranslationTest, DocumentTranslationGetsPlainOutputEvenWhenEncryptionIsAsked)
{
    RequestContext request = Prepared(u"en", u"fr", u"Secret words.", {{u"Encrypt", u"1"}});
    std::u16string out;
    // The fourth argument is false here and true in the other tests. With false, the call sets
    // Encrypt to 0 while it runs, and the answer names the option with that value.
    ASSERT_TRUE(TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, false, request.sourceText, out));
    const std::string answer = Narrow(out);
    EXPECT_NE(answer.find("<Encrypt>0</Encrypt>"), std::string::npos);
    EXPECT_NE(answer.find("<Translation>{Mark:en-fr}Secret words.</Translation>"), std::string::npos);
    // The option is back as it was once the call is over.
    EXPECT_EQ(request.GetOptionOrDefault(u"Encrypt", u"0"), u"1");
    // The option exists twice, as a parsed value and inside the options text, and both must be
    // restored or later readers of the request would disagree.
    EXPECT_NE(request.optionsText.find(u"<t:Option Name=\"Encrypt\">1</t:Option>"), std::u16string::npos);
}

TEST(CacheKey, KeepsLengthAndPairAndTellsEveryDifferentRequestApart)
{
    text::TranslationRequest request;
    request.sourceLang = u"en";
    request.targetLang = u"fr";
    const std::string key = MakeCacheKey(request, u"abc");
    // The key is the text length in decimal, the source code, the target code and then 32
    // characters that depend on text and options. For "abc" from en to fr that is "3", "en" and
    // "fr", 5 characters, and 37 in all.
    EXPECT_EQ(key.rfind("3enfr", 0), 0u);
    EXPECT_EQ(key.size(), 5u + 32u);
    // Equal requests must give equal keys, or a stored answer could not be found again.
    EXPECT_EQ(MakeCacheKey(request, u"abc"), key);
    // Anagrams had one key under a sum of code units.
    EXPECT_NE(MakeCacheKey(request, u"cba"), key);
    text::TranslationRequest other = request;
    other.SetOption(u"CorrespondingWord", u"0", true);
    EXPECT_NE(MakeCacheKey(other, u"abc"), key);
    // Long codes are never cut, so keys that differ late stay apart.
    text::TranslationRequest longA = request;
    // The two codes are 41 characters long and differ only in the last one.
    longA.sourceLang = std::u16string(40, u'a') + u"1";
    text::TranslationRequest longB = request;
    longB.sourceLang = std::u16string(40, u'a') + u"2";
    EXPECT_NE(MakeCacheKey(longA, u"abc"), MakeCacheKey(longB, u"abc"));
    // The length 250000 has six digits and the codes take four, so even a long text gives a key of
    // only 42 characters.
    EXPECT_EQ(MakeCacheKey(request, std::u16string(250000, u'x')).size(), 6u + 4u + 32u);
}

}  // namespace
}  // namespace server
