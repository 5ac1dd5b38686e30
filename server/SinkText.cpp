// Element extraction, padding, keep-alive blanks and the localised "Unknown Error".
#include "server/SinkText.h"

#include "foundation/Exceptions.h"
#include "foundation/LocalizedText.h"
#include "platform/SocketErrors.h"

namespace server {

// Cuts the first such element out of the text and returns its content. In "a<x>b</x>c" the name
// "x" gives open 1, contentStart 4 and close 5; eight characters are erased from 1, leaving "ac"
// and returning "b". The tag must match exactly, so one with attributes is not found, and without
// a closing tag the text stays as it was. An empty result alone does not tell a missing element
// from an empty one.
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
    // Held until the error has been read, so that the blank does not mix with other sends made
    // under the same lock.
    foundation::CriticalSectionLock lock(&SocketLock());
    if (platform::Send(socket, " ", 1) == platform::SOCKET_ERROR) {
        const int error = platform::GetLastSocketError();
        // A full send buffer is no failure here: the blank carries no content, so it is simply
        // left out.
        if (error != platform::WSAEWOULDBLOCK) {
            throw foundation::WindowsSocketException(error);
        }
    }
}

std::u16string_view UnknownErrorText(int uiLanguage)
{
    static constexpr foundation::LocalizedText kUnknownError{
        u"Unknown Error",
        u"未知错误",
        u"Onbekende fout",
        u"Erreur inconnue",
        u"Unbekannter Fehler",
        u"Errore sconosciuto",
        u"Erro desconhecido",
        u"Error desconocido",
    };
    return kUnknownError.For(uiLanguage);
}

}  // namespace server
