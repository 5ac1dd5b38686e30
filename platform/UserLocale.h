// The user's locale as a Windows primary language identifier.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr int LANG_ENGLISH = 0x09;

// The locale name in force for messages: LC_ALL, then LC_MESSAGES, then LANG; empty when none is set.
std::string UserLocaleName();

// The Windows primary language identifier of a POSIX locale name such as "de_CH.UTF-8";
// English for "C", "POSIX", an empty name and languages without an identifier here.
int PrimaryLanguageFromLocaleName(std::string_view localeName);

// The primary language of the user's default locale.
int UserDefaultPrimaryLanguage();

}  // namespace platform
