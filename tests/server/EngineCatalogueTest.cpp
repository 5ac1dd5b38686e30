// Tests of the engine catalogue: registry fixtures to rows, pair lists and registry side effects.
#include "server/EngineCatalogue.h"
#include "tests/support/EngineRegistration.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

using namespace server;
using namespace testing_support;

namespace {

// The fixture registers both classes with the same server file, so engines using them differ by
// ProgID and class, not by file.
constexpr platform::CLSID kClassA{0xA0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr platform::CLSID kClassB{0xA0000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// The lists are compared as whole strings, so the blank before the closing bracket of the Body tag
// and the line ends in the closing part count too.
const std::u16string kEnvelopeStart =
    u"<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    u"SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP:Body >";
const std::u16string kEnvelopeEnd = u"</SOAP:Body>\n</SOAP:Envelope>\n";

std::u16string Pair(const std::u16string& from, const std::u16string& to)
{
    return u"\t<LanguagePair from=\"" + from + u"\" to=\"" + to + u"\"></LanguagePair>\n";
}

// The catalogue keeps its loaded rows from one call to the next, so it is reset on both sides of
// each test: rows of an earlier test must not show up here, nor these in a later one.
class EngineCatalogueTest : public testing::Test {
protected:
    void SetUp() override
    {
        TheEngineCatalogue().ResetPairsXml();
        server_ = registry_.Folder() + "/engine.so";
        // The file only has to exist. An engine whose server file is missing gets no row, so
        // without this line the tests would see empty lists.
        registry_.WriteFile(server_, "stand-in");
        RegisterClass("Test.A", kClassA, server_);
        RegisterClass("Test.B", kClassB, server_);
    }
    void TearDown() override { TheEngineCatalogue().ResetPairsXml(); }

    // The loaded rows as "name:source>target:progid:version" texts.
    static std::vector<std::string> Rows()
    {
        TheEngineCatalogue().Load();
        std::vector<std::string> rows;
        for (const EngineEntry& e : TheEngineCatalogue().Entries()) {
            // Narrows each UTF-16 unit to one char, which is right only for ASCII; the fixture
            // texts keep to that.
            auto n = [](const std::u16string& t) { return std::string(t.begin(), t.end()); };
            // In a two-hop row the ProgID field holds the intermediate language and the version is
            // empty, so English to French through German ends in "en>fr:de:".
            rows.push_back(n(e.Name) + ":" + n(e.SourceLanguage) + ">" + n(e.TranslationLanguage) + ":" + n(e.ProgID) +
                           ":" + n(e.Version) + (e.DeluxeOnly ? ":deluxe" : ""));
        }
        return rows;
    }

    // GoogleTest builds a new fixture object for each test, so registrations do not carry over.
    TemporaryRegistry registry_;
    std::string server_;
};

TEST_F(EngineCatalogueTest, PairListsWithAndWithoutTwoHopPairs)
{
    RegisterEngine({"E1", "en", "de", "Test.A"});
    RegisterEngine({"E2", "de", "fr", "Test.B"});
    // Without two-hop pairs only the two registered ones are listed. With them, en to fr follows
    // at the end, joined from en to de and de to fr. The loaded rows contain it in either case.
    EXPECT_EQ(GetInstalledLanguagePairsXml(false), kEnvelopeStart + Pair(u"en", u"de") + Pair(u"de", u"fr") + kEnvelopeEnd);
    EXPECT_EQ(GetInstalledLanguagePairsXml(true),
              kEnvelopeStart + Pair(u"en", u"de") + Pair(u"de", u"fr") + Pair(u"en", u"fr") + kEnvelopeEnd);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"E1:en>de:Test.A:1.0", "E2:de>fr:Test.B:1.0",
                                                "HGX Composite Engine 1.0:en>fr:de:"}));
}

TEST_F(EngineCatalogueTest, EmptyRegistryGivesAnEmptyList)
{
    // The classes from SetUp are registered but no engine is, and a class alone gives no pair.
    EXPECT_EQ(GetInstalledLanguagePairsXml(true), kEnvelopeStart + kEnvelopeEnd);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(EngineCatalogueTest, TwoHopRowsSkipRoundTripsAndPreferTheEnglishPivot)
{
    // The pairs are registered in the order written. In the last case German is met before English
    // as the step between fr and ja, yet the English route is the one expected.
    struct Case {
        std::vector<std::pair<std::string, std::string>> pairs;
        std::vector<std::string> twoHop;  // "source>target:intermediate"
    };
    const Case cases[] = {
        // back and forth only: no row to the source itself
        {{{"en", "de"}, {"de", "en"}}, {}},
        // the first intermediate found wins ...
        {{{"en", "de"}, {"de", "fr"}, {"en", "es"}, {"es", "fr"}}, {"en>fr:de"}},
        // ... unless English is one of them
        {{{"fr", "de"}, {"de", "ja"}, {"fr", "en"}, {"en", "ja"}}, {"fr>ja:en"}},
    };
    for (const Case& c : cases) {
        // Each case works in a registry of its own, so the server file and the class have to be
        // set up again before the engines.
        TemporaryRegistry fresh;
        std::string file = fresh.Folder() + "/engine.so";
        fresh.WriteFile(file, "stand-in");
        RegisterClass("Test.A", kClassA, file);
        int number = 0;
        for (const auto& [source, target] : c.pairs) {
            RegisterEngine({"E" + std::to_string(number++), source, target, "Test.A"});
        }
        // Needed in each round, or Rows() would return the cached rows of the case before.
        TheEngineCatalogue().ResetPairsXml();
        std::vector<std::string> twoHop;
        for (const std::string& row : Rows()) {
            if (row.rfind("HGX Composite Engine 1.0:", 0) == 0) {
                // The prefix has 25 characters. What is left, such as "en>fr:de:", loses its last
                // colon, which stands before the empty version.
                std::string rest = row.substr(25);
                twoHop.push_back(rest.substr(0, rest.size() - 1));
            }
        }
        EXPECT_EQ(twoHop, c.twoHop) << c.pairs.size();
    }
}

TEST_F(EngineCatalogueTest, NewerVersionTakesOverTheRowAndDottedPartsCompareAsNumbers)
{
    // In the first case 10 is greater than 2, so B's engine and version take over the row while
    // the name stays "A". Compared as text, "1.2" would have won.
    struct Case {
        const char* firstVersion;
        const char* secondVersion;
        const char* expected;  // the row after loading: the first subkey's name, the winner's ProgID
    };
    const Case cases[] = {
        {"1.2", "1.10", "A:en>fr:Test.B:1.10"},
        {"1.10", "1.2", "A:en>fr:Test.A:1.10"},
        {"1.0", "1.00", "A:en>fr:Test.A:1.0"},  // equal: the first stays
        {"2", "1.9.9", "A:en>fr:Test.A:2"},
    };
    for (const Case& c : cases) {
        // The same two names are registered again with other versions, and only a reset makes the
        // catalogue read them.
        TheEngineCatalogue().ResetPairsXml();
        RegisterEngine({"A", "en", "fr", "Test.A", c.firstVersion});
        RegisterEngine({"B", "en", "fr", "Test.B", c.secondVersion});
        EXPECT_EQ(Rows(), std::vector<std::string>{c.expected}) << c.firstVersion << " " << c.secondVersion;
        // Different engines: both registrations stay.
        EXPECT_EQ(RegisteredEngineNames(), (std::vector<std::string>{"A", "B"}));
    }
}

TEST_F(EngineCatalogueTest, SecondRegistrationOfTheSameEngineIsDeleted)
{
    RegisterEngine({"A", "en", "fr", "Test.A", "1.5"});
    RegisterEngine({"B", "en", "fr", "Test.A", "1.5"});  // same version
    RegisterEngine({"C", "en", "fr", "Test.A", "1.4"});  // older
    RegisterEngine({"D", "en", "fr", "Test.B", "1.0"});  // another engine, older: kept but not used
    // This has to come before the check of the names, because loading is what deletes the surplus
    // registrations. B and C share A's ProgID and pair without being newer, so they go; D has
    // another ProgID and stays.
    EXPECT_EQ(Rows(), std::vector<std::string>{"A:en>fr:Test.A:1.5"});
    EXPECT_EQ(RegisteredEngineNames(), (std::vector<std::string>{"A", "D"}));
}

TEST_F(EngineCatalogueTest, EnginesWithoutTheirServerAreSkippedButStayRegistered)
{
    constexpr platform::CLSID kQuoted{0xA0000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
    constexpr platform::CLSID kGone{0xA0000004, 0, 0, {0, 0, 0, 0, 0, 0, 0, 4}};
    // The command line has quotes and an argument, so the path must be taken out of it before the
    // file can be found.
    RegisterClass("Test.Quoted", kQuoted, "\"" + server_ + "\" -Embedding");
    RegisterClass("Test.Gone", kGone, registry_.Folder() + "/gone.so");
    RegisterEngine({"Gone", "en", "it", "Test.Gone"});
    RegisterEngine({"NoClass", "en", "es", "Test.NotRegistered"});
    RegisterEngine({"Quoted", "en", "fr", "Test.Quoted"});
    // Its class and server file are both present; the Suppress value alone keeps it out of the
    // rows.
    RegisterEngine({"Suppressed", "en", "pt", "Test.A", "1.0", {{"Suppress", 1}}});
    EXPECT_EQ(Rows(), std::vector<std::string>{"Quoted:en>fr:Test.Quoted:1.0"});
    EXPECT_EQ(RegisteredEngineNames(), (std::vector<std::string>{"Gone", "NoClass", "Quoted", "Suppressed"}));

    // Installing the server file counts once the lists are reset.
    registry_.WriteFile(registry_.Folder() + "/gone.so", "stand-in");
    EXPECT_EQ(Rows().size(), 1u);  // still cached
    TheEngineCatalogue().ResetPairsXml();
    // Only Gone is added: NoClass still has no class behind it, and Suppressed is still switched
    // off.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Gone:en>it:Test.Gone:1.0", "Quoted:en>fr:Test.Quoted:1.0"}));
}

TEST_F(EngineCatalogueTest, DeluxeRowsAreListedBesideNormalOnesAndChosenByMode)
{
    RegisterEngine({"A", "en", "fr", "Test.A", "1.0", {{"DeluxeOnly", 1}}});
    RegisterEngine({"B", "en", "fr", "Test.B"});
    RegisterEngine({"C", "fr", "de", "Test.B", "1.0", {{"DeluxeOnly", 1}}});
    // A and B serve the same pair at the same version, yet neither replaces the other, because one
    // is deluxe and the other is not.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A:en>fr:Test.A:1.0:deluxe", "B:en>fr:Test.B:1.0",
                                                "C:fr>de:Test.B:1.0:deluxe",
                                                // a pair served only by a deluxe engine still gets a two-hop row
                                                "HGX Composite Engine 1.0:en>de:fr:"}));
    // The list has one entry per row, so en to fr appears twice.
    EXPECT_EQ(GetInstalledLanguagePairsXml(false),
              kEnvelopeStart + Pair(u"en", u"fr") + Pair(u"en", u"fr") + Pair(u"fr", u"de") + kEnvelopeEnd);

    const auto& rows = TheEngineCatalogue().Entries();
    struct Case {
        const char16_t* source;
        const char16_t* target;
        int mode;
        // Index into the rows above: 0 is A, 1 is B, 2 is C. No value means that no row fits, as
        // for fr to de in normal mode, where C is deluxe only; the two prefer modes fall back to
        // the other kind.
        std::optional<std::size_t> row;
    };
    const Case cases[] = {
        {u"en", u"fr", kEngineModeNormal, 1},        {u"en", u"fr", kEngineModeDeluxe, 0},
        {u"en", u"fr", kEngineModePreferDeluxe, 0},  {u"en", u"fr", kEngineModePreferNormal, 1},
        {u"fr", u"de", kEngineModeNormal, {}},       {u"fr", u"de", kEngineModePreferNormal, 2},
        {u"fr", u"de", kEngineModePreferDeluxe, 2},  {u"EN", u"fr", kEngineModeNormal, {}},  // codes are exact
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineCatalogue::FindEntry(rows, c.source, c.target, c.mode), c.row) << c.mode;
    }
}

TEST(EngineCatalogueRows, ScanEntryPrefersTheHighestSupport)
{
    auto row = [](const char16_t* source, int scan, bool unix) {
        EngineEntry e;
        e.SourceLanguage = source;
        e.ScanSupport = scan;
        e.ScanUnixStrings = unix;
        return e;
    };
    const std::vector<EngineEntry> rows = {row(u"en", 0, true), row(u"en", 2, false), row(u"en", 1, true),
                                           row(u"en", 2, true), row(u"de", 5, true)};
    // Rows 1 and 3 both have support 2 and the first wins. When Unix strings are required, row 1
    // drops out and row 3 beats row 2. The German row's 5 never counts, as its language differs.
    EXPECT_EQ(EngineCatalogue::FindScanEntry(rows, u"en", false), 1u);
    EXPECT_EQ(EngineCatalogue::FindScanEntry(rows, u"en", true), 3u);
    EXPECT_EQ(EngineCatalogue::FindScanEntry(rows, u"fr", false), std::nullopt);
}

TEST(EngineCatalogueRows, VersionsCompareAsDottedNumbers)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int order;
    };
    // Missing parts count as zero, so "1" equals "1.0.0" and an empty version equals "0". Leading
    // zeros do not matter either: "1.01" equals "1.1".
    const Case cases[] = {
        {u"1.10", u"1.2", 1}, {u"1.0", u"1.00", 0}, {u"1", u"1.0.0", 0}, {u"1.01", u"1.1", 0},
        {u"", u"0", 0},       {u"", u"1", -1},      {u"2.0b", u"2.0a", 1},  // text parts compare as text
        {u"10", u"9", 1},     {u"1.2.3", u"1.2", 1},
    };
    for (const Case& c : cases) {
        std::string a(c.a, c.a + std::char_traits<char16_t>::length(c.a));
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << a;
        // Swapping the arguments must flip the sign, so each case also tests the opposite order.
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << a;
    }
}

}  // namespace
