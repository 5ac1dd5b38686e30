// ODBC handle owners: connects that cannot happen, the driver messages of a failed connect, diagnostics on
// invalid handles, and a connection freed by its destructor.
#include "foundation/OdbcHandles.h"

#include "platform/TickCount.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace foundation {
namespace {

using testing_support::TestDatabase;
using testing_support::TestDatabaseConnectString;

// With a null environment no connection handle is allocated, and Connect has to return its empty
// failure result before it touches the shared error text. The marker "before" would be lost if
// Connect cleared the text first.
TEST(OdbcHandles, ConnectWithoutEnvironmentDoesNothing)
{
    OdbcConnection connection(SQL_NULL_HENV);
    EXPECT_FALSE(connection.allocated);
    OdbcErrorText() = "before";
    EXPECT_EQ(connection.Connect("Driver={No Such Driver};", nullptr, SQL_DRIVER_NOPROMPT), "");
    EXPECT_FALSE(connection.connected);
    EXPECT_EQ(OdbcErrorText(), "before");
}

TEST(OdbcHandles, FailedConnectKeepsTheDriverMessages)
{
    // Declared ahead of the connection so that it is destroyed after it: ODBC wants connections
    // freed before their environment.
    OdbcEnvironment environment;
    environment.Allocate();
    ASSERT_TRUE(environment.allocated);
    OdbcConnection connection(environment.handle);
    ASSERT_TRUE(connection.allocated);
    // The error text outlives a single connection, so an old message is planted to prove that a
    // failed connect replaces it.
    OdbcErrorText() = "stale";
    EXPECT_EQ(connection.Connect("Driver={No Such Driver};", nullptr, SQL_DRIVER_NOPROMPT), "");
    EXPECT_FALSE(connection.connected);
    EXPECT_NE(OdbcErrorText(), "stale");
    // The driver name from the connect string appears in the text, which ties the message to this
    // attempt.
    EXPECT_NE(OdbcErrorText().find("No Such Driver"), std::string::npos) << OdbcErrorText();
}

TEST(OdbcHandles, DiagnosticsOfInvalidHandlesEndAtOnce)
{
    OdbcErrorText() = "old";
    // ODBC answers a diagnostics call on a null handle with SQL_INVALID_HANDLE, not SQL_NO_DATA. A
    // loop that waited only for the latter would never end. The old text is still cleared.
    CollectConnectionDiagnostics(SQL_NULL_HDBC);
    EXPECT_EQ(OdbcErrorText(), "");
    // Nothing is compared here; returning at all is the check.
    DrainStatementDiagnostics(SQL_NULL_HSTMT);
    OdbcStatement statement(SQL_NULL_HDBC);
    EXPECT_TRUE(statement.handle == SQL_NULL_HSTMT);
}

TEST(OdbcHandles, SuccessfulConnectLeavesEarlierMessages)
{
    WM_REQUIRE_TEST_DATABASE();
    OdbcEnvironment environment;
    environment.Allocate();
    OdbcConnection connection(environment.handle);
    // Fails on purpose to fill the error text, then the same object is used for a connect that
    // works.
    connection.Connect("Driver={No Such Driver};", nullptr, SQL_DRIVER_NOPROMPT);
    const std::string messages = OdbcErrorText();
    ASSERT_FALSE(messages.empty());
    std::string completed = connection.Connect(TestDatabaseConnectString(), nullptr, SQL_DRIVER_NOPROMPT);
    EXPECT_TRUE(connection.connected);
    EXPECT_FALSE(completed.empty());
    // Success does not clear the text, so callers must judge a connect by the connected flag or
    // the returned string, not by an empty error text.
    EXPECT_EQ(OdbcErrorText(), messages);
    // A second connect starts by disconnecting the first.
    connection.Connect(TestDatabaseConnectString(), nullptr, SQL_DRIVER_NOPROMPT);
    EXPECT_TRUE(connection.connected);
}

TEST(OdbcHandles, DestroyingAConnectedConnectionEndsItsSession)
{
    WM_REQUIRE_TEST_DATABASE();
    // A session of its own, so it can still ask the server after the tested connection is gone.
    TestDatabase observer;
    ASSERT_TRUE(observer.Connected());
    std::string pid;
    {
        // Leaving this block destroys the statement, then the connection, then the environment,
        // the reverse of their declaration. No explicit disconnect is made, so the destructor must
        // do it.
        OdbcEnvironment environment;
        environment.Allocate();
        auto connection = std::make_unique<OdbcConnection>(environment.handle);
        connection->Connect(TestDatabaseConnectString(), nullptr, SQL_DRIVER_NOPROMPT);
        ASSERT_TRUE(connection->connected);
        OdbcStatement statement(connection->handle);
        ASSERT_TRUE(statement.handle != SQL_NULL_HSTMT);
        // pg_backend_pid() gives the process number of this very session, which is what the pid
        // column of pg_stat_activity holds.
        ASSERT_TRUE(OdbcSucceeded(SQLExecDirect(statement.handle, (SQLCHAR*)"SELECT pg_backend_pid()", SQL_NTS)));
        ASSERT_TRUE(OdbcSucceeded(SQLFetch(statement.handle)));
        char buffer[32] = {};
        SQLLEN indicator = 0;
        SQLGetData(statement.handle, 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        pid = buffer;
        EXPECT_EQ(observer.Value("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid), "1");
        SQLFreeStmt(statement.handle, SQL_CLOSE);
    }
    // The server ends the session a moment after the disconnect.
    std::string sessions;
    // Up to 200 tries with 10 ms between them, about two seconds, before the check below fails.
    for (int i = 0; i < 200; ++i) {
        sessions = observer.Value("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid);
        if (sessions == "0") {
            break;
        }
        platform::SleepMilliseconds(10);
    }
    EXPECT_EQ(sessions, "0");
}

}  // namespace
}  // namespace foundation
