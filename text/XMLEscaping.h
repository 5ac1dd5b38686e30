// Escaping of text for XML and HTML output, and unescaping of entity and character references.
#pragma once

#include "text/TextEncoding.h"

#include <string>
#include <string_view>

namespace text {

// Replaces "&", "<", ">" and the control characters other than TAB, LF and CR by references; with
// escapeNonAscii also every character from 0x80 up (by its HTML entity name when useEntityNames finds
// one, else by a decimal reference; a surrogate pair becomes one reference to its code point).
// Quotes and apostrophes stay. Each replacement is reported to encoding when it is given.
std::u16string EscapeXML(std::u16string_view text, bool escapeNonAscii = false, TextEncoding* encoding = nullptr,
                         bool useEntityNames = false);

// Replaces XML entities (any case), character references "&#N;" and "&#xH;", and HTML 4 entities by their
// characters, one level deep; anything else after "&" stays text. Each replacement is reported to
// encoding when it is given.
std::u16string UnescapeXML(std::u16string_view text, TextEncoding* encoding = nullptr);

// EscapeXML without non-ASCII escaping, with the double quote also replaced by "&quot;", so the result
// can stand inside a double-quoted attribute.
std::u16string EscapeAttributeValue(std::u16string_view value);

}  // namespace text
