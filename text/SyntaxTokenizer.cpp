// The tokenizer: one pass over the text, classing each character through the syntax's membership table.
#include "text/SyntaxTokenizer.h"

namespace text {
namespace {

constexpr std::uint8_t kWhitespace = SetBit(CharacterSet::Whitespace);
constexpr std::uint8_t kPunctuation = SetBit(CharacterSet::Punctuation);

// Words end where the script changes, told apart only as below U+0250 (Latin and IPA) or not.
bool IsLowScript(char16_t c)
{
    return c < 0x250;
}

// The length of the word that starts at position.
std::size_t ReadWord(const LanguageSyntax& syntax, std::u16string_view text, std::size_t position)
{
    const std::size_t size = text.size();
    std::size_t end = position + 1;
    int previousClass = -1;  // the first character's script is not looked at
    for (; end < size; ++end) {
        const char16_t c = text[end];
        const std::uint8_t membership = syntax.Membership(c);
        if (membership & kWhitespace) {
            break;
        }
        if (membership & kPunctuation) {
            const bool followedByNonBlank = end + 1 < size && !(syntax.Membership(text[end + 1]) & kWhitespace);
            const bool kept = followedByNonBlank &&
                              ((membership & SetBit(CharacterSet::Quotes)) ||
                               (syntax.KeepsSignsInWords() && (membership & SetBit(CharacterSet::AbbreviationSign))));
            if (!kept) {
                break;
            }
            continue;
        }
        const int scriptClass = IsLowScript(c) ? 1 : 0;
        if (end - position >= 2 && previousClass >= 0 && scriptClass != previousClass) {
            break;
        }
        previousClass = scriptClass;
    }
    return end - position;
}

}  // namespace

bool TokenizeText(const LanguageSyntax& syntax, std::u16string_view text, std::vector<SyntaxToken>& tokens)
{
    tokens.clear();
    tokens.reserve(text.size() / 5 + 1);
    bool special = false;
    const std::size_t size = text.size();
    std::size_t position = 0;
    while (position < size) {
        const char16_t c = text[position];
        const std::uint8_t membership = syntax.Membership(c);
        SyntaxToken token;
        token.offset = static_cast<int>(position);
        std::size_t length = 1;
        if (membership & kWhitespace) {
            token.flags = SyntaxToken::Whitespace;
            for (std::size_t i = position; i < size && (syntax.Membership(text[i]) & kWhitespace); ++i) {
                if (text[i] == u'\n' || text[i] == u'\t') {
                    token.flags |= SyntaxToken::LineBreak;
                }
                length = i - position + 1;
            }
        } else if (membership & kPunctuation) {
            token.flags = SyntaxToken::Punctuation;
            if (membership & SetBit(CharacterSet::LeftBracket)) token.flags |= SyntaxToken::LeftBracket;
            if (membership & SetBit(CharacterSet::RightBracket)) token.flags |= SyntaxToken::RightBracket;
            if (membership & SetBit(CharacterSet::Quotes)) token.flags |= SyntaxToken::Quote;
            if (membership & SetBit(CharacterSet::SentenceBegin)) token.flags |= SyntaxToken::SentenceBegin;
            if (membership & SetBit(CharacterSet::AbbreviationSign)) token.flags |= SyntaxToken::AbbreviationSign;
            if (membership & SetBit(CharacterSet::SentenceEnd)) token.flags |= SyntaxToken::SentenceEnd;
            if (c == u'.' || c == u'/' || c == u':') token.flags |= SyntaxToken::Separator;
            special = special || token.Has(SyntaxToken::AbbreviationSign | SyntaxToken::Separator);
        } else {
            length = ReadWord(syntax, text, position);
            token.flags = SyntaxToken::Word;
            bool number = true;
            for (std::size_t i = position; i < position + length && number; ++i) {
                number = text[i] >= u'0' && text[i] <= u'9';
            }
            if (number) {
                token.flags |= SyntaxToken::Number;
            }
        }
        token.length = static_cast<int>(length);
        tokens.push_back(token);
        position += length;
    }
    return special;
}

}  // namespace text
