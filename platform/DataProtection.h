// The data-protection service: secrets encrypted with a machine or a user key kept beside the hives.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Encrypts a secret into printable text that carries a marker (AES-256-GCM under the key file
// "machine.key" in the registry folder, created with mode 0600 on first use). False when no key can be had.
bool ProtectMachineSecret(std::string_view plain, std::string& stored);

// Whether a stored text carries a protection marker, of either scope.
bool IsProtectedSecret(std::string_view stored);

// Decrypts a protected text; a text without the marker is a secret stored in the clear and passes unchanged.
// False, with an empty result, when a marked text cannot be decrypted (wrong key, altered or cut text).
bool UnprotectMachineSecret(std::string_view stored, std::string& plain);

// The same for the current user, whose hive is HKEY_CURRENT_USER: sealed under "user.key" (mode 0600) with a
// marker of its own. A text sealed for the other scope is refused (false, empty result), never passed on.
bool ProtectUserSecret(std::string_view plain, std::string& stored);
bool UnprotectUserSecret(std::string_view stored, std::string& plain);

}  // namespace platform
