// Tests of the engine pool, the blessed-engine list and the engine lookups, with a counting factory.
#include "foundation/RegistryPrefs.h"
#include "server/EngineErrorLog.h"
#include "server/EnginePool.h"
#include "server/LineEnds.h"
#include "server/ServerSettings.h"
#include "tests/support/CountingFactory.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

using namespace server;
using namespace testing_support;

namespace {

// Runs lookups against a temporary registry and counting factories, then checks which engines are
// pooled and which blessed rows are left. A lookup served by a blessed engine uses up a row and
// pools the engine. Settings, caches, pool and blessed list are shared by the whole process, so
// the fixture resets them around each test. An engine registered after a lookup is followed by a
// cache reset before the next one.
constexpr platform::CLSID kJapanese{0xB0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr platform::CLSID kCorvell{0xB0000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr platform::CLSID kPlain{0xB0000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};

class EnginePoolTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        // Empties the pool while the factories still exist, because gtest destroys the fixture's
        // members only after TearDown.
        ResetEngineCaches();
        ResetServerSettingsForTesting();
        ResetBlessedEngines();
    }

    static void Reset()
    {
        ResetServerSettingsForTesting();
        ResetEngineCaches();
        ResetBlessedEngines();
    }
    // The reset makes the new value count, and it also refills blessed rows that earlier lookups
    // used up.
    static void SetSetting(const char* name, std::uint32_t value)
    {
        SetNumber(CreateMachineKey(foundation::kServerKeyPath), name, value);
        Reset();
    }
    // Gives the rows still unused as "source>target", in list order. Each UTF-16 unit is narrowed
    // to a char, which is enough for ASCII language codes.
    static std::vector<std::string> BlessedRows()
    {
        std::vector<std::string> rows;
        for (const BlessedEngine& row : TheBlessedEngineList().Rows()) {
            rows.emplace_back(row.SourceLanguage.begin(), row.SourceLanguage.end());
            rows.back() += ">" + std::string(row.TranslationLanguage.begin(), row.TranslationLanguage.end());
        }
        return rows;
    }
    // Copies the entry out even when the lookup fails, so a caller must check the answer before
    // using it.
    static bool Find(const char16_t* source, const char16_t* target, EngineEntry* found = nullptr)
    {
        EngineEntry out;
        bool answer = FindEngineForPair(source, target, out, kEngineModeNormal);
        if (found != nullptr) {
            *found = out;
        }
        return answer;
    }

    // Declared first, so it is built before the factories and destroyed after them.
    TemporaryRegistry registry_;
    CountingFactory japanese_{"Trimsal.JapaneseEnglish.Test", kJapanese, "/bin/sh"};
    CountingFactory corvell_{"Corvell.Test", kCorvell, "/bin/sh"};
    CountingFactory plain_{"Test.Plain", kPlain, "/bin/sh"};
};

TEST_F(EnginePoolTest, BlessedEngineIsPooledOnceAndItsRowServesOnce)
{
    RegisterEngine({"J", "ja", "en", "Trimsal.JapaneseEnglish.Test"});
    EXPECT_EQ(BlessedRows(), (std::vector<std::string>{"fr>en", "ja>en", "es>en"}));
    EngineEntry found;
    ASSERT_TRUE(Find(u"ja", u"en", &found));
    EXPECT_EQ(found.ProgID, u"Trimsal.JapaneseEnglish.Test");
    EXPECT_EQ(TheEnginePool().ProgIDs(), std::vector<std::u16string>{u"Trimsal.JapaneseEnglish.Test"});
    // The lookup used up ja>en, so two of the three default rows remain.
    EXPECT_EQ(BlessedRows(), (std::vector<std::string>{"fr>en", "es>en"}));
    // The engine is already pooled, so a second lookup creates nothing and the count stays at 1.
    ASSERT_TRUE(Find(u"ja", u"en"));
    EXPECT_EQ(japanese_.created, 1);
    EXPECT_EQ(japanese_.alive, 1);

    // A bad translation drops the engine; without a refill it is not pooled again.
    TheEnginePool().Remove(u"Trimsal.JapaneseEnglish.Test");
    EXPECT_EQ(japanese_.alive, 0);
    // The lookup still answers, but with the ja>en row gone nothing puts the engine back into the
    // pool.
    ASSERT_TRUE(Find(u"ja", u"en"));
    EXPECT_TRUE(TheEnginePool().ProgIDs().empty());
    // Refilling the list brings ja>en back, so the next lookup creates the second object.
    ResetBlessedEngines();
    ASSERT_TRUE(Find(u"ja", u"en"));
    EXPECT_EQ(japanese_.created, 2);
}

TEST_F(EnginePoolTest, SettingsChooseTheBlessedRows)
{
    SetSetting("BlessTrimsalEngines", 0);
    EXPECT_EQ(BlessedRows(), std::vector<std::string>{"fr>en"});
    // Settings add up within a test: the ja>en and es>en rows stay off here because the first
    // setting is still 0.
    SetSetting("BlessCorvellEngines", 1);
    EXPECT_EQ(BlessedRows(), (std::vector<std::string>{"fr>en", "en>ar", "ar>en", "en>fa", "fa>en", "en>tr", "tr>en"}));
    SetSetting("BlessAll", 1);
    // BlessAll needs no rows: the list is empty and direct engines are pooled whatever their pair.
    EXPECT_TRUE(BlessedRows().empty());
}

TEST_F(EnginePoolTest, EachCorvellLookupTakesOneRowButOnlyTheFirstCreates)
{
    SetSetting("BlessCorvellEngines", 1);
    // Three of these pairs, such as de>fr, are not blessed rows. Each lookup still takes one
    // Corvell row, because the row goes by the engine and not by the pair. Six lookups therefore
    // use up all six Corvell rows and leave the three default ones.
    const char* pairs[][2] = {{"en", "ar"}, {"de", "fr"}, {"en", "tr"}, {"it", "es"}, {"en", "fa"}, {"pt", "en"}};
    int number = 0;
    for (auto& pair : pairs) {
        RegisterEngine({"C" + std::to_string(number++), pair[0], pair[1], "Corvell.Test"});
    }
    ResetEngineCaches();
    for (auto& pair : pairs) {
        EngineEntry out;
        std::u16string source(pair[0], pair[0] + 2);
        std::u16string target(pair[1], pair[1] + 2);
        ASSERT_TRUE(FindEngineForPair(source, target, out, kEngineModeNormal));
    }
    EXPECT_EQ(BlessedRows(), (std::vector<std::string>{"fr>en", "ja>en", "es>en"}));
    // The first lookup pools the engine; the other five find it there and only use up their row.
    EXPECT_EQ(corvell_.created, 1);
}

TEST_F(EnginePoolTest, UnknownPairAndFailedCreationLeaveThePoolAlone)
{
    EXPECT_FALSE(Find(u"ja", u"en"));
    // A pair without an engine uses up no row.
    EXPECT_EQ(BlessedRows().size(), 3u);
    EXPECT_TRUE(TheEnginePool().ProgIDs().empty());

    RegisterEngine({"J", "ja", "en", "Trimsal.JapaneseEnglish.Test"});
    ResetEngineCaches();
    japanese_.failWith = platform::E_OUTOFMEMORY;
    // Swallows the report of the failed creation; the nullptr below takes this reporter out again,
    // so it does not stay for later tests.
    SetEngineErrorReporter([](const std::string&) {});
    EXPECT_TRUE(Find(u"ja", u"en"));  // the answer does not depend on pooling
    SetEngineErrorReporter(nullptr);
    EXPECT_TRUE(TheEnginePool().ProgIDs().empty());
}

TEST_F(EnginePoolTest, BlessAllPoolsEveryDirectEngineButNoTwoHopRow)
{
    SetSetting("BlessAll", 1);
    RegisterEngine({"A", "en", "de", "Test.Plain"});
    RegisterEngine({"B", "de", "fr", "Test.Plain"});
    EngineEntry found;
    // No engine serves en>fr directly, so the answer is a composite of en>de and de>fr. Its ProgID
    // field holds the language in the middle, "de", and names no class that could be created, so
    // nothing is pooled.
    ASSERT_TRUE(Find(u"en", u"fr", &found));
    EXPECT_EQ(found.Name, kCompositeEngineName);
    EXPECT_EQ(found.ProgID, u"de");
    EXPECT_TRUE(TheEnginePool().ProgIDs().empty());
    ASSERT_TRUE(Find(u"en", u"de"));
    EXPECT_EQ(TheEnginePool().ProgIDs(), std::vector<std::u16string>{u"Test.Plain"});

    ResetEngineCaches();
    EXPECT_TRUE(TheEnginePool().ProgIDs().empty());
    EXPECT_EQ(plain_.alive, 0);
}

TEST_F(EnginePoolTest, ScanLookupHonoursBareLineFeeds)
{
    RegisterEngine({"S1", "en", "fr", "Test.Plain", "1.0", {{"ScanSupport", 3}, {"ScanUnixStrings", 0}}});
    RegisterEngine({"S2", "en", "de", "Test.Plain", "1.0", {{"ScanSupport", 1}}});
    EngineEntry found;
    // The only line feed follows a carriage return, so it is not bare and the first engine, S1, is
    // taken.
    ASSERT_TRUE(FindScanEngineForText(u"one\r\ntwo", u"en", found));
    EXPECT_EQ(found.Name, u"S1");
    // Here the line feed is bare. S1 is passed over because its ScanUnixStrings is 0; S2 does not
    // set that value and is taken.
    ASSERT_TRUE(FindScanEngineForText(u"one\ntwo", u"en", found));
    EXPECT_EQ(found.Name, u"S2");
    // "de" is registered only as a target, and a scan engine is looked up by source language.
    EXPECT_FALSE(FindScanEngineForText(u"text", u"de", found));
}

TEST(LineEnds, BareLineFeedIsOneNotAtTheStartAndNotAfterCr)
{
    struct Case {
        const char16_t* text;
        bool bare;
    };
    // In "\r\n\n" the second line feed follows a line feed and not a carriage return, so it is
    // bare. In "\n\n" the first is excused by standing at the start, but the second is not.
    const Case cases[] = {{u"", false},      {u"\n", false},      {u"\nabc", false}, {u"a\r\nb", false},
                          {u"a\nb", true},   {u"\r\n\n", true},   {u"ab\n", true},   {u"\n\n", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(HasBareLineFeed(c.text), c.bare) << std::u16string_view(c.text).size();
    }
}

TEST_F(EnginePoolTest, PooledSampleEngineGoesWithTheCaches)
{
    RegisterSampleClasses();
    RegisterEngine({"Sample", "fr", "en", sample_engine::kBlessedMarkProgId});
    ResetEngineCaches();
    ASSERT_TRUE(Find(u"fr", u"en"));
    // The object outlives the lookup because the pool holds it; the cache reset below releases it.
    EXPECT_EQ(SampleLiveObjects(), 1);
    ResetEngineCaches();
    ExpectNoSampleObjectsLeft();
}

}  // namespace
