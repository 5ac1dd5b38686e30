// Decoding request bodies: finding the source text, detecting its code page, and the conversion to UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace server {

// The bytes of the source text: the first "t:sourceText" element, else the bytes between the first
// 'sourceText xml:space="preserve">' and the last "</sourceText>". position gets the text's offset, -1
// when there is none.
std::string SplitAroundSourceText(const std::string& body, int& position);

// The text's own "charset=" declaration, else the detected code page with the hint language's default;
// throws SilentException when the detection has no confidence and the text holds no "<html".
int DetectTextCodePage(const std::string& text, std::string& charsetName, std::string_view languageHint);

// Bytes to UTF-16; the bytes end at a NUL; code page -1 (or one not known) gives an empty text.
std::u16string ConvertToWide(int codePage, std::string_view bytes);

}  // namespace server
