// The run's stop path across threads: the stop control from another thread, before or after the loop starts.
#include "server/ServiceModule.h"

#include "platform/EventLog.h"
#include "platform/ServiceManager.h"
#include "tests/support/FakeServiceController.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace platform;

// Runs one module three times on a second thread and ends each run through Handler from the test's
// own thread. In the first and last rounds the stop is sent after a thread id is seen; in the
// middle round it is sent before Run is called, so Run has to honour a stop that is already
// pending. Each run must return within 20 seconds and leave the state at SERVICE_STOP_PENDING.
TEST(ServiceModuleRun, ListensUntilTheStopControlAndAlsoWhenTheStopCameFirst)
{
    testing_support::TemporaryRegistry registry;
    testing_support::ScopedFakeServiceController controller;
    std::vector<std::string> events;
    platform::EventSink previous = platform::SetEventSinkForTesting([&](std::string_view, std::string_view text) { events.emplace_back(text); });
    server::CServiceModule module;
    module.Init(server::IDS_SERVICENAME, LIBID_EngineTranslationServerLib);
    for (bool stopFirst : {false, true, false}) {
        if (stopFirst) {
            module.Handler(SERVICE_CONTROL_STOP);
        }
        auto run = std::async(std::launch::async, [&] { module.Run(); });
        if (!stopFirst) {
            while (module.MainThreadId() == 0) {
                std::this_thread::yield();
            }
            module.Handler(SERVICE_CONTROL_STOP);
        }
        ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready) << stopFirst;
        run.get();
        EXPECT_EQ(module.Status().dwCurrentState, SERVICE_STOP_PENDING);
    }
    platform::SetEventSinkForTesting(previous);
    // One start event is expected for each round, so Run reports its start even when the stop came
    // first.
    EXPECT_EQ(events, (std::vector<std::string>{"Service started", "Service started", "Service started"}));
}

}  // namespace
