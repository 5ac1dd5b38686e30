// The features record of a translation engine and its tagged text: what the engine offers a client.
#pragma once

#include "text/OptionList.h"

#include <string>
#include <string_view>
#include <vector>

namespace text {

// Each item writes itself as its element ("V", "F", "FL", "TD") and reads itself from that element's text.
struct EngineFeatureValue {
    std::u16string name;
    std::u16string uiName;

    std::u16string Serialize() const;
    void Parse(std::u16string_view text);
    bool operator==(const EngineFeatureValue&) const = default;
};

struct EngineFeature {
    std::u16string name;
    std::u16string uiName;
    std::u16string type;  // carried unchanged
    std::u16string defaultValue;
    std::vector<EngineFeatureValue> values;

    std::u16string Serialize() const;
    void Parse(std::u16string_view text);
    bool operator==(const EngineFeature&) const = default;
};

struct EngineFeatureList {
    std::u16string name;
    std::u16string uiName;
    bool sourceLanguage = false;
    std::vector<EngineFeature> features;

    std::u16string Serialize() const;
    void Parse(std::u16string_view text);
    bool operator==(const EngineFeatureList&) const = default;
};

struct TechnicalDictionaryInfo {
    std::u16string name;
    std::u16string uiName;

    std::u16string Serialize() const;
    void Parse(std::u16string_view text);
    bool operator==(const TechnicalDictionaryInfo&) const = default;
};

// Supports: 0 none ("N"); alternate words 1 "S" and 2 "I"; dictionary browsing 1 "B" and 2 "E". Their
// meaning is the engines' and clients' business.
class EngineFeatures {
public:
    EngineFeatures() = default;

    // One "Features" element whose value is the record's elements, XML-escaped as a whole (non-ASCII
    // characters stay). A support outside 0 to 2 writes no element.
    std::u16string Serialize() const;
    // Reads a text with or without the escaping layer; elements that are missing leave their fields.
    void Parse(std::u16string_view text);

    bool operator==(const EngineFeatures&) const = default;

    std::u16string vendorCode;
    int alternateWordSupport = 0;
    int dictionaryBrowsingSupport = 0;
    bool compositeEngine = false;
    bool canCreateUserDictionaries = false;
    bool canDeleteUserDictionaries = false;
    OptionMap topLevelFeatures;
    std::vector<EngineFeatureList> featureLists;
    std::vector<TechnicalDictionaryInfo> technicalDictionaries;
    std::vector<std::u16string> userDictionaries;
};

}  // namespace text
