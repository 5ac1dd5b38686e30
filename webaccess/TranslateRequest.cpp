// Building the Translate request document.
#include "webaccess/TranslateRequest.h"

#include "foundation/UiLanguage.h"
#include "text/AnsiText.h"
#include "text/OptionList.h"
#include "text/XMLBuilders.h"

namespace webaccess {
namespace {

// Assembles the Translate request as text, from the inside out. BuildTranslateParameters joins the
// languages and options, and BuildRemoteTranslateRequest adds ticket and source text before
// wrapping the result. The Format functions make single option elements, which a caller joins and
// passes as the options argument. Values go in unescaped throughout, so markup characters in them
// become part of the document.
constexpr std::u16string_view kSourceLangTag = u"sourceLang";
constexpr std::u16string_view kTargetLangTag = u"targetLang";
constexpr std::u16string_view kUiLangTag = u"uiLang";
constexpr std::u16string_view kOptionsTag = u"Options";
constexpr std::u16string_view kTicketTag = u"TicketValue";
constexpr std::u16string_view kSourceTextTag = u"sourceText";
constexpr std::u16string_view kTranslateTag = u"Translate";
constexpr std::u16string_view kHtmlOption = u"HTML";

}  // namespace

std::u16string BuildTranslateParameters(std::u16string_view sourceLanguage, std::u16string_view targetLanguage,
                                        std::u16string_view options)
{
    std::u16string parameters = text::MakeElement(kSourceLangTag, sourceLanguage, kTranslatePrefix);
    parameters += text::MakeElement(kTargetLangTag, targetLanguage, kTranslatePrefix);
    // The calling thread's language: a request answered in its client's language asks in it too.
    const std::string uiCode = foundation::UiLanguageCodeOf(foundation::CurrentUiLanguage());
    // The language code is narrow text and must be widened before it can join the UTF-16 document.
    parameters += text::MakeElement(kUiLangTag, text::AnsiToWide(uiCode), kTranslatePrefix);
    if (!options.empty()) {
        parameters += text::MakeElement(kOptionsTag, options, kTranslatePrefix);
    }
    return parameters;
}

std::u16string BuildRemoteTranslateRequest(std::u16string_view sourceLanguage, std::u16string_view targetLanguage,
                                           std::u16string_view ticket, std::u16string_view sourceText,
                                           std::u16string_view options)
{
    std::u16string method = BuildTranslateParameters(sourceLanguage, targetLanguage, options);
    // Unlike the options, the ticket is not tested for being empty, so its element is added in
    // either case.
    method += text::MakeElement(kTicketTag, ticket, kTranslatePrefix);
    method += text::MakeElement(kSourceTextTag, sourceText, kTranslatePrefix);
    // The namespace constant binds the prefix "t", the same one kTranslatePrefix puts on the
    // elements inside. The two constants must change together, or the elements would carry an
    // undeclared prefix.
    std::u16string body = text::MakeSOAPBody(kTranslateNamespace, text::MakeElement(kTranslateTag, method, kTranslatePrefix));
    return text::MakeSOAPEnvelope(text::kSoapNamespaces, body);
}

std::u16string FormatOptionElement(std::u16string_view name, std::u16string_view value)
{
    // Built to its full length: no option is cut short, however long its value.
    std::u16string element(text::kOptionStart);
    element += name;
    element += text::kOptionNameEnd;
    element += value;
    element += text::kOptionEnd;
    return element;
}

std::u16string FormatBoolOptionElement(std::u16string_view name, bool flag)
{
    // False is written out as "0" rather than leaving the option out. For example,
    // FormatHtmlOptionElement(true) arrives with the name HTML and leaves as an option of that
    // name with the content 1.
    return FormatOptionElement(name, flag ? u"1" : u"0");
}

std::u16string FormatHtmlOptionElement(bool flag) { return FormatBoolOptionElement(kHtmlOption, flag); }

}  // namespace webaccess
