// A provisional version page holding only the version text; the full page with the ability flags replaces it.
#include "server/VersionInfo.h"

#include "server/Answers.h"
#include "text/XMLBuilders.h"

namespace server {

std::u16string VersionText() { return u"1.0 (01/01/2025) - built: " __DATE__ ", " __TIME__; }

std::u16string BuildVersionInfoXml()
{
    static const std::u16string page = WrapInHtmlPage(text::MakeElement(u"Version", VersionText()), u"");
    return page;
}

}  // namespace server
