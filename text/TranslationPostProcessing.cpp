// The per-language-pair clean-up of the blanks and punctuation around translations.
#include "text/TranslationPostProcessing.h"

#include "text/XMLEscaping.h"

namespace text {

std::u16string PostProcessTranslation(const TranslationRequest& request, std::u16string_view text, bool escape)
{
    std::u16string cleaned;
    if (request.targetLang == u"zh") {
        cleaned.reserve(text.size());
        for (char16_t c : text) {
            if (c != u' ') {
                cleaned += c;
            }
        }
    } else if (request.sourceLang == u"ja") {
        cleaned.reserve(text.size());
        for (char16_t c : text) {
            switch (c) {
            case u'\u3001': cleaned += u','; break;
            case u'\u3002': cleaned += u'.'; break;
            case u'\uFF01': cleaned += u'!'; break;
            default: cleaned += c; break;
            }
        }
    } else {
        return escape ? EscapeXML(text, true) : std::u16string(text);
    }
    // Markup characters in the source blanks would otherwise break the answer.
    return escape ? EscapeXML(cleaned, false) : cleaned;
}

}  // namespace text
