// Status reports and owner windows from many threads: nothing lost or shown twice, the stack left empty.
#include "webaccess/ModalWindowOwner.h"
#include "webaccess/StatusReport.h"

#include "SessionFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace webaccess {
namespace {

TEST(StatusReportConcurrency, EveryReportIsShownOnceWhileTheListenerArrives)
{
    constexpr int kThreads = 6;
    constexpr int kReports = 10;  // kThreads * kReports stays below the bound of waiting texts
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kReports; ++i) {
                ReportStatus(0, std::to_string(t) + "/" + std::to_string(i));
            }
        });
    }
    // Installed while the threads report: early texts wait, later ones are shown at once.
    auto recorder = std::make_unique<testing::StatusRecorder>();
    for (std::thread& thread : threads) {
        thread.join();
    }
    ReportStatus(1, "last");
    std::set<std::string> seen;
    int shown = 0;
    for (const auto& [level, text] : recorder->TakeReports()) {
        seen.insert(text);
        ++shown;
    }
    EXPECT_EQ(shown, kThreads * kReports + 1);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kReports + 1));
}

TEST(StatusReportConcurrency, OwnersComeAndGoOnManyThreads)
{
    struct TestWindow : platform::Window {
        platform::WindowHandle Handle() const override { return 5; }
    } window;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&window] {
            for (int i = 0; i < 200; ++i) {
                ModalWindowOwner owner(&window);
                EXPECT_EQ(ModalWindowOwner::GetTopWindow(), 5u);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(ModalWindowOwner::GetTopWindow(), platform::kNoWindow);
}

}  // namespace
}  // namespace webaccess
