// Writing and reading the engine features text by element search.
#include "text/EngineFeatures.h"

#include "text/ElementReading.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

#include <cstddef>

namespace text {
namespace {

// The index in these arrays is the stored number, and writing and reading share them, so a new
// order would change what existing texts mean: "I" is read as 2 and 2 is written as "I".
constexpr std::u16string_view kAlternateWordLetters[] = {u"N", u"S", u"I"};
constexpr std::u16string_view kBrowsingLetters[] = {u"N", u"B", u"E"};

std::u16string SupportElement(std::u16string_view tag, int value, const std::u16string_view (&letters)[3])
{
    // The range test also guards the array index.
    return value >= 0 && value <= 2 ? MakeElement(tag, letters[value]) : std::u16string();
}

// Another letter leaves the value as it was.
void ReadSupport(std::u16string_view letter, int& value, const std::u16string_view (&letters)[3])
{
    // An empty letter, as from a missing element, matches no entry, so value stays.
    for (int i = 0; i < 3; ++i) {
        if (letter == letters[i]) {
            value = i;
        }
    }
}

// The next element of the tag from position on; position moves into it only when it was found, so the
// elements that follow are still read when one is missing.
std::u16string ReadNext(std::u16string_view text, std::u16string_view tag, std::ptrdiff_t& position)
{
    // The search runs on a copy because a miss sets it to -1. Calls must follow the order in which
    // Serialize writes the elements, since the search does not go back.
    std::ptrdiff_t found = position;
    std::u16string value = GetElementText(text, tag, found);
    if (found >= 0) {
        position = found;
    }
    return value;
}

// Every non-empty element of the tag from position on, each handed to read.
template <class Read>
void ForEachElement(std::u16string_view text, std::u16string_view tag, std::ptrdiff_t position, Read read)
{
    // Ends when no further start tag is found. A found element moves position past its start tag,
    // so the loop moves on even over an empty or unclosed element, which is skipped. position is a
    // copy, so the caller's own does not change.
    for (;;) {
        std::u16string value = GetElementText(text, tag, position);
        if (position < 0) {
            return;
        }
        if (!value.empty()) {
            read(value);
        }
    }
}

}  // namespace

std::u16string EngineFeatureValue::Serialize() const
{
    return MakeElement(u"V", MakeElement(u"Name", name) + MakeElement(u"UIName", uiName));
}

void EngineFeatureValue::Parse(std::u16string_view text)
{
    // Both searches can start at the front because a value holds no nested items. "<Name>" does
    // not match inside "<UIName>", as the bracket is part of the search.
    name = GetElementTextW(text, u"Name");
    uiName = GetElementTextW(text, u"UIName");
}

std::u16string EngineFeature::Serialize() const
{
    // The feature's own fields come before its values, which also hold "Name" and "UIName"
    // elements; with the values first, Parse would take the name of a value for that of the
    // feature.
    std::u16string value = MakeElement(u"Name", name) + MakeElement(u"UIName", uiName) + MakeElement(u"Type", type) +
                           MakeElement(u"DefaultValue", defaultValue);
    for (const EngineFeatureValue& item : values) {
        value += item.Serialize();
    }
    return MakeElement(u"F", value);
}

void EngineFeature::Parse(std::u16string_view text)
{
    std::ptrdiff_t position = 0;
    name = ReadNext(text, u"Name", position);
    uiName = ReadNext(text, u"UIName", position);
    type = ReadNext(text, u"Type", position);
    defaultValue = ReadNext(text, u"DefaultValue", position);
    // Starts behind the feature's own fields. The values found are added to those already in the
    // list.
    ForEachElement(text, u"V", position, [&](const std::u16string& element) {
        values.emplace_back().Parse(element);
    });
}

std::u16string EngineFeatureList::Serialize() const
{
    // As in a feature, the list's own names must precede the nested features, which carry elements
    // of the same names.
    std::u16string value =
        MakeElement(u"Name", name) + MakeElement(u"UIName", uiName) + MakeBoolElement(u"SourceLanguage", sourceLanguage);
    for (const EngineFeature& feature : features) {
        value += feature.Serialize();
    }
    return MakeElement(u"FL", value);
}

void EngineFeatureList::Parse(std::u16string_view text)
{
    std::ptrdiff_t position = 0;
    name = ReadNext(text, u"Name", position);
    uiName = ReadNext(text, u"UIName", position);
    // A missing element gives an empty text and so false, as does any text but "1".
    sourceLanguage = ReadNext(text, u"SourceLanguage", position) == u"1";
    // The tag is matched with its brackets, so "F" does not stop at an "FL" element.
    ForEachElement(text, u"F", position, [&](const std::u16string& element) {
        features.emplace_back().Parse(element);
    });
}

std::u16string TechnicalDictionaryInfo::Serialize() const
{
    return MakeElement(u"TD", MakeElement(u"Name", name) + MakeElement(u"UIName", uiName));
}

void TechnicalDictionaryInfo::Parse(std::u16string_view text)
{
    std::ptrdiff_t position = 0;
    name = ReadNext(text, u"Name", position);
    uiName = ReadNext(text, u"UIName", position);
}

std::u16string EngineFeatures::Serialize() const
{
    // The record's own fields lead and the repeated items follow; Parse looks for the "FL"
    // elements from "TopLevelFeatures" on, so that element has to stay ahead of them.
    std::u16string value = MakeElement(u"VendorCode", vendorCode) +
                           SupportElement(u"SupportAlternateWord", alternateWordSupport, kAlternateWordLetters) +
                           SupportElement(u"SupportsDictionaryBrowsing", dictionaryBrowsingSupport, kBrowsingLetters) +
                           MakeBoolElement(u"IsCompositeEngine", compositeEngine) +
                           MakeBoolElement(u"SupportCreatingUDs", canCreateUserDictionaries) +
                           MakeBoolElement(u"SupportDeletingUDs", canDeleteUserDictionaries) +
                           MakeElement(u"TopLevelFeatures", WriteOptionList(topLevelFeatures));
    for (const EngineFeatureList& list : featureLists) {
        value += list.Serialize();
    }
    for (const TechnicalDictionaryInfo& dictionary : technicalDictionaries) {
        value += dictionary.Serialize();
    }
    for (const std::u16string& dictionary : userDictionaries) {
        value += MakeElement(u"UD", dictionary);
    }
    // Escaping comes last, over the finished text, so the inner tags become character data of the
    // one "Features" element.
    return MakeElement(u"Features", EscapeXML(value, false));
}

void EngineFeatures::Parse(std::u16string_view escaped)
{
    // Has to come first: the searches below look for literal "<" and ">", which an escaped text
    // does not contain.
    const std::u16string text = UnescapeXML(escaped);
    // A missing element makes the vendor code empty and the three flags false; the two supports
    // keep the number they had.
    vendorCode = GetElementTextW(text, u"VendorCode");
    ReadSupport(GetElementTextW(text, u"SupportAlternateWord"), alternateWordSupport, kAlternateWordLetters);
    ReadSupport(GetElementTextW(text, u"SupportsDictionaryBrowsing"), dictionaryBrowsingSupport, kBrowsingLetters);
    compositeEngine = GetElementTextW(text, u"IsCompositeEngine") == u"1";
    canCreateUserDictionaries = GetElementTextW(text, u"SupportCreatingUDs") == u"1";
    canDeleteUserDictionaries = GetElementTextW(text, u"SupportDeletingUDs") == u"1";

    std::ptrdiff_t position = 0;
    topLevelFeatures = ReadOptionList(GetElementText(text, u"TopLevelFeatures", position));
    // Without "TopLevelFeatures" position is -1, which would end the loop at once, so the search
    // then starts at 0.
    ForEachElement(text, u"FL", position < 0 ? 0 : position, [&](const std::u16string& element) {
        featureLists.emplace_back().Parse(element);
    });
    // Technical and user dictionaries are searched from the front, so their place among the other
    // elements does not matter.
    ForEachElement(text, u"TD", 0, [&](const std::u16string& element) {
        technicalDictionaries.emplace_back().Parse(element);
    });
    ForEachElement(text, u"UD", 0, [&](const std::u16string& element) { userDictionaries.push_back(element); });
}

}  // namespace text
