// The account refusals in every UI language that has its own, and the template filler.
#include "server/AccountTexts.h"

#include "foundation/LocalizedText.h"

#include <vector>

namespace server {
namespace {

// Holds the refusal texts per language and fills their places with values. An accessor picks the
// text for a UI language, and FillMessageTemplate then puts the caller's values in from left to
// right. Because filling goes by position alone, each translation of a template must keep its
// places in the same order. The tables are positional too: the languages stand in the same
// sequence in each one.
constexpr foundation::LocalizedText kFrozen{
    u"Account has been frozen",
    u"账户已经冻结",
    u"Account is bevroren",
    u"Le compte a été bloqué",
    u"Konto vorübergehend stillgelegt",
    u"Account bloccato",
    u"A conta foi paralizada",
    u"La cuenta ha sido bloqueada.",
};

// One place, for the expiry date; the caller passes it as text already converted to UTF-16.
constexpr foundation::LocalizedText kExpired{
    u"Account has expired (on %s)",
    u"账户已经期满 (临近 %s)",
    u"Account is verlopen  (op %s)",
    u"Le compte a expiré (%s)",
    u"Konto abgelaufen (am %s)",
    u"Account scaduto (il %s)",
    u"A conta expirou (em %s)",
    u"La cuenta ha caducado (en %s).",
};

constexpr foundation::LocalizedText kPairNotAllowed{
    u"Requested language pair is not available for this account",
    u"对这个账户请求语言对不可用",
    u"Aangevraagd taalpaar niet beschikbaar voor dit account",
    u"La paire de langues demandée n'est pas disponible pour ce compte",
    u"Für dieses Konto steht das angeforderte Sprachenpaar nicht zur Verfügung",
    u"Coppia di lingue non disponibile per questo account",
    u"O par de idiomas requerido não está disponível para esta conta",
    u"La combinación de idiomas solicitada no está disponible para esta cuenta.",
};

// The used count comes first and the allowed count second in each language; a translation that
// swapped them would show the numbers reversed.
constexpr foundation::LocalizedText kQuota{
    u"This account has no more available requests (used = %d, allowed = %d)",
    u"这个账户已经没有更多的可供使用的要求 (已经使用 = %d, 允许 = %d)",
    u"Dit account heeft geen aanvragen beschikbaar (gebruikt = %d, toegestaan = %d)",
    u"Plus aucune requête n'est disponible pour ce compte (utilisées = %d, autorisées = %d)",
    u"Über dieses Konto können keine Anfragen mehr gestellt werden (benutzt = %d, zugelassen = %d)",
    u"Questo account non ha più richieste disponibili (utilizzate = %d, consentite = %d)",
    u"Esta conta não possui mais petições disponíveis (usado = %d, permitido = %d)",
    u"Esta cuenta ya no tiene más peticiones disponibles (usadas = %d, permitidas = %d).",
};

// The request's length comes first, then the maximum. The French and Spanish texts are two
// adjacent literals that join into one; a comma between the halves would shift the later languages
// by one.
constexpr foundation::LocalizedText kTooLong{
    u"Source length of %d is not allowed by server (maximum source = %d for requested language pair)",
    u"源文件长度的%d通过服务器不被允许 (最大源文件 = %d对于被请求的语言对)",
    u"Bronlengte van  %d is niet toegestaan door de server (maximum brone = %d voor aangevraagde taalpaar)",
    u"La longueur source %d n'est pas autorisée par le serveur (source maximum = %d pour la paire de langues "
    u"requise)",
    u"Quellenlänge %d wird vom Server nicht unterstützt (maximale Quelle = %d für das angeforderte Sprachenpaar)",
    u"Lunghezza di %d non supportata dal server (valori max consentiti = %d per la coppia di lingue richiesta)",
    u"A extensão original de %d não é permitida pelo servidor (origem máxima = %d para o par de idiomas exigido)",
    u"La longitud de origen de %d no está permitida por el servidor (origen máximo para la combinación de idiomas "
    u"solicitada = %d).",
};

}  // namespace

// The frozen and language-pair texts are complete as returned; the other three still hold places
// and need FillMessageTemplate before they are shown.
std::u16string_view AccountFrozenText(int uiLanguage) { return kFrozen.For(uiLanguage); }
std::u16string_view AccountExpiredText(int uiLanguage) { return kExpired.For(uiLanguage); }
std::u16string_view AccountPairNotAllowedText(int uiLanguage) { return kPairNotAllowed.For(uiLanguage); }
std::u16string_view AccountQuotaText(int uiLanguage) { return kQuota.For(uiLanguage); }
std::u16string_view SourceTooLongText(int uiLanguage) { return kTooLong.For(uiLanguage); }

std::u16string FillMessageTemplate(std::u16string_view messageTemplate,
                                   std::initializer_list<std::u16string_view> values)
{
    std::u16string result;
    // The extra 32 units are only a first guess at the room for values; longer ones make the
    // string grow.
    result.reserve(messageTemplate.size() + 32);
    auto next = values.begin();
    for (std::size_t i = 0; i < messageTemplate.size(); ++i) {
        char16_t c = messageTemplate[i];
        // A percent sign at the very end has no letter after it and is copied as it stands.
        if (c == u'%' && i + 1 < messageTemplate.size()) {
            char16_t kind = messageTemplate[i + 1];
            // Uses up both signs but no value, so "%%d" comes out as "%d".
            if (kind == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            // Both letters act alike and nothing is formatted, so numbers must arrive as text.
            // With "12" and "10", "used = %d, allowed = %d" becomes "used = 12, allowed = 10".
            // Inserted values are not scanned again, so a percent sign inside one stays literal.
            if (kind == u's' || kind == u'd') {
                if (next != values.end()) {
                    result += *next++;
                }
                // Steps onto the letter; the loop's own increment then moves past it.
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

std::u16string DecimalText(long long number)
{
    // The digits and a possible minus sign are plain ASCII, so widening them one by one is exact.
    std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace server
