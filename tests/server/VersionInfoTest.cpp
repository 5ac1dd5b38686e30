// "VersionInfo.htm" and "ServiceDescription_Translator.xml": their answers, settings, caching and failures.
#include "Exchange.h"
#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "platform/EmbeddedResources.h"
#include "server/HostFeaturesCachePrefs.h"
#include "server/ServerSettings.h"
#include "server/ServiceDescription.h"
#include "server/VersionInfo.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <cctype>

namespace server {
namespace {

using testing::Exchange;

// Sends raw request texts through Exchange and compares the complete answers with ones put
// together here. The version page and the service description are each built on the first
// successful request and then kept, so a changed setting shows only after a reset; several tests
// rely on this and others check it. The fixture gives each test a temporary registry and clears
// the kept texts before and after it. OwnDescriptions also swaps the stored description resource
// for a text of the test's own.
const std::string kVersionRequest = "GET /VersionInfo.htm HTTP/1.0\r\n\r\n";
const std::string kDescriptionRequest = "GET /ServiceDescription_Translator.xml HTTP/1.0\r\n\r\n";

std::string XmlAnswer(const std::string& body)
{
    // The length counts the bytes of the UTF-8 body, not its characters.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Digit i of the flags belongs to names[i], so "11111110" turns everything on but PDF. The string
// may have at most eight digits, as the loop runs over the digits and not over the names. The
// version comes from GetVersionText itself; its form is checked in a test of its own.
std::string VersionPage(const std::string& flags)
{
    const char* names[] = {"AlternateWord", "UserDictionaries", "TechnicalDictionaries", "Arabic",
                           "Hebrew",        "RTF",              "DOC",                   "PDF"};
    std::string body = "<Version>" + GetVersionText() + "</Version>\n";
    for (std::size_t i = 0; i < flags.size(); ++i) {
        body += std::string("<") + names[i] + ">" + flags[i] + "</" + names[i] + ">\n";
    }
    return "<HTML>\r\n<HEAD></HEAD>\n<BODY>\r\n" + body + "</BODY>\n</HTML>\n";
}

// As the members are built before the constructor body and destroyed after the destructor body,
// Reset runs both times with the temporary registry in place.
class VersionPages : public ::testing::Test {
protected:
    VersionPages() { Reset(); }
    ~VersionPages() override { Reset(); }
    // Clears what is built from the settings along with the settings themselves; clearing only one
    // of them could leave an old page or an old value in use. Static, and also called between the
    // cases of a test.
    static void Reset()
    {
        ResetVersionInfoForTesting();
        ResetServiceDescriptionForTesting();
        ResetServerSettingsForTesting();
        foundation::ResetRegistryPrefsForTesting();
    }

    testing_support::TemporaryRegistry registry_;
    foundation::Registry key_{foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath};
};

// Whether the text fits the pattern: '9' a digit, '_' a blank or a digit, 'A' and 'a' a capital and a small letter.
bool Fits(const std::string& text, const std::string& pattern)
{
    // Equal lengths are required first, which keeps pattern[i] within range below.
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character tests of cctype are undefined for negative values, which a plain char
        // above 127 can have.
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Characters other than these four stand for themselves, so a pattern cannot ask for a
        // literal '9', '_', 'A' or 'a'.
        bool fits = pattern[i] == '9'   ? std::isdigit(c) != 0
                    : pattern[i] == '_' ? c == ' ' || std::isdigit(c) != 0
                    : pattern[i] == 'A' ? std::isupper(c) != 0
                    : pattern[i] == 'a' ? std::islower(c) != 0
                                        : c == static_cast<unsigned char>(pattern[i]);
        if (!fits) {
            return false;
        }
    }
    return true;
}

TEST_F(VersionPages, VersionTextHasItsForm)
{
    const std::string text = GetVersionText();
    // The part before the first blank is the version itself; it must not be empty, but its form is
    // left open. The check has to be an ASSERT, because substr would throw on npos.
    const std::size_t blank = text.find(' ');
    ASSERT_NE(blank, std::string::npos) << text;
    EXPECT_GT(blank, 0u) << text;
    // "_9" allows a day of one digit padded with a blank: "Jan  5" fits "Aaa _9".
    EXPECT_TRUE(Fits(text.substr(blank), " (99/99/9999) - built: Aaa _9 9999, 99:99:99")) << text;
}

TEST_F(VersionPages, DefaultsAnswerEveryAbilityButPdf)
{
    EXPECT_EQ(Exchange(kVersionRequest), XmlAnswer(VersionPage("11111110")));
}

// Changes one setting at a time and expects only its own digit to differ from the defaults:
// "SupportsRTF" at 0 clears the sixth, giving "11111010".
TEST_F(VersionPages, SettingsChooseTheFlags)
{
    struct Case {
        const char* setting;
        std::uint32_t value;
        std::string flags;
    };
    const Case cases[] = {
        {"SupportsPDF", 1, "11111111"},
        {"SupportsAlternateWord", 0, "01111110"},
        {"SupportsUserDictionaries", 0, "10111110"},
        {"SupportsTechnicalDictionaries", 0, "11011110"},
        {"SupportsRTF", 0, "11111010"},
        {"SupportsDoc", 0, "11111100"},
        {"SupportsDoc", 7, "11111110"},  // any value but 0 is on
    };
    for (const Case& c : cases) {
        key_.SetDword(c.setting, c.value);
        // Without this the page kept from the case before would be answered again.
        ResetVersionInfoForTesting();
        EXPECT_EQ(Exchange(kVersionRequest), XmlAnswer(VersionPage(c.flags))) << c.setting;
        // Puts the setting back to its default, so that the next case differs from the defaults in
        // one place only.
        key_.DeleteValue(c.setting);
    }
}

TEST_F(VersionPages, PageIsKeptUntilTheNextStart)
{
    key_.SetDword("SupportsPDF", 1);
    const std::string first = Exchange(kVersionRequest);
    EXPECT_EQ(first, XmlAnswer(VersionPage("11111111")));
    // Changed without a reset, so neither the PDF nor the RTF flag may move in the answers below.
    key_.SetDword("SupportsPDF", 0);
    key_.SetDword("SupportsRTF", 0);
    EXPECT_EQ(Exchange(kVersionRequest), first);
    // The direct call has to return the same kept page as the request does, not build a new one
    // from the changed settings.
    EXPECT_EQ(foundation::WideToBytes(BuildVersionInfoXml(), foundation::kCodePageUtf8, false),
              VersionPage("11111111"));
}

// Building the page also writes a copy to the registry, under "localhost" and in the ANSI code
// page rather than UTF-8.
TEST_F(VersionPages, FirstBuildStoresThePageForTheLocalClients)
{
    const std::u16string page = BuildVersionInfoXml();
    std::string stored;
    ASSERT_TRUE(HostFeaturesCachePrefs("localhost").GetString("localhost", stored));
    EXPECT_EQ(stored, foundation::WideToAnsi(page));
    EXPECT_EQ(HostFeaturesCachePrefs("localhost").GetHive(), foundation::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(HostFeaturesCachePrefs("localhost").GetPath(), "Software\\HGX\\ServerCache\\localhost\\HostFeatures");
}

TEST_F(VersionPages, CacheThatCannotBeWrittenIsIgnored)
{
    // Both hives refuse writes before the page is first built, so the copy cannot be stored in
    // either; the client must get the full page all the same.
    platform::SetHiveWritable(platform::HKEY_LOCAL_MACHINE, false);
    platform::SetHiveWritable(platform::HKEY_CURRENT_USER, false);
    EXPECT_EQ(Exchange(kVersionRequest), XmlAnswer(VersionPage("11111110")));
    platform::SetHiveWritable(platform::HKEY_CURRENT_USER, true);
}

// The stored description: the root element and everything in it, with the address added.
TEST_F(VersionPages, DescriptionCarriesTheConfiguredAddress)
{
    struct Case {
        const char* host;  // nullptr: not set
        std::string uri;
    };
    // An empty host counts as not set. Characters that would break the attribute are escaped: h"<&
    // becomes h&quot;&lt;&amp;.
    const Case cases[] = {
        {nullptr, "uri=\"http://localhost/\""},
        {"", "uri=\"http://localhost/\""},
        {"translate.example.org", "uri=\"http://translate.example.org/\""},
        {"h\"<&", "uri=\"http://h&quot;&lt;&amp;/\""},
    };
    for (const Case& c : cases) {
        // The description is kept after its first build, so without this each case would see the
        // first host.
        Reset();
        if (c.host) {
            key_.SetString("ServiceHost", c.host);
        }
        std::string answer = Exchange(kDescriptionRequest);
        std::size_t body = answer.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos);
        // The expected answer is built from the received body, so this line checks the status, the
        // headers and the length; the content is checked below.
        EXPECT_EQ(answer, XmlAnswer(answer.substr(body + 4))) << c.uri;
        std::string xml = answer.substr(body + 4);
        EXPECT_TRUE(xml.starts_with("<serviceDescription name=\"SOAPREFERENCESERVERLib\"")) << xml;
        EXPECT_TRUE(xml.ends_with("</serviceDescription>")) << xml;
        EXPECT_EQ(xml.find("<?xml"), std::string::npos);
        EXPECT_EQ(xml.find("<!--"), std::string::npos);
        EXPECT_NE(xml.find("<addresses><address " + c.uri + "/></addresses>"), std::string::npos) << xml;
        // First and last match coincide, so there is exactly one address. The blank after the name
        // keeps "<addresses>" from matching.
        EXPECT_EQ(xml.find("<address "), xml.rfind("<address ")) << xml;
        for (const char* part : {"<requestResponse name=\"Translate\">", "Translator:TranslateResponse",
                                 "sourceLang targetLang sourceText", "<implements name=\"Translator\"/>",
                                 "<element name=\"return\" type=\"dt:string\"/>"}) {
            EXPECT_NE(xml.find(part), std::string::npos) << part;
        }
        key_.DeleteValue("ServiceHost");
    }
}

// Descriptions of the test's own, in Windows-1252 as the stored one.
class OwnDescriptions : public VersionPages {
protected:
    // The table points into text_ and does not copy it, so the member has to be filled first and
    // must stay unchanged while the table is in use. May be called again within a test to change
    // the resource.
    void Use(std::string text)
    {
        text_ = std::move(text);
        table_.emplace(std::vector<platform::ResourceTable::Entry>{
            {"SOAP_SERVICE_DESCRIPTION", "201",
             {reinterpret_cast<const unsigned char*>(text_.data()), text_.size()}}});
        scope_.reset();
        scope_.emplace(*table_);
    }

    // Declared in the order of dependence: destruction runs backwards, so the scope ends before
    // its table, and the table before the text.
    std::string text_;
    std::optional<platform::ResourceTable> table_;
    std::optional<platform::ScopedResourceModule> scope_;
};

// The name is matched without its prefix and in full: "s:addresses" gets an address after its
// existing child, "addresses2" gets none. The byte E9 is read as Windows-1252 and becomes U+00E9,
// and the XML declaration and the comment are dropped.
TEST_F(OwnDescriptions, EveryAddressesElementGetsOneAddress)
{
    Use("<?xml version='1.0'?><!-- x --><d xmlns:s='urn:s'>\xE9<addresses/><a><s:addresses><b/></s:addresses>"
        "<addresses2/></a></d>");
    EXPECT_EQ(ComputeNewSOAPServiceXML(201),
              u"<d xmlns:s=\"urn:s\">\u00E9<addresses><address uri=\"http://localhost/\"/></addresses><a><s:addresses>"
              u"<b/><address uri=\"http://localhost/\"/></s:addresses><addresses2/></a></d>");
}

TEST_F(OwnDescriptions, MissingOrBadResourcesThrow)
{
    Use("<d><addresses/></d>");
    // The table holds only number 201, so 202 is not found.
    EXPECT_THROW(ComputeNewSOAPServiceXML(202), foundation::HResultException);
    Use("<d><addresses></d>");
    // Written as try and catch because the line number has to be read from the exception.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        ComputeNewSOAPServiceXML(201);
        ADD_FAILURE() << "no exception";
    } catch (const foundation::XMLParsingExcepton& failure) {
        EXPECT_EQ(failure.LineNum(), 1);
    }
}

TEST_F(OwnDescriptions, FailedBuildIsAnsweredAndTriedAgain)
{
    Use("<d><addresses></d>");
    std::string answer = Exchange(kDescriptionRequest);
    EXPECT_TRUE(answer.starts_with("HTTP/1.0 400\r\n\r\n\r\nError parsing XML request: ")) << answer;
    // No reset comes between the two requests, so the good answer below shows that a failed build
    // is not kept.
    Use("<d><addresses/></d>");
    const std::string fixed = "<d><addresses><address uri=\"http://localhost/\"/></addresses></d>";
    EXPECT_EQ(Exchange(kDescriptionRequest), XmlAnswer(fixed));
    // Kept from now on, whatever the resource holds.
    Use("<e/>");
    EXPECT_EQ(Exchange(kDescriptionRequest), XmlAnswer(fixed));
}

}  // namespace
}  // namespace server
