// The base of the translation sinks: the engine's output arrives here piece by piece, then Done.
#pragma once

#include "foundation/Synchronisation.h"
#include "platform/ComPtr.h"
#include "platform/EngineInterfaces.h"
#include "text/SentenceSplitter.h"
#include "text/TranslationRequest.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The text a translation works on and its sentence items, shared by the creator and its sinks: an engine
// that calls back after the creator gave up still finds them.
using SharedText = std::shared_ptr<const std::u16string>;
using SharedItems = std::shared_ptr<const std::vector<text::SentenceItem>>;

// Reference-counted COM objects made with one reference held by their creator. Engine threads call
// WriteSentence and Done while the creator waits; every call takes the sink's lock, and no exception
// leaves a COM method.
class MySink : public platform::DispatchWithoutTypeInfo<platform::ITranslationSink> {
public:
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // Writes one piece of the engine's output for the next item; surplus pieces are ignored. A thrown
    // HRESULT is answered as it is, any other failure as STG_E_READFAULT; so is every piece after Done.
    platform::HRESULT WriteSentence(platform::BSTR piece) override;
    // Writes the pending empty items and the end, then signals the completion event (E_INVALIDARG without
    // one). A second Done writes nothing more and signals nothing.
    platform::HRESULT Done(std::int32_t terminatedNormally) override;

    // Read by the creator once Done was signalled.
    bool EngineError() const;
    std::size_t ItemsDone() const;

protected:
    // completion may be null; items may be null (the pieces then go to WriteText).
    MySink(const foundation::Event* completion, SharedText sourceText, SharedItems items,
           text::TranslationRequest request);
    virtual ~MySink() = default;

    virtual void Finish() {}
    virtual void WriteText(std::u16string_view /*piece*/) {}
    virtual void WriteItem(const text::SentenceItem& /*item*/, std::u16string_view /*piece*/) {}
    // Whether the item is written with an empty piece before any engine output reaches it: items of
    // length 0 here.
    virtual bool GetsEmptyPiece(std::size_t index) const;

    // The source characters of a range, clipped to the text.
    std::u16string_view SourcePart(int start, int length) const;

    mutable foundation::CriticalSection lock_;  // held through every engine call and creator query
    SharedText sourceText_;
    SharedItems items_;
    std::size_t itemsDone_ = 0;
    text::TranslationRequest request_;

private:
    void FlushEmptyItems();

    std::atomic<std::uint32_t> references_{1};
    platform::WaitHandle completion_;
    bool engineError_ = false;
    bool done_ = false;
};

// Makes a sink of a derived class, handing the creator its one reference.
template <class Sink, class... Arguments>
platform::ComPtr<Sink> MakeSink(Arguments&&... arguments)
{
    return platform::ComPtr<Sink>::Attach(new Sink(std::forward<Arguments>(arguments)...));
}

}  // namespace server
