// Test doubles of the server's callback objects: a chunk queue as source and a recording sink.
#pragma once

#include "platform/EngineInterfaces.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// Reference counting for a test object made with new and held through ComPtr::Attach: an engine may
// release it on its own thread after the test has stopped looking.
template <class Interface>
class RefCounted : public platform::DispatchWithoutTypeInfo<Interface> {
public:
    // Virtual because Release deletes through this base, and the queue, lock and pieces of the
    // derived object must be destroyed with it.
    virtual ~RefCounted() = default;
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        std::uint32_t left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    // Shared QueryInterface body: the derived class passes its own interface id, and that id,
    // IUnknown and IDispatch all yield the same pointer with one reference added for the caller.
    // Any other id sets the pointer to null.
    platform::HRESULT Answer(const platform::IID& iid, const platform::IID& own, void** object)
    {
        if (object == nullptr) {
            return platform::E_POINTER;
        }
        if (iid == platform::IID_IUnknown || iid == platform::IID_IDispatch || iid == own) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return platform::S_OK;
        }
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }

private:
    // Starts at 1, the reference that ComPtr::Attach takes over without adding another.
    std::atomic<std::uint32_t> references_{1};
};

// Hands out queued chunks; empty S_OK answers while not ended, E_FAIL once ended and drained.
class QueueSource final : public RefCounted<platform::ITranslationSource> {
public:
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override
    {
        return Answer(iid, platform::IID_ITranslationSource, object);
    }
    // The queue is looked at before the end mark, so chunks appended before the end are still
    // delivered. After Append("a") and Append(""), the first read gives "a" and the second gives
    // E_FAIL with a null string. The caller frees each string it receives.
    platform::HRESULT ReadSentence(platform::BSTR* data) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++reads_;
        if (!chunks_.empty()) {
            *data = platform::SysAllocString(chunks_.front());
            chunks_.pop_front();
            return platform::S_OK;
        }
        if (!ended_) {
            // Counts the polls that found nothing yet, so a test can tell that the engine kept
            // asking.
            ++emptyAnswers_;
            *data = platform::SysAllocString(u"");
            return platform::S_OK;
        }
        *data = nullptr;
        return platform::E_FAIL;
    }
    void Append(const std::u16string& chunk)
    {
        std::lock_guard<std::mutex> guard(lock_);
        // An empty chunk serves as the end mark and is never queued, since an empty answer already
        // means that nothing is there yet.
        if (chunk.empty()) {
            ended_ = true;
        } else {
            chunks_.push_back(chunk);
        }
    }
    int EmptyAnswers()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return emptyAnswers_;
    }

private:
    std::mutex lock_;
    std::deque<std::u16string> chunks_;
    bool ended_ = false;
    int reads_ = 0;
    int emptyAnswers_ = 0;
};

// Records every piece; refuses pieces from a chosen index on; Done wakes WaitDone.
class RecordingSink final : public RefCounted<platform::ITranslationSink> {
public:
    // The default, -1 as std::size_t, is the largest possible index, so no piece is refused.
    explicit RecordingSink(std::size_t refuseFrom = static_cast<std::size_t>(-1)) : refuseFrom_(refuseFrom) {}

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override
    {
        return Answer(iid, platform::IID_ITranslationSink, object);
    }
    platform::HRESULT WriteSentence(platform::BSTR data) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Counted before the refusal check, so Writes() minus the number of pieces is the number
        // of refused writes.
        ++writes_;
        // The current size is the index the new piece would get. With refuseFrom 2, two pieces are
        // stored; the third and all later ones are refused because the size stays at 2.
        if (pieces_.size() >= refuseFrom_) {
            return platform::STG_E_READFAULT;
        }
        pieces_.push_back(platform::BstrToText(data));
        return platform::S_OK;
    }
    platform::HRESULT Done(std::int32_t) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A count rather than a flag, so a test can notice a second Done.
        ++dones_;
        changed_.notify_all();
        return platform::S_OK;
    }
    bool WaitDone(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> guard(lock_);
        // The condition is checked before waiting, so a Done that came earlier returns true at
        // once, and a spurious wake-up goes back to waiting. False means the limit passed.
        return changed_.wait_for(guard, limit, [this] { return dones_ > 0; });
    }
    // Returns a copy made under the lock, because an engine thread may still be adding pieces.
    std::vector<std::u16string> Pieces()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return pieces_;
    }
    int Writes()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return writes_;
    }
    int Dones()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return dones_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::u16string> pieces_;
    std::size_t refuseFrom_;
    int writes_ = 0;
    int dones_ = 0;
};

}  // namespace testing_support
