// The version page built once from the built-in version text and the server's ability settings.
#include "server/VersionInfo.h"

#include "foundation/CodePageConversion.h"
#include "foundation/RegistryPrefs.h"
#include "server/Answers.h"
#include "server/HTTPConnectionThread.h"
#include "server/HostFeaturesCachePrefs.h"
#include "server/OnceValue.h"
#include "text/XMLBuilders.h"

#include <cstdint>

namespace server {
namespace {

constexpr const char* kReleaseVersion = "1.0";
constexpr const char* kReleaseDate = "01/01/2025";

OnceValue<std::u16string>& KeptPage()
{
    static OnceValue<std::u16string> page;
    return page;
}

std::u16string MakePage()
{
    foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
    auto flag = [&key](const char* name, std::uint32_t defaultValue) { return key.ReadDword(name, defaultValue) != 0; };
    std::u16string body = text::MakeElement(u"Version", foundation::AnsiToWide(GetVersionText()));
    body += text::MakeBoolElement(u"AlternateWord", flag("SupportsAlternateWord", 1));
    body += text::MakeBoolElement(u"UserDictionaries", flag("SupportsUserDictionaries", 1));
    body += text::MakeBoolElement(u"TechnicalDictionaries", flag("SupportsTechnicalDictionaries", 1));
    body += text::MakeBoolElement(u"Arabic", true);
    body += text::MakeBoolElement(u"Hebrew", true);
    body += text::MakeBoolElement(u"RTF", flag("SupportsRTF", 1));
    body += text::MakeBoolElement(u"DOC", flag("SupportsDoc", 1));
    body += text::MakeBoolElement(u"PDF", flag("SupportsPDF", 0));
    std::u16string page = WrapInHtmlPage(body, u"");

    // The client components of this machine read the local server's version from here without asking it;
    // a cache that cannot be written only costs them a question.
    try {
        HostFeaturesCachePrefs("localhost").SetString("localhost", foundation::WideToAnsi(page));
    } catch (...) {
    }
    return page;
}

}  // namespace

std::string GetVersionText()
{
    return std::string(kReleaseVersion) + " (" + kReleaseDate + ") - built: " __DATE__ ", " __TIME__;
}

std::u16string BuildVersionInfoXml() { return KeptPage().Get(MakePage); }

void ResetVersionInfoForTesting() { KeptPage().Reset(); }

void HTTPConnectionThread::HandleVersionInfo() { SendUtf8Reply(BuildVersionInfoXml(), true); }

}  // namespace server
