// Sentence elements of a two-hop translation: composed correspondence and the first hop's output.
#include "server/CompositeSocketTranslationSink.h"

#include "server/SinkText.h"
#include "text/XMLBuilders.h"

#include <algorithm>

namespace server {

// Adds to each translated sentence of a second engine what the first engine produced for it. The
// first hop's results lie in a shared record, read under its own lock and indexed by the same item
// number the base class counts. Items never fed to the second engine are reported as empty pieces;
// for the others the two correspondences are joined and the intermediate text is appended. A null
// record is replaced by an empty one, so the methods can lock it without a test.
CompositeSocketTranslationSink::CompositeSocketTranslationSink(
    Socket clientSocket, Socket keepAliveSocket, const foundation::Event* completion,
    platform::ComPtr<MemoryTranslationSource> abortSource, SharedText sourceText, SharedItems items,
    text::TranslationRequest request, std::u16string sourceLanguage, SharedFirstHop firstHop)
    : SocketTranslationSink(clientSocket, keepAliveSocket, completion, std::move(abortSource), std::move(sourceText),
                            std::move(items), std::move(request), std::move(sourceLanguage)),
      firstHop_(firstHop ? std::move(firstHop) : std::make_shared<FirstHopResults>())
{
}

text::Correspondence ComposeCorrespondence(text::Correspondence firstHop, const text::Correspondence& secondHop)
{
    for (text::CorrespondenceRange& source : firstHop.sourceRanges) {
        // The link runs number to number, then start to start. If source range 2 matches an
        // intermediate range 2 starting at 5, and the second hop's range starting at 5 has number
        // 3, the source gets 3. A missing link at either step gives 0.
        auto intermediate = std::find_if(firstHop.translationRanges.begin(), firstHop.translationRanges.end(),
                                         [&](const auto& range) { return range.number == source.number; });
        if (intermediate == firstHop.translationRanges.end()) {
            source.number = 0;
            continue;
        }
        auto target = std::find_if(secondHop.sourceRanges.begin(), secondHop.sourceRanges.end(),
                                   [&](const auto& range) { return range.start == intermediate->start; });
        source.number = target != secondHop.sourceRanges.end() ? target->number : 0;
    }
    // Must come after the loop, which still needs the intermediate ranges. The new numbers refer
    // to the second hop's ranges put in here.
    firstHop.translationRanges = secondHop.translationRanges;
    firstHop.words = secondHop.words;
    return firstHop;
}

bool CompositeSocketTranslationSink::GetsEmptyPiece(std::size_t index) const
{
    if (SocketTranslationSink::GetsEmptyPiece(index)) {
        return true;
    }
    std::lock_guard guard(firstHop_->lock);
    // An index beyond the record counts as not empty, so only an item explicitly marked as not fed
    // is reported.
    return index < firstHop_->fed.size() && !firstHop_->fed[index];
}

std::u16string CompositeSocketTranslationSink::TransformChunk(std::u16string_view piece)
{
    const std::size_t index = itemsDone_;
    std::u16string out(piece);
    // Held to the end of the method, because intermediate is a view into the shared pieces until
    // MakeElement has used it.
    std::lock_guard guard(firstHop_->lock);
    if (!firstHop_->correspondences.empty()) {
        text::Correspondence secondHop;
        secondHop.FromXML(ExtractElement(out, u"Correspondance"));
        // A first hop that stopped early has no record for this item: no composition then.
        if (index < firstHop_->correspondences.size()) {
            out += ComposeCorrespondence(firstHop_->correspondences[index], secondHop).ToXML();
        }
    }
    const std::u16string_view intermediate =
        index < firstHop_->pieces.size() ? std::u16string_view(firstHop_->pieces[index]) : std::u16string_view();
    out += text::MakeElement(u"IntermediateTranslation", intermediate);
    return out;
}

}  // namespace server
