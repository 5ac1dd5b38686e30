// The engine back end: each question of the request handling answered by the engine translation.
#include "server/EngineBackEnd.h"

#include "server/EngineOptions.h"
#include "server/HTTPConnectionThread.h"
#include "server/IdentifiedLanguage.h"
#include "server/SentenceScanning.h"
#include "server/TextTranslation.h"

namespace server {

// Adapts the back-end interface to the free functions of the engine translation and keeps no state
// of its own. Each call is passed on with what the free function needs, such as the peer address
// taken from the connection.
std::u16string EngineTranslationBackEnd::TranslateText(HTTPConnectionThread& connection, platform::Socket* socket,
                                                       const std::u16string& requestText)
{
    return server::TranslateText(connection, socket, requestText, connection.GetPeerAddress());
}

void EngineTranslationBackEnd::ScanSentencesRequest(HTTPConnectionThread& connection, platform::Socket* socket,
                                                    const std::u16string& /*requestText*/, const ClientInfo& /*client*/)
{
    // The request text and client data go unused; the scan gets only the socket and the
    // connection.
    server::ScanSentencesRequest(socket, connection);
}

bool EngineTranslationBackEnd::HasEngineForPair(const text::TranslationRequest& request)
{
    // The entry found is dropped, as only its existence is asked for.
    EngineEntry entry;
    return FindEngine(request, entry);
}

bool EngineTranslationBackEnd::IdentifiedLanguageOverrides(const text::LanguageIdentification& result,
                                                           std::u16string_view requestedLanguage)
{
    // The namespace qualifier is essential: the member has the same name and parameters, so an
    // unqualified call would call itself without end. The same holds for PrepareEngineCall.
    return server::IdentifiedLanguageOverrides(result, requestedLanguage);
}

void EngineTranslationBackEnd::PrepareEngineCall(HTTPConnectionThread& connection, text::TranslationRequest& target,
                                                 std::u16string_view sourceCode, std::u16string_view targetCode)
{
    server::PrepareEngineCall(connection, target, sourceCode, targetCode);
}

void InstallEngineTranslationBackEnd() { SetTranslationBackEnd(std::make_shared<EngineTranslationBackEnd>()); }

}  // namespace server
