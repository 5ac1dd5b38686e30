// XML escaping and unescaping: outputs and the shifts reported for them, and round trips.
#include "text/XMLEscaping.h"

#include "ShiftRecorder.h"

#include <gtest/gtest.h>

#include <random>

namespace text {
namespace {

TEST(EscapeXML, CasesWithShifts)
{
    struct Case {
        std::u16string input;
        bool nonAscii;
        bool names;
        std::u16string expected;
        Shifts shifts;
    };
    const Case cases[] = {
        // Nothing to escape: the input comes back and nobody is told.
        {u"", false, false, u"", {}},
        {u"plain \"quoted\" 'text'\t\n\r", false, false, u"plain \"quoted\" 'text'\t\n\r", {}},
        {u"\u00e9\u20ac", false, false, u"\u00e9\u20ac", {}},
        // The three markup characters.
        {u"a&b", false, false, u"a&amp;b", {{1, 4}}},
        {u"<x>&", false, false, u"&lt;x&gt;&amp;", {{0, 3}, {2, 3}, {3, 4}}},
        // Control characters other than TAB, LF and CR, and the C1 controls even without non-ASCII escaping.
        {u"\x01z\x1f\x7f", false, false, u"&#1;z&#31;&#127;", {{0, 3}, {2, 4}, {3, 5}}},
        {u"\u0085", false, false, u"&#133;", {{0, 5}}},
        // Non-ASCII characters by name or number.
        {u"\u00e9", true, true, u"&eacute;", {{0, 7}}},
        {u"\u00e9", true, false, u"&#233;", {{0, 5}}},
        {u"\u20ac", true, true, u"&euro;", {{0, 5}}},
        {u"\u0152", true, true, u"&#338;", {{0, 5}}},
        {u"\u00a0x\u4e2d", true, true, u"&nbsp;x&#20013;", {{0, 5}, {2, 7}}},
        // Entity names are only used for characters escaped as non-ASCII.
        {u"\u0085", true, true, u"&#133;", {{0, 5}}},
        // A surrogate pair is one reference to its code point, and its shift counts both units.
        {u"a\U0001F600b", true, false, u"a&#128512;b", {{1, 7}}},
        {u"\U0010FFFF", true, true, u"&#1114111;", {{0, 8}}},
        {u"\U0001F600", false, false, u"\U0001F600", {}},
        // A lone surrogate is escaped by its own value.
        {std::u16string(1, char16_t(0xD83D)) + u"x", true, false, u"&#55357;x", {{0, 7}}},
        {u"x" + std::u16string(1, char16_t(0xDE00)), true, false, u"x&#56832;", {{1, 7}}},
    };
    for (const Case& c : cases) {
        ShiftRecorder recorder;
        EXPECT_EQ(EscapeXML(c.input, c.nonAscii, &recorder, c.names), c.expected) << testing::PrintToString(c.input);
        EXPECT_EQ(recorder.shifts, c.shifts) << testing::PrintToString(c.input);
        EXPECT_EQ(EscapeXML(c.input, c.nonAscii, nullptr, c.names), c.expected);
    }
}

TEST(UnescapeXML, CasesWithShifts)
{
    struct Case {
        std::u16string input;
        std::u16string expected;
        Shifts shifts;
    };
    const Case cases[] = {
        {u"", u"", {}},
        {u"no references", u"no references", {}},
        // XML entities in any case; the shift stands at the ";".
        {u"a&lt;b", u"a<b", {{4, -3}}},
        {u"&LT;&Gt;&AMP;&apos;&QUOT;", u"<>&'\"", {{3, -3}, {7, -3}, {12, -4}, {18, -5}, {24, -5}}},
        // Character references; the shift stands at the "&".
        {u"a&#65;b", u"aAb", {{1, -4}}},
        {u"&#x41;&#x4a;&#x4A;", u"AJJ", {{0, -5}, {6, -5}, {12, -5}}},
        {u"&#99999;", u"\U0001869F", {{0, -6}}},
        {u"&#x10000;", u"\U00010000", {{0, -7}}},
        // Above U+FFFF a reference becomes a surrogate pair, and its shift counts two characters.
        {u"a&#128512;b", u"a\U0001F600b", {{1, -7}}},
        {u"&#x1F600;", u"\U0001F600", {{0, -7}}},
        {u"&#1114111;", u"\U0010FFFF", {{0, -8}}},
        {u"&#x10FFFF;", u"\U0010FFFF", {{0, -8}}},
        // References that stay text: upper-case X, value 0, no digits, no ";", too many digits, a six-digit
        // value inside the BMP, beyond U+10FFFF.
        {u"&#X41;", u"&#X41;", {}},
        {u"&#0;&#x0;&#00000;", u"&#0;&#x0;&#00000;", {}},
        {u"&#;&#x;", u"&#;&#x;", {}},
        {u"&#65", u"&#65", {}},
        {u"&#65 ;", u"&#65 ;", {}},
        {u"&#000065;", u"&#000065;", {}},
        {u"&#x000041;", u"&#x000041;", {}},
        {u"&#12345678;&#x0110000;&#1114112;", u"&#12345678;&#x0110000;&#1114112;", {}},
        // HTML entities: with case first, then without.
        {u"&hellip;", u"\u2026", {{7, -7}}},
        {u"&Agrave;&agrave;&NBSP;", u"\u00c0\u00e0\u00a0", {{7, -7}, {15, -7}, {21, -5}}},
        {u"&OElig; & x &nbsp &;", u"&OElig; & x &nbsp &;", {}},
        // One level deep.
        {u"&amp;lt;", u"&lt;", {{4, -4}}},
        // An ampersand at the very end, and names cut by the end of the text.
        {u"x&", u"x&", {}},
        {u"&amp", u"&amp", {}},
        {u"&#", u"&#", {}},
        {u"&#x", u"&#x", {}},
    };
    for (const Case& c : cases) {
        ShiftRecorder recorder;
        EXPECT_EQ(UnescapeXML(c.input, &recorder), c.expected) << testing::PrintToString(c.input);
        EXPECT_EQ(recorder.shifts, c.shifts) << testing::PrintToString(c.input);
    }
}

TEST(EscapeXML, AttributeValuesAlsoEscapeTheDoubleQuote)
{
    EXPECT_EQ(EscapeAttributeValue(u"en"), u"en");
    EXPECT_EQ(EscapeAttributeValue(u"a\" onload=\"x&<"), u"a&quot; onload=&quot;x&amp;&lt;");
    EXPECT_EQ(EscapeAttributeValue(u"it's"), u"it's");
}

// Random text over a mix of ASCII, markup and control characters, Latin-1, other BMP and astral
// characters, without U+0000 and without unpaired surrogates.
std::u16string RandomText(std::mt19937& random, std::size_t length)
{
    std::uniform_int_distribution<int> kind(0, 5);
    std::u16string text;
    while (text.size() < length) {
        char32_t c = 0;
        switch (kind(random)) {
        case 0: c = std::uniform_int_distribution<char32_t>(1, 0x7F)(random); break;
        case 1: c = U"&<>;#x\"'"[std::uniform_int_distribution<int>(0, 7)(random)]; break;
        case 2: c = std::uniform_int_distribution<char32_t>(0x80, 0x3FF)(random); break;
        case 3: c = std::uniform_int_distribution<char32_t>(0x2000, 0x27FF)(random); break;
        case 4: c = std::uniform_int_distribution<char32_t>(0xE000, 0xFFFF)(random); break;
        default: c = std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(random); break;
        }
        if (c < 0x10000) {
            text += static_cast<char16_t>(c);
        } else {
            text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return text;
}

TEST(UnescapeXML, UndoesEscapeForEveryFlagCombination)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        const std::u16string text = RandomText(random, 1 + round % 60);
        for (bool nonAscii : {false, true}) {
            for (bool names : {false, true}) {
                const std::u16string escaped = EscapeXML(text, nonAscii, nullptr, names);
                ASSERT_EQ(UnescapeXML(escaped), text) << testing::PrintToString(text);
                if (nonAscii) {
                    for (char16_t c : escaped) {
                        ASSERT_LT(c, 0x80) << testing::PrintToString(text);
                    }
                }
            }
        }
    }
}

// The shifts, applied in order, account for the whole change of length.
TEST(EscapeXML, ShiftsSumToTheChangeOfLength)
{
    std::mt19937 random(7);
    for (int round = 0; round < 100; ++round) {
        const std::u16string text = RandomText(random, 80);
        ShiftRecorder escapeShifts;
        const std::u16string escaped = EscapeXML(text, true, &escapeShifts, true);
        std::ptrdiff_t sum = 0;
        for (const auto& shift : escapeShifts.shifts) {
            sum += shift.second;
        }
        ASSERT_EQ(static_cast<std::ptrdiff_t>(text.size()) + sum, static_cast<std::ptrdiff_t>(escaped.size()));
        ShiftRecorder unescapeShifts;
        UnescapeXML(escaped, &unescapeShifts);
        sum = 0;
        for (const auto& shift : unescapeShifts.shifts) {
            sum += shift.second;
        }
        ASSERT_EQ(static_cast<std::ptrdiff_t>(escaped.size()) + sum, static_cast<std::ptrdiff_t>(text.size()));
    }
}

}  // namespace
}  // namespace text
