// The engine commands "GetEngineName" and "GetEngineFeatures".
#include "server/EngineFeaturesQuery.h"
#include "server/HTTPConnectionThread.h"
#include "foundation/LanguageNames.h"
#include "foundation/UiLanguage.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

namespace server {

std::u16string HTTPConnectionThread::GetEngineName(const std::u16string& body)
{
    ParseRequestArgs(body);
    foundation::ScopedUiLanguageOverride inRequestLanguage(foundation::LanguageCodeToUiLanguage(uiLanguageCode));
    return foundation::LanguagePairDisplayName(sourceLang, targetLang);
}

std::u16string HTTPConnectionThread::BuildGetEngineFeaturesReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    return GetEngineFeaturesCached(*this, sourceLang, targetLang, uiLanguageCode, engineMode);
}

void HTTPConnectionThread::HandleGetEngineName(const std::u16string& body)
{
    // An unknown code comes back as the client sent it: escaped, it cannot break the answer.
    SendUtf8Reply(text::MakeElement(u"EngineName", text::EscapeXML(GetEngineName(body), false)), true);
}

void HTTPConnectionThread::HandleGetEngineFeatures(const std::u16string& body)
{
    SendUtf8Reply(BuildGetEngineFeaturesReply(body), true);
}

}  // namespace server
