// The file system for code that writes paths with "\": each call turns "\" into "/" at the system call.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr int NO_ERROR = 0;

// "\" to "/" and back.
std::string ToSystemPath(std::string_view path);
std::string FromSystemPath(std::string_view path);

// Whether the path names a file or folder; "*" and "?" in it match as wildcards.
bool PathMatchExists(std::string_view path);

// Creates one folder: NO_ERROR, ERROR_ALREADY_EXISTS when it is there already, or another Windows error.
int CreateFolder(std::string_view path);

// Creates an empty file only when none exists: NO_ERROR, ERROR_FILE_EXISTS, or another Windows error.
int CreateNewFile(std::string_view path);

// Whole-file transfer: NO_ERROR or the Windows error of the open (or of the read or write).
int ReadWholeFile(std::string_view path, std::string& bytes);
int WriteWholeFile(std::string_view path, std::string_view bytes);

// Appends the bytes to the file (created when missing) with one write, so that appends of several writers
// never interleave: NO_ERROR or the Windows error of the open or the write.
int AppendToFile(std::string_view path, std::string_view bytes);

// Deletes one file, ignoring failures.
void DeleteFileQuietly(std::string_view path);

// Deletes the folder with all it holds, walking by descriptor: a symbolic link is removed itself and never
// followed, and a path that is a link rather than a folder is left alone. Failures are ignored.
void DeleteFolderTree(std::string_view path);

// The running executable's full path ("\" form).
std::string ExecutablePath();

// An environment variable, empty when unset.
std::string EnvironmentVariable(const char* name);

// The machine's host name, empty when the system gives none.
std::string HostName();

}  // namespace platform
