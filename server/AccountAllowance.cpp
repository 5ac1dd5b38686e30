// The per-request account check, in the order that gives each refusal its precedence.
#include "server/AccountAllowance.h"

#include "server/AccountTexts.h"
#include "server/ServerSettings.h"
#include "foundation/TimeUtilities.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "text/TranslationRequest.h"

#include <mutex>

namespace server {
namespace {

// Decides whether a translation request may proceed, and supplies the refusal text when it may
// not. CheckAccountAllowance runs its tests in a fixed order and returns at the first failure, so
// that order decides which message a client sees. The per-account part draws on one shared
// AccountRecords object, which SetAccountRecords swaps and CurrentAccountRecords hands out. This
// mutex guards that shared pointer, not the calls made on the records.
std::mutex recordsLock;

std::shared_ptr<AccountRecords>& Installed()
{
    // Allocated once and never deleted, so the pointer stays usable while other static objects are
    // destroyed at exit.
    static auto* records = new std::shared_ptr<AccountRecords>(std::make_shared<AccountRecords>());
    return *records;
}

std::u16string TooLong(std::int32_t length, std::int32_t maximum)
{
    return FillMessageTemplate(SourceTooLongText(foundation::CurrentUiLanguage()),
                               {DecimalText(length), DecimalText(maximum)});
}

}  // namespace

bool HasAccountExpired(const SoapAccountInfo& info)
{
    // The comparison is textual, so both strings need a form that sorts by date. It is strict: an
    // account still works on its expiry day.
    return !info.expiryDate.empty() && foundation::ReformatDateString(info.expiryDate) < foundation::TodayDateString();
}

SoapAccountInfo AccountRecords::GetSoapAccountInfo(std::int32_t /*account*/) { return {}; }

bool AccountRecords::RequestSoapAccountTranslation(std::int32_t /*account*/, std::int32_t /*length*/,
                                                   std::int64_t& used, std::int64_t& allowed)
{
    used = 0;
    allowed = 0;
    return false;
}

std::shared_ptr<AccountRecords> CurrentAccountRecords()
{
    std::lock_guard lock(recordsLock);
    return Installed();
}

void SetAccountRecords(std::shared_ptr<AccountRecords> records)
{
    std::lock_guard lock(recordsLock);
    // The old records lose this reference while the lock is held, so their destructor must not
    // call back into either accessor.
    Installed() = records ? std::move(records) : std::make_shared<AccountRecords>();
}

bool CheckAccountAllowance(const text::TranslationRequest& request, bool serverCommand, std::int32_t length,
                           bool early, std::u16string& message)
{
    const int language = foundation::CurrentUiLanguage();
    if (!serverCommand && !IsRemoteEnabled()) {
        message = AccountFrozenText(language);
        return false;
    }
    // Without authentication only the general size limit counts and no account is looked up; a
    // maximum of zero or less means no limit.
    if (!IsAuthenticationRequired()) {
        int maximum = GetMaxRequestSize();
        if (maximum > 0 && length > maximum) {
            message = TooLong(length, maximum);
            return false;
        }
        return true;
    }
    if (early && request.documentFormat != "text") {
        return true;
    }
    // Both reductions can apply: from a limit of 10000, de to fr leaves 5000, ar to en 1000, and
    // ar to fr 500.
    std::int32_t limit = MaxSourceLength();
    if (request.sourceLang == u"ar" || request.targetLang == u"ar") {
        limit /= 10;
    }
    if (request.sourceLang != u"en" && request.targetLang != u"en") {
        limit /= 2;
    }
    // As unsigned, a negative length becomes a huge number and exceeds any non-negative limit.
    if (static_cast<std::uint32_t>(length) > static_cast<std::uint32_t>(limit)) {
        message = TooLong(length, limit);
        return false;
    }
    if (request.accountId <= 0) {
        return true;
    }
    // Holding this pointer sends both record calls below to the same object, even if another
    // thread installs new records in between.
    std::shared_ptr<AccountRecords> records = CurrentAccountRecords();
    SoapAccountInfo info = records->GetSoapAccountInfo(request.accountId);
    if (info.frozen) {
        message = AccountFrozenText(language);
        return false;
    }
    std::u16string key = request.sourceLang + request.targetLang;
    if ((!info.allowedPairs.empty() && info.allowedPairs.find(key) == std::u16string::npos) ||
        (!info.excludedPairs.empty() && info.excludedPairs.find(key) != std::u16string::npos)) {
        message = AccountPairNotAllowedText(language);
        return false;
    }
    if (HasAccountExpired(info)) {
        message = FillMessageTemplate(AccountExpiredText(language),
                                      {platform::MultiByteToWide(platform::SystemCodePage(), info.expiryDate)});
        return false;
    }
    std::int64_t used = 0;
    std::int64_t allowed = 0;
    // Asked last, so requests refused above are not counted. A count equal to the allowance still
    // passes.
    if (records->RequestSoapAccountTranslation(request.accountId, length, used, allowed)) {
        if (used > allowed) {
            message = FillMessageTemplate(AccountQuotaText(language), {DecimalText(used), DecimalText(allowed)});
            return false;
        }
        if (info.maximumRequestSize > 0 && length > info.maximumRequestSize) {
            message = TooLong(length, info.maximumRequestSize);
            return false;
        }
    }
    return true;
}

}  // namespace server
