// Scrambling and unscrambling of UTF-16 texts, and their XML form.
#include "text/TextScrambler.h"

#include "platform/CodePages.h"
#include "text/ScrambledTextEscaping.h"
#include "text/XMLEscaping.h"

#include <gtest/gtest.h>

#include <random>

namespace text {
namespace {

constexpr ScramblerKey kKey{65521, 3, 0x5A17};

TEST(TextScrambler, RoundTripsTextsOfEveryShape)
{
    const std::u16string texts[] = {
        u"a", u"ab", u"abc", u"abcd", u"Hello, world.", u"Guten Tag, wie geht's?",
        u"日本語のテキスト", std::u16string(u"\0x\0", 3), u"\U0001F600 surrogates \U0001F601",
        std::u16string(1001, u'\xFFFF'), std::u16string(1000, u'q'),
    };
    for (const std::u16string& original : texts) {
        for (int repetitions : {0, 1, 3, 7}) {
            ScramblerKey key = kKey;
            key.repetitions = repetitions;
            std::u16string text = original;
            ScrambleText(text, key);
            EXPECT_EQ(text.size(), original.size() + 1);
            UnscrambleText(text, key);
            EXPECT_EQ(text, original) << "length " << original.size() << ", repetitions " << repetitions;
        }
    }
}

TEST(TextScrambler, ScrambledTextDiffersFromPlain)
{
    std::u16string text = u"The quick brown fox";
    ScrambleText(text, kKey);
    EXPECT_EQ(text.find(u"quick"), std::u16string::npos);
}

TEST(TextScrambler, OneCharacterGetsItsChecksumAppended)
{
    std::u16string text = u"A";  // 0x41; checksum 0x41 % M = 0x41
    ScrambleText(text, kKey);
    const char16_t shifted = static_cast<char16_t>(0x41 + 0x41 + kKey.finalShift);
    const char16_t checksum = static_cast<char16_t>(0x41 + kKey.finalShift);
    EXPECT_EQ(text, (std::u16string{shifted, checksum}));
}

TEST(TextScrambler, ShortTextsStayAsTheyAre)
{
    std::u16string empty;
    ScrambleText(empty, kKey);
    EXPECT_TRUE(empty.empty());
    std::u16string one = u"z";
    UnscrambleText(one, kKey);
    EXPECT_EQ(one, u"z");
}

TEST(TextScrambler, ChecksumUsesTheWrappedSum)
{
    // 65538 units of 0xFFFF sum to 2^32 + 131074: the 32-bit sum wraps.
    std::u16string text(65538, u'\xFFFF');
    const std::uint64_t exact = 65538ull * 0xFFFF;
    const auto wrapped = static_cast<std::uint32_t>(exact);
    ASSERT_NE(exact % kKey.checksumModulus, wrapped % kKey.checksumModulus);
    ScrambleText(text, kKey);
    const auto checksum = static_cast<std::uint16_t>(text.back() - kKey.finalShift);
    EXPECT_EQ(checksum, wrapped % kKey.checksumModulus);
}

// Known answers worked out by hand from the steps, with small constants so each sum is easy to follow.
TEST(TextScrambler, KnownAnswers)
{
    struct Case {
        const char* what;
        std::u16string plain;
        ScramblerKey key;
        std::u16string scrambled;
    };
    const Case cases[] = {
        // One unit: no exchange; c = 0x41; unit + c + K, then c + K.
        {"one unit", u"A", {1000, 1, 0x10}, {0x92, 0x51}},
        // c = 0xFFF0 % 100 = 20; 0xFFF0 + 20 wraps to 0x0004.
        {"shift wraps", u"\xFFF0", {100, 1, 0x20}, {0x24, 0x34}},
        // c = 0xC3; "ab" -> "ba" -> "ab" -> interleave "ba".
        {"two units", u"ab", {1000, 1, 0x10}, {0x135, 0x134, 0xD3}},
        // c = 495 = 0x1EF; "abcde" -> "decba" -> "baced" -> interleave "ebcad".
        {"odd length", u"abcde", {1000, 1, 0x10}, {0x264, 0x261, 0x262, 0x260, 0x263, 0x1FF}},
        // c = 597 = 0x255; "abcdef" -> "cedbaf" -> "dabecf" -> interleave "edfacb".
        {"even length", u"abcdef", {1000, 1, 0x10}, {0x2CA, 0x2C9, 0x2CB, 0x2C6, 0x2C8, 0x2C7, 0x265}},
        // R = 2: one more round, "baced" -> "edcab"; interleave "aecdb".
        {"two rounds", u"abcde", {1000, 2, 0x10}, {0x260, 0x264, 0x262, 0x263, 0x261, 0x1FF}},
        // M cuts the checksum: 495 % 7 = 5; K = 0 leaves the shifted units as they are.
        {"small modulus", u"abcde", {7, 1, 0}, {0x65 + 5, 0x62 + 5, 0x63 + 5, 0x61 + 5, 0x64 + 5, 5}},
    };
    for (const Case& c : cases) {
        std::u16string text = c.plain;
        ScrambleText(text, c.key);
        EXPECT_EQ(text, c.scrambled) << c.what;
        UnscrambleText(text, c.key);
        EXPECT_EQ(text, c.plain) << c.what;
    }
}

// Random texts over all 16-bit values (lone surrogates included) of every length from 0 to 64.
TEST(TextScrambler, RoundTripsRandomTextsOfLengthsUpTo64)
{
    for (std::uint32_t seed : {1u, 2u, 20240601u}) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> unit(0, 0xFFFF);
        std::uniform_int_distribution<int> repetitions(1, 9);
        for (std::size_t length = 0; length <= 64; ++length) {
            std::u16string original;
            for (std::size_t i = 0; i < length; ++i) {
                original += static_cast<char16_t>(unit(random));
            }
            const ScramblerKey key{static_cast<std::uint16_t>(unit(random) | 1), repetitions(random),
                                   static_cast<std::uint16_t>(unit(random))};
            std::u16string text = original;
            ScrambleText(text, key);
            ASSERT_EQ(text.size(), length == 0 ? 0 : length + 1);
            UnscrambleText(text, key);
            ASSERT_EQ(text, original) << "seed " << seed << ", length " << length;
        }
    }
}

TEST(TextScrambler, RoundTripsATextWhoseSumWraps)
{
    std::u16string original(70001, u'\xFFFF');
    original[12345] = u'\xD800';
    std::u16string text = original;
    ScrambleText(text, kKey);
    UnscrambleText(text, kKey);
    EXPECT_EQ(text, original);
}

// Scrambled text holds U+0000, markup characters and lone surrogates; its XML form carries them all.
TEST(ScrambledTextEscaping, EveryUnitSurvivesAUtf8XmlDocument)
{
    std::u16string everything;
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        everything += static_cast<char16_t>(unit);
    }
    everything += u"\U0001F600\xDC00\xD800";  // a pair kept as it is, then two lone halves
    const std::u16string escaped = EscapeScrambledText(everything);
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        ASSERT_TRUE(CanCarryInXml(escaped, i)) << "position " << i;
    }
    EXPECT_EQ(escaped.find(u'<'), std::u16string::npos);
    // Through UTF-8 bytes and back, as an answer travels.
    const std::string utf8 = platform::WideToMultiByte(platform::CP_UTF8, escaped);
    EXPECT_EQ(platform::MultiByteToWide(platform::CP_UTF8, utf8), escaped);
    EXPECT_EQ(UnescapeScrambledText(escaped), everything);

    // UnescapeXML restores every unit but U+0000, whose reference it leaves as text.
    std::u16string withoutNul = everything.substr(1);
    EXPECT_EQ(UnescapeXML(EscapeScrambledText(withoutNul)), withoutNul);
    EXPECT_EQ(UnescapeXML(EscapeScrambledText(std::u16string(1, u'\0'))), u"&#x0000;");
}

TEST(ScrambledTextEscaping, ReferenceForms)
{
    struct Case {
        std::u16string input;
        std::u16string expected;
    };
    const Case escapes[] = {
        {std::u16string(u"a\0b", 3), u"a&#x0000;b"},
        {u"<&>\t\n\r", u"&lt;&amp;&gt;\t\n\r"},
        {u"\x1F\xFFFE\xFFFF", u"&#x001F;&#xFFFE;&#xFFFF;"},
        {u"\xD800x\xDFFF", u"&#xD800;x&#xDFFF;"},
        {u"\xDBFF\xDFFF", u"\xDBFF\xDFFF"},
    };
    for (const Case& c : escapes) {
        EXPECT_EQ(EscapeScrambledText(c.input), c.expected) << testing::PrintToString(c.input);
        EXPECT_EQ(UnescapeScrambledText(c.expected), c.input) << testing::PrintToString(c.input);
    }
    const Case reads[] = {
        // Other spellings of U+0000 as well.
        {u"&#0;&#x0;&#X00;", std::u16string(3, u'\0')},
        // An escaped ampersand before the text of a reference is not a reference.
        {u"&amp;#x0000;", u"&#x0000;"},
        {u"&#x;&#;&", u"&#x;&#;&"},
        {u"&lt;&#x0000;&#x41;", std::u16string(u"<\0A", 3)},
    };
    for (const Case& c : reads) {
        EXPECT_EQ(UnescapeScrambledText(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

// A scrambled text written as XML and read back unscrambles to the original.
TEST(ScrambledTextEscaping, ScrambledTextRoundTripsThroughItsXmlForm)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    for (std::size_t length : {1u, 2u, 17u, 64u, 513u}) {
        std::u16string original;
        for (std::size_t i = 0; i < length; ++i) {
            original += static_cast<char16_t>(unit(random));
        }
        std::u16string text = original;
        ScrambleText(text, kKey);
        std::u16string read = UnescapeScrambledText(EscapeScrambledText(text));
        UnscrambleText(read, kKey);
        EXPECT_EQ(read, original) << "length " << length;
    }
}

}  // namespace
}  // namespace text
