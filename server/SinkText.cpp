// Element extraction, padding, keep-alive blanks and the localised "Unknown Error".
#include "server/SinkText.h"

#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"
#include "platform/SocketErrors.h"

namespace server {

std::u16string ExtractElement(std::u16string& text, std::u16string_view name)
{
    const std::u16string openTag = u"<" + std::u16string(name) + u">";
    const std::u16string closeTag = u"</" + std::u16string(name) + u">";
    const std::size_t open = text.find(openTag);
    if (open == std::u16string::npos) {
        return {};
    }
    const std::size_t contentStart = open + openTag.size();
    const std::size_t close = text.find(closeTag, contentStart);
    if (close == std::u16string::npos) {
        return {};
    }
    std::u16string content = text.substr(contentStart, close - contentStart);
    text.erase(open, close + closeTag.size() - open);
    return content;
}

void WritePaddingLines(ResponseSink& response)
{
    const std::string line = std::string(kPaddingBlanks, ' ') + "\r\n";
    for (int i = 0; i < kPaddingLines; ++i) {
        response.Write(line);
    }
}

void SendKeepAliveBlank(Socket socket, const text::TranslationRequest& request)
{
    if (request.noTickle) {
        return;
    }
    foundation::CriticalSectionLock lock(&SocketLock());
    if (platform::Send(socket, " ", 1) == platform::SOCKET_ERROR) {
        const int error = platform::GetLastSocketError();
        if (error != platform::WSAEWOULDBLOCK) {
            throw foundation::WindowsSocketException(error);
        }
    }
}

std::u16string_view UnknownErrorText(int uiLanguage)
{
    switch (uiLanguage) {
    case foundation::kUiChinese: return u"未知错误";
    case foundation::kUiDutch: return u"Onbekende fout";
    case foundation::kUiFrench: return u"Erreur inconnue";
    case foundation::kUiGerman: return u"Unbekannter Fehler";
    case foundation::kUiItalian: return u"Errore sconosciuto";
    case foundation::kUiPortuguese: return u"Erro desconhecido";
    case foundation::kUiSpanish: return u"Error desconocido";
    default: return u"Unknown Error";
    }
}

}  // namespace server
