// Keeping the first hop's pieces and correspondences and passing its translations on.
#include "server/PassThruSink.h"

#include "text/ElementReading.h"

namespace server {

PassThruSink::PassThruSink(const foundation::Event* completion, SharedText sourceText, SharedItems items,
                           text::TranslationRequest request, SharedFirstHop firstHop)
    : MySink(completion, std::move(sourceText), std::move(items), std::move(request)),
      nextSource_(MemoryTranslationSource::Create()),
      firstHop_(firstHop ? std::move(firstHop) : std::make_shared<FirstHopResults>())
{
    std::lock_guard guard(firstHop_->lock);
    firstHop_->correspondences.reserve(items_ ? items_->size() : 0);
}

void PassThruSink::WriteItem(const text::SentenceItem& /*item*/, std::u16string_view piece)
{
    const std::u16string translation = text::GetElementTextW(piece, u"Translation");
    std::lock_guard guard(firstHop_->lock);
    firstHop_->pieces.emplace_back(piece);
    if (request_.transVersion > 0) {
        text::Correspondence correspondence;
        correspondence.FromXML(text::GetElementTextW(piece, u"Correspondance"));
        firstHop_->correspondences.push_back(std::move(correspondence));
    }
    // Recorded before the chunk is queued, so the second hop's sink knows which items it will not see.
    firstHop_->fed.push_back(!translation.empty());
    if (!translation.empty()) {
        nextSource_->Append(translation);
    }
}

void PassThruSink::Finish() { nextSource_->Append(u""); }

}  // namespace server
