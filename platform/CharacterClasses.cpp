// Character classes over ICU's property functions.
#include "platform/CharacterClasses.h"

#include <unicode/uchar.h>

namespace platform {

bool IsAlpha(char32_t codePoint)
{
    return u_isalpha(static_cast<UChar32>(codePoint)) != 0;
}

bool IsDigit(char32_t codePoint)
{
    return u_isdigit(static_cast<UChar32>(codePoint)) != 0;
}

bool IsSpace(char32_t codePoint)
{
    return u_isspace(static_cast<UChar32>(codePoint)) != 0;
}

bool IsControl(char32_t codePoint)
{
    return u_iscntrl(static_cast<UChar32>(codePoint)) != 0;
}

}  // namespace platform
