// The parsed translation request document: languages, options, master options, and the questions asked of them.
#pragma once

#include "text/OptionList.h"

#include <string>
#include <string_view>
#include <vector>

namespace text {

// Names of the request document's elements and of the options read here.
inline constexpr std::u16string_view kSourceLangElement = u"t:sourceLang";
inline constexpr std::u16string_view kTargetLangElement = u"t:targetLang";
inline constexpr std::u16string_view kUiLangElement = u"t:uiLang";
inline constexpr std::u16string_view kOptionsElement = u"t:Options";
inline constexpr std::u16string_view kMasterOptionsElement = u"MasterOptions";
inline constexpr std::u16string_view kTransVersionOption = u"TransVersion";
inline constexpr std::u16string_view kCorrespondingWordOption = u"CorrespondingWord";
inline constexpr std::u16string_view kAddDictionaryOption = u"AddDictionary";
inline constexpr std::u16string_view kUserDictionaryPrefix = u"UDs_";
inline constexpr std::u16string_view kTechnicalDictionaryPrefix = u"TDs_";
inline constexpr std::u16string_view kTranslationFormatOption = u"TranslationFormat";

// A plain value, copied whole into engine calls and sinks. optionsText and options describe the same
// options after ParseRequest and after SetOption with rewrite; in between a consumed option is gone from
// the map only.
class TranslationRequest {
public:
    int transVersion = 1;
    std::u16string sourceLang;
    std::u16string targetLang;
    std::u16string uiLang;
    std::u16string optionsText;
    std::u16string masterOptions;
    std::string documentFormat;
    bool supportsUserDictionaries = true;
    bool supportsTechnicalDictionaries = true;
    int engineMode = 0;
    std::u16string ticket;
    int accountId = -1;
    bool noTickle = true;
    OptionMap options;

    // Fills the record from a request document by text search. Bad input gives empty fields, never an
    // exception.
    void ParseRequest(std::u16string_view requestText);

    // The text of the element; a prefixed name ("t:sourceLang") also finds the element without prefix.
    static std::u16string GetElement(std::u16string_view text, std::u16string_view name);

    // Replaces the map by the options of the list, leaving out dictionaries the server does not support.
    void LoadOptions(std::u16string_view list);

    // The option's value, or the default. An empty map is first filled from optionsText. With consume the
    // option is removed from the map (not from optionsText).
    std::u16string GetOption(std::u16string_view name, std::u16string_view defaultValue, bool consume);
    std::u16string GetOptionOrDefault(std::u16string_view name, std::u16string_view defaultValue);
    bool GetBoolOption(std::u16string_view name, bool defaultFlag);

    // The names prefix0, prefix1, ... up to the first whose value is missing or empty.
    std::vector<std::u16string> GetNumberedOptions(std::u16string_view prefix);

    // Inserts or replaces the option; with rewrite, optionsText is rebuilt from the map.
    void SetOption(std::u16string_view name, std::u16string_view value, bool rewrite);

    // "text", "html", "xml", "rtf", "doc", "pdf" or the "TranslationFormat" given, from the options and,
    // for text, a look at the start of the source text. Also kept in documentFormat.
    std::string GetDocumentFormat(std::u16string_view sourceText);
};

}  // namespace text
