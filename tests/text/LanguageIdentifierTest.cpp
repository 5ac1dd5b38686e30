// Tests of the identifier's passes on tiny fixture models: thresholds, drops, the empty and one-candidate cases.
#include "text/LanguageIdentifier.h"
#include "TrigramFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace text {
namespace {

using testing::FixtureModels;
using testing::UniformModel;

std::u16string Repeat(std::u16string_view word, int times)
{
    std::u16string text;
    for (int i = 0; i < times; ++i) {
        text += word;
    }
    return text;
}

// The trigrams of "abc abc ...": " ab", "abc", "bc ", "c a".
const std::vector<std::u16string> kAbc{u" ab", u"abc", u"bc ", u"c a"};

std::vector<std::string> Codes(const LanguageIdentification& result)
{
    std::vector<std::string> codes;
    for (const auto& candidate : result.candidates) {
        codes.push_back(candidate.code);
    }
    return codes;
}

TEST(LanguageIdentifier, LoadsModelsInListOrderAndSkipsMissingOnes)
{
    FixtureModels models({{"uk", UniformModel(kAbc, 1)}, {"nl", u"abc\t1\t"}, {"en", u""}, {"de", u"\n"}});
    LanguageIdentifier identifier;
    identifier.Load();
    EXPECT_EQ(identifier.ModelCodes(), (std::vector<std::string>{"nl", "de", "uk"}));
}

TEST(LanguageIdentifier, NothingToScoreAnswersUnsure)
{
    {
        FixtureModels none({});
        LanguageIdentifier identifier;
        const auto result = identifier.IdentifyLanguage(u"\u00a1Hola!");  // not even the pre-filter without models
        EXPECT_EQ(result.code, "");
        EXPECT_EQ(result.confidence, 3);
    }
    FixtureModels models({{"en", UniformModel(kAbc, 100)}, {"nl", UniformModel({u"xyz"}, 100)}});
    LanguageIdentifier identifier;
    for (const std::u16string text : {u"", u"12, 34 -- 56!"}) {
        const auto result = identifier.IdentifyLanguage(text);
        EXPECT_EQ(result.code, "");
        EXPECT_EQ(result.confidence, 3);
        EXPECT_EQ(result.processedLength, 0);
        EXPECT_TRUE(result.candidates.empty());
    }
}

TEST(LanguageIdentifier, TellingCharacterDecidesWithoutScoring)
{
    FixtureModels models({{"en", UniformModel(kAbc, 100)}, {"nl", UniformModel({u"xyz"}, 100)}});
    LanguageIdentifier identifier;
    const auto result = identifier.IdentifyLanguage(u"\u00a1abc!");
    EXPECT_EQ(result.code, "es");  // no Spanish model is needed
    EXPECT_EQ(result.confidence, 0);
    EXPECT_EQ(result.processedLength, 0);
    EXPECT_TRUE(result.candidates.empty());
}

TEST(LanguageIdentifier, OneCandidateBelowTheLimitIsSure)
{
    FixtureModels models({{"en", UniformModel(kAbc, 100)}, {"nl", UniformModel({u"xyz"}, 100)}});
    LanguageIdentifier identifier;
    const auto result = identifier.IdentifyLanguage(u"abc");
    EXPECT_EQ(result.code, "en");
    EXPECT_EQ(result.confidence, 0);
    EXPECT_EQ(result.processedLength, 3);
    ASSERT_EQ(result.candidates.size(), 1u);  // Dutch scored 300, above the short-text limit of 280
    EXPECT_FLOAT_EQ(result.candidates[0].score, 1.0f);
    EXPECT_FLOAT_EQ(result.candidates[0].ratio, 1.0f);
}

TEST(LanguageIdentifier, OnlyOneModelAmongTheCandidatesIsNotScored)
{
    FixtureModels models({{"ru", UniformModel({u" \u0436\u0436"}, 100)}, {"en", UniformModel(kAbc, 100)}});
    LanguageIdentifier identifier;
    const auto result = identifier.IdentifyLanguage(u"\u0436\u0436\u0436");
    EXPECT_EQ(result.code, "");
    EXPECT_EQ(result.confidence, 3);
    EXPECT_EQ(result.processedLength, 0);
}

TEST(LanguageIdentifier, AllCandidatesAboveTheLimitKeepThePreviousPassCode)
{
    // Every trigram costs the cutoff, so each language scores exactly 200: under the limit of 280 while at
    // most 500 characters are read, not under the limit of 200 after that.
    FixtureModels models({{"nl", UniformModel(kAbc, 25000)}, {"en", UniformModel(kAbc, 25000)},
                          {"de", UniformModel(kAbc, 25000)}});
    LanguageIdentifier identifier;
    const auto result = identifier.IdentifyLanguage(Repeat(u"abc ", 200));
    EXPECT_EQ(result.code, "de");  // equal scores are ordered by code
    EXPECT_EQ(result.confidence, 3);
    EXPECT_EQ(result.processedLength, 750);
    EXPECT_TRUE(result.candidates.empty());

    // the same text of one pass: all three stay, too close to tell
    const auto shortResult = identifier.IdentifyLanguage(Repeat(u"abc ", 50));
    EXPECT_EQ(shortResult.code, "de");
    EXPECT_EQ(shortResult.confidence, 3);
    EXPECT_EQ(Codes(shortResult), (std::vector<std::string>{"de", "en", "nl"}));
}

TEST(LanguageIdentifier, FarCandidatesAreDroppedFromLaterPasses)
{
    FixtureModels models({{"de", UniformModel(kAbc, 100)}, {"en", UniformModel(kAbc, 110)},
                          {"nl", UniformModel(kAbc, 10000)}});
    LanguageIdentifier identifier;
    // one pass: all three are listed
    EXPECT_EQ(Codes(identifier.IdentifyLanguage(Repeat(u"abc ", 50))), (std::vector<std::string>{"de", "en", "nl"}));
    // two passes: Dutch (ratio 100) is dropped after the first
    const auto result = identifier.IdentifyLanguage(Repeat(u"abc ", 100));
    EXPECT_EQ(result.code, "de");
    EXPECT_EQ(result.confidence, 3);
    EXPECT_EQ(result.processedLength, 399);
    EXPECT_EQ(Codes(result), (std::vector<std::string>{"de", "en"}));
    EXPECT_FLOAT_EQ(result.candidates[1].ratio, 1.1f);
}

TEST(LanguageIdentifier, ABestScoreOfZeroPutsTheOthersFarApart)
{
    FixtureModels models({{"en", UniformModel(kAbc, 0)}, {"nl", UniformModel(kAbc, 100)}});
    LanguageIdentifier identifier;
    const auto result = identifier.IdentifyLanguage(u"abc abc");
    EXPECT_EQ(result.code, "en");
    EXPECT_EQ(result.confidence, 0);
    ASSERT_EQ(result.candidates.size(), 2u);
    EXPECT_TRUE(std::isnan(result.candidates[0].ratio));
    EXPECT_TRUE(std::isinf(result.candidates[1].ratio));
}

TEST(LanguageIdentifier, ChineseVariantsAreJudgedAgainstTheThirdCandidate)
{
    const std::vector<std::u16string> han{u"\u4e2d", u"\u6587", u"\u5b57"};
    FixtureModels models({{"zh_s", UniformModel(han, 100)}, {"zh_t", UniformModel(han, 105)},
                          {"ja", UniformModel(han, 200)}, {"ko", UniformModel({u"\u4e00"}, 100)}});
    LanguageIdentifier identifier;
    const auto result = identifier.IdentifyLanguage(u"\u4e2d\u6587\u5b57");
    EXPECT_EQ(result.code, "zh_s");
    EXPECT_EQ(Codes(result), (std::vector<std::string>{"zh_s", "zh_t", "ja"}));  // Korean missed all: 600
    EXPECT_EQ(result.confidence, 0);  // the third candidate's ratio of 2

    // more than 50 characters: only the two variants, which is sure
    const auto longer = identifier.IdentifyLanguage(Repeat(u"\u4e2d\u6587\u5b57", 20));
    EXPECT_EQ(Codes(longer), (std::vector<std::string>{"zh_s", "zh_t"}));
    EXPECT_EQ(longer.confidence, 0);
}

TEST(LanguageIdentifier, IdentificationsDoNotLeakIntoEachOther)
{
    FixtureModels models({{"en", UniformModel(kAbc, 100)}, {"nl", UniformModel({u" xy", u"xyz", u"yz "}, 100)}});
    LanguageIdentifier identifier;
    EXPECT_EQ(identifier.IdentifyLanguage(u"abc").code, "en");
    const auto second = identifier.IdentifyLanguage(u"xyz");
    EXPECT_EQ(second.code, "nl");
    EXPECT_EQ(Codes(second), (std::vector<std::string>{"nl"}));  // English, excluded before, is scored anew
    EXPECT_EQ(identifier.IdentifyLanguage(u"abc").code, "en");
}

}  // namespace
}  // namespace text
