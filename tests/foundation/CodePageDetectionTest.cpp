// Code-page detection of texts made here by conversion, the mark and default rules, and DBCS checks.
#include "foundation/CodePageDetection.h"

#include "foundation/CodePageConversion.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

using namespace std::string_view_literals;

// Encodes UTF-16 sample texts to a known code page and expects DetectCodePage to name it, or its
// stated substitute, from the bytes alone. Detect gathers the return value and both out-parameters
// so that one case can check all three. The tests reflect an order of decision: a byte-order mark
// wins, then recognised content, and last the caller's default with its checks. Confidence is 100
// in the first two situations and 10 or 0 when it comes down to the default.
struct Detected {
    int codePage;
    std::size_t markLength;
    int confidence;
};

Detected Detect(std::string_view bytes, int defaultCodePage)
{
    // No case expects 99, so an out-parameter that DetectCodePage leaves unwritten fails the
    // comparison.
    Detected result{0, 99, 99};
    result.codePage = DetectCodePage(bytes, defaultCodePage, &result.markLength, &result.confidence);
    return result;
}

// About 100 bytes of text in each language, converted to the code page under test.
const std::u16string kJapanese =
    u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002\u3053\u308C\u306F\u6587\u5B57\u30B3\u30FC\u30C9"
    u"\u3092\u8ABF\u3079\u308B\u305F\u3081\u306E\u77ED\u3044\u6587\u3067\u3059\u3002\u4ECA\u65E5\u306F\u3044"
    u"\u3044\u5929\u6C17\u3067\u3059\u306D\u3002\u660E\u65E5\u3082\u6674\u308C\u308B\u3068\u3044\u3044\u3002";
const std::u16string kKorean =
    u"\uD55C\uAD6D\uC5B4 \uBB38\uC7A5\uC785\uB2C8\uB2E4. \uC774\uAC83\uC740 \uBB38\uC790 \uCF54\uB4DC\uB97C "
    u"\uC870\uC0AC\uD558\uAE30 \uC704\uD55C \uC9E7\uC740 \uAE00\uC785\uB2C8\uB2E4. \uC624\uB298\uC740 \uB0A0"
    u"\uC528\uAC00 \uC88B\uC2B5\uB2C8\uB2E4. \uB0B4\uC77C\uB3C4 \uB9D1\uC558\uC73C\uBA74 \uC88B\uACA0\uC2B5"
    u"\uB2C8\uB2E4.";
const std::u16string kSimplifiedChinese =
    u"\u8FD9\u662F\u4E00\u6BB5\u4E2D\u6587\u6587\u5B57\uFF0C\u7528\u6765\u68C0\u67E5\u5B57\u7B26\u7F16\u7801"
    u"\u7684\u8BC6\u522B\u3002\u4ECA\u5929\u5929\u6C14\u5F88\u597D\uFF0C\u6211\u4EEC\u53BB\u516C\u56ED\u6563"
    u"\u6B65\u3002\u660E\u5929\u6211\u4EEC\u5C06\u4F1A\u7EE7\u7EED\u5DE5\u4F5C\uFF0C\u5E76\u4E14\u5B66\u4E60"
    u"\u65B0\u7684\u77E5\u8BC6\u3002";
const std::u16string kTraditionalChinese =
    u"\u9019\u662F\u4E00\u6BB5\u4E2D\u6587\u6587\u5B57\uFF0C\u7528\u4F86\u6AA2\u67E5\u5B57\u5143\u7DE8\u78BC"
    u"\u7684\u8B58\u5225\u3002\u4ECA\u5929\u5929\u6C23\u5F88\u597D\uFF0C\u6211\u5011\u53BB\u516C\u5712\u6563"
    u"\u6B65\u3002\u660E\u5929\u6211\u5011\u5C07\u6703\u7E7C\u7E8C\u5DE5\u4F5C\uFF0C\u4E26\u4E14\u5B78\u7FD2"
    u"\u65B0\u7684\u77E5\u8B58\u3002";
// Must stay free of U+041D: the Mac Cyrillic test needs the 10007 form to hold no byte 8D and adds
// that letter itself.
const std::u16string kRussian =
    u"\u042D\u0442\u043E \u043A\u043E\u0440\u043E\u0442\u043A\u0438\u0439 \u0440\u0443\u0441\u0441\u043A\u0438"
    u"\u0439 \u0442\u0435\u043A\u0441\u0442 \u0434\u043B\u044F \u043F\u0440\u043E\u0432\u0435\u0440\u043A\u0438 "
    u"\u043A\u043E\u0434\u0438\u0440\u043E\u0432\u043A\u0438. \u0421\u0435\u0433\u043E\u0434\u043D\u044F "
    u"\u0445\u043E\u0440\u043E\u0448\u0430\u044F \u043F\u043E\u0433\u043E\u0434\u0430, \u0438 \u043C\u044B "
    u"\u0438\u0434\u0451\u043C \u0433\u0443\u043B\u044F\u0442\u044C \u0432 \u043F\u0430\u0440\u043A.";
// The accented letters are the only characters outside ASCII; without them this would be one more
// seven-bit text, for which 1252 is the fixed answer.
const std::u16string kFrench =
    u"Voil\u00E0 un texte fran\u00E7ais assez court pour v\u00E9rifier la d\u00E9tection. \u00C0 la "
    u"fen\u00EAtre, l'\u00E9l\u00E8ve regarde les for\u00EAts \u00E9loign\u00E9es et r\u00EAve d'\u00E9t\u00E9.";

TEST(CodePageDetection, DetectsTextsMadeByConversion)
{
    struct Case {
        const char* what;
        std::string bytes;
        int expected;
        std::size_t markLength;
    };
    // GB18030 contains the two-byte codes of GBK, so text written as 936 is expected back as
    // 54936. Empty and seven-bit texts give 1252, not the default, and a lone A0 does not change
    // that.
    const Case cases[] = {
        {"UTF-8", ConvertToNarrow(kJapanese, 65001), 65001, 0},
        {"UTF-8 with mark", WideToBytes(kRussian, 65001, true), 65001, 3},
        {"UTF-16 with mark", WideToBytes(kFrench, 1200, true), 1200, 2},
        {"Shift-JIS", ConvertToNarrow(kJapanese, 932), 932, 0},
        {"EUC-KR", ConvertToNarrow(kKorean, 949), 949, 0},
        {"GBK", ConvertToNarrow(kSimplifiedChinese, 936), 54936, 0},
        {"Big5", ConvertToNarrow(kTraditionalChinese, 950), 950, 0},
        {"windows-1251", ConvertToNarrow(kRussian, 1251), 1251, 0},
        {"windows-1252", ConvertToNarrow(kFrench, 1252), 1252, 0},
        {"KOI8-R", ConvertToNarrow(kRussian, 20866), 20866, 0},
        {"empty", "", 1252, 0},
        {"seven-bit", "plain seven-bit text", 1252, 0},
        {"seven-bit with 0xA0", "plain\xA0text", 1252, 0},
    };
    for (const Case& c : cases) {
        // The default 1250 is no row's expected value, so no row can pass by falling back to it.
        const Detected detected = Detect(c.bytes, 1250);
        EXPECT_EQ(detected.codePage, c.expected) << c.what << ": " << DetectCharsetName(c.bytes);
        EXPECT_EQ(detected.markLength, c.markLength) << c.what;
        EXPECT_EQ(detected.confidence, 100) << c.what;
    }
}

TEST(CodePageDetection, DefaultsAndTheirChecks)
{
    // Bytes the detector names no charset of the table for, checked against each default.
    const std::string_view undecided = "\x81\x40";
    struct Case {
        int defaultCodePage;
        std::string_view bytes;
        int expected;
        int confidence;
    };
    // Confidence 10 goes with a default that passed a check or was moved to another code page, 0
    // with an answer that nothing backs. The pair 81 40 is no Big5 text, since 81 is refused as a
    // lead byte, but it is valid in 936, so the default 950 becomes 936. A default such as 1250 is
    // returned as it is.
    const Case cases[] = {
        {950, undecided, 936, 10},
        {936, undecided, 936, 10},
        {932, undecided, 932, 10},
        {932, "\xE0\xE0", 1252, 0},       // the Japanese check cannot decide
        {932, "\xA4\xA0\x81", 932, 10},  // the detector says IBM855, which the table lacks
        {1250, undecided, 1250, 0},
        {-1, undecided, 65001, 0},  // the system code page
    };
    for (const Case& c : cases) {
        const Detected detected = Detect(c.bytes, c.defaultCodePage);
        EXPECT_EQ(detected.codePage, c.expected) << c.defaultCodePage;
        EXPECT_EQ(detected.confidence, c.confidence) << c.defaultCodePage;
    }
}

TEST(CodePageDetection, MacCyrillicWithByte8DIsWindows1251)
{
    const std::string mac = ConvertToNarrow(kRussian, 10007);
    // Fatal, because the checks after it mean nothing if the sample already holds the byte.
    ASSERT_EQ(mac.find('\x8D'), std::string::npos);
    EXPECT_EQ(DetectCharsetName(mac), "x-mac-cyrillic");
    EXPECT_EQ(DetectCodePage(mac, 1252), 10007);
    // One added letter turns the charset name as well as the code page to 1251, so the rule
    // already acts inside DetectCharsetName.
    const std::string with8D = ConvertToNarrow(u"\u041D" + kRussian, 10007);  // U+041D is 8D there
    EXPECT_EQ(DetectCharsetName(with8D), "windows-1251");
    EXPECT_EQ(DetectCodePage(with8D, 1252), 1251);
}

TEST(CodePageDetection, MarkDecidesBeforeDetection)
{
    // 82 A0 is Shift-JIS and not valid UTF-8, and the default is 932 as well, yet the mark settles
    // 65001.
    const Detected detected = Detect("\xEF\xBB\xBF\x82\xA0", 932);
    EXPECT_EQ(detected.codePage, 65001);
    EXPECT_EQ(detected.markLength, 3u);
    EXPECT_EQ(detected.confidence, 100);
    // These bytes are all ASCII and would count as seven-bit text, code page 1252, if the mark
    // were not looked for first.
    EXPECT_EQ(DetectCodePage("+/v8-abc", 1252), 65000);
}

TEST(CodePageDetection, IsValidDbcsText)
{
    EXPECT_TRUE(IsValidDbcsText("\xA4\x40\xA4\xA4", 950, IsBig5LeadByte));
    // 950 treats 81 and C7 as lead bytes and IsBig5LeadByte accepts neither, so a single such pair
    // makes the text invalid.
    EXPECT_FALSE(IsValidDbcsText("\x81\x40", 950, IsBig5LeadByte));
    EXPECT_FALSE(IsValidDbcsText("\xC7\x40", 950, IsBig5LeadByte));
    EXPECT_TRUE(IsValidDbcsText("a\xA4\x81", 950, IsBig5LeadByte));  // the trail byte is skipped, not tested
    EXPECT_TRUE(IsValidDbcsText("\x81\x40\xFE\xFE", 936, IsHighByte));
    EXPECT_TRUE(IsValidDbcsText("\x81\x40", 1252, IsBig5LeadByte));  // no lead bytes in 1252
}

}  // namespace
}  // namespace foundation
