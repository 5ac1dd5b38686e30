// The Google pair test over the further language list.
#include "server/GoogleLanguages.h"

#include "foundation/UiLanguage.h"

namespace server {

bool IsGoogleLanguagePair(std::u16string_view source, std::u16string_view target)
{
    return foundation::IsListedLanguageCode(source, false) || foundation::IsListedLanguageCode(target, false);
}

}  // namespace server
