// Message tables of the HTTP client: English serves every UI language without its own text.
#include "webaccess/WebAccessTexts.h"

#include "foundation/CodePageConversion.h"
#include "foundation/LocalizedText.h"
#include "foundation/MessageFormat.h"

#include <string_view>

namespace webaccess {
namespace {

// Makes the HTTP client's messages from tables that hold one text per language. Current() picks
// the entry, which is then formatted with the host or address, or simply converted to narrow text.
// The formatted messages share this byte limit; the local machine name has none.
constexpr std::size_t kMessageBufferBytes = 1000;

// Entries go by position: English, Chinese, Dutch, French, German, Italian, Portuguese, Spanish.
// Every table must keep this order, and each text here needs its one %s for the host.
constexpr foundation::LocalizedText kNoResponse{
    u"No response from server %s",
    u"服务器没有翻译 %s",
    u"Geen antwoord van de server %s",
    u"Pas de réponse du serveur %s",
    u"Server %s antwortet nicht",
    u"Nessuna risposta dal server %s",
    u"O servidor %s não responde",
    u"El servidor %s no responde",
};

constexpr foundation::LocalizedText kErrorConnecting{
    u"Error connecting to %s",
    u"错误连接 %s",
    u"Verbindingsfout naar %s",
    u"Erreur de connexion à %s",
    u"Fehler beim Verbindungsaufbau mit %s",
    u"Errore di connessione a %s",
    u"Erro na conexão com %s",
    u"Error al conectarse a %s",
};

constexpr foundation::LocalizedText kUnknownError{
    u"Unknown Error",
    u"未知错误",
    u"Onbekende fout",
    u"Erreur inconnue",
    u"Unbekannter Fehler",
    u"Errore sconosciuto",
    u"Erro desconhecido",
    u"Error desconocido",
};

// The German entry is in the dative, which fits after "mit" in kErrorConnecting.
constexpr foundation::LocalizedText kLocalMachine{
    u"local machine",
    u"本地机器",
    u"Lokale machine",
    u"l'ordinateur local",
    u"lokalem System",
    u"computer locale",
    u"máquina local",
    u"máquina local",
};

}  // namespace

std::string NoResponseFromServerText(const std::string& host)
{
    return foundation::FormatMessageText(kNoResponse.Current(), {std::string_view(host)}, kMessageBufferBytes);
}

std::string ErrorConnectingText(const std::string& address)
{
    return foundation::FormatMessageText(kErrorConnecting.Current(), {std::string_view(address)}, kMessageBufferBytes);
}

// The table has no placeholder, so the argument list is empty; a %s added there would have no
// value to take.
std::string UnknownErrorText() { return foundation::FormatMessageText(kUnknownError.Current(), {}, kMessageBufferBytes); }

std::string LocalMachineText() { return foundation::WideToAnsi(kLocalMachine.Current()); }

}  // namespace webaccess
