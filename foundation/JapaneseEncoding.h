// Recognition of the Japanese encodings (Shift-JIS, EUC-JP, seven-bit JIS) and their mapping to Shift-JIS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace foundation {

// What the detector has decided a Japanese text to be.
enum JapaneseKind : int {
    kJapaneseUndecided = 0,
    kJapaneseNecJis = 2,   // seven-bit JIS, NEC form (ESC K)
    kJapaneseEucJp = 3,
    kJapaneseShiftJis = 4,
    kJapaneseJis1983 = 5,  // seven-bit JIS (ESC $ B)
    kJapaneseJis1978 = 6,  // seven-bit JIS (ESC $ @)
};

// 51932 for EUC-JP and the seven-bit JIS forms, 932 for Shift-JIS, -1 when the bytes do not decide.
int DetectJapaneseCodePage(std::string_view bytes);

// Any Japanese text to UTF-16. An undecided text is read as EUC-JP, the encoding that code page 51932 names.
std::u16string JapaneseToWide(std::string_view bytes);

// The JIS X 0208 row-and-cell pair (each 21-7E) to its two Shift-JIS bytes, in place.
void JisPairToShiftJis(int& first, int& second);

// A byte-range state machine that decides the Japanese encoding of a text, one byte at a time.
class JapaneseCodeDetector {
public:
    void Feed(unsigned char byte);
    bool IsDecided() const { return decided_; }
    JapaneseKind Kind() const { return kind_; }

private:
    int state_ = 0;
    bool decided_ = false;
    JapaneseKind kind_ = kJapaneseUndecided;
};

// Maps bytes of one Japanese encoding to Shift-JIS. Keeps its state between calls, so a pair or an
// escape sequence split between two calls is completed by the next.
class RealCodeTypeConvertor {
public:
    virtual ~RealCodeTypeConvertor() = default;
    // Appends the Shift-JIS bytes of input to output.
    virtual void Convert(std::string_view input, std::string& output) = 0;
    // At the end of the input: appends whatever is still held, unchanged.
    virtual void Finish(std::string& output) = 0;
};

// Seven-bit JIS (ISO-2022-JP and its older and NEC forms) to Shift-JIS.
class SevenToShiftJISConvertor final : public RealCodeTypeConvertor {
public:
    void Convert(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

private:
    void Clear();

    bool escapeSeen_ = false;
    bool doubleByteMode_ = false;
    bool katakanaMode_ = false;
    bool katakanaMayFollow_ = false;
    bool skipNext_ = false;
    int heldByte_ = -1;
};

// EUC-JP to Shift-JIS. JIS X 0212 characters (after 0x8F), which Shift-JIS cannot hold, become the
// geta mark U+3013, the usual sign in Japanese text for a character that cannot be shown.
class EUCToShiftJISConvertor final : public RealCodeTypeConvertor {
public:
    void Convert(std::string_view input, std::string& output) override;
    void Finish(std::string& output) override;

private:
    enum class Held { None, Lead, SingleShift2, SingleShift3, SingleShift3Lead };
    Held held_ = Held::None;
    int heldByte_ = -1;
};

// Creates the convertor for the first kind it is given.
class ConvertorHolder {
public:
    void Select(JapaneseKind kind);
    bool HasConvertor() const { return convertor_ != nullptr; }
    void Convert(std::string_view input, std::string& output);
    void Finish(std::string& output);

private:
    JapaneseKind kind_ = kJapaneseUndecided;
    std::unique_ptr<RealCodeTypeConvertor> convertor_;
};

// A streaming mapper from any Japanese encoding to Shift-JIS. Until the encoding is decided only the plain
// leading ASCII, which every Japanese encoding shares, can be read; at the end of the input an undecided
// text is taken as EUC-JP.
class CharsetMapper2SJIS {
public:
    void Write(std::string_view bytes);
    void EndOfInput();
    bool IsExhausted() const;
    std::size_t Available() const;
    std::size_t Read(char* output, std::size_t maximum);

private:
    void Decide(JapaneseKind kind);

    std::string buffer_;
    bool inputEnded_ = false;
    bool decided_ = false;
    JapaneseCodeDetector detector_;
    ConvertorHolder holder_;
};

}  // namespace foundation
