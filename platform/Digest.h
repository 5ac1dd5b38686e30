// Cryptographic digests of byte strings, for keys that must never match two different inputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);

// The first byteCount bytes of the digest (at most 32) as lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes, std::size_t byteCount = 32);

}  // namespace platform
