// The markup document pipeline: parse, sentences, one engine call, translations in place, rebuilding.
#include "server/MarkupDoc.h"

#include "foundation/CodePageConversion.h"
#include "platform/TickCount.h"
#include "server/HtmlMarkupParser.h"
#include "server/SinkText.h"
#include "server/TextLogs.h"
#include "text/BlankText.h"
#include "text/ElementReading.h"
#include "text/HTMLPreparation.h"
#include "text/SyntaxManager.h"
#include "text/XMLEscaping.h"

#include <algorithm>
#include <string>

namespace server {
namespace {

// Limits the capacity taken in advance, not the number of nodes. Parse reserves one node per 40
// characters, so 100,000 characters reserve 2,500 nodes and the limit is reached at 200,000; past
// it the vector grows as needed.
constexpr std::size_t kMaximumReservedNodes = 5000;

bool IsRightToLeft(std::u16string_view language)
{
    return language == u"he" || language == u"ar" || language == u"fa";
}

// The sentence items of one stretch of plain text, found by the splitter: a blank stretch is one item of
// length 0 whose trailing part is the whole stretch.
std::vector<text::SentenceItem> ScanSegment(RequestContext& request, std::u16string_view segment)
{
    std::vector<text::SentenceItem> items;
    items.reserve(segment.size() / 50 + 1);
    const std::string code = text::NormaliseSyntaxLanguage(request.sourceLang, false);
    // A blank stretch must still give an item, because ServerTranslator copies only text that an
    // item covers. Without it the blanks between two tags would drop out of the output.
    if (text::IsBlankText(code, segment)) {
        items.push_back({0, 0, 0, static_cast<int>(segment.size()), 1});
    } else {
        text::SplitSentences(code, segment, &items);
    }
    // Quote markers of e-mail replies pass through untranslated.
    if (request.GetBoolOption(u"HandleInputEMailPrefixes", false)) {
        // The markers move from the sentence into its leading part, so the three lengths still add
        // up to the same text. ">> Hello" at start 0 with length 8 becomes start 3, length 5 and
        // three more leading characters. An item of markers alone ends with length 0, which
        // PlaceTranslation skips.
        for (text::SentenceItem& item : items) {
            int n = 0;
            while (n < item.length) {
                const char16_t c = segment[static_cast<std::size_t>(item.start + n)];
                if (c != u'>' && c != u' ') {
                    break;
                }
                ++n;
            }
            item.leadingLength += n;
            item.start += n;
            item.length -= n;
        }
    }
    return items;
}

std::vector<TokenRange> TokenRangesOf(const std::string& code, std::u16string_view text)
{
    std::vector<text::SyntaxToken> tokens;
    // Empty text gives no ranges. When the translation has none, MapOffset answers the offset
    // unchanged.
    if (!text.empty()) {
        text::SplitTokenRanges(code, text, &tokens);
    }
    std::vector<TokenRange> ranges;
    ranges.reserve(tokens.size());
    for (const text::SyntaxToken& token : tokens) {
        ranges.push_back({static_cast<std::int32_t>(token.offset), static_cast<std::int32_t>(token.length)});
    }
    return ranges;
}

bool IsSampleSeparator(char16_t c)
{
    // Everything up to the blank counts, so TAB, CR, LF and the other control characters part
    // words just as a blank does.
    return c <= 0x20 || c == 0x95 || c == 0xA0 || c == 0xA9 || c == 0x2022 || c == u'|';
}

std::u16string LowerAsciiCopy(std::u16string_view text)
{
    // Only A to Z change and the length stays the same, so BuildDocument can use an offset found
    // in the copy on the original attributes.
    std::u16string lower(text);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + (u'a' - u'A'));
        }
    }
    return lower;
}

}  // namespace

// The keep-alive clock starts here, so the first blank is due only after the full interval.
// lineBreakBlank_ is false for Chinese and Japanese sources, whose words are not parted by blanks;
// Parse hands it to the parser.
MarkupDoc::MarkupDoc(RequestContext& connection, platform::Socket* socket)
    : connection_(connection), socket_(socket), keepAliveTick_(platform::GetTickCount()),
      lineBreakBlank_(connection.sourceLang != u"zh" && connection.sourceLang != u"ja")
{
}

void MarkupDoc::SendKeepAlive()
{
    const std::uint32_t now = platform::GetTickCount();
    // Unsigned subtraction keeps the interval right when the tick count wraps: from 0xFFFFFFF0 to
    // 0x140 is 0x150, or 336 milliseconds, so a blank is due.
    if (now - keepAliveTick_ <= kKeepAliveMilliseconds) {
        return;
    }
    keepAliveTick_ = now;
    if (socket_ != nullptr && *socket_ != platform::INVALID_SOCKET) {
        SendKeepAliveBlank(*socket_, connection_);
    }
}

std::u16string_view MarkupDoc::PlainPart(std::int64_t start, std::int64_t length) const
{
    // Clipping start first keeps size - start from going negative. With 100 characters, start 90
    // and length 20 give the last 10. The result is a view into plainText_ and is valid only until
    // that string changes.
    const auto size = static_cast<std::int64_t>(plainText_.size());
    start = std::clamp<std::int64_t>(start, 0, size);
    length = std::clamp<std::int64_t>(length, 0, size - start);
    return std::u16string_view(plainText_).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

// ---- Parsing ----

void MarkupDoc::Parse(const std::u16string& documentText)
{
    documentText_ = documentText;
    // A capacity hint for the translated text and the rebuilt document; both may grow beyond it.
    reserveSize_ = 2 * documentText_.size();
    plainText_.clear();
    plainText_.reserve(documentText_.size());
    nodes_.clear();
    nodes_.reserve(std::min(documentText_.size() / 40, kMaximumReservedNodes));
    // The parser fills nodes_ and plainText_ directly. A node's position counts characters of
    // plainText_, not of the document text, and nodes without text between them share a position.
    // Tags go through MakeTagNode, so the derived class decides which of them break sentences.
    HtmlMarkupParser parser(
        nodes_, plainText_, lineBreakBlank_,
        [this](std::uint32_t position, const std::u16string& name, bool end) {
            return MakeTagNode(position, name, end);
        },
        [this] { SendKeepAlive(); });
    parser.Feed(documentText_);
    parser.Finish();
}

std::u16string MarkupDoc::BaseURL(std::u16string& /*documentText*/)
{
    // An empty base makes ServerTranslator skip ModifyLinks, so a kind of document that rewrites
    // its links must override both.
    return std::u16string();
}

void MarkupDoc::ModifyLinks(const std::u16string& /*baseAddress*/) {}

std::u16string MarkupDoc::EncodeText(std::u16string_view text)
{
    return text::EscapeXML(text, false, nullptr, true);
}

// ---- Sentences ----

void MarkupDoc::AppendSegmentItems(std::vector<text::SentenceItem>& items, std::size_t from, std::size_t to,
                                   bool pipeRule)
{
    to = std::min(to, plainText_.size());
    if (from > to) {
        return;
    }
    for (text::SentenceItem item : ScanSegment(connection_, std::u16string_view(plainText_).substr(from, to - from))) {
        // The splitter counts from the start of the stretch, the rest of the class from the start
        // of plainText_. In a stretch from 120, an item at 5 becomes 125.
        item.start += static_cast<int>(from);
        // A closing "|" moves to the trailing part, so it is written back but not translated:
        // "Save|" keeps length 4 and gains one trailing character.
        if (pipeRule && item.length > 0 &&
            plainText_[static_cast<std::size_t>(item.start + item.length - 1)] == u'|') {
            --item.length;
            ++item.trailingLength;
        }
        item.translate = 1;
        items.push_back(item);
    }
}

void MarkupDoc::FindSentences(std::vector<text::SentenceItem>& items)
{
    items.clear();
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const MarkupNode& node = nodes_[i];
        // Two anchor nodes in a row also end a stretch, tested from the third node on. Other nodes
        // stay inside the stretch, and PlaceTranslation moves them along with the translated
        // words.
        const bool boundary = node.breaksSentence || (i >= 2 && node.anchor && nodes_[i - 1].anchor);
        if (!boundary || node.position == last) {
            continue;
        }
        while (i + 1 < nodes_.size() && nodes_[i + 1].position == node.position) {
            ++i;
        }
        AppendSegmentItems(items, last, node.position, true);
        last = node.position;
    }
    // The text after the last sentence break is one stretch, whatever inline markup it holds.
    std::size_t rest = 0;
    // Covered text ends after the last item's trailing part: start 40, length 10 and 2 trailing
    // characters give 52. Without items the whole plain text is one stretch.
    if (!items.empty()) {
        const text::SentenceItem& end = items.back();
        rest = static_cast<std::size_t>(end.start + end.length + end.trailingLength);
    }
    if (rest < plainText_.size()) {
        AppendSegmentItems(items, rest, plainText_.size(), true);
    }
}

// ---- Translation ----

void MarkupDoc::ServerTranslator(std::u16string documentText, platform::Socket clientSocket)
{
    if (connection_.GetBoolOption(u"SetCharSetForWebPageToUTF8", true)) {
        std::u16string declaredCharset;
        text::ForceUTF8Meta(documentText, declaredCharset);
    }
    // BaseURL takes the text by reference and may change it, so it has to run before Parse stores
    // and splits the text.
    const std::u16string base = BaseURL(documentText);
    AppendToErrorLog("    Parsing\n");
    Parse(documentText);
    AppendToErrorLog("     Modifying Links and finding sentence length for " + std::to_string(nodes_.size()) +
                     " markup\n");
    if (!base.empty()) {
        ModifyLinks(text::GetBaseURL(base, u'.'));
    }

    std::u16string output;
    output.reserve(reserveSize_);
    SendKeepAlive();
    // The items live in the connection, where the length sum below and the placing loop read them.
    // Their number and order must stay fixed until the loop ends, because translations are matched
    // to them by index.
    FindSentences(connection_.sentenceItems);
    SendKeepAlive();

    int count = 0;
    const std::int32_t length = connection_.SumTranslatableLength(count);
    // With nothing to translate, neither the account check nor the engine is called, and
    // BuildDocument returns the stored document text.
    if (length == 0) {
        nothingToTranslate_ = true;
        return;
    }
    std::string refusal;
    // After a refusal the engine is not called. The refusal text goes to errors_, while the plain
    // text and the node positions stay those of the source.
    if (!accountCheck_(connection_, length, false, refusal)) {
        errors_.push_back(foundation::AnsiToWide(refusal));
        return;
    }

    AppendToErrorLog("     translating " + std::to_string(count) + " senntences\n");
    std::u16string engineOutput;
    translator_(connection_, clientSocket, plainText_, engineOutput);
    CollectTranslation(engineOutput);

    MarkupDocTextEncoding encoding(nodes_, 0, static_cast<std::ptrdiff_t>(nodes_.size()) - 1, 0);
    std::size_t cursor = 0;
    const std::vector<text::SentenceItem>& items = connection_.sentenceItems;
    // Each item writes its leading part, its translation and its trailing part, in text order.
    // PlainPart reads the source text here, so plainText_ may be replaced only after the loop.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const text::SentenceItem& item = items[i];
        output += PlainPart(item.start - item.leadingLength, item.leadingLength);
        PlaceTranslation(item, i, encoding, cursor, output);
        output += PlainPart(item.start + item.length, item.trailingLength);
    }
    // Until now position had to stay the source offset, because PlaceTranslation compares it with
    // the bounds of each item. From here on it is an offset into the translated text, as
    // BuildDocument needs.
    for (MarkupNode& node : nodes_) {
        node.position = node.newPosition;
    }
    plainText_ = std::move(output);
}

void MarkupDoc::CollectTranslation(const std::u16string& engineOutput)
{
    const std::size_t expected = connection_.sentenceItems.size();
    translations_.reserve(expected);
    records_.reserve(expected);
    std::ptrdiff_t position = 0;
    for (;;) {
        const std::u16string sentence = text::GetElementText(engineOutput, u"Sentence", position);
        if (position < 0) {
            break;
        }
        text::SentenceRecord record;
        // An empty element still adds an empty translation and an empty record. Leaving it out
        // would shift every later translation to the wrong sentence.
        if (sentence.empty()) {
            translations_.emplace_back();
        } else {
            std::u16string errors = text::GetElementTextW(sentence, u"Errors");
            if (!errors.empty()) {
                errors_.push_back(std::move(errors));
            }
            translations_.push_back(text::GetElementTextW(sentence, u"Translation"));
            record.FromXML(sentence);
        }
        records_.push_back(std::move(record));
    }
}

void MarkupDoc::PlaceTranslation(const text::SentenceItem& item, std::size_t index, MarkupDocTextEncoding& encoding,
                                 std::size_t& cursor, std::u16string& output)
{
    if (item.length <= 0) {
        return;
    }
    if (index >= translations_.size()) {
        // Without a translation the sentence stays as it was, and so do its nodes.
        output += PlainPart(item.start, item.length);
        return;
    }
    // Lengths and offsets must be counted in real characters: "&amp;" is five characters in the
    // engine output but one in the text.
    const std::u16string translation = text::UnescapeXML(translations_[index]);
    const auto start = static_cast<std::uint32_t>(item.start);
    const auto end = static_cast<std::uint32_t>(item.start + item.length);

    // Items come in ascending order, so the search goes on from the cursor instead of the first
    // node. Nodes before the sentence, such as those in its leading part, are passed over.
    std::size_t i = cursor;
    while (i < nodes_.size() && nodes_[i].position < start) {
        ++i;
    }
    std::size_t first = i;
    std::size_t last = i;
    int counted = 0;
    if (i == nodes_.size()) {
        cursor = nodes_.size();
    } else if (nodes_[i].position >= end) {
        cursor = i;
    } else {
        while (last + 1 < nodes_.size() && nodes_[last + 1].position < end) {
            ++last;
        }
        cursor = last;
        for (std::size_t j = first; j <= last; ++j) {
            if (nodes_[j].position > start || (!nodes_[j].end && nodes_[j].closed)) {
                ++counted;
            }
        }
    }

    // A sentence of 10 characters translated into 14 gives a change of 4, recorded at offset 9,
    // its last character. An equal length needs no record.
    const std::ptrdiff_t change =
        static_cast<std::ptrdiff_t>(translation.size()) - static_cast<std::ptrdiff_t>(item.length);
    if (change != 0) {
        encoding.SetBasePosition(item.start);
        encoding.RecordShift(item.length - 1, change);
    }
    output += translation;

    if (counted > 0) {
        for (std::size_t j = first; j <= last; ++j) {
            MarkupNode& node = nodes_[j];
            // A node at the very start of the sentence stays in front of the translation, so it
            // gets no move within the sentence.
            if (node.position == start) {
                continue;
            }
            // The difference is added to newPosition, not assigned, so shifts already in it are
            // kept. For a sentence at 20 and a node at 25, rel is 5; if that place falls at 8 in
            // the translation, the node moves 3 further.
            const auto rel = static_cast<std::int32_t>(node.position - start);
            const std::int32_t moved = TranslatedOffset(rel, records_[index], translation, item, false);
            node.newPosition = static_cast<std::uint32_t>(static_cast<std::int64_t>(node.newPosition) + moved - rel);
        }
    }
}

std::int32_t MarkupDoc::TranslatedOffset(std::int32_t offset, const text::SentenceRecord& record,
                                         const std::u16string& translation, const text::SentenceItem& item, bool after)
{
    const auto translationLength = static_cast<std::int32_t>(translation.size());
    const auto& sourceRanges = record.correspondence.sourceRanges;
    const auto& translationRanges = record.correspondence.translationRanges;

    bool found = false;
    int number = -1;
    bool atEnd = false;
    // First the range that holds the offset, its end excluded, so an offset where two ranges meet
    // belongs to the second one.
    for (const text::CorrespondenceRange& range : sourceRanges) {
        if (range.start <= offset && offset < range.start + range.length) {
            found = true;
            number = range.number;
            atEnd = after && offset > range.start;
            break;
        }
    }
    // Number -1 marks a range without a counterpart. The second search includes range ends and
    // maps to the end of the counterpart: with a numbered range 0 to 5 followed by a -1 range from
    // 5, offset 5 takes the end of the first range's translation.
    if (!found || number == -1) {
        found = false;
        for (const text::CorrespondenceRange& range : sourceRanges) {
            if (range.start <= offset && offset <= range.start + range.length) {
                found = true;
                number = range.number;
                atEnd = true;
                break;
            }
        }
    }

    if (found && number != -1) {
        bool any = false;
        std::int32_t result = 0;
        // One number may stand on several translation ranges. With ranges at 2 of length 4 and at
        // 10 of length 3, the start is 2 and the end is 13.
        for (const text::CorrespondenceRange& range : translationRanges) {
            if (range.number != number) {
                continue;
            }
            const std::int32_t value = atEnd ? range.start + range.length : range.start;
            result = !any ? value : (atEnd ? std::max(result, value) : std::min(result, value));
            any = true;
        }
        // Engine ranges outside the translation are kept inside it.
        return std::clamp(any ? result : offset, 0, translationLength);
    }

    // Without usable correspondence data, tokens are matched by order. The cache lets several
    // nodes in one sentence share a single split; the start serves as key because no two sentences
    // with text begin at the same place.
    auto cached = tokenCache_.find(item.start);
    if (cached == tokenCache_.end()) {
        SentenceTokenRanges ranges;
        ranges.source = TokenRangesOf(text::NormaliseSyntaxLanguage(connection_.sourceLang, true),
                                      PlainPart(item.start, item.length));
        ranges.translation =
            TokenRangesOf(text::NormaliseSyntaxLanguage(connection_.targetLang, true), translation);
        cached = tokenCache_.emplace(item.start, std::move(ranges)).first;
    }
    return std::clamp(MapOffset(offset, cached->second.source, cached->second.translation), 0, translationLength);
}

std::int32_t MarkupDoc::MapOffset(std::int32_t offset, const std::vector<TokenRange>& sourceTokens,
                                  const std::vector<TokenRange>& translationTokens)
{
    std::size_t index = 0;
    bool after = false;
    // Token i of the sentence is paired with token i of the translation. An offset at a token's
    // start maps to its partner's start, one inside it or at its end to the partner's end. With
    // source tokens 0+5 and 6+3 and translation tokens 0+4 and 5+7, offset 6 gives 5, offset 5
    // gives 4 and offset 8 gives 12.
    for (std::size_t i = 0; i < sourceTokens.size(); ++i) {
        const TokenRange& token = sourceTokens[i];
        if (token.start > offset || (token.start <= offset && offset <= token.start + token.length)) {
            index = i;
            after = offset != token.start;
            // Past the start of the last source token, the end of the whole translation is meant,
            // even if the token counts differ: with 3 source and 5 translation tokens, index 2
            // becomes 4.
            if (after && i + 1 == sourceTokens.size() && !translationTokens.empty()) {
                index = translationTokens.size() - 1;
            }
            break;
        }
    }
    if (index >= translationTokens.size()) {
        return offset;
    }
    const TokenRange& token = translationTokens[index];
    return after ? token.start + token.length : token.start;
}

// ---- Rebuilding ----

std::u16string MarkupDoc::BuildDocument()
{
    // This is the text as Parse received it, so it includes any change ServerTranslator made to
    // the charset declaration.
    if (nothingToTranslate_ && !documentText_.empty()) {
        return documentText_;
    }
    const std::u16string& source = connection_.sourceLang;
    const std::u16string& target = connection_.targetLang;
    // Directions are changed only for HTML with a right-to-left language on either side. From "he"
    // to "en", "dir=rtl" in the attributes becomes "dir=ltr" and "align=right" becomes
    // "align=left".
    const bool rightToLeft = connection_.documentFormat == "html" && (IsRightToLeft(source) || IsRightToLeft(target));
    const std::u16string dir = IsRightToLeft(target) ? u"dir=rtl" : u"dir=ltr";
    const std::u16string align = IsRightToLeft(target) ? u"align=right" : u"align=left";
    const std::u16string searchedDir = IsRightToLeft(source) ? u"dir=rtl" : u"dir=ltr";
    const std::u16string searchedAlign = IsRightToLeft(source) ? u"align=right" : u"align=left";

    std::u16string result;
    result.reserve(reserveSize_);
    std::uint32_t last = 0;
    for (MarkupNode& node : nodes_) {
        if (rightToLeft) {
            if (node.name == u"html" && node.attributes.empty()) {
                node.attributes = u" " + dir;
            } else if (!node.attributes.empty()) {
                const std::size_t dirAt = LowerAsciiCopy(node.attributes).find(searchedDir);
                if (dirAt != std::u16string::npos) {
                    node.attributes.replace(dirAt, searchedDir.size(), dir);
                }
                const std::size_t alignAt = LowerAsciiCopy(node.attributes).find(searchedAlign);
                if (alignAt != std::u16string::npos) {
                    node.attributes.replace(alignAt, searchedAlign.size(), align);
                } else if (node.name == u"html") {
                    node.attributes = u" " + dir + u" " + node.attributes;
                }
            }
        }
        // last only moves forward, so text is written once, before the first node at its end;
        // further nodes at that position follow directly. A node positioned beyond the text is
        // rendered without consuming any.
        if (last < node.position && node.position <= plainText_.size()) {
            // Text is always encoded: raw content lives in the nodes, never in the plain text.
            result += EncodeText(PlainPart(last, node.position - last));
            last = node.position;
        }
        result += Render(node);
    }
    // Text behind the last node belongs to no node and would otherwise be lost.
    if (last < plainText_.size()) {
        result += EncodeText(PlainPart(last, plainText_.size() - last));
    }
    return result;
}

// ---- Text sample ----

std::u16string MarkupDoc::ExtractText(const std::u16string& documentText, std::size_t maximumLength)
{
    Parse(documentText);
    std::u16string sample;
    bool separated = false;
    for (char16_t c : plainText_) {
        if (IsSampleSeparator(c)) {
            separated = true;
            continue;
        }
        // The blank is held back until another character follows, so a run at the end adds
        // nothing.
        if (separated) {
            sample += u' ';
            separated = false;
        }
        sample += c;
        // The length is tested after a blank and a character may both have been added: with a
        // maximum of 5, the sample can end with 6 or 7 characters.
        if (sample.size() > maximumLength) {
            break;
        }
    }
    return sample;
}

}  // namespace server
