// Message table of the companion-process loaders.
#include "webaccess/LoaderTexts.h"

#include "foundation/CodePageConversion.h"
#include "foundation/LocalizedText.h"
#include "platform/CodePages.h"

#include <string_view>

namespace webaccess {

// Picks the limited-user message for the UI language in force at the call and returns it as narrow
// text in the system code page.
std::string LimitedUserLocalServerText()
{
    // Texts are matched to languages by position: English, Chinese, Dutch, French, German,
    // Italian, Portuguese, Spanish. Neighbouring literals without a comma join into one text, so a
    // lost comma would merge two languages and shift those after it.
    static constexpr foundation::LocalizedText kLimitedUser{
        u"Sorry, limited users can only use the local server if it has already been started. Please see "
        u"your system administrator for help",
        u"对不起，受限用户只能使用本地服务器，如果它已经开始了。请找您的系统管理员寻求帮助",
        u"Onze excuses, beperkte gebruikers kunnen alleen de lokale server geebruiken als deze al gestart is. "
        u"Neemt u aub contact op met uw Systeembeheerder voor hulp",
        u"Désolé, seul un nombre limité d'utilisateurs peuvent utiliser le serveur local s'il a déjà été "
        u"démarré. Veuillez contacter votre administrateur système pour obtenir de l'aide",
        u"Leider können Benutzer mit eingeschränkten Berechtigungen den lokalen Server nur verwenden, wenn "
        u"dieser bereits gestartet wurde. Wenden Sie sich an Ihren Systemadministrator um Hilfe",
        u"Alcuni utenti possono utilizzare il server locale solo se è già stato avviato. Per assistenza, "
        u"rivolgersi all'amministratore del sistema",
        u"Desculpe, usuários limitados só podem utilizar o servidor local se ele já estiver iniciado. "
        u"Consulte o administrador de sistema para ajuda",
        u"Los usuarios limitados pueden utilizar el servidor local únicamente si ya se ha iniciado. Para "
        u"obtener ayuda, póngase en contacto con el administrador del sistema.",
    };
    // Characters that the system code page lacks cannot survive this step, such as the Chinese
    // text under a Western code page.
    return foundation::ConvertToNarrow(kLimitedUser.Current(), platform::SystemCodePage());
}

}  // namespace webaccess
