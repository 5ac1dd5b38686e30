// The UI-language number that selects the language of messages, its language codes and localised resources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// UI-language numbers; messages have their own texts for these and English for every other number.
inline constexpr int kUiChinese = 2;
inline constexpr int kUiDutch = 3;
inline constexpr int kUiEnglish = 4;
inline constexpr int kUiFrench = 6;
inline constexpr int kUiGerman = 7;
inline constexpr int kUiItalian = 10;
inline constexpr int kUiPortuguese = 15;
inline constexpr int kUiSpanish = 17;

// The number for a Windows primary language identifier, and for the user's default locale.
int UiLanguageFromPrimaryLanguage(int primaryLanguage);
int GetDefaultUiLanguage();

// The process-wide number, set from the user's locale when the process starts.
int ProcessUiLanguage();
void SetProcessUiLanguage(int number);

// The number that messages produced on this thread use: the thread's override while one is in force,
// else the process-wide number. Lets one request's answer be produced in its own language while other
// threads keep theirs.
int CurrentUiLanguage();

class ScopedUiLanguageOverride {
public:
    explicit ScopedUiLanguageOverride(int number);
    ~ScopedUiLanguageOverride();
    ScopedUiLanguageOverride(const ScopedUiLanguageOverride&) = delete;
    ScopedUiLanguageOverride& operator=(const ScopedUiLanguageOverride&) = delete;

private:
    int previous_;
};

// The two-letter code of the process-wide number ("en" for numbers without a code of their own here).
std::string UiLanguageCode();
std::string UiLanguageCodeOf(int number);

// The number of a two-letter code, compared exactly; any other text gives English.
int LanguageCodeToUiLanguage(std::u16string_view code);

// The further list (all false) or the further list followed by the main list (all true).
std::vector<std::u16string> GetLanguageCodeList(bool all);
bool IsListedLanguageCode(std::u16string_view code, bool all);

// "name_code" when the current resource module holds a resource of that name and type, else the plain name.
std::string FindLocalizedResource(std::string_view name, std::string_view code, std::string_view resourceType);

// The name of a dialog template in the process's UI language.
inline constexpr std::string_view kDialogResourceType = "DIALOG";
std::string LocalizedDialogName(std::string_view name);

}  // namespace foundation
