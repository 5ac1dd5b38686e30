// The per-request account check: remote switch, request size limits, and the SOAP account's pairs, expiry and
// quota, with the account records behind a replaceable interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace text {
class TranslationRequest;
}

namespace server {

// One account as the server keeps it.
struct SoapAccountInfo {
    std::u16string allowedPairs;   // pair keys ("enfr") the account may use; empty: no restriction
    std::u16string excludedPairs;  // pair keys it may not use; empty: none
    std::string expiryDate;        // month/day/year as stored; empty: no end
    bool frozen = false;
    bool cacheTranslations = false;
    std::int32_t maximumRequestSize = 0;  // characters; -1 when not configured, 0 in a record not loaded
};

// Whether the record's expiry date lies before today. A date that cannot be read counts as passed.
bool HasAccountExpired(const SoapAccountInfo& info);

// Where account records come from. The default answers as a server whose database is down: every record is
// empty and nothing is counted.
class AccountRecords {
public:
    virtual ~AccountRecords() = default;
    virtual SoapAccountInfo GetSoapAccountInfo(std::int32_t account);
    // Counts one request of the given length against the account's quota; false when it could not be asked
    // (then no quota applies). used and allowed get the account's counts.
    virtual bool RequestSoapAccountTranslation(std::int32_t account, std::int32_t length, std::int64_t& used,
                                               std::int64_t& allowed);
};

std::shared_ptr<AccountRecords> CurrentAccountRecords();
// Installs the account records (start-up and tests); a null pointer restores the default.
void SetAccountRecords(std::shared_ptr<AccountRecords> records);

// Whether the request may be translated; false with the localised refusal in message (current UI language).
// serverCommand: the request is a server command, which a remote-disabled server still answers. early: the
// check of the request as received, which leaves documents to the later check of their exact length.
bool CheckAccountAllowance(const text::TranslationRequest& request, bool serverCommand, std::int32_t length,
                           bool early, std::u16string& message);

}  // namespace server
