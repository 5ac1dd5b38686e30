// Code-page converters of the floor: coverage, substitution and the room limit.
#include "platform/CodePages.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CodePages, KnowsEveryCodePageThatDetectionCanReturn)
{
    const int detected[] = {54936, 20866, 50220, 50221, 50222, 28591, 28592, 28593, 28594, 28595, 28596, 28597,
                            28598, 28599, 28603, 28605, 866,   10007, 949,   932,   936,   950,   1250,  1251,
                            1252,  1253,  1254,  1255,  1256,  1257,  1258,  874,   1200,  1201,  65000, 65001};
    for (int codePage : detected) {
        EXPECT_TRUE(IsCodePageKnown(codePage)) << codePage;
    }
    EXPECT_FALSE(IsCodePageKnown(-1));
    EXPECT_FALSE(IsCodePageKnown(0));
    EXPECT_FALSE(IsCodePageKnown(1361));  // Johab: ICU has no converter for it
}

TEST(CodePages, InvalidBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(MultiByteToWide(65001, "a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(MultiByteToWide(932, "\x82"), u"\uFFFD");    // a lead byte without its trail
    EXPECT_EQ(MultiByteToWide(932, "\xFF" "a"), u"\uFFFDa");  // ICU's own substitution here is U+001A
    EXPECT_EQ(MultiByteToWide(1252, "\x81"), u"\u0081");
}

TEST(CodePages, UnmappableCharactersBecomeQuestionMarksOfTheCodePage)
{
    EXPECT_EQ(WideToMultiByte(1252, u"a\u3042b"), "a?b");
    EXPECT_EQ(WideToMultiByte(932, u"\u00E9"), "?");
    EXPECT_EQ(WideToMultiByte(37, u"\u3042"), "\x6F");  // "?" in EBCDIC
    EXPECT_EQ(WideToMultiByte(1200, u"\U0001F600"), std::string("\x3D\xD8\x00\xDE", 4));
    EXPECT_EQ(WideToMultiByte(1252, u"\u0141"), "?");  // no best fit to "L"
}

TEST(CodePages, BufferFormsReportZeroWhenTheOutputDoesNotFit)
{
    char16_t wide[4];
    EXPECT_EQ(MultiByteToWide(1252, "abcd", wide), 4u);
    EXPECT_EQ(MultiByteToWide(1252, "abcde", wide), 0u);
    EXPECT_EQ(MultiByteToWide(4711, "a", wide), 0u);
    char narrow[3];
    EXPECT_EQ(WideToMultiByte(65001, u"\u3042", narrow), 3u);
    EXPECT_EQ(WideToMultiByte(65001, u"\u3042a", narrow), 0u);
}

TEST(CodePages, UnknownCodePagesGiveEmptyTexts)
{
    EXPECT_EQ(MultiByteToWide(-1, "abc"), u"");
    EXPECT_EQ(WideToMultiByte(-1, u"abc"), "");
}

}  // namespace
}  // namespace platform
