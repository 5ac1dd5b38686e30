// The RTF markup parser: a state machine over control words, groups and text, fed the document in pieces.
#pragma once

#include "server/MarkupNode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The ANSI code page of a Windows language id, for the bytes of "\'hh" escapes; 0 for an id not known.
int RtfLanguageCodePage(int languageId);

// accumulator + the value of one hexadecimal digit; any other character throws foundation::ParseException.
int HexDigitValue(char16_t c, int accumulator);

// Control words and groups become nodes (a control word at the position of the last node joins it), the
// visible text becomes the plain text, decoded through the code page of the current language, "\uN" as
// UTF-16. Destination groups without visible text (font and colour tables, pictures, fields ...) are kept
// whole in the attributes of the node before them. Throws foundation::ParseException for an empty group
// "{}" and for a bad or cut-off "\'hh" escape.
class RtfMarkupParser {
public:
    // Classifies a control word or a group brace: its node at a plain-text position.
    using MakeTagNodeFunction = std::function<MarkupNode(std::uint32_t position, const std::u16string& name, bool end)>;

    // Appends to nodes and plainText. rightToLeftLanguageId: the language id of a right-to-left target,
    // whose paragraph and document settings are rewritten to read right to left; 0 for any other target.
    RtfMarkupParser(std::vector<MarkupNode>& nodes, std::u16string& plainText, MakeTagNodeFunction makeTagNode,
                    int rightToLeftLanguageId);

    // Parses the next piece; a control word or an escape may run across pieces.
    void Feed(std::u16string_view piece);
    // Ends the document: a control word at the end is completed, pending text decoded, an unclosed
    // destination group kept. A "\'" escape cut off by the end throws foundation::ParseException.
    void Finish();

private:
    // Where the parser stands in the group structure.
    enum class State { Normal, GroupStart, Skipping };
    // Where it stands inside a control word.
    enum class Lexer { Text, AfterBackslash, Word, Parameter, HexFirst, HexSecond };

    void Step(char16_t c);
    void Character(char16_t c);
    void OpenGroup();
    void CloseGroup();
    void HandleWord();
    void NormalWord(const std::u16string& word, const std::u16string& parameter);
    void TextOrNode(char16_t c, const std::u16string& word, const std::u16string& parameter);
    void AddControlNode(const std::u16string& word, const std::u16string& parameter);
    void AppendText(char16_t c);
    void AppendByte(int byte);
    void AppendUnit(char16_t c);
    void AppendToLastNode(std::u16string_view text);
    void Flush();
    std::uint32_t Position() const { return static_cast<std::uint32_t>(plainText_.size()); }

    std::vector<MarkupNode>& nodes_;
    std::u16string& plainText_;
    MakeTagNodeFunction makeTagNode_;
    int rightToLeftLanguageId_;

    State state_ = State::Normal;
    Lexer lexer_ = Lexer::Text;
    std::u16string word_;
    std::u16string parameter_;
    int hexValue_ = 0;
    std::u16string skip_;
    int skipDepth_ = 0;
    bool textFlow_ = true;

    std::string pendingBytes_;
    int currentCodePage_ = 0;
    int defaultCodePage_ = 0;
    bool unicodeSeen_ = false;
    bool textAllowed_ = true;
    int fallbackCount_ = 1;    // characters written after each "\uN" for readers without Unicode ("\ucN")
    int fallbackToSkip_ = 0;   // of those, still to come after the last "\uN"
};

}  // namespace server
