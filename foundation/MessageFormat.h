// Bounded printf-style formatting of localised message templates into narrow text of the system code page.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace foundation {

// One argument: narrow text in the system code page, or a number.
using MessageArgument = std::variant<std::string_view, int>;

// Formats a template that uses "%s", "%.Ns" (at most N bytes of the text), "%d" (signed decimal),
// "%x" (unsigned hexadecimal) and "%%", and returns it in the system code page, cut like a bounded
// formatter with a buffer of bufferBytes (terminator included). Cuts never split a character.
std::string FormatMessageText(std::u16string_view format, std::initializer_list<MessageArgument> arguments,
                              std::size_t bufferBytes);

// The longest prefix of narrow text in the given code page that holds whole characters and at most
// maxBytes bytes.
std::string CutToWholeCharacters(std::string_view text, std::size_t maxBytes, int codePage);

}  // namespace foundation
