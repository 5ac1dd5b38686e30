// The code page of undeclared bytes: byte-order mark, then charset detection, then checks of the default.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace foundation {

// The code page of bytes. defaultCodePage -1 means the system code page. The confidence is 100 when a
// mark or a detected charset decided, 10 when a Chinese or Japanese check did, 0 for the bare default.
int DetectCodePage(std::string_view bytes, int defaultCodePage, std::size_t* markLength = nullptr,
                   int* confidence = nullptr);

// The charset that the detector names for the bytes, spelt as the charset table knows it; empty when it
// names none.
std::string DetectCharsetName(std::string_view bytes);

// One detection run. Plain seven-bit input (0xA0 counting as plain) is "ascii" without asking the
// detector; input with escapes or high bytes goes to uchardet, which answers at the end.
class CharsetDetector {
public:
    CharsetDetector();
    ~CharsetDetector();
    CharsetDetector(const CharsetDetector&) = delete;
    CharsetDetector& operator=(const CharsetDetector&) = delete;

    void Reset();
    // Always false: the detector decides only at Finish. The name is emptied.
    bool Feed(std::string_view bytes, std::string& name);
    // The name decided, or empty.
    void Finish(std::string& name);

private:
    enum class InputState { New, Plain, Escape, HighByte };

    struct Detector;
    std::unique_ptr<Detector> detector_;
    InputState state_ = InputState::New;
    char lastPlainByte_ = 0;
};

// Lead-byte predicates for IsValidDbcsText.
bool IsBig5LeadByte(unsigned char byte);
bool IsHighByte(unsigned char byte);

// Whether every lead byte of the code page in bytes satisfies the predicate.
bool IsValidDbcsText(std::string_view bytes, int codePage, bool (*isLeadByte)(unsigned char));

}  // namespace foundation
