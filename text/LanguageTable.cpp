// The constant language table of identification.
#include "text/LanguageTable.h"

#include <map>

namespace text {

namespace {

// The transparent comparison std::less<> lets a string_view be looked up without building a
// string.
const std::map<std::string, LanguageTableEntry, std::less<>>& Table()
{
    // Folding keeps only the low byte of a character: U+0416 would become U+0016. The Cyrillic
    // rows therefore have it switched off. Rows with word mode 1 are also the ones whose text is
    // normalised without blanks.
    static const std::map<std::string, LanguageTableEntry, std::less<>> table{
        {"ar", {"arabic", false, 3}},      {"zh_s", {"chinese", false, 1}}, {"zh_t", {"chinese", false, 1}},
        {"nl", {"dutch", true, 3}},        {"en", {"english", true, 3}},    {"fa", {"farsi", false, 3}},
        {"fr", {"french", true, 3}},       {"de", {"german", true, 3}},     {"he", {"hebrew", false, 3}},
        {"it", {"italian", true, 3}},      {"ja", {"japanese", false, 1}},  {"ko", {"korean", false, 1}},
        {"pl", {"polish", true, 3}},       {"pt", {"portuguese", true, 3}}, {"ru", {"russian", false, 3}},
        {"es", {"spanish", true, 3}},      {"tr", {"turkish", false, 3}},   {"uk", {"ukrainian", false, 3}},
    };
    return table;
}

}  // namespace

// Each code here has a row in the table above. A code added only here would be treated as a
// trigram language without folding.
std::span<const std::string> IdentifierLanguages()
{
    static const std::string languages[] = {"ar", "zh_s", "zh_t", "nl", "en", "fa", "fr", "de", "he",
                                            "it", "ja",   "ko",   "pl", "pt", "ru", "es", "tr", "uk"};
    return languages;
}

// The row belongs to a static map that is not changed after it is built, so the pointer can be
// kept.
const LanguageTableEntry* FindLanguageTableEntry(std::string_view code)
{
    const auto& table = Table();
    auto found = table.find(code);
    return found == table.end() ? nullptr : &found->second;
}

int GetWordMode(std::string_view code)
{
    const LanguageTableEntry* entry = FindLanguageTableEntry(code);
    return entry == nullptr ? 3 : entry->wordMode;
}

}  // namespace text
