// Files: existence, unique temporary names, deletion at exit and of whole folders, whole-file text.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// Whether a file or folder matches the path ("*" and "?" as wildcards).
bool FileExists(std::string_view path);

// A new file made from the pattern, whose last "%d" is replaced by a random number; the file is created
// (exclusively, so no two callers get one name) and its name returned. Empty when no name could be made.
std::string MakeUniqueTempFileName(std::string_view pattern);

// Files deleted when the process exits (or at DeleteRegisteredTempFiles); each path is listed once.
void RegisterTempFile(std::string_view path);
void DeleteRegisteredTempFiles();

// Deletes the folder and everything in it, without following any symbolic link.
void DeleteFilesRecursively(std::string_view folder);

// Whole-file text. Opening failures throw SystemErrorException("CFile::Open", error).
std::u16string ReadUtf16TextFile(std::string_view path);
// With detect, or code page -1, the code page is detected from the bytes (the given one as the default).
std::u16string ReadTextFile(std::string_view path, int codePage, bool detect);
void WriteTextFile(std::string_view path, std::u16string_view text, int codePage, bool writeByteOrderMark);

}  // namespace foundation
