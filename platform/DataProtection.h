// The machine's data-protection service: secrets encrypted with a machine key kept beside the hives.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Encrypts a secret into printable text that carries a marker (AES-256-GCM under the key file
// "machine.key" in the registry folder, created with mode 0600 on first use). False when no key can be had.
bool ProtectMachineSecret(std::string_view plain, std::string& stored);

// Whether a stored text carries the protection marker.
bool IsProtectedSecret(std::string_view stored);

// Decrypts a protected text; a text without the marker is a secret stored in the clear and passes unchanged.
// False, with an empty result, when a marked text cannot be decrypted (wrong key, altered or cut text).
bool UnprotectMachineSecret(std::string_view stored, std::string& plain);

}  // namespace platform
