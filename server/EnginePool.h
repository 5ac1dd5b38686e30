// The engine pool that keeps chosen engines loaded, the blessed-engine list, and the engine lookups.
#pragma once

#include "foundation/Synchronisation.h"
#include "platform/ComPtr.h"
#include "server/EngineCatalogue.h"
#include "server/ObjectCreation.h"

#include <string>
#include <vector>

namespace server {

struct PooledEngine {
    platform::ComPtr<platform::IDispatch> engine;
    std::u16string ProgID;
};

class EnginePool {
public:
    // Keeps one object of the engine alive; a creation failure is ignored. No lock is held while creating.
    void EnsureLoaded(const std::u16string& progId);
    void Remove(const std::u16string& progId);
    void Clear();

    // The pooled ProgIDs in order.
    std::vector<std::u16string> ProgIDs();
    // Guards the pool rows and the blessed list.
    foundation::CriticalSection& Lock() { return lock_; }

private:
    std::vector<PooledEngine> rows_;
    foundation::CriticalSection lock_;
};

struct BlessedEngine {
    std::u16string TranslationLanguage;
    std::u16string SourceLanguage;
    std::u16string ProgID;  // a prefix of the ProgIDs this row blesses
};

// The four ProgID prefixes are settings of the server key; these are their names and defaults.
inline constexpr const char* kBlessedFrenchPrefixSetting = "BlessedFrenchEnginePrefix";
inline constexpr const char* kBlessedJapanesePrefixSetting = "BlessedJapaneseEnginePrefix";
inline constexpr const char* kBlessedSpanishPrefixSetting = "BlessedSpanishEnginePrefix";
inline constexpr const char* kBlessedCorvellPrefixSetting = "BlessedCorvellEnginePrefix";
inline constexpr const char* kDefaultBlessedFrenchPrefix = "Quorvanta.FrenchEnglish";
inline constexpr const char* kDefaultBlessedJapanesePrefix = "Trimsal.JapaneseEnglish";
inline constexpr const char* kDefaultBlessedSpanishPrefix = "Trimsal.SpanishEnglish";
inline constexpr const char* kDefaultBlessedCorvellPrefix = "Corvell.";

class BlessedEngineList {
public:
    // Walked and changed under the pool's lock.
    explicit BlessedEngineList(foundation::CriticalSection& lock);
    void Fill();
    // Removes and answers true for the first row whose prefix starts the ProgID.
    bool TakeBlessing(const std::u16string& progId);
    std::vector<BlessedEngine> Rows();

private:
    foundation::CriticalSection& lock_;
    std::vector<BlessedEngine> rows_;
};

EnginePool& TheEnginePool();
BlessedEngineList& TheBlessedEngineList();

void ResetEngineCaches();
void ResetBlessedEngines();

bool FindEngineForPair(const std::u16string& source, const std::u16string& target, EngineEntry& out, int mode);
bool FindScanEngine(const std::u16string& language, bool requireBareLineFeeds, EngineEntry& out);
// The scanning engine for a text in the source language: one that accepts bare LFs when the text has any.
bool FindScanEngineForText(std::u16string_view text, const std::u16string& sourceLanguage, EngineEntry& out);

}  // namespace server
