// The ODBC handle owners and the diagnostic readers, over the driver manager's ODBC 3 calls.
#include "foundation/OdbcHandles.h"

#include <array>
#include <cstring>
#include <functional>

namespace foundation {
namespace {

// Owns ODBC environment, connection and statement handles and reads their diagnostic records. Each
// allocation leaves its outcome in a flag or a null handle, which the later calls and the
// destructors test. A connection is allocated on an environment and a statement on a connection,
// so the children have to be released before their parent. A failed connect gathers the driver's
// messages in one string shared by the whole process, while statement records are read only to be
// dropped.
constexpr SQLSMALLINT kMessageCharacters = 512;
constexpr SQLSMALLINT kConnectOutCharacters = 512;

// Reads records 1, 2, ... until the first call that does not succeed, handing each message to the sink.
void ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const std::function<void(const char*)>& sink)
{
    for (SQLSMALLINT record = 1;; ++record) {
        std::array<SQLCHAR, 6> state{};
        SQLINTEGER nativeError = 0;
        std::array<SQLCHAR, kMessageCharacters> message{};
        SQLSMALLINT length = 0;
        // Records are numbered from 1, and the call stops succeeding past the last one, which ends
        // the loop. A message too long for the buffer returns SQL_SUCCESS_WITH_INFO and is still
        // delivered.
        if (!OdbcSucceeded(SQLGetDiagRec(handleType, handle, record, state.data(), &nativeError, message.data(),
                                         kMessageCharacters, &length))) {
            return;
        }
        message.back() = '\0';  // a truncated message is cut at 511 characters
        // The pointer is good only during this call, because the buffer belongs to the current
        // round; a sink has to copy what it keeps.
        sink(reinterpret_cast<const char*>(message.data()));
    }
}

}  // namespace

void OdbcEnvironment::Allocate()
{
    // Allocating again would overwrite the handle and lose the first environment.
    if (allocated) {
        return;
    }
    // The standard allocation also selects ODBC 3 behaviour for the environment.
    allocated = OdbcSucceeded(SQLAllocHandleStd(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle));
    if (!allocated) {
        handle = SQL_NULL_HENV;
    }
}

void OdbcEnvironment::Free()
{
    if (allocated) {
        SQLFreeHandle(SQL_HANDLE_ENV, handle);
        // Resetting both members makes a second Free, such as the destructor's, do nothing and
        // lets Allocate start afresh.
        handle = SQL_NULL_HENV;
        allocated = false;
    }
}

OdbcConnection::OdbcConnection(SQLHENV environment) { Allocate(environment); }

void OdbcConnection::Allocate(SQLHENV environment)
{
    // Without an environment the connection stays unallocated, and Connect then returns the empty
    // string without calling the driver.
    if (environment == SQL_NULL_HENV) {
        return;
    }
    allocated = OdbcSucceeded(SQLAllocHandleStd(SQL_HANDLE_DBC, environment, &handle));
    if (!allocated) {
        handle = SQL_NULL_HDBC;
    }
}

std::string OdbcConnection::Connect(const std::string& connectString, SQLHWND window, SQLUSMALLINT completion)
{
    if (!allocated) {
        return {};
    }
    // A connection handle carries one connection at a time, so an open one has to end before the
    // handle is used again.
    Disconnect();
    std::array<SQLCHAR, kConnectOutCharacters> completed{};
    SQLSMALLINT completedLength = 0;
    SQLRETURN result = SQLDriverConnect(handle, window,
                                        reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectString.c_str())),
                                        SQL_NTS, completed.data(), kConnectOutCharacters, &completedLength,
                                        completion);
    connected = OdbcSucceeded(result);
    if (!connected) {
        // The records have to be read before another ODBC call on this handle, which would discard
        // them.
        CollectConnectionDiagnostics(handle);
        return {};
    }
    completed.back() = '\0';
    return reinterpret_cast<const char*>(completed.data());
}

void OdbcConnection::Disconnect()
{
    if (connected) {
        SQLDisconnect(handle);
        connected = false;
    }
}

void OdbcConnection::Free()
{
    // ODBC refuses to free a connection handle that is still connected, so the order matters.
    Disconnect();
    if (allocated) {
        SQLFreeHandle(SQL_HANDLE_DBC, handle);
        handle = SQL_NULL_HDBC;
        allocated = false;
    }
}

OdbcStatement::OdbcStatement(SQLHDBC connection)
{
    if (!OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle))) {
        // The null handle is the only sign of failure, and the destructor relies on it to free
        // nothing.
        handle = SQL_NULL_HSTMT;
    }
}

OdbcStatement::~OdbcStatement()
{
    if (handle != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
}

std::string& OdbcErrorText()
{
    static std::string text;
    return text;
}

void CollectConnectionDiagnostics(SQLHDBC connection)
{
    std::string& text = OdbcErrorText();
    // Clearing first keeps messages of an earlier failure out of the text; without any record it
    // ends up empty.
    text.clear();
    ReadDiagnostics(SQL_HANDLE_DBC, connection, [&text](const char* message) { text += message; });
}

void DrainStatementDiagnostics(SQLHSTMT statement)
{
    ReadDiagnostics(SQL_HANDLE_STMT, statement, [](const char*) {});
}

}  // namespace foundation
