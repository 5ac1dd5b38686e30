// errno values mapped to the Windows error numbers that messages and callers expect.
#include "platform/SystemErrors.h"

#include <cerrno>

namespace platform {

// Translates errno values through a single switch in which several of them can share one Windows
// number, and offers a shortcut that feeds it the current errno.
int WindowsErrorFromErrno(int errnoValue, ExistingTarget existing)
{
    switch (errnoValue) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return existing == ExistingTarget::File ? ERROR_FILE_EXISTS : ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    // Zero also passes through here, so "no error" stays ERROR_SUCCESS.
    default: return errnoValue;
    }
}

int LastWindowsError(ExistingTarget existing)
{
    // Call this straight after the failing call, since later library calls may overwrite errno.
    return WindowsErrorFromErrno(errno, existing);
}

}  // namespace platform
