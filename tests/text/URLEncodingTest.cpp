// Percent-encoding and decoding of bytes and of wide text.
#include "text/URLEncoding.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(URLEncoding, EncodeKeepsUnreservedAndEncodesTheRestInLowerCase)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-_!*'()", "AZaz09-_!*'()"},
        {"a b", "a%20b"},
        {"x&y=z", "x%26y%3dz"},
        {"\xE9", "%e9"},
        {"+~./?#%", "%2b%7e%2e%2f%3f%23%25"},
        {std::string("\0\xff", 2), "%00%ff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URLEncode(c.input), c.expected) << c.input;
    }
}

TEST(URLEncoding, DecodeTakesEitherCaseAndLeavesPlusAndShortEscapes)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"a%2Fb%2fc", "a/b/c"},
        {"a+b", "a+b"},
        {"%e9%C3%A9", "\xE9\xC3\xA9"},
        {"%20%41", " A"},
        // Non-hexadecimal characters are not refused: 'g' counts 16, so "%1g" is 16 + 16.
        {"%1g", "\x20"},
        // A "%" without two characters after it stays text.
        {"100%", "100%"},
        {"%4", "%4"},
        {"%", "%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(URLDecode(c.input), c.expected) << c.input;
    }
}

TEST(URLEncoding, RoundTripsEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(URLDecode(URLEncode(all)), all);
}

TEST(URLEncoding, WideFormsGoThroughTheSystemCodePage)
{
    // The system code page here is UTF-8.
    EXPECT_EQ(URLEncodeW(u"caf\u00e9 \u4e2d"), u"caf%c3%a9%20%e4%b8%ad");
    EXPECT_EQ(URLDecodeW(u"caf%C3%A9%20%e4%b8%ad"), u"caf\u00e9 \u4e2d");
    EXPECT_EQ(URLDecodeW(URLEncodeW(u"\U0001F600 & <x>")), u"\U0001F600 & <x>");
    // A character the code page cannot hold is encoded as the conversion's replacement.
    const std::u16string lone(1, char16_t(0xD800));
    const std::u16string encoded = URLEncodeW(lone);
    EXPECT_FALSE(encoded.empty());
    EXPECT_EQ(encoded.find(u'%'), 0u);
    EXPECT_EQ(URLEncodeW(u""), u"");
}

}  // namespace
}  // namespace text
