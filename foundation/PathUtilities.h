// Paths written with "\": their parts, folder creation, the program folder and the temporary folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// The part before the first "\"; empty when there is none or the path starts with one.
std::string GetPathRoot(std::string_view path);

// The text between the first "\" at or after position and the next "\"; position moves just after the
// first of them. Empty when either is missing, so a last component without a final "\" is never given.
std::string NextPathComponent(std::string_view path, std::size_t& position);

// Creates every folder of the path; the part after the last "\" is a file name and is not created.
// A folder that exists already is no failure.
bool CreateFolderPath(std::string_view path);

// The shell's own form of a path; on this system every path already is in it.
std::string ResolveShellPath(std::string_view path);

// platform::ProgramFolder() (WENDLEMARK_HOME when set, else the executable's folder) with "\" separators and no final "\".
std::string GetProgramFolder();
std::string GetModuleFolder();

// TMPDIR without a final "\" when its parent folders can be made, else "\tmp".
std::string GetTempFolder();

}  // namespace foundation
