// Scrambling and unscrambling of UTF-16 texts.
#include "text/TextScrambler.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace text
