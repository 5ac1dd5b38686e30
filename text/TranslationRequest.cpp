// Parsing of the request document and the option operations of a request.
#include "text/TranslationRequest.h"

#include "foundation/LanguageNames.h"
#include "text/AnsiText.h"
#include "text/AsciiCase.h"
#include "text/DecimalNumbers.h"
#include "text/DictionarySupport.h"
#include "text/ElementReading.h"
#include "text/URLEncoding.h"

#include <climits>

namespace text {
namespace {

// A request document is turned into languages, master options and a map of options, and later
// questions about its options are answered from that map. ParseRequest reads the elements, lets
// LoadOptions fill the map, then consumes or adds a few options and writes the map back as
// optionsText. The option getters go through GetOption, which can also take an entry out of the
// map. Dictionary support must be known before the options are loaded, because LoadOptions filters
// by it.
bool StartsWith(std::u16string_view text, std::u16string_view prefix)
{
    // For a shorter text substr stops at its end, and the comparison is then false.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

void TranslationRequest::ParseRequest(std::u16string_view requestText)
{
    const DictionarySupport support = CurrentDictionarySupport();
    supportsUserDictionaries = support.userDictionaries;
    supportsTechnicalDictionaries = support.technicalDictionaries;

    // A copy is needed because the master options are erased from it below.
    std::u16string work(requestText);
    sourceLang = GetElement(work, kSourceLangElement);
    targetLang = GetElement(work, kTargetLangElement);
    uiLang = GetElement(work, kUiLangElement);

    // The master options are cut out, so that no later read finds an element inside them.
    std::ptrdiff_t masterStart = 0;
    masterOptions = GetElementText(work, kMasterOptionsElement, masterStart);
    if (!masterOptions.empty()) {
        work.erase(static_cast<std::size_t>(masterStart), masterOptions.size());
    }

    LoadOptions(URLDecodeW(GetElement(work, kOptionsElement)));

    // Consumed, so TransVersion does not appear in the optionsText written at the end. A missing
    // option reads as "0", and emplace then adds CorrespondingWord only if the request did not
    // give it.
    transVersion = ParseDecimal(GetOption(kTransVersionOption, u"0", true));
    if (transVersion == 0) {
        options.emplace(kCorrespondingWordOption, u"0");
    }

    if (supportsTechnicalDictionaries) {
        const std::u16string subject = GetOption(kAddDictionaryOption, u"", true);
        if (!subject.empty()) {
            // The names are numbered from 0 without a gap, so their count is the next number:
            // after TDs_0 and TDs_1 the subject's code goes under TDs_2.
            const std::size_t count = GetNumberedOptions(kTechnicalDictionaryPrefix).size();
            std::u16string name(kTechnicalDictionaryPrefix);
            name += IntToWString(static_cast<int>(count));
            options.emplace(std::move(name), foundation::SubjectDomainCode(sourceLang, targetLang, subject));
        }
    }

    optionsText = WriteOptionList(options);
}

std::u16string TranslationRequest::GetElement(std::u16string_view text, std::u16string_view name)
{
    std::u16string value = GetElementTextW(text, name);
    if (value.empty() && name.size() >= 2 && name[1] == u':') {
        value = GetElementTextW(text, name.substr(2));
    }
    return value;
}

void TranslationRequest::LoadOptions(std::u16string_view list)
{
    options.clear();
    std::size_t position = 0;
    std::u16string name;
    std::u16string value;
    while (ReadNextOption(list, position, name, value)) {
        if ((!supportsUserDictionaries && StartsWith(name, kUserDictionaryPrefix)) ||
            (!supportsTechnicalDictionaries && StartsWith(name, kTechnicalDictionaryPrefix))) {
            continue;
        }
        // When a name occurs twice in the list, emplace keeps the first value.
        options.emplace(std::move(name), std::move(value));
    }
}

std::u16string TranslationRequest::GetOption(std::u16string_view name, std::u16string_view defaultValue,
                                             bool consume)
{
    if (options.empty()) {
        options = ReadOptionList(optionsText);
    }
    const auto found = options.find(name);
    if (found == options.end()) {
        return std::u16string(defaultValue);
    }
    if (!consume) {
        return found->second;
    }
    // Moved out before the erase, which destroys the entry that found points to.
    std::u16string value = std::move(found->second);
    options.erase(found);
    return value;
}

std::u16string TranslationRequest::GetOptionOrDefault(std::u16string_view name, std::u16string_view defaultValue)
{
    return GetOption(name, defaultValue, false);
}

bool TranslationRequest::GetBoolOption(std::u16string_view name, bool defaultFlag)
{
    return IsTrueString(GetOptionOrDefault(name, defaultFlag ? u"1" : u"0"));
}

std::vector<std::u16string> TranslationRequest::GetNumberedOptions(std::u16string_view prefix)
{
    std::vector<std::u16string> names;
    for (int index = 0;; ++index) {
        std::u16string name(prefix);
        name += IntToWString(index);
        // A gap ends the search: with UDs_0 and UDs_2 set, only UDs_0 is returned.
        if (GetOptionOrDefault(name, u"").empty()) {
            return names;
        }
        names.push_back(std::move(name));
    }
}

void TranslationRequest::SetOption(std::u16string_view name, std::u16string_view value, bool rewrite)
{
    options.insert_or_assign(std::u16string(name), std::u16string(value));
    if (rewrite) {
        optionsText = WriteOptionList(options);
    }
}

std::string TranslationRequest::GetDocumentFormat(std::u16string_view sourceText)
{
    std::string format = WideToAnsi(GetOptionOrDefault(kTranslationFormatOption, u""));
    if (!format.empty()) {
        // Turned into "text" so that a given "TXT" also gets the look at the source below.
        if (EqualsIgnoreAsciiCase<char>(format, "txt")) {
            format = "text";
        }
    } else {
        static constexpr std::pair<std::u16string_view, const char*> kFormatOptions[] = {
            {u"HTML", "html"}, {u"RTF", "rtf"}, {u"DOC", "doc"}, {u"PDF", "pdf"}, {u"XML", "xml"},
        };
        format = "text";
        // The first true option in table order wins, so HTML and PDF both set give "html".
        for (const auto& [option, name] : kFormatOptions) {
            if (GetBoolOption(option, false)) {
                format = name;
                break;
            }
        }
    }
    if (format == "text") {
        // Lower-casing lets upper-case HTML tags match too; 500 is only an upper limit, as substr
        // accepts shorter texts.
        const std::u16string start = AsciiLowerCopy(sourceText.substr(0, 500));
        // XML is tested first, so an XHTML page with an XML declaration near its start is "xml"
        // and not "html".
        if (start.find(u"<?xml version") != std::u16string::npos) {
            format = "xml";
        } else if (start.find(u"<!doctype html") != std::u16string::npos ||
                   start.find(u"<html") != std::u16string::npos) {
            format = "html";
        }
    }
    documentFormat = format;
    return format;
}

}  // namespace text
