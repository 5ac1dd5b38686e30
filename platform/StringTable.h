// The program's string table: numbered texts kept in the embedded resource "STRINGTABLE" "STRINGS".
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The text with this number as narrow text in the system code page, empty when the table has none. The
// table holds one "<number><tab><text>" line per string, in UTF-8.
std::string LoadResourceString(std::uint32_t id);

}  // namespace platform
