// The engine catalogue: the registered engines read once from the registry, two-hop rows and pair lists.
#pragma once

#include "foundation/Synchronisation.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server {

inline constexpr const char16_t* kCompositeEngineName = u"HGX Composite Engine 1.0";
inline constexpr const char* kTranslationEnginesKeyPath =
    "Software\\Quorvanta\\Wendlemark Server\\Translation Engines";

// One catalogue row. For a two-hop row, Name is the composite engine name and ProgID the intermediate
// language code.
struct EngineEntry {
    std::u16string Name;
    std::u16string SourceLanguage;
    std::u16string TranslationLanguage;
    std::u16string ProgID;
    std::u16string Version;
    std::int32_t ScanSupport = -1;
    bool ScanUnixStrings = true;
    bool DeluxeOnly = false;
};

// Engine modes: 0 first non-deluxe row; 1 first deluxe row; 2 first deluxe row, else the last non-deluxe
// row; 3 first non-deluxe row, else the last deluxe row.
inline constexpr int kEngineModeNormal = 0;
inline constexpr int kEngineModeDeluxe = 1;
inline constexpr int kEngineModePreferDeluxe = 2;
inline constexpr int kEngineModePreferNormal = 3;

class EngineCatalogue {
public:
    // Reads the registry unless already loaded. Deletes second registrations of an engine; throws
    // RegistryKeyMissing when such a subkey cannot be deleted (the catalogue then stays not loaded).
    void Load();
    // Makes the next use reload everything, the server-file checks included.
    void ResetPairsXml();
    // Loads, then copies the pair list with or without the two-hop pairs.
    std::u16string PairsXml(bool withTwoHopPairs);

    // The lock over rows and lists; hold it while searching Entries().
    foundation::CriticalSection& Lock() { return lock_; }
    const std::vector<EngineEntry>& Entries() const { return entries_; }

    static std::optional<std::size_t> FindEntry(const std::vector<EngineEntry>& rows, const std::u16string& source,
                                                const std::u16string& target, int mode);
    // The row of the language with the highest ScanSupport above 0 (the first on equal values); with
    // requireBareLineFeeds only rows that accept texts with bare line feeds.
    static std::optional<std::size_t> FindScanEntry(const std::vector<EngineEntry>& rows,
                                                    const std::u16string& language, bool requireBareLineFeeds);

    // Whether the ProgID's class names a "LocalServer32" file that exists; cached until the next reset.
    bool EngineServerExists(const std::u16string& progId);

private:
    void ReadEngine(const std::string& subkey);

    foundation::CriticalSection lock_;
    std::vector<EngineEntry> entries_;
    std::u16string allPairsXml_;
    std::u16string directPairsXml_;
    std::map<std::u16string, bool> serverExists_;
};

// The process-wide catalogue.
EngineCatalogue& TheEngineCatalogue();

// The answer texts of "GetInstalledLanguagePairs" (with two-hop pairs) and "..._NCP" (without).
std::u16string GetInstalledLanguagePairsXml(bool withTwoHopPairs);

std::u16string BuildLanguagePairsXml(const std::vector<EngineEntry>& rows);
std::vector<std::u16string> TargetsForSource(const std::u16string& source, const std::vector<EngineEntry>& rows);
std::vector<EngineEntry> AddTwoHopPairs(const std::vector<EngineEntry>& rows);
std::u16string PreferEnglishPivot(const std::u16string& current, const std::u16string& other);

// Dotted versions compared part by part: numbers as numbers, other parts as text, missing parts as 0.
// Answers below 0, 0 or above 0.
int CompareVersions(const std::u16string& a, const std::u16string& b);

}  // namespace server
