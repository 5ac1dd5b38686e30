// The .reg text form of a hive: a strict parser that names the first faulty line, and a lossless writer.
#include "platform/RegFileFormat.h"

#include "platform/CodePages.h"

#include <cstdio>
#include <optional>

namespace platform {
namespace {

// Converts between the bytes of a .reg file and a tree of registry keys. For reading, DecodeText
// turns the bytes into UTF-16 and a Parser goes through the lines once: Section moves current_ to
// the key named in brackets and Value stores into that key, so a value line is valid only after a
// key line. ParseData turns the text after the equals sign into a type and raw bytes. The first
// fault stops the parse with its line and reason in RegFileError. For writing, FormatRegFile walks
// the tree with AppendKey and AppendValue, choosing forms that ParseData reads.
constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";
constexpr std::u16string_view kClassesRootName = u"HKEY_CLASSES_ROOT";
constexpr std::u16string_view kClassesPath = u"Software\\Classes";

// A byte order mark decides the encoding, and UTF-8 is the fallback. Gives nothing when UTF-16
// data has an odd number of bytes.
std::optional<std::u16string> DecodeText(std::string_view bytes)
{
    auto utf16 = [](std::string_view data) -> std::optional<std::u16string> {
        if (data.size() % 2 != 0) {
            return std::nullopt;
        }
        std::u16string text(data.size() / 2, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                            (static_cast<unsigned char>(data[2 * i + 1]) << 8));
        }
        return text;
    };
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        return utf16(bytes.substr(2));
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        return MultiByteToWide(CP_UTF8, bytes.substr(3));
    }
    // UTF-16 without a mark: the header starts with an ASCII letter, whose high byte is zero, as
    // in 52 00 for R.
    if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
        return utf16(bytes);
    }
    return MultiByteToWide(CP_UTF8, bytes);
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

std::string Narrow(std::u16string_view text) { return WideToMultiByte(CP_UTF8, text); }

void AppendUtf16Le(std::vector<std::uint8_t>& bytes, std::u16string_view text)
{
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

// Reads a quoted text with the escapes \\ and \" from the start of text; the rest follows the quote.
bool ReadQuoted(std::u16string_view& text, std::u16string& out, std::string& reason)
{
    if (text.empty() || text.front() != u'"') {
        reason = "a quoted text was expected";
        return false;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'"') {
            text.remove_prefix(i + 1);
            return true;
        }
        if (c == u'\\') {
            if (i + 1 >= text.size() || (text[i + 1] != u'\\' && text[i + 1] != u'"')) {
                reason = "a backslash in a quoted text must be written \\\\ (or \\\" for a quote)";
                return false;
            }
            c = text[++i];
        }
        out.push_back(c);
    }
    reason = "a quoted text has no closing quote";
    return false;
}

// Reads pairs such as "0a, ff" into bytes; blanks may stand around the commas. Empty text gives no
// bytes and is valid, which is how empty binary data is written, and a comma after the last byte
// is accepted. Two commas in a row fail, because the second stands where a digit must be.
bool ParseHexBytes(std::u16string_view text, std::vector<std::uint8_t>& bytes, std::string& reason)
{
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        int high = HexDigit(text[i]);
        int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            reason = "hexadecimal data must be two-digit bytes separated by commas";
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
        skipBlanks();
        if (i < text.size()) {
            if (text[i] != u',') {
                reason = "hexadecimal data must be two-digit bytes separated by commas";
                return false;
            }
            ++i;
            skipBlanks();
        }
    }
    return true;
}

// The prefixes are matched in lower case only, though hexadecimal digits may be in either case. A
// true result with an empty value means that the value is to be deleted; on false, reason is set
// and value is left alone.
bool ParseData(std::u16string_view text, std::optional<RegistryTreeValue>& value, std::string& reason)
{
    if (text == u"-") {
        value.reset();  // the value is deleted
        return true;
    }
    RegistryTreeValue parsed;
    if (!text.empty() && text.front() == u'"') {
        std::u16string content;
        if (!ReadQuoted(text, content, reason)) {
            return false;
        }
        if (!Trim(text).empty()) {
            reason = "text follows the closing quote of a string value";
            return false;
        }
        parsed.type = REG_SZ;
        AppendUtf16Le(parsed.data, content);
        // The stored bytes of a string include its terminator: "A" becomes 41 00 00 00. The
        // explicit length of 1 is needed, since a view built from the literal alone would stop at
        // the zero and be empty.
        AppendUtf16Le(parsed.data, std::u16string_view(u"\0", 1));
        value = std::move(parsed);
        return true;
    }
    if (text.starts_with(u"dword:")) {
        std::u16string_view digits = Trim(text.substr(6));
        // Eight digits are the most that fit 32 bits, so the sum below cannot overflow.
        if (digits.empty() || digits.size() > 8) {
            reason = "a dword value needs one to eight hexadecimal digits";
            return false;
        }
        std::uint32_t number = 0;
        for (char16_t c : digits) {
            int digit = HexDigit(c);
            if (digit < 0) {
                reason = "a dword value needs one to eight hexadecimal digits";
                return false;
            }
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        parsed.type = REG_DWORD;
        for (int shift = 0; shift < 32; shift += 8) {
            parsed.data.push_back(static_cast<std::uint8_t>(number >> shift));
        }
        value = std::move(parsed);
        return true;
    }
    if (text.starts_with(u"hex")) {
        text.remove_prefix(3);
        parsed.type = REG_BINARY;
        if (text.starts_with(u"(")) {
            std::size_t close = text.find(u')');
            // close is the index of the closing bracket, with the opening one at 0, so 1 means no
            // digits and more than 9 means over eight digits, too many for 32 bits. For hex(7) it
            // is 2 and the type is 7.
            if (close == std::u16string_view::npos || close == 1 || close > 9) {
                reason = "hex(n) needs a hexadecimal type number";
                return false;
            }
            std::uint32_t type = 0;
            for (char16_t c : text.substr(1, close - 1)) {
                int digit = HexDigit(c);
                if (digit < 0) {
                    reason = "hex(n) needs a hexadecimal type number";
                    return false;
                }
                type = type * 16 + static_cast<std::uint32_t>(digit);
            }
            parsed.type = type;
            text.remove_prefix(close + 1);
        }
        if (!text.starts_with(u":")) {
            reason = "hex data must follow \"hex:\" or \"hex(n):\"";
            return false;
        }
        if (!ParseHexBytes(text.substr(1), parsed.data, reason)) {
            return false;
        }
        value = std::move(parsed);
        return true;
    }
    reason = "a value must be a quoted string, dword:, hex:, hex(n): or -";
    return false;
}

// Reads one text into the tree. The lines are views into that text, so it must stay alive during
// the parse, and a parser serves for one Parse call because lines_ and current_ are not reset.
// Changes go straight into root_: after a fault it still holds what the earlier lines put there.
class Parser {
public:
    Parser(RegistryRoot hive, RegistryTreeKey& root, RegFileError& error) : hive_(hive), root_(root), error_(error) {}
    // Collects the paths of "[-key]" lines in their order.
    void CollectRemovedKeys(std::vector<std::u16string>* removed) { removed_ = removed; }

    bool Parse(std::u16string_view text)
    {
        SplitLines(text);
        std::size_t first = 0;
        if (lines_.empty()) {
            return Fail(1, "the file is empty; it must start with \"Windows Registry Editor Version 5.00\"");
        }
        std::u16string_view header = Trim(lines_[first]);
        if (header != kHeader && header != kOldHeader) {
            return Fail(1, "the first line must be \"Windows Registry Editor Version 5.00\"");
        }
        for (std::size_t i = first + 1; i < lines_.size(); ++i) {
            std::u16string_view line = Trim(lines_[i]);
            int number = static_cast<int>(i) + 1;
            if (line.empty() || line.front() == u';') {
                continue;
            }
            if (line.front() == u'[') {
                if (!Section(line, number)) {
                    return false;
                }
            } else if (line.front() == u'"' || line.front() == u'@') {
                // Value gets the index by reference because it moves it past continuation lines,
                // which the loop must not read again.
                if (!Value(line, i)) {
                    return false;
                }
            } else {
                return Fail(number, "the line is not a key, a value or a comment");
            }
        }
        return true;
    }

private:
    // Splits at line feeds and drops a carriage return before each, so both kinds of line end
    // work. Blank lines inside the text are kept, since the line number in an error is the index
    // plus one.
    void SplitLines(std::u16string_view text)
    {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(u'\n', start);
            std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? text.size() - start : end - start);
            if (!line.empty() && line.back() == u'\r') {
                line.remove_suffix(1);
            }
            lines_.push_back(line);
            if (end == std::u16string_view::npos) {
                break;
            }
            start = end + 1;
        }
        // A final line end does not start another line.
        if (lines_.size() > 1 && lines_.back().empty()) {
            lines_.pop_back();
        }
    }

    bool Fail(int line, std::string reason)
    {
        error_.line = line;
        error_.reason = std::move(reason);
        return false;
    }

    // Handles "[path]" and "[-path]". The closing bracket is looked for only at the end of the
    // line, so a key name may itself contain one.
    bool Section(std::u16string_view line, int number)
    {
        if (line.size() < 2 || line.back() != u']') {
            return Fail(number, "a key line must end with \"]\"");
        }
        std::u16string_view inner = line.substr(1, line.size() - 2);
        bool remove = !inner.empty() && inner.front() == u'-';
        if (remove) {
            inner.remove_prefix(1);
        }
        std::size_t slash = inner.find(u'\\');
        std::u16string_view rootName = inner.substr(0, slash);
        std::u16string path(slash == std::u16string_view::npos ? u"" : inner.substr(slash + 1));
        // The classes root is an alias for a path in the machine hive: [HKEY_CLASSES_ROOT\.txt]
        // becomes Software\Classes\.txt. For the user hive the name falls through to the check
        // below and is refused.
        if (FoldRegistryName(rootName) == FoldRegistryName(kClassesRootName) && hive_ == HKEY_LOCAL_MACHINE) {
            path = path.empty() ? std::u16string(kClassesPath) : std::u16string(kClassesPath) + u"\\" + path;
        } else if (FoldRegistryName(rootName) != FoldRegistryName(HiveRootName(hive_))) {
            return Fail(number, "the key does not belong to " + Narrow(HiveRootName(hive_)));
        }
        auto components = SplitRegistryPath(path);
        if (remove) {
            // With no current key, a value line straight after a deletion is an error instead of
            // landing in the key before it.
            current_ = nullptr;
            if (components.empty()) {
                return Fail(number, "the whole hive cannot be deleted");
            }
            if (removed_ != nullptr) {
                std::u16string joined;
                for (std::u16string_view component : components) {
                    joined += joined.empty() ? u"" : u"\\";
                    joined += component;
                }
                removed_->push_back(std::move(joined));
            }
            RegistryTreeKey* parent = &root_;
            // The walk stops at the first missing parent; then there is nothing to erase, and the
            // line still counts as good.
            for (std::size_t k = 0; parent != nullptr && k + 1 < components.size(); ++k) {
                parent = parent->Find(components[k]);
            }
            if (parent != nullptr) {
                parent->subKeys.erase(FoldRegistryName(components.back()));
            }
            return true;
        }
        current_ = &root_;
        for (std::u16string_view component : components) {
            current_ = &current_->Ensure(component);
        }
        return true;
    }

    // The name is empty both for @ and for "", which makes them the same default value. Faults are
    // reported at number, the line where the value starts, even when they lie in a continuation
    // line.
    bool Value(std::u16string_view line, std::size_t& index)
    {
        int number = static_cast<int>(index) + 1;
        if (current_ == nullptr) {
            return Fail(number, "a value must follow a key line");
        }
        std::u16string name;
        std::string reason;
        if (line.front() == u'@') {
            line.remove_prefix(1);
        } else if (!ReadQuoted(line, name, reason)) {
            return Fail(number, reason);
        }
        line = Trim(line);
        if (line.empty() || line.front() != u'=') {
            return Fail(number, "a value name must be followed by \"=\"");
        }
        std::u16string data(Trim(line.substr(1)));
        if (data.starts_with(u"hex")) {
            // Long binary data continues on the next lines after a final backslash.
            while (!data.empty() && data.back() == u'\\') {
                data.pop_back();
                if (index + 1 >= lines_.size()) {
                    return Fail(number, "hexadecimal data continues past the end of the file");
                }
                data += Trim(lines_[++index]);
            }
        }
        std::optional<RegistryTreeValue> value;
        if (!ParseData(data, value, reason)) {
            return Fail(number, reason);
        }
        std::u16string folded = FoldRegistryName(name);
        if (!value) {
            current_->values.erase(folded);
            return true;
        }
        value->name = std::move(name);
        // Values are keyed by the folded name while value->name keeps the spelling from the file;
        // a repeated name replaces the earlier value.
        current_->values[folded] = std::move(*value);
        return true;
    }

    RegistryRoot hive_;
    RegistryTreeKey& root_;
    RegFileError& error_;
    std::vector<std::u16string_view> lines_;
    RegistryTreeKey* current_ = nullptr;
    std::vector<std::u16string>* removed_ = nullptr;
};

// Escapes just the two characters that ReadQuoted accepts after a backslash: C:\a is written
// C:\\a.
void AppendEscaped(std::u16string& out, std::u16string_view text)
{
    for (char16_t c : text) {
        if (c == u'\\' || c == u'"') {
            out.push_back(u'\\');
        }
        out.push_back(c);
    }
}

void AppendAscii(std::u16string& out, const char* text)
{
    for (; *text != '\0'; ++text) {
        out.push_back(static_cast<char16_t>(*text));
    }
}

// The REG_SZ bytes as text when the quoted form gives them back unchanged.
std::optional<std::u16string> QuotableText(const std::vector<std::uint8_t>& data)
{
    // Needs whole units and at least the terminator, as ParseData adds one to every quoted string.
    // The bytes 41 00 alone give nothing here and go out as hex(1):41,00, so the string is still
    // unterminated when read back.
    if (data.size() < 2 || data.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string text;
    for (std::size_t i = 0; i + 2 < data.size(); i += 2) {
        char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == u'\0' || unit == u'\r' || unit == u'\n') {
            return std::nullopt;
        }
        text.push_back(unit);
    }
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) {
        return std::nullopt;
    }
    return text;
}

void AppendValue(std::u16string& out, const RegistryTreeValue& value)
{
    std::size_t lineStart = out.size();
    if (value.name.empty()) {
        out += u"@=";
    } else {
        out.push_back(u'"');
        AppendEscaped(out, value.name);
        out += u"\"=";
    }
    char buffer[32];
    if (value.type == REG_SZ) {
        if (auto text = QuotableText(value.data)) {
            out.push_back(u'"');
            AppendEscaped(out, *text);
            out += u"\"\r\n";
            return;
        }
    }
    if (value.type == REG_DWORD && value.data.size() == 4) {
        // Only the top byte needs the cast: as an int, a byte of 0x80 or more shifted by 24 would
        // not fit.
        std::uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                               (static_cast<std::uint32_t>(value.data[3]) << 24);
        std::snprintf(buffer, sizeof buffer, "dword:%08x\r\n", number);
        AppendAscii(out, buffer);
        return;
    }
    // Other types, and strings or dwords whose bytes do not fit their usual form, keep their type
    // number: a REG_DWORD of three bytes comes out under hex(4):.
    if (value.type == REG_BINARY) {
        AppendAscii(out, "hex:");
    } else {
        std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
        AppendAscii(out, buffer);
    }
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i + 1 < value.data.size() ? "%02x," : "%02x", value.data[i]);
        AppendAscii(out, buffer);
        // Breaks after a comma and only when more bytes follow, so the last line never ends with a
        // backslash. A continued line starts at 2 for its indent and gains 3 characters a byte, so
        // it breaks after 25 bytes, at 77.
        if (i + 1 < value.data.size() && out.size() - lineStart > 76) {
            out += u"\\\r\n  ";
            lineStart = out.size() - 2;
        }
    }
    out += u"\r\n";
}

// A key comes before its subkeys and gets its line even when it holds no values, so empty keys
// survive. Only the root is left out when it has no values. Headings use the name as spelled in
// the tree, not the folded map key.
void AppendKey(std::u16string& out, const RegistryTreeKey& key, const std::u16string& path, bool isRoot)
{
    if (!isRoot || !key.values.empty()) {
        out += u"[" + path + u"]\r\n";
        for (const auto& [folded, value] : key.values) {
            AppendValue(out, value);
        }
        out += u"\r\n";
    }
    for (const auto& [folded, sub] : key.subKeys) {
        AppendKey(out, *sub, path + u"\\" + sub->name, false);
    }
}

}  // namespace

std::u16string_view HiveRootName(RegistryRoot root)
{
    return root == HKEY_CURRENT_USER ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE";
}

bool ParseRegFile(std::string_view bytes, RegistryRoot hive, RegistryTreeKey& root, RegFileError& error)
{
    std::optional<std::u16string> text = DecodeText(bytes);
    if (!text) {
        error.line = 1;
        error.reason = "a UTF-16 file must hold an even number of bytes";
        return false;
    }
    return Parser(hive, root, error).Parse(*text);
}

// Deletions are applied to the tree as they are met and also listed in removedKeys. The list does
// not show where they stood among the other lines, so the listed keys must be deleted before the
// tree is merged: after [-K] and then [K] the tree holds the new K, and after [K] and then [-K] it
// holds none.
bool ParseRegScript(std::string_view bytes, RegistryRoot hive, RegistryTreeKey& root,
                    std::vector<std::u16string>& removedKeys, RegFileError& error)
{
    std::optional<std::u16string> text = DecodeText(bytes);
    if (!text) {
        error.line = 1;
        error.reason = "a UTF-16 file must hold an even number of bytes";
        return false;
    }
    Parser parser(hive, root, error);
    parser.CollectRemovedKeys(&removedKeys);
    return parser.Parse(*text);
}

std::string FormatRegFile(const RegistryTreeKey& root, RegistryRoot hive)
{
    std::u16string text(kHeader);
    text += u"\r\n\r\n";
    AppendKey(text, root, std::u16string(HiveRootName(hive)), true);
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (char16_t unit : text) {
        // Low byte first, to match the mark FF FE that DecodeText looks for.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

}  // namespace platform
