// The sink of the first engine of a two-hop translation: keeps its output and feeds the second engine.
#pragma once

#include "server/FirstHopResults.h"
#include "server/MemoryTranslationSource.h"
#include "server/MySink.h"

namespace server {

class PassThruSink final : public MySink {
public:
    PassThruSink(const foundation::Event* completion, SharedText sourceText, SharedItems items,
                 text::TranslationRequest request, SharedFirstHop firstHop);

    // The source the second engine reads: each item's non-empty translation, then the end marker.
    platform::ComPtr<MemoryTranslationSource> NextSource() const { return nextSource_; }

protected:
    void Finish() override;
    void WriteItem(const text::SentenceItem& item, std::u16string_view piece) override;

private:
    platform::ComPtr<MemoryTranslationSource> nextSource_;
    SharedFirstHop firstHop_;
};

}  // namespace server
