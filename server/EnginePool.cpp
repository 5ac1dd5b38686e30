// The engine pool, the blessed-engine list and the lookups that choose an engine and pool it on the way.
#include "server/EnginePool.h"

#include "foundation/RegistryPrefs.h"
#include "platform/CodePages.h"
#include "server/LineEnds.h"
#include "server/ServerSettings.h"

#include <algorithm>

namespace server {

// Looks under the lock, creates the object without it, then looks again before adding, so creation
// does not block other users of the pool and a ProgID still gets only one row. A failed creation
// leaves the pool as it was.
void EnginePool::EnsureLoaded(const std::u16string& progId)
{
    // Reads rows_ without locking, so it may be called only while lock_ is held.
    auto has = [&] {
        return std::any_of(rows_.begin(), rows_.end(), [&](const PooledEngine& row) { return row.ProgID == progId; });
    };
    {
        foundation::CriticalSectionLock guard(&lock_);
        if (has()) {
            return;
        }
    }
    // Declared before the second guard so that it is destroyed after it: a surplus object is
    // released once the lock is free.
    platform::ComPtr<platform::IDispatch> engine;
    try {
        engine = CreateObjectFromProgID(progId);
    } catch (...) {
        // The request creates its own object and reports that failure.
        return;
    }
    foundation::CriticalSectionLock guard(&lock_);
    if (!has()) {
        rows_.push_back(PooledEngine{std::move(engine), progId});
    }
    // Otherwise another thread pooled it meanwhile; this object goes when `engine` does.
}

void EnginePool::Remove(const std::u16string& progId)
{
    // Declared before the guard, so the engine is released only after the lock has been given up.
    // Swapping the two lines would run the engine's release under the lock.
    PooledEngine removed;
    foundation::CriticalSectionLock guard(&lock_);
    auto found =
        std::find_if(rows_.begin(), rows_.end(), [&](const PooledEngine& row) { return row.ProgID == progId; });
    if (found != rows_.end()) {
        removed = std::move(*found);
        rows_.erase(found);
    }
}

void EnginePool::Clear()
{
    // As in Remove, the engines taken out are released after the guard ends; the lock is held only
    // for the swap.
    std::vector<PooledEngine> removed;
    foundation::CriticalSectionLock guard(&lock_);
    removed.swap(rows_);
}

std::vector<std::u16string> EnginePool::ProgIDs()
{
    foundation::CriticalSectionLock guard(&lock_);
    std::vector<std::u16string> names;
    for (const PooledEngine& row : rows_) {
        names.push_back(row.ProgID);
    }
    return names;
}

// Keeps a reference to the caller's lock, which must outlive the list.
BlessedEngineList::BlessedEngineList(foundation::CriticalSection& lock) : lock_(lock)
{
    Fill();
}

// Rebuilds the list from the settings, so blessings already taken become available again. When all
// engines are blessed the list stays empty, because PoolChosenEngine does not consult it then.
void BlessedEngineList::Fill()
{
    foundation::CriticalSectionLock guard(&lock_);
    rows_.clear();
    if (BlessAll()) {
        return;
    }
    foundation::Registry settings(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
    auto prefix = [&](const char* name, const char* defaultValue) {
        return platform::MultiByteToWide(platform::SystemCodePage(), settings.ReadString(name, defaultValue));
    };
    // Callers give the source first, but the row is built with the target first; keep the swap
    // when adding rows.
    auto add = [&](const char16_t* source, const char16_t* target, const std::u16string& progId) {
        rows_.push_back(BlessedEngine{target, source, progId});
    };
    add(u"fr", u"en", prefix(kBlessedFrenchPrefixSetting, kDefaultBlessedFrenchPrefix));
    if (BlessTrimsalEngines()) {
        add(u"ja", u"en", prefix(kBlessedJapanesePrefixSetting, kDefaultBlessedJapanesePrefix));
        add(u"es", u"en", prefix(kBlessedSpanishPrefixSetting, kDefaultBlessedSpanishPrefix));
    }
    if (BlessCorvellEngines()) {
        std::u16string corvell = prefix(kBlessedCorvellPrefixSetting, kDefaultBlessedCorvellPrefix);
        // Each language is added in both directions, which makes six rows with the same prefix,
        // and so up to six blessings.
        for (const char16_t* language : {u"ar", u"fa", u"tr"}) {
            add(u"en", language, corvell);
            add(language, u"en", corvell);
        }
    }
}

// Uses up at most one row per call. The test is a case-sensitive prefix match on the ProgID alone,
// not on the pair: a prefix "Abc." accepts "Abc.Engine" but not "abc.Engine", and a ProgID shorter
// than the prefix fails.
bool BlessedEngineList::TakeBlessing(const std::u16string& progId)
{
    foundation::CriticalSectionLock guard(&lock_);
    for (auto row = rows_.begin(); row != rows_.end(); ++row) {
        if (progId.compare(0, row->ProgID.size(), row->ProgID) == 0) {
            // Erasing invalidates the iterator, so the loop must end here.
            rows_.erase(row);
            return true;
        }
    }
    return false;
}

std::vector<BlessedEngine> BlessedEngineList::Rows()
{
    foundation::CriticalSectionLock guard(&lock_);
    return rows_;
}

EnginePool& TheEnginePool()
{
    // Never destroyed: pooled engines die with the process.
    static EnginePool* pool = new EnginePool;
    return *pool;
}

BlessedEngineList& TheBlessedEngineList()
{
    // The list shares the pool's lock, so one lock guards both; asking for it here also makes sure
    // the pool exists first.
    static BlessedEngineList* list = new BlessedEngineList(TheEnginePool().Lock());
    return *list;
}

// The blessed list keeps its current rows, with the blessings already taken still missing;
// ResetBlessedEngines refills it.
void ResetEngineCaches()
{
    TheEngineCatalogue().ResetPairsXml();
    TheEnginePool().Clear();
}

void ResetBlessedEngines()
{
    TheEnginePool().Clear();
    TheBlessedEngineList().Fill();
}

namespace {

// Pools the chosen engine as the settings say; the catalogue lock is not held here.
void PoolChosenEngine(const EngineEntry& chosen)
{
    if (BlessAll()) {
        // A two-hop row has no engine object of its own, only a language code in ProgID, so there
        // is nothing to pool.
        if (chosen.Name != kCompositeEngineName) {
            TheEnginePool().EnsureLoaded(chosen.ProgID);
        }
        return;
    }
    if (TheBlessedEngineList().TakeBlessing(chosen.ProgID)) {
        TheEnginePool().EnsureLoaded(chosen.ProgID);
    }
}

}  // namespace

// Loads the catalogue, copies the matching row under its lock and pools the engine after releasing
// it. On false, out is unchanged and nothing is pooled.
bool FindEngineForPair(const std::u16string& source, const std::u16string& target, EngineEntry& out, int mode)
{
    // Called for its loading of the catalogue; the text is dropped. Without it the search could
    // run over rows not yet read.
    GetInstalledLanguagePairsXml(true);
    {
        EngineCatalogue& catalogue = TheEngineCatalogue();
        foundation::CriticalSectionLock guard(&catalogue.Lock());
        std::optional<std::size_t> row = EngineCatalogue::FindEntry(catalogue.Entries(), source, target, mode);
        if (!row) {
            return false;
        }
        // The row is copied because another thread may reload the catalogue once the lock is
        // released.
        out = catalogue.Entries()[*row];
    }
    PoolChosenEngine(out);
    return true;
}

// Follows the same order as FindEngineForPair, but picks by ScanSupport, so a row left at the
// default of -1 is not chosen.
bool FindScanEngine(const std::u16string& language, bool requireBareLineFeeds, EngineEntry& out)
{
    GetInstalledLanguagePairsXml(true);
    {
        EngineCatalogue& catalogue = TheEngineCatalogue();
        foundation::CriticalSectionLock guard(&catalogue.Lock());
        std::optional<std::size_t> row = EngineCatalogue::FindScanEntry(catalogue.Entries(), language, requireBareLineFeeds);
        if (!row) {
            return false;
        }
        out = catalogue.Entries()[*row];
    }
    PoolChosenEngine(out);
    return true;
}

// The text itself decides the requirement: one bare line feed in it rules out engines that do not
// accept them.
bool FindScanEngineForText(std::u16string_view text, const std::u16string& sourceLanguage, EngineEntry& out)
{
    return FindScanEngine(sourceLanguage, HasBareLineFeed(text), out);
}

}  // namespace server
