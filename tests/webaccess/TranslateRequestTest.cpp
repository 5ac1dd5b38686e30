// Tests of the Translate request builder: the whole document, the options element and the option forms.
#include "webaccess/TranslateRequest.h"

#include "foundation/UiLanguage.h"

#include <gtest/gtest.h>

namespace {

using namespace webaccess;

TEST(TranslateRequest, WholeDocumentInOrderWithEmptyTicketAndNoOptions)
{
    // The request carries the thread's UI language, so it is fixed here to make the expected text
    // the same on every machine.
    foundation::ScopedUiLanguageOverride english(foundation::kUiEnglish);
    // The source text goes in exactly as given, with its tags and bare ampersand, so any escaping
    // is up to the caller. The empty ticket still gets its element, while empty options leave out
    // the t:Options element altogether.
    EXPECT_EQ(BuildRemoteTranslateRequest(u"en", u"fr", u"", u"<p>a & b</p>", u""),
              u"<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              u"SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
              u"<SOAP:Body xmlns:t='urn:wendlemark:translator'><t:Translate><t:sourceLang>en</t:sourceLang>\n"
              u"<t:targetLang>fr</t:targetLang>\n<t:uiLang>en</t:uiLang>\n<t:TicketValue></t:TicketValue>\n"
              u"<t:sourceText><p>a & b</p></t:sourceText>\n</t:Translate>\n</SOAP:Body>\n</SOAP:Envelope>\n");
}

TEST(TranslateRequest, OptionsElementOnlyWhenThereAreOptions)
{
    foundation::ScopedUiLanguageOverride english(foundation::kUiEnglish);
    // Option elements are simply joined; BuildTranslateParameters puts the t:Options element
    // around them and keeps their order.
    const std::u16string options = FormatHtmlOptionElement(true) + FormatOptionElement(u"BaseRefForWebPage", u"x");
    EXPECT_EQ(BuildTranslateParameters(u"de", u"en", options),
              u"<t:sourceLang>de</t:sourceLang>\n<t:targetLang>en</t:targetLang>\n<t:uiLang>en</t:uiLang>\n"
              u"<t:Options><t:Option Name=\"HTML\">1</t:Option><t:Option Name=\"BaseRefForWebPage\">x</t:Option>"
              u"</t:Options>\n");
    // Searching for the bare word also catches an empty wrapper element.
    EXPECT_EQ(BuildTranslateParameters(u"de", u"en", u"").find(u"Options"), std::u16string::npos);
}

TEST(TranslateRequest, UiLanguageOfTheCallingThread)
{
    struct Case {
        int language;
        std::u16string_view code;
    } cases[] = {
        {foundation::kUiGerman, u"de"},
        {foundation::kUiChinese, u"zh"},
        {foundation::kUiEnglish, u"en"},
        // Numbers without a code of their own here ask in English.
        {5, u"en"},
        {99, u"en"},
    };
    for (const Case& c : cases) {
        // The override ends with each pass of the loop, so the next language starts from the
        // thread's own setting.
        foundation::ScopedUiLanguageOverride language(c.language);
        const std::u16string request = BuildRemoteTranslateRequest(u"en", u"de", u"t", u"x", u"");
        // The code is looked for together with its tags, because "en" and "de" also occur in the
        // request as source and target language.
        EXPECT_NE(request.find(u"<t:uiLang>" + std::u16string(c.code) + u"</t:uiLang>\n"), std::u16string::npos)
            << c.language;
    }
}

TEST(TranslateRequest, OptionForms)
{
    // Switches are written as the digits 1 and 0, and the HTML option has the same form as the
    // other boolean options.
    EXPECT_EQ(FormatHtmlOptionElement(true), u"<t:Option Name=\"HTML\">1</t:Option>");
    EXPECT_EQ(FormatHtmlOptionElement(false), u"<t:Option Name=\"HTML\">0</t:Option>");
    EXPECT_EQ(FormatBoolOptionElement(u"UseHTTPS", true), u"<t:Option Name=\"UseHTTPS\">1</t:Option>");
    // Longer than any fixed buffer would hold: kept whole.
    const std::u16string value(3000, u'v');
    EXPECT_EQ(FormatOptionElement(u"N", value), u"<t:Option Name=\"N\">" + value + u"</t:Option>");
}

}  // namespace
