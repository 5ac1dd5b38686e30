// Tests of the tokenizer over the shipped tables: token boundaries and flags.
#include "text/SyntaxManager.h"
#include "text/SyntaxTokenizer.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

namespace text {
namespace {

using testing::Pieces;
using testing::Wide;
using T = SyntaxToken;

struct TokenCase {
    const char* code;
    const char* text;
    std::vector<std::string> pieces;
};

TEST(SyntaxTokenizer, CutsTokens)
{
    const TokenCase cases[] = {
        // An apostrophe followed by a letter stays in the word; one at the text end does not.
        {"en", "Mr. Smith's car", {"Mr", ".", " ", "Smith's", " ", "car"}},
        {"en", "a word'", {"a", " ", "word", "'"}},
        {"en", "'quoted'", {"'", "quoted", "'"}},
        // A change of script ends a word from its third character on.
        {"en", "a中文", {"a中文"}},
        {"en", "ab中文", {"ab", "中文"}},
        {"ru", "Привет world", {"Привет", " ", "world"}},
        // Hebrew keeps a full stop between two letters inside the word; English does not.
        {"he", "א.ב גדול.", {"א.ב", " ", "גדול", "."}},
        {"en", "a.b", {"a", ".", "b"}},
        // Whitespace runs are one token.
        {"en", "a \u00A0\t\r\nb", {"a", " \u00A0\t\r\n", "b"}},
        // The middle dot is punctuation in French and English, a letter in German.
        {"fr", "a·b", {"a", "·", "b"}},
        {"de", "a·b", {"a·b"}},
        // Chinese and Japanese marks.
        {"zh", "你好。再见", {"你好", "。", "再见"}},
        {"zh", "don't", {"don", "'", "t"}},
        {"ja", "晴れ。【注意】です？", {"晴れ", "。", "【", "注意", "】", "です", "？"}},
        {"", "", {}},
    };
    for (const TokenCase& c : cases) {
        const std::u16string text = Wide(c.text);
        std::vector<SyntaxToken> tokens{{9, 9, 9}};
        TokenizeText(SyntaxManager::Get().GetSyntax(c.code), text, tokens);
        EXPECT_EQ(Pieces(text, tokens), c.pieces) << c.code << ": " << c.text;
        int position = 0;
        for (const SyntaxToken& token : tokens) {
            EXPECT_EQ(token.offset, position) << c.text;
            position += token.length;
        }
    }
}

struct FlagCase {
    const char* code;
    const char* text;
    std::vector<int> flags;
};

TEST(SyntaxTokenizer, SetsFlags)
{
    constexpr int stop = T::Punctuation | T::SentenceEnd | T::AbbreviationSign | T::Separator;
    const FlagCase cases[] = {
        {"en", "a.b", {T::Word, stop, T::Word}},
        {"en", "2023 2023a", {T::Word | T::Number, T::Whitespace, T::Word}},
        {"en", "a\r\nb", {T::Word, T::Whitespace | T::LineBreak, T::Word}},
        {"en", "a \r b", {T::Word, T::Whitespace, T::Word}},
        {"en", "a\tb", {T::Word, T::Whitespace | T::LineBreak, T::Word}},
        {"en", "(\"/:)", {T::Punctuation | T::LeftBracket, T::Punctuation | T::Quote,
                          T::Punctuation | T::Separator, T::Punctuation | T::Separator,
                          T::Punctuation | T::RightBracket}},
        {"en", "·?", {T::Punctuation | T::SentenceBegin, T::Punctuation | T::SentenceEnd}},
        {"zh", "\".", {T::Punctuation, T::Punctuation | T::Separator}},
        {"ja", "[？【", {T::Punctuation | T::LeftBracket | T::SentenceBegin, T::Punctuation | T::SentenceEnd,
                 T::Punctuation | T::LeftBracket | T::SentenceBegin}},
    };
    for (const FlagCase& c : cases) {
        const std::u16string text = Wide(c.text);
        std::vector<SyntaxToken> tokens;
        TokenizeText(SyntaxManager::Get().GetSyntax(c.code), text, tokens);
        std::vector<int> flags;
        for (const SyntaxToken& token : tokens) {
            flags.push_back(token.flags);
        }
        EXPECT_EQ(flags, c.flags) << c.code << ": " << c.text;
    }
}

TEST(SyntaxTokenizer, ReportsSignsAndSeparators)
{
    const LanguageSyntax& english = SyntaxManager::Get().GetSyntax("en");
    std::vector<SyntaxToken> tokens;
    EXPECT_TRUE(TokenizeText(english, u"a.b", tokens));
    EXPECT_TRUE(TokenizeText(english, u"1/2", tokens));
    EXPECT_FALSE(TokenizeText(english, u"a, b!", tokens));
    EXPECT_FALSE(TokenizeText(SyntaxManager::Get().GetSyntax("zh"), u"你好。", tokens));
}

}  // namespace
}  // namespace text
