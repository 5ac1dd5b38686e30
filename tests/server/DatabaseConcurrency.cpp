// Connection threads finishing requests at once share the one database connection and its statements:
// every record arrives, and each client name gets one customer id.
#include "DatabaseFixture.h"

#include <set>
#include <thread>
#include <vector>

// The PostgreSQL driver keeps a small block of a statement whose execution failed past its freeing; that
// block is the driver's, not the server's, so the leak check of the sanitizer build leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:psqlodbcw.so\n"; }

namespace server::testing {
namespace {

using testing_support::TestDatabase;
using testing_support::TestDatabaseConnectString;
using testing_support::UniqueTestName;

using DatabaseConcurrency = DatabaseFixture;

TEST_F(DatabaseConcurrency, ConcurrentRequestsAreAllRecorded)
{
    WM_REQUIRE_TEST_DATABASE();
    TestDatabase observer;
    ASSERT_TRUE(observer.Connected());
    LoggingOn();
    UseDatabase(TestDatabaseConnectString());
    const std::string serverName = UniqueTestName("server");
    SetString("Server Name", serverName);
    const std::vector<std::string> names = {UniqueTestName("a"), UniqueTestName("b"), UniqueTestName("c")};

    // One handler for every connection: the body names the client.
    struct Handler : RouteHandlers {
        bool Handle(Route, HTTPConnectionThread& connection, const std::u16string& body, bool) override
        {
            connection.sourceLang = u"en";
            connection.targetLang = u"de";
            connection.documentFormat = "text";
            connection.sourceText = u"Guten Tag";
            connection.lengthToTranslate = 9;
            connection.LogRequest(TestClient(body), true, u"");
            connection.SendUtf8Reply(u"ok", false);
            return true;
        }
    };
    InstallRouteHandlers(std::make_shared<Handler>());

    constexpr int kThreads = 6;
    constexpr int kRequests = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &names] {
            for (int i = 0; i < kRequests; ++i) {
                Exchange("POST /GetEngineFeatures HTTP/1.0\r\n\r\n" + names[(t + i) % names.size()]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(observer.Value("SELECT count(*) FROM request_log WHERE server_name = '" + serverName + "'"),
              std::to_string(kThreads * kRequests));
    EXPECT_EQ(observer.Value("SELECT count(DISTINCT customer_id) FROM request_log WHERE server_name = '" +
                             serverName + "' AND customer_id > 0"),
              std::to_string(names.size()));
    EXPECT_EQ(GetRequestTotals().requestCount, static_cast<std::uint32_t>(kThreads * kRequests));
    EXPECT_EQ(File("TranslationLog.txt"), "");
}

}  // namespace
}  // namespace server::testing
