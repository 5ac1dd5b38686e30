// The process-wide database connection with its retry interval, the cache of prepared procedure calls, and
// one call of a stored procedure with bound parameters.
//
// Lock order: the database lock before the connection lock and before a statement lock. GetDBConnection may
// be entered with or without the database lock.
#pragma once

#include "foundation/OdbcHandles.h"
#include "foundation/Synchronisation.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace server {

// Held around every use of a prepared statement and of the caches that depend on the database.
foundation::CriticalSection& DatabaseLock();

// Makes a connect attempt when one is due and returns the connection in every case; the caller tests its
// connected flag. An attempt is due when the connection is down and the retry interval (1 s, doubled after
// every failure in a row) has passed since the last failure; forced closes what is left of the connection
// before that attempt.
foundation::OdbcConnection& GetDBConnection(bool forced);

// The statement prepared for the call text on the connection and its lock; false when the connection is not
// up. A text that did not prepare gives a statement that fails when it is executed.
bool GetCachedStatement(foundation::OdbcConnection& connection, const std::string& sqlText, SQLHSTMT& statement,
                        foundation::CriticalSection*& statementLock);

// Disconnects, frees every prepared statement and then the connection and environment handles.
void CloseDBConnection();

// Failed connect attempts since start, for the status page.
std::int32_t GetDBConnectFailureCount();

// "ResetCaches" and the watchdog's engine reset: empties the statement cache and the caches installed with
// InstallDatabaseCacheReset, and reconnects at once.
void ResetDatabaseCaches();
// A cache that lives on database records (the SOAP accounts) and is emptied by ResetDatabaseCaches.
void InstallDatabaseCacheReset(std::function<void()> reset);

// One stored-procedure call through the cached statement of its text: the database lock and the statement
// lock are held for the object's lifetime. Bound values are the caller's and must outlive Execute.
class ProcedureCall {
public:
    explicit ProcedureCall(const std::string& callText);
    ~ProcedureCall();
    ProcedureCall(const ProcedureCall&) = delete;
    ProcedureCall& operator=(const ProcedureCall&) = delete;

    // The connection was up and the statement could be had; otherwise every other member does nothing.
    bool Ready() const { return statement_ != SQL_NULL_HSTMT; }

    // An input text, null-terminated, with the column size given or, when 0, its length + 1.
    void BindInputText(SQLUSMALLINT number, SQLSMALLINT sqlType, const std::string& value, SQLULEN columnSize = 0);
    // A text written by the procedure into the caller's buffer (null-terminated, cut to the buffer).
    void BindOutputText(SQLUSMALLINT number, SQLSMALLINT sqlType, char* buffer, SQLLEN bufferSize,
                        SQLULEN columnSize);
    void BindUnsigned(SQLUSMALLINT number, SQLUINTEGER& value, SQLSMALLINT direction = SQL_PARAM_INPUT);
    void BindSigned(SQLUSMALLINT number, SQLINTEGER& value, SQLSMALLINT direction = SQL_PARAM_INPUT);
    void BindTinyInt(SQLUSMALLINT number, SQLSCHAR& value, SQLSMALLINT direction = SQL_PARAM_INPUT);

    // Executes; anything but SQL_SUCCESS is a failure: the diagnostics are dropped and the connection is
    // closed, so the next call reconnects once the retry interval allows.
    bool Execute();
    // Moves on to the next result until there is none, so that the output parameters are complete.
    void MoveThroughResults();
    // Handles a failure after the execution (a column that cannot be bound) like a failed execution.
    void Fail();

    SQLHSTMT Statement() const { return statement_; }

private:
    void Bind(SQLUSMALLINT number, SQLSMALLINT direction, SQLSMALLINT valueType, SQLSMALLINT sqlType,
              SQLULEN columnSize, SQLPOINTER value, SQLLEN bufferSize, SQLLEN indicator);

    foundation::CriticalSectionLock databaseLock_;
    foundation::CriticalSection* statementLock_ = nullptr;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    bool executed_ = false;
    bool failed_ = false;
    std::deque<SQLLEN> indicators_;  // one per bound parameter, at a stable address
};

// Back to the state at start: connection closed, retry state and failure count cleared, no cache resets
// (tests only).
void ResetDatabaseForTesting();

}  // namespace server
