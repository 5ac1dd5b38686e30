// Sentence scanning by engine and by splitter, quote prefixes, batch elements, the "ScanSentences" answer,
// plain-text translation's own paths (server commands, the problem dump), engine options and the
// identified-language rule.
#include "EngineTranslationFixture.h"
#include "SocketPair.h"
#include "platform/ComObjects.h"
#include "server/Answers.h"
#include "server/EngineTranslation.h"
#include "server/IdentifiedLanguage.h"
#include "server/TextTranslation.h"
#include "text/SentenceRecord.h"
#include "text/XMLBuilders.h"

#include <filesystem>

namespace server {
namespace {

using namespace server::testing;
using text::SentenceItem;

// Checks how text is cut into sentences and what becomes of the cuts in answers, batch
// translations and dumps. ScriptedScanner is registered as an engine and writes whatever
// ScriptedOutput holds, so a test sets that text first and then scans, and can feed in positions
// no real engine would give. The tests compare items as leading part, start, length and trailing
// part, plus a fifth number that is 1 for scanned sentences and 0 for batch elements. Requests
// that answer over a socket are handed the server end and have to give it up. The last tests cover
// engine options and the identified-language rule.
constexpr platform::CLSID kScriptedScanner{0x5C000001, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// The scanning engine's whole output for the next scan, as the test sets it.
std::u16string& ScriptedOutput()
{
    // Scanners are made by the factory, out of the test's reach, so both sides meet in this one
    // string. It outlives each test, which is why the fixture clears it.
    static std::u16string output;
    return output;
}

// A scanning engine that writes the scripted output as one piece and is done during the call.
class ScriptedScanner final : public platform::DispatchWithoutTypeInfo<platform::ITranslationEngine> {
public:
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override
    {
        if (iid == platform::IID_IUnknown || iid == platform::IID_IDispatch || iid == platform::IID_ITranslationEngine) {
            *object = static_cast<platform::ITranslationEngine*>(this);
            AddRef();
            return platform::S_OK;
        }
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        // The count is taken from the decrement itself and kept in a local: after the delete no
        // member may be touched, and reading references_ again could also see another thread's
        // change.
        std::uint32_t left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    platform::HRESULT GetFeatures(platform::BSTR, platform::BSTR*) override { return platform::E_NOTIMPL; }
    platform::HRESULT Translate(platform::BSTR, platform::ITranslationSource*, platform::ITranslationSink*) override
    {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT Reserved() override { return platform::E_NOTIMPL; }
    platform::HRESULT GetAlternatives(platform::BSTR, platform::BSTR, platform::BSTR*) override
    {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT SetUserChoice(platform::BSTR, platform::BSTR, platform::BSTR, platform::BSTR*) override
    {
        return platform::E_NOTIMPL;
    }
    // The source is not read at all, so the output may contradict the text being scanned. Done is
    // reported before the call returns.
    platform::HRESULT ScanSentences(platform::BSTR, platform::ITranslationSource*, platform::ITranslationSink* sink) override
    {
        platform::Bstr piece(ScriptedOutput());
        sink->WriteSentence(piece.Get());
        sink->Done(1);
        return platform::S_OK;
    }

private:
    std::atomic<std::uint32_t> references_{1};
};

class SentenceScanningTest : public EngineTranslationTest {
protected:
    SentenceScanningTest()
    {
        using testing_support::RegisterEngine;
        // For "en": the scripted scanner first, but it takes no bare line feeds; the sample scanner does.
        testing_support::RegisterClass("Test.ScriptedScanner", kScriptedScanner, testing_support::SampleEnginePath());
        // The new object starts with one reference and a successful QueryInterface adds the
        // caller's. Releasing the first leaves the caller as sole owner, or deletes the object
        // when the interface was refused.
        platform::RegisterInProcessFactory(kScriptedScanner, [](const platform::IID& iid, void** object) {
            auto* made = new ScriptedScanner;
            platform::HRESULT result = made->QueryInterface(iid, object);
            made->Release();
            return result;
        });
        RegisterEngine({"en scripted scan", "en", "el", "Test.ScriptedScanner", "1.0",
                        {{"ScanSupport", 2}, {"ScanUnixStrings", 0}}});
        RegisterEngine({"en sample scan", "en", "it", "Wendlemark.Sample.Scan", "1.1", {{"ScanSupport", 1}}});
        Reset();
        ScriptedOutput().clear();
    }
    // The factory was registered under the class id, not in the fixture, so it would outlast the
    // test unless removed here.
    ~SentenceScanningTest() override { platform::UnregisterInProcessFactory(kScriptedScanner); }

    // Writes positions in the form an engine sends them. The order of the arguments is that of the
    // first four numbers in a SentenceItem, so Sentence(0, 0, 9, 0) corresponds to {0, 0, 9, 0,
    // 1}.
    static std::u16string Sentence(int leading, int start, int length, int trailing)
    {
        text::SentenceRecord record;
        record.origStartWS = leading;
        record.start = start;
        record.length = length;
        record.origEndWS = trailing;
        return record.WritePositions();
    }
    static std::vector<SentenceItem> Scan(std::u16string language, std::u16string_view text, bool useEngine,
                                          std::initializer_list<std::pair<std::u16string, std::u16string>> options = {})
    {
        RequestContext request = Prepared(std::move(language), u"fr", u"", options);
        std::vector<SentenceItem> items;
        ScanSentencesWithEngine(request, text, items, useEngine);
        return items;
    }
};

TEST_F(SentenceScanningTest, EngineOrSplitter)
{
    // The splitter finds two sentences where the first script claims a single one of 9 characters.
    // That difference shows which of the two produced a result, and the fallback cases below
    // expect this list.
    const std::vector<SentenceItem> splitter = Scan(u"en", u"One. Two.", false);
    ASSERT_EQ(splitter.size(), 2u);

    struct Case {
        const char* name;
        std::u16string scripted;
        std::u16string text;
        std::vector<SentenceItem> expected;
    };
    // The text "One. Two." has 9 characters, so a length of 10 runs past its end. In the overlap
    // the first range ends at 5 and the second starts at 4, and a leading part of 2 before start 1
    // would begin at -1. One bad range discards the whole engine result, not just that sentence.
    const std::vector<Case> cases = {
        {"the engine's positions", Sentence(0, 0, 9, 0), u"One. Two.", {{0, 0, 9, 0, 1}}},
        {"missing positions count 0", u"<Sentence><Length>9</Length>\n</Sentence>\n", u"One. Two.", {{0, 0, 9, 0, 1}}},
        {"no sentence element gives no items", u"<Other>1</Other>", u"One. Two.", {}},
        {"a range past the text end falls back", Sentence(0, 0, 10, 0), u"One. Two.", splitter},
        {"a negative position falls back", Sentence(0, -1, 4, 0), u"One. Two.", splitter},
        {"overlapping ranges fall back", Sentence(0, 0, 5, 0) + Sentence(0, 4, 5, 0), u"One. Two.", splitter},
        {"a leading part before the text falls back", Sentence(2, 1, 8, 0), u"One. Two.", splitter},
        // Bare line feeds go to the sample scanner, which ends a sentence at each.
        {"bare line feed", Sentence(0, 0, 7, 0), u"One\nTwo", {{0, 0, 3, 1, 1}, {0, 4, 3, 0, 1}}},
        // A line feed at the very start does not count.
        {"leading line feed", Sentence(1, 1, 7, 0), u"\nOne Two", {{1, 1, 7, 0, 1}}},
        {"blank text", Sentence(0, 0, 3, 0), u" \t ", {{0, 0, 0, 3, 1}}},
    };
    for (const Case& c : cases) {
        ScriptedOutput() = c.scripted;
        EXPECT_EQ(Scan(u"en", c.text, true), c.expected) << c.name;
    }
    // Without the engine flag, or without a scanning engine for the language, the splitter.
    ScriptedOutput() = Sentence(0, 0, 9, 0);
    EXPECT_EQ(Scan(u"en", u"One. Two.", false), splitter);
    // No scanning engine is registered for "xx", so asking for one changes nothing.
    EXPECT_EQ(Scan(u"xx", u"One. Two.", true), Scan(u"xx", u"One. Two.", false));
    EXPECT_EQ(Scan(u"xx", u"  ", true), (std::vector<SentenceItem>{{0, 0, 0, 2, 1}}));
}

TEST_F(SentenceScanningTest, EmailQuoteMarkersMoveIntoTheLeadingPart)
{
    // The markers "> > " take 4 characters, so 4 moves from the length to both the leading part
    // and the start: 0, 0, 12 becomes 4, 4, 8.
    ScriptedOutput() = Sentence(0, 0, 12, 0);
    const std::u16string text = u"> > Hi there";
    EXPECT_EQ(Scan(u"en", text, true, {{u"HandleInputEMailPrefixes", u"True"}}),
              (std::vector<SentenceItem>{{4, 4, 8, 0, 1}}));
    EXPECT_EQ(Scan(u"en", text, true), (std::vector<SentenceItem>{{0, 0, 12, 0, 1}}));
    // A sentence of markers only keeps no length, and never reaches past its end.
    ScriptedOutput() = Sentence(0, 0, 3, 1) + Sentence(0, 4, 8, 0);
    // The first sentence covers ">> " and has the third ">" as its trailing part. All 3 characters
    // move and the length drops to 0, but the marker at offset 3 lies past the sentence's end and
    // stays where it is.
    EXPECT_EQ(Scan(u"en", u">> >Hi there", true, {{u"HandleInputEMailPrefixes", u"1"}}),
              (std::vector<SentenceItem>{{3, 3, 0, 1, 1}, {0, 4, 8, 0, 1}}));
}

TEST_F(SentenceScanningTest, BatchElementsTakeTheirTagsIntoTheItems)
{
    RequestContext request = Prepared(u"fr", u"en", u"", {{u"Batch", u"1"}});
    request.sourceText = u"<S>Un.</S> <S>Deux.</S><S></S>";
    ScanBatchElements(request);
    // The leading 3 is the length of "<S>" and the trailing 4 that of "</S>". "Deux." starts at 14
    // because the first element takes 10 characters, the blank one and the second "<S>" three. The
    // blank belongs to no item, and the empty element gives none.
    EXPECT_EQ(request.sentenceItems, (std::vector<SentenceItem>{{3, 3, 3, 4, 0}, {3, 14, 5, 4, 0}}));

    // Translated, the answer puts the tags back around each translation.
    RequestContext translated = Prepared(u"en", u"fr", u"", {{u"Batch", u"1"}, {u"TransVersion", u"0"}});
    translated.transVersion = 0;
    translated.sourceText = u"<S>One.</S> <S>Two.</S>";
    // Has to run before the translation, which works from the items it stores. The blank between
    // the two elements is in no item and so is missing from the answer.
    ScanBatchElements(translated);
    std::u16string out;
    ASSERT_TRUE(TranslateWithCache(translated, nullptr, platform::INVALID_SOCKET, true, translated.sourceText, out));
    EXPECT_NE(Utf8(out).find("<return><S>{Mark:en-fr}One.</S><S>{Mark:en-fr}Two.</S></return>"), std::string::npos)
        << Utf8(out);
}

TEST_F(SentenceScanningTest, ScanSentencesAnswerBytes)
{
    struct Case {
        std::u16string language;
        std::u16string scripted;
        std::u16string appendixLanguage;
        std::u16string sentences;
    };
    // The text is "Hi. Bye.". An empty engine output is taken as no sentences and does not fall
    // back. The last language has no scanner, so the splitter cuts the text and counts the blank
    // as the leading part of "Bye.", where the scripted engine counted it as trailing.
    const Case cases[] = {
        {u"en", Sentence(0, 0, 3, 1) + Sentence(0, 4, 4, 0), u"en", Sentence(0, 0, 3, 1) + Sentence(0, 4, 4, 0)},
        {u"en", u"", u"en", u""},
        // A language code from the client is escaped in the appendix.
        {u"e<n", u"", u"e&lt;n", Sentence(0, 0, 3, 0) + Sentence(1, 4, 4, 0)},
    };
    for (const Case& c : cases) {
        ScriptedOutput() = c.scripted;
        RequestContext request = Prepared(c.language, u"", u"Hi. Bye.");
        SocketPair pair;
        pair.ClientDoneSending();
        Socket field = pair.ServerEnd();
        // Ownership passes to field. The request closes the socket and resets field, and the pair
        // must not close the same socket a second time when it is destroyed.
        pair.ServerEnd() = platform::INVALID_SOCKET;
        ScanSentencesRequest(&field, request);
        EXPECT_EQ(field, platform::INVALID_SOCKET);
        const std::u16string expected = text::BeginSOAPEnvelope() +
                                        u"<ScanSentenceResponse xml:space=\"preserve\">\r\n<return>\n<Appendix>\n"
                                        u"<SourceLanguage>" +
                                        c.appendixLanguage + u"</SourceLanguage>\n</Appendix>\n" + c.sentences +
                                        u"</return>\r\n</ScanSentenceResponse>\r\n" + text::EndSOAPEnvelope();
        // Reads until the server end is closed, so this also depends on the request having let go
        // of its socket.
        EXPECT_EQ(pair.ClientReceivesAll(), std::string(kStreamedAnswerHeader) + Utf8(expected));
    }
}

TEST_F(SentenceScanningTest, ServerCommandIsAnsweredWithoutAnEngine)
{
    // The source text is the command word. With serverCommand set it is answered from the request
    // itself, and the ticket is escaped on its way into the answer.
    RequestContext request = Prepared(u"en", u"xx", u"Ticket");
    request.serverCommand = true;
    request.ticket = u"T&C";
    SocketPair pair;
    pair.ClientDoneSending();
    Socket field = pair.ServerEnd();
    pair.ServerEnd() = platform::INVALID_SOCKET;
    EXPECT_EQ(TranslateText(request, &field, u"<body/>", "127.0.0.1"), u"");
    EXPECT_EQ(field, platform::INVALID_SOCKET);
    const std::string received = pair.ClientReceivesAll();
    EXPECT_NE(received.find("<return>ticket = T&amp;C</return>"), std::string::npos) << received;
}

TEST_F(SentenceScanningTest, BadEngineLeavesTheRequestDumpWithoutItsTicket)
{
    RequestContext request = Prepared(u"en", u"ja", u"Hello.");
    const std::u16string body = u"<t:TicketValue>A:alice]s3cr3t-t1ck3t</t:TicketValue><t:sourceText>Hello.</t:sourceText>";
    SocketPair pair;
    pair.ClientDoneSending();
    Socket field = pair.ServerEnd();
    pair.ServerEnd() = platform::INVALID_SOCKET;
    // The empty result means that the answer has already gone out through the socket, so nothing
    // is left for the caller to send.
    EXPECT_EQ(TranslateText(request, &field, body, "127.0.0.1"), u"");
    EXPECT_EQ(field, platform::INVALID_SOCKET);
    EXPECT_NE(pair.ClientReceivesAll().find("<Errors>The sample engine"), std::string::npos);

    std::vector<std::string> dumps;
    for (const auto& entry : std::filesystem::directory_iterator(registry_.Folder() + "/Logs/Problem Requests")) {
        dumps.push_back(entry.path().filename().string());
    }
    // An ASSERT, because the checks below open the first dump by its name.
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].rfind("Bad Engine Log", 0), 0u);
    const std::string bytes = registry_.ReadFile(registry_.Folder() + "/Logs/Problem Requests/" + dumps[0]);
    EXPECT_EQ(bytes.rfind("\xFF\xFE", 0), 0u);
    // 1200 is the Windows code page number of UTF-16 with the low byte first, which matches the
    // mark FF FE checked above.
    const std::u16string dumped = foundation::BytesToWide(bytes, 1200, true);
    EXPECT_NE(dumped.find(u"<t:sourceText>Hello.</t:sourceText>"), std::u16string::npos);
    // The name in front of the bracket stays in the dump to tell whose request it was; only the
    // part behind it is masked.
    EXPECT_NE(dumped.find(u"A:alice]"), std::u16string::npos);
    EXPECT_EQ(dumped.find(u"s3cr3t"), std::u16string::npos);
}

TEST_F(EngineTranslationTest, EngineOptionsAndMasterOptions)
{
    RequestContext connection;
    connection.uiLanguageCode = u"de";
    connection.SetOption(u"CorrespondingWord", u"0", true);
    connection.SetOption(u"Domain", u"general", true);
    // Options for one pair sit in an element named after it. They replace a request option of the
    // same name where it stands, so "general" becomes "legal" in the expected text and keeps its
    // place.
    connection.masterOptions = u"<en to fr><t:Option Name=\"Domain\">legal</t:Option></en to fr>";

    text::TranslationRequest forPair(connection);
    PrepareEngineCall(connection, forPair, u"en", u"fr");
    // The pair and the interface language are appended behind the request's own options, and
    // "CorrespondingWord" keeps the 0 that the request set.
    EXPECT_EQ(forPair.optionsText,
              u"<t:Option Name=\"CorrespondingWord\">0</t:Option>\n<t:Option Name=\"Domain\">legal</t:Option>\n"
              u"<t:Option Name=\"SourceLanguage\">en</t:Option>\n<t:Option Name=\"TranslationLanguage\">fr</t:Option>\n"
              u"<t:Option Name=\"UILanguage\">de</t:Option>");
    EXPECT_EQ(forPair.uiLang, u"de");

    // A pair without its own element keeps the request's options.
    text::TranslationRequest otherPair(connection);
    PrepareEngineCall(connection, otherPair, u"fr", u"de");
    EXPECT_EQ(otherPair.GetOptionOrDefault(u"Domain", u""), u"general");
    EXPECT_EQ(otherPair.GetOptionOrDefault(u"SourceLanguage", u""), u"fr");
    EXPECT_EQ(connection.engineMode, kEngineModeNormal);

    // "CorrespondingWord" is on unless the request turns it off; hybrid engines switch the engine mode.
    RequestContext plain;
    plain.SetOption(u"UseHybridEngines", u"1", true);
    // The same object is passed as connection and as request, so both the options and the engine
    // mode can be read from it afterwards.
    BuildEngineOptions(plain, plain);
    EXPECT_EQ(plain.GetOptionOrDefault(u"CorrespondingWord", u""), u"1");
    EXPECT_EQ(plain.engineMode, kEngineModePreferDeluxe);
    SetDword("PreferDeluxe", 1);
    // A fresh request without "UseHybridEngines", so the deluxe mode can only come from the
    // registry value set just before.
    RequestContext deluxe;
    BuildEngineOptions(deluxe, deluxe);
    EXPECT_EQ(deluxe.engineMode, kEngineModePreferDeluxe);
}

TEST(IdentifiedLanguage, OverridesTheRequestedLanguage)
{
    // Fills in the fields the cases vary and keeps the processed length at 200, so that it makes
    // no difference between them.
    auto identification = [](std::string code, int confidence, std::vector<text::LanguageCandidate> candidates) {
        text::LanguageIdentification result;
        result.code = std::move(code);
        result.confidence = confidence;
        result.processedLength = 200;
        result.candidates = std::move(candidates);
        return result;
    };
    struct Case {
        const char* name;
        text::LanguageIdentification result;
        std::u16string requested;
        bool expected;
    };
    // With "de" at 1, a requested "en" at 1.01 is close enough to be kept, while at 9 it is
    // overridden. An empty identified code does not override, whatever the confidence, and an
    // empty request gives way to a code that was found.
    const Case cases[] = {
        {"same language", identification("de", 0, {}), u"de", false},
        {"sure of another", identification("de", 1, {{"en", 5, 9}}), u"en", true},
        {"nothing requested", identification("de", 3, {}), u"", true},
        {"requested not among the candidates", identification("de", 2, {{"fr", 5, 1.1f}}), u"en", true},
        {"requested close behind", identification("de", 2, {{"de", 1, 1}, {"en", 1.01f, 1.01f}}), u"en", false},
        {"requested far behind", identification("de", 2, {{"de", 1, 1}, {"en", 9, 9}}), u"en", true},
        {"nothing identified", identification("", 0, {}), u"en", false},
        {"nothing identified, nothing requested", identification("", 3, {}), u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdentifiedLanguageOverrides(c.result, c.requested), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace server
