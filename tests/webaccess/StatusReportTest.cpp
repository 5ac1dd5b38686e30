// The status reporter: texts waiting for a listener, their bound, clearing, and a listener that reports.
#include "webaccess/StatusReport.h"

#include "SessionFixtures.h"

#include <gtest/gtest.h>

namespace webaccess {
namespace {

using Report = std::pair<int, std::string>;

TEST(StatusReport, WaitingTextsAreShownWithTheLevelOfTheNextReport)
{
    ReportStatus(0, "first");
    ReportStatus(1, "second");
    ReportStatus(0, "third");
    EXPECT_EQ(PendingStatusMessages(), (std::vector<std::string>{"first", "second", "third"}));
    // Installing a listener shows nothing by itself. The waiting texts go out with the next
    // report, in their old order but at its level, so 0, 1 and 0 all become 2.
    testing::StatusRecorder recorder;
    EXPECT_TRUE(recorder.TakeReports().empty());
    ReportStatus(2, "fourth");
    EXPECT_EQ(recorder.TakeReports(), (std::vector<Report>{{2, "first"}, {2, "second"}, {2, "third"}, {2, "fourth"}}));
    EXPECT_TRUE(PendingStatusMessages().empty());
    ReportStatus(0, "fifth");
    EXPECT_EQ(recorder.TakeReports(), (std::vector<Report>{{0, "fifth"}}));
}

TEST(StatusReport, WaitingTextsKeepOnlyTheLatest)
{
    // Five more than the bound are reported, so the oldest five, 0 to 4, are dropped and "report
    // 5" becomes the first.
    for (std::size_t i = 0; i < kMaxPendingStatusMessages + 5; ++i) {
        ReportStatus(1, "report " + std::to_string(i));
    }
    std::vector<std::string> pending = PendingStatusMessages();
    ASSERT_EQ(pending.size(), kMaxPendingStatusMessages);
    EXPECT_EQ(pending.front(), "report 5");
    EXPECT_EQ(pending.back(), "report " + std::to_string(kMaxPendingStatusMessages + 4));
}

TEST(StatusReport, ClearingForgetsWaitingTextsOrClearsTheListener)
{
    ReportStatus(0, "old");
    // With no listener, clearing empties the waiting texts, including any that an earlier test
    // left behind. Once a listener is installed, the same call goes to its ClearStatus.
    ClearStatusMessages();
    EXPECT_TRUE(PendingStatusMessages().empty());
    testing::StatusRecorder recorder;
    ClearStatusMessages();
    EXPECT_EQ(recorder.Clears(), 1);
    ReportStatus(0, "new");
    EXPECT_EQ(recorder.TakeReports(), (std::vector<Report>{{0, "new"}}));
}

TEST(StatusReport, ListenerMayReportWhileItShowsAText)
{
    struct Echo : StatusListener {
        std::vector<Report> shown;
        void ClearStatus() override {}
        void ShowStatus(int level, const std::string& text) override
        {
            shown.emplace_back(level, text);
            if (text == "ping") {
                // Reports from inside ShowStatus, which would hang or fail if the reporter held a
                // plain mutex while calling the listener. The text "pong" is not answered, so the
                // exchange ends there.
                ReportStatus(level, "pong");
            }
        }
    };
    auto echo = std::make_shared<Echo>();
    std::shared_ptr<StatusListener> previous = SetStatusListener(echo);
    ReportStatus(1, "ping");
    EXPECT_EQ(echo->shown, (std::vector<Report>{{1, "ping"}, {1, "pong"}}));
    // SetStatusListener returns the listener it replaces, so this restores the earlier one and
    // checks that echo was still installed.
    EXPECT_EQ(SetStatusListener(previous), echo);
}

}  // namespace
}  // namespace webaccess
