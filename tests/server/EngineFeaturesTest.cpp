// "GetEngineFeatures" and "GetEngineName" over the real router with the sample engine: the features of one
// engine and of two, the memory and registry caches, requests with user-dictionary folders, the pair's name.
#include "engines/sample/SampleEngineClasses.h"
#include "foundation/FeatureCachePrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "server/BrowseReply.h"
#include "server/DictionaryRouteHandlers.h"
#include "server/EngineFeaturesCache.h"
#include "server/EnginePool.h"
#include "server/ServerSettings.h"
#include "text/EngineFeatures.h"
#include "text/URLEncoding.h"
#include "text/XMLEscaping.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include "Exchange.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using testing::Exchange;

std::string Utf8(std::u16string_view text) { return platform::WideToMultiByte(platform::CP_UTF8, text); }

// Builds a complete request. The options are URL-encoded because they contain markup of their own,
// while the language codes go in as they stand, even one with a "<" in it.
std::string Post(const std::string& path, std::u16string_view source, std::u16string_view target,
                 std::u16string_view options = u"", std::u16string_view ui = u"en")
{
    std::string body = Utf8(u"<SOAP:Envelope><SOAP:Body><t:Request><t:sourceLang>" + std::u16string(source) +
                            u"</t:sourceLang><t:targetLang>" + std::u16string(target) + u"</t:targetLang><t:uiLang>" +
                            std::u16string(ui) + u"</t:uiLang><t:Options>" + text::URLEncodeW(options) +
                            u"</t:Options></t:Request></SOAP:Body></SOAP:Envelope>");
    // The length is taken from the UTF-8 body, since Content-Length counts bytes and not UTF-16
    // units.
    return "POST /" + path + " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Ends just before the number, so it can serve as a prefix for answers of whatever length.
const std::string kXmlHead = "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: ";

// The body of a length answer; fails the test for any other answer.
std::string BodyOf(const std::string& answer)
{
    EXPECT_EQ(answer.rfind(kXmlHead, 0), 0u) << answer;
    std::size_t end = answer.find("\r\n\r\n");
    // Skips the four characters of the blank line that ends the headers. An answer without one
    // gives an empty body, so the caller's own check fails instead of substr throwing.
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

text::EngineFeatures Parsed(const std::string& body)
{
    text::EngineFeatures features;
    features.Parse(platform::MultiByteToWide(platform::CP_UTF8, body));
    return features;
}

// Reads a counter inside the sample engine's module, found by its symbol name. The tests compare
// it with a value taken beforehand, because it need not be zero when a test starts. A missing
// symbol fails the test and gives -1.
long FeatureQueries()
{
    auto count = reinterpret_cast<sample_engine::LiveObjectsFunction>(platform::FindEngineModuleSymbol(
        testing_support::SampleEnginePath(), sample_engine::kFeatureQueriesSymbol));
    EXPECT_NE(count, nullptr);
    return count == nullptr ? -1 : count();
}

// Keys have the form "en to ja_en": source, target and UI language. A missing value reads as an
// empty string.
std::string RegistryCopy(const std::string& key)
{
    return foundation::EngineFeaturesCachePrefs(kEngineFeaturesCacheHost).ReadString(key, "");
}

// en-ja one engine with features ("S", "E"); en-fr ("I", "B") and fr-de ("S", "E") make en-de a two-engine
// pair; en-it an engine without features.
class EngineFeaturesTest : public ::testing::Test {
protected:
    // The member registry_ is built before this body runs, so the registrations below go into the
    // test's own registry.
    EngineFeaturesTest()
    {
        ResetServerSettingsForTesting();
        ResetEngineCaches();
        ClearEngineFeaturesMemoryCache();
        testing_support::RegisterSampleClasses();
        testing_support::RegisterEngine({"Dictionary", "en", "ja", "Wendlemark.Sample.Dictionary"});
        testing_support::RegisterEngine({"First hop", "en", "fr", "Wendlemark.Sample.DictionaryB"});
        testing_support::RegisterEngine({"Second hop", "fr", "de", "Wendlemark.Sample.Dictionary"});
        testing_support::RegisterEngine({"No features", "en", "it", "Wendlemark.Sample.Mark"});
        // Reset a second time, now that the engines are registered, so that nothing cached during
        // the setup can hide them.
        ResetEngineCaches();
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        InstallDictionaryRouteHandlers();
    }
    // The body runs before registry_ is destroyed, so the caches are cleared while the test's
    // registry still exists, and the next test starts with fresh handlers and settings.
    ~EngineFeaturesTest() override
    {
        testing_support::ExpectNoSampleObjectsLeft();
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        SetBrowseReplyBuilder(nullptr);
        ClearEngineFeaturesMemoryCache();
        ResetEngineCaches();
        ResetServerSettingsForTesting();
    }

    testing_support::TemporaryRegistry registry_;
};

TEST_F(EngineFeaturesTest, OneEngineIsAskedOnceThenAnsweredFromMemory)
{
    // Baseline for the differences checked below: the first request adds one query, the repeat
    // adds none and the one in another UI language adds one more.
    const long before = FeatureQueries();
    std::string body = BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja")));
    EXPECT_EQ(FeatureQueries(), before + 1);
    text::EngineFeatures features = Parsed(body);
    EXPECT_EQ(features.vendorCode, u"Sample");
    // The engine's "S" is read as 1 here, and its "E" for dictionary browsing as 2.
    EXPECT_EQ(features.alternateWordSupport, 1);
    EXPECT_EQ(features.dictionaryBrowsingSupport, 2);
    // The engine was told the pair it serves.
    EXPECT_EQ(features.topLevelFeatures, (text::OptionMap{{u"Pair", u"en-ja"}}));
    // The engine's text goes out as it came; the registry keeps it unescaped.
    EXPECT_EQ(body.rfind("<Features>&lt;VendorCode&gt;Sample", 0), 0u) << body;
    EXPECT_EQ(RegistryCopy("en to ja_en"), Utf8(text::UnescapeXML(platform::MultiByteToWide(platform::CP_UTF8, body))));

    // The repeat must give the very same text, so the cached answer goes out escaped like the
    // first one.
    EXPECT_EQ(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja"))), body);
    EXPECT_EQ(FeatureQueries(), before + 1);
    // Another UI language is another key.
    Exchange(Post("GetEngineFeatures", u"en", u"ja", u"", u"de"));
    EXPECT_EQ(FeatureQueries(), before + 2);
}

TEST_F(EngineFeaturesTest, TheRegistryCopyServesANewProcess)
{
    // The constructor cleared the memory cache, so this value is the only stored answer, just as
    // after a restart. Its text could not come from the sample engine, which shows where the reply
    // was taken from.
    foundation::EngineFeaturesCachePrefs(kEngineFeaturesCacheHost).SetString("en to ja_en", std::string("<Features>kept</Features>\n"));
    const long before = FeatureQueries();
    EXPECT_EQ(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja"))), "<Features>kept</Features>\n");
    EXPECT_EQ(FeatureQueries(), before);
}

TEST_F(EngineFeaturesTest, UserDictionaryFoldersBypassTheRegistryButNotMemory)
{
    const std::u16string folders = u"<t:Option Name=\"UDFolders_0\">/srv/dictionaries</t:Option>";
    // An old answer is planted so that a reply from the registry can be told from one by the
    // engine.
    foundation::EngineFeaturesCachePrefs(kEngineFeaturesCacheHost).SetString("en to ja_en", std::string("<Features>old</Features>\n"));
    const long before = FeatureQueries();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(Parsed(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja", folders)))).vendorCode, u"Sample");
        // The count rises with each round, so an answer for a request with folders is not kept in
        // memory either; otherwise the second round would add nothing.
        EXPECT_EQ(FeatureQueries(), before + i);
    }
    // The engine's answers for the folder requests must not replace the stored value, which has to
    // stay valid for requests without folders.
    EXPECT_EQ(RegistryCopy("en to ja_en"), "<Features>old</Features>\n");
    // A single blank names no folder.
    EXPECT_EQ(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja", u"<t:Option Name=\"UDFolders_0\"> </t:Option>"))),
              "<Features>old</Features>\n");
    // Now the key is in memory, and that answers the folder request too.
    EXPECT_EQ(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja", folders))), "<Features>old</Features>\n");
    // Still the two queries from the loop: the blank folder was answered from the registry and the
    // last request from memory.
    EXPECT_EQ(FeatureQueries(), before + 2);
}

TEST_F(EngineFeaturesTest, TwoEnginesGiveACompositeRecordWithTheFirstEnginesAlternatives)
{
    // No engine serves en to de directly, so the request goes through French.
    text::EngineFeatures features = Parsed(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"de"))));
    // Starts from a default record and sets two fields. The comparison therefore also shows that
    // the vendor code and the browsing support of the single engines are not carried over.
    text::EngineFeatures expected;
    expected.compositeEngine = true;
    expected.alternateWordSupport = 2;  // the first engine's "I"; the second has "S"
    EXPECT_EQ(features, expected);
    // Each hop's features were cached under its own key.
    EXPECT_TRUE(FindCachedEngineFeatures("en to fr_en"));
    // Both hops are looked up with the UI language of the request, hence the same ending on the
    // two keys.
    EXPECT_TRUE(FindCachedEngineFeatures("fr to de_en"));
}

TEST_F(EngineFeaturesTest, NoFeaturesGiveAnEmptyAnswerThatIsNotCached)
{
    const std::string empty = kXmlHead + "0\r\n\r\n";
    // Three ways to have no features: source and target are the same, no engine translates from
    // German, and the Italian engine exists but offers none. Each gives a normal 200 answer with
    // length 0.
    EXPECT_EQ(Exchange(Post("GetEngineFeatures", u"en", u"en")), empty);
    EXPECT_EQ(Exchange(Post("GetEngineFeatures", u"de", u"ja")), empty);
    EXPECT_EQ(Exchange(Post("GetEngineFeatures", u"en", u"it")), empty);
    EXPECT_FALSE(FindCachedEngineFeatures("en to it_en"));
    // The registry must stay empty as well, or a later request would find a stored blank.
    EXPECT_EQ(foundation::EngineFeaturesCachePrefs(kEngineFeaturesCacheHost).EnumValueNames(), std::vector<std::string>{});
}

TEST_F(EngineFeaturesTest, ANewUserDictionaryIsSeenByTheNextFeaturesRequest)
{
    // Sends a create or delete command for one dictionary named "Fresh". This body has no SOAP
    // envelope, unlike the one built by Post.
    auto dictionary = [](const std::string& command) {
        std::string body = "<t:sourceLang>en</t:sourceLang><t:targetLang>ja</t:targetLang><Dictionary>Fresh</Dictionary>";
        return Exchange("POST /" + command + " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body);
    };
    // This request also puts the answer without dictionaries into the cache. The check after the
    // create command can pass only if that answer is no longer used.
    EXPECT_TRUE(Parsed(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja")))).userDictionaries.empty());
    EXPECT_EQ(BodyOf(dictionary("CreateDictionary")), "");
    EXPECT_EQ(Parsed(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja")))).userDictionaries,
              std::vector<std::u16string>{u"Fresh"});
    EXPECT_EQ(BodyOf(dictionary("DeleteDictionary")), "");
    // The same holds for deletion: the answer naming "Fresh" was cached by the request before and
    // must be gone.
    EXPECT_TRUE(Parsed(BodyOf(Exchange(Post("GetEngineFeatures", u"en", u"ja")))).userDictionaries.empty());
}

TEST_F(EngineFeaturesTest, EngineNameIsThePairsDisplayNameInTheRequestsLanguage)
{
    EXPECT_EQ(BodyOf(Exchange(Post("GetEngineName", u"en", u"fr"))), "<EngineName>English to French</EngineName>\n");
    // No engine is registered for this target, and the name is still built. The unknown code
    // stands in for a language name and has its "<" escaped in the answer.
    EXPECT_EQ(BodyOf(Exchange(Post("GetEngineName", u"en", u"x<y"))), "<EngineName>English to x&lt;y</EngineName>\n");
    std::string german = BodyOf(Exchange(Post("GetEngineName", u"en", u"fr", u"", u"de")));
    EXPECT_NE(german, "<EngineName>English to French</EngineName>\n");
    // Only the German word for the source language is looked for, so the rest of the wording is
    // left open.
    EXPECT_NE(german.find("Englisch"), std::string::npos) << german;
}

}  // namespace
}  // namespace server
