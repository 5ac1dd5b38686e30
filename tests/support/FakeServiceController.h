// Test helper: a service controller that answers scripted states and records the units it was asked to run.
#pragma once

#include "platform/ServiceManager.h"
#include "platform/SystemErrors.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

class FakeServiceController : public platform::ServiceController {
public:
    // Each query answers the next of these states (the last one stays); empty: stopped.
    std::deque<platform::SERVICE_STATUS> states;
    int startError = platform::ERROR_SUCCESS;
    std::vector<std::string> calls;  // "start <unit>", "stop <unit>"
    int queries = 0;

    int Start(const std::string& unit) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls.push_back("start " + unit);
        return startError;
    }
    int Stop(const std::string& unit) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls.push_back("stop " + unit);
        return platform::ERROR_SUCCESS;
    }
    int Query(const std::string&, platform::SERVICE_STATUS& status) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++queries;
        status = platform::SERVICE_STATUS{};
        status.dwCurrentState = platform::SERVICE_STOPPED;
        if (!states.empty()) {
            status = states.front();
            if (states.size() > 1) {
                states.pop_front();
            }
        }
        return platform::ERROR_SUCCESS;
    }

    static platform::SERVICE_STATUS State(std::uint32_t state, std::uint32_t checkPoint = 0, std::uint32_t waitHint = 0)
    {
        platform::SERVICE_STATUS status;
        status.dwServiceType = platform::SERVICE_WIN32_OWN_PROCESS;
        status.dwCurrentState = state;
        status.dwCheckPoint = checkPoint;
        status.dwWaitHint = waitHint;
        return status;
    }

private:
    std::mutex mutex_;
};

// Puts a fake controller in place for its lifetime, so that no test ever reaches systemd.
class ScopedFakeServiceController {
public:
    ScopedFakeServiceController()
        : fake_(std::make_shared<FakeServiceController>()), previous_(platform::SetServiceController(fake_))
    {
    }
    ~ScopedFakeServiceController() { platform::SetServiceController(previous_); }
    ScopedFakeServiceController(const ScopedFakeServiceController&) = delete;
    ScopedFakeServiceController& operator=(const ScopedFakeServiceController&) = delete;

    FakeServiceController& operator*() const { return *fake_; }
    FakeServiceController* operator->() const { return fake_.get(); }

private:
    std::shared_ptr<FakeServiceController> fake_;
    std::shared_ptr<platform::ServiceController> previous_;
};

}  // namespace testing_support
