// Reading of the "SYTX" resource text: its sections, their quoted entries and the character entries' values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The text of a resource written as UTF-16LE after a two-byte byte-order mark (which is skipped unread).
std::u16string DecodeSyntaxResource(std::span<const unsigned char> bytes);

// The entries of the section between the first "<NAME>" and the first "</NAME>" after it. Each entry is
// quoted and must be followed directly by a comma; the first entry without that ends the section.
std::vector<std::u16string> ReadSectionEntries(std::u16string_view text, std::u16string_view name);

// A character entry: one character stands for itself; a longer one is a hexadecimal code after two
// leading characters ("0x2022"). Empty entries and codes that are not 16-bit hexadecimal give nothing.
std::optional<char16_t> CharacterEntryValue(std::u16string_view entry);

}  // namespace text
