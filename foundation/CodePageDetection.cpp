// The code page of undeclared bytes: byte-order mark, then charset detection, then checks of the default.
#include "foundation/CodePageDetection.h"

#include "foundation/CharsetTable.h"
#include "foundation/CodePageConversion.h"
#include "foundation/JapaneseEncoding.h"
#include "platform/CodePages.h"

#include <uchardet/uchardet.h>

#include <new>
#include <utility>

namespace foundation {
namespace {

// uchardet's names that the charset table spells otherwise. It calls EUC-KR text "UHC" (its superset), and
// Western text without bytes 80-9F "ISO-8859-1", which windows-1252 holds whole.
constexpr std::pair<std::string_view, const char*> kDetectorNames[] = {
    {"UHC", "euc-kr"},
    {"ISO-8859-1", "windows-1252"},
    {"MAC-CYRILLIC", "x-mac-cyrillic"},
    {"MAC-CENTRALEUROPE", "x-mac-ce"},
};

// The comparison is exact, case included, so "UHC" becomes "euc-kr", while a name outside the list
// passes through as uchardet spelt it.
std::string TableName(std::string_view detected)
{
    for (const auto& [name, tableName] : kDetectorNames) {
        if (name == detected) {
            return tableName;
        }
    }
    return std::string(detected);
}

}  // namespace

struct CharsetDetector::Detector {
    struct Deleter {
        void operator()(uchardet* handle) const { uchardet_delete(handle); }
    };
    std::unique_ptr<uchardet, Deleter> handle{uchardet_new()};
    // Set once uchardet has received bytes since the last reset; Finish asks it for a result only
    // then.
    bool fed = false;
};

CharsetDetector::CharsetDetector() : detector_(std::make_unique<Detector>())
{
    if (!detector_->handle) {
        throw std::bad_alloc();
    }
    Reset();
}

// Defaulted here, where Detector is complete, because unique_ptr must see the whole type to delete
// it.
CharsetDetector::~CharsetDetector() = default;

// The input state, the last plain byte, uchardet's own data and the fed flag go back together;
// without this, a reused detector would judge a new text by the old one too.
void CharsetDetector::Reset()
{
    state_ = InputState::New;
    lastPlainByte_ = 0;
    uchardet_reset(detector_->handle.get());
    detector_->fed = false;
}

bool CharsetDetector::Feed(std::string_view bytes, std::string& name)
{
    name.clear();
    if (state_ == InputState::New) {
        state_ = InputState::Plain;
    }
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 || byte == 0xA0) {
            // Escape is entered from Plain only, at an ESC byte or at the pair "~{".
            // lastPlainByte_ outlives the call, so a pair split over two calls still changes the
            // state.
            if (state_ == InputState::Plain && (byte == 0x1B || (byte == '{' && lastPlainByte_ == '~'))) {
                state_ = InputState::Escape;
            }
            lastPlainByte_ = c;
        } else {
            state_ = InputState::HighByte;
        }
    }
    // While the state is Plain, nothing is handed over; the call that leaves Plain hands over its
    // whole block, plain start included.
    if (state_ == InputState::Escape || state_ == InputState::HighByte) {
        if (uchardet_handle_data(detector_->handle.get(), bytes.data(), bytes.size()) != 0) {
            throw std::bad_alloc();
        }
        detector_->fed = true;
    }
    return false;
}

void CharsetDetector::Finish(std::string& name)
{
    name.clear();
    if (state_ == InputState::Plain) {
        name = "ascii";
        return;
    }
    // Holds when Feed was never called: the state is then New and the name stays empty. An empty
    // text that was fed is Plain and gives "ascii".
    if (!detector_->fed) {
        return;
    }
    uchardet_data_end(detector_->handle.get());
    const char* detected = uchardet_get_charset(detector_->handle.get());
    if (detected != nullptr && *detected != '\0') {
        name = TableName(detected);
    }
}

std::string DetectCharsetName(std::string_view bytes)
{
    CharsetDetector detector;
    std::string name;
    if (!detector.Feed(bytes, name)) {
        detector.Finish(name);
        // This must come after Finish, as it relies on the table's spelling that TableName
        // supplies. One byte 8D anywhere is enough to change the answer.
        if (name == "x-mac-cyrillic" && bytes.find('\x8D') != std::string_view::npos) {
            name = "windows-1251";
        }
    }
    return name;
}

bool IsBig5LeadByte(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xF8 && byte != 0xC7 && byte != 0xC8;
}

bool IsHighByte(unsigned char byte)
{
    return byte >= 0x81;
}

// The byte after a lead byte is skipped unchecked, so a trail byte is not mistaken for a lead, and
// a lead at the very end passes. With code page 950 and IsBig5LeadByte, A4 40 passes but C7 40
// fails at C7.
bool IsValidDbcsText(std::string_view bytes, int codePage, bool (*isLeadByte)(unsigned char))
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (platform::IsDbcsLeadByte(codePage, byte)) {
            if (!isLeadByte(byte)) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

int DetectCodePage(std::string_view bytes, int defaultCodePage, std::size_t* markLength, int* confidence)
{
    std::size_t unusedLength = 0;
    int unusedConfidence = 0;
    std::size_t& length = markLength != nullptr ? *markLength : unusedLength;
    int& sure = confidence != nullptr ? *confidence : unusedConfidence;

    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    length = mark.length;
    sure = 0;
    if (mark.length > 0) {
        sure = 100;
        return mark.codePage;
    }
    const std::string name = DetectCharsetName(bytes);
    if (!name.empty()) {
        const int detected = LookupCharsetCodePage(name);
        if (detected != -1) {
            sure = 100;
            return detected;
        }
    }
    // Reached when the detector gave no name or one that the table lacks.
    const int fallback = defaultCodePage == -1 ? platform::SystemCodePage() : defaultCodePage;
    switch (fallback) {
    case 950:
        sure = 10;
        return IsValidDbcsText(bytes, 950, IsBig5LeadByte) ? 950 : 936;
    case 936:
        sure = 10;
        return 936;
    case kCodePageShiftJis: {
        const int japanese = DetectJapaneseCodePage(bytes);
        // The confidence stays 0 here, although the result is not the default that was asked for.
        if (japanese == -1) {
            return 1252;
        }
        sure = 10;
        return japanese;
    }
    default:
        return fallback;
    }
}

}  // namespace foundation
