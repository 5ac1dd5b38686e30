// The sink of the second engine of a two-hop translation: the answer with intermediate translations.
#pragma once

#include "server/FirstHopResults.h"
#include "server/SocketTranslationSink.h"

namespace server {

class CompositeSocketTranslationSink final : public SocketTranslationSink {
public:
    CompositeSocketTranslationSink(Socket clientSocket, Socket keepAliveSocket, const foundation::Event* completion,
                                   platform::ComPtr<MemoryTranslationSource> abortSource, SharedText sourceText,
                                   SharedItems items, text::TranslationRequest request, std::u16string sourceLanguage,
                                   SharedFirstHop firstHop);

protected:
    // Composes the correspondence source -> intermediate -> target and appends the intermediate translation.
    std::u16string TransformChunk(std::u16string_view piece) override;
    // Also the items whose first-hop translation was empty: the second engine never sees them.
    bool GetsEmptyPiece(std::size_t index) const override;

private:
    SharedFirstHop firstHop_;
};

// The first hop's record with each source range relinked to the second hop's target ranges, and the
// second hop's words and target ranges.
text::Correspondence ComposeCorrespondence(text::Correspondence firstHop, const text::Correspondence& secondHop);

}  // namespace server
