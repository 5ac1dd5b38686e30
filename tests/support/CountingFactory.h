// Test helper: an in-process class whose factory counts creations and whose objects count themselves.
#pragma once

#include "platform/ComObjects.h"
#include "tests/support/EngineRegistration.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

// Counts how often a class is created and how many of its objects still live, for tests that
// create objects through the platform's factory table. The factory's constructor registers the
// class and a callback; each creation runs that callback, which may wait, fail, or make an object
// and hand it out through QueryInterface. Every object holds a reference to the factory's alive
// counter, so the factory must outlive the objects it made.
class CountedObject final : public platform::DispatchWithoutTypeInfo<platform::IDispatch> {
public:
    explicit CountedObject(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override
    {
        if (iid == platform::IID_IUnknown || iid == platform::IID_IDispatch) {
            *object = static_cast<platform::IDispatch*>(this);
            // The pointer handed out carries its own reference, which the caller has to release.
            AddRef();
            return platform::S_OK;
        }
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        // The count is kept in a local because the member is gone after the delete. The atomic
        // decrement lets just one thread see zero.
        std::uint32_t left = --references_;
        if (left == 0) {
            --alive_;
            delete this;
        }
        return left;
    }

private:
    // Starts at 1, the reference held by whoever called new.
    std::atomic<std::uint32_t> references_{1};
    std::atomic<int>& alive_;
};

// Registers ProgID -> CLSID with an existing file as its server, and an in-process factory for the class.
class CountingFactory {
public:
    CountingFactory(const std::string& progId, const platform::CLSID& clsid, const std::string& existingFile)
        : clsid_(clsid)
    {
        RegisterClass(progId, clsid, existingFile);
        platform::RegisterInProcessFactory(clsid, [this](const platform::IID& iid, void** object) {
            // Counted before the failure check, so failed attempts are included.
            ++created;
            {
                // Creations may run on several threads, and a thread id is not atomic; LastThread
                // takes the same lock.
                std::lock_guard<std::mutex> guard(lock_);
                lastThread_ = std::this_thread::get_id();
            }
            // Sleeps outside the lock, so LastThread can answer while a creation is still waiting.
            if (delay.count() > 0) {
                std::this_thread::sleep_for(delay);
            }
            if (platform::Failed(failWith)) {
                return failWith.load();
            }
            auto* made = new CountedObject(alive);
            platform::HRESULT result = made->QueryInterface(iid, object);
            // Gives up the creator's reference. On success the count goes 1, 2, 1 and the caller
            // owns the object; on an unknown interface it goes 1, 0 and the object deletes itself,
            // taking alive back down.
            made->Release();
            return result;
        });
    }
    ~CountingFactory() { platform::UnregisterInProcessFactory(clsid_); }
    CountingFactory(const CountingFactory&) = delete;
    CountingFactory& operator=(const CountingFactory&) = delete;

    std::atomic<int> created{0};
    std::atomic<int> alive{0};
    std::atomic<platform::HRESULT> failWith{platform::S_OK};
    std::chrono::milliseconds delay{0};
    std::thread::id LastThread()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return lastThread_;
    }

private:
    std::mutex lock_;
    std::thread::id lastThread_;
    platform::CLSID clsid_;
};

}  // namespace testing_support
