// The process-wide cache of language syntaxes, built from the "SYTX" resources on first use.
#pragma once

#include "text/LanguageSyntax.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace text {

class SyntaxManager {
public:
    // The languages that LoadAll builds, in its order.
    static constexpr std::string_view kPreloadedLanguages[] = {
        "ar", "zh", "nl", "en", "fa", "fr", "de", "he", "it", "ja", "ko", "pl", "pt", "ru", "es", "tr", "uk",
    };

    // The manager of the process, created on first use.
    static SyntaxManager& Get();

    // A separate cache (tests build one over their own resource module).
    SyntaxManager() = default;
    SyntaxManager(const SyntaxManager&) = delete;
    SyntaxManager& operator=(const SyntaxManager&) = delete;

    // The syntax of a code, built from "kSyntax_" + code or, without that text, from the English one.
    // A code that has no resource and is not preloaded gets the English syntax itself, so that codes sent
    // by clients cannot grow the cache.
    const LanguageSyntax& GetSyntax(std::string_view code);

    // The "en" syntax; its abbreviations serve every language whose own list is empty.
    const LanguageSyntax& English();

    // The abbreviations the splitter asks for a syntax: its own, or the English ones when it has none.
    const AbbreviationSet& AbbreviationsFor(const LanguageSyntax& syntax);

    // Builds every preloaded language once; a concurrent caller waits until that is done.
    void LoadAll();

private:
    const LanguageSyntax* Find(std::string_view code) const;
    const LanguageSyntax& EnglishLocked();
    const LanguageSyntax& InsertLocked(std::string_view code, std::shared_ptr<const SyntaxTables> tables);

    mutable std::shared_mutex mutex_;
    std::map<std::string, std::unique_ptr<const LanguageSyntax>, std::less<>> syntaxes_;
    std::once_flag loadedAll_;
};

// A client's language code in the system code page, with "zh_s" and "zh_t" both made "zh". With loadAll set,
// every syntax is built first.
std::string NormaliseSyntaxLanguage(std::u16string_view code, bool loadAll);

}  // namespace text
