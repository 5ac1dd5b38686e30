// The in-memory source from which an engine reads the text to translate, chunk by chunk.
#pragma once

#include "foundation/Synchronisation.h"
#include "platform/ComPtr.h"
#include "platform/EngineInterfaces.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// A reference-counted COM object (the creator holds the first reference); engines read it on their own
// threads while a sink of the same translation may still append.
class MemoryTranslationSource final : public platform::DispatchWithoutTypeInfo<platform::ITranslationSource> {
public:
    static platform::ComPtr<MemoryTranslationSource> Create();

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    // The next chunk (S_OK); an empty text while more may come (S_OK); E_FAIL at the end of the text.
    platform::HRESULT ReadSentence(platform::BSTR* data) override;

    // Queues a chunk; an empty text marks the end.
    void Append(std::u16string_view text);
    // Makes the source look exhausted, so that the engine's next read reports the end of the text.
    void Exhaust();

    // Signalled by every Append, reset by every successful read.
    const platform::WaitHandle& ChunkEvent() const { return chunkEvent_; }

private:
    MemoryTranslationSource();
    ~MemoryTranslationSource() = default;

    std::atomic<std::uint32_t> references_{1};
    std::vector<std::u16string> chunks_;
    std::size_t readIndex_ = 0;
    bool ended_ = false;
    platform::WaitHandle chunkEvent_;
    foundation::CriticalSection lock_;
};

}  // namespace server
