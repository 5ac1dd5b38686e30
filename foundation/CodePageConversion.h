// Conversion between UTF-16 text and byte strings in Windows code pages, with byte-order marks.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace foundation {

inline constexpr int kCodePageUtf16Le = 1200;
inline constexpr int kCodePageUtf16Be = 1201;
inline constexpr int kCodePageUtf7 = 65000;
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageShiftJis = 932;
inline constexpr int kCodePageEucJp = 51932;

// Narrow and wide strings. An empty input gives an empty result; a conversion that fails (code page -1
// or unknown, a room too small) gives an empty result, never an exception.
std::string ConvertToNarrow(std::u16string_view text, int codePage);
// The string's terminating NUL is converted too; the result ends at the first NUL character.
std::u16string ConvertToWide(const std::string& bytes, int codePage);
// The same with the system code page, read at every call.
std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(const std::string& bytes);

// Buffer-level workers. With withByteOrderMark, a mark of the code page itself is skipped on the way in
// and written on the way out. Code page 51932 (any Japanese encoding) goes through the Japanese mapper.
std::u16string BytesToWide(std::string_view bytes, int codePage, bool withByteOrderMark);
std::string WideToBytes(std::u16string_view text, int codePage, bool withByteOrderMark);

// A byte-order mark at the start of bytes: FF FE (1200), FE FF (1201), EF BB BF (65001) or
// 2B 2F 76 38 2D (65000). Without one, the code page is the system code page and the length 0.
struct ByteOrderMark {
    int codePage;
    std::size_t length;
};
ByteOrderMark DetectByteOrderMark(std::string_view bytes);

// What one conversion is asked to do: whether byte-order marks count, and the code page.
class CodePageConverter {
public:
    CodePageConverter(bool withByteOrderMark, int codePage) : withByteOrderMark_(withByteOrderMark), codePage_(codePage)
    {
    }

    // Bytes the mapping from UTF-16 may need for count characters, mark included.
    std::size_t EstimateOutputSize(std::size_t count) const;

    // Both return the count of units written into output, 0 when the conversion fails or does not fit.
    std::size_t MapToWide(std::string_view bytes, std::span<char16_t> output) const;
    std::size_t MapFromWide(std::u16string_view text, std::span<char> output) const;

private:
    bool withByteOrderMark_;
    int codePage_;
};

}  // namespace foundation
