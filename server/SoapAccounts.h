// SOAP accounts kept in the database: the process-wide account cache, the quota call and the ticket's
// account test, installed over the stand-ins that read every account as unrestricted.
#pragma once

#include "server/AccountAllowance.h"
#include "server/SoapAccountCheck.h"

#include <cstdint>
#include <string>

namespace server {

inline constexpr const char* kGetSoapAccountInfoCall = "{call GetSoapAccountInfo_sp (?, ?, ?, ?, ?, ?)}";
inline constexpr const char* kRequestSoapAccountTranslationCall =
    "{call RequestSoapAccountTranslation_sp (?, ?, ?, ?)}";
// Machine-wide key with one DWORD per account, named by the account number in decimal: its request size.
inline constexpr const char* kAccountRequestSizeKey = "Software\\Quorvanta\\Wendlemark Server\\MRS";

// Account records from the database, kept in the account cache until the caches are reset. While the
// database cannot be reached every record is empty (no restriction, nothing counted) and nothing is kept,
// so the next call asks again. The database itself reads an account it does not know as frozen.
class DatabaseAccountRecords : public AccountRecords {
public:
    SoapAccountInfo GetSoapAccountInfo(std::int32_t account) override;
    bool RequestSoapAccountTranslation(std::int32_t account, std::int32_t length, std::int64_t& used,
                                       std::int64_t& allowed) override;
};

// The account test of a SOAP account ticket over the records in force: refuses frozen accounts (and so
// the ones the database does not know) and expired ones.
class AccountRecordsTicketCheck : public SoapAccountCheck {
public:
    bool CheckSoapAccount(const ClientInfo& client, std::string& message) const override;
};

// The record of the account from the records in force (a copy).
SoapAccountInfo GetSoapAccountInfo(std::int32_t account);

// Empties the account cache ("ResetCaches" and the watchdog's engine reset, through the database's resets).
void ClearSoapAccountCache();

// Start-up: the database records, the ticket's account test and the cache reset.
void InstallSoapAccounts();

}  // namespace server
