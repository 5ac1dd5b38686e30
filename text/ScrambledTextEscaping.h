// The XML form of scrambled ("Encrypt") text: every code unit survives a UTF-8 XML document and comes back.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Whether a UTF-8 XML document can carry the unit text[i] as it is: not U+0000 or another C0 control but
// TAB, LF and CR, not an unpaired surrogate, not U+FFFE or U+FFFF.
bool CanCarryInXml(std::u16string_view text, std::size_t i);

// Scrambled text for an XML answer: "&", "<" and ">" become entities, and every unit that UTF-8 XML cannot
// carry (see CanCarryInXml) becomes a hexadecimal character reference "&#xHHHH;" of exactly that unit.
std::u16string EscapeScrambledText(std::u16string_view scrambled);

// The reading side: UnescapeXML, and in the same pass every character reference to U+0000 ("&#x0000;",
// "&#0;" and the like), which UnescapeXML leaves as text, becomes the unit U+0000.
std::u16string UnescapeScrambledText(std::u16string_view escaped);

}  // namespace text
