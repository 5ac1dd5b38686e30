// Source-text splitting, detection of its code page and the NUL-ending conversion of body parts.
#include "server/RequestBody.h"

#include "foundation/CharsetTable.h"
#include "foundation/CodePageDetection.h"
#include "server/QueryValues.h"
#include "foundation/Exceptions.h"
#include "platform/CodePages.h"

#include <algorithm>
#include <cctype>

namespace server {

// Takes the source text out of a request body, finds its code page and converts bytes to UTF-16.
// The three functions do not call each other; the caller passes the result of one to the next.
// Detection can throw, while the conversion answers unusable input with an empty text.
std::string SplitAroundSourceText(const std::string& body, int& position)
{
    position = -1;
    std::string text = GetElementText(body, "t:sourceText", &position);
    if (!text.empty()) {
        return text;
    }
    // An empty "t:sourceText" element has already set the position, so it is cleared before the
    // second form is tried.
    position = -1;
    constexpr std::string_view kOpening = "sourceText xml:space=\"preserve\">";
    std::size_t opening = body.find(kOpening);
    if (opening == std::string::npos) {
        return {};
    }
    std::size_t start = opening + kOpening.size();
    position = static_cast<int>(start);
    // Searching from the end keeps a source text whole that itself contains "</sourceText>".
    std::size_t closing = body.rfind("</sourceText>");
    if (closing == std::string::npos || closing < start) {
        return {};
    }
    return body.substr(start, closing - start);
}

int DetectTextCodePage(const std::string& text, std::string& charsetName, std::string_view /*languageHint*/)
{
    int codePage = foundation::CodePageFromCharsetDeclaration(text, &charsetName, -1);
    if (codePage != -1) {
        return codePage;
    }
    // The default code page of English, the only hint used so far.
    int confidence = 0;
    codePage = foundation::DetectCodePage(text, 1252, nullptr, &confidence);
    if (confidence == 0) {
        // Lowercased in a copy, so "<HTML" counts as well and the text itself stays unchanged.
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.find("<html") == std::string::npos) {
            throw foundation::SilentException();
        }
    }
    return codePage;
}

std::u16string ConvertToWide(int codePage, std::string_view bytes)
{
    // Without a NUL, find returns npos and substr keeps all the bytes.
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.empty() || codePage == -1 || !platform::IsCodePageKnown(codePage)) {
        return {};
    }
    return platform::MultiByteToWide(codePage, bytes);
}

}  // namespace server
