// Blank tests over the syntax tables of the shared cache.
#include "text/BlankText.h"

#include "platform/CharacterClasses.h"
#include "text/SyntaxManager.h"

namespace text {

int CountLeadingBlanks(std::u16string_view text, const LanguageSyntax& syntax)
{
    std::size_t i = 0;
    while (i < text.size() && (platform::IsSpace(text[i]) || syntax.Contains(CharacterSet::Whitespace, text[i]))) {
        ++i;
    }
    return static_cast<int>(i);
}

bool IsBlankText(std::string_view code, std::u16string_view text)
{
    return static_cast<std::size_t>(CountLeadingBlanks(text, SyntaxManager::Get().GetSyntax(code))) == text.size();
}

}  // namespace text
