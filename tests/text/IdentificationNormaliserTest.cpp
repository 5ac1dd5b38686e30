// Tests of the case folding and normalisation of text for identification.
#include "text/IdentificationNormaliser.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(LowerCase1252, FoldsLikeTheSingleByteCodePage)
{
    const std::pair<char16_t, char16_t> cases[] = {
        {u'A', u'a'}, {u'Z', u'z'}, {u'a', u'a'}, {u'\u00c0', u'\u00e0'}, {u'\u00de', u'\u00fe'},
        {u'\u00d7', u'\u00d7'}, {u'\u00df', u'\u00df'}, {u'\u008a', u'\u009a'}, {u'\u008c', u'\u009c'},
        {u'\u008e', u'\u009e'}, {u'\u009f', u'\u00ff'},
        // above U+00FF only the low byte counts
        {u'\u0142', u'b'}, {u'\u015b', u'['}, {u'\u0141', u'a'}, {u'\u0436', u'6'},
    };
    for (const auto& [c, folded] : cases) {
        EXPECT_EQ(LowerCase1252(c), folded) << static_cast<int>(c);
    }
}

struct Case {
    std::u16string text;
    std::u16string normalised;
    bool padded;
};

TEST(NormaliseForIdentification, BuildsTheTextOfTheScriptsRow)
{
    const Case cases[] = {
        // Latin rows fold and pad; every run of blanks, digits and punctuation becomes one blank
        {u"Hello,  World! 42", u" hello world ", true},
        {u"\u015bWi\u00c9T", u" [wi\u00e9t ", true},
        {u"12 -- 34", u" ", true},
        // Cyrillic is not folded
        {u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", u" \u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440 ", true},
        // Han text is single characters: blanks and punctuation are dropped
        {u"\u4e2d \u6587, \u5b57", u"\u4e2d\u6587\u5b57", false},
    };
    for (const Case& c : cases) {
        std::u16string normalised;
        bool padded = !c.padded;
        std::vector<std::string> candidates;
        EXPECT_EQ(NormaliseForIdentification(c.text, normalised, padded, true, candidates), "");
        EXPECT_EQ(normalised, c.normalised);
        EXPECT_EQ(padded, c.padded);
        EXPECT_FALSE(candidates.empty());
    }
}

TEST(NormaliseForIdentification, ADecidedTextIsNotNormalisedUnlessAsked)
{
    std::u16string normalised = u"untouched";
    bool padded = false;
    std::vector<std::string> candidates;
    EXPECT_EQ(NormaliseForIdentification(u"Stra\u00dfe", normalised, padded, true, candidates), "de");
    EXPECT_EQ(normalised, u"untouched");

    // without allow-decide the text is normalised with the row of the decided code
    EXPECT_EQ(NormaliseForIdentification(u"Stra\u00dfe", normalised, padded, false, candidates), "");
    EXPECT_EQ(normalised, u" stra\u00dfe ");
    EXPECT_TRUE(candidates.empty());
}

}  // namespace
}  // namespace text
