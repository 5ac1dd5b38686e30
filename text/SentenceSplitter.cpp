// The sentence splitter: marks numbers, abbreviations and false ends on the tokens, then builds the ranges
// and the items. Every pass is linear in the number of tokens.
#include "text/SentenceSplitter.h"

#include "text/AsciiCase.h"
#include "text/SyntaxManager.h"
#include "text/SyntaxTokenizer.h"

#include <algorithm>

namespace text {
namespace {

using Token = SyntaxToken;

// Splits a text by passing one token list through several passes that leave flags for the next
// one. MarkTokens must run first; MakeItems then turns the flags into ranges of token indexes,
// both ends included, and the ranges into character positions. SplitTokenRanges stops after the
// marking and copies the word tokens. The functions that take a language code look up the syntax
// and the abbreviations and hand over to those that take the tables.
struct Range {
    int first;
    int last;
};

// The Latin blocks end at U+024F, so this tells Latin text from later scripts. GlueAbbreviation
// uses it to stop a candidate where the script changes.
bool IsLowScript(char16_t c)
{
    return c < 0x250;
}

class Splitter {
public:
    // Keeps references and a view, not copies: the syntax, the abbreviations and the text must
    // outlive the splitter.
    Splitter(const LanguageSyntax& syntax, const AbbreviationSet& abbreviations, std::u16string_view text)
        : syntax_(syntax), abbreviations_(abbreviations), text_(text)
    {
    }

    // Tokenizes and marks numbers, abbreviations, addresses and false sentence ends.
    void MarkTokens()
    {
        // The tokenizer's answer decides whether the refining pass runs; false sentence ends are
        // looked for in both cases.
        if (TokenizeText(syntax_, text_, tokens_)) {
            RefineSpecialTokens();
        }
        MarkFalseSentenceEnds();
    }

    std::vector<Token>& Tokens() { return tokens_; }

    // The ranges get their final ends from the bracket step before AddItem reads them. Token flags
    // are changed on the way, so this relies on a fresh MarkTokens.
    void MakeItems(std::vector<SentenceItem>& items)
    {
        BuildSentenceRanges();
        ExtendRangesToOpeningMarks();
        items.clear();
        for (const Range& range : ranges_) {
            AddItem(range, items);
        }
        const int textLength = static_cast<int>(text_.size());
        // Without a usable sentence, one empty item at the text end takes the whole text as its
        // leading part: "12 34" gives a leading length of 5, start 5 and length 0.
        if (items.empty()) {
            items.push_back({textLength, textLength, 0, 0, 0});
            return;
        }
        SentenceItem& last = items.back();
        last.trailingLength = std::max(0, textLength - (last.start + last.length));
    }

private:
    std::u16string_view TextOf(const Token& token) const
    {
        return text_.substr(static_cast<std::size_t>(token.offset), static_cast<std::size_t>(token.length));
    }

    char16_t FirstCharacter(const Token& token) const { return text_[static_cast<std::size_t>(token.offset)]; }

    void RefineSpecialTokens()
    {
        const int count = static_cast<int>(tokens_.size());
        int wordStart = -1;  // the nearest word at or before i; word flags never change here
        for (int i = 0; i < count; ++i) {
            Token& token = tokens_[i];
            if (token.Has(Token::Word)) {
                wordStart = i;
            }
            // Guards the accesses to both neighbours, i - 1 and i + 1, in the two number rules.
            const bool inner = i > 0 && i < count - 1;
            // Numbers joined by a separator ("3.14", "12/05", "10:30") are never split.
            if (inner && token.Has(Token::Separator) && tokens_[i - 1].Has(Token::Number) &&
                tokens_[i + 1].Has(Token::Number)) {
                // In "3.14" the "3" and the point are glued, while "14" stays free. In "12/05/24"
                // the middle number is glued in its turn, by the second separator.
                for (Token* glued : {&tokens_[i - 1], &token}) {
                    glued->Set(Token::Glued);
                    glued->Clear(Token::SentenceEnd);
                }
                token.Clear(Token::Separator);
            }
            if (token.Has(Token::AbbreviationSign)) {
                if (wordStart >= 0) {
                    GlueAbbreviation(wordStart);
                }
                // Cleared even when nothing matched, so a later candidate cannot run across this
                // sign.
                token.Clear(Token::AbbreviationSign);
            }
            // A list number after a non-number opens the next sentence: "see below 2. Take".
            if (inner && token.Has(Token::Number) && !tokens_[i - 1].Has(Token::Number) &&
                tokens_[i + 1].Has(Token::Punctuation)) {
                const char16_t mark = FirstCharacter(tokens_[i + 1]);
                if (mark == u')' || mark == u':' || mark == u'.') {
                    // In the example the end moves from the full stop after "2" to the token
                    // before "2", so that the number stays with the text it introduces.
                    tokens_[i - 1].Set(Token::SentenceEnd);
                    tokens_[i + 1].Clear(Token::SentenceEnd);
                }
            }
        }
    }

    // Glues the abbreviation or web address that starts at the word w, when there is one.
    void GlueAbbreviation(int w)
    {
        const int count = static_cast<int>(tokens_.size());
        const bool address = TextOf(tokens_[w]) == u"www";
        // Candidates longer than every abbreviation cannot match, so only addresses are read whole.
        const std::size_t limit = abbreviations_.Longest() + 1;
        candidate_.clear();
        // From here on e is the index just past the candidate's last token; the steps below that
        // shorten the candidate move it back.
        int e = w;
        for (; e < count; ++e) {
            const Token& token = tokens_[e];
            if (!token.Has(Token::Word | Token::AbbreviationSign) || token.Has(Token::Whitespace)) {
                break;
            }
            // Latin letters directly followed by, say, Cyrillic ones end the candidate here
            // instead of being joined into one word.
            if (e > w && IsLowScript(FirstCharacter(token)) != IsLowScript(FirstCharacter(tokens_[e - 1]))) {
                break;
            }
            candidate_.append(TextOf(token));
            // Giving up leaves the flags as they were. The limit is one above the longest
            // abbreviation because the step after the loop may still drop one character.
            if (!address && candidate_.size() > limit) {
                return;
            }
        }
        // A last character that follows a full stop is left out together with its token. With each
        // mark a token of its own, "etc.." is looked up as "etc." and the second full stop stays
        // free to end the sentence.
        if (candidate_.size() > 1 && candidate_[candidate_.size() - 2] == u'.') {
            candidate_.pop_back();
            --e;
        }
        // Comes after the comparison with "www", which therefore accepts lower case alone; the
        // lookup gets "dr." for "Dr.".
        AsciiLowerInPlace(candidate_);
        if (!abbreviations_.Contains(candidate_)) {
            if (!address) {
                return;
            }
            if (!candidate_.empty() && candidate_.back() == u'.') {
                --e;  // the address's final full stop may still end the sentence
            }
        }
        // Clearing the signs keeps the caller from trying the same word again at the second full
        // stop of "e.g.". The last token may keep its SentenceEnd flag, but BuildSentenceRanges
        // closes nothing at a glued token.
        for (int k = w; k < e; ++k) {
            tokens_[k].Set(Token::Glued);
            tokens_[k].Clear(Token::AbbreviationSign);
            if (k < e - 1) {
                tokens_[k].Clear(Token::SentenceEnd);
            }
        }
    }

    // A sentence mark that opens a line or the text, or follows only other marks, ends nothing.
    void MarkFalseSentenceEnds()
    {
        bool afterWord = false;  // the nearest word or line break before the token is a word
        for (Token& token : tokens_) {
            // Tested before the token's own Word flag is read, so a token cannot count itself as
            // the word before it. A sentence end does not reset afterWord, so both marks of "Hi?!"
            // keep their flag.
            if (token.Has(Token::SentenceEnd) && !afterWord) {
                token.Clear(Token::SentenceEnd);
            }
            if (token.Has(Token::Word)) {
                afterWord = true;
            } else if (token.Has(Token::LineBreak)) {
                afterWord = false;
            }
        }
    }

    void BuildSentenceRanges()
    {
        ranges_.clear();
        const int count = static_cast<int>(tokens_.size());
        // The index of the first token of the sentence being built, or -1 between sentences.
        int open = -1;
        int lastWordOrGlued = -1;  // before i
        for (int i = 0; i < count; ++i) {
            Token& token = tokens_[i];
            // Looks one token ahead: with a sentence open, the token before a SentenceBegin token
            // becomes an end, and the branches below can close the range in this same round.
            if (i + 1 < count && tokens_[i + 1].Has(Token::SentenceBegin)) {
                (open >= 0 ? token : tokens_[i + 1]).Set(Token::SentenceEnd);
                tokens_[i + 1].Clear(Token::SentenceBegin);
            }
            if (open < 0) {
                // Blanks and marks before the first word open nothing, so they fall into the
                // leading part of the item.
                if (token.Has(Token::Word | Token::SentenceBegin)) {
                    token.Set(Token::StartsSentence);
                    open = i;
                }
            } else if (token.Has(Token::SentenceEnd) && !token.Has(Token::Glued)) {
                token.Set(Token::EndsSentence);
                ranges_.push_back({open, i});
                open = -1;
            } else if (token.Has(Token::LineBreak) && lastWordOrGlued >= 0) {
                // A line end or a TAB ends the sentence after its last word.
                tokens_[lastWordOrGlued].Set(Token::EndsSentence);
                ranges_.push_back({open, lastWordOrGlued});
                open = -1;
            }
            // Updated after the branches, so that a line break sees the last word before it. Glued
            // tokens count too, which keeps the full stop of a closing abbreviation inside the
            // sentence.
            if (token.Has(Token::Word | Token::Glued)) {
                lastWordOrGlued = i;
            }
        }
        // The text ran out without an end mark. The search from the back leaves out closing
        // blanks: "Hello world" with two blanks after it ends at "world", and the blanks become
        // the trailing part.
        if (open >= 0) {
            for (int k = count - 1; k >= 0; --k) {
                if (tokens_[k].Has(Token::Word | Token::RightBracket | Token::Glued)) {
                    tokens_[k].Set(Token::EndsSentence);
                    ranges_.push_back({open, k});
                    break;
                }
            }
        }
    }

    // The search for an opening mark accepts the Quote flag as well, so the side on which a quote
    // is found decides its role.
    static bool IsClosingMark(const Token& token) { return token.Has(Token::RightBracket | Token::Quote); }

    // Takes an opening bracket or quote before a sentence, and its closing partner, into the sentence.
    void ExtendRangesToOpeningMarks()
    {
        const int count = static_cast<int>(tokens_.size());
        for (Range& range : ranges_) {
            int opening = -1;
            // Looks back as far as the end of the previous sentence. The mark is tested first, so
            // a quote that ends the previous sentence can be taken too; AddItem then removes the
            // overlap.
            for (int k = range.first - 1; k >= 0; --k) {
                if (tokens_[k].Has(Token::LeftBracket | Token::Quote)) {
                    opening = k;
                    break;
                }
                if (tokens_[k].Has(Token::EndsSentence)) {
                    break;
                }
            }
            if (opening < 0) {
                continue;
            }
            int closing = -1;
            bool forward = false;
            for (int k = range.last; k < count; ++k) {
                if (IsClosingMark(tokens_[k])) {
                    closing = k;
                    forward = true;
                    break;
                }
                if (tokens_[k].Has(Token::Word | Token::Punctuation)) {
                    break;
                }
            }
            // Runs when the forward search found nothing. A mark found here already lies inside
            // the range, so the end of the range stays put.
            for (int k = range.last; closing < 0 && k > range.first; --k) {
                if (IsClosingMark(tokens_[k])) {
                    closing = k;
                    break;
                }
                if (tokens_[k].Has(Token::Word | Token::Punctuation)) {
                    break;
                }
            }
            if (closing < 0) {
                continue;
            }
            const Token& o = tokens_[opening];
            const Token& c = tokens_[closing];
            // The two marks must carry equal flags or be a left and a right bracket; a bracket on
            // one side and a quote on the other leave the range unchanged.
            if (o.flags != c.flags && !(o.Has(Token::LeftBracket) && c.Has(Token::RightBracket))) {
                continue;
            }
            tokens_[range.first].Clear(Token::StartsSentence);
            range.first = opening;
            tokens_[opening].Set(Token::StartsSentence);
            if (forward) {
                // The flag moves with the end of the range, because the next range's backward
                // search stops at EndsSentence.
                tokens_[range.last].Clear(Token::EndsSentence);
                range.last = closing;
                tokens_[closing].Set(Token::EndsSentence);
            }
        }
    }

    // Ranges of numbers, marks or blanks only make no item; their text joins the neighbouring items.
    void AddItem(const Range& range, std::vector<SentenceItem>& items) const
    {
        bool hasWord = false;
        for (int k = range.first; k <= range.last && !hasWord; ++k) {
            // A token that is flagged as both word and number does not count, so a range holding
            // just "12" is skipped.
            hasWord = tokens_[k].Has(Token::Word) && !tokens_[k].Has(Token::Number);
        }
        if (!hasWord) {
            return;
        }
        SentenceItem item;
        item.start = tokens_[range.first].offset;
        // For "Hi. Go now" the second range runs from offset 4 to the end of "now" at 7 + 3, which
        // gives length 6; the leading length below is 4 - 3 = 1.
        item.length = tokens_[range.last].offset + tokens_[range.last].length - item.start;
        int previousEnd = 0;
        if (!items.empty()) {
            previousEnd = items.back().start + items.back().length;
            // An opening mark shared with the previous sentence stays there. With the previous end
            // at 8, an item at 7 of length 5 becomes start 8, length 4, so items do not overlap.
            if (item.start < previousEnd) {
                item.length -= previousEnd - item.start;
                item.start = previousEnd;
            }
        }
        item.leadingLength = item.start - previousEnd;
        items.push_back(item);
    }

    const LanguageSyntax& syntax_;
    const AbbreviationSet& abbreviations_;
    std::u16string_view text_;
    std::vector<Token> tokens_;
    std::vector<Range> ranges_;
    // A member, so that its buffer is used again from one abbreviation to the next.
    std::u16string candidate_;
};

}  // namespace

void SplitSentences(const LanguageSyntax& syntax, const AbbreviationSet& abbreviations, std::u16string_view text,
                    std::vector<SentenceItem>& items)
{
    Splitter splitter(syntax, abbreviations, text);
    splitter.MarkTokens();
    splitter.MakeItems(items);
}

void SplitTokenRanges(const LanguageSyntax& syntax, const AbbreviationSet& abbreviations, std::u16string_view text,
                      std::vector<SyntaxToken>& tokens)
{
    Splitter splitter(syntax, abbreviations, text);
    splitter.MarkTokens();
    tokens.clear();
    for (const Token& token : splitter.Tokens()) {
        // The copies keep their flags from the marking, such as Glued, and their offsets into the
        // text.
        if (token.Has(Token::Word)) {
            tokens.push_back(token);
        }
    }
}

void SplitSentences(std::string_view code, std::u16string_view text, std::vector<SentenceItem>* items)
{
    if (text.empty() || items == nullptr) {
        return;
    }
    SyntaxManager& manager = SyntaxManager::Get();
    // The reference stays valid after the lookup, since the manager owns the syntax and does not
    // erase entries.
    const LanguageSyntax& syntax = manager.GetSyntax(code);
    SplitSentences(syntax, manager.AbbreviationsFor(syntax), text, *items);
}

void SplitTokenRanges(std::string_view code, std::u16string_view text, std::vector<SyntaxToken>* tokens)
{
    if (text.empty() || tokens == nullptr) {
        return;
    }
    SyntaxManager& manager = SyntaxManager::Get();
    const LanguageSyntax& syntax = manager.GetSyntax(code);
    SplitTokenRanges(syntax, manager.AbbreviationsFor(syntax), text, *tokens);
}

}  // namespace text
