// Option sources, status recorders and the tick clock that the session tests install for one test.
#pragma once

#include "platform/TickCount.h"
#include "webaccess/SessionOptions.h"
#include "webaccess/StatusReport.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace webaccess::testing {

struct FixedSessionOptions : SessionOptions {
    bool local = false;
    std::string hostUrl;
    std::string userName;
    std::string password;

    bool IsLocalInstallation() const override { return local; }
    std::string GetTranslationHostURL() const override { return hostUrl; }
    std::string GetHostUserName() const override { return userName; }
    std::string GetHostUserPassword() const override { return password; }
};

class ScopedSessionOptions {
public:
    explicit ScopedSessionOptions(FixedSessionOptions options)
    {
        SetSessionOptions(std::make_shared<FixedSessionOptions>(std::move(options)));
    }
    ~ScopedSessionOptions() { SetSessionOptions(nullptr); }
    ScopedSessionOptions(const ScopedSessionOptions&) = delete;
    ScopedSessionOptions& operator=(const ScopedSessionOptions&) = delete;
};

class StatusRecorder {
public:
    StatusRecorder()
    {
        SetStatusReportHandler([this](int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            reports_.emplace_back(level, text);
        });
    }
    ~StatusRecorder() { SetStatusReportHandler({}); }
    StatusRecorder(const StatusRecorder&) = delete;
    StatusRecorder& operator=(const StatusRecorder&) = delete;

    std::vector<std::pair<int, std::string>> TakeReports()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(reports_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int, std::string>> reports_;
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
