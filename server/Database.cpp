// The database connection (opening, retrying, closing), the prepared-statement cache and procedure calls.
#include "server/Database.h"

#include "server/LogLines.h"
#include "server/ServerSettings.h"
#include "server/TextLogs.h"
#include "platform/TickCount.h"

#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace server {
namespace {

using foundation::CriticalSection;
using foundation::CriticalSectionLock;
using foundation::OdbcConnection;
using foundation::OdbcEnvironment;
using foundation::OdbcStatement;

constexpr std::uint32_t kFirstRetryInterval = 1000;

struct PreparedStatement {
    explicit PreparedStatement(SQLHDBC connection) : statement(connection) {}
    OdbcStatement statement;
    CriticalSection lock;  // held while its parameters are bound and it is executed
};

// Everything about the one connection of the process. Members are destroyed in reverse order at exit:
// the statements before the connection, the connection before the environment.
struct DatabaseState {
    CriticalSection databaseLock;
    CriticalSection connectionLock;
    std::unique_ptr<OdbcEnvironment> environment;
    std::unique_ptr<OdbcConnection> connection;
    std::map<std::string, std::unique_ptr<PreparedStatement>> statements;  // under the database lock
    std::uint32_t retryInterval = kFirstRetryInterval;  // the wait after the last failure
    std::uint32_t nextRetryInterval = kFirstRetryInterval;  // the wait after the next one
    std::uint32_t lastFailureTick = 0;
    std::int32_t connectFailures = 0;
    std::vector<std::function<void()>> cacheResets;  // under the connection lock

    ~DatabaseState() { CloseHandles(); }

    // Statements go before the disconnect: the driver manager frees a connection's statements itself when
    // it disconnects, and the cache must not free them a second time.
    void CloseHandles()
    {
        statements.clear();
        if (connection) {
            connection->Free();
        }
        if (environment) {
            environment->Free();
        }
    }
};

DatabaseState& State()
{
    static DatabaseState state;
    return state;
}

void AppendDatabaseLine(const std::string& line)
{
    try {
        AppendToErrorLog(line);
    } catch (...) {
        // A log line that cannot be written never stops the database work.
    }
}

}  // namespace

CriticalSection& DatabaseLock() { return State().databaseLock; }

OdbcConnection& GetDBConnection(bool forced)
{
    DatabaseState& state = State();
    // Closing frees statements that other threads use only under the database lock, so it is taken here too
    // (it is re-entrant, and it comes before the connection lock in the lock order).
    CriticalSectionLock databaseLock(&state.databaseLock);
    CriticalSectionLock connectionLock(&state.connectionLock);
    if (!state.connection) {
        state.environment = std::make_unique<OdbcEnvironment>();
        state.environment->Allocate();
        state.connection = std::make_unique<OdbcConnection>(state.environment->handle);
    }
    OdbcConnection& connection = *state.connection;
    if (!IsDBEnabled()) {
        return connection;
    }
    // Up, or the last failure is too recent: no attempt (also when forced; a reset closes the connection
    // and clears the failure tick before it forces the attempt).
    if (connection.connected || platform::GetTickCount() - state.lastFailureTick <= state.retryInterval) {
        return connection;
    }
    if (forced) {
        state.CloseHandles();
    }
    state.environment->Allocate();
    const std::string connectString = GetDBConnectString(true);
    if (connectString.empty()) {
        return connection;
    }
    if (!connection.allocated) {
        connection.Allocate(state.environment->handle);
        if (!connection.allocated) {
            AppendDatabaseLine(FormatDatabaseAllocFailedLine());
        }
    }
    bool connected = false;
    try {
        connection.Connect(connectString, nullptr, SQL_DRIVER_NOPROMPT);
        connected = connection.connected;
    } catch (...) {
        connected = false;
    }
    if (connected) {
        AppendDatabaseLine(FormatDatabaseConnectedLine(connectString));
        state.retryInterval = state.nextRetryInterval = kFirstRetryInterval;
        state.lastFailureTick = 0;
    } else {
        state.CloseHandles();
        AppendDatabaseLine(FormatDatabaseConnectFailedLine(foundation::OdbcErrorText(), connectString));
        state.lastFailureTick = platform::GetTickCount();
        ++state.connectFailures;
        // The waits after failures in a row are 1 s, 2 s, 4 s ...; doubling stops before it wraps to a small
        // interval (or to 0, which would retry on every call).
        state.retryInterval = state.nextRetryInterval;
        if (state.nextRetryInterval <= std::numeric_limits<std::uint32_t>::max() / 2) {
            state.nextRetryInterval *= 2;
        }
    }
    return connection;
}

bool GetCachedStatement(OdbcConnection& connection, const std::string& sqlText, SQLHSTMT& statement,
                        CriticalSection*& statementLock)
{
    if (!connection.connected) {
        return false;
    }
    DatabaseState& state = State();
    CriticalSectionLock databaseLock(&state.databaseLock);
    auto found = state.statements.find(sqlText);
    if (found == state.statements.end()) {
        auto prepared = std::make_unique<PreparedStatement>(connection.handle);
        if (prepared->statement.handle != SQL_NULL_HSTMT) {
            SQLPrepare(prepared->statement.handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sqlText.c_str())),
                       SQL_NTS);
        }
        found = state.statements.emplace(sqlText, std::move(prepared)).first;
    }
    statement = found->second->statement.handle;
    statementLock = &found->second->lock;
    return statement != SQL_NULL_HSTMT;
}

void CloseDBConnection()
{
    DatabaseState& state = State();
    CriticalSectionLock databaseLock(&state.databaseLock);
    CriticalSectionLock connectionLock(&state.connectionLock);
    state.CloseHandles();
}

std::int32_t GetDBConnectFailureCount()
{
    DatabaseState& state = State();
    CriticalSectionLock connectionLock(&state.connectionLock);
    return state.connectFailures;
}

void InstallDatabaseCacheReset(std::function<void()> reset)
{
    DatabaseState& state = State();
    CriticalSectionLock connectionLock(&state.connectionLock);
    state.cacheResets.push_back(std::move(reset));
}

void ResetDatabaseCaches()
{
    DatabaseState& state = State();
    CriticalSectionLock databaseLock(&state.databaseLock);
    GetDBConnection(false);
    {
        CriticalSectionLock connectionLock(&state.connectionLock);
        state.lastFailureTick = 0;
        for (const auto& reset : state.cacheResets) {
            reset();
        }
        state.CloseHandles();
    }
    GetDBConnection(true);
}

void ResetDatabaseForTesting()
{
    DatabaseState& state = State();
    CriticalSectionLock databaseLock(&state.databaseLock);
    CriticalSectionLock connectionLock(&state.connectionLock);
    state.CloseHandles();
    state.retryInterval = state.nextRetryInterval = kFirstRetryInterval;
    state.lastFailureTick = 0;
    state.connectFailures = 0;
    state.cacheResets.clear();
    foundation::OdbcErrorText().clear();
}

ProcedureCall::ProcedureCall(const std::string& callText) : databaseLock_(&DatabaseLock())
{
    OdbcConnection& connection = GetDBConnection(false);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (GetCachedStatement(connection, callText, statement, statementLock_)) {
        statementLock_->lock();
        statement_ = statement;
    }
}

ProcedureCall::~ProcedureCall()
{
    if (statement_ == SQL_NULL_HSTMT) {
        return;
    }
    // The procedure's result set is closed and the caller's buffers unbound, so the next call starts clean.
    SQLFreeStmt(statement_, SQL_CLOSE);
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    statementLock_->unlock();
}

void ProcedureCall::Bind(SQLUSMALLINT number, SQLSMALLINT direction, SQLSMALLINT valueType, SQLSMALLINT sqlType,
                         SQLULEN columnSize, SQLPOINTER value, SQLLEN bufferSize, SQLLEN indicator)
{
    if (statement_ == SQL_NULL_HSTMT) {
        return;
    }
    SQLLEN& stored = indicators_.emplace_back(indicator);
    SQLBindParameter(statement_, number, direction, valueType, sqlType, columnSize, 0, value, bufferSize, &stored);
}

void ProcedureCall::BindInputText(SQLUSMALLINT number, SQLSMALLINT sqlType, const std::string& value,
                                  SQLULEN columnSize)
{
    Bind(number, SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, columnSize != 0 ? columnSize : value.size() + 1,
         const_cast<char*>(value.c_str()), 0, SQL_NTS);
}

void ProcedureCall::BindOutputText(SQLUSMALLINT number, SQLSMALLINT sqlType, char* buffer, SQLLEN bufferSize,
                                   SQLULEN columnSize)
{
    Bind(number, SQL_PARAM_OUTPUT, SQL_C_CHAR, sqlType, columnSize, buffer, bufferSize, 0);
}

void ProcedureCall::BindUnsigned(SQLUSMALLINT number, SQLUINTEGER& value, SQLSMALLINT direction)
{
    Bind(number, direction, SQL_C_ULONG, SQL_INTEGER, 0, &value, sizeof value, 0);
}

void ProcedureCall::BindSigned(SQLUSMALLINT number, SQLINTEGER& value, SQLSMALLINT direction)
{
    Bind(number, direction, SQL_C_SLONG, SQL_INTEGER, 0, &value, sizeof value, 0);
}

void ProcedureCall::BindTinyInt(SQLUSMALLINT number, SQLSCHAR& value, SQLSMALLINT direction)
{
    Bind(number, direction, SQL_C_TINYINT, SQL_TINYINT, 0, &value, sizeof value, 0);
}

bool ProcedureCall::Execute()
{
    if (statement_ == SQL_NULL_HSTMT) {
        return false;
    }
    if (SQLExecute(statement_) != SQL_SUCCESS) {
        foundation::DrainStatementDiagnostics(statement_);
        Fail();
        return false;
    }
    return true;
}

void ProcedureCall::MoveThroughResults()
{
    if (statement_ == SQL_NULL_HSTMT) {
        return;
    }
    while (foundation::OdbcSucceeded(SQLMoreResults(statement_))) {
    }
}

void ProcedureCall::Fail()
{
    if (statement_ == SQL_NULL_HSTMT) {
        return;
    }
    // The statement and its lock are freed with the connection: leave the lock first. Every user of a
    // statement holds the database lock, which this call still holds, so nobody waits on it.
    statementLock_->unlock();
    statement_ = SQL_NULL_HSTMT;
    statementLock_ = nullptr;
    CloseDBConnection();
}

}  // namespace server
