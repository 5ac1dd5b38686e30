// String helpers: case, replacement, case-insensitive search, placeholders and document types.
#include "foundation/StringUtilities.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Runs the string helpers on fixed inputs and compares exact results. Most tests hold a table of
// cases and pass them through one loop, which adds the failing input to the message. The tests
// share no state, so they can run in any order. Edge cases such as empty text, empty pattern and
// missing arguments sit in the same tables as the plain ones.
TEST(StringUtilities, ToLowerInPlaceChangesAsciiLettersOnly)
{
    std::string narrow = "AbC-\xC4\xD6";
    ToLowerInPlace(narrow);
    EXPECT_EQ(narrow, "abc-\xC4\xD6");
    std::u16string wide = u"AbC\u00C4Z";
    ToLowerInPlace(wide);
    EXPECT_EQ(wide, u"abc\u00C4z");
}

TEST(StringUtilities, UtilReplaceAll)
{
    struct Case {
        std::string text, search, replacement, expected;
    };
    // An inserted replacement is not searched again: "aXa" with "a" to "aa" ends as "aaXaa"
    // instead of growing without end. An empty search text leaves the text unchanged.
    const Case cases[] = {
        {"aXa", "a", "aa", "aaXaa"},
        {"Software\\Quorvanta\\X", "Quorvanta", "HGX", "Software\\HGX\\X"},
        {"abab", "ab", "", ""},
        {"aab", "ab", "a", "aa"},  // the joined "ab" is not replaced again
        {"text", "", "x", "text"},
        {"", "a", "b", ""},
    };
    // Taken by value because UtilReplaceAll changes its text in place and the table is const.
    for (Case c : cases) {
        UtilReplaceAll(c.text, c.search, c.replacement);
        EXPECT_EQ(c.text, c.expected) << c.search;
    }
}

TEST(StringUtilities, FindNoCase)
{
    // Must outlive the table below, whose text is a view into it. The match at 3000 lies far
    // behind the start.
    const std::string longText = std::string(3000, 'x') + "AbC";
    struct Case {
        std::string_view text, pattern;
        std::size_t expected;
    };
    const Case cases[] = {
        {"xxabcxx", "ABC", 2},    {"xxABCxx", "abc", 2},    {"xxabcxx", "", std::string_view::npos},
        {"", "a", std::string_view::npos}, {"ab", "abc", std::string_view::npos}, {longText, "aBc", 3000},
        {"Content-Type: text/html; CHARSET=utf-8", "charset=", 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindNoCase(c.text, c.pattern), c.expected) << c.pattern;
    }
}

TEST(StringUtilities, FindOneOf)
{
    const char* text = "run -install";
    // The result points just behind the character that was found, so "run -install" gives
    // "install".
    EXPECT_STREQ(FindOneOf(text, "-/"), "install");
    EXPECT_EQ(FindOneOf("plain", "-/"), nullptr);
}

TEST(StringUtilities, FormatPlaceholders)
{
    struct Case {
        std::string_view pattern;
        std::initializer_list<std::string_view> texts;
        std::string_view expected;
    };
    const Case cases[] = {
        {"<2> de <1>", {"A", "B"}, "B de A"},
        {"<1> to <2>", {"English", "German"}, "English to German"},
        {"no placeholders", {}, "no placeholders"},
        {"<1> and <1>", {"x"}, "x and x"},
        // Never past the arguments: placeholders without a text, and other "<", stay as written.
        {"<1> <2> <9>", {"a"}, "a <2> <9>"},
        {"<b>bold</b> <1>", {"x"}, "<b>bold</b> x"},
        {"<0> <1", {"x"}, "<0> <1"},
        {"<", {}, "<"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPlaceholders(c.pattern, c.texts), c.expected) << c.pattern;
    }
}

TEST(StringUtilities, SmallHelpers)
{
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(AppendChar("ab", 'c'), "abc");
    EXPECT_TRUE(IsTextDocumentType("DOC"));
    EXPECT_TRUE(IsTextDocumentType("wps"));
    EXPECT_FALSE(IsTextDocumentType("rtf"));
    EXPECT_FALSE(IsTextDocumentType(""));
}

}  // namespace
}  // namespace foundation
