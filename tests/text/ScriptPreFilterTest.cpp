// Tests of the script pre-filter: telling characters, script classes and their candidate lists.
#include "text/ScriptPreFilter.h"

#include <gtest/gtest.h>

namespace text {
namespace {

const std::vector<std::string> kLatin{"nl", "en", "fr", "de", "it", "pl", "pt", "es", "tr"};
const std::vector<std::string> kHanShort{"zh_s", "zh_t", "ja", "ko"};

struct Case {
    std::u16string text;
    bool decided;
    std::string code;
    std::vector<std::string> candidates;
};

TEST(ScriptPreFilter, DecidesOrClassifies)
{
    const Case cases[] = {
        // telling characters decide at once, whatever follows
        {u"\u00a1Hola!", true, "es", {}},
        {u"Stra\u00dfe \u0439", true, "de", {}},
        {u"n\u00e3o", true, "pt", {}},
        {u"c\u0153ur", true, "fr", {}},
        {u"cos\u00ec", true, "it", {}},
        {u"\u0142\u00f9", true, "pl", {}},
        {u"\u0131", true, "tr", {}},
        {u"\u0133s", true, "nl", {}},
        {u"\u0401\u0436", true, "ru", {}},
        {u"\u0456", true, "uk", {}},
        {u"\u05e9\u05dc\u05d5\u05dd", true, "he", {}},
        {u"\u0661", true, "ar", {}},
        {u"\u067e", true, "fa", {}},
        {u"\ud55c\uad6d", true, "ko", {}},
        {u"\u4e2d\u3042", true, "ja", {}},
        // U+015B is not Polish's own; "¿" and "é" say only that the text is Latin beyond ASCII
        {u"\u015b", false, "de", kLatin},
        {u"\u00bfqu\u00e9?", false, "de", kLatin},
        {u"plain ascii", false, "de", kLatin},
        {u"\u00f9", false, "fr", {"fr", "it"}},
        // a later class overrides an earlier one
        {u"\u00f9\u0436", false, "ru", {"ru", "uk"}},
        {u"\u0436\u00f9", false, "fr", {"fr", "it"}},
        {u"\u0451\u0436", false, "ru", {"ru", "uk"}},
        {u"\u0627\u0644", false, "ar", {"ar", "fa"}},
        {u"\ufe8d", false, "ar", {"ar", "fa"}},
        {u"\u4e2d\u6587", false, "zh_s", kHanShort},
    };
    for (const Case& c : cases) {
        bool decided = !c.decided;
        std::vector<std::string> candidates{"stale"};
        EXPECT_EQ(ScriptPreFilter(c.text, decided, &candidates), c.code) << c.code;
        EXPECT_EQ(decided, c.decided) << c.code;
        EXPECT_EQ(candidates, c.candidates) << c.code;
    }
}

TEST(ScriptPreFilter, LengthChoosesTheListOfAsciiAndHanText)
{
    bool decided = true;
    std::vector<std::string> candidates;
    EXPECT_EQ(ScriptPreFilter(std::u16string(1500, u'a'), decided, &candidates), "de");
    EXPECT_EQ(candidates, kLatin);
    EXPECT_EQ(ScriptPreFilter(std::u16string(1501, u'a'), decided, &candidates), "en");
    EXPECT_EQ(candidates, (std::vector<std::string>{"nl", "en"}));
    // one character above ASCII makes a long text Latin again
    EXPECT_EQ(ScriptPreFilter(std::u16string(1501, u'a') + u"\u00e9", decided, &candidates), "de");

    EXPECT_EQ(ScriptPreFilter(std::u16string(50, u'\u4e2d'), decided, &candidates), "zh_s");
    EXPECT_EQ(candidates, kHanShort);
    EXPECT_EQ(ScriptPreFilter(std::u16string(51, u'\u4e2d'), decided, &candidates), "zh_s");
    EXPECT_EQ(candidates, (std::vector<std::string>{"zh_s", "zh_t"}));
}

TEST(ScriptPreFilter, HanTextIsScannedOnlyToIndex201)
{
    bool decided = true;
    std::u16string text(202, u'\u4e2d');
    EXPECT_EQ(ScriptPreFilter(text + u"\u3042", decided), "zh_s");  // the kana at index 202 is not read
    EXPECT_FALSE(decided);
    text[201] = u'\u3042';
    EXPECT_EQ(ScriptPreFilter(text, decided), "ja");
    EXPECT_TRUE(decided);
}

}  // namespace
}  // namespace text
