// The sample engine's text work: option lists read by search, pieces written as engine output elements.
#include "engines/sample/SampleText.h"

namespace sample_engine {

namespace {

// Decimal digits are plain ASCII, so copying each char into a char16_t keeps its value and needs
// no conversion.
std::u16string Number(std::size_t value)
{
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Decides both where words split in TranslationPiece and where sentences end in FindSentences, so
// a change here moves the offsets of both. The no-break space U+00A0 counts as white.
bool IsWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' || c == 0x00A0;
}

}  // namespace

// The value goes in unescaped so that elements can be nested by passing one result as the value of
// the next; callers escape free text first.
std::u16string Element(std::u16string_view name, std::u16string_view value)
{
    std::u16string text;
    text.append(u"<").append(name).append(u">").append(value).append(u"</").append(name).append(u">\n");
    return text;
}

std::u16string EscapeXml(std::u16string_view text)
{
    std::u16string escaped;
    escaped.reserve(text.size());
    // Working character by character over the input keeps the "&" of a reference just written from
    // being escaped again. Quotes stay as they are, so the result suits element content.
    for (char16_t c : text) {
        switch (c) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::u16string OptionValue(std::u16string_view options, std::u16string_view name)
{
    std::u16string opening = u"<t:Option Name=\"";
    opening.append(name).append(u"\">");
    // The opening tag must match character for character, including case and spacing, and the
    // first match wins.
    std::size_t at = options.find(opening);
    if (at == std::u16string_view::npos) {
        return {};
    }
    at += opening.size();
    std::size_t end = options.find(u"</t:Option>", at);
    // An option without a closing tag yields everything up to the end of the list.
    return std::u16string(options.substr(at, end == std::u16string_view::npos ? std::u16string_view::npos : end - at));
}

std::u16string MakeMarker(std::u16string_view name, std::u16string_view source, std::u16string_view target)
{
    std::u16string marker = u"{";
    marker.append(name).append(u":").append(source).append(u"-").append(target).append(u"}");
    return marker;
}

std::u16string TranslationPiece(std::u16string_view marker, std::u16string_view chunk, bool correspondence,
                                bool errors)
{
    // Marker and chunk are joined before escaping, while the word offsets below count unescaped
    // characters.
    std::u16string translation(marker);
    translation.append(chunk);
    std::u16string piece = Element(u"Translation", EscapeXml(translation));
    // Each word adds a "W" of start, length, word number and 0 to both lists. With a 12-character
    // marker and the chunk "Hi you", Source gets "0 2 1 0" and "3 3 2 0", Trans gets "12 2 1 0"
    // and "15 3 2 0".
    if (correspondence) {
        std::u16string shared;
        std::u16string source;
        std::u16string trans;
        std::size_t number = 0;
        std::size_t at = 0;
        while (at < chunk.size()) {
            while (at < chunk.size() && IsWhite(chunk[at])) {
                ++at;
            }
            std::size_t end = at;
            while (end < chunk.size() && !IsWhite(chunk[end])) {
                ++end;
            }
            // Happens only when the white space skipped above ran to the end of the chunk, so no
            // empty word is numbered.
            if (end == at) {
                break;
            }
            ++number;
            std::u16string length = Number(end - at);
            shared += Element(u"E", Element(u"D", EscapeXml(chunk.substr(at, end - at))));
            source += Element(u"W", Number(at) + u" " + length + u" " + Number(number) + u" 0");
            trans += Element(u"W", Number(marker.size() + at) + u" " + length + u" " + Number(number) + u" 0");
            at = end;
        }
        if (number > 0) {
            piece += Element(u"Correspondance",
                             Element(u"Shared", shared) + Element(u"Source", source) + Element(u"Trans", trans));
        }
    }
    if (errors) {
        piece += Element(u"Errors", u"The sample engine reports an error for this sentence.");
    }
    return piece;
}

// The spans cover the text without gap or overlap: the four-part sums of leading, length and
// trailing add up to the text's size. Empty text gives no span.
std::vector<SentenceSpan> FindSentences(std::u16string_view text, bool breakAtLineFeeds)
{
    std::vector<SentenceSpan> spans;
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        std::size_t begin = at;
        while (at < size && IsWhite(text[at])) {
            ++at;
        }
        if (at == size) {
            // White space at the end belongs to the last sentence (or is the only, empty one).
            if (spans.empty()) {
                spans.push_back(SentenceSpan{0, 0, 0, size});
            } else {
                spans.back().trailing += at - begin;
            }
            break;
        }
        SentenceSpan span;
        span.leading = at - begin;
        span.start = at;
        std::size_t end = at;
        while (end < size) {
            char16_t c = text[end];
            // The line feed is left out of the sentence and counted as trailing white space below.
            if (breakAtLineFeeds && c == u'\n') {
                break;
            }
            ++end;
            // The mark must be followed by white space or the end, so "3.5" stays whole and
            // "Wait... no" breaks after the third dot.
            if ((c == u'.' || c == u'!' || c == u'?') && (end == size || IsWhite(text[end]))) {
                break;
            }
        }
        std::size_t last = end;
        // Takes back white space gathered before a line feed or the end: "A \nB" split at line
        // feeds gives length 1 and trailing 2.
        while (last > at && IsWhite(text[last - 1])) {
            --last;
        }
        span.length = last - at;
        std::size_t after = last;
        while (after < size && IsWhite(text[after])) {
            bool lineFeed = text[after] == u'\n';
            ++after;
            // Stopping after one line feed leaves further white space to the next round, where it
            // becomes the next sentence's leading part: in "A.\n B." the second span has leading 1
            // and start 4.
            if (breakAtLineFeeds && lineFeed) {
                break;
            }
        }
        span.trailing = after - last;
        spans.push_back(span);
        at = after;
    }
    return spans;
}

std::u16string SentencePiece(const SentenceSpan& span)
{
    return Element(u"Sentence", Element(u"OrigStartWS", Number(span.leading)) + Element(u"Start", Number(span.start)) +
                                    Element(u"Length", Number(span.length)) +
                                    Element(u"OrigEndWS", Number(span.trailing)));
}

}  // namespace sample_engine
