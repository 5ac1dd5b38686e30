// Syntax cache: shared lookups, exclusive inserts, the English fallback built before anything reads it.
#include "text/SyntaxManager.h"

#include "platform/CodePages.h"
#include "platform/EmbeddedResources.h"
#include "text/SyntaxResource.h"

#include <algorithm>

namespace text {
namespace {

// Finds syntaxes by code and builds the absent ones from resource text, where an empty text stands
// for an absent resource. Lookups take the shared lock first; a miss takes the exclusive lock and
// looks again before inserting. Entries are neither replaced nor erased, so the returned
// references last as long as the manager. The methods ending in Locked expect the caller to hold
// the exclusive lock.
std::u16string ReadSyntaxText(std::string_view code)
{
    const auto bytes = platform::CurrentResourceModule().Find("SYTX", "kSyntax_" + std::string(code));
    return bytes ? DecodeSyntaxResource(*bytes) : std::u16string();
}

bool IsPreloaded(std::string_view code)
{
    return std::ranges::find(SyntaxManager::kPreloadedLanguages, code) !=
           std::end(SyntaxManager::kPreloadedLanguages);
}

}  // namespace

SyntaxManager& SyntaxManager::Get()
{
    // C++ initialises a local static once, even when several threads arrive together.
    static SyntaxManager manager;
    return manager;
}

// Takes no lock itself; the caller must hold mutex_, shared or exclusive.
const LanguageSyntax* SyntaxManager::Find(std::string_view code) const
{
    auto it = syntaxes_.find(code);
    return it != syntaxes_.end() ? it->second.get() : nullptr;
}

const LanguageSyntax& SyntaxManager::InsertLocked(std::string_view code, std::shared_ptr<const SyntaxTables> tables)
{
    auto syntax = std::make_unique<const LanguageSyntax>(std::string(code), std::move(tables));
    // If the code is already there, emplace keeps the old entry and this returns it.
    return *syntaxes_.emplace(std::string(code), std::move(syntax)).first->second;
}

const LanguageSyntax& SyntaxManager::EnglishLocked()
{
    if (const LanguageSyntax* english = Find("en")) {
        return *english;
    }
    return InsertLocked("en", SyntaxTables::Parse(ReadSyntaxText("en")));
}

const LanguageSyntax& SyntaxManager::English()
{
    {
        std::shared_lock lock(mutex_);
        if (const LanguageSyntax* english = Find("en")) {
            return *english;
        }
    }
    // A shared_mutex cannot be upgraded, so the shared lock is released first. Another thread may
    // build English in between, which is why EnglishLocked looks again.
    std::unique_lock lock(mutex_);
    return EnglishLocked();
}

const LanguageSyntax& SyntaxManager::GetSyntax(std::string_view code)
{
    {
        std::shared_lock lock(mutex_);
        if (const LanguageSyntax* syntax = Find(code)) {
            return *syntax;
        }
    }
    if (code == "en") {
        return English();
    }
    // Resources never change, so the text is read before the exclusive lock is taken.
    std::u16string resourceText = ReadSyntaxText(code);
    // A preloaded code without text goes on and gets an entry of its own below.
    if (resourceText.empty() && !IsPreloaded(code)) {
        return English();
    }
    std::unique_lock lock(mutex_);
    if (const LanguageSyntax* syntax = Find(code)) {
        return *syntax;
    }
    // Calls EnglishLocked because English would lock mutex_ a second time on this thread. The
    // tables are shared with the English entry, not parsed again.
    auto tables = resourceText.empty() ? EnglishLocked().Tables() : SyntaxTables::Parse(resourceText);
    return InsertLocked(code, std::move(tables));
}

const AbbreviationSet& SyntaxManager::AbbreviationsFor(const LanguageSyntax& syntax)
{
    // Must be called without mutex_ held, as English takes the lock itself.
    return syntax.Abbreviations().empty() ? English().Abbreviations() : syntax.Abbreviations();
}

void SyntaxManager::LoadAll()
{
    // If a build throws, call_once stays open and the next caller tries again.
    std::call_once(loadedAll_, [this] {
        for (std::string_view code : kPreloadedLanguages) {
            GetSyntax(code);
        }
    });
}

std::string NormaliseSyntaxLanguage(std::u16string_view code, bool loadAll)
{
    if (loadAll) {
        SyntaxManager::Get().LoadAll();
    }
    // The Chinese variants share one syntax; other codes are converted as they stand.
    if (code == u"zh_s" || code == u"zh_t") {
        return "zh";
    }
    return platform::WideToMultiByte(platform::SystemCodePage(), code);
}

}  // namespace text
