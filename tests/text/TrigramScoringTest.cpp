// Tests of model reading, n-gram profiles, scores and confidence classes.
#include "text/LanguageIdentification.h"
#include "text/NgramProfile.h"
#include "TrigramFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace text {
namespace {

TEST(TrigramModel, ReadsLinesOfNgramValueAndTab)
{
    // An n-gram is everything before the first tab, blanks included, and its value is the leading
    // whole number: "0.85" gives 0 and "12x" gives 12. Lines without both tabs are skipped. The
    // second " th" does not replace the first value, and the last line needs no line break.
    const TrigramModel model("en", u" th\t100.00\t\nthe\t0.85\t\nbad line\nalso\tbad\n th\t7\t\nhe \t12x\t\nend\t42\t");
    const std::unordered_map<std::u16string, int> expected{{u" th", 100}, {u"the", 0}, {u"he ", 12}, {u"end", 42}};
    EXPECT_EQ(model.Values(), expected);
    EXPECT_EQ(model.Code(), "en");
}

TEST(TrigramModel, ResourceTextSkipsTheByteOrderMarkAndMissingResourcesAreEmpty)
{
    // The fixture has to stay alive while resources are read. The "nl" model holds nothing but the
    // byte-order mark, so its text is empty, the same as for the missing "fr".
    testing::FixtureModels models({{"de", u"abc\t5\t"}, {"nl", u""}});
    EXPECT_EQ(ReadTrigramResource("de"), u"abc\t5\t");
    EXPECT_EQ(ReadTrigramResource("DE"), u"abc\t5\t");  // names are matched without regard to case
    EXPECT_EQ(ReadTrigramResource("nl"), u"");
    EXPECT_EQ(ReadTrigramResource("fr"), u"");
    EXPECT_EQ(TrigramResourceName("zh_s"), "kTriGramDataSet_zh_s_cooked");
}

TEST(NgramProfile, CountsEveryStartPositionAndSkipsLoneBlanks)
{
    NgramProfile profile("en");
    // The trigrams start at positions 0 to 3, and the blanks at both ends mark the word's edges.
    profile.AddNgrams(u" abab ", 0, 4, 3);
    EXPECT_EQ(profile.Counts(), (NgramCounts{{u" ab", 1}, {u"aba", 1}, {u"bab", 1}, {u"ab ", 1}}));
    // Counts add up over calls: "aba", found at position 1, goes from 1 to 2.
    profile.AddNgrams(u" abab ", 1, 2, 3);
    EXPECT_EQ(profile.Counts().at(u"aba"), 2);

    NgramProfile single("zh_s");
    // A blank is skipped only when it is the whole n-gram, as here at length 1.
    single.AddNgrams(u"\u4e2d \u4e2d", 0, 3, 1);
    EXPECT_EQ(single.Counts(), (NgramCounts{{u"\u4e2d", 2}}));
}

TEST(ScoreProfile, AveragesCappedCostsAndPenalties)
{
    const TrigramModel model("en", u"aaa\t100\t\nbbb\t50000\t\n\u4e2d\t300\t");
    NgramProfile profile("en");
    profile.AddNgram(u"aaa", 3);  // 3 × 100
    profile.AddNgram(u"bbb", 1);  // capped at 20000
    profile.AddNgram(u"ccc", 1);  // missing: 30000
    // The divisor 5 is the number of occurrences, 3 + 1 + 1, not of distinct n-grams: 50300 / 100
    // / 5 = 100.6.
    EXPECT_FLOAT_EQ(ScoreProfile(model, profile), (300.0f + 20000 + 30000) / 100 / 5);

    NgramProfile single("zh_s");
    single.AddNgram(u"\u4e2d", 1);  // 300
    single.AddNgram(u"\u6587", 1);  // missing single character: 60000
    EXPECT_FLOAT_EQ(ScoreProfile(model, single), (300.0f + 60000) / 100 / 2);
}

TEST(ScoreProfile, EmptyProfilesAndModelsScoreHigh)
{
    const TrigramModel empty("en", u"");
    const TrigramModel model("en", u"aaa\t100\t");
    NgramProfile profile("en");
    // Nothing was counted, so a fixed score stands in for an average that would divide by zero.
    EXPECT_EQ(ScoreProfile(model, profile), 99999.0f);
    for (int i = 0; i < 60; ++i) {
        profile.AddNgram(std::u16string{u'a', static_cast<char16_t>(u'a' + i), u'a'}, 1);
    }
    // Far above the 300 that 60 misses at 30000 each would average, so an empty model cannot win
    // by accident.
    EXPECT_EQ(ScoreProfile(empty, profile), 120000.0f);
    EXPECT_EQ(MissPenalty(1), 60000);
    EXPECT_EQ(MissPenalty(3), 30000);
    // For both lengths the cutoff lies below the miss penalty: 40000 under 60000 and 20000 under
    // 30000.
    EXPECT_EQ(ScoreCutoff(1), 40000);
    EXPECT_EQ(ScoreCutoff(3), 20000);
}

TEST(ClassifyConfidence, RatioAndLength)
{
    struct Case {
        float ratio;
        int length;
        int expected;
    };
    // Large ratios give class 0 and small ones class 3. Length does not act in one direction: 1.9
    // is class 0 at 50, 1 at 500 and 0 again at 1000. NaN fails every comparison and so ends in
    // class 3.
    const Case cases[] = {
        {1.9f, 50, 0}, {1.9f, 500, 1}, {1.9f, 1000, 0}, {1.3f, 1000, 1}, {1.16f, 2000, 2}, {1.1f, 5000, 3},
        {1.5f, 99, 1}, {1.5f, 100, 1}, {1.25f, 100, 1}, {1.16f, 999, 2}, {1.16f, 1000, 2},
        // single-precision ratios meet double constants: 1.8f and 1.4f fall just below theirs
        {1.2f, 50, 2}, {1.8f, 50, 1}, {1.4f, 50, 2},
        {std::numeric_limits<float>::infinity(), 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 5000, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyConfidence(c.ratio, c.length), c.expected) << c.ratio << " " << c.length;
    }
}

}  // namespace
}  // namespace text
