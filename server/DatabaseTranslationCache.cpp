// The translation cache's four calls over the database's stored procedures.
#include "server/DatabaseTranslationCache.h"

#include "server/AccountAllowance.h"
#include "server/Database.h"
#include "server/ServerSettings.h"
#include "text/TranslationRequest.h"

#include <memory>
#include <vector>

namespace server {

// Decides whether a request may use the cache, and looks up, fetches and stores answers through
// stored procedures. Each database call makes a local ProcedureCall, which holds the database lock
// until the method returns, and binds its parameters in the order of the question marks. A
// connection that is down or a failed execution gives the same result as a miss.
bool DatabaseTranslationCache::ShouldCache(text::TranslationRequest& request, std::size_t textLength)
{
    if (!IsTranslationCachingEnabled() || request.accountId < 0 || textLength > kLongestCachedText) {
        return false;
    }
    // The option can only switch caching on: when it is false, the account's flag still decides.
    if (request.GetBoolOption(u"ShouldCache", false)) {
        return true;
    }
    return CurrentAccountRecords()->GetSoapAccountInfo(request.accountId).cacheTranslations;
}

int DatabaseTranslationCache::CheckCacheStatus(text::TranslationRequest& request, const std::string& key)
{
    ProcedureCall call{kCheckCacheStatusCall};
    if (!call.Ready()) {
        return kCacheNone;
    }
    SQLUINTEGER account = static_cast<SQLUINTEGER>(request.accountId);
    SQLUINTEGER status = 0;
    SQLUINTEGER second = 0;
    call.BindInputText(1, SQL_VARCHAR, key);
    call.BindUnsigned(2, account);
    call.BindUnsigned(3, status, SQL_PARAM_OUTPUT);
    // The call text has four parameters, so this output is bound although its value is not read.
    call.BindUnsigned(4, second, SQL_PARAM_OUTPUT);
    if (!call.Execute()) {
        return kCacheNone;
    }
    // Output parameters are complete only once the results are used up, so the status is read
    // after this.
    call.MoveThroughResults();
    const int value = static_cast<SQLINTEGER>(status);
    // A status of 5 becomes 2, while 0 and 1 pass unchanged.
    return value > kCacheStored ? kCacheStored : value;
}

// An empty string stands for no connection, a failed call, no row, a null value or one too long
// for the buffer; the caller cannot tell them apart.
std::string DatabaseTranslationCache::GetFromTranslationCache(const std::string& key, int accountId)
{
    ProcedureCall call{kGetFromTranslationCacheCall};
    if (!call.Ready()) {
        return {};
    }
    SQLUINTEGER account = static_cast<SQLUINTEGER>(accountId);
    call.BindInputText(1, SQL_VARCHAR, key);
    call.BindUnsigned(2, account);
    if (!call.Execute()) {
        return {};
    }
    // The terminator takes one byte, so the longest answer that fits has 274999 bytes.
    std::vector<char> buffer(kCachedAnswerBuffer);
    SQLLEN indicator = 0;
    if (!foundation::OdbcSucceeded(SQLBindCol(call.Statement(), 1, SQL_C_CHAR, buffer.data(),
                                              static_cast<SQLLEN>(buffer.size()), &indicator))) {
        call.Fail();
        return {};
    }
    std::string answer;
    // Only a whole value: a truncated one is reported with SQL_SUCCESS_WITH_INFO and left out.
    if (SQLFetch(call.Statement()) == SQL_SUCCESS && indicator != SQL_NULL_DATA) {
        answer = buffer.data();
    }
    SQLCloseCursor(call.Statement());
    return answer;
}

void DatabaseTranslationCache::AddToTranslationCache(const std::string& key, int accountId,
                                                     const std::string& answer)
{
    // The text goes in null-terminated: an answer holding a zero byte would come back cut short.
    if (answer.find('\0') != std::string::npos) {
        // Left before the ProcedureCall is made, so no database lock is taken for such an answer.
        return;
    }
    ProcedureCall call{kAddToTranslationCacheCall};
    if (!call.Ready()) {
        return;
    }
    SQLUINTEGER account = static_cast<SQLUINTEGER>(accountId);
    call.BindInputText(1, SQL_VARCHAR, key);
    call.BindUnsigned(2, account);
    call.BindInputText(3, SQL_LONGVARCHAR, answer);
    if (call.Execute()) {
        call.MoveThroughResults();
    }
}

void InstallDatabaseTranslationCache() { InstallTranslationCache(std::make_shared<DatabaseTranslationCache>()); }

}  // namespace server
