// The option store, status recorders and the tick clock that the session tests set up for one test.
#pragma once

#include "platform/TickCount.h"
#include "foundation/RegistryPrefs.h"
#include "tests/support/TemporaryRegistry.h"
#include "webaccess/HGXOptions.h"
#include "webaccess/OptionPrefs.h"
#include "webaccess/StatusReport.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace webaccess::testing {

// A fresh registry and a fresh option store for one test; the store reads the registry on first use.
class ScopedOptionStore {
public:
    ScopedOptionStore()
    {
        foundation::ResetRegistryPrefsForTesting();
        ResetOptionsForTesting();
    }
    ~ScopedOptionStore() { ResetOptionsForTesting(); }
    ScopedOptionStore(const ScopedOptionStore&) = delete;
    ScopedOptionStore& operator=(const ScopedOptionStore&) = delete;

    // Where sessions without an address of their own go.
    void SetTranslationHost(const std::string& address) { WendlemarkPreference().SetString("TranslationHostURL", address); }
    // No remote host may be used: the installation is local.
    void SetOnlyLocalServer() { foundation::ConfigPrefs().SetBool("OnlySupportLocalServer", true); }
    const testing_support::TemporaryRegistry& Registry() const { return registry_; }

private:
    testing_support::TemporaryRegistry registry_;
};

// A status listener installed for one test, keeping what it was asked to show.
class StatusRecorder {
public:
    StatusRecorder() : listener_(std::make_shared<Listener>()) { previous_ = SetStatusListener(listener_); }
    ~StatusRecorder() { SetStatusListener(previous_); }
    StatusRecorder(const StatusRecorder&) = delete;
    StatusRecorder& operator=(const StatusRecorder&) = delete;

    std::vector<std::pair<int, std::string>> TakeReports()
    {
        std::lock_guard<std::mutex> lock(listener_->mutex);
        return std::exchange(listener_->reports, {});
    }
    int Clears()
    {
        std::lock_guard<std::mutex> lock(listener_->mutex);
        return listener_->clears;
    }

private:
    struct Listener : StatusListener {
        std::mutex mutex;
        std::vector<std::pair<int, std::string>> reports;
        int clears = 0;

        void ClearStatus() override
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++clears;
        }
        void ShowStatus(int level, const std::string& text) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            reports.emplace_back(level, text);
        }
    };
    std::shared_ptr<Listener> listener_;
    std::shared_ptr<StatusListener> previous_;
};

// A tick count stepped by hand.
class SteppedTickCount {
public:
    explicit SteppedTickCount(std::uint32_t start)
    {
        now_ = start;
        platform::SetTickCountForTesting([] { return now_.load(); });
    }
    ~SteppedTickCount() { platform::SetTickCountForTesting(nullptr); }
    SteppedTickCount(const SteppedTickCount&) = delete;
    SteppedTickCount& operator=(const SteppedTickCount&) = delete;

    void Advance(std::uint32_t milliseconds) { now_ += milliseconds; }

private:
    static inline std::atomic<std::uint32_t> now_{0};
};

}  // namespace webaccess::testing
