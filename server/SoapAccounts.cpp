// The account records of the database with their cache, and the ticket's account test over them.
#include "server/SoapAccounts.h"

#include "server/AccountTexts.h"
#include "server/Database.h"
#include "server/RoutingTexts.h"
#include "foundation/CodePageConversion.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"

#include <map>
#include <string>

namespace server {
namespace {

// Answers questions about accounts through stored procedures and caches the account records by
// number. A lookup takes the database lock, tries the cache, then calls the procedure and adds the
// request size from the registry. The quota call goes to the database each time and leaves the
// cache alone. The ticket test asks the records in force, which InstallSoapAccounts sets to the
// database ones, and turns a frozen or expired account into an error answer.
constexpr SQLLEN kAccountTextSize = 256;

// Read and written only under the database lock.
std::map<std::int32_t, SoapAccountInfo>& AccountCache()
{
    // Allocated once and never freed, so threads still running at process exit cannot meet a
    // destroyed map.
    static auto* cache = new std::map<std::int32_t, SoapAccountInfo>();
    return *cache;
}

std::int32_t AccountRequestSize(std::int32_t account)
{
    foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, kAccountRequestSizeKey);
    std::uint32_t value = 0;
    // A missing value gives -1, and a stored 0xFFFFFFFF comes out as the same -1 through the
    // signed cast below.
    if (!key.GetDword(std::to_string(account), value)) {
        return -1;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

SoapAccountInfo DatabaseAccountRecords::GetSoapAccountInfo(std::int32_t account)
{
    // Held from the lookup to the store, so a second thread asking for the same new account waits
    // and then finds the record, and the cache cannot be cleared in between.
    foundation::CriticalSectionLock lock(&DatabaseLock());
    auto& cache = AccountCache();
    if (auto found = cache.find(account); found != cache.end()) {
        return found->second;
    }
    SoapAccountInfo info;
    ProcedureCall call{kGetSoapAccountInfoCall};
    if (!call.Ready()) {
        return info;
    }
    SQLUINTEGER number = static_cast<SQLUINTEGER>(account);
    char allowed[kAccountTextSize] = "";
    char excluded[kAccountTextSize] = "";
    char expiry[kAccountTextSize] = "";
    SQLSCHAR frozen = 0;
    SQLSCHAR cacheTranslations = 0;
    call.BindUnsigned(1, number);
    call.BindOutputText(2, SQL_VARCHAR, allowed, sizeof allowed, kAccountTextSize);
    call.BindOutputText(3, SQL_VARCHAR, excluded, sizeof excluded, kAccountTextSize);
    call.BindOutputText(4, SQL_VARCHAR, expiry, sizeof expiry, kAccountTextSize);
    call.BindTinyInt(5, frozen, SQL_PARAM_OUTPUT);
    call.BindTinyInt(6, cacheTranslations, SQL_PARAM_OUTPUT);
    // A failed call is not kept: an empty record in the cache would leave a frozen or unknown account
    // unrestricted until the next reset, where the next call can ask again.
    if (!call.Execute()) {
        return info;
    }
    // ODBC promises the output parameters only once all results have been consumed, so the bound
    // buffers are read after this call and must live until then.
    call.MoveThroughResults();
    info.allowedPairs = foundation::AnsiToWide(allowed);
    info.excludedPairs = foundation::AnsiToWide(excluded);
    info.expiryDate = expiry;
    info.frozen = frozen != 0;
    info.cacheTranslations = cacheTranslations != 0;
    info.maximumRequestSize = AccountRequestSize(account);
    cache[account] = info;
    return info;
}

bool DatabaseAccountRecords::RequestSoapAccountTranslation(std::int32_t account, std::int32_t length,
                                                           std::int64_t& used, std::int64_t& allowed)
{
    // Cleared first, so both counts are 0 whenever the result is false.
    used = 0;
    allowed = 0;
    ProcedureCall call{kRequestSoapAccountTranslationCall};
    if (!call.Ready()) {
        return false;
    }
    SQLUINTEGER number = static_cast<SQLUINTEGER>(account);
    SQLINTEGER characters = length;
    SQLUINTEGER usedCount = 0;
    SQLUINTEGER allowedCount = 0;
    call.BindUnsigned(1, number);
    call.BindSigned(2, characters);
    call.BindUnsigned(3, usedCount, SQL_PARAM_OUTPUT);
    call.BindUnsigned(4, allowedCount, SQL_PARAM_OUTPUT);
    if (!call.Execute()) {
        return false;
    }
    call.MoveThroughResults();
    // The counts compare signed, as the procedure gives them.
    used = static_cast<SQLINTEGER>(usedCount);
    // A bound count of 4294967295 becomes -1 here, and widening to 64 bits keeps the sign.
    allowed = static_cast<SQLINTEGER>(allowedCount);
    return true;
}

bool AccountRecordsTicketCheck::CheckSoapAccount(const ClientInfo& client, std::string& message) const
{
    const SoapAccountInfo info = CurrentAccountRecords()->GetSoapAccountInfo(client.accountNumber);
    const int language = foundation::CurrentUiLanguage();
    // Tested before the expiry, so an account that is both frozen and expired gets the frozen
    // message.
    if (info.frozen) {
        message = ErrorAnswerBytes(AccountFrozenText(language), language);
        return false;
    }
    if (HasAccountExpired(info)) {
        const std::u16string date = platform::MultiByteToWide(platform::SystemCodePage(), info.expiryDate);
        message = ErrorAnswerBytes(FillMessageTemplate(AccountExpiredText(language), {date}), language);
        return false;
    }
    return true;
}

SoapAccountInfo GetSoapAccountInfo(std::int32_t account) { return CurrentAccountRecords()->GetSoapAccountInfo(account); }

// Callers hold copies of the records, so clearing the map does not disturb a check already under
// way.
void ClearSoapAccountCache()
{
    foundation::CriticalSectionLock lock(&DatabaseLock());
    AccountCache().clear();
}

void InstallSoapAccounts()
{
    // The records go in before the test that reads them.
    SetAccountRecords(std::make_shared<DatabaseAccountRecords>());
    SetSoapAccountCheck(std::make_shared<AccountRecordsTicketCheck>());
    InstallDatabaseCacheReset(&ClearSoapAccountCache);
}

}  // namespace server
