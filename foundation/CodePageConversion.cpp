// Conversion between UTF-16 text and byte strings in Windows code pages, with byte-order marks.
#include "foundation/CodePageConversion.h"

#include "foundation/InlineBuffer.h"
#include "foundation/JapaneseEncoding.h"
#include "platform/CodePages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace foundation {
namespace {

struct Mark {
    int codePage;
    std::string_view bytes;
};
constexpr Mark kMarks[] = {
    {kCodePageUtf16Le, "\xFF\xFE"},
    {kCodePageUtf16Be, "\xFE\xFF"},
    {kCodePageUtf8, "\xEF\xBB\xBF"},
    {kCodePageUtf7, "\x2B\x2F\x76\x38\x2D"},
};

std::string_view MarkOf(int codePage)
{
    for (const Mark& mark : kMarks) {
        if (mark.codePage == codePage) {
            return mark.bytes;
        }
    }
    return {};
}

// UTF-16 copied byte by byte, so that text from any alignment is read; an odd last byte is dropped.
std::size_t CopyUtf16(std::string_view bytes, std::span<char16_t> output, bool bigEndian)
{
    const std::size_t count = bytes.size() / 2;
    if (count > output.size()) {
        return 0;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned first = in[2 * i];
        const unsigned second = in[2 * i + 1];
        output[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return count;
}

std::size_t CopyToUtf16(std::u16string_view text, std::span<char> output, bool bigEndian)
{
    if (text.size() > output.size() / 2) {
        return 0;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto high = static_cast<char>(text[i] >> 8);
        const auto low = static_cast<char>(text[i] & 0xFF);
        output[2 * i] = bigEndian ? high : low;
        output[2 * i + 1] = bigEndian ? low : high;
    }
    return text.size() * 2;
}

// The length of a text up to its first NUL, four units at a time: a 64-bit word holds a zero unit exactly
// when the classic zero-lane test is non-zero.
std::size_t LengthUntilNul(const char16_t* text, std::size_t count)
{
    constexpr std::uint64_t kLow = 0x0001000100010001;
    constexpr std::uint64_t kHigh = 0x8000800080008000;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        if (((word - kLow) & ~word & kHigh) != 0) {
            break;
        }
    }
    while (i < count && text[i] != 0) {
        ++i;
    }
    return i;
}

}  // namespace

ByteOrderMark DetectByteOrderMark(std::string_view bytes)
{
    for (const Mark& mark : kMarks) {
        if (bytes.starts_with(mark.bytes)) {
            return {mark.codePage, mark.bytes.size()};
        }
    }
    return {platform::SystemCodePage(), 0};
}

std::size_t CodePageConverter::EstimateOutputSize(std::size_t count) const
{
    std::size_t bytes = 0;
    switch (codePage_) {
    case 2:
    case 437:
    case 850:
    case 1252:
        bytes = count;
        break;
    case kCodePageShiftJis:
        bytes = 2 * count;
        break;
    case kCodePageUtf7:
    case kCodePageUtf8:
        bytes = 6 * count;
        break;
    default:
        bytes = 8 * count;
        break;
    }
    return withByteOrderMark_ ? bytes + MarkOf(codePage_).size() : bytes;
}

std::size_t CodePageConverter::MapToWide(std::string_view bytes, std::span<char16_t> output) const
{
    if (withByteOrderMark_) {
        const std::string_view mark = MarkOf(codePage_);
        if (!mark.empty() && bytes.starts_with(mark)) {
            bytes.remove_prefix(mark.size());
        }
    }
    switch (codePage_) {
    case kCodePageUtf16Le:
        return CopyUtf16(bytes, output, false);
    case kCodePageUtf16Be:
        return CopyUtf16(bytes, output, true);
    default:
        return platform::MultiByteToWide(codePage_, bytes, output);
    }
}

std::size_t CodePageConverter::MapFromWide(std::u16string_view text, std::span<char> output) const
{
    std::size_t written = 0;
    if (withByteOrderMark_) {
        const std::string_view mark = MarkOf(codePage_);
        if (mark.size() <= output.size()) {
            std::copy(mark.begin(), mark.end(), output.begin());
            written = mark.size();
            output = output.subspan(written);
        }
    }
    std::size_t body = 0;
    switch (codePage_) {
    case kCodePageUtf16Le:
        body = CopyToUtf16(text, output, false);
        break;
    case kCodePageUtf16Be:
        body = CopyToUtf16(text, output, true);
        break;
    default:
        body = platform::WideToMultiByte(codePage_, text, output);
        break;
    }
    return body == 0 && !text.empty() ? 0 : written + body;
}

std::u16string BytesToWide(std::string_view bytes, int codePage, bool withByteOrderMark)
{
    if (codePage == kCodePageEucJp) {
        return JapaneseToWide(bytes);
    }
    const CodePageConverter converter(withByteOrderMark, codePage);
    const std::size_t room = bytes.size() + 5;
    // The text ends at its first NUL character. In UTF-16 and UTF-7 other bytes can make one; in every
    // other code page only the NUL byte does, so the bytes are cut there before they are converted.
    const bool utf16 = codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be;
    const bool nulFromOtherBytes = utf16 || codePage == kCodePageUtf7;
    if (!utf16) {
        bytes = bytes.substr(0, bytes.find('\0'));
    }
    auto length = [&](const char16_t* text, std::size_t written) {
        return nulFromOtherBytes ? LengthUntilNul(text, written) : written;
    };
    if (room <= kInlineWideRoom) {
        InlineWideBuffer buffer(room);
        const std::size_t written = converter.MapToWide(bytes, std::span<char16_t>(buffer.data(), room));
        return std::u16string(buffer.data(), length(buffer.data(), written));
    }
    // A text too long for the inline room is converted straight into the result, so it is written once.
    std::u16string result(room, u'\0');
    const std::size_t written = converter.MapToWide(bytes, std::span<char16_t>(result.data(), room));
    result.resize(length(result.data(), written));
    return result;
}

std::string WideToBytes(std::u16string_view text, int codePage, bool withByteOrderMark)
{
    const CodePageConverter converter(withByteOrderMark, codePage);
    InlineByteBuffer buffer(converter.EstimateOutputSize(text.size()));
    const std::size_t written = converter.MapFromWide(text, std::span<char>(buffer.data(), buffer.size()));
    return std::string(buffer.data(), written);
}

std::string ConvertToNarrow(std::u16string_view text, int codePage)
{
    return text.empty() ? std::string() : WideToBytes(text, codePage, false);
}

std::u16string ConvertToWide(const std::string& bytes, int codePage)
{
    // A std::string always holds a NUL behind its last byte.
    return bytes.empty() ? std::u16string() : BytesToWide(std::string_view(bytes.data(), bytes.size() + 1), codePage, false);
}

std::string WideToAnsi(std::u16string_view text)
{
    return ConvertToNarrow(text, platform::SystemCodePage());
}

std::u16string AnsiToWide(const std::string& bytes)
{
    return ConvertToWide(bytes, platform::SystemCodePage());
}

}  // namespace foundation
