// The option list: repeated <t:Option Name="name">value</t:Option> elements joined by LF, neither escaped nor unescaped.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace text {

// Options by name, in plain UTF-16 code-unit order; names compare exactly, with case.
using OptionMap = std::map<std::u16string, std::u16string, std::less<>>;

inline constexpr std::u16string_view kOptionStart = u"<t:Option Name=\"";
inline constexpr std::u16string_view kOptionNameEnd = u"\">";
inline constexpr std::u16string_view kOptionEnd = u"</t:Option>";

// Reads the next option element from position and moves position behind it. False when no complete
// element follows or its name is empty; readers stop there.
bool ReadNextOption(std::u16string_view list, std::size_t& position, std::u16string& name, std::u16string& value);

// Every option of a list up to its first broken element; a repeated name keeps its first value.
OptionMap ReadOptionList(std::u16string_view list);

// The options in map order, joined by LF, with no LF after the last.
std::u16string WriteOptionList(const OptionMap& options);

// True for exactly "1", "TRUE", "true" or "True".
bool IsTrueString(std::u16string_view text);

std::u16string IntToWString(int number);

}  // namespace text
