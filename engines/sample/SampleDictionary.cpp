// The sample engine's dictionary texts and its process-wide user dictionaries.
#include "engines/sample/SampleDictionary.h"

#include "engines/sample/SampleText.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace sample_engine {

namespace {

// Guards the map and the lists in it. Dictionaries takes no lock itself, so its callers have to
// hold this one for as long as they use the reference.
std::mutex dictionariesLock;

// The key is the class name. The transparent comparison lets UserDictionaries search with a string
// view without building a string first.
std::map<std::u16string, std::vector<std::u16string>, std::less<>>& Dictionaries()
{
    // The map is never deleted, so calls that still arrive while the process is ending, perhaps
    // from detached threads, don't meet a destroyed object.
    static auto* dictionaries = new std::map<std::u16string, std::vector<std::u16string>, std::less<>>;
    return *dictionaries;
}

// Decimal digits are ASCII, so copying each char into a char16_t keeps its value.
std::u16string Number(std::size_t value)
{
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string FeaturesText(std::u16string_view alternateWord, std::u16string_view browsing,
                            std::u16string_view source, std::u16string_view target,
                            const std::vector<std::u16string>& userDictionaries)
{
    std::u16string pair(source);
    // The pair is written with a hyphen, so "en" and "fr" give "en-fr".
    pair.append(u"-").append(target);
    std::u16string elements = Element(u"VendorCode", u"Sample") + Element(u"SupportAlternateWord", alternateWord) +
                              Element(u"SupportsDictionaryBrowsing", browsing) +
                              Element(u"IsCompositeEngine", u"0") + Element(u"SupportCreatingUDs", u"1") +
                              Element(u"SupportDeletingUDs", u"1") +
                              Element(u"TopLevelFeatures", u"<t:Option Name=\"Pair\">" + pair + u"</t:Option>");
    std::u16string feature = Element(u"Name", u"Formality") + Element(u"UIName", u"Formality") +
                             Element(u"Type", u"list") + Element(u"DefaultValue", u"plain") +
                             Element(u"V", Element(u"Name", u"plain") + Element(u"UIName", u"Plain")) +
                             Element(u"V", Element(u"Name", u"polite") + Element(u"UIName", u"Polite"));
    // The feature nests inside a list entry: FL holds F, and F holds one V for each allowed value.
    // The default "plain" is the name of the first V.
    elements += Element(u"FL", Element(u"Name", u"Style") + Element(u"UIName", u"Style & tone") +
                                   Element(u"SourceLanguage", u"0") + Element(u"F", feature));
    elements += Element(u"TD", Element(u"Name", u"Law") + Element(u"UIName", u"Law"));
    for (const std::u16string& name : userDictionaries) {
        elements += Element(u"UD", name);
    }
    // The inner elements are built as plain markup and escaped here once, all together. The reader
    // therefore gets them as the text of a single element and has to parse that text again.
    return Element(u"Features", EscapeXml(elements));
}

std::u16string Echo(std::u16string_view className, std::u16string_view text)
{
    // The text is added unescaped, so the answer repeats exactly what was passed in.
    std::u16string echo = u"{";
    echo.append(className).append(u"}").append(text);
    return echo;
}

std::u16string BrowseResult(std::size_t number, std::u16string_view search)
{
    return u"<Entry n=\"" + Number(number) + u"\">" + EscapeXml(search) + u"</Entry>";
}

std::u16string DictionaryInfoText(const std::vector<std::u16string>& userDictionaries)
{
    std::u16string list;
    for (const std::u16string& name : userDictionaries) {
        // Here the UD elements stay real markup, so each name is escaped by itself, unlike in
        // FeaturesText where the whole is escaped at the end.
        list += Element(u"UD", EscapeXml(name));
    }
    return Element(u"Dictionaries", list);
}

bool CreateUserDictionary(std::u16string_view className, std::u16string_view name)
{
    std::lock_guard lock(dictionariesLock);
    // Indexing adds an empty list for a class not seen before, even if the name is then refused.
    // UserDictionaries gives the same answer for an empty list and for a missing one.
    auto& names = Dictionaries()[std::u16string(className)];
    // The comparison is exact, so names that differ in case are different dictionaries. Test and
    // insertion happen under one lock, which keeps two threads from both adding the same name.
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) {
        return false;
    }
    names.emplace_back(name);
    return true;
}

bool DeleteUserDictionary(std::u16string_view className, std::u16string_view name)
{
    std::lock_guard lock(dictionariesLock);
    auto& names = Dictionaries()[std::u16string(className)];
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
        return false;
    }
    // Erasing shifts the later names down and so keeps the creation order.
    names.erase(found);
    return true;
}

std::vector<std::u16string> UserDictionaries(std::u16string_view className)
{
    std::lock_guard lock(dictionariesLock);
    auto found = Dictionaries().find(className);
    // The result is a copy made while the lock is held, so the caller can walk through it while
    // other threads create or delete dictionaries.
    return found == Dictionaries().end() ? std::vector<std::u16string>() : found->second;
}

}  // namespace sample_engine
