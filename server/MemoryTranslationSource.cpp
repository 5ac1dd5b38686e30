// Queuing chunks and handing them out to the engine.
#include "server/MemoryTranslationSource.h"

namespace server {

using platform::HRESULT;

// Queues text chunks from one side and hands them to the engine through a COM interface on the
// other. Append adds chunks and marks the end with an empty one, ReadSentence takes them in order,
// and Exhaust discards what is unread. The lock guards the queue, the read index and the end mark.
// Attach takes over the new object's first reference without adding one.
platform::ComPtr<MemoryTranslationSource> MemoryTranslationSource::Create()
{
    return platform::ComPtr<MemoryTranslationSource>::Attach(new MemoryTranslationSource);
}

MemoryTranslationSource::MemoryTranslationSource() : chunkEvent_(platform::CreateEventHandle(false, false)) {}

HRESULT MemoryTranslationSource::QueryInterface(const platform::IID& iid, void** object)
{
    if (object == nullptr) {
        return platform::E_POINTER;
    }
    if (iid == platform::IID_IUnknown || iid == platform::IID_IDispatch || iid == platform::IID_ITranslationSource) {
        *object = static_cast<platform::ITranslationSource*>(this);
        AddRef();
        return platform::S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
}

std::uint32_t MemoryTranslationSource::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint32_t MemoryTranslationSource::Release()
{
    // Acquire-release ordering lets the deleting thread see what other threads wrote before their
    // release. The count is kept in a local because the object may be gone at the return.
    std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

void MemoryTranslationSource::Append(std::u16string_view text)
{
    {
        foundation::CriticalSectionLock lock(&lock_);
        if (text.empty()) {
            ended_ = true;
        } else {
            chunks_.emplace_back(text);
        }
    }
    // Signalled after the lock is released, so a woken reader does not run straight into it.
    platform::SetEvent(chunkEvent_);
}

void MemoryTranslationSource::Exhaust()
{
    foundation::CriticalSectionLock lock(&lock_);
    readIndex_ = chunks_.size();
    ended_ = true;
}

HRESULT MemoryTranslationSource::ReadSentence(platform::BSTR* data)
{
    // Success with an empty string means nothing is queued yet; E_FAIL means the end or a failure.
    // After Append of "a" and then of an empty text, the first read gives "a" and the second
    // E_FAIL.
    if (data == nullptr) {
        return platform::STG_E_INVALIDPOINTER;
    }
    try {
        foundation::CriticalSectionLock lock(&lock_);
        if (readIndex_ < chunks_.size()) {
            platform::BSTR chunk = platform::SysAllocString(chunks_[readIndex_]);
            if (chunk == nullptr) {
                return platform::E_FAIL;
            }
            *data = chunk;
            // Advanced only once the copy exists, so a failed allocation does not lose the chunk.
            ++readIndex_;
        } else if (!ended_) {
            platform::BSTR empty = platform::SysAllocString(u"");
            if (empty == nullptr) {
                return platform::E_FAIL;
            }
            *data = empty;
        } else {
            return platform::E_FAIL;
        }
        platform::ResetEvent(chunkEvent_);
        return platform::S_OK;
    } catch (...) {
        // C++ exceptions must not cross a COM call.
        return platform::E_FAIL;
    }
}

}  // namespace server
