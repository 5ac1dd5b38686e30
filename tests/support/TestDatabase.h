// Test helper: the database that scripts/test starts, reached through WENDLEMARK_TEST_ODBC, and a second
// connection of the test's own to look at its tables.
#pragma once

#include "foundation/OdbcHandles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_support {

inline constexpr const char* kTestDatabaseVariable = "WENDLEMARK_TEST_ODBC";

// The connection string of the test database, or empty when there is none.
inline std::string TestDatabaseConnectString()
{
    const char* text = std::getenv(kTestDatabaseVariable);
    return text != nullptr ? text : "";
}

// Skips the test when no test database is there.
#define WM_REQUIRE_TEST_DATABASE()                                                                         \
    do {                                                                                                   \
        if (testing_support::TestDatabaseConnectString().empty()) {                                        \
            GTEST_SKIP() << "no test database: WENDLEMARK_TEST_ODBC is not set (scripts/test starts one)"; \
        }                                                                                                  \
    } while (false)

// A name no other test process uses at the same time, for rows that one test looks for.
inline std::string UniqueTestName(const std::string& stem)
{
    static int counter = 0;
    return stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// A connection of the test's own. Its texts are the tests' fixed SQL, never outside input.
class TestDatabase {
public:
    TestDatabase() : connection_((environment_.Allocate(), environment_.handle))
    {
        connection_.Connect(TestDatabaseConnectString(), nullptr, SQL_DRIVER_NOPROMPT);
    }
    bool Connected() const { return connection_.connected; }

    // Every row of the query's result, each column as text ("NULL" for a null).
    std::vector<std::vector<std::string>> Query(const std::string& sql)
    {
        std::vector<std::vector<std::string>> rows;
        foundation::OdbcStatement statement(connection_.handle);
        SQLRETURN result =
            SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        if (result == SQL_NO_DATA) {  // a change that touched no row
            return rows;
        }
        if (!foundation::OdbcSucceeded(result)) {
            ADD_FAILURE() << "query failed: " << sql;
            return rows;
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement.handle, &columns);
        while (foundation::OdbcSucceeded(SQLFetch(statement.handle))) {
            std::vector<std::string>& row = rows.emplace_back();
            for (SQLUSMALLINT column = 1; column <= columns; ++column) {
                std::array<char, 4096> buffer{};
                SQLLEN indicator = 0;
                SQLGetData(statement.handle, column, SQL_C_CHAR, buffer.data(), buffer.size(), &indicator);
                row.emplace_back(indicator == SQL_NULL_DATA ? "NULL" : buffer.data());
            }
        }
        return rows;
    }
    // The single value of a query.
    std::string Value(const std::string& sql)
    {
        auto rows = Query(sql);
        return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : "<" + std::to_string(rows.size()) + " rows>";
    }
    void Execute(const std::string& sql) { Query(sql); }

private:
    // Declared first: the environment is allocated before the connection is made on it.
    foundation::OdbcEnvironment environment_;
    foundation::OdbcConnection connection_;
};

}  // namespace testing_support
