// The hold-back tests of piecewise answer decoding, and the decoding steps they guard.
#include "webaccess/ResponseChunks.h"

#include <gtest/gtest.h>

namespace webaccess {
namespace {

// Checks when a piece of an answer may be decoded and when it must wait for more bytes. The first
// tests cover the helpers that look at the end of the bytes for an open entity or a split
// character. The later ones pass a pending buffer and a text through the delivery calls: held
// bytes stay in the buffer for the next piece, and decoded text is appended.
TEST(ResponseChunks, EndsInsideEntity)
{
    struct Case {
        std::string bytes;
        bool expected;
    };
    // The limit in numbers: in "x&1234567" the "&" stands seven bytes before the last and holds,
    // in "&12345678" it stands eight before and does not.
    const Case cases[] = {
        {"", false},
        {"&", true},
        {"a", false},
        {"x;", false},
        {"ab&", true},
        // An "&" up to seven bytes before the last byte, with no ";" after it, holds the bytes back.
        {"&a", true},
        {"&amp", true},
        {"x&1234567", true},
        {"&12345678", false},
        {"&amp;", false},
        {"&amp;x", false},
        {"a&b;cdef", false},
        {"AT&T", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EndsInsideEntity(c.bytes), c.expected) << c.bytes;
    }
}

TEST(ResponseChunks, Utf8TrailByteCount)
{
    struct Case {
        unsigned char byte;
        int expected;
    };
    // The count is of bytes that must follow: -1 marks ASCII, 0 a continuation byte, and a lead
    // byte such as 0xE2 gives 2.
    const Case cases[] = {
        {0x00, -1}, {0x41, -1}, {0x7F, -1}, {0x80, 0}, {0xBF, 0}, {0xC2, 1}, {0xDF, 1},
        {0xE0, 2},  {0xEF, 2},  {0xF0, 3},  {0xF7, 3}, {0xF8, 3}, {0xFF, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8TrailByteCount(c.byte), c.expected) << static_cast<int>(c.byte);
    }
}

TEST(ResponseChunks, EndsInsideUtf8Sequence)
{
    struct Case {
        std::string bytes;
        bool expected;
    };
    const std::string euro = "\xE2\x82\xAC";
    const Case cases[] = {
        {"a", false},
        {euro, false},
        {"a" + euro.substr(0, 1), true},
        {"a" + euro.substr(0, 2), true},
        {"\xC3\xA9", false},
        {"\xF0\x9F\x98", true},
        {"\xF0\x9F\x98\x80", false},
        // Continuation bytes with no lead byte within reach count as complete.
        {"\x80", false},
        {"a\x80\x80\x80\x80\x80\x80", false},
        // Too many continuation bytes after a lead byte also differ from its count.
        {"\xC3\xA9\xA9", true},
        {"\xE2\x82\xAC\x80", true},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the bytes, as several cases are not valid UTF-8.
        EXPECT_EQ(EndsInsideUtf8Sequence(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
    }
}

TEST(ResponseChunks, CharacterSplitAtADecodingStepWaitsForItsRest)
{
    const std::string euro = "\xE2\x82\xAC";
    // Cuts the three bytes after the first and after the second. The "a" before them is held back
    // too, because the buffer waits as a whole.
    for (std::size_t cut = 1; cut < euro.size(); ++cut) {
        std::string pending = "a" + euro.substr(0, cut);
        std::u16string text;
        DeliverResponseChunk(pending, text);
        EXPECT_EQ(text, u"");
        pending += euro.substr(cut);
        DeliverResponseChunk(pending, text);
        EXPECT_EQ(text, u"a€") << cut;
        EXPECT_TRUE(pending.empty());
    }
}

TEST(ResponseChunks, OpenEntityWaitsUntilItsSemicolon)
{
    std::string pending = "x&amp";
    std::u16string text = u"<";
    DeliverResponseChunk(pending, text);
    EXPECT_EQ(text, u"<");
    pending += ";y";
    DeliverResponseChunk(pending, text);
    // The entity is kept whole but not turned into "&"; the delivery only turns bytes into text.
    EXPECT_EQ(text, u"<x&amp;y");
}

TEST(ResponseChunks, FinalStepDecodesWhatStillWaits)
{
    std::string pending = "AT&T";
    std::u16string text = u"ok ";
    DeliverResponseChunk(pending, text);
    EXPECT_EQ(text, u"ok ");
    // No ";" will ever come for "AT&T", so the last step decodes without the hold-back check and
    // empties the buffer.
    DeliverFinalResponseChunk(pending, text);
    EXPECT_EQ(text, u"ok AT&T");
    EXPECT_TRUE(pending.empty());
}

}  // namespace
}  // namespace webaccess
