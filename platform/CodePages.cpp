// Code-page conversion through ICU converters, one table from code-page number to converter name.
#include "platform/CodePages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>

namespace platform {
namespace {

// Windows code-page numbers and the ICU converters with the same mappings, in ascending order of number.
// The names are ICU's canonical ones, so no alias lookup is ambiguous.
constexpr std::pair<int, const char*> kConverterNames[] = {
    {37, "ibm-37_P100-1995"},
    {437, "ibm-437_P100-1995"},
    {720, "ibm-720_P100-1997"},
    {737, "ibm-737_P100-1997"},
    {775, "ibm-775_P100-1996"},
    {850, "ibm-850_P100-1995"},
    {852, "ibm-852_P100-1995"},
    {855, "ibm-855_P100-1995"},
    {857, "ibm-857_P100-1995"},
    {858, "ibm-858_P100-1997"},
    {860, "ibm-860_P100-1995"},
    {861, "ibm-861_P100-1995"},
    {862, "ibm-862_P100-1995"},
    {863, "ibm-863_P100-1995"},
    {864, "ibm-864_X110-1999"},
    {865, "ibm-865_P100-1995"},
    {866, "ibm-866_P100-1995"},
    {869, "ibm-869_P100-1995"},
    {870, "ibm-870_P100-1995"},
    {874, "windows-874-2000"},
    {875, "ibm-875_P100-1995"},
    {932, "ibm-943_P15A-2003"},
    {936, "windows-936-2000"},
    {949, "windows-949-2000"},
    {950, "windows-950-2000"},
    {1026, "ibm-1026_P100-1995"},
    {1047, "ibm-1047_P100-1995"},
    {1140, "ibm-1140_P100-1997"},
    {1141, "ibm-1141_P100-1997"},
    {1142, "ibm-1142_P100-1997"},
    {1143, "ibm-1143_P100-1997"},
    {1144, "ibm-1144_P100-1997"},
    {1145, "ibm-1145_P100-1997"},
    {1146, "ibm-1146_P100-1997"},
    {1147, "ibm-1147_P100-1997"},
    {1148, "ibm-1148_P100-1997"},
    {1149, "ibm-1149_P100-1997"},
    {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
    {1250, "ibm-5346_P100-1998"},
    {1251, "ibm-5347_P100-1998"},
    {1252, "ibm-5348_P100-1997"},
    {1253, "ibm-5349_P100-1998"},
    {1254, "ibm-5350_P100-1998"},
    {1255, "ibm-9447_P100-2002"},
    {1256, "ibm-9448_X100-2005"},
    {1257, "ibm-9449_P100-2002"},
    {1258, "ibm-5354_P100-1998"},
    {10000, "macos-0_2-10.2"},
    {10006, "macos-6_2-10.4"},
    {10007, "macos-7_3-10.2"},
    {10029, "macos-29-10.2"},
    {10081, "macos-35-10.2"},
    {20127, "US-ASCII"},
    {20273, "ibm-273_P100-1995"},
    {20277, "ibm-277_P100-1995"},
    {20278, "ibm-278_P100-1995"},
    {20280, "ibm-280_P100-1995"},
    {20284, "ibm-284_P100-1995"},
    {20285, "ibm-285_P100-1995"},
    {20290, "ibm-290_P100-1995"},
    {20297, "ibm-297_P100-1995"},
    {20420, "ibm-420_X120-1999"},
    {20424, "ibm-424_P100-1995"},
    {20838, "ibm-838_P100-1995"},
    {20866, "ibm-878_P100-1996"},
    {20871, "ibm-871_P100-1995"},
    {21025, "ibm-1025_P100-1995"},
    {21866, "ibm-1168_P100-2002"},
    {28591, "ISO-8859-1"},
    {28592, "ibm-912_P100-1995"},
    {28593, "ibm-913_P100-2000"},
    {28594, "ibm-914_P100-1995"},
    {28595, "ibm-915_P100-1995"},
    {28596, "ibm-1089_P100-1995"},
    {28597, "ibm-9005_X110-2007"},
    {28598, "ibm-5012_P100-1999"},
    {28599, "ibm-920_P100-1995"},
    {28603, "ibm-921_P100-1995"},
    {28605, "ibm-923_P100-1998"},
    {38598, "ibm-5012_P100-1999"},
    {50220, "ISO_2022,locale=ja,version=0"},
    {50221, "ISO_2022,locale=ja,version=1"},
    {50222, "ISO_2022,locale=ja,version=3"},
    {50225, "ISO_2022,locale=ko,version=0"},
    {50229, "ISO_2022,locale=zh,version=0"},
    {50930, "ibm-930_P120-1999"},
    {50933, "ibm-933_P110-1995"},
    {50937, "ibm-937_P110-1999"},
    {50939, "ibm-939_P120-1999"},
    {51932, "euc-jp-2007"},
    {51936, "ibm-1383_P110-1999"},
    {51949, "ibm-970_P110_P110-2006_U2"},
    {52936, "HZ"},
    {54936, "gb18030"},
    {57002, "ISCII,version=0"},
    {57003, "ISCII,version=1"},
    {57004, "ISCII,version=5"},
    {57005, "ISCII,version=6"},
    {57006, "ISCII,version=1"},
    {57007, "ISCII,version=4"},
    {57008, "ISCII,version=7"},
    {57009, "ISCII,version=8"},
    {57010, "ISCII,version=3"},
    {57011, "ISCII,version=2"},
    {65000, "UTF-7"},
    {65001, "UTF-8"},
};

// A binary search over kConverterNames, so the table must stay in ascending order of number. A new
// entry put out of order can make itself or its neighbours impossible to find.
const char* ConverterName(int codePage)
{
    const auto* end = std::end(kConverterNames);
    const auto* found = std::lower_bound(std::begin(kConverterNames), end, codePage,
                                         [](const auto& entry, int number) { return entry.first < number; });
    // lower_bound stops at the first entry that is not smaller, which need not be equal: 1361 is
    // not in the table, so the search lands on 10000 and the answer is null.
    return found != end && found->first == codePage ? found->second : nullptr;
}

// Invalid and unmapped bytes become U+FFFD, as the Windows conversion without flags gives them
// (ICU's own substitution would give U+001A for some single bytes).
void SubstituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                    UConverterCallbackReason reason, UErrorCode* status)
{
    // ICU also calls this function when the converter is reset, closed or cloned. Nothing is being
    // converted then, so those calls must write no output.
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) {
        return;
    }
    // ICU enters the callback with the conversion error set in status. Clearing it tells ICU that
    // the error is dealt with; otherwise the conversion would stop at the first bad byte.
    static const UChar replacement = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Null when the number is not in the table, when ICU cannot open the named converter, or when its
// setup fails. The owning pointer closes a half-prepared converter on the early returns.
Converter OpenConverter(int codePage)
{
    const char* name = ConverterName(codePage);
    if (name == nullptr) {
        return nullptr;
    }
    // ICU functions do nothing when status already holds a failure, so the setup calls further
    // down can share one check after the last of them.
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // Unmappable characters become "?" in the code page's own bytes; no best-fit mappings are used.
    ucnv_setToUCallBack(converter.get(), SubstituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    // ICU converts this text through the converter itself, so in an EBCDIC page such as 37 the
    // substitute is the byte 0x6F, not the ASCII 0x3F.
    ucnv_setSubstString(converter.get(), u"?", 1, &status);
    ucnv_setFallback(converter.get(), false);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return converter;
}

// Opening a converter costs more than converting a short text, so each thread keeps the few it used last.
class ConverterCache {
public:
    // The cache keeps ownership of the converter it returns. The pointer holds until its slot is
    // reused, which the fourth later miss on this thread does, so callers use it at once and do
    // not store it. Failures are not remembered: an unknown page is looked up again at each call.
    UConverter* Get(int codePage)
    {
        for (Entry& entry : entries_) {
            // An unused slot has code page 0 and no converter, so the pointer is tested too;
            // otherwise a request for page 0 would match an empty slot.
            if (entry.converter && entry.codePage == codePage) {
                // Drops any shift state or half-read character of the previous text, so that a
                // reused converter of a stateful encoding such as ISO-2022 starts like a new one.
                ucnv_reset(entry.converter.get());
                return entry.converter.get();
            }
        }
        Converter converter = OpenConverter(codePage);
        if (!converter) {
            return nullptr;
        }
        // Slots are replaced in turn, in order of opening, and a hit does not move next_. With
        // pages A, B, C and D held, a fifth page takes A's slot even when A was used just before.
        // The slot is chosen only after a successful open, so a failure evicts nothing.
        Entry& slot = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        slot.codePage = codePage;
        // The assignment closes the converter that was in the slot before.
        slot.converter = std::move(converter);
        return slot.converter.get();
    }

private:
    struct Entry {
        int codePage = 0;
        Converter converter;
    };
    std::array<Entry, 4> entries_;
    std::size_t next_ = 0;
};

// A UConverter carries conversion state and must not be used by two threads at once. One cache per
// thread avoids a lock, and means that the pointer must not be handed to another thread.
UConverter* CachedConverter(int codePage)
{
    thread_local ConverterCache cache;
    return cache.Get(codePage);
}

// ICU takes lengths as int32_t. A larger size would turn negative in the cast, and ICU reads a
// length of -1 as "up to the terminating NUL".
bool FitsInt32(std::size_t size)
{
    return size <= static_cast<std::size_t>(INT32_MAX);
}

}  // namespace

int SystemCodePage()
{
    // Computed once, at the first call; later changes to the environment variable have no effect
    // in this process.
    static const int codePage = [] {
        const char* value = std::getenv("WENDLEMARK_ACP");
        if (value != nullptr && *value != '\0') {
            char* end = nullptr;
            long number = std::strtol(value, &end, 10);
            // The whole value must be a decimal number from 1 to 65535: "1252" is taken, while
            // "1252x", "0" and "70000" fall back to UTF-8. The number is not compared with the
            // converter table.
            if (*end == '\0' && number > 0 && number < 0x10000) {
                return static_cast<int>(number);
            }
        }
        return CP_UTF8;
    }();
    return codePage;
}

bool IsCodePageKnown(int codePage)
{
    // Really opens the converter, because a table entry alone does not prove that the ICU library
    // in use has its data. The opened converter stays in this thread's cache and may push out
    // another.
    return CachedConverter(codePage) != nullptr;
}

std::vector<int> KnownCodePages()
{
    // The order of the result is that of the table. The walk runs through the calling thread's
    // cache, so it usually replaces the converters held there.
    std::vector<int> known;
    for (const auto& entry : kConverterNames) {
        if (IsCodePageKnown(entry.first)) {
            known.push_back(entry.first);
        }
    }
    return known;
}

std::size_t MultiByteToWide(int codePage, std::string_view bytes, std::span<char16_t> output)
{
    UConverter* converter = CachedConverter(codePage);
    // An answer of 0 also stands for empty input and for input longer than INT32_MAX, so a caller
    // cannot tell these from an unknown page by the count alone.
    if (converter == nullptr || bytes.empty() || !FitsInt32(bytes.size())) {
        return 0;
    }
    // A buffer larger than ICU can count is used only up to INT32_MAX units.
    const auto room = static_cast<int32_t>(std::min<std::size_t>(output.size(), INT32_MAX));
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter, output.data(), room, bytes.data(), static_cast<int32_t>(bytes.size()),
                                   &status);
    // A full buffer without room for a terminating NUL is only a warning in ICU, so an exact fit
    // succeeds. Too little room is a failure and gives 0, although part of the output may already
    // be written.
    return U_FAILURE(status) ? 0 : static_cast<std::size_t>(length);
}

std::size_t WideToMultiByte(int codePage, std::u16string_view text, std::span<char> output)
{
    UConverter* converter = CachedConverter(codePage);
    if (converter == nullptr || text.empty() || !FitsInt32(text.size())) {
        return 0;
    }
    const auto room = static_cast<int32_t>(std::min<std::size_t>(output.size(), INT32_MAX));
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_fromUChars(converter, output.data(), room, text.data(), static_cast<int32_t>(text.size()),
                                     &status);
    // Characters replaced by "?" do not count as failure; the same rules on exact fit and overflow
    // hold as in MultiByteToWide.
    return U_FAILURE(status) ? 0 : static_cast<std::size_t>(length);
}

bool IsDbcsLeadByte(int codePage, unsigned char byte)
{
    // Fixed ranges, with no converter opened, so 1361 is answered although the converter table has
    // no entry for it.
    switch (codePage) {
    case 932:
        // The gap between the two ranges holds the single-byte half-width katakana: 0x82 starts a
        // pair, 0xB1 is a character by itself.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    case 1361:
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) || (byte >= 0xE0 && byte <= 0xF9);
    default:
        return false;
    }
}

std::u16string MultiByteToWide(int codePage, std::string_view bytes)
{
    // No converter here makes more than two UTF-16 units of one byte.
    std::u16string result(bytes.size() * 2 + 2, u'\0');
    // Shrinks the buffer to the units written: "abc" in UTF-8 gets 8 units of room and ends with
    // 3. The inner call answers 0 on failure, which leaves an empty text.
    result.resize(MultiByteToWide(codePage, bytes, std::span<char16_t>(result.data(), result.size())));
    return result;
}

std::string WideToMultiByte(int codePage, std::u16string_view text)
{
    UConverter* converter = CachedConverter(codePage);
    if (converter == nullptr || text.empty() || !FitsInt32(text.size())) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    // A first pass without a buffer, just to learn the length: u"é" needs 1 byte in page 1252 but
    // 2 in UTF-8.
    int32_t needed = ucnv_fromUChars(converter, nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &status);
    // The overflow error is the expected outcome of measuring with no room; any other failure ends
    // the conversion.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return {};
    }
    std::string result(static_cast<std::size_t>(needed), '\0');
    // The second pass fills a buffer of exactly the measured size. It asks for the converter again
    // and finds it in this thread's cache, reset and ready.
    result.resize(WideToMultiByte(codePage, text, std::span<char>(result.data(), result.size())));
    return result;
}

}  // namespace platform
