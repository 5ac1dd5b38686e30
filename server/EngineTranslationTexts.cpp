// The engine translation's texts in every UI language that has its own.
#include "server/EngineTranslationTexts.h"

#include "server/TranslationTexts.h"

#include "foundation/Exceptions.h"
#include "foundation/LocalizedText.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"

namespace server {

// Supplies the engine-start failure text for a UI language and throws the two localised failures
// of engine translation. Both throwing functions look up the current UI language at the moment of
// the throw, then narrow the wide text to the system code page, because StringException carries
// bytes.
std::u16string_view EngineStartFailureText(int uiLanguage)
{
    // Entries are matched to languages by position alone, so swapping two would show users another
    // language's text.
    static constexpr foundation::LocalizedText kEngineStartFailure{
        u"FAILED TO START ENGINE",
        u"启动引擎失败",
        u"STARTEN MACHINE IS MISLUKT",
        u"IMPOSSIBLE DE DEMARRER LE MOTEUR",
        u"ENGINE KONNTE NICHT GESTARTET WERDEN",
        u"IMPOSSIBILE AVVIARE IL MOTORE",
        u"FALHA EM INICIAR O MECANISMO",
        u"NO SE HA PODIDO INICIAR EL MOTOR",
    };
    return kEngineStartFailure.For(uiLanguage);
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
