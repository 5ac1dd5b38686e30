// The tokenizer: one pass over the text, classing each character through the syntax's membership table.
#include "text/SyntaxTokenizer.h"

namespace text {
namespace {

// Text is cut into tokens that touch each other and cover it completely, so the token lengths add
// up to the text's length. The main loop looks up the character at the current position:
// whitespace wins over punctuation, and whatever is neither starts a word. Whitespace runs and
// words are read ahead to their end, while punctuation is taken one character at a time. The
// membership table and the sign setting come from the syntax and are only read here.
constexpr std::uint8_t kWhitespace = SetBit(CharacterSet::Whitespace);
constexpr std::uint8_t kPunctuation = SetBit(CharacterSet::Punctuation);

// Words end where the script changes, told apart only as below U+0250 (Latin and IPA) or not.
bool IsLowScript(char16_t c)
{
    return c < 0x250;
}

using Membership = std::array<std::uint8_t, 0x10000>;

struct WordSpan {
    std::size_t length;
    bool number;  // made only of the digits 0 to 9
};

// The word that starts at position; one pass that also tells whether it is a number.
WordSpan ReadWord(const Membership& membership, bool keepsSigns, std::u16string_view text, std::size_t position)
{
    const std::size_t size = text.size();
    bool number = text[position] >= u'0' && text[position] <= u'9';
    std::size_t end = position + 1;
    int previousClass = -1;  // the first character's script is not looked at
    for (; end < size; ++end) {
        const char16_t c = text[end];
        const std::uint8_t bits = membership[c];
        if (bits != 0) {
            if (bits & kWhitespace) {
                break;
            }
            if (bits & kPunctuation) {
                // A quote or sign can belong to the word only when something other than whitespace
                // follows; at the end of the text or before a blank it ends the word and becomes a
                // token of its own.
                const bool followedByNonBlank = end + 1 < size && !(membership[text[end + 1]] & kWhitespace);
                const bool kept = followedByNonBlank &&
                                  ((bits & SetBit(CharacterSet::Quotes)) ||
                                   (keepsSigns && (bits & SetBit(CharacterSet::AbbreviationSign))));
                if (!kept) {
                    break;
                }
                // A kept sign makes the word no number even between digits, and the continue
                // leaves the script comparison untouched.
                number = false;
                continue;
            }
        }
        const int scriptClass = IsLowScript(c) ? 1 : 0;
        // The second letter sets the script that the rest is held to, so a single first letter of
        // another script stays with the word. With plain letters, "abЖ" ends after "ab", but "Жab"
        // is one word.
        if (scriptClass != previousClass) {
            if (previousClass >= 0 && end - position >= 2) {
                break;
            }
            previousClass = scriptClass;
        }
        number = number && c >= u'0' && c <= u'9';
    }
    return {end - position, number};
}

}  // namespace

bool TokenizeText(const LanguageSyntax& syntax, std::u16string_view text, std::vector<SyntaxToken>& tokens)
{
    tokens.clear();
    tokens.reserve(text.size() / 5 + 1);
    bool special = false;
    const Membership& table = syntax.Tables()->membership;
    const bool keepsSigns = syntax.KeepsSignsInWords();
    const std::size_t size = text.size();
    std::size_t position = 0;
    while (position < size) {
        const char16_t c = text[position];
        const std::uint8_t membership = table[c];
        SyntaxToken token;
        token.offset = static_cast<int>(position);
        std::size_t length = 1;
        if (membership & kWhitespace) {
            token.flags = SyntaxToken::Whitespace;
            // The first pass always succeeds because c is whitespace, so length is at least 1 and
            // the outer loop moves on.
            for (std::size_t i = position; i < size && (table[text[i]] & kWhitespace); ++i) {
                if (text[i] == u'\n' || text[i] == u'\t') {
                    token.flags |= SyntaxToken::LineBreak;
                }
                length = i - position + 1;
            }
        } else if (membership & kPunctuation) {
            // Length stays 1, so three dots in a row give three tokens when the table classes the
            // dot as punctuation.
            token.flags = SyntaxToken::Punctuation;
            if (membership & SetBit(CharacterSet::LeftBracket)) token.flags |= SyntaxToken::LeftBracket;
            if (membership & SetBit(CharacterSet::RightBracket)) token.flags |= SyntaxToken::RightBracket;
            if (membership & SetBit(CharacterSet::Quotes)) token.flags |= SyntaxToken::Quote;
            if (membership & SetBit(CharacterSet::SentenceBegin)) token.flags |= SyntaxToken::SentenceBegin;
            if (membership & SetBit(CharacterSet::AbbreviationSign)) token.flags |= SyntaxToken::AbbreviationSign;
            if (membership & SetBit(CharacterSet::SentenceEnd)) token.flags |= SyntaxToken::SentenceEnd;
            if (c == u'.' || c == u'/' || c == u':') token.flags |= SyntaxToken::Separator;
            // Only punctuation tokens count here; a sign that ReadWord kept inside a word does not
            // set the result.
            special = special || token.Has(SyntaxToken::AbbreviationSign | SyntaxToken::Separator);
        } else {
            const WordSpan word = ReadWord(table, keepsSigns, text, position);
            length = word.length;
            token.flags = word.number ? SyntaxToken::Word | SyntaxToken::Number : SyntaxToken::Word;
        }
        token.length = static_cast<int>(length);
        tokens.push_back(token);
        position += length;
    }
    return special;
}

}  // namespace text
