// Windows system error numbers, and the mapping from errno values to them.
#pragma once

namespace platform {

inline constexpr int ERROR_SUCCESS = 0;
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr int ERROR_WRITE_PROTECT = 19;
inline constexpr int ERROR_SHARING_VIOLATION = 32;
inline constexpr int ERROR_FILE_EXISTS = 80;
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_DISK_FULL = 112;
inline constexpr int ERROR_DIR_NOT_EMPTY = 145;
inline constexpr int ERROR_ALREADY_EXISTS = 183;
inline constexpr int ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr int ERROR_MORE_DATA = 234;
inline constexpr int ERROR_NO_MORE_ITEMS = 259;
inline constexpr int ERROR_BADDB = 1009;
inline constexpr int ERROR_CANTWRITE = 1013;
inline constexpr int ERROR_KEY_DELETED = 1018;
inline constexpr int ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
inline constexpr int ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr int ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr int ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr int ERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr int ERROR_FAILED_SERVICE_CONTROLLER_CONNECT = 1063;
inline constexpr int ERROR_SERVICE_EXISTS = 1073;
inline constexpr int ERROR_INVALID_DATA = 13;
inline constexpr int ERROR_INVALID_NAME = 123;
inline constexpr int ERROR_SERVICE_NOT_IN_EXE = 1083;

// What an existing target means to the failing call: a file created only when new reports
// ERROR_FILE_EXISTS, a folder or named object ERROR_ALREADY_EXISTS.
enum class ExistingTarget { File, Folder };

// The Windows error number for an errno value; values without a Windows counterpart pass unchanged.
int WindowsErrorFromErrno(int errnoValue, ExistingTarget existing = ExistingTarget::File);

// The calling thread's errno, mapped.
int LastWindowsError(ExistingTarget existing = ExistingTarget::File);

}  // namespace platform
