// Message tables of the engine lists: English serves every UI language without its own text.
#include "webaccess/ServerEngineTexts.h"

#include "foundation/LocalizedText.h"
#include "foundation/MessageFormat.h"

#include <string_view>

namespace webaccess {
namespace {

// Each report has a table with one text per UI language; the functions pick the current text and
// fill in the count and host name, within the buffer size given here.
constexpr std::size_t kMessageBufferBytes = 1000;

// The position of a text decides its language, so both tables must keep the same order, from
// English and Chinese to Spanish.
constexpr foundation::LocalizedText kNoPairs{
    u"Could not find any language pairs on %s",
    u"找不到任何语言对在 %s",
    u"Kon geen taalparen vinden op %s",
    u"Paires de langues introuvables sur le %s",
    u"Keine Sprachenpaare auf dem %s",
    u"Impossibile trovare coppie di lingue nel %s",
    u"Não foi possível encontrar nenhum par de idiomas em %s",
    u"No se ha encontrado la combinación de idiomas requerida en el %s",
};

// Every text has %d before %s, matching the argument order below. In English, 3 and "alpha" give
// "Found 3 language pairs on alpha".
constexpr foundation::LocalizedText kFoundPairs{
    u"Found %d language pairs on %s",
    u"发现 %d 语言对在 %s",
    u"Gevonden %d talparen op %s",
    u"%d paires de langue trouvées sur %s",
    u"%d Sprachenpaare auf %s",
    u"Rilevate %d coppie di lingue nel %s",
    u"Encontrados %d pares de idiomas em %s",
    u"Se han encontrado %d combinaciones de idiomas en %s",
};

}  // namespace

std::string NoLanguagePairsText(const std::string& host)
{
    return foundation::FormatMessageText(kNoPairs.Current(), {std::string_view(host)}, kMessageBufferBytes);
}

std::string FoundLanguagePairsText(int count, const std::string& host)
{
    return foundation::FormatMessageText(kFoundPairs.Current(), {count, std::string_view(host)}, kMessageBufferBytes);
}

}  // namespace webaccess
