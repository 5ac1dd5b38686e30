// Tests of the sentence splitter over the shipped tables: the items of typical and tricky texts.
#include "text/SentenceSplitter.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace text {

void PrintTo(const SentenceItem& item, std::ostream* out)
{
    *out << "{" << item.leadingLength << ", " << item.start << ", " << item.length << ", " << item.trailingLength
         << ", " << item.translate << "}";
}

namespace {

using testing::Wide;

struct SplitCase {
    const char* code;
    const char* text;
    std::vector<SentenceItem> items;  // leading, start, length, trailing
};

TEST(SentenceSplitter, SplitsSentences)
{
    const SplitCase cases[] = {
        {"en", "Hello world. How are you?", {{0, 0, 12, 0}, {1, 13, 12, 0}}},
        {"en", "  Hello.  ", {{2, 2, 6, 2}}},
        {"en", "   ", {{3, 3, 0, 0}}},
        {"en", "1 2 3.", {{6, 6, 0, 0}}},
        // Abbreviations glue their full stops; web addresses stay whole.
        {"en", "The U.S.A. is large.", {{0, 0, 20, 0}}},
        {"en", "Mr. Smith's car is red. It is new.", {{0, 0, 23, 0}, {1, 24, 10, 0}}},
        {"en", "Visit www.example.net. Next one.", {{0, 0, 22, 0}, {1, 23, 9, 0}}},
        {"en", "Visit www.example.com. Next one.", {{0, 0, 32, 0}}},
        // Numbers: joined by separators they stay whole, but a number before ".", ":" or ")" after a
        // non-number opens a sentence, even inside one.
        {"en", "Pi is 3.14 exactly.", {{0, 0, 6, 0}, {0, 6, 13, 0}}},
        {"en", "Call at 10:30 today.", {{0, 0, 8, 0}, {0, 8, 12, 0}}},
        {"en", "12/05 is the date.", {{0, 0, 18, 0}}},
        {"en", "Steps: 1. Open 2. Close", {{0, 0, 7, 0}, {0, 7, 8, 0}, {0, 15, 8, 0}}},
        // Line ends and TABs end a sentence after its last word.
        {"en", "First line\nsecond line", {{0, 0, 10, 0}, {1, 11, 11, 0}}},
        {"en", "Name\tValue", {{0, 0, 4, 0}, {1, 5, 5, 0}}},
        {"en", "First line\r\n", {{0, 0, 10, 2}}},
        // Marks that open the text or follow only marks end nothing.
        {"en", "... start", {{4, 4, 5, 0}}},
        {"en", "Wait... what?", {{0, 0, 5, 0}, {3, 8, 5, 0}}},
        {"en", "Really?! Yes.", {{0, 0, 7, 0}, {2, 9, 4, 0}}},
        {"en", "Item\n. Next", {{0, 0, 4, 0}, {3, 7, 4, 0}}},
        // Brackets and quotes around a sentence.
        {"en", "(Inside brackets.)", {{1, 1, 16, 1}}},
        {"en", "(see note)", {{0, 0, 10, 0}}},
        // A quote before a sentence that ends on a word or a mark is left outside it.
        {"en", "\"Quoted words\" here.", {{1, 1, 19, 0}}},
        {"en", "\"Quoted words\"", {{1, 1, 12, 1}}},
        {"en", "He said \"Go home.\" and left.", {{0, 0, 17, 0}, {2, 19, 9, 0}}},
        // The English middle dot begins a sentence.
        {"en", "One·Two", {{0, 0, 4, 0}, {0, 4, 3, 0}}},
        // Languages without a list of their own use the English one; Hebrew keeps inner full stops.
        {"nl", "Mr. Smith kwam. Hij ging.", {{0, 0, 15, 0}, {1, 16, 9, 0}}},
        {"xx", "Mr. Smith came.", {{0, 0, 15, 0}}},
        {"he", "Mr. Smith came.", {{0, 0, 15, 0}}},
        {"he", "ד.ר כהן בא. הוא הלך.", {{0, 0, 11, 0}, {1, 12, 8, 0}}},
        // German: an abbreviation of its own list.
        {"de", "Das ist z.B. ein Test. Gut.", {{0, 0, 22, 0}, {1, 23, 4, 0}}},
        {"de", "Siehe Nr. 5 im Text.", {{0, 0, 20, 0}}},
        // French: the middle dot is punctuation, not part of a word, and ends no sentence.
        {"fr", "Les étudiant·es sont là. Bien.", {{0, 0, 24, 0}, {1, 25, 5, 0}}},
        // Japanese: "。" and "？" end sentences, "【" opens one with its closing bracket.
        {"ja", "今日は晴れ。明日は？雨", {{0, 0, 6, 0}, {0, 6, 4, 0}, {0, 10, 1, 0}}},
        {"ja", "晴れ。【注意】です", {{0, 0, 3, 0}, {0, 3, 4, 0}, {0, 7, 2, 0}}},
        // Chinese: no full-stop sentence end, and quotes are plain marks.
        {"zh", "这是一个测试.这是", {{0, 0, 9, 0}}},
        {"zh", "你好？再见。", {{0, 0, 3, 0}, {0, 3, 3, 0}}},
        {"zh", "他说\"好\"。走", {{0, 0, 6, 0}, {0, 6, 1, 0}}},
    };
    for (const SplitCase& c : cases) {
        std::vector<SentenceItem> items{{7, 7, 7, 7, 7}};
        SplitSentences(c.code, Wide(c.text), &items);
        EXPECT_EQ(items, c.items) << c.code << ": " << c.text;
    }
}

TEST(SentenceSplitter, ItemsCoverTheWholeText)
{
    const char* texts[] = {
        "He said \"Go home.\" and left. (Then: 1. Stop 2) \"x\" (y).\n\n  ... ok",
        "“Smart quotes.” Mr. A. B. Cee, Ph.D., e.g. U.S.A.. www.a.b.c... end",
        "((((( ))))) \"\"\" ''' ...", "a\nb\tc\rd. e", "3.14.15 2/3/4 10:30:00 today",
    };
    for (const char* utf8 : texts) {
        const std::u16string text = Wide(utf8);
        std::vector<SentenceItem> items;
        SplitSentences("en", text, &items);
        ASSERT_FALSE(items.empty());
        int position = 0;
        for (const SentenceItem& item : items) {
            EXPECT_EQ(item.start, position + item.leadingLength) << utf8;
            EXPECT_GE(item.length, 0) << utf8;
            position = item.start + item.length;
        }
        EXPECT_EQ(position + items.back().trailingLength, static_cast<int>(text.size())) << utf8;
    }
}

TEST(SentenceSplitter, LeavesTheListAloneWithoutText)
{
    std::vector<SentenceItem> items{{1, 2, 3, 4, 5}};
    SplitSentences("en", u"", &items);
    EXPECT_EQ(items, (std::vector<SentenceItem>{{1, 2, 3, 4, 5}}));
    SplitSentences("en", u"Text.", nullptr);
    std::vector<SyntaxToken> tokens{{1, 2, 3}};
    SplitTokenRanges("en", u"", &tokens);
    EXPECT_EQ(tokens, (std::vector<SyntaxToken>{{1, 2, 3}}));
}

TEST(SentenceSplitter, SplitTokenRangesGivesTheWords)
{
    std::vector<SyntaxToken> tokens;
    SplitTokenRanges("en", u"Hello, world!", &tokens);
    EXPECT_EQ(tokens, (std::vector<SyntaxToken>{{0, 5, SyntaxToken::Word}, {7, 5, SyntaxToken::Word}}));
    SplitTokenRanges("en", u"U.S. 3.14", &tokens);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_TRUE(tokens[0].Has(SyntaxToken::Glued));
    EXPECT_TRUE(tokens[2].Has(SyntaxToken::Number | SyntaxToken::Glued));
    EXPECT_FALSE(tokens[3].Has(SyntaxToken::Glued));
}

}  // namespace
}  // namespace text
