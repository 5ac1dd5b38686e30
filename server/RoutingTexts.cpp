// The routing error texts in every UI language that has its own.
#include "server/RoutingTexts.h"

#include "foundation/LocalizedText.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"

namespace server {

namespace {

// Supplies the routing error texts per UI language and converts them to the bytes of a bare error
// answer. The texts stand in the order English, Chinese, Dutch, French, German, Italian,
// Portuguese, Spanish, and both tables must keep it because For selects by language number. A text
// is chosen as UTF-16 first and encoded only when the answer is built.
constexpr foundation::LocalizedText kFailure{
    u"unknown error processing HTTP request",
    u"当处理HTTP请求出现未知错误",
    u"onbkende fout bij verwerking HTTP aanvraag",
    u"Erreur inconnue lors du traitement de la requête HTTP",
    u"Unbekannter Fehler bei der Verarbeitung der http-Anforderung",
    u"errore sconosciuto durante l'elaborazione della richiesta HTTP",
    u"erro desconhecido ao processar solicitação HTTP",
    u"Error desconocido al procesar la solicitud de HTTP",
};

// German has no text of its own here and takes the English one.
constexpr foundation::LocalizedText kRejectedCommand{
    u"INVALID HTTP METHOD",
    u"无效的HTTP方法",
    u"ONJUISTE HTTP METHOD",
    u"METHODE HTTP NON VALIDE",
    u"INVALID HTTP METHOD",
    u"METODO HTTP NON VALIDO",
    u"MÉTODO HTTP INVÁLIDO",
    u"MÉTODO DE HTTP NO VÁLIDO",
};

}  // namespace

std::u16string_view FailureText(int uiLanguage) { return kFailure.For(uiLanguage); }

std::u16string_view RejectedCommandText(int uiLanguage) { return kRejectedCommand.For(uiLanguage); }

int ErrorAnswerCodePage(int uiLanguage) { return uiLanguage == foundation::kUiChinese ? 936 : 1252; }

std::string ErrorAnswerBytes(std::u16string_view text, int uiLanguage)
{
    return platform::WideToMultiByte(ErrorAnswerCodePage(uiLanguage), text);
}

// Goes through UTF-16 because the system code page and that of the answer can differ.
std::string ErrorAnswerBytesFromSystem(std::string_view text, int uiLanguage)
{
    return ErrorAnswerBytes(platform::MultiByteToWide(platform::SystemCodePage(), text), uiLanguage);
}

// The base class gets the message in the system code page, while the language is kept so that
// Text() can fetch the UTF-16 original again.
RejectedCommandException::RejectedCommandException(int uiLanguage)
    : foundation::StringException(platform::WideToMultiByte(platform::SystemCodePage(), RejectedCommandText(uiLanguage))),
      language_(uiLanguage)
{
}

}  // namespace server
