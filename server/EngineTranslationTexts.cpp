// The engine translation's texts in every UI language that has its own.
#include "server/EngineTranslationTexts.h"

#include "server/TranslationTexts.h"

#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"

namespace server {

std::u16string_view EngineStartFailureText(int uiLanguage)
{
    switch (uiLanguage) {
    case foundation::kUiChinese: return u"启动引擎失败";
    case foundation::kUiDutch: return u"STARTEN MACHINE IS MISLUKT";
    case foundation::kUiFrench: return u"IMPOSSIBLE DE DEMARRER LE MOTEUR";
    case foundation::kUiGerman: return u"ENGINE KONNTE NICHT GESTARTET WERDEN";
    case foundation::kUiItalian: return u"IMPOSSIBILE AVVIARE IL MOTORE";
    case foundation::kUiPortuguese: return u"FALHA EM INICIAR O MECANISMO";
    case foundation::kUiSpanish: return u"NO SE HA PODIDO INICIAR EL MOTOR";
    default: return u"FAILED TO START ENGINE";
    }
}

void ThrowUnknownLanguagePair()
{
    throw foundation::StringException(
        platform::WideToMultiByte(platform::SystemCodePage(), UnknownLanguagePairText(foundation::CurrentUiLanguage())));
}

void ThrowEngineStartFailure()
{
    throw foundation::StringException(
        platform::WideToMultiByte(platform::SystemCodePage(), EngineStartFailureText(foundation::CurrentUiLanguage())));
}

}  // namespace server
