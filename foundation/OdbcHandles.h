// Owners of the three ODBC handles (environment, connection, statement) and the readers of their diagnostics.
//
// Nothing here throws or locks: allocation and connect failures leave the flags false for the caller to test.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace foundation {

// A call counts as successful when it returns SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
inline bool OdbcSucceeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

class OdbcEnvironment {
public:
    OdbcEnvironment() = default;
    ~OdbcEnvironment() { Free(); }
    OdbcEnvironment(const OdbcEnvironment&) = delete;
    OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;

    // Allocates an ODBC 3 environment when none is allocated.
    void Allocate();
    void Free();

    SQLHENV handle = SQL_NULL_HENV;
    bool allocated = false;
};

class OdbcConnection {
public:
    // Allocates a connection handle on the environment when it is not null.
    explicit OdbcConnection(SQLHENV environment);
    ~OdbcConnection() { Free(); }
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    void Allocate(SQLHENV environment);
    // Disconnects, then connects with the string. There is no desktop window on this system: a null window is
    // passed on as it is, and with SQL_DRIVER_NOPROMPT the driver never asks for one. Returns the completed
    // connection string when the connect succeeded, else the empty string; on failure the driver's messages
    // are in OdbcErrorText().
    std::string Connect(const std::string& connectString, SQLHWND window, SQLUSMALLINT completion);
    void Disconnect();
    void Free();

    SQLHDBC handle = SQL_NULL_HDBC;
    bool allocated = false;
    bool connected = false;
};

class OdbcStatement {
public:
    // Allocates a statement on the connection; the handle stays null when that fails.
    explicit OdbcStatement(SQLHDBC connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    SQLHSTMT handle = SQL_NULL_HSTMT;
};

// The driver messages of the last failed connect, run together without a separator. Written only by a
// connect made under the database lock; a successful connect leaves it as it was.
std::string& OdbcErrorText();

// Empties OdbcErrorText() and appends the message of every diagnostic record of the connection.
void CollectConnectionDiagnostics(SQLHDBC connection);
// Reads and drops the statement's diagnostic records.
void DrainStatementDiagnostics(SQLHSTMT statement);

}  // namespace foundation
