// Error numbers of the Windows internet library that the HTTP transport reports for its failures.
#pragma once

namespace platform {

// Plain int constants for comparing with the results of the transport's calls, where 0 means
// success, so no value here may be 0. The numbers equal those Windows defines, which keeps code
// that compares or logs the raw values working.
inline constexpr int ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr int ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr int ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr int ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr int ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr int ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
inline constexpr int ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr int ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr int ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr int ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr int ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr int ERROR_INTERNET_FORCE_RETRY = 12032;
inline constexpr int ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr int ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr int ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr int ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
// A general Windows system error, not from the internet library's 12000 block, so a range test
// starting at 12000 misses it.
inline constexpr int ERROR_CANCELLED = 1223;

}  // namespace platform
