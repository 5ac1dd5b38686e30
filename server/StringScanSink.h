// The sink of a sentence-scanning engine: collects its output as one text.
#pragma once

#include "server/MemoryTranslationSource.h"
#include "server/MySink.h"

namespace server {

class StringScanSink final : public MySink {
public:
    StringScanSink(const foundation::Event* completion, platform::ComPtr<MemoryTranslationSource> source,
                   SharedText sourceText, text::TranslationRequest request);

    std::u16string CollectedText() const;

protected:
    void WriteText(std::u16string_view piece) override;

private:
    std::u16string collected_;
    platform::ComPtr<MemoryTranslationSource> source_;  // the scanning engine's input; kept, not used
};

}  // namespace server
