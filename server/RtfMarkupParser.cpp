// The states of the RTF markup parser: control words, groups, skipped destinations and text decoding.
#include "server/RtfMarkupParser.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <utility>

namespace server {
namespace {

// The first control word of a group whose whole content is markup.
constexpr std::u16string_view kSkippedDestinations[] = {
    u"fonttbl", u"filetbl", u"colortbl", u"stylesheet", u"listtable", u"listoverridetable", u"*",
    u"info",    u"pict",    u"shp",      u"bkmkstart",  u"bkmkend",   u"fldinst",           u"fldrslt",
};
// The first control word of a group whose line breaks are text.
constexpr std::u16string_view kTextFlows[] = {
    u"rtf",     u"footer",  u"header",  u"headerl", u"headerr",
    u"headerf", u"footerl", u"footerr", u"footerf", u"footnote",
};

// The comparison is exact and respects case, as RTF control words do.
template <std::size_t N>
bool IsOneOf(const std::u16string_view (&list)[N], std::u16string_view word)
{
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// Control words are ASCII: letters, then an optional signed number.
bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

bool IsLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// A sign alone is no number: "-" gives false, "-5 " gives true.
bool HasNumber(std::u16string_view parameter)
{
    const std::size_t first = !parameter.empty() && parameter.front() == u'-' ? 1 : 0;
    return first < parameter.size() && IsDigit(parameter[first]);
}

// The parameter's signed number (its delimiter ignored), held within the range of int; 0 without digits.
int NumberOf(std::u16string_view parameter)
{
    const bool negative = !parameter.empty() && parameter.front() == u'-';
    long long value = 0;
    for (std::size_t i = negative ? 1 : 0; i < parameter.size() && IsDigit(parameter[i]); ++i) {
        // Capping at each digit keeps a long number from overflowing. The cap is one above INT_MAX
        // so that INT_MIN can still be reached: "99999999999" becomes 2147483647, and with a minus
        // sign -2147483648.
        value = std::min<long long>(value * 10 + (parameter[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The white space that ended the control word, kept when its parameter is rewritten.
std::u16string_view DelimiterOf(std::u16string_view parameter)
{
    std::size_t start = parameter.size();
    while (start > 0 && IsBlank(parameter[start - 1])) {
        --start;
    }
    return parameter.substr(start);
}

// The parameter with its number replaced, its delimiter kept.
std::u16string ReplaceNumber(std::u16string_view parameter, std::u16string_view number)
{
    // "1033 " with "1025" becomes "1025 ".
    return std::u16string(number) + std::u16string(DelimiterOf(parameter));
}

// The parameter with control words added after it; a delimiter follows them so that the text after the
// node cannot run into the last one.
std::u16string AddControlWords(std::u16string_view parameter, std::u16string_view words)
{
    // The words go between number and delimiter: "1 " with " \fbidis \rtldoc" becomes "1 \fbidis
    // \rtldoc ".
    const std::u16string_view delimiter = DelimiterOf(parameter);
    std::u16string result(parameter.substr(0, parameter.size() - delimiter.size()));
    result += words;
    result += delimiter.empty() ? std::u16string_view(u" ") : delimiter;
    return result;
}

std::u16string DecimalText(int number)
{
    std::u16string text;
    for (char c : std::to_string(number)) {
        text += static_cast<char16_t>(c);
    }
    return text;
}

// Code page 1252 for the bytes 128 to 255, which text without a code page of its own is read in.
char16_t Windows1252(int byte)
{
    // Built once, on first use. A byte that does not decode to exactly one character keeps its own
    // value as the code point.
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> characters{};
        for (int i = 0; i < 128; ++i) {
            const std::string single(1, static_cast<char>(0x80 + i));
            const std::u16string wide = foundation::BytesToWide(single, 1252, false);
            characters[static_cast<std::size_t>(i)] =
                wide.size() == 1 ? wide.front() : static_cast<char16_t>(0x80 + i);
        }
        return characters;
    }();
    // The byte must be in 128 to 255, since a smaller one would index outside the table; callers
    // test for 0x80 first.
    return table[static_cast<std::size_t>(byte - 0x80)];
}

}  // namespace

// Gives 0 for a language that is not listed, which AppendText takes as no code page and reads as
// Windows-1252. For example, 1049 gives 1251.
int RtfLanguageCodePage(int languageId)
{
    static constexpr std::pair<int, int> kCodePages[] = {
        {1025, 1256}, {1037, 1255}, {1041, 932}, {1042, 949},  {1045, 1250},
        {1049, 1251}, {2052, 936},  {1028, 950}, {1055, 1254}, {1065, 1256},
    };
    for (const auto& [language, codePage] : kCodePages) {
        if (language == languageId) {
            return codePage;
        }
    }
    return 0;
}

// Adds one digit to the accumulator; the caller multiplies the first by 16. For "e4" that is 14 *
// 16 = 224, then 224 + 4 = 228. Any other character fails the parse.
int HexDigitValue(char16_t c, int accumulator)
{
    if (c >= u'0' && c <= u'9') {
        return accumulator + (c - u'0');
    }
    if (c >= u'a' && c <= u'f') {
        return accumulator + (c - u'a' + 10);
    }
    if (c >= u'A' && c <= u'F') {
        return accumulator + (c - u'A' + 10);
    }
    throw foundation::ParseException();
}

RtfMarkupParser::RtfMarkupParser(std::vector<MarkupNode>& nodes, std::u16string& plainText,
                                 MakeTagNodeFunction makeTagNode, int rightToLeftLanguageId)
    : nodes_(nodes), plainText_(plainText), makeTagNode_(std::move(makeTagNode)),
      rightToLeftLanguageId_(rightToLeftLanguageId)
{
    word_.reserve(100);
    parameter_.reserve(100);
}

// The state is kept between calls, so a control word or hex escape may be split across pieces.
// Finish must follow the last piece.
void RtfMarkupParser::Feed(std::u16string_view piece)
{
    for (char16_t c : piece) {
        Step(c);
    }
}

// First stage of the parser: gathers control words, parameters and hex digits. A character that
// belongs to none of them, or that ends a word without being part of it, goes on to Character.
void RtfMarkupParser::Step(char16_t c)
{
    switch (lexer_) {
    case Lexer::AfterBackslash:
        // Set before HandleWord runs, because for \' that call moves the lexer on to HexFirst;
        // setting it afterwards would lose the two digits.
        lexer_ = Lexer::Text;
        word_ = c;
        if (IsLetter(c)) {
            lexer_ = Lexer::Word;
        } else {
            HandleWord();  // a control symbol: one character
        }
        return;
    case Lexer::Word:
        if (IsLetter(c)) {
            word_ += c;
            return;
        }
        [[fallthrough]];
    case Lexer::Parameter:
        // The minus sign counts only as the first character. "\li-360 " gives the word "li" and
        // the parameter "-360 ".
        if (IsDigit(c) || (c == u'-' && parameter_.empty())) {
            parameter_ += c;
            lexer_ = Lexer::Parameter;
            return;
        }
        // Anything else ends the word; a letter after the number is text again.
        lexer_ = Lexer::Text;
        // One blank belongs to the control word and is swallowed with it; a second one is text.
        if (IsBlank(c)) {
            parameter_ += c;
            HandleWord();
            return;
        }
        // The added blank keeps the word apart if the next escape turns into text: "\b\'61" must
        // be written back as "\b a", not as "\ba".
        if (c == u'\\') {
            parameter_ += u' ';
        }
        HandleWord();
        break;  // c is read next
    case Lexer::HexFirst:
        hexValue_ = HexDigitValue(c, 0) * 16;
        lexer_ = Lexer::HexSecond;
        return;
    case Lexer::HexSecond:
        lexer_ = Lexer::Text;
        AppendByte(HexDigitValue(c, hexValue_));
        return;
    case Lexer::Text:
        break;
    }
    Character(c);
}

// Second stage: backslash and braces act in every state, even inside a skipped group, where nested
// groups have to be counted. Other characters depend on the state.
void RtfMarkupParser::Character(char16_t c)
{
    if (c == u'\\') {
        // HandleWord leaves both buffers filled, so they are emptied here, before the next word.
        word_.clear();
        parameter_.clear();
        lexer_ = Lexer::AfterBackslash;
        return;
    }
    if (c == u'{') {
        OpenGroup();
        return;
    }
    if (c == u'}') {
        CloseGroup();
        return;
    }
    switch (state_) {
    case State::Skipping:
        skip_ += c;
        return;
    case State::GroupStart:
        // Line breaks right after the opening brace are dropped and do not yet decide what kind of
        // group it is.
        if (IsLineBreak(c)) {
            return;
        }
        // A group that starts with plain text counts as a text flow, so its line breaks are kept.
        state_ = State::Normal;
        textFlow_ = true;
        break;
    case State::Normal:
        if (IsLineBreak(c) && !textFlow_) {
            return;
        }
        break;
    }
    // The characters after "\uN" written for readers without Unicode are dropped.
    if (fallbackToSkip_ > 0 && !IsLineBreak(c)) {
        --fallbackToSkip_;
        return;
    }
    AppendText(c);
}

void RtfMarkupParser::OpenGroup()
{
    // Inside a skipped group a brace only raises the depth and is copied; it gets no node.
    if (state_ == State::Skipping) {
        ++skipDepth_;
        skip_ += u'{';
        return;
    }
    AddControlNode(u"{", u"");
    // The first word or character that follows decides whether the group is skipped and whether
    // its line breaks are text.
    state_ = State::GroupStart;
}

void RtfMarkupParser::CloseGroup()
{
    switch (state_) {
    case State::Skipping:
        skip_ += u'}';
        // For "{\fonttbl{\f0 Arial;}}" the depth runs 1, 2, 1, 0, and only the last brace hands
        // the collected text to the node of the opening one.
        if (--skipDepth_ == 0) {
            Flush();
            currentCodePage_ = defaultCodePage_;
            AppendToLastNode(skip_);
            skip_.clear();
            state_ = State::Normal;
            textAllowed_ = true;
        }
        return;
    case State::Normal:
        Flush();
        AddControlNode(u"}", u"");
        // Hidden text that \v began inside the group ends with it.
        textAllowed_ = true;
        return;
    case State::GroupStart:
        // A group that closes before any word or text, such as "{}", fails the parse.
        throw foundation::ParseException();
    }
}

void RtfMarkupParser::HandleWord()
{
    if (word_ != u"'") {
        fallbackToSkip_ = 0;
    }
    switch (state_) {
    case State::Skipping:
        skip_ += u'\\';
        skip_ += word_;
        skip_ += parameter_;
        return;
    case State::GroupStart:
        if (IsOneOf(kSkippedDestinations, word_)) {
            state_ = State::Skipping;
            skipDepth_ = 1;
            // The opening brace is already in a node, so the collected text starts at the
            // backslash.
            skip_ = u'\\' + word_ + parameter_;
            return;
        }
        state_ = State::Normal;
        // After another first word, such as \b, line breaks in the source are layout and get
        // dropped.
        textFlow_ = IsOneOf(kTextFlows, word_);
        break;
    case State::Normal:
        break;
    }
    NormalWord(word_, parameter_);
}

// Handles a word outside skipped groups. Words with a meaning of their own return early; the rest
// fall through to the end and become markup unchanged.
void RtfMarkupParser::NormalWord(const std::u16string& word, const std::u16string& parameter)
{
    if (word == u"lang") {
        // The bytes gathered so far belong to the old code page, so they must be decoded before it
        // changes. The same holds for \plain and \loch below.
        Flush();
        currentCodePage_ = RtfLanguageCodePage(NumberOf(parameter));
        return;  // the translation gets a language of its own
    }
    if (rightToLeftLanguageId_ != 0) {
        if (word == u"rtf") {
            AddControlNode(word, AddControlWords(parameter, u" \\fbidis \\rtldoc"));
            return;
        }
        if (word == u"pard") {
            // With language 1025, "\pard " becomes "\pard\lang1025\qr ", since \pard resets the
            // paragraph and would lose the right alignment.
            AddControlNode(word, AddControlWords(parameter, u"\\lang" + DecimalText(rightToLeftLanguageId_) + u"\\qr"));
            return;
        }
        if (word == u"ql" || word == u"qc" || word == u"qj" || word == u"qd") {
            // Each of these alignments is replaced by right alignment.
            AddControlNode(u"qr", parameter);
            return;
        }
    }
    if (word == u"plain") {
        Flush();
        currentCodePage_ = defaultCodePage_;
        AddControlNode(word, parameter);
        return;
    }
    if (word == u"v") {
        Flush();
        AddControlNode(word, parameter);
        // "\v0" ends hidden text.
        textAllowed_ = HasNumber(parameter) && NumberOf(parameter) == 0;
        return;
    }
    if (word == u"deflang" || word == u"deflangfe") {
        // Only the default changes here. The current code page takes it over at \plain, \loch or
        // the end of a skipped group.
        defaultCodePage_ = RtfLanguageCodePage(NumberOf(parameter));
        if (rightToLeftLanguageId_ != 0) {
            AddControlNode(word, ReplaceNumber(parameter, DecimalText(rightToLeftLanguageId_)));
        } else {
            AddControlNode(word, parameter);
        }
        return;
    }
    if (word == u"loch") {
        Flush();
        currentCodePage_ = defaultCodePage_;
        return;
    }
    if (word == u"uc") {
        fallbackCount_ = HasNumber(parameter) ? std::max(0, NumberOf(parameter)) : 1;
        // The translation writes one fallback character after each "\uN".
        AddControlNode(word, ReplaceNumber(parameter, u"1"));
        return;
    }
    if (word == u"rquote" || word == u"lquote") {
        // While text is allowed, typographic quotes and dashes become their plain ASCII forms; in
        // hidden text the control word is kept as it is.
        TextOrNode(u'\'', word, parameter);
        return;
    }
    if (word == u"rdblquote" || word == u"ldblquote") {
        TextOrNode(u'"', word, parameter);
        return;
    }
    if (word == u"endash") {
        TextOrNode(u'-', word, parameter);
        return;
    }
    if (word.size() == 1) {
        switch (word.front()) {
        case u'-':
        case u'|':
        case u'\\':
            TextOrNode(word.front(), word, parameter);
            return;
        case u'_':
            TextOrNode(u'-', word, parameter);
            return;
        case u'~':
            TextOrNode(u' ', word, parameter);
            return;
        case u'{':
        case u'}':
            // Written back escaped, so the brace stays text.
            if (!textAllowed_) {
                // AddControlNode writes no backslash before a brace, so in hidden text it is added
                // first.
                AppendToLastNode(u"\\");
            }
            TextOrNode(word.front(), word, parameter);
            return;
        case u'\'':
            if (textAllowed_) {
                // The two digits arrive through the next calls of Step, which hands the finished
                // byte to AppendByte.
                lexer_ = Lexer::HexFirst;
            } else {
                AddControlNode(word, parameter);  // its digits follow as markup
            }
            return;
        default:
            break;
        }
    }
    if (word == u"u" && HasNumber(parameter)) {
        // Once set, this makes AppendText bypass the byte buffer for the characters that follow.
        unicodeSeen_ = true;
        if (textAllowed_) {
            fallbackToSkip_ = fallbackCount_;
            // RTF writes the unit as a signed 16-bit number, so the mask turns -4064 into 61472
            // (0xF020).
            AppendUnit(static_cast<char16_t>(static_cast<unsigned>(NumberOf(parameter)) & 0xFFFFu));
        } else {
            AddControlNode(word, parameter);
        }
        return;
    }
    Flush();
    AddControlNode(word, parameter);
}

void RtfMarkupParser::TextOrNode(char16_t c, const std::u16string& word, const std::u16string& parameter)
{
    if (textAllowed_) {
        AppendUnit(c);
    } else {
        AddControlNode(word, parameter);
    }
}

void RtfMarkupParser::AddControlNode(const std::u16string& word, const std::u16string& parameter)
{
    // Must come before the position is compared, so that text still pending ends up in front of
    // the node.
    Flush();
    // With no text since the last node, the word joins it: "{\b1 " gives one node for "{" with the
    // attributes "\b1 ".
    if (!nodes_.empty() && nodes_.back().position == Position()) {
        MarkupNode& last = nodes_.back();
        if (word != u"{" && word != u"}") {
            last.attributes += u'\\';
        }
        last.attributes += word;
        last.attributes += parameter;
        // Made only for its flags: a merged node breaks the sentence, or is an anchor, as soon as
        // one of its words does.
        const MarkupNode classified = makeTagNode_(Position(), word, false);
        last.breaksSentence = last.breaksSentence || classified.breaksSentence;
        last.anchor = last.anchor || classified.anchor;
        return;
    }
    MarkupNode node = makeTagNode_(Position(), word, false);
    node.attributes = parameter;
    nodes_.push_back(std::move(node));
}

void RtfMarkupParser::AppendText(char16_t c)
{
    // Hidden text is kept in the markup of the last node, out of the plain text.
    if (!textAllowed_ && !nodes_.empty()) {
        nodes_.back().attributes += c;
        return;
    }
    // Only characters 1 to 255 under a known code page are buffered as bytes; the rest go straight
    // to the text, with 128 to 255 read as Windows-1252.
    if (currentCodePage_ == 0 || unicodeSeen_ || c > 0xFF || c == 0) {
        AppendUnit(c >= 0x80 && c <= 0xFF ? Windows1252(c) : c);
        return;
    }
    // Bytes wait for Flush because a character may need several: under 932, 0x82 and 0xA0 decode
    // together to one.
    pendingBytes_ += static_cast<char>(c);
}

void RtfMarkupParser::AppendByte(int byte)
{
    if (fallbackToSkip_ > 0) {
        --fallbackToSkip_;
        return;
    }
    AppendText(static_cast<char16_t>(byte));
}

void RtfMarkupParser::AppendUnit(char16_t c)
{
    // Bytes that came earlier must reach the text before this character.
    Flush();
    plainText_ += c;
}

void RtfMarkupParser::AppendToLastNode(std::u16string_view text)
{
    if (nodes_.empty()) {
        // Without any node yet, an unnamed one is made to hold the markup.
        nodes_.push_back(makeTagNode_(Position(), u"", false));
        nodes_.back().attributes = text;
        return;
    }
    nodes_.back().attributes += text;
}

void RtfMarkupParser::Flush()
{
    if (pendingBytes_.empty()) {
        return;
    }
    // The whole run is decoded at once. If that yields nothing, each byte is converted on its own,
    // so no text is lost.
    const std::u16string decoded = foundation::BytesToWide(pendingBytes_, currentCodePage_, false);
    if (!decoded.empty()) {
        plainText_ += decoded;
    } else {
        for (char byte : pendingBytes_) {
            const int value = static_cast<unsigned char>(byte);
            plainText_ += value >= 0x80 ? Windows1252(value) : static_cast<char16_t>(value);
        }
    }
    pendingBytes_.clear();
}

// Ends the input: completes a word that no delimiter closed, such as a final "\par", and writes
// out what is still held back.
void RtfMarkupParser::Finish()
{
    switch (lexer_) {
    case Lexer::AfterBackslash:
        word_.clear();
        parameter_.clear();
        lexer_ = Lexer::Text;
        HandleWord();  // a lone backslash stays markup
        break;
    case Lexer::Word:
    case Lexer::Parameter:
        lexer_ = Lexer::Text;
        HandleWord();
        break;
    case Lexer::HexFirst:
    case Lexer::HexSecond:
        // A hex escape cut off by the end of the document fails the parse.
        throw foundation::ParseException();
    case Lexer::Text:
        break;
    }
    if (state_ == State::Skipping) {
        // A destination group that the document never closes is kept as it was.
        Flush();
        AppendToLastNode(skip_);
        skip_.clear();
        state_ = State::Normal;
    }
    // Text after the last control word may still be waiting as bytes.
    Flush();
}

}  // namespace server
