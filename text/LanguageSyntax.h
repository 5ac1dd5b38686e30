// The syntax tables of one language: its eight character sets and its abbreviations, read-only once built.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace text {

// The character sets of a syntax table, in the order of their resource sections.
enum class CharacterSet : std::uint8_t {
    Whitespace,
    Punctuation,
    LeftBracket,
    RightBracket,
    Quotes,
    SentenceBegin,
    SentenceEnd,
    AbbreviationSign,
};

// Lower-cased abbreviations, with the length of the longest so that longer candidates are refused unseen.
class AbbreviationSet {
public:
    void Add(std::u16string abbreviation);
    bool Contains(const std::u16string& candidate) const { return entries_.count(candidate) != 0; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::size_t Longest() const { return longest_; }

private:
    std::unordered_set<std::u16string> entries_;
    std::size_t longest_ = 0;
};

// The parsed tables, shared by every language that falls back to the same resource text.
struct SyntaxTables {
    std::array<std::uint8_t, 0x10000> membership{};  // bit n: in the set CharacterSet(n)
    AbbreviationSet abbreviations;

    static std::shared_ptr<const SyntaxTables> Parse(std::u16string_view resourceText);
};

class LanguageSyntax {
public:
    LanguageSyntax(std::string code, std::shared_ptr<const SyntaxTables> tables);

    const std::string& Code() const { return code_; }
    bool Contains(CharacterSet set, char16_t c) const
    {
        return (tables_->membership[c] & (1u << static_cast<unsigned>(set))) != 0;
    }
    // Bit n set when c is in CharacterSet(n).
    std::uint8_t Membership(char16_t c) const { return tables_->membership[c]; }
    const AbbreviationSet& Abbreviations() const { return tables_->abbreviations; }
    // Whether the tokenizer keeps an abbreviation sign between two characters inside a word.
    bool KeepsSignsInWords() const { return keepsSignsInWords_; }
    const std::shared_ptr<const SyntaxTables>& Tables() const { return tables_; }

private:
    std::string code_;
    std::shared_ptr<const SyntaxTables> tables_;
    bool keepsSignsInWords_;
};

inline constexpr std::uint8_t SetBit(CharacterSet set)
{
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set));
}

}  // namespace text
