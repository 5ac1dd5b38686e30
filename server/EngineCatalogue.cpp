// The engine catalogue: loading and cleaning the registration, two-hop rows and the pair-list texts.
#include "server/EngineCatalogue.h"

#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "platform/CodePages.h"
#include "platform/ComObjects.h"

#include <filesystem>

namespace server {

namespace {

// Reads the registered engines into rows, keeps one row for each language pair and engine class,
// and derives two-hop pairs by joining rows that share a middle language. Load does this under the
// lock and stores two XML lists, one with direct pairs only and one with all pairs. A non-empty
// full list marks the catalogue as loaded; ResetPairsXml empties it, so the next PairsXml call
// reads the registry again. The searches work on whatever rows they are given and return an index
// or nothing.
std::u16string Widen(const std::string& text)
{
    return platform::MultiByteToWide(platform::SystemCodePage(), text);
}

std::string Narrow(const std::u16string& text)
{
    return platform::WideToMultiByte(platform::SystemCodePage(), text);
}

// Attribute values are language codes; the markup characters are escaped all the same.
std::u16string EscapeAttribute(const std::u16string& value)
{
    std::u16string escaped;
    for (char16_t c : value) {
        switch (c) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// An empty part would count as a number, but CompareParts replaces empty parts with 0 beforehand.
bool IsNumber(std::u16string_view part)
{
    for (char16_t c : part) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

int CompareParts(std::u16string_view a, std::u16string_view b)
{
    if (a.empty()) {
        a = u"0";
    }
    if (b.empty()) {
        b = u"0";
    }
    if (IsNumber(a) && IsNumber(b)) {
        // Leading zeros go, but the last digit stays: 007 becomes 7 and 000 becomes 0. The digits
        // are never converted to an integer, so a long part cannot overflow.
        a.remove_prefix(std::min(a.find_first_not_of(u'0'), a.size() - 1));
        b.remove_prefix(std::min(b.find_first_not_of(u'0'), b.size() - 1));
        // Without leading zeros the longer number is the larger, so 10 ranks above 9.
        if (a.size() != b.size()) {
            return a.size() < b.size() ? -1 : 1;
        }
    }
    // Digits of equal length sort as text just as they do by value. If either part holds another
    // character, both are compared as plain text, so 10 comes before 9b.
    int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::vector<std::u16string_view> SplitVersion(std::u16string_view version)
{
    std::vector<std::u16string_view> parts;
    for (;;) {
        std::size_t dot = version.find(u'.');
        // Without a dot the whole rest is taken. An empty version gives one empty part, and a
        // trailing dot adds an empty part at the end.
        parts.push_back(version.substr(0, dot));
        if (dot == std::u16string_view::npos) {
            return parts;
        }
        version.remove_prefix(dot + 1);
    }
}

}  // namespace

int CompareVersions(const std::u16string& a, const std::u16string& b)
{
    std::vector<std::u16string_view> left = SplitVersion(a);
    std::vector<std::u16string_view> right = SplitVersion(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        // Missing parts count as 0, so 1.2 equals 1.2.0, while 1.10 is newer than 1.9.
        int order = CompareParts(i < left.size() ? left[i] : u"0", i < right.size() ? right[i] : u"0");
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

std::optional<std::size_t> EngineCatalogue::FindEntry(const std::vector<EngineEntry>& rows,
                                                      const std::u16string& source, const std::u16string& target,
                                                      int mode)
{
    std::optional<std::size_t> firstNormal;
    std::optional<std::size_t> lastNormal;
    std::optional<std::size_t> firstDeluxe;
    std::optional<std::size_t> lastDeluxe;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].SourceLanguage != source || rows[i].TranslationLanguage != target) {
            continue;
        }
        if (rows[i].DeluxeOnly) {
            // The test asks whether an index has been stored, not whether it is non-zero, so a
            // match in row 0 is kept as the first.
            firstDeluxe = firstDeluxe ? firstDeluxe : i;
            lastDeluxe = i;
        } else {
            firstNormal = firstNormal ? firstNormal : i;
            lastNormal = i;
        }
    }
    switch (mode) {
    case kEngineModeNormal: return firstNormal;
    case kEngineModeDeluxe: return firstDeluxe;
    // The preferred class gives its first match but the fallback gives its last: with normal rows
    // 0 and 3 and no deluxe row, this mode returns 3, where the normal mode returns 0.
    case kEngineModePreferDeluxe: return firstDeluxe ? firstDeluxe : lastNormal;
    case kEngineModePreferNormal: return firstNormal ? firstNormal : lastDeluxe;
    default: return std::nullopt;
    }
}

std::optional<std::size_t> EngineCatalogue::FindScanEntry(const std::vector<EngineEntry>& rows,
                                                          const std::u16string& language, bool requireBareLineFeeds)
{
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const EngineEntry& row = rows[i];
        // Two-hop rows have scan support 0 and so are never chosen.
        if (row.SourceLanguage != language || row.ScanSupport <= 0 || (requireBareLineFeeds && !row.ScanUnixStrings)) {
            continue;
        }
        // The strict comparison keeps the earlier row on a tie: support values 1, 3, 3 select the
        // second row.
        if (!best || row.ScanSupport > rows[*best].ScanSupport) {
            best = i;
        }
    }
    return best;
}

bool EngineCatalogue::EngineServerExists(const std::u16string& progId)
{
    // Load already holds this lock when it gets here through ReadEngine, so the lock must let the
    // same thread enter again.
    foundation::CriticalSectionLock guard(&lock_);
    auto cached = serverExists_.find(progId);
    if (cached != serverExists_.end()) {
        return cached->second;
    }
    bool exists = false;
    std::string name = Narrow(progId);
    // A backslash would lead to a deeper registry key than the one meant. Such a name, like an
    // empty one, counts as having no server.
    if (!name.empty() && name.find('\\') == std::string::npos) {
        foundation::Registry classKey(foundation::HKEY_LOCAL_MACHINE, "Software\\Classes\\" + name + "\\CLSID");
        std::string clsid = classKey.ReadString("", "");
        if (!clsid.empty() && clsid.find('\\') == std::string::npos) {
            // The chain runs from ProgID to CLSID to the local server command line. Only
            // LocalServer32 is consulted, so an engine registered solely as an in-process server
            // is not found.
            foundation::Registry serverKey(foundation::HKEY_LOCAL_MACHINE,
                                           "Software\\Classes\\CLSID\\" + clsid + "\\LocalServer32");
            std::string path = platform::LocalServerPathFromCommandLine(serverKey.ReadString("", ""));
            std::error_code ignored;
            // The error-code overload makes an unreadable path count as missing instead of
            // throwing.
            exists = !path.empty() && std::filesystem::is_regular_file(path, ignored);
        }
    }
    // Negative answers are cached too, so a server that appears later is noticed only after
    // ResetPairsXml.
    serverExists_[progId] = exists;
    return exists;
}

void EngineCatalogue::ReadEngine(const std::string& subkey)
{
    foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, std::string(kTranslationEnginesKeyPath) + "\\" + subkey);
    EngineEntry row;
    row.Name = Widen(subkey);
    if (key.ReadDword("Suppress", 0) != 0) {
        return;
    }
    row.SourceLanguage = Widen(key.ReadString("SourceLanguage", ""));
    row.TranslationLanguage = Widen(key.ReadString("TranslationLanguage", ""));
    row.ProgID = Widen(key.ReadString("ProgID", ""));
    row.Version = Widen(key.ReadString("Version", ""));
    row.ScanSupport = static_cast<std::int32_t>(key.ReadDword("ScanSupport", 0));
    // A missing value means that bare line feeds are supported, whereas the other switches are off
    // by default.
    row.ScanUnixStrings = key.ReadDword("ScanUnixStrings", 1) != 0;
    row.DeluxeOnly = key.ReadDword("DeluxeOnly", 0) != 0;

    // An engine whose server cannot be found now is left registered: it may be back on the next load.
    if (!EngineServerExists(row.ProgID)) {
        return;
    }
    // The search stays within the engine's own class, so a pair can have both a normal and a
    // deluxe row.
    std::optional<std::size_t> accepted = FindEntry(entries_, row.SourceLanguage, row.TranslationLanguage,
                                                    row.DeluxeOnly ? kEngineModeDeluxe : kEngineModeNormal);
    if (!accepted) {
        entries_.push_back(row);
        return;
    }
    EngineEntry& kept = entries_[*accepted];
    // A newer version takes over the existing row, which keeps its place and Name. For an equal or
    // older version with another ProgID, nothing changes.
    if (CompareVersions(kept.Version, row.Version) < 0) {
        kept.Version = row.Version;
        kept.ProgID = row.ProgID;
        kept.ScanSupport = row.ScanSupport;
        kept.ScanUnixStrings = row.ScanUnixStrings;
    } else if (kept.ProgID == row.ProgID) {
        // A second registration of the same engine.
        foundation::Registry engines(foundation::HKEY_LOCAL_MACHINE, kTranslationEnginesKeyPath);
        if (!engines.DeleteSubKey(subkey)) {
            // The exception leaves Load before the full list is stored, so the next call starts
            // over with cleared rows.
            throw foundation::RegistryKeyMissing(std::string(kTranslationEnginesKeyPath) + "\\" + subkey);
        }
    }
}

void EngineCatalogue::Load()
{
    foundation::CriticalSectionLock guard(&lock_);
    // Even without engines the list contains the envelope, so an empty registration also counts as
    // loaded.
    if (!allPairsXml_.empty()) {
        return;
    }
    entries_.clear();
    foundation::Registry engines(foundation::HKEY_LOCAL_MACHINE, kTranslationEnginesKeyPath);
    for (const std::string& subkey : engines.EnumSubKeys()) {
        ReadEngine(subkey);
    }
    // This list has to be built before the two-hop rows are appended, or it would contain them as
    // well.
    directPairsXml_ = BuildLanguagePairsXml(entries_);
    std::vector<EngineEntry> twoHop = AddTwoHopPairs(entries_);
    entries_.insert(entries_.end(), twoHop.begin(), twoHop.end());
    allPairsXml_ = BuildLanguagePairsXml(entries_);
}

void EngineCatalogue::ResetPairsXml()
{
    foundation::CriticalSectionLock guard(&lock_);
    // The rows themselves stay until the next Load clears them.
    allPairsXml_.clear();
    // Forget the server checks too, so that an engine installed or removed since counts as such.
    serverExists_.clear();
}

std::u16string EngineCatalogue::PairsXml(bool withTwoHopPairs)
{
    Load();
    foundation::CriticalSectionLock guard(&lock_);
    // The returned copy is made while the lock is held.
    return withTwoHopPairs ? allPairsXml_ : directPairsXml_;
}

EngineCatalogue& TheEngineCatalogue()
{
    // Never destroyed: engine lookups may run while the process ends.
    static EngineCatalogue* catalogue = new EngineCatalogue;
    return *catalogue;
}

std::u16string GetInstalledLanguagePairsXml(bool withTwoHopPairs)
{
    return TheEngineCatalogue().PairsXml(withTwoHopPairs);
}

std::u16string BuildLanguagePairsXml(const std::vector<EngineEntry>& rows)
{
    std::u16string pairs;
    pairs.reserve(40 * rows.size() + 100);
    for (const EngineEntry& row : rows) {
        pairs += u"\t<LanguagePair from=\"" + EscapeAttribute(row.SourceLanguage) + u"\" to=\"" +
                 EscapeAttribute(row.TranslationLanguage) + u"\"></LanguagePair>\n";
    }
    std::u16string body = u"<SOAP:Body >" + pairs + u"</SOAP:Body>\n";
    return u"<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           u"SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
           body + u"</SOAP:Envelope>\n";
}

std::vector<std::u16string> TargetsForSource(const std::u16string& source, const std::vector<EngineEntry>& rows)
{
    std::vector<std::u16string> targets;
    for (const EngineEntry& row : rows) {
        if (row.SourceLanguage == source) {
            // A pair with a normal and a deluxe row yields its target twice; AddTwoHopPairs
            // absorbs the repeat.
            targets.push_back(row.TranslationLanguage);
        }
    }
    return targets;
}

std::u16string PreferEnglishPivot(const std::u16string& current, const std::u16string& other)
{
    // English wins whichever comes first: fr then en gives en, en then de stays en, and fr then de
    // stays fr.
    return current != u"en" && other == u"en" ? other : current;
}

std::vector<EngineEntry> AddTwoHopPairs(const std::vector<EngineEntry>& rows)
{
    std::vector<EngineEntry> result;
    std::vector<std::u16string> handled;
    for (const EngineEntry& row : rows) {
        const std::u16string& a = row.SourceLanguage;
        if (std::find(handled.begin(), handled.end(), a) != handled.end()) {
            continue;
        }
        handled.push_back(a);
        for (const std::u16string& b : TargetsForSource(a, rows)) {
            for (const std::u16string& c : TargetsForSource(b, rows)) {
                // Only a normal direct row rules out a two-hop pair; a direct row that is deluxe
                // only does not. The search uses the input rows, so results are never chained into
                // three hops.
                if (c == a || EngineCatalogue::FindEntry(rows, a, c, kEngineModeNormal)) {
                    continue;
                }
                std::optional<std::size_t> made = EngineCatalogue::FindEntry(result, a, c, kEngineModeNormal);
                if (made) {
                    // With fr-es, es-de, fr-en and en-de, the pair fr-de is first made through es
                    // and then changed to en.
                    result[*made].ProgID = PreferEnglishPivot(result[*made].ProgID, b);
                    continue;
                }
                EngineEntry twoHop;
                twoHop.Name = kCompositeEngineName;
                twoHop.SourceLanguage = a;
                twoHop.TranslationLanguage = c;
                // In a composite row this field holds the middle language, not a class to create.
                twoHop.ProgID = b;
                twoHop.ScanSupport = 0;
                result.push_back(twoHop);
            }
        }
    }
    return result;
}

}  // namespace server
