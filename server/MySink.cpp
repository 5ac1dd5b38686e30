// Taking engine output piece by piece, item by item, and ending the answer on Done.
#include "server/MySink.h"

#include "text/ElementReading.h"

#include <algorithm>

namespace server {

using platform::HRESULT;

// Engine output is matched to sentence items by position: itemsDone_ is the index of the next
// item, and WriteSentence moves it on after each piece it hands to the derived class. Items due an
// empty piece are filled in just before the next engine piece, or in Done when they come last.
// Done closes the sink, lets the derived class finish and only then sets the completion event, so
// the woken creator reads final values. Item progress and flags are shared under lock_, while the
// reference count is atomic.
MySink::MySink(const foundation::Event* completion, SharedText sourceText, SharedItems items,
               text::TranslationRequest request)
    : sourceText_(sourceText ? std::move(sourceText) : std::make_shared<const std::u16string>()),
      items_(std::move(items)),
      request_(std::move(request)),
      completion_(completion != nullptr ? completion->GetHandle() : nullptr)
{
}

HRESULT MySink::QueryInterface(const platform::IID& iid, void** object)
{
    if (object == nullptr) {
        return platform::E_POINTER;
    }
    if (iid == platform::IID_IUnknown || iid == platform::IID_IDispatch || iid == platform::IID_ITranslationSink) {
        *object = static_cast<platform::ITranslationSink*>(this);
        AddRef();
        return platform::S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
}

std::uint32_t MySink::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint32_t MySink::Release()
{
    // fetch_sub returns the count before the decrement, so exactly one caller sees 0 left and
    // deletes. The count is kept in a local because no member may be touched after that.
    std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool MySink::EngineError() const
{
    foundation::CriticalSectionLock lock(&lock_);
    return engineError_;
}

std::size_t MySink::ItemsDone() const
{
    foundation::CriticalSectionLock lock(&lock_);
    return itemsDone_;
}

bool MySink::GetsEmptyPiece(std::size_t index) const { return (*items_)[index].length == 0; }

std::u16string_view MySink::SourcePart(int start, int length) const
{
    const std::u16string_view text = *sourceText_;
    if (start < 0 || length <= 0 || static_cast<std::size_t>(start) >= text.size()) {
        return {};
    }
    // substr cuts the count at the end of the text: with 10 characters, start 8 and length 5 give
    // the last 2. The view points into sourceText_ and copies nothing.
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

void MySink::FlushEmptyItems()
{
    // Stops at the first item that waits for engine output: lengths 0, 0, 5 from index 0 write two
    // empty pieces and leave itemsDone_ at 2.
    while (items_ && itemsDone_ < items_->size() && GetsEmptyPiece(itemsDone_)) {
        WriteItem((*items_)[itemsDone_], u"");
        ++itemsDone_;
    }
}

HRESULT MySink::WriteSentence(platform::BSTR piece)
{
    try {
        foundation::CriticalSectionLock lock(&lock_);
        if (done_) {
            return platform::STG_E_READFAULT;  // the answer is closed: nothing may follow its end
        }
        // This must run before itemsDone_ is used below, or the piece would land on an empty item.
        FlushEmptyItems();
        const std::u16string text = platform::BstrToText(piece);
        if (items_ && itemsDone_ >= items_->size()) {
            return platform::S_OK;
        }
        // The flag stays set for the life of the sink, and the piece is still written.
        if (!text::GetElementTextW(text, u"Errors").empty()) {
            engineError_ = true;
        }
        if (items_) {
            WriteItem((*items_)[itemsDone_], text);
        } else {
            WriteText(text);
        }
        ++itemsDone_;
        return platform::S_OK;
    } catch (HRESULT result) {
        return result;
    } catch (...) {
        return platform::STG_E_READFAULT;
    }
}

HRESULT MySink::Done(std::int32_t /*terminatedNormally*/)
{
    try {
        foundation::CriticalSectionLock lock(&lock_);
        if (done_) {
            return platform::S_OK;
        }
        done_ = true;
        try {
            FlushEmptyItems();
        } catch (...) {
            // The end is still written and the creator still woken.
        }
        try {
            Finish();
        } catch (...) {
        }
    } catch (...) {
        // Only the lock could fail here; the creator must be woken all the same.
    }
    if (!completion_) {
        return platform::E_INVALIDARG;
    }
    platform::SetEvent(completion_);
    return platform::S_OK;
}

}  // namespace server
