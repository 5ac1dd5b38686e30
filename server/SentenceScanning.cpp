// Sentence scanning: the scanning engine or the splitter, e-mail quote prefixes, the "ScanSentences" answer.
#include "server/SentenceScanning.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Synchronisation.h"
#include "server/Answers.h"
#include "server/EngineCalls.h"
#include "server/EnginePool.h"
#include "server/EngineTranslationTexts.h"
#include "server/MemoryTranslationSource.h"
#include "server/ObjectCreation.h"
#include "server/RequestContext.h"
#include "server/ServerSettings.h"
#include "server/SocketWriter.h"
#include "server/StringScanSink.h"
#include "text/BlankText.h"
#include "text/DecimalNumbers.h"
#include "text/ElementReading.h"
#include "text/SentenceRecord.h"
#include "text/SyntaxManager.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

#include <memory>

namespace server {

namespace {

// The items of the scanning engine's output, or false when any of them does not fit the text: each range
// must lie inside the text and follow the one before it.
bool ReadScannedItems(std::u16string_view scanned, std::size_t textLength, std::vector<text::SentenceItem>& items)
{
    // End of the last accepted item, its trailing blanks included. The sums are made in long long
    // because adding int values taken from engine output could overflow an int.
    long long previousEnd = 0;
    std::ptrdiff_t position = 0;
    for (;;) {
        // The position is handed back in on each turn, so the search goes on behind the element
        // just read; a negative one ends the loop.
        std::u16string sentence = text::GetElementText(scanned, u"Sentence", position);
        if (position < 0) {
            return true;
        }
        // An empty element adds no item and leaves previousEnd as it was.
        if (sentence.empty()) {
            continue;
        }
        text::SentenceItem item;
        item.leadingLength = text::ParseDecimal(text::GetElementTextW(sentence, u"OrigStartWS"));
        item.start = text::ParseDecimal(text::GetElementTextW(sentence, u"Start"));
        item.length = text::ParseDecimal(text::GetElementTextW(sentence, u"Length"));
        item.trailingLength = text::ParseDecimal(text::GetElementTextW(sentence, u"OrigEndWS"));
        item.translate = 1;
        // With leading 2, start 10, length 5 and trailing 1 the item covers 8 up to 16, so the
        // next one may begin at 16 or later. Gaps between items are accepted, overlaps are not.
        const long long begin = static_cast<long long>(item.start) - item.leadingLength;
        const long long end = static_cast<long long>(item.start) + item.length + item.trailingLength;
        if (item.leadingLength < 0 || item.start < 0 || item.length < 0 || item.trailingLength < 0 ||
            begin < previousEnd || end > static_cast<long long>(textLength)) {
            // Items read so far stay in the list, which is why the caller passes a scratch list.
            return false;
        }
        previousEnd = end;
        items.push_back(item);
    }
}

// Asks the scanning engine; false when it has none for the text or cannot give usable items.
bool ScanWithEngine(text::TranslationRequest& request, std::u16string_view textView,
                    std::vector<text::SentenceItem>& items)
{
    EngineEntry entry;
    if (!FindScanEngineForText(textView, request.sourceLang, entry)) {
        return false;
    }
    try {
        platform::ComPtr<platform::IDispatch> object = CreateObjectFromProgID(entry.ProgID);
        auto engine = object.As<platform::ITranslationEngine>(platform::IID_ITranslationEngine);
        if (!engine) {
            ThrowEngineStartFailure();
        }
        // The view does not own its characters, so the text is copied once into shared ownership
        // and the sink gets a share of it.
        auto text = std::make_shared<const std::u16string>(textView);
        auto source = MemoryTranslationSource::Create();
        source->Append(*text);
        source->Append(u"");
        // Declared before the sink, which holds its address, so that it is destroyed after this
        // function's reference to the sink.
        foundation::Event done;
        auto sink = MakeSink<StringScanSink>(&done, source, text, text::TranslationRequest(request));
        CallScanSentences(engine.Get(), request.optionsText, source.Get(), sink.Get());
        // There is no time limit here. The collected text is read only after this wait, because
        // the engine reports through the sink.
        foundation::WaitAlertable(done.GetHandle(), platform::INFINITE);
        // Read into a separate list first: if a later item is refused, the caller's list is
        // untouched and the splitter does not add to half a result.
        std::vector<text::SentenceItem> scanned;
        if (!ReadScannedItems(sink->CollectedText(), textView.size(), scanned)) {
            return false;
        }
        items.insert(items.end(), scanned.begin(), scanned.end());
        return true;
    } catch (...) {
        // A scanning engine that fails is never seen by the client: the splitter takes over.
        return false;
    }
}

}  // namespace

void ScanSentencesWithEngine(text::TranslationRequest& request, std::u16string_view text,
                             std::vector<text::SentenceItem>& items, bool useEngine)
{
    // A guess of one item per 50 characters, so 10000 characters reserve room for 200 more items.
    // It affects only capacity, not the result.
    items.reserve(items.size() + text.size() / 50);
    const std::string code = text::NormaliseSyntaxLanguage(request.sourceLang, false);
    // Tested before the engine is considered, so a blank text never starts one. Three blanks give
    // the single item {0, 0, 0, 3, 1}.
    if (text::IsBlankText(code, text)) {
        items.push_back({0, 0, 0, static_cast<int>(text.size()), 1});
    } else if (!useEngine || !ScanWithEngine(request, text, items)) {
        text::SplitSentences(code, text, &items);
    }
    // Runs after all three branches, so quote markers are treated alike whether the engine or the
    // splitter cut the text.
    HandleInputEmailPrefixes(text, request, items);
}

// The text itself is not changed; only the border between an item's leading part and its sentence
// moves, and the item's whole range stays the same.
void HandleInputEmailPrefixes(std::u16string_view text, text::TranslationRequest& request,
                              std::vector<text::SentenceItem>& items)
{
    if (!request.GetBoolOption(u"HandleInputEMailPrefixes", false)) {
        return;
    }
    for (text::SentenceItem& item : items) {
        int count = 0;
        // Stopping at the item's length keeps the length from going below zero, and the other two
        // tests keep the index inside the text.
        while (count < item.length && item.start + count >= 0 &&
               static_cast<std::size_t>(item.start + count) < text.size()) {
            const char16_t c = text[static_cast<std::size_t>(item.start + count)];
            if (c != u'>' && c != u' ') {
                break;
            }
            ++count;
        }
        // For "> > Hello" with start 0 and length 9, count is 4: leading becomes 4, start 4 and
        // length 5. An item made only of markers ends with length 0.
        item.leadingLength += count;
        item.start += count;
        item.length -= count;
    }
}

void ScanSentencesRequest(platform::Socket* socket, RequestContext& request)
{
    // The writer owns the socket from here on; the field never names a socket that it may close.
    WriteSocketWrapper writer(*socket, true);
    *socket = platform::INVALID_SOCKET;
    auto utf8 = [](std::u16string_view text) { return foundation::ConvertToNarrow(text, foundation::kCodePageUtf8); };
    writer.Write(kStreamedAnswerHeader);
    writer.Write(utf8(text::BeginSOAPEnvelope() + u"<ScanSentenceResponse xml:space=\"preserve\">\r\n<return>"));

    // The server name and language are written before the scan begins, so they precede the
    // sentences in the answer.
    std::u16string appendix = u"\n<Appendix>\n";
    const std::u16string serverName = foundation::AnsiToWide(ServerName());
    if (!serverName.empty()) {
        appendix += u"<Server>" + text::EscapeXML(serverName) + u"</Server>";
    }
    appendix += text::MakeElement(u"SourceLanguage", text::EscapeXML(request.sourceLang));
    appendix += u"</Appendix>\n";
    writer.Write(utf8(appendix));

    // The positions count UTF-16 units of the source text, not bytes of the UTF-8 answer.
    std::vector<text::SentenceItem> items;
    ScanSentencesWithEngine(request, request.sourceText, items, true);
    const std::u16string sentences = text::WriteItemPositions(items, request.sourceText.size());
    writer.Write(utf8(sentences));
    writer.Write(utf8(u"</return>\r\n</ScanSentenceResponse>\r\n" + text::EndSOAPEnvelope()));
}

}  // namespace server
