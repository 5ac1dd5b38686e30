// Message texts of the exception family in every UI language that has its own, and the throwing helpers.
#include "foundation/Exceptions.h"

#include "foundation/LocalizedText.h"
#include "foundation/MessageFormat.h"
#include "foundation/UiLanguage.h"
#include "platform/SocketErrors.h"

namespace foundation {
namespace {

// The size given to FormatMessageText for the messages here, except the XML one, which uses the
// larger value below.
constexpr std::size_t kMessageBufferBytes = 1024;
constexpr std::size_t kXmlMessageBufferBytes = 10240;

// The texts stand in the order English, Chinese, Dutch, French, German, Italian, Portuguese,
// Spanish. Each must take the call name first and the number second, as GetMessage passes them.
// The first two ask for hexadecimal and the rest for decimal, so error 10 shows as "a" or as "10".
constexpr LocalizedText kSystemErrorWithCall{
    u"Error when calling %s, error = %x.",
    u"当呼叫%s出现错误, 错误 = %x.",
    u"Fout tijdens het aanroepen %s, fout = %d.",
    u"Erreur en cours d'appel %s, erreur = %d.",
    u"Fehler beim Aufruf von %s, Fehler = %d.",
    u"Errore durante la chiamata di %s, errore = %d.",
    u"Erro ao chamar %s, erro = %d.",
    u"Error al llamar a %s, error = %d.",
};

// Takes the number alone, for an exception made with an empty call name; a "%s" here would have no
// text to take.
constexpr LocalizedText kSystemErrorPlain{
    u"System error, error = %x.",
    u"System error, error = %x.",
    u"System fout, fout = %d.",
    u"Erreur système, erreur = %d.",
    u"Systemfehler, Fehler = %d.",
    u"Errore di sistema, errore = %d.",
    u"Erro de sistema, erro = %d.",
    u"Error del sistema, error = %d.",
};

// A failed HRESULT is negative as a signed number, so in printf notation 0x80004005 is 80004005
// under "%x" and -2147467259 under "%d".
constexpr LocalizedText kHResult{
    u"System error, hresult = %x.",
    u"系统错误, hresult = %x.",
    u"Systeem fout, hresult = %d.",
    u"Erreur système, résultat = %d.",
    u"Systemfehler, hresult = %d.",
    u"Errore di sistema, hresult = %d.",
    u"Erro de sistema, hresult = %d.",
    u"Error del sistema, hresult = %d.",
};

constexpr LocalizedText kSocket{
    u"Socket error, error = %d.",
    u"插座错误, 错误 = %d.",
    u"Socket fout, fout = %d.",
    u"Erreur de connecteur logiciel, erreur = %d.",
    u"Socket-Fehler, Fehler = %d.",
    u"Errore socket, errore = %d.",
    u"Erro de soquete, erro = %d.",
    u"Error de socket, error = %d.",
};

// Three numbers and then the reason, in that order in every language. The precision in "%.100s"
// cuts the reason after 100 characters.
constexpr LocalizedText kXmlParsing{
    u"Error parsing XML request: errorCode=%d, lineNum=%d, lineCol=%d, reason='%.100s'",
    u"错误分析XML请求: 错误代码=%d, 行号=%d, lineCol=%d, 原因='%.100s'",
    u"Fout bij het parsen van  XML aanvraag : errorCode=%d, lineNum=%d, lineCol=%d, reason='%.100s'",
    u"Erreur d'analyse de requête XML : errorCode=%d, ligneNum=%d, ligneCol=%d, raison='%.100s'",
    u"Fehler beim Parsen der XML-Anforderung: errorCode=%d, lineNum=%d, lineCol=%d, reason='%.100s'",
    u"Errore durante l'analisi della richiesta XML: errorCode=%d, lineNum=%d, lineCol=%d, causa='%.100s'",
    u"Erro ao analisar a solicitação XML: errorCode=%d, lineNum=%d, lineCol=%d, motivo='%.100s'",
    u"Error al analizar la solicitud XML: errorCode=%d, lineNum=%d, lineCol=%d, reason='%.100s'",
};

constexpr LocalizedText kHttpError{
    u"Error when calling %s at %s, error = %x.",
    u"当呼叫%s在%s出现错误, 错误  = %x.",
    u"Fout tijdens het aanroepen %s van %s, fout = %d.",
    u"Erreur en cours d'appel %s à %s, erreur = %d.",
    u"Fehler beim Aufruf von %s an %s, error = %d.",
    u"Errore durante la chiamata di %s a %s, errore = %d.",
    u"Erro ao chamar %s em %s, erro = %d.",
    u"Error al llamar a %s en %s, error = %d.",
};

// The language is asked for at each call, so a message follows the language in force when
// GetMessage runs, not the one at the throw.
std::u16string_view Text(const LocalizedText& texts)
{
    return texts.For(CurrentUiLanguage());
}

}  // namespace

// Serves exceptions of the base class itself and derived ones without an override; this text is
// not translated.
std::string QuorvantaException::GetMessage() const
{
    return "Unknown exception.";
}

std::string SystemErrorException::GetMessage() const
{
    if (callName_.empty()) {
        return FormatMessageText(Text(kSystemErrorPlain), {error_}, kMessageBufferBytes);
    }
    return FormatMessageText(Text(kSystemErrorWithCall), {callName_, error_}, kMessageBufferBytes);
}

std::string HResultException::GetMessage() const
{
    return FormatMessageText(Text(kHResult), {result_}, kMessageBufferBytes);
}

std::string WindowsSocketException::GetMessage() const
{
    return FormatMessageText(Text(kSocket), {error_}, kMessageBufferBytes);
}

std::string XMLParsingExcepton::GetMessage() const
{
    return FormatMessageText(Text(kXmlParsing), {errorCode_, lineNum_, lineCol_, reason_}, kXmlMessageBufferBytes);
}

std::string HttpErrorException::GetMessage() const
{
    return FormatMessageText(Text(kHttpError), {callName_, url_, error_}, kMessageBufferBytes);
}

// Zero and positive results pass, so S_FALSE (1) does not throw, while E_FAIL (0x80004005) does.
void ThrowIfFailed(platform::HRESULT result)
{
    if (platform::Failed(result)) {
        throw HResultException(result);
    }
}

void ThrowIfSocketError(int result, bool tolerateWouldBlock)
{
    if (result != platform::SOCKET_ERROR) {
        return;
    }
    // Read at once, since a further socket call on this thread could replace the stored error.
    int error = platform::GetLastSocketError();
    // The return looks the same as after success, so a caller that sets the flag must still
    // compare its result with SOCKET_ERROR.
    if (tolerateWouldBlock && error == platform::WSAEWOULDBLOCK) {
        return;
    }
    throw WindowsSocketException(error);
}

}  // namespace foundation
