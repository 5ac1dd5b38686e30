// Character classes through ICU's property lookups.
#include "platform/CharacterClasses.h"

#include <unicode/uchar.h>

namespace platform {

bool IsLetter(char32_t codePoint)
{
    return u_isalpha(static_cast<UChar32>(codePoint)) != 0;
}

bool IsDigit(char32_t codePoint)
{
    return u_isdigit(static_cast<UChar32>(codePoint)) != 0;
}

}  // namespace platform
