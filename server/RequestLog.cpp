// The end-of-request bookkeeping: statistics, the database record through "LogRequest_sp" with the customer
// id from "AddCustomer_sp", or the line in "TranslationLog.txt".
#include "server/RequestLog.h"

#include "server/Database.h"
#include "server/HTTPConnectionThread.h"
#include "server/LogLines.h"
#include "server/RequestStatistics.h"
#include "server/ServerSettings.h"
#include "server/TextLogs.h"
#include "foundation/CodePageConversion.h"
#include "foundation/LanguageNames.h"
#include "platform/TickCount.h"

#include <map>

namespace server {
namespace {

// Under the database lock.
std::map<std::u16string, std::int32_t>& CustomerIds()
{
    // Allocated once and never freed, so a thread that still logs while the process exits does not
    // meet a destroyed map.
    static auto* ids = new std::map<std::u16string, std::int32_t>;
    return *ids;
}

}  // namespace

std::uint8_t GetDocumentFormatCode(std::string_view documentFormat)
{
    struct Code {
        std::string_view name;
        std::uint8_t code;
    };
    static constexpr Code kCodes[] = {{"text", 1}, {"html", 2}, {"rtf", 3},      {"doc", 4},
                                      {"pdf", 5},  {"xml", 5},  {"unknown", 98}};
    // Names are compared exactly, so "HTML" in capitals gets 99.
    for (const Code& entry : kCodes) {
        if (entry.name == documentFormat) {
            return entry.code;
        }
    }
    return 99;
}

void ResetCustomerIdsForTesting()
{
    foundation::CriticalSectionLock lock(&DatabaseLock());
    CustomerIds().clear();
}

std::int32_t HTTPConnectionThread::AddCustomer(const std::u16string& clientName)
{
    // LogRequestToDB already holds this lock when it calls here, so the lock must let the same
    // thread enter twice, as a Windows critical section does.
    foundation::CriticalSectionLock lock(&DatabaseLock());
    auto found = CustomerIds().find(clientName);
    if (found != CustomerIds().end()) {
        return found->second;
    }
    ProcedureCall call{std::string(kAddCustomerCall)};
    // Nothing is cached on this path, so the next request of the same client tries again.
    if (!call.Ready()) {
        return 0;
    }
    const std::string name = foundation::WideToAnsi(clientName);
    SQLUINTEGER id = 0;
    call.BindInputText(1, SQL_VARCHAR, name);
    call.BindUnsigned(2, id, SQL_PARAM_OUTPUT);
    if (call.Execute()) {
        // ODBC drivers may fill an output parameter only after all results have been read, so id
        // is not used before this.
        call.MoveThroughResults();
    } else {
        id = 0;
    }
    // The id is kept until the map is cleared, and the 0 of a failed call is kept too. Each client
    // name therefore costs at most one executed call.
    CustomerIds().emplace(clientName, static_cast<std::int32_t>(id));
    return static_cast<std::int32_t>(id);
}

bool HTTPConnectionThread::LogRequestToDB(std::uint32_t elapsedMilliseconds, const ClientInfo& client)
{
    foundation::CriticalSectionLock lock(&DatabaseLock());
    // The only case that returns false. LogRequest then writes the line to the text log instead.
    if (!GetDBConnection(false).connected) {
        return false;
    }
    // The customer id first: its own call takes and leaves its statement before this one is bound.
    SQLUINTEGER customerId = static_cast<SQLUINTEGER>(AddCustomer(client.clientName));
    ProcedureCall call{std::string(kLogRequestCall)};
    if (call.Ready()) {
        // ODBC reads bound parameters at execution, so these locals must stay alive and unchanged
        // until Execute has run.
        const std::string source = foundation::WideToAnsi(sourceLang);
        const std::string target = foundation::WideToAnsi(targetLang);
        SQLSCHAR formatCode = static_cast<SQLSCHAR>(GetDocumentFormatCode(documentFormat));
        SQLUINTEGER translatedLength = static_cast<SQLUINTEGER>(sourceText.size());
        SQLUINTEGER toTranslate = static_cast<SQLUINTEGER>(lengthToTranslate);
        SQLUINTEGER elapsed = elapsedMilliseconds;
        const std::string serverName = ServerName();
        // The numbers follow the question marks in kLogRequestCall, counted from 1. A changed
        // order has to be made there, here and in the stored procedure together.
        call.BindInputText(1, SQL_CHAR, source, 2);
        call.BindInputText(2, SQL_CHAR, target, 2);
        call.BindTinyInt(3, formatCode);
        call.BindUnsigned(4, translatedLength);
        call.BindUnsigned(5, toTranslate);
        call.BindUnsigned(6, elapsed);
        call.BindInputText(7, SQL_VARCHAR, client.clientAddress);
        call.BindUnsigned(8, customerId);
        call.BindInputText(9, SQL_VARCHAR, serverName);
        call.Execute();
    }
    // Says that the database was connected, so no text line is written as well. The result of
    // Execute does not change it.
    return true;
}

void HTTPConnectionThread::LogRequest(const ClientInfo& client, bool translated, const std::u16string& preparedText)
{
    // The unsigned difference stays right when the tick count wraps between the two readings.
    const std::uint32_t elapsed = platform::GetTickCount() - GetThreadStartTick();
    // The statistics come before the logging switch, so requests are counted even while logging is
    // off.
    RecordFinishedRequest(elapsed, lengthToTranslate);
    if (translated) {
        RecordTranslatedRequest(foundation::WideToAnsi(foundation::LanguagePairDisplayName(sourceLang, targetLang)), client.clientKind, elapsed);
    }
    if (!IsRequestLoggingEnabled()) {
        return;
    }
    RequestSummary request;
    request.sourceLang = sourceLang;
    request.targetLang = targetLang;
    request.translatedLength = static_cast<std::int32_t>(sourceText.size());
    request.lengthToTranslate = lengthToTranslate;
    request.documentFormat = documentFormat;
    request.elapsedMilliseconds = static_cast<std::int32_t>(elapsed);
    // A prepared text means the request was answered without a translation. Such a request goes to
    // the error log alone, not to the database or the translation log.
    if (!preparedText.empty()) {
        AppendToErrorLog(FormatRequestRefusalLine(request, client, foundation::WideToAnsi(preparedText)));
        return;
    }
    if (LogRequestToDB(elapsed, client)) {
        return;
    }
    // The status text carries the finished line to the log call and is emptied afterwards, so the
    // connection does not keep showing a request that is over.
    SetStatusText(FormatRequestLine(request, client));
    std::string logName = GetRequestLogFileName();
    // Without a configured file name the line goes to the default translation log.
    if (logName.empty()) {
        logName = kTranslationLogName;
    }
    AppendToLogFile(logName, GetStatusText());
    SetStatusText({});
}


}  // namespace server
