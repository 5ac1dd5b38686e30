// The invalid-ticket texts of every UI language that has its own.
#include "server/InvalidTicketText.h"

#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"
#include "server/ServerSettings.h"

namespace server {

// Builds the refusal for a client whose ticket is not accepted and wraps it in an exception.
// InvalidTicketText picks the sentence for a UI language, with English for a language not listed,
// and puts the address into it. The default constructor feeds it the current language and the
// configured support address, then delegates to the private constructor, which stores the results.
std::u16string InvalidTicketText(int uiLanguage, std::u16string_view address)
{
    std::u16string text;
    switch (uiLanguage) {
    case foundation::kUiChinese: text = u"无效的票面价值 - 联系HGX通过邮件"; break;
    case foundation::kUiDutch: text = u"Incorrect ticket waarde - neem contact op met HGX via email "; break;
    case foundation::kUiFrench:
        text = u"Valeur de ticket non valide. Contactez HGX par courrier électronique à ";
        break;
    // Returned directly because the address stands inside the sentence; the texts that leave
    // through break end with it.
    case foundation::kUiGerman: return u"Ungültiger Ticketwert - wenden Sie sich unter " + std::u16string(address) + u" per Email an HGX.";
    case foundation::kUiItalian:
        text = u"Valore di ticket non valido - contattare HGX via posta elettronica all'indirizzo ";
        break;
    case foundation::kUiPortuguese: text = u"Valor de ticket inválido - entre em contato com a HGX via email no "; break;
    case foundation::kUiSpanish:
        return u"Valor de comprobante no válido. Póngase en contacto con HGX enviando un mensaje a " + std::u16string(address) +
               u".";
    default: text = u"Invalid ticket value - contact HGX via email at "; break;
    }
    return text + std::u16string(address);
}

InvalidTicketException::InvalidTicketException()
    : InvalidTicketException(foundation::CurrentUiLanguage(),
                             InvalidTicketText(foundation::CurrentUiLanguage(),
                                               platform::MultiByteToWide(platform::SystemCodePage(), GetSupportAddress())))
{
}

// The base class is initialised before the members, so the text is converted before it is moved
// into text_.
InvalidTicketException::InvalidTicketException(int language, std::u16string text)
    : foundation::StringException(platform::WideToMultiByte(platform::SystemCodePage(), text)),
      language_(language),
      text_(std::move(text))
{
}

}  // namespace server
