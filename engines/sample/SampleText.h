// The sample engine's text work: option values, translated pieces and sentence spans.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sample_engine {

// "<name>value</name>" and a line feed; the value as it is.
std::u16string Element(std::u16string_view name, std::u16string_view value);
// "&", "<" and ">" as entity references.
std::u16string EscapeXml(std::u16string_view text);

// The value of `<t:Option Name="name">value</t:Option>` in an option list; empty when absent.
std::u16string OptionValue(std::u16string_view options, std::u16string_view name);

// The piece written for one chunk: a "Translation" element with the marked chunk, a "Correspondance"
// element linking each word to its place in the translation when asked, an "Errors" element when asked.
std::u16string TranslationPiece(std::u16string_view marker, std::u16string_view chunk, bool correspondence,
                                bool errors);

// "{name:source-target}", put before every translated chunk.
std::u16string MakeMarker(std::u16string_view name, std::u16string_view source, std::u16string_view target);

struct SentenceSpan {
    std::size_t leading = 0;
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t trailing = 0;
};

// Sentences end after ".", "!" or "?" followed by white space or the end, and, when asked, at every line
// feed. The first sentence owns the text's leading white space; each owns the white space after it.
std::vector<SentenceSpan> FindSentences(std::u16string_view text, bool breakAtLineFeeds);

// The "Sentence" element of a scan answer for one span.
std::u16string SentencePiece(const SentenceSpan& span);

}  // namespace sample_engine
