// Element text by search, local names and quote stripping.
#include "text/ElementReading.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(ElementReading, LocalNameEquals)
{
    EXPECT_TRUE(LocalNameEquals(u"t:sourceText", u"sourceText"));
    EXPECT_TRUE(LocalNameEquals(u"sourceText", u"sourceText"));
    EXPECT_TRUE(LocalNameEquals(u"a:b:c", u"b:c"));
    EXPECT_FALSE(LocalNameEquals(u"t:SourceText", u"sourceText"));
    EXPECT_FALSE(LocalNameEquals(u"sourcetext", u"sourceText"));
    EXPECT_TRUE(LocalNameEquals(u"t:", u""));
}

TEST(ElementReading, WalksRepeatedElements)
{
    const std::u16string text = u"<r><Translation>one</Translation><x/><Translation>two</Translation></r>";
    std::ptrdiff_t position = 0;
    EXPECT_EQ(GetElementText(text, u"Translation", position), u"one");
    EXPECT_EQ(position, 16);
    EXPECT_EQ(GetElementText(text, u"Translation", position), u"two");
    EXPECT_EQ(GetElementText(text, u"Translation", position), u"");
    EXPECT_EQ(position, -1);
    // Once at -1 the walk stays ended.
    EXPECT_EQ(GetElementText(text, u"Translation", position), u"");
    EXPECT_EQ(position, -1);

    std::string narrow = "<a>1</a><a>2</a>";
    position = 0;
    EXPECT_EQ(GetElementTextA(narrow, "a", position), "1");
    EXPECT_EQ(GetElementTextA(narrow, "a", position), "2");
    EXPECT_EQ(GetElementTextA(narrow, "a", position), "");
    EXPECT_EQ(position, -1);
    EXPECT_EQ(GetElementTextA(narrow, "a"), "1");
}

TEST(ElementReading, MissingAndMalformedElements)
{
    std::ptrdiff_t position = 0;
    // A start tag with attributes or a prefix is not the exact start tag.
    EXPECT_EQ(GetElementText(u"<Translation id=\"1\">x</Translation>", u"Translation", position), u"");
    EXPECT_EQ(position, -1);
    EXPECT_EQ(GetElementTextW(u"<t:Translation>x</t:Translation>", u"Translation"), u"");
    // No end tag: empty, and the position stays at the start of the element's text.
    position = 0;
    EXPECT_EQ(GetElementText(u"<abc>text without end and more", u"abc", position), u"");
    EXPECT_EQ(position, 5);
    // Too short to hold the element at all; the narrow form has no such check.
    position = 0;
    EXPECT_EQ(GetElementText(u"<ab></ab", u"ab", position), u"");
    EXPECT_EQ(position, -1);
    EXPECT_EQ(GetElementTextW(u"<a></a>", u"a"), u"");
    EXPECT_EQ(GetElementTextW(u"<a>x</a>", u"a"), u"x");
    // A position past the end finds nothing.
    position = 100;
    EXPECT_EQ(GetElementText(u"<a>x</a>", u"a", position), u"");
    EXPECT_EQ(position, -1);
}

TEST(ElementReading, StripQuotes)
{
    struct Case {
        std::u16string_view input;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"", u""}, {u"\"", u"\""}, {u"\"\"", u""}, {u"\"a\"", u"a"}, {u"\"a", u"a"}, {u"a\"", u"a"},
        {u"\"\"a\"\"", u"\"a\""}, {u"a", u"a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripQuotes(c.input), c.expected);
    }
}

}  // namespace
}  // namespace text
