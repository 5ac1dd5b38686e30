// Connection threads checking one SOAP account at once while the caches are reset: every request is counted
// once and every answer is the account's.
#include "DatabaseFixture.h"

#include "server/AccountAllowance.h"
#include "server/SoapAccounts.h"
#include "text/TranslationRequest.h"

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

namespace server::testing {
namespace {

using testing_support::TestDatabase;
using testing_support::TestDatabaseConnectString;

using SoapAccountsConcurrency = DatabaseFixture;

// Six threads check the same account 25 times each while another thread keeps resetting the
// database caches. Half of them ask for the allowed pair and must be accepted, the others for a
// refused pair. At the end the account's row is read over a separate connection, so a request lost
// or counted twice during a reset shows in the total.
TEST_F(SoapAccountsConcurrency, ChecksDuringResetsCountEveryRequestOnce)
{
    WM_REQUIRE_TEST_DATABASE();
    TestDatabase observer;
    ASSERT_TRUE(observer.Connected());
    UseDatabase(TestDatabaseConnectString());
    SetDword("AuthenticationRequired", 1);
    InstallSoapAccounts();
    // The process id keeps test processes running side by side on different rows: id 1234567 gives
    // account 60234567.
    const std::int32_t account = 60'000'000 + static_cast<std::int32_t>(::getpid() % 1'000'000);
    const std::string number = std::to_string(account);
    observer.Execute("DELETE FROM soap_accounts WHERE account_number = " + number);
    observer.Execute("INSERT INTO soap_accounts (account_number, allowed_pairs, requests_allowed) VALUES (" +
                     number + ", 'enfr', 100000)");

    constexpr int kThreads = 6;
    constexpr int kChecks = 25;
    std::atomic<int> wrong{0};
    std::atomic<bool> checking{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            text::TranslationRequest request;
            request.sourceLang = u"en";
            request.targetLang = t % 2 == 0 ? u"fr" : u"de";
            request.documentFormat = "text";
            request.accountId = account;
            for (int i = 0; i < kChecks; ++i) {
                std::u16string message;
                // en-de is not among the account's pairs: refused before the quota is asked.
                if (CheckAccountAllowance(request, false, 10, false, message) != (t % 2 == 0)) {
                    ++wrong;
                }
            }
        });
    }
    std::thread resetter([&] {
        while (checking) {
            ResetDatabaseCaches();
            std::this_thread::yield();
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The flag is cleared only after the checking threads have been joined, so the resets go on
    // during all of their checks.
    checking = false;
    resetter.join();
    EXPECT_EQ(wrong, 0);
    // Only the three threads with an even number reach the quota, so 3 * 25 = 75 requests are
    // expected.
    EXPECT_EQ(observer.Value("SELECT requests_used FROM soap_accounts WHERE account_number = " + number),
              std::to_string(kThreads / 2 * kChecks));
    // The cache and the installed hooks outlive the test, so they are cleared here for the tests
    // that follow.
    ClearSoapAccountCache();
    SetAccountRecords(nullptr);
    SetSoapAccountCheck(nullptr);
}

}  // namespace
}  // namespace server::testing
