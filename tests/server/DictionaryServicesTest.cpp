// The dictionary commands over the real router with the sample engine: exact answers of every command,
// refusals, the two-engine alternatives, the streamed browse answer and its sink, and the features-cache drop.
#include "foundation/FeatureCachePrefs.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "server/BrowseReply.h"
#include "server/BrowseSink.h"
#include "server/DictionaryRouteHandlers.h"
#include "server/EngineFeaturesCache.h"
#include "server/EnginePool.h"
#include "server/ServerSettings.h"
#include "server/TranslationRouteHandlers.h"
#include "text/AlternativeInfo.h"
#include "text/ElementReading.h"
#include "text/URLEncoding.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include "Exchange.h"
#include "SocketPair.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using testing::Exchange;

std::string Utf8(std::u16string_view text) { return platform::WideToMultiByte(platform::CP_UTF8, text); }

// A request of the pair with the options (URL-encoded as clients send them) and further elements.
std::string Body(std::u16string_view source, std::u16string_view target, std::u16string_view elements,
                 std::u16string_view options = u"")
{
    // Only the options are URL-encoded. The further elements go in as they are, so callers pass
    // finished XML with its special characters already escaped.
    return Utf8(u"<SOAP:Envelope><SOAP:Body><t:Request><t:sourceLang>" + std::u16string(source) +
                u"</t:sourceLang><t:targetLang>" + std::u16string(target) + u"</t:targetLang><t:Options>" +
                text::URLEncodeW(options) + u"</t:Options>" + std::u16string(elements) +
                u"</t:Request></SOAP:Body></SOAP:Envelope>");
}

// The body is already UTF-8 here, so its size is the byte count that Content-Length needs; a
// letter such as é counts as two.
std::string Post(const std::string& path, const std::string& body)
{
    return "POST /" + path + " HTTP/1.0\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The tests compare whole answers, so the order and spelling of the headers matter as well. An
// empty body still gets all headers, with a length of 0.
std::string XmlAnswer(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A refusal has neither type nor length. The extra line break after the blank line is part of the
// expected bytes.
std::string Refusal(const std::string& text) { return "HTTP/1.0 400\r\n\r\n\r\n" + text; }

// There is no Content-Length because the results are streamed and their size is unknown when the
// head goes out; the end of the connection ends the answer.
const std::string kBrowseHead = "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n\r\n"
                                "<?xml version=\"1.0\"?>\r\n"
                                "<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                "SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
                                "<SOAP:Body>\r\n"
                                "<BrowseResponse xml:space=\"preserve\">\r\n<return>";
// Sent only when browsing finishes properly, so its absence tells a client that the results are
// incomplete.
const std::string kBrowseTail = "</return>\r\n</BrowseResponse>\r\n</SOAP:Body>\r\n</SOAP:Envelope>\r\n";

// Pairs: en-ja one dictionary engine; en-fr and fr-de two more, which make en-de a two-engine pair; en-it
// an engine without a dictionary; en-es an object without the engine interface; en-pt a failing dictionary.
class DictionaryServicesTest : public ::testing::Test {
protected:
    DictionaryServicesTest()
    {
        previousLanguage_ = foundation::ProcessUiLanguage();
        // The refusals are compared as text, so the language is fixed to English whatever the
        // process had before; the destructor puts the earlier one back.
        foundation::SetProcessUiLanguage(foundation::kUiEnglish);
        ResetServerSettingsForTesting();
        ResetEngineCaches();
        ClearEngineFeaturesMemoryCache();
        testing_support::RegisterSampleClasses();
        testing_support::RegisterEngine({"Dictionary", "en", "ja", "Wendlemark.Sample.Dictionary"});
        testing_support::RegisterEngine({"First hop", "en", "fr", "Wendlemark.Sample.DictionaryB"});
        // The same engine class as for en to ja, so the second hop also marks its answers with
        // "{Dictionary}".
        testing_support::RegisterEngine({"Second hop", "fr", "de", "Wendlemark.Sample.Dictionary"});
        testing_support::RegisterEngine({"No dictionary", "en", "it", "Wendlemark.Sample.Mark"});
        testing_support::RegisterEngine({"No interface", "en", "es", "Wendlemark.Sample.NoInterface"});
        testing_support::RegisterEngine({"Failing", "en", "pt", "Wendlemark.Sample.DictionaryFails"});
        // The lookups must start from the six registrations above, not from anything cached before
        // them.
        ResetEngineCaches();
        // Starts from a fresh set of handlers, to which the two installers below add theirs; the
        // destructor goes back to a plain set.
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        InstallTranslationRouteHandlers();
        InstallDictionaryRouteHandlers();
    }
    ~DictionaryServicesTest() override
    {
        // Comes before the resets, so that an object a command forgot to release is still there to
        // be noticed.
        testing_support::ExpectNoSampleObjectsLeft();
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        SetBrowseReplyBuilder(nullptr);
        ClearEngineFeaturesMemoryCache();
        ResetEngineCaches();
        ResetServerSettingsForTesting();
        foundation::SetProcessUiLanguage(previousLanguage_);
    }

    // As a member it exists before the constructor body runs and goes away after the destructor
    // body, so all registrations and resets happen while the temporary registry is in place.
    testing_support::TemporaryRegistry registry_;
    int previousLanguage_ = foundation::kUiEnglish;
};

TEST_F(DictionaryServicesTest, CommandsAnswerTheEnginesText)
{
    struct Case {
        const char* what;
        std::string request;
        std::string answer;
    };
    // The same engine trouble looks different by command: for en to pt a read answers an empty
    // text and an edit answers "Error", both with status 200. Only the alternatives and the user's
    // choice turn trouble into a 400. No case here creates a dictionary, so the cases do not
    // depend on their order.
    const Case cases[] = {
        // The dictionary reads: the engine's text, or empty where the pair has no dictionary.
        {"meta data", Post("GetDictionaryMetaData", Body(u"en", u"ja", u"")),
         XmlAnswer("<MetaData><Vendor>Sample</Vendor></MetaData>")},
        {"meta data, no engine for the pair", Post("GetDictionaryMetaData", Body(u"de", u"ja", u"")), XmlAnswer("")},
        {"meta data, engine without dictionary", Post("GetDictionaryMetaData", Body(u"en", u"it", u"")),
         XmlAnswer("")},
        {"meta data, two-engine pair", Post("GetDictionaryMetaData", Body(u"en", u"de", u"")), XmlAnswer("")},
        {"meta data, failing engine", Post("GetDictionaryMetaData", Body(u"en", u"pt", u"")), XmlAnswer("")},
        {"field names", Post("GetFieldUINames", Body(u"en", u"ja", u"")),
         XmlAnswer("<Fields><Field>Headword</Field><Field>Translation</Field></Fields>")},
        {"field names, failing engine", Post("GetFieldUINames", Body(u"en", u"pt", u"")), XmlAnswer("")},
        {"dictionary information", Post("GetDictionaryInfo", Body(u"en", u"ja", u"")),
         XmlAnswer("<Dictionaries></Dictionaries>\n")},
        // The edits: the engine's text, "Error" when the engine refuses, empty without a dictionary.
        {"entry update", Post("UpdateEntry", Body(u"en", u"ja", u"<OldEntry>cat</OldEntry><NewEntry>chat</NewEntry>")),
         XmlAnswer("{Dictionary}cat => chat")},
        {"entry update refused", Post("UpdateEntry", Body(u"en", u"ja", u"<NewEntry>chat</NewEntry>")),
         XmlAnswer("Error")},
        {"entry update, no engine", Post("UpdateEntry", Body(u"de", u"ja", u"<OldEntry>a</OldEntry>")),
         XmlAnswer("")},
        {"private command", Post("PrivateCommand", Body(u"en", u"ja", u"<PrivateCommand>reload</PrivateCommand>")),
         XmlAnswer("{Dictionary}reload")},
        {"private command, failing engine",
         Post("PrivateCommand", Body(u"en", u"pt", u"<PrivateCommand>reload</PrivateCommand>")), XmlAnswer("Error")},
        {"dictionary creation refused", Post("CreateDictionary", Body(u"en", u"ja", u"<Dictionary></Dictionary>")),
         XmlAnswer("Error")},
        {"dictionary creation, failing engine",
         Post("CreateDictionary", Body(u"en", u"pt", u"<Dictionary>Mine</Dictionary>")), XmlAnswer("Error")},
        {"deleting an unknown dictionary", Post("DeleteDictionary", Body(u"en", u"ja", u"<Dictionary>None</Dictionary>")),
         XmlAnswer("Error")},
        {"dictionary creation, no dictionary", Post("CreateDictionary", Body(u"en", u"it", u"<Dictionary>M</Dictionary>")),
         XmlAnswer("")},
        // Alternatives and the user's choice, through the engine interface.
        {"alternatives", Post("GetAlternateWords", Body(u"en", u"ja", u"<AlternativesInfo><index>1</index></AlternativesInfo>")),
         XmlAnswer("{Dictionary}<index>1</index>")},
        {"alternatives, second spelling", Post("GetAlternateWord", Body(u"en", u"ja", u"<AlternativesInfo>x</AlternativesInfo>")),
         XmlAnswer("{Dictionary}x")},
        {"alternatives, two engines without intermediate translation",
         Post("GetAlternateWords", Body(u"en", u"de", u"<AlternativesInfo><index>1</index></AlternativesInfo>")),
         XmlAnswer("")},
        {"alternatives, unknown pair", Post("GetAlternateWords", Body(u"de", u"ja", u"")),
         Refusal("Translation request for unknown language pair")},
        {"alternatives, no engine interface", Post("GetAlternateWords", Body(u"en", u"es", u"")),
         Refusal("FAILED TO START ENGINE")},
        {"user choice", Post("SetAlternateWord", Body(u"en", u"ja", u"<AlternativesInfo>x</AlternativesInfo><UserChoice>2</UserChoice>")),
         XmlAnswer("<Sentence>{Dictionary}2</Sentence>\n")},
        {"user choice, two-engine pair", Post("SetAlternateWord", Body(u"en", u"de", u"<UserChoice>2</UserChoice>")),
         Refusal("Translation request for unknown language pair")},
        {"user choice, no engine interface", Post("SetAlternateWord", Body(u"en", u"es", u"")),
         Refusal("FAILED TO START ENGINE")},
    };
    // A mismatch does not stop the loop, so one run reports every differing command by its name.
    for (const Case& c : cases) {
        EXPECT_EQ(Exchange(c.request), c.answer) << c.what;
    }
}

TEST_F(DictionaryServicesTest, FailedEngineCallsOfTheRefusingCommandsAreErrorAnswers)
{
    // The engine without a dictionary answers E_NOTIMPL to alternatives; the failing one E_FAIL.
    for (const char16_t* target : {u"it", u"pt"}) {
        std::string answer = Exchange(Post("GetAlternateWords", Body(u"en", target, u"<AlternativesInfo>x</AlternativesInfo>")));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. Just the status line is fixed; the text after it is left open.
        EXPECT_EQ(answer.rfind("HTTP/1.0 400\r\n", 0), 0u) << answer;
    }
}

TEST_F(DictionaryServicesTest, RefusalsComeInTheUiLanguage)
{
    // Overrides the English set by the fixture, whose destructor restores the language from before
    // the test.
    foundation::SetProcessUiLanguage(foundation::kUiGerman);
    // The umlauts are single bytes, not UTF-8. The literal is split after \xDC because the
    // following "be" would otherwise be read as further hex digits.
    EXPECT_EQ(Exchange(Post("SetAlternateWord", Body(u"de", u"ja", u""))),
              Refusal("\xDC" "bersetzungsanfrage f\xFC" "r unbekanntes Sprachenpaar"));
    EXPECT_EQ(Exchange(Post("SetAlternateWord", Body(u"en", u"es", u""))),
              Refusal("ENGINE KONNTE NICHT GESTARTET WERDEN"));
}

TEST_F(DictionaryServicesTest, TwoEngineAlternativesCarryTheWordToTheSecondEngine)
{
    // The first hop: "the cat" became "le chat"; the whole: "the cat" became "die Katze", word 2 chosen.
    text::AlternativeInfo hop;
    hop.sourceText = u"the cat";
    hop.translation = u"le chat";
    hop.correspondence.words = {{u"cat", u""}};
    // A range is start, length and a number that links it to its counterpart. Here 6 links "cat"
    // (start 4, length 3) to "chat" (start 3, length 4), and 5 links "the" to "le".
    hop.correspondence.sourceRanges = {{0, 3, 5, 0}, {4, 3, 6, 0}};
    hop.correspondence.translationRanges = {{0, 2, 5, 0}, {3, 4, 6, 0}};
    text::AlternativeInfo whole;
    whole.sourceText = u"the cat";
    whole.translation = u"die Katze";
    whole.correspondence.words = {{u"cat", u""}};
    // The whole translation has its own numbers: 1 links "the" to "die" and 2 links "cat" to
    // "Katze". They differ from the hop's 5 and 6, so numbers passed on unchanged would be
    // noticed.
    whole.correspondence.sourceRanges = {{0, 3, 1, 0}, {4, 3, 2, 0}};
    whole.correspondence.translationRanges = {{0, 3, 1, 0}, {4, 5, 2, 0}};
    // Selects the range numbered 2, which is "cat" in the source and "Katze" in the translation.
    whole.index = 2;
    // The intermediate record is sent as the elements inside its "AlternativesInfo".
    whole.intermediateTranslation = text::GetElementTextW(hop.ToXML(), u"AlternativesInfo");

    // The second engine (fr-de) is asked about "le chat", its ranges those of the first hop's translation:
    // ranges before the chosen word's get 666, the chosen word's gets the index.
    text::AlternativeInfo expected = whole;
    // Only the source side changes: the second engine starts from the intermediate text, while the
    // translation "die Katze", its ranges and the index stay as they were.
    expected.sourceText = u"le chat";
    // The second engine must not be given the intermediate record, which has done its work once
    // the source is replaced.
    expected.intermediateTranslation.clear();
    // "le" (start 0, length 2) stands before the chosen word and gets 666; "chat" (start 3, length
    // 4) gets the index 2 in place of the hop's 6.
    expected.correspondence.sourceRanges = {{0, 2, 666, 0}, {3, 4, 2, 0}};
    EXPECT_EQ(Exchange(Post("GetAlternateWords", Body(u"en", u"de", whole.ToXML()))),
              XmlAnswer(Utf8(u"{Dictionary}" + expected.ToXML())));
}

TEST_F(DictionaryServicesTest, CreatingAndDeletingDropTheCachedFeaturesOfThePair)
{
    // Cached features of the pair in two UI languages and of another pair, in memory and in the registry.
    foundation::EngineFeaturesCachePrefs prefs(kEngineFeaturesCacheHost);
    // The key is the pair, an underscore and the UI language. The second key is in capitals to
    // show that the pair is matched without regard to case; the third belongs to another pair and
    // has to survive.
    for (const char* key : {"en to ja_en", "EN TO JA_de", "en to it_en"}) {
        StoreCachedEngineFeatures(key, u"<Features></Features>\n");
        prefs.SetString(key, std::string("<Features></Features>\n"));
    }
    // This entry has no registry value, so a drop that went only by the names found in the
    // registry would miss it.
    StoreCachedEngineFeatures("en to ja_fr", u"memory only");

    // Success is an empty text, and the following command confirms that the engine really has the
    // dictionary.
    EXPECT_EQ(Exchange(Post("CreateDictionary", Body(u"en", u"ja", u"<Dictionary>Mine</Dictionary>"))), XmlAnswer(""));
    EXPECT_EQ(Exchange(Post("GetDictionaryInfo", Body(u"en", u"ja", u""))),
              XmlAnswer("<Dictionaries><UD>Mine</UD>\n</Dictionaries>\n"));
    for (const char* key : {"en to ja_en", "EN TO JA_de", "en to ja_fr"}) {
        EXPECT_FALSE(FindCachedEngineFeatures(key)) << key;
    }
    // Compares the complete list of names, so it shows both that the pair's values are gone and
    // that the other pair's value is untouched.
    EXPECT_EQ(prefs.EnumValueNames(), std::vector<std::string>{"en to it_en"});
    EXPECT_TRUE(FindCachedEngineFeatures("en to it_en"));

    // A refused edit leaves the cache alone.
    StoreCachedEngineFeatures("en to ja_en", u"again");
    // The name is already taken, so the engine refuses; nothing changed in the dictionaries and
    // the cached features remain valid.
    EXPECT_EQ(Exchange(Post("CreateDictionary", Body(u"en", u"ja", u"<Dictionary>Mine</Dictionary>"))),
              XmlAnswer("Error"));
    EXPECT_TRUE(FindCachedEngineFeatures("en to ja_en"));

    // Deleting drops the entry stored again above, so the drop is not tied to creation alone.
    EXPECT_EQ(Exchange(Post("DeleteDictionary", Body(u"en", u"ja", u"<Dictionary>Mine</Dictionary>"))), XmlAnswer(""));
    EXPECT_FALSE(FindCachedEngineFeatures("en to ja_en"));
    EXPECT_EQ(Exchange(Post("GetDictionaryInfo", Body(u"en", u"ja", u""))),
              XmlAnswer("<Dictionaries></Dictionaries>\n"));
}

TEST_F(DictionaryServicesTest, FolderNameNamesThePairTheChineseFormAndTheUiLanguage)
{
    struct Case {
        const char16_t* source;
        const char16_t* target;
        const char16_t* simplified;
        std::string name;
    };
    // The Chinese form is "_t" without the option and "_s" with it, as in "en to zh_t_de" and "zh
    // to en_s_de". The pair ja to zh gets no form, even with the option set.
    const Case cases[] = {
        {u"en", u"ja", nullptr, "en to ja_de"},
        {u"en", u"zh", nullptr, "en to zh_t_de"},
        {u"zh", u"en", u"1", "zh to en_s_de"},
        {u"ja", u"zh", u"1", "ja to zh_de"},
    };
    for (const Case& c : cases) {
        RequestContext request;
        request.sourceLang = c.source;
        request.targetLang = c.target;
        request.uiLanguageCode = u"de";
        // A null leaves the option out altogether, which is not the same as setting it to an empty
        // value.
        if (c.simplified != nullptr) {
            request.SetOption(u"UseSimplifiedChineseLanguage", c.simplified, true);
        }
        EXPECT_EQ(UserDictionaryFolderName(request), c.name);
    }
}

// ---- Browsing ----

std::u16string Search(std::u16string_view params) { return u"<t:SearchParams>" + std::u16string(params) + u"</t:SearchParams>"; }

TEST_F(DictionaryServicesTest, BrowseStreamsTheResults)
{
    // The search text travels escaped and must come back escaped, as "c&amp;t" in each entry. The
    // option sets how many entries the sample engine delivers.
    EXPECT_EQ(Exchange(Post("Browse", Body(u"en", u"ja", Search(u"c&amp;t"),
                                           u"<t:Option Name=\"SampleBrowseCount\">2</t:Option>"))),
              kBrowseHead + "<Entry n=\"1\">c&amp;t</Entry><Entry n=\"2\">c&amp;t</Entry>" + kBrowseTail);

    foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath).SetString("Server Name", "Box <1>");
    // Settings already read in this test would hide the new server name, so they are reset after
    // the registry is written.
    ResetServerSettingsForTesting();
    // With no entries, the server element is all that stands between head and tail. Its angle
    // brackets are escaped, since the name goes into XML.
    EXPECT_EQ(Exchange(Post("Browse", Body(u"en", u"ja", Search(u"dog"),
                                           u"<t:Option Name=\"SampleBrowseCount\">0</t:Option>"))),
              kBrowseHead + "\n<Server>Box &lt;1&gt;</Server>\n" + kBrowseTail);
}

TEST_F(DictionaryServicesTest, BrowseRefusesPairsWithoutADictionary)
{
    // Two engines are enough for alternatives but not for browsing, so en to de counts as an
    // unknown pair here. For en to it there is an engine but no dictionary, hence the other
    // refusal.
    EXPECT_EQ(Exchange(Post("Browse", Body(u"en", u"de", Search(u"x")))),
              Refusal("Translation request for unknown language pair"));
    EXPECT_EQ(Exchange(Post("Browse", Body(u"en", u"it", Search(u"x")))), Refusal("FAILED TO START ENGINE"));
}

TEST_F(DictionaryServicesTest, BrowseThatTheEngineRefusesEndsTheAnswerUnfinished)
{
    std::string answer = Exchange(Post("Browse", Body(u"en", u"pt", Search(u"x"))));
    // The head with status 200 has already gone out when the engine fails, so the failure cannot
    // become a 400. The client sees it only by the missing tail.
    EXPECT_EQ(answer, kBrowseHead);
}

// Drives the sink directly over a socket pair, without router or engine, so each return value an
// engine would get can be checked along with the bytes the client receives.
class BrowseSinkTest : public ::testing::Test {
protected:
    // The client sends nothing, so closing the server end does not wait for its input.
    BrowseSinkTest()
    {
        ResetServerSettingsForTesting();
        pair_.ClientDoneSending();
    }
    ~BrowseSinkTest() override { ResetServerSettingsForTesting(); }

    testing_support::TemporaryRegistry registry_;
    testing::SocketPair pair_;
};

TEST_F(BrowseSinkTest, WritesTheAnswerAndEndsItOnce)
{
    // Declared before the sink and so destroyed after it; the sink is handed only its address.
    foundation::Event done;
    // Attach takes over the reference the new object starts with instead of adding one, so the
    // Reset below gives up this test's only reference.
    auto sink = platform::ComPtr<BrowseSink>::Attach(new BrowseSink(pair_.ServerEnd(), &done));
    // The sink has taken over the server end; the pair must no longer treat it as its own.
    pair_.ServerEnd() = platform::INVALID_SOCKET;
    platform::Bstr first(u"<E>é</E>");
    EXPECT_EQ(sink->WriteResults(first.Get()), platform::S_OK);
    // A null text is accepted and writes nothing: the answer checked at the end holds the one
    // entry from the line before.
    EXPECT_EQ(sink->WriteResults(nullptr), platform::S_OK);
    EXPECT_EQ(sink->Done(1), platform::S_OK);
    // Does not block: the timeout is 0, so the event must already be set by Done. This wait also
    // uses up the signal, which the second wait below relies on.
    EXPECT_EQ(platform::WaitForHandle(done.GetHandle(), 0, false), platform::WAIT_OBJECT_0);
    // Nothing follows the end of the answer: neither results nor a second end.
    EXPECT_EQ(sink->WriteResults(first.Get()), platform::STG_E_READFAULT);
    // A repeated end is reported as success, but the timeout on the next line shows that the event
    // is not set a second time.
    EXPECT_EQ(sink->Done(1), platform::S_OK);
    EXPECT_EQ(platform::WaitForHandle(done.GetHandle(), 0, false), platform::WAIT_TIMEOUT);
    // Released before the client reads to the end, so that the sink cannot keep the connection
    // open while the client waits for more.
    sink.Reset();
    EXPECT_EQ(pair_.ClientReceivesAll(), kBrowseHead + "<E>\xC3\xA9</E>" + kBrowseTail);
}

TEST_F(BrowseSinkTest, AGoneClientStopsTheEngineAtTheThirdFailedWrite)
{
    foundation::Event done;
    auto sink = platform::ComPtr<BrowseSink>::Attach(new BrowseSink(pair_.ServerEnd(), &done));
    pair_.ServerEnd() = platform::INVALID_SOCKET;
    // The client's end is closed without reading, so what the sink sends has no receiver any more.
    platform::CloseSocket(pair_.ClientEnd());
    pair_.ClientEnd() = platform::INVALID_SOCKET;
    // Each results text fills the writer's buffer, so each is sent at once.
    platform::Bstr big(std::u16string(kSocketFlushThreshold, u'x'));
    // The first two failures are hidden from the engine as success; only the third returns the
    // error that tells it to stop.
    EXPECT_EQ(sink->WriteResults(big.Get()), platform::S_OK);
    EXPECT_EQ(sink->WriteResults(big.Get()), platform::S_OK);
    EXPECT_EQ(sink->WriteResults(big.Get()), platform::STG_E_READFAULT);
    // Ending still succeeds after failed writes, so the engine's last call does not report the
    // lost client again.
    EXPECT_EQ(sink->Done(1), platform::S_OK);
}

TEST_F(BrowseSinkTest, DoneWithoutEventIsAnError)
{
    // The missing event is accepted on construction; the error appears only when Done is called.
    auto sink = platform::ComPtr<BrowseSink>::Attach(new BrowseSink(pair_.ServerEnd(), nullptr));
    pair_.ServerEnd() = platform::INVALID_SOCKET;
    EXPECT_EQ(sink->Done(1), platform::E_INVALIDARG);
}

TEST_F(BrowseSinkTest, WritesAfterTheClientWasClosedFail)
{
    foundation::Event done;
    auto sink = platform::ComPtr<BrowseSink>::Attach(new BrowseSink(pair_.ServerEnd(), &done));
    pair_.ServerEnd() = platform::INVALID_SOCKET;
    sink->CloseClient();
    // The client gets the head although no results were ever written, and no tail, because closing
    // is not the same as finishing with Done.
    EXPECT_EQ(pair_.ClientReceivesAll(), kBrowseHead);
    platform::Bstr late(u"late");
    // A short text is enough here: with the client closed, each write counts as failed without
    // first filling the buffer, and the same limit of three applies.
    EXPECT_EQ(sink->WriteResults(late.Get()), platform::S_OK);
    EXPECT_EQ(sink->WriteResults(late.Get()), platform::S_OK);
    EXPECT_EQ(sink->WriteResults(late.Get()), platform::STG_E_READFAULT);
}

}  // namespace
}  // namespace server
