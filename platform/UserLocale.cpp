// Reads the locale name from the environment and maps its language to a Windows primary language.
// Only the name is parsed: no locale object is built, since the machine may have no locales installed.
#include "platform/UserLocale.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 48> kPrimaryLanguages{{
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14},
    {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sr", 0x1A},
    {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"ur", 0x20}, {"id", 0x21},
    {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"fa", 0x29},
    {"vi", 0x2A}, {"mk", 0x2F}, {"af", 0x36}, {"hi", 0x39}, {"ms", 0x3E}, {"sw", 0x41},
}};

}  // namespace

std::string UserLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

int PrimaryLanguageFromLocaleName(std::string_view localeName)
{
    // "ll[_CC][.charset][@modifier]": the language is everything before the first separator.
    std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    std::string lower;
    for (char c : language) {
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const auto& [code, primary] : kPrimaryLanguages) {
        if (code == lower) {
            return primary;
        }
    }
    return LANG_ENGLISH;
}

int UserDefaultPrimaryLanguage()
{
    return PrimaryLanguageFromLocaleName(UserLocaleName());
}

}  // namespace platform
