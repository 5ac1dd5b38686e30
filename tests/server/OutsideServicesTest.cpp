// Tests of the outside translation services against a loopback server that plays both: pair tests, the
// requests as sent, reading the answers, the batch answers, the back-end choice and the language commands.
#include "AnswerBytes.h"
#include "Exchange.h"
#include "SocketPair.h"
#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "server/GoogleLanguageCommands.h"
#include "server/GoogleTranslation.h"
#include "server/OutsideBatchTranslation.h"
#include "server/OutsideServiceEndpoints.h"
#include "server/EnginePool.h"
#include "server/OutsideServiceHandlers.h"
#include "server/RouteHandlers.h"
#include "server/RemoteTranslationService.h"
#include "server/ServerSettings.h"
#include "server/TextTranslation.h"
#include "tests/support/TemporaryRegistry.h"
#include "tests/webaccess/LoopbackHttpServer.h"
#include "text/ElementReading.h"
#include "text/ScrambledTextEscaping.h"
#include "text/TextScrambler.h"
#include "text/URLEncoding.h"
#include "text/XMLEscaping.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

namespace server {
namespace {

using namespace server::testing;
using text::SentenceItem;
using webaccess::testing::Answer;
using webaccess::testing::LoopbackHttpServer;
using webaccess::testing::ReceivedRequest;
using webaccess::testing::Responder;

// Drives the vendor and Google back ends from request building to the finished answer. Plain tests
// check pairs, request text and answer parsing without a network; the fixture tests send real
// requests to a loopback server and read the answer from a socket pair. Settings, endpoints,
// caches and route handlers are shared by the tests, so the fixture sets them up in its
// constructor and puts them back in its destructor. A test that needs Google stores a key first,
// and one that needs routing installs the services itself.
constexpr const char* kKey = "AIza+k&y=1";

std::string Utf8(std::u16string_view text) { return foundation::ConvertToNarrow(text, foundation::kCodePageUtf8); }
std::u16string Wide(const std::string& utf8) { return foundation::ConvertToWide(utf8, foundation::kCodePageUtf8); }

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" occurs twice in "aaa".
std::size_t Count(std::u16string_view text, std::u16string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The query parameters of a request target, decoded.
std::map<std::string, std::string> QueryOf(const std::string& target)
{
    std::map<std::string, std::string> values;
    std::size_t at = target.find('?');
    // Here at stands on the "?" or "&" in front of a parameter, and becomes npos after the last
    // one, which ends the loop.
    while (at != std::string::npos) {
        std::size_t next = target.find('&', at + 1);
        std::string pair = target.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        std::size_t equals = pair.find('=');
        // Decoding comes after splitting, so an encoded "%26" or "%3d" inside a value cannot be
        // taken for a separator. A parameter without "=" gets its own name as value, since npos +
        // 1 wraps to 0: "?a=1&b" gives a=1 and b=b.
        values[pair.substr(0, equals)] = text::URLDecode(pair.substr(equals + 1));
        at = next;
    }
    return values;
}

// The return text of a translate answer, with the answer's own escaping undone.
std::u16string ReturnText(const std::string& answer)
{
    return text::UnescapeXML(text::GetElementTextW(Wide(answer), u"return"));
}

// A request as plain-text translation leaves it, with the items of the server's own splitter or given ones.
RequestContext Request(std::u16string source, std::u16string target, std::u16string sourceText,
                       std::vector<SentenceItem> items, int transVersion = 1)
{
    RequestContext request;
    request.documentFormat = "text";
    // Version 1 gives an answer of Sentence elements and version 0 gives bare text; the tests pass
    // 0 where they compare the whole returned text.
    request.transVersion = transVersion;
    request.sourceLang = std::move(source);
    request.targetLang = std::move(target);
    request.sourceText = std::move(sourceText);
    request.sentenceItems = std::move(items);
    return request;
}

// Runs a driver on one end of a socket pair; the bytes the client received.
template <class Driver>
std::string RunDriver(Driver driver, RequestContext& request)
{
    SocketPair pair;
    pair.ClientDoneSending();
    Socket field = pair.ServerEnd();
    // The handle moves from the pair to field, so it has one holder while the driver runs. The
    // driver must leave field invalid, which the check below confirms.
    pair.ServerEnd() = platform::INVALID_SOCKET;
    // The driver's own return value stays empty because it writes the whole answer to the socket,
    // where the client end picks it up afterwards.
    EXPECT_EQ(driver(request, &field), u"");
    EXPECT_EQ(field, platform::INVALID_SOCKET);
    return pair.ClientReceivesAll();
}

// Plays the vendor's service and the Google service on one loopback port. The vendor answers "V:" and the
// sentence, but drops the connection for a sentence holding "Drop"; Google answers "G:" and the sentence,
// with an empty translation for a sentence holding "Empty".
class OutsideServicesTest : public ::testing::Test {
protected:
    OutsideServicesTest()
        : server_([](const ReceivedRequest& request, Responder& responder) {
              // The method alone tells the two services apart: the vendor is called with POST and
              // Google with GET.
              if (request.method == "POST") {
                  std::string sentence = text::GetElementTextA(request.body, "aStrSourceText");
                  if (sentence.find("Drop") != std::string::npos) {
                      // Returning without a Send is what drops the connection, so the caller sees
                      // a failed call and not an error answer.
                      return;
                  }
                  // The sentence is echoed as it stood in the request body, still XML-escaped, so
                  // an "&amp;" sent comes back as "&amp;" and the answer remains well-formed.
                  responder.Send(Answer(200, "OK",
                                        "<?xml version=\"1.0\"?><soap:Envelope><soap:Body><QZETransResponse>"
                                        "<QZETransResult>V:" + sentence + "</QZETransResult></QZETransResponse>"
                                        "</soap:Body></soap:Envelope>",
                                        "Content-Type: text/xml; charset=utf-8\r\n"));
                  return;
              }
              std::string q = QueryOf(request.target)["q"];
              // The sentence goes into the JSON string without escaping, so sentences used with
              // this fixture must not contain quotes or backslashes.
              std::string translated = q.find("Empty") != std::string::npos ? "" : "G:" + q;
              responder.Send(Answer(200, "OK",
                                    "{\"data\": {\"translations\": [{\"translatedText\": \"" + translated + "\"}]}}",
                                    "Content-Type: application/json; charset=UTF-8\r\n"));
          })
    {
        Reset();
        // Saved before a test can install handlers of its own, so the destructor can restore
        // exactly what was there.
        previousHandlers_ = CurrentRouteHandlers();
        // Both services lead to the same port. The vendor's endpoint is a bare host and port,
        // while Google's is a base address with its scheme.
        SetOutsideServiceEndpointsForTesting({server_.Address(), "http://" + server_.Address(), false});
    }
    ~OutsideServicesTest() override
    {
        ResetOutsideServiceEndpointsForTesting();
        // Runs after every test, including those that never installed the services, so no back end
        // stays installed for the next test.
        InstallOutsideServices(nullptr);
        InstallRouteHandlers(previousHandlers_);
        Reset();
    }
    static void Reset()
    {
        ResetServerSettingsForTesting();
        ResetEngineCaches();
    }

    static void SetKey(const std::string& key)
    {
        // A failed ASSERT leaves only this function, not the calling test, which would then go on
        // without a key.
        ASSERT_TRUE(StoreProtectedSetting("GoogleTranslateKey", key));
        // Settings are reset after storing, so that the next reader sees the new key and not
        // values loaded earlier.
        ResetServerSettingsForTesting();
    }

    // Declared first, so it is built before and destroyed after the other members; the Reset calls
    // in the constructor and destructor both run while the temporary registry is in place.
    testing_support::TemporaryRegistry registry_;
    LoopbackHttpServer server_;
    std::shared_ptr<RouteHandlers> previousHandlers_;
};

// Below the handlers under test: records the routes that reach it and handles none.
class RouteRecorder : public RouteHandlers {
public:
    bool Handle(Route route, HTTPConnectionThread&, const std::u16string&, bool) override
    {
        // Requests may be handled on another thread than the test's, so both the recording here
        // and the test's reading of routes take the mutex.
        std::lock_guard<std::mutex> lock(mutex);
        routes.push_back(route);
        return false;
    }
    std::mutex mutex;
    std::vector<Route> routes;
};

TEST(OutsideServicePairs, VendorPairsCodesAndGooglePairs)
{
    struct Case {
        std::u16string_view source, target;
        bool vendor;
    };
    for (const Case& c : {Case{u"en", u"ko", true}, Case{u"ja", u"en", true}, Case{u"ja", u"ko", true},
                          Case{u"ko", u"en", true}, Case{u"ko", u"ja", true}, Case{u"en", u"ja", false},
                          Case{u"ko", u"ko", false}, Case{u"EN", u"ko", false}, Case{u"", u"", false}}) {
        // Direction and case both count: ja to en is a vendor pair but en to ja is not, and "EN"
        // does not match "en".
        EXPECT_EQ(IsRemoteServicePair(c.source, c.target), c.vendor) << Utf8(c.source) << " " << Utf8(c.target);
    }
    EXPECT_EQ(RemoteServiceLanguageCode(u"en"), u"E");
    EXPECT_EQ(RemoteServiceLanguageCode(u"ja"), u"J");
    EXPECT_EQ(RemoteServiceLanguageCode(u"ko"), u"K");
    // Codes other than the three known ones come back unchanged, including "KO" in capitals.
    EXPECT_EQ(RemoteServiceLanguageCode(u"zh"), u"zh");
    EXPECT_EQ(RemoteServiceLanguageCode(u"KO"), u"KO");

    OutsideServiceBackEnds services;
    EXPECT_TRUE(services.IsRemoteServicePair(u"ja", u"en"));
    EXPECT_TRUE(services.IsGoogleLanguagePair(u"en", u"sq"));
    EXPECT_TRUE(services.IsGoogleLanguagePair(u"yi", u"fr"));
    // A Google pair needs at least one further language: sq and yi qualify the pairs above, while
    // en and fr are both in the main list.
    EXPECT_FALSE(services.IsGoogleLanguagePair(u"en", u"fr"));
}

TEST(OutsideServiceRequests, VendorBodyAndGooglePath)
{
    EXPECT_EQ(BuildRemoteServiceRequest(u"E", u"K", u"Tom & Jerry <3 über"),
              u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              u"<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              u"xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">\r\n"
              u"<soap12:Body>\r\n"
              u"<QZETrans xmlns=\"http://tempuri.org/\">\r\n"
              u"<aStrSourceLang>E</aStrSourceLang>\n"
              u"<aStrTransLang>K</aStrTransLang>\n"
              u"<aStrSourceText>Tom &amp; Jerry &lt;3 über</aStrSourceText>\n"
              u"</QZETrans>\r\n"
              u"</soap12:Body>\r\n"
              u"</soap12:Envelope>\r\n");

    // Every value is one parameter, whatever it holds; bytes beyond ASCII are encoded one by one.
    EXPECT_EQ(BuildGoogleTranslatePath("k&y=1", "a & b = c?", "en", "sq"),
              "/language/translate/v2?key=k%26y%3d1&q=a%20%26%20b%20%3d%20c%3f&source=en&target=sq");
    // In UTF-8 "ü" is the two bytes C3 BC, so it becomes two escapes, "%c3%bc", in lower-case hex.
    EXPECT_EQ(BuildGoogleTranslatePath("k", Utf8(u"ü"), "de", "yi"), "/language/translate/v2?key=k&q=%c3%bc&source=de&target=yi");
    // No fixed buffer: a long sentence is sent whole.
    EXPECT_EQ(BuildGoogleTranslatePath("k", std::string(3000, 'a'), "en", "sq").size(), 3000u + 51u);
}

TEST(OutsideServiceRequests, GoogleAnswersReadOrGiveTheSourceBack)
{
    struct Case {
        const char* answer;
        std::u16string_view expected;
    };
    // An empty translation, a missing or wrongly typed member, an error object and text that is
    // not JSON have the same outcome: the source text passed in is returned, and nothing is
    // thrown.
    const Case cases[] = {
        {R"({"data":{"translations":[{"translatedText":"Mirëdita"}]}})", u"Mirëdita"},
        // Comments are allowed; only the first translation counts.
        {"// answer\n{\"data\":{\"translations\":[{\"translatedText\":\"a\"},{\"translatedText\":\"b\"}]}}", u"a"},
        // The service's HTML references are decoded after reading, so a quote cannot cut the JSON short.
        {R"({"data":{"translations":[{"translatedText":"he said &quot;yes&quot; &amp; l&#39;ami"}]}})",
         u"he said \"yes\" & l'ami"},
        {R"({"data":{"translations":[{"translatedText":""}]}})", u"source"},
        {R"({"data":{"translations":[]}})", u"source"},
        {R"({"data":{"translations":[{"text":"x"}]}})", u"source"},
        {R"({"data":{"translations":[{"translatedText":42}]}})", u"source"},
        {R"({"data":[1,2]})", u"source"},
        {R"({"error":{"code":400,"message":"API key not valid"}})", u"source"},
        {"[1,2,3]", u"source"},
        {"<html>Bad Request</html>", u"source"},
        {"", u"source"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadGoogleTranslation(Wide(c.answer), u"source"), c.expected) << c.answer;
    }
    // Nesting 5000 levels deep could exhaust the stack of a reader that recurses per level; the
    // expected result is again the source text.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    EXPECT_EQ(ReadGoogleTranslation(Wide(deep), u"source"), u"source");
}

TEST(OutsideServiceAnswers, BareTextAndSentenceElements)
{
    std::vector<std::u16string> asked;
    auto translate = [&asked](std::u16string_view sentence) {
        asked.emplace_back(sentence);
        return u"[" + std::u16string(sentence) + u"]";
    };

    // Bare text: the cleaned-up leading characters before the translation, nothing around it otherwise.
    RequestContext bare = Request(u"en", u"sq", u"  One. Two.\r\n",
                                  {{2, 2, 4, 0, 1}, {1, 7, 4, 2, 0}}, 0);
    // An item gives the count of characters before the sentence, its start, its length, the count
    // after it and the translate flag. The second item takes one space before "Two." at 7 and two
    // characters after it, the "\r\n".
    EXPECT_EQ(BuildOutsideServiceAnswer(bare, translate), u"  [One.] [Two.]\r\n");
    // Every item is translated, in order, whatever its translate flag.
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"One.", u"Two."}));

    RequestContext plain = Request(u"en", u"sq", u"One.", {{0, 0, 4, 0, 1}});
    // With no characters around the sentence, the elements for them are left out altogether and
    // only start, length and translation remain.
    EXPECT_EQ(BuildOutsideServiceAnswer(plain, translate),
              u"<Sentence><Start>0</Start>\n<Length>4</Length>\n<Translation>[One.]</Translation>\n</Sentence>\n");

    // The source characters around a sentence are escaped for XML unless the request is a batch; the
    // translation is inserted as it came.
    RequestContext spaced = Request(u"en", u"sq", u"<b> One & ", {{4, 4, 3, 3, 1}});
    // In "<b> One & " the sentence "One" starts at 4 and is 3 long; the four characters "<b> "
    // precede it and the three of " & " follow. The two counts refer to source characters, not to
    // their escaped form.
    const std::u16string element = u"<Sentence><OrigStartWS>4</OrigStartWS>\n<Start>4</Start>\n<Length>3</Length>\n"
                                   u"<OrigEndWS>3</OrigEndWS>\n<TranStartWS>&lt;b&gt; </TranStartWS>\n"
                                   u"<TranEndWS> &amp; </TranEndWS>\n<Translation>[One]</Translation>\n</Sentence>\n";
    EXPECT_EQ(BuildOutsideServiceAnswer(spaced, translate), element);
    spaced.SetOption(u"Batch", u"1", true);
    std::u16string unescaped = element;
    // The replaced lengths are those of the escaped forms: 4 + 1 + 4 + 1 = 10 for the leading part
    // and 1 + 5 + 1 = 7 for the trailing one. The counts in the element stay 4 and 3.
    unescaped.replace(unescaped.find(u"&lt;b&gt; "), 10, u"<b> ");
    unescaped.replace(unescaped.find(u" &amp; "), 7, u" & ");
    EXPECT_EQ(BuildOutsideServiceAnswer(spaced, translate), unescaped);

    // Items reaching past the text give what lies inside it; nothing is read beyond the end.
    RequestContext cut = Request(u"en", u"sq", u"Hi", {{0, 1, 9, 5, 1}, {0, 7, 2, 0, 1}}, 0);
    asked.clear();
    // The first item starts at 1 and asks for 9 characters, but only "i" is left. The second
    // starts at 7, past the end, and still calls the translator, with an empty sentence.
    EXPECT_EQ(BuildOutsideServiceAnswer(cut, translate), u"[i][]");
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"i", u""}));
}

TEST_F(OutsideServicesTest, VendorCallsOnePerSentenceAndAFailedCallGivesTheFixedText)
{
    RequestContext request = Request(u"en", u"ko", u"One. Drop two. Three & four.",
                                     {{0, 0, 4, 1, 1}, {0, 5, 9, 1, 1}, {0, 15, 13, 0, 1}});
    const std::string answer = RunDriver(TranslateBatchRemoteService, request);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(answer.rfind(kAnswerHttpHead + kAnswerOpening, 0), 0u) << answer;
    const std::u16string returned = ReturnText(answer);
    EXPECT_EQ(Count(returned, u"<Sentence>"), 3u);
    EXPECT_NE(returned.find(u"<Translation>V:One.</Translation>"), std::u16string::npos) << Utf8(returned);
    // The dropped call costs only its own sentence: the fixed text takes its place and the
    // sentence after it is still translated.
    EXPECT_NE(returned.find(u"<Translation>unknown error</Translation>"), std::u16string::npos);
    // The result element's text is taken as it stands: the entity the service echoed stays written.
    EXPECT_NE(returned.find(u"<Translation>V:Three &amp; four.</Translation>"), std::u16string::npos);

    std::vector<ReceivedRequest> seen = server_.Requests();
    // Indexing an empty vector would be undefined, so the test stops here if no request arrived.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/QZETrans/Service.asmx");
    // SOAP 1.2, whose envelope namespace the request uses, has no SOAPAction header; that belongs
    // to SOAP 1.1.
    EXPECT_EQ(seen[0].headers.find("SOAPAction"), std::string::npos);
    EXPECT_EQ(text::GetElementTextA(seen[0].body, "aStrSourceLang"), "E");
    EXPECT_EQ(text::GetElementTextA(seen[0].body, "aStrTransLang"), "K");
}

TEST_F(OutsideServicesTest, VendorOutOfReachGivesTheFixedTextForEverySentence)
{
    platform::Socket closed = platform::CreateTcpSocket();
    // Port 0 lets the system pick a free port. Closing the socket once the number is known leaves
    // a port with no listener, so connecting to it should fail.
    platform::BindIPv4(closed, true, 0);
    const int port = platform::GetLocalPort(closed);
    platform::CloseSocket(closed);
    SetOutsideServiceEndpointsForTesting({"127.0.0.1:" + std::to_string(port), "", false});

    RequestContext request = Request(u"ja", u"en", u"A. B.", {{0, 0, 2, 1, 1}, {0, 3, 2, 0, 1}}, 0);
    // The space between the two texts is the first item's one trailing character, which is kept
    // although the translation failed.
    EXPECT_EQ(ReturnText(RunDriver(TranslateBatchRemoteService, request)), u"unknown error unknown error");
}

TEST_F(OutsideServicesTest, GoogleSendsTheKeyAndEachSentenceAsOneParameter)
{
    SetKey(kKey);
    RequestContext request = Request(u"en", u"sq", u"Fish & chips = food. Empty one.", {{0, 0, 20, 1, 1}, {0, 21, 10, 0, 1}}, 0);
    // The server answers the second sentence with an empty translation, so its source text is
    // used, without the "G:" mark.
    EXPECT_EQ(ReturnText(RunDriver(TranslateBatchGoogle, request)), u"G:Fish & chips = food. Empty one.");

    std::vector<ReceivedRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target.rfind("/language/translate/v2?key=AIza%2bk%26y%3d1&q=Fish%20%26%20chips%20%3d%20food%2e&", 0), 0u)
        << seen[0].target;
    std::map<std::string, std::string> query = QueryOf(seen[0].target);
    // Exactly four parameters shows that the "&" and "=" inside the key and the sentence did not
    // split them into more.
    EXPECT_EQ(query.size(), 4u);
    EXPECT_EQ(query["key"], kKey);
    EXPECT_EQ(query["q"], "Fish & chips = food.");
    EXPECT_EQ(query["source"], "en");
    EXPECT_EQ(query["target"], "sq");
}

TEST_F(OutsideServicesTest, GoogleOutOfReachGivesTheSourceSentences)
{
    SetKey(kKey);
    SetOutsideServiceEndpointsForTesting({"", "http://127.0.0.1:1", false});
    RequestContext request = Request(u"en", u"sq", u"One. Two.", {{0, 0, 4, 1, 1}, {0, 5, 4, 0, 1}});
    const std::u16string returned = ReturnText(RunDriver(TranslateBatchGoogle, request));
    // Unlike the vendor back end with its fixed error text, this one falls back to the source
    // sentence when the call fails.
    EXPECT_NE(returned.find(u"<Translation>One.</Translation>"), std::u16string::npos) << Utf8(returned);
    EXPECT_NE(returned.find(u"<Translation>Two.</Translation>"), std::u16string::npos);
}

TEST_F(OutsideServicesTest, EncryptedRequestsGetTheAnswerScrambled)
{
    SetKey(kKey);
    RequestContext request = Request(u"en", u"sq", u"Hi.", {{0, 0, 3, 0, 1}}, 0);
    request.SetOption(u"Encrypt", u"1", true);
    const std::string answer = RunDriver(TranslateBatchGoogle, request);
    // Scrambled text has its own escaping, so ReturnText does not fit here. The escaping must be
    // undone before unscrambling, which works in place on the raw characters.
    std::u16string returned = text::UnescapeScrambledText(text::GetElementTextW(Wide(answer), u"return"));
    // Without this check the test could not tell a scrambled answer from one sent in the clear.
    EXPECT_NE(returned, u"G:Hi.");
    text::UnscrambleText(returned, GetScramblerKey());
    EXPECT_EQ(returned, u"G:Hi.");
}

TEST_F(OutsideServicesTest, PlainTextTranslationChoosesTheBackEnd)
{
    InstallOutsideTranslationServices();
    auto translate = [](RequestContext request) {
        SocketPair pair;
        pair.ClientDoneSending();
        // A translation failure leaves this lambda as an exception, so the checks below can use
        // EXPECT_THROW on the whole call.
        EXPECT_EQ(TranslateText(request, &pair.ServerEnd(), u"<body/>", "127.0.0.1"), u"");
        EXPECT_EQ(pair.ServerEnd(), platform::INVALID_SOCKET);
        return ReturnText(pair.ClientReceivesAll());
    };
    auto request = [](std::u16string source, std::u16string target, std::u16string qz) {
        RequestContext r = Request(std::move(source), std::move(target), u"Hello.", {}, 0);
        r.SetOption(u"QZTranslate", qz, true);
        return r;
    };

    // Without a key: the vendor only when asked for one of its pairs; everything else goes to the engines,
    // which have no pair here.
    EXPECT_EQ(translate(request(u"en", u"ko", u"1")), u"V:Hello.");
    EXPECT_THROW(translate(request(u"en", u"ko", u"0")), foundation::StringException);
    EXPECT_THROW(translate(request(u"en", u"ja", u"1")), foundation::StringException);
    EXPECT_THROW(translate(request(u"en", u"sq", u"0")), foundation::StringException);

    SetKey(kKey);
    // The same request threw before the key was stored, so it is the key that opens the Google
    // back end.
    EXPECT_EQ(translate(request(u"en", u"sq", u"0")), u"G:Hello.");
    // The vendor's option wins over Google for its pairs; other pairs with a further language go to Google.
    EXPECT_EQ(translate(request(u"ko", u"en", u"yes")), u"V:Hello.");
    // The vendor option is set, but sq to ko is not one of its pairs, so the option has no effect.
    EXPECT_EQ(translate(request(u"sq", u"ko", u"1")), u"G:Hello.");
    // Neither en nor fr is a further language, so even with a key the request goes to the engines
    // and fails there.
    EXPECT_THROW(translate(request(u"en", u"fr", u"0")), foundation::StringException);
}

TEST_F(OutsideServicesTest, LanguageCommandAnswers)
{
    const std::u16string empty =
        u"<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        u"SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP:Body ></SOAP:Body>\n</SOAP:Envelope>\n";
    // When the first argument is false the body is empty, whatever the second argument of the
    // languages answer says.
    EXPECT_EQ(BuildGoogleLanguagePairsAnswer(false), empty);
    EXPECT_EQ(BuildGoogleLanguagesAnswer(false, false), empty);
    EXPECT_EQ(BuildGoogleLanguagesAnswer(false, true), empty);

    const std::u16string pairs = BuildGoogleLanguagePairsAnswer(true);
    // Each of the 53 languages is paired with the 52 others, never with itself, which gives 2756
    // ordered pairs.
    EXPECT_EQ(Count(pairs, u"<LanguagePair "), 53u * 52u);
    // Tabs stand only between entries, hence one fewer than there are pairs.
    EXPECT_EQ(Count(pairs, u"\t"), 53u * 52u - 1);
    EXPECT_EQ(Count(pairs, u"from=\"af\" to=\"af\""), 0u);
    // The 12 is the length of "<SOAP:Body >", so body points at the first entry.
    const std::size_t body = pairs.find(u"<SOAP:Body >") + 12;
    EXPECT_EQ(pairs.substr(body, 73), u"<LanguagePair from=\"af\" to=\"sq\"></LanguagePair>\n\t<LanguagePair from=\"af\" ");

    const std::u16string further = BuildGoogleLanguagesAnswer(true, true);
    // With the second argument true only the 34 further languages are listed; the full list of 53
    // adds the 19 main ones.
    EXPECT_EQ(Count(further, u"<Language>"), 34u);
    EXPECT_EQ(further.substr(further.find(u"<Language>"), 25), u"<Language>af</Language>\n\t");
    EXPECT_NE(further.find(u"<Language>yi</Language>\n</SOAP:Body>"), std::u16string::npos);

    const std::u16string all = BuildGoogleLanguagesAnswer(true, false);
    EXPECT_EQ(Count(all, u"<Language>"), 53u);
    // The further list first, then the main list.
    EXPECT_LT(all.find(u"<Language>yi</Language>"), all.find(u"<Language>en</Language>"));
}

TEST_F(OutsideServicesTest, LanguageCommandsAreRoutedAndOtherRoutesPassOn)
{
    auto recorder = std::make_shared<RouteRecorder>();
    InstallRouteHandlers(recorder);
    // Must follow the recorder's installation: the services pass unhandled routes to the handlers
    // that were installed before them.
    InstallOutsideTranslationServices();
    SetKey(kKey);
    auto post = [](const std::string& target) {
        return Exchange("POST /" + target + " HTTP/1.0\r\nContent-Length: 3\r\n\r\n<b>");
    };
    std::string languages = post("GetGoogleLanguages?SuppressOverlaps=1");
    EXPECT_EQ(languages.rfind("HTTP/1.0 200 OK\r\nContent-Type: text/xml", 0), 0u) << languages;
    EXPECT_EQ(Count(Wide(languages), u"<Language>"), 34u);
    EXPECT_EQ(Count(Wide(post("GetGoogleLanguages?SuppressOverlaps=0")), u"<Language>"), 53u);
    EXPECT_EQ(Count(Wide(post("GetGoogleLanguagePairs")), u"<LanguagePair "), 2756u);
    // A route these handlers do not take goes to the ones below, which leave it unhandled here.
    EXPECT_EQ(post("GetFieldUINames").rfind("HTTP/1.0 400", 0), 0u);
    {
        std::lock_guard<std::mutex> lock(recorder->mutex);
        // Exactly one entry also shows that the three language commands above were answered
        // without reaching the recorder.
        EXPECT_EQ(recorder->routes, std::vector<Route>{Route::GetFieldUINames});
    }
    // No answer names the key.
    EXPECT_EQ(languages.find("AIza"), std::string::npos);
}

}  // namespace
}  // namespace server
