// The translation back end that hands checked requests to the installed engines.
#pragma once

#include "server/TranslationBackEnd.h"

namespace server {

class EngineTranslationBackEnd final : public TranslationBackEnd {
public:
    std::u16string TranslateText(HTTPConnectionThread& connection, platform::Socket* socket,
                                 const std::u16string& requestText) override;
    void ScanSentencesRequest(HTTPConnectionThread& connection, platform::Socket* socket,
                              const std::u16string& requestText, const ClientInfo& client) override;
    bool HasEngineForPair(const text::TranslationRequest& request) override;
    bool IdentifiedLanguageOverrides(const text::LanguageIdentification& result,
                                     std::u16string_view requestedLanguage) override;
    void PrepareEngineCall(HTTPConnectionThread& connection, text::TranslationRequest& target,
                           std::u16string_view sourceCode, std::u16string_view targetCode) override;
};

// Makes the engine back end the one in force; the program does this at start.
void InstallEngineTranslationBackEnd();

}  // namespace server
