// Character classes over ICU's property functions; a lone surrogate is classed as itself (none of these).
#include "platform/CharacterClasses.h"

#include <unicode/uchar.h>

namespace platform {

bool IsAlpha(char16_t c)
{
    return u_isalpha(c) != 0;
}

bool IsDigit(char16_t c)
{
    return u_isdigit(c) != 0;
}

bool IsSpace(char16_t c)
{
    return u_isspace(c) != 0;
}

bool IsControl(char16_t c)
{
    return u_iscntrl(c) != 0;
}

}  // namespace platform
