// The localised refusals of the account checks, and the filling of "%s"/"%d" places in message templates.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace server {

// Each takes a UI-language number; numbers without a text of their own get English.
std::u16string_view AccountFrozenText(int uiLanguage);
std::u16string_view AccountExpiredText(int uiLanguage);     // %s: the expiry date as stored
std::u16string_view AccountPairNotAllowedText(int uiLanguage);
std::u16string_view AccountQuotaText(int uiLanguage);       // %d used, %d allowed
std::u16string_view SourceTooLongText(int uiLanguage);      // %d length, %d maximum

// The template with its "%s" and "%d" places filled by the values in order ("%%" gives "%"); places
// without a value stay empty. Built without a length limit.
std::u16string FillMessageTemplate(std::u16string_view messageTemplate,
                                   std::initializer_list<std::u16string_view> values);

// A number as decimal text for a "%d" place.
std::u16string DecimalText(long long number);

}  // namespace server
