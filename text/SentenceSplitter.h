// Splitting a text into sentence items by a language's syntax tables, and the word tokens of a text.
#pragma once

#include "text/LanguageSyntax.h"
#include "text/SyntaxToken.h"

#include <string_view>
#include <vector>

namespace text {

// One sentence of a text. Together the leading parts, the sentences and the last item's trailing part
// cover the whole text, in order and without overlap.
struct SentenceItem {
    int leadingLength = 0;   // characters between the previous sentence's end (or the text start) and start
    int start = 0;           // first character of the sentence
    int length = 0;
    int trailingLength = 0;  // on the last item, the characters after it up to the text end; else 0
    int translate = 0;       // set later by the callers that choose the items to translate

    friend bool operator==(const SentenceItem&, const SentenceItem&) = default;
};

// Replaces the items with the sentences of the text, using the cached syntax of the (normalised) code.
// An empty text or a null list leaves the list as it was.
void SplitSentences(std::string_view code, std::u16string_view text, std::vector<SentenceItem>* items);

// Replaces the tokens with the word tokens of the text, after numbers, abbreviations, addresses and false
// sentence ends are marked. Same guard as SplitSentences.
void SplitTokenRanges(std::string_view code, std::u16string_view text, std::vector<SyntaxToken>* tokens);

// The same two over a given syntax and the abbreviations to match (SyntaxManager::AbbreviationsFor).
void SplitSentences(const LanguageSyntax& syntax, const AbbreviationSet& abbreviations, std::u16string_view text,
                    std::vector<SentenceItem>& items);
void SplitTokenRanges(const LanguageSyntax& syntax, const AbbreviationSet& abbreviations, std::u16string_view text,
                      std::vector<SyntaxToken>& tokens);

}  // namespace text
