// Formatting of message templates: the template is Unicode, the result narrow in the system code page.
#include "foundation/MessageFormat.h"

#include "platform/CodePages.h"

#include <cstdint>
#include <cstdio>

namespace foundation {
namespace {

// Expands a UTF-16 template from left to right into UTF-16 text, then encodes the finished text
// once into the system code page and cuts it to the caller's buffer size. Arguments are taken
// strictly in order through one cursor. Narrow string arguments are cut by bytes first and only
// then widened into the output, so a precision counts encoded bytes and not characters. Both kinds
// of cut end in EncodeCut, which searches for the longest prefix that fits.
std::u16string Widen(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::size_t EncodedLength(std::u16string_view text, std::size_t codeUnits, int codePage)
{
    return platform::WideToMultiByte(codePage, text.substr(0, codeUnits)).size();
}

bool IsTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The longest prefix of whole characters whose encoding takes at most maxBytes.
std::string EncodeCut(std::u16string_view text, std::size_t maxBytes, int codePage)
{
    std::string whole = platform::WideToMultiByte(codePage, text);
    if (whole.size() <= maxBytes) {
        return whole;
    }
    // The search keeps fits as a length that fits and tooLong as one that does not, until they are
    // neighbours. With 10 units of two bytes each and maxBytes 7 it tries 5, 2, 3 and 4 and ends
    // with fits at 3, which is 6 bytes.
    std::size_t fits = 0, tooLong = text.size();
    while (tooLong - fits > 1) {
        std::size_t middle = (fits + tooLong) / 2;
        if (EncodedLength(text, middle, codePage) <= maxBytes) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    // text[fits] is the first unit left out; if it is a trail half, its lead half is the last unit
    // kept and has to go too.
    if (fits > 0 && fits < text.size() && IsTrailSurrogate(text[fits])) {
        --fits;  // never end between the halves of a surrogate pair
    }
    return platform::WideToMultiByte(codePage, text.substr(0, fits));
}

}  // namespace

std::string CutToWholeCharacters(std::string_view text, std::size_t maxBytes, int codePage)
{
    // Short text is returned byte for byte without a round trip through UTF-16. A maxBytes of
    // npos, which stands for no precision, always ends here.
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    return EncodeCut(platform::MultiByteToWide(codePage, text), maxBytes, codePage);
}

std::string FormatMessageText(std::u16string_view format, std::initializer_list<MessageArgument> arguments,
                              std::size_t bufferBytes)
{
    const int codePage = platform::SystemCodePage();
    const MessageArgument* next = arguments.begin();
    // Yields null once the list is used up, so a placeholder without an argument adds nothing to
    // the output.
    auto take = [&]() -> const MessageArgument* { return next != arguments.end() ? next++ : nullptr; };

    std::u16string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A "%" as the very last unit is copied as it is. This test also guarantees that a unit
        // follows when i is advanced below.
        if (format[i] != u'%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        ++i;
        std::size_t precision = std::u16string_view::npos;
        if (format[i] == u'.') {
            precision = 0;
            // Leaves i on the conversion letter. "%.12s" gives 1 and then 1 * 10 + 2 = 12, while
            // "%.s" keeps 0 and so yields empty text.
            while (++i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                precision = precision * 10 + static_cast<std::size_t>(format[i] - u'0');
            }
            if (i == format.size()) {
                break;
            }
        }
        const MessageArgument* argument = nullptr;
        switch (format[i]) {
        case u'%':
            out += u'%';
            break;
        case u's':
            if ((argument = take()) != nullptr) {
                // An argument of the other type is still consumed, but counts as empty text here
                // and as 0 for the number conversions.
                std::string_view text = std::holds_alternative<std::string_view>(*argument)
                                            ? std::get<std::string_view>(*argument)
                                            : std::string_view();
                std::string cut = CutToWholeCharacters(text, precision, codePage);
                out += platform::MultiByteToWide(codePage, cut);
            }
            break;
        case u'd':
        case u'x':
            if ((argument = take()) != nullptr) {
                int number = std::holds_alternative<int>(*argument) ? std::get<int>(*argument) : 0;
                char digits[16];
                if (format[i] == u'd') {
                    std::snprintf(digits, sizeof digits, "%d", number);
                } else {
                    // The cast prints a negative number as its two's complement, so -1 becomes
                    // "ffffffff".
                    std::snprintf(digits, sizeof digits, "%x", static_cast<std::uint32_t>(number));
                }
                out += Widen(digits);
            }
            break;
        default:
            out += u'%';
            out += format[i];
            break;
        }
    }
    // One byte is kept for the terminator. A size of 0 is handled apart because 0 - 1 would wrap
    // to a huge limit.
    return EncodeCut(out, bufferBytes == 0 ? 0 : bufferBytes - 1, codePage);
}

}  // namespace foundation
