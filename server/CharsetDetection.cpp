// A small charset detection for request bodies: byte-order marks, 7-bit text and UTF-8 validity.
#include "server/CharsetDetection.h"

#include "platform/CodePages.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace server {
namespace {

// Picks a Windows code page for a request body in two independent ways. One reads the name after
// "charset=" in the text and looks it up in this table, whose keys are lower case because the text
// is lowered before the comparison. The other looks only at the bytes, trying the byte-order mark,
// then 7-bit text, then UTF-8 form. Both fall back on the caller's default, and no state is kept
// between calls.
constexpr std::pair<std::string_view, int> kCharsets[] = {
    {"utf-8", 65001},       {"utf8", 65001},        {"us-ascii", 1252},    {"ascii", 1252},
    {"iso-8859-1", 1252},   {"windows-1252", 1252}, {"latin1", 1252},      {"gb2312", 936},
    {"gbk", 936},           {"utf-16", 65001},      {"shift_jis", 932},    {"euc-jp", 51932},
};

// The high bits of a lead byte give the number of continuation bytes: C3 A9 has lead 110xxxxx, so
// one more byte must follow and i moves on by 2.
bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra;
        if (c < 0x80) {
            extra = 0;
        } else if ((c >> 5) == 0x6) {
            extra = 1;
        } else if ((c >> 4) == 0xE) {
            extra = 2;
        } else if ((c >> 3) == 0x1E) {
            extra = 3;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a sequence cut off at the end of the body counts as
            // invalid instead of being read past.
            if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

int CodePageFromCharsetDeclaration(std::string_view text, std::string* declaredName, int defaultCodePage)
{
    // Lowering keeps the length, so positions found in the copy also fit text, from which the
    // declared name is taken in its original case.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t marker = lower.find("charset=");
    if (marker == std::string::npos) {
        return defaultCodePage;
    }
    // For charset="UTF-8" the 8 characters of the marker and the quote are skipped, and the name
    // ends before the closing quote.
    std::size_t start = marker + 8;
    if (start < lower.size() && (lower[start] == '"' || lower[start] == '\'')) {
        ++start;
    }
    std::size_t end = lower.find_first_of("\"'; \t\r\n>", start);
    std::string name = lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (declaredName != nullptr) {
        *declaredName = std::string(text.substr(start, name.size()));
    }
    for (const auto& [known, codePage] : kCharsets) {
        if (name == known) {
            return codePage;
        }
    }
    return defaultCodePage;
}

int DetectCodePage(std::string_view bytes, int defaultCodePage, int* confidence)
{
    *confidence = 100;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        return 65001;
    }
    // Must precede the UTF-8 test, which 7-bit text would pass too. An empty body also ends here,
    // with 1252.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return 1252;
    }
    if (IsValidUtf8(bytes)) {
        return 65001;
    }
    *confidence = 0;
    return defaultCodePage == -1 ? platform::SystemCodePage() : defaultCodePage;
}

}  // namespace server
