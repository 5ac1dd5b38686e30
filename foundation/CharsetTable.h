// The charset-name table, "charset=" declarations, language code pages and the visual-Hebrew names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// The code page of a charset name, without regard to the case of ASCII letters; -1 when unknown.
int LookupCharsetCodePage(std::string name);

// The number of names in the table.
std::size_t CharsetTableSize();

// The code page that a "charset=" declaration in text names (a declared UTF-16 counts as UTF-8); the
// default when there is no declaration or its name is unknown. The name as written goes to declaredName
// when there is a declaration.
int CodePageFromCharsetDeclaration(std::string_view text, std::string* declaredName, int defaultCodePage);

// The ANSI code page usual for a language code; 1200 for codes not listed. chineseVariant: 1 simplified,
// 0 traditional, -1 undecided.
int LanguageToCodePage(std::string_view language, int chineseVariant);

// Whether a charset name denotes visually ordered Hebrew ("visual", "iso-8859-8", "iso_8859-8").
bool IsVisualHebrewCharset(std::u16string name);
bool IsVisualHebrewCharset(const std::string& name);

}  // namespace foundation
