// The routing error texts in every UI language that has its own.
#include "server/RoutingTexts.h"

#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"

namespace server {

std::u16string_view FailureText(int uiLanguage)
{
    switch (uiLanguage) {
    case foundation::kUiChinese: return u"当处理HTTP请求出现未知错误";
    case foundation::kUiDutch: return u"onbkende fout bij verwerking HTTP aanvraag";
    case foundation::kUiFrench: return u"Erreur inconnue lors du traitement de la requête HTTP";
    case foundation::kUiGerman: return u"Unbekannter Fehler bei der Verarbeitung der http-Anforderung";
    case foundation::kUiItalian: return u"errore sconosciuto durante l'elaborazione della richiesta HTTP";
    case foundation::kUiPortuguese: return u"erro desconhecido ao processar solicitação HTTP";
    case foundation::kUiSpanish: return u"Error desconocido al procesar la solicitud de HTTP";
    default: return u"unknown error processing HTTP request";
    }
}

std::u16string_view RejectedCommandText(int uiLanguage)
{
    switch (uiLanguage) {
    case foundation::kUiChinese: return u"无效的HTTP方法";
    case foundation::kUiDutch: return u"ONJUISTE HTTP METHOD";
    case foundation::kUiFrench: return u"METHODE HTTP NON VALIDE";
    case foundation::kUiItalian: return u"METODO HTTP NON VALIDO";
    case foundation::kUiPortuguese: return u"MÉTODO HTTP INVÁLIDO";
    case foundation::kUiSpanish: return u"MÉTODO DE HTTP NO VÁLIDO";
    default: return u"INVALID HTTP METHOD";
    }
}

int ErrorAnswerCodePage(int uiLanguage) { return uiLanguage == foundation::kUiChinese ? 936 : 1252; }

std::string ErrorAnswerBytes(std::u16string_view text, int uiLanguage)
{
    return platform::WideToMultiByte(ErrorAnswerCodePage(uiLanguage), text);
}

std::string ErrorAnswerBytesFromSystem(std::string_view text, int uiLanguage)
{
    return ErrorAnswerBytes(platform::MultiByteToWide(platform::SystemCodePage(), text), uiLanguage);
}

RejectedCommandException::RejectedCommandException(int uiLanguage)
    : foundation::StringException(platform::WideToMultiByte(platform::SystemCodePage(), RejectedCommandText(uiLanguage))),
      language_(uiLanguage)
{
}

}  // namespace server
