// Percent-encoding of URL parts byte by byte.
#include "text/URLEncoding.h"

#include "text/AnsiText.h"

namespace text {
namespace {

constexpr bool IsKept(unsigned char byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
        return true;
    }
    switch (byte) {
    case '-': case '_': case '!': case '*': case '\'': case '(': case ')':
        return true;
    default:
        return false;
    }
}

// Any character counts as a digit: letters count from 10 up, so both cases of hexadecimal decode.
constexpr int DigitValue(unsigned char c)
{
    if (c >= 'a' && c <= 'z') {
        return c - 87;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 55;
    }
    return c - 48;
}

}  // namespace

std::string URLEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string result;
    result.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsKept(byte)) {
            result += c;
        } else {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0x0F];
        }
    }
    return result;
}

std::string URLDecode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" too near the end to carry two digits stays as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = DigitValue(static_cast<unsigned char>(text[i + 1]));
            const int low = DigitValue(static_cast<unsigned char>(text[i + 2]));
            result += static_cast<char>((16 * high + low) & 0xFF);
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::u16string URLEncodeW(std::u16string_view text)
{
    return AnsiToWide(URLEncode(WideToAnsi(text)));
}

std::u16string URLDecodeW(std::u16string_view text)
{
    return AnsiToWide(URLDecode(WideToAnsi(text)));
}

}  // namespace text
