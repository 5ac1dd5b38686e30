// SHA-256 through OpenSSL's one-shot digest call.
#include "platform/Digest.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace platform {

Sha256Digest Sha256(std::string_view bytes)
{
    Sha256Digest digest{};
    unsigned int length = 0;
    // EVP_Digest answers 1 on success. The length is compared too, so a digest is returned only
    // when all 32 bytes were written.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    return digest;
}

std::string Sha256Hex(std::string_view bytes, std::size_t byteCount)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    Sha256Digest digest = Sha256(bytes);
    // Keeps the loop inside the digest; a larger count simply gives all 64 digits.
    if (byteCount > digest.size()) {
        byteCount = digest.size();
    }
    std::string text;
    text.reserve(byteCount * 2);
    for (std::size_t i = 0; i < byteCount; ++i) {
        // High half first, so the byte 0xA7 becomes "a7".
        text.push_back(kDigits[digest[i] >> 4]);
        text.push_back(kDigits[digest[i] & 0x0F]);
    }
    return text;
}

}  // namespace platform
