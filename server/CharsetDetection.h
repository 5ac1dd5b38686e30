// Code-page detection of request bodies: the charset declaration and the byte detection used for bodies.
#pragma once

#include <string>
#include <string_view>

namespace server {

// The code page named by the first "charset=" in text (case-insensitive), or defaultCodePage when there is
// none or the name is unknown; the name found goes to *declaredName.
int CodePageFromCharsetDeclaration(std::string_view text, std::string* declaredName, int defaultCodePage);

// The code page of the bytes (defaultCodePage when undecided, -1 meaning the system code page);
// *confidence is 100 when a byte-order mark or the bytes decided, 0 when the default was returned.
int DetectCodePage(std::string_view bytes, int defaultCodePage, int* confidence);

}  // namespace server
