// Recognition of the Japanese encodings (Shift-JIS, EUC-JP, seven-bit JIS) and their mapping to Shift-JIS.
#include "foundation/JapaneseEncoding.h"

#include "foundation/CodePageConversion.h"

#include <algorithm>
#include <span>

namespace foundation {
namespace {

// The detector's states; each lists its transitions in the order they are tried, the last over 00-FF.
enum State : std::int8_t { kStart, kEscape, kEscapeDollar, kAfterE0EF, kAfterA1DF, kUnsure, kAfter8E, kStateCount };

// The range is inclusive at both ends. When decides names a kind, detection ends there and next is
// not read.
struct Transition {
    unsigned char low;
    unsigned char high;
    JapaneseKind decides;  // kJapaneseUndecided: go on to next
    State next;
};

constexpr Transition To(unsigned char low, unsigned char high, State next)
{
    return {low, high, kJapaneseUndecided, next};
}
// kStart only fills the unused next field.
constexpr Transition Decide(unsigned char low, unsigned char high, JapaneseKind kind)
{
    return {low, high, kind, kStart};
}

// The catch-all must stay last, since Feed takes the first range that fits. E0-EF can lead a pair
// in both Shift-JIS and EUC-JP, so that range moves to a state that judges the following byte.
constexpr Transition kStartTransitions[] = {
    To(0x1B, 0x1B, kEscape),          Decide(0x81, 0x8D, kJapaneseShiftJis), Decide(0x8F, 0x9F, kJapaneseShiftJis),
    To(0x8E, 0x8E, kAfter8E),         To(0xA1, 0xDF, kAfterA1DF),            Decide(0xF0, 0xFE, kJapaneseEucJp),
    To(0xE0, 0xEF, kAfterE0EF),       To(0x00, 0xFF, kStart),
};
// ESC ( falls to the catch-all, so a switch to a single-byte set decides nothing.
constexpr Transition kEscapeTransitions[] = {
    To(0x24, 0x24, kEscapeDollar),
    Decide(0x4B, 0x4B, kJapaneseNecJis),
    To(0x00, 0xFF, kStart),
};
constexpr Transition kEscapeDollarTransitions[] = {
    Decide(0x42, 0x42, kJapaneseJis1983),
    Decide(0x40, 0x40, kJapaneseJis1978),
    To(0x00, 0xFF, kStart),
};
// A second byte of 40-7E or 80-A0 cannot belong to an EUC-JP pair, and FD-FE cannot end a
// Shift-JIS one. A1-FC fits both, so the search starts afresh.
constexpr Transition kAfterE0EFTransitions[] = {
    Decide(0x40, 0x7E, kJapaneseShiftJis),
    Decide(0x80, 0xA0, kJapaneseShiftJis),
    Decide(0xFD, 0xFE, kJapaneseEucJp),
    To(0x00, 0xFF, kStart),
};
// In Shift-JIS a byte A1-DF is a complete half-width katakana, in EUC-JP the first half of a pair.
// So B1 41 decides for Shift-JIS and B1 F0 for EUC-JP, while B1 B2 fits both and decides nothing.
constexpr Transition kAfterA1DFTransitions[] = {
    Decide(0x00, 0x9F, kJapaneseShiftJis), Decide(0xF0, 0xFE, kJapaneseEucJp), To(0xA1, 0xDF, kStart),
    To(0xE0, 0xEF, kStart),                To(0x00, 0xFF, kUnsure),
};
constexpr Transition kUnsureTransitions[] = {
    To(0x00, 0x3F, kStart),
    Decide(0x81, 0x8D, kJapaneseShiftJis),
    Decide(0x8F, 0x9F, kJapaneseShiftJis),
    Decide(0xFD, 0xFE, kJapaneseEucJp),
    To(0x00, 0xFF, kUnsure),
};
// 8E leads a pair in Shift-JIS and announces one half-width katakana (A1-DF) in EUC-JP. A
// following A1-DF therefore proves nothing and returns to the start.
constexpr Transition kAfter8ETransitions[] = {
    Decide(0x40, 0x7E, kJapaneseShiftJis),
    Decide(0x80, 0xA0, kJapaneseShiftJis),
    Decide(0xE0, 0xFC, kJapaneseShiftJis),
    To(0x00, 0xFF, kStart),
};

// Indexed by State, so the order here must match the enum; spans let the tables differ in length.
constexpr std::span<const Transition> kStates[kStateCount] = {
    kStartTransitions,   kEscapeTransitions, kEscapeDollarTransitions, kAfterE0EFTransitions,
    kAfterA1DFTransitions, kUnsureTransitions, kAfter8ETransitions,
};

constexpr char kGetaMark[] = "\x81\xAC";  // U+3013 in Shift-JIS

void AppendByte(std::string& output, int byte)
{
    output.push_back(static_cast<char>(byte));
}

void AppendJisPair(std::string& output, int first, int second)
{
    JisPairToShiftJis(first, second);
    AppendByte(output, first);
    AppendByte(output, second);
}

// These are the JIS bytes 21-7E with the high bit set, which is why the callers subtract 0x80.
bool IsEucByte(int byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

}  // namespace

// Shift-JIS packs two JIS rows under one lead byte: the odd row takes the lower trail bytes, the
// even row the upper ones. 25 22 becomes 83 41, and 24 22 becomes 82 A0.
void JisPairToShiftJis(int& first, int& second)
{
    const int j1 = first;
    const int j2 = second;
    // The offset changes at 5F so that lead bytes jump over A0-DF, where the half-width katakana
    // lie: 5E gives 9F and 5F gives E0.
    first = (j1 + 1) / 2 + (j1 < 0x5F ? 0x70 : 0xB0);
    if (j1 % 2 == 1) {
        // The extra one from 60 on skips 7F, which is no trail byte: 5F gives 7E and 60 gives 80.
        second = j2 + (j2 < 0x60 ? 0x1F : 0x20);
    } else {
        // Even rows run from 9F (cell 21) to FC (cell 7E), just above the odd rows' last trail
        // byte, 9E.
        second = j2 + 0x7E;
    }
}

void JapaneseCodeDetector::Feed(unsigned char byte)
{
    if (decided_) {
        return;
    }
    // Each table ends with a 00-FF entry, so some transition applies to whatever byte arrives.
    for (const Transition& transition : kStates[state_]) {
        if (byte < transition.low || byte > transition.high) {
            continue;
        }
        if (transition.decides != kJapaneseUndecided) {
            kind_ = transition.decides;
            decided_ = true;
        } else {
            state_ = transition.next;
        }
        return;
    }
}

// Stops at the first deciding byte. Plain ASCII gives -1, and so does an ambiguous pair such as A4
// A2 on its own.
int DetectJapaneseCodePage(std::string_view bytes)
{
    JapaneseCodeDetector detector;
    for (char byte : bytes) {
        detector.Feed(static_cast<unsigned char>(byte));
        if (detector.IsDecided()) {
            return detector.Kind() == kJapaneseShiftJis ? kCodePageShiftJis : kCodePageEucJp;
        }
    }
    return -1;
}

void SevenToShiftJISConvertor::Clear()
{
    escapeSeen_ = false;
    doubleByteMode_ = false;
    katakanaMode_ = false;
    katakanaMayFollow_ = false;
    skipNext_ = false;
    heldByte_ = -1;
}

// Pending state is tested before the byte's own value, so the order of the branches matters. ESC $
// B 24 22 ESC ( B yields only 82 A0: the escapes set modes, 24 is held, and 22 completes the pair.
void SevenToShiftJISConvertor::Convert(std::string_view input, std::string& output)
{
    for (char c : input) {
        const int byte = static_cast<unsigned char>(c);
        if (escapeSeen_) {
            // ESC $ x and ESC ( x switch the character set; ESC K and ESC H are the NEC kanji in and out.
            escapeSeen_ = false;
            if (byte == '$' || byte == '(') {
                doubleByteMode_ = byte == '$';
                katakanaMode_ = false;
                skipNext_ = true;
                katakanaMayFollow_ = byte == '(';
            } else if (byte == 'K' || byte == 'H') {
                // These NEC sequences are two bytes long, so no final byte is left to skip.
                doubleByteMode_ = byte == 'K';
            }
        } else if (heldByte_ >= 0) {
            AppendJisPair(output, heldByte_, byte);
            heldByte_ = -1;
        } else if (byte == 0x0A || byte == 0x0D) {
            // A line break returns to single-byte mode, so a missing closing escape garbles no
            // later line. Being tested ahead of skipNext_, it is also kept when it cuts an escape
            // sequence short.
            Clear();
            AppendByte(output, byte);
        } else if (skipNext_) {
            // The final byte of an escape sequence; ESC ( I selects half-width katakana.
            skipNext_ = false;
            katakanaMode_ = katakanaMayFollow_ && byte == 'I';
        } else if (byte == 0x1B) {
            // Must come before the double-byte branch, or the escape that leaves kanji mode would
            // be held as the first half of a pair.
            escapeSeen_ = true;
        } else if (doubleByteMode_) {
            heldByte_ = byte;
        } else if (byte == 0x0E || byte == 0x0F) {
            // Shift out and shift in: half-width katakana in the seven-bit form that uses them.
            katakanaMode_ = byte == 0x0E;
        } else if (katakanaMode_ && byte >= 0x21 && byte <= 0x5F) {
            // Seven-bit katakana sit 80 below their Shift-JIS bytes: 31 becomes B1.
            AppendByte(output, byte + 0x80);
        } else {
            AppendByte(output, byte);
        }
    }
}

// Only a lone first half of a pair is written out; an unfinished escape sequence adds nothing.
void SevenToShiftJISConvertor::Finish(std::string& output)
{
    if (heldByte_ >= 0) {
        AppendByte(output, heldByte_);
    }
    Clear();
}

// held_ records what the previous bytes began. A4 is held as Lead, then A2 completes the pair:
// less 80 each they are JIS 24 22, written as 82 A0.
void EUCToShiftJISConvertor::Convert(std::string_view input, std::string& output)
{
    for (char c : input) {
        const int byte = static_cast<unsigned char>(c);
        switch (held_) {
        case Held::Lead:
            if (IsEucByte(byte)) {
                AppendJisPair(output, heldByte_ - 0x80, byte - 0x80);
            } else {
                // A broken pair is copied through as it came, and the second byte is not examined
                // as a possible new lead.
                AppendByte(output, heldByte_);
                AppendByte(output, byte);
            }
            held_ = Held::None;
            break;
        case Held::SingleShift2:
            // Half-width katakana have the same byte value in Shift-JIS, so 8E B1 becomes just B1.
            // The prefix is kept only when no katakana follows.
            if (byte < 0xA1 || byte > 0xDF) {
                AppendByte(output, 0x8E);
            }
            AppendByte(output, byte);
            held_ = Held::None;
            break;
        case Held::SingleShift3:
            if (IsEucByte(byte)) {
                heldByte_ = byte;
                held_ = Held::SingleShift3Lead;
            } else {
                AppendByte(output, 0x8F);
                AppendByte(output, byte);
                held_ = Held::None;
            }
            break;
        case Held::SingleShift3Lead:
            if (IsEucByte(byte)) {
                // Three input bytes shrink to one two-byte mark.
                output += kGetaMark;
            } else {
                AppendByte(output, 0x8F);
                AppendByte(output, heldByte_);
                AppendByte(output, byte);
            }
            held_ = Held::None;
            break;
        case Held::None:
            if (IsEucByte(byte)) {
                heldByte_ = byte;
                held_ = Held::Lead;
            } else if (byte == 0x8E) {
                held_ = Held::SingleShift2;
            } else if (byte == 0x8F) {
                held_ = Held::SingleShift3;
            } else {
                AppendByte(output, byte);
            }
            break;
        }
    }
}

void EUCToShiftJISConvertor::Finish(std::string& output)
{
    switch (held_) {
    case Held::None:
        break;
    case Held::Lead:
        AppendByte(output, heldByte_);
        break;
    case Held::SingleShift2:
        AppendByte(output, 0x8E);
        break;
    case Held::SingleShift3:
        AppendByte(output, 0x8F);
        break;
    case Held::SingleShift3Lead:
        AppendByte(output, 0x8F);
        AppendByte(output, heldByte_);
        break;
    }
    held_ = Held::None;
}

// Shift-JIS gets no convertor, and Convert then passes bytes through. Once a kind is set, later
// calls change nothing, so a convertor in mid-pair is not replaced.
void ConvertorHolder::Select(JapaneseKind kind)
{
    if (kind_ != kJapaneseUndecided) {
        return;
    }
    kind_ = kind;
    if (kind == kJapaneseEucJp) {
        convertor_ = std::make_unique<EUCToShiftJISConvertor>();
    } else if (kind == kJapaneseNecJis || kind == kJapaneseJis1983 || kind == kJapaneseJis1978) {
        convertor_ = std::make_unique<SevenToShiftJISConvertor>();
    }
}

void ConvertorHolder::Convert(std::string_view input, std::string& output)
{
    if (convertor_) {
        convertor_->Convert(input, output);
    } else {
        output.append(input);
    }
}

void ConvertorHolder::Finish(std::string& output)
{
    if (convertor_) {
        convertor_->Finish(output);
    }
}

// Converts everything buffered before the decision. That works because Read has released only
// plain ASCII until now, so the buffer still starts on a character boundary. The convertor keeps a
// trailing half pair for the next Write.
void CharsetMapper2SJIS::Decide(JapaneseKind kind)
{
    decided_ = true;
    holder_.Select(kind);
    if (holder_.HasConvertor()) {
        std::string converted;
        converted.reserve(buffer_.size());
        holder_.Convert(buffer_, converted);
        buffer_ = std::move(converted);
    }
}

void CharsetMapper2SJIS::Write(std::string_view bytes)
{
    if (decided_) {
        holder_.Convert(bytes, buffer_);
        return;
    }
    // The whole chunk is buffered before detection, so Decide also converts the bytes after the
    // deciding one, and the loop must then stop.
    buffer_.append(bytes);
    for (char byte : bytes) {
        detector_.Feed(static_cast<unsigned char>(byte));
        if (detector_.IsDecided()) {
            Decide(detector_.Kind());
            return;
        }
    }
}

void CharsetMapper2SJIS::EndOfInput()
{
    if (inputEnded_) {
        return;
    }
    inputEnded_ = true;
    if (!decided_) {
        // Has to precede Finish, because the convertor created here may end up holding a last
        // unpaired byte.
        Decide(kJapaneseEucJp);
    }
    holder_.Finish(buffer_);
}

std::size_t CharsetMapper2SJIS::Available() const
{
    if (decided_ || inputEnded_) {
        return buffer_.size();
    }
    // Undecided text is readable up to the first high byte or ESC, since from there on the bytes
    // may still be converted.
    std::size_t plain = 0;
    while (plain < buffer_.size() && static_cast<unsigned char>(buffer_[plain]) < 0x80 && buffer_[plain] != '\x1B') {
        ++plain;
    }
    return plain;
}

// An empty buffer before EndOfInput only means that more input is awaited, so it does not count as
// exhausted.
bool CharsetMapper2SJIS::IsExhausted() const
{
    return inputEnded_ && Available() == 0;
}

// Removes what it copies. Zero can mean that the encoding is still undecided, so callers tell the
// end by IsExhausted.
std::size_t CharsetMapper2SJIS::Read(char* output, std::size_t maximum)
{
    const std::size_t count = std::min(maximum, Available());
    buffer_.copy(output, count);
    buffer_.erase(0, count);
    return count;
}

std::u16string JapaneseToWide(std::string_view bytes)
{
    CharsetMapper2SJIS mapper;
    mapper.Write(bytes);
    // Must come before Available, which would otherwise offer only the leading ASCII of an
    // undecided text.
    mapper.EndOfInput();
    std::string shiftJis(mapper.Available(), '\0');
    shiftJis.resize(mapper.Read(shiftJis.data(), shiftJis.size()));
    return ConvertToWide(shiftJis, kCodePageShiftJis);
}

}  // namespace foundation
