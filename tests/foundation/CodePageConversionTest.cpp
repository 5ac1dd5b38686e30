// Conversions between UTF-16 and code pages: byte-order marks, terminators, failures and buffer sizes.
#include "foundation/CodePageConversion.h"

#include "foundation/InlineBuffer.h"
#include "foundation/JapaneseEncoding.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

using namespace std::string_view_literals;

// Runs literal byte strings and UTF-16 texts through the converters and compares whole results, so
// marks, NUL handling, replacement characters and sizes are checked together. The tables are
// walked by loops with non-fatal EXPECT checks, so one failing row does not hide the rest.
// BytesToWide and WideToBytes take a flag for the byte-order mark, while ConvertToWide and
// ConvertToNarrow are called without one. The last tests grow the inline buffers and convert texts
// of 5000 characters.
TEST(CodePageConversion, BytesToWide)
{
    struct Case {
        int codePage;
        std::string_view bytes;
        bool withMark;
        std::u16string_view expected;
    };
    // Rows with a NUL inside need the sv suffix, because a string_view made from a plain literal
    // ends at the first NUL. Some literals are split because a following letter such as a would be
    // read as part of the hex escape. In the UTF-7 row AAA stands for 18 zero bits, of which the
    // first 16 are U+0000 and end the text. In the 932 row the NUL takes the place of the trail
    // byte, so 82 becomes one U+FFFD.
    const Case cases[] = {
        // No code page, and NUL bytes that end the text.
        {-1, "abc", false, u""},
        {1252, "a\0b"sv, false, u"a"},
        {1200, "a\0\0\0b\0"sv, false, u"a"},
        {65000, "a+AAA-b", false, u"a"},  // UTF-7 that spells a NUL
        {932, "\x82\0\x82\xA0"sv, false, u"\uFFFD"},
        // Byte-order marks are skipped only for their own code page.
        {1200, "\xFF\xFE" "a\0"sv, true, u"a"},
        {1200, "\xFF\xFE" "a\0"sv, false, u"\uFEFFa"},
        {1201, "\xFE\xFF\0a"sv, true, u"a"},
        {1201, "\xFF\xFE\0a"sv, true, u"\uFFFEa"},
        {1252, "\xFF\xFE", true, u"\u00FF\u00FE"},
        {65001, "\xEF\xBB\xBF" "a", true, u"a"},
        {65001, "\xEF\xBB\xBF" "a", false, u"\uFEFFa"},
        {65000, "+/v8-a", true, u"a"},
        {65001, "\xFF\xFE" "a", true, u"\uFFFD\uFFFDa"},
        // Invalid bytes and an odd last byte of UTF-16.
        {65001, "a\xC3", false, u"a\uFFFD"},
        {1200, "a\0b"sv, false, u"a"},
        // One text for each code page that detection can give.
        {54936, "\x81\x30\x81\x30" "\xB0\xA1", false, u"\u0080\u554A"},
        {20866, "\xC1", false, u"\u0430"},
        {50220, "\x1B$B$\"\x1B(B", false, u"\u3042"},
        {50221, "\x1B$B$\"\x1B(B", false, u"\u3042"},
        {50222, "\x1B$B$\"\x1B(B", false, u"\u3042"},
        {28591, "\xE9", false, u"\u00E9"},
        {28592, "\xB1", false, u"\u0105"},
        {28593, "\xB1", false, u"\u0127"},
        {28594, "\xB1", false, u"\u0105"},
        {28595, "\xB0", false, u"\u0410"},
        {28596, "\xC7", false, u"\u0627"},
        {28597, "\xC1", false, u"\u0391"},
        {28598, "\xE0", false, u"\u05D0"},
        {28599, "\xFD", false, u"\u0131"},
        {28603, "\xB8", false, u"\u00F8"},
        {28605, "\xA4", false, u"\u20AC"},
        {866, "\x80", false, u"\u0410"},
        {10007, "\x80", false, u"\u0410"},
        {949, "\xB0\xA1", false, u"\uAC00"},
        {932, "\x82\xA0", false, u"\u3042"},
        {936, "\xB0\xA1", false, u"\u554A"},
        {950, "\xA4\x40", false, u"\u4E00"},
        {1250, "\xB9", false, u"\u0105"},
        {1251, "\xC0", false, u"\u0410"},
        {1252, "\x80", false, u"\u20AC"},
        {1253, "\xC1", false, u"\u0391"},
        {1254, "\xFD", false, u"\u0131"},
        {1255, "\xE0", false, u"\u05D0"},
        {1256, "\xC7", false, u"\u0627"},
        {1257, "\xE0", false, u"\u0105"},
        {1258, "\xCC", false, u"\u0300"},
        {874, "\xA1", false, u"\u0E01"},
        {1200, "a\0"sv, false, u"a"},
        {1201, "\0a"sv, false, u"a"},
        {65000, "+AOk-", false, u"\u00E9"},
        {65001, "\xC3\xA9", false, u"\u00E9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BytesToWide(c.bytes, c.codePage, c.withMark), c.expected) << c.codePage << " " << c.bytes;
    }
}

TEST(CodePageConversion, WideToBytesWritesTheMarkOfItsOwnCodePage)
{
    struct Case {
        int codePage;
        bool withMark;
        std::string_view expected;
    };
    // Only the Unicode code pages have a mark, so the flag changes nothing for 1252. The UTF-7
    // mark +/v8- is U+FEFF in base64: /v8 gives 18 bits, which are FE FF and two bits of padding.
    const Case cases[] = {
        {1200, true, "\xFF\xFE" "a\0"sv},    {1200, false, "a\0"sv},     {1201, true, "\xFE\xFF\0a"sv},
        {65001, true, "\xEF\xBB\xBF" "a"sv}, {65000, true, "+/v8-a"sv},  {1252, true, "a"sv},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToBytes(u"a", c.codePage, c.withMark), c.expected) << c.codePage;
    }
}

TEST(CodePageConversion, StringFormsKeepOrCutAtNul)
{
    EXPECT_EQ(ConvertToWide("", 1252), u"");
    EXPECT_EQ(ConvertToNarrow(u"", 1252), "");
    EXPECT_EQ(ConvertToWide(std::string("ab\0cd", 5), 1252), u"ab");
    // Going to narrow keeps a NUL: five units give five bytes, where ConvertToWide above stops
    // after ab.
    EXPECT_EQ(ConvertToNarrow(std::u16string(u"ab\0cd", 5), 1252), std::string("ab\0cd", 5));
    EXPECT_EQ(ConvertToWide("abc", -1), u"");
    EXPECT_EQ(ConvertToNarrow(u"abc", -1), "");
    EXPECT_EQ(ConvertToNarrow(u"\u00E9\u3042", 65001), "\xC3\xA9\xE3\x81\x82");
    EXPECT_EQ(ConvertToNarrow(u"\u00E9\u3042", 1252), "\xE9?");
    EXPECT_EQ(AnsiToWide(WideToAnsi(u"\u00E9\u3042")), u"\u00E9\u3042");  // the system code page is UTF-8 here
}

TEST(CodePageConversion, EucJpGoesThroughTheJapaneseMapper)
{
    const std::string_view texts[] = {"\xA4\xA2\xA4\xA4", "\x1B$B$\"\x1B(B", "\x82\xA0", "plain"};
    for (std::string_view text : texts) {
        EXPECT_EQ(BytesToWide(text, 51932, true), JapaneseToWide(text)) << text;
    }
    // A fixed expectation, because the loop alone would also pass if both functions went wrong in
    // the same way.
    EXPECT_EQ(ConvertToWide("\xA4\xA2", 51932), u"\u3042");
}

TEST(CodePageConversion, EstimateOutputSize)
{
    struct Case {
        int codePage;
        bool withMark;
        std::size_t expected;
    };
    // Sizes for an input length of 10: 932 counts 2 bytes for each, 65001 counts 6, and 1200, 1201
    // and 1251 count 8. A mark adds its own length, so 1200 gives 80 + 2 and 65001 gives 60 + 3,
    // while 437 has no mark and stays at 10.
    const Case cases[] = {
        {1252, false, 10}, {932, false, 20},   {65001, false, 60}, {65001, true, 63}, {1251, false, 80},
        {1200, true, 82},  {1201, false, 80},  {65000, true, 65},  {437, true, 10},   {2, false, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePageConverter(c.withMark, c.codePage).EstimateOutputSize(10), c.expected) << c.codePage;
    }
}

TEST(CodePageConversion, DetectByteOrderMark)
{
    EXPECT_EQ(DetectByteOrderMark("\xFF\xFE" "a").codePage, 1200);
    EXPECT_EQ(DetectByteOrderMark("\xFE\xFF").codePage, 1201);
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB\xBF").length, 3u);
    EXPECT_EQ(DetectByteOrderMark("+/v8-x").length, 5u);
    // Without the closing hyphen the four characters are no mark, so nothing may be skipped.
    EXPECT_EQ(DetectByteOrderMark("+/v8").length, 0u);
    EXPECT_EQ(DetectByteOrderMark("").codePage, 65001);
}

TEST(InlineBuffer, GrowsOnceBeyondItsInlineRoom)
{
    InlineWideBuffer fits(2049);
    EXPECT_TRUE(fits.IsInline());
    InlineWideBuffer large(5005);
    EXPECT_FALSE(large.IsInline());
    EXPECT_EQ(large.Room(), 5005u);
    InlineByteBuffer bytes(10);
    bytes.data()[0] = 'x';
    // The inline room is 4097 bytes, so 4098 is the smallest request that needs a larger buffer;
    // the x written before shows that the content moves along.
    bytes.Grow(4098);
    EXPECT_EQ(bytes.Room(), 8194u);  // twice the inline room
    EXPECT_EQ(bytes.data()[0], 'x');
    bytes.Grow(100);
    EXPECT_EQ(bytes.Room(), 8194u);
}

TEST(CodePageConversion, LongTextsConvertWhole)
{
    // 5000 bytes exceed the 4097 inline bytes, and the 10000 bytes of the UTF-8 result exceed even
    // the doubled room, so a text cut at either limit shows.
    const std::string bytes(5000, 'a');
    EXPECT_EQ(ConvertToWide(bytes, 1252), std::u16string(5000, u'a'));
    EXPECT_EQ(ConvertToNarrow(std::u16string(5000, u'\u00E9'), 65001).size(), 10000u);
}

}  // namespace
}  // namespace foundation
