// Piecewise decoding of a UTF-8 answer: pending bytes are decoded only where no character or entity is cut.
#pragma once

#include <string>

namespace webaccess {

// An "&" among the last 8 bytes with no ";" after it.
bool EndsInsideEntity(const std::string& bytes);
// The continuation bytes a byte announces: -1 single-byte character, 0 continuation byte, 1 to 3 lead byte.
int Utf8TrailByteCount(unsigned char byte);
// The non-empty bytes end before the last character's continuation bytes are all there.
bool EndsInsideUtf8Sequence(const std::string& bytes);

// Decodes the pending bytes onto the text and empties them, unless they end inside an entity or a
// character, in which case they wait for more.
void DeliverResponseChunk(std::string& pending, std::u16string& text);
// The last step: whatever is pending is decoded, even when it ends inside an entity or a character.
void DeliverFinalResponseChunk(std::string& pending, std::u16string& text);

}  // namespace webaccess
