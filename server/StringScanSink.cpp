// Collecting the pieces of a sentence scan.
#include "server/StringScanSink.h"

namespace server {

// Gathers the pieces written during a sentence scan into one string, which WriteText extends and
// CollectedText copies out under the inherited lock.
StringScanSink::StringScanSink(const foundation::Event* completion, platform::ComPtr<MemoryTranslationSource> source,
                               SharedText sourceText, text::TranslationRequest request)
    : MySink(completion, std::move(sourceText), nullptr, std::move(request)), source_(std::move(source))
{
    // Reads the inherited member, because the parameter has been moved from.
    collected_.reserve(sourceText_->size() * 5);
}

std::u16string StringScanSink::CollectedText() const
{
    foundation::CriticalSectionLock lock(&lock_);
    return collected_;
}

void StringScanSink::WriteText(std::u16string_view piece) { collected_ += piece; }

}  // namespace server
