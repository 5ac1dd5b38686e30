// Machine- and user-scope secret protection: AES-256-GCM through OpenSSL under key files beside the hives.
#include "platform/DataProtection.h"

#include "platform/Registry.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Neither marker is a prefix of the other: after the shared "wm-protected" one goes on with ":"
// and the other with "-". A prefix test therefore tells the scopes apart. Stored texts begin with
// these markers, so changing one makes existing texts unreadable.
constexpr std::string_view kMarker = "wm-protected:1:";
constexpr std::string_view kUserMarker = "wm-protected-user:1:";

// One protection scope: the marker its texts carry and the key file that seals them.
struct Scope {
    std::string_view marker;
    // Begins with a slash, because it is appended directly to the registry folder.
    const char* keyFile;
};
constexpr Scope kMachineScope{kMarker, "/machine.key"};
// The key of the user whose hive is HKEY_CURRENT_USER; mode 0600, so only its owner can read it.
constexpr Scope kUserScope{kUserMarker, "/user.key"};
// The sealed bytes are the nonce, the ciphertext and the tag, in this order. A 5-byte secret gives
// 12 + 5 + 16 = 33 bytes, or 44 characters of Base64 after the marker.
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, and by then the number might belong to another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::optional<Key> ReadKeyFile(const std::string& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // Measured on the open descriptor, so the file checked is the file read. A file that is not
    // exactly 32 bytes long is refused, not cut or padded.
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || info.st_size != static_cast<off_t>(kKeySize)) {
        return std::nullopt;
    }
    Key key{};
    std::size_t have = 0;
    // A read may return fewer bytes than asked or be interrupted by a signal, so it is repeated
    // until the key is full. A count of 0 means that the file ended early.
    while (have < kKeySize) {
        ssize_t count = ::read(fd.Get(), key.data() + have, kKeySize - have);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return std::nullopt;
        have += static_cast<std::size_t>(count);
    }
    return key;
}

// The key of a scope; made on first use. The key is written whole to a private temporary file that is then
// linked to its name, which fails when it exists: of two racing processes, both use the winner's key.
std::optional<Key> ScopeKey(const Scope& scope)
{
    std::string folder = RegistryFolder();
    std::string path = folder + scope.keyFile;
    // The usual path: once the key exists, nothing is created.
    if (auto key = ReadKeyFile(path)) {
        return key;
    }
    // Creates each missing level in turn: for "/a/b" first "/a", then, when no slash is left, the
    // whole path. A level that already exists is not an error.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return std::nullopt;
        if (slash == std::string::npos) break;
    }
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        return std::nullopt;
    }
    std::string temporary = path + ".new." + std::to_string(::getpid());
    {
        // O_EXCL refuses a temporary file that is already there instead of writing into it. In
        // that case only a key already in place under the final name can be returned.
        Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.Get() < 0) {
            return ReadKeyFile(path);
        }
        // The bytes are flushed to disk before the file gets its final name, so that name should
        // not lead to a partial key after a crash.
        bool written = ::write(fd.Get(), key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                       ::fsync(fd.Get()) == 0;
        if (!written) {
            ::unlink(temporary.c_str());
            return std::nullopt;
        }
    }
    // A link, not a rename: a rename would replace a key that another process has just put there,
    // and secrets sealed with that key could no longer be opened.
    int linked = ::link(temporary.c_str(), path.c_str());
    ::unlink(temporary.c_str());
    // Most likely another process came first, so its key is used and the one made here is dropped.
    if (linked != 0) {
        return ReadKeyFile(path);
    }
    return key;
}

std::string Base64Encode(const std::vector<unsigned char>& bytes)
{
    // Four characters for every three bytes begun, plus one for the NUL that EVP_EncodeBlock
    // writes: 33 bytes need 45, and the resize to the returned 44 drops the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                 static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::vector<unsigned char>> Base64Decode(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // The decoder counts padding as zero bytes.
    std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    // "QQ==" decodes to three bytes, of which two are padding, leaving the single byte "A". A
    // non-empty text yields at least three bytes, so the subtraction cannot go below zero.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

bool Protect(const Scope& scope, std::string_view plain, std::string& stored)
{
    // Hides the file-level kMarker, so the name means the marker of the given scope in the rest of
    // this function.
    std::string_view kMarker = scope.marker;
    std::optional<Key> key = ScopeKey(scope);
    if (!key) {
        return false;
    }
    std::vector<unsigned char> sealed(kNonceSize + plain.size() + kTagSize);
    // A fresh nonce for every call: GCM loses its protection when a nonce repeats under one key.
    // Sealing the same text twice therefore gives different results.
    if (RAND_bytes(sealed.data(), static_cast<int>(kNonceSize)) != 1) {
        return false;
    }
    CipherContext context(EVP_CIPHER_CTX_new());
    // Each update overwrites length. After the marker, which yields no output, the second update
    // leaves the size of the ciphertext, where the final step continues. The tag can be fetched
    // only after that step.
    int length = 0;
    int finalLength = 0;
    // The marker is authenticated too, so a text cannot be moved to another format version.
    bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), sealed.data()) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kMarker.data()),
                                static_cast<int>(kMarker.size())) == 1 &&
              EVP_EncryptUpdate(context.get(), sealed.data() + kNonceSize, &length,
                                reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(context.get(), sealed.data() + kNonceSize + length, &finalLength) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                                  sealed.data() + kNonceSize + plain.size()) == 1;
    if (!ok) {
        return false;
    }
    // Set only on success; on failure the caller's text stays as it was.
    stored = std::string(kMarker) + Base64Encode(sealed);
    return true;
}

bool Unprotect(const Scope& scope, std::string_view stored, std::string& plain)
{
    std::string_view kMarker = scope.marker;
    plain.clear();
    if (!IsProtectedSecret(stored)) {
        // A text without a marker counts as never sealed and is handed back unchanged with true.
        // Callers who must know the difference ask IsProtectedSecret.
        plain = stored;
        return true;
    }
    if (!stored.starts_with(kMarker)) {
        // Sealed for the other scope: never handed on as if it were the secret itself.
        return false;
    }
    std::optional<std::vector<unsigned char>> sealed = Base64Decode(stored.substr(kMarker.size()));
    // Even an empty secret has 12 + 16 = 28 bytes; the check also keeps the subtraction for
    // textSize from wrapping round.
    if (!sealed || sealed->size() < kNonceSize + kTagSize) {
        return false;
    }
    // Only reads the key and does not make one as ScopeKey would, since a new key could not open a
    // text sealed earlier.
    std::optional<Key> key = ReadKeyFile(RegistryFolder() + scope.keyFile);
    if (!key) {
        return false;
    }
    std::size_t textSize = sealed->size() - kNonceSize - kTagSize;
    // Decryption writes here before the tag is checked, and only EVP_DecryptFinal_ex compares the
    // tag. The text goes to the caller after that succeeds, so altered data, a changed marker or a
    // wrong key leaves plain empty.
    std::string text(textSize, '\0');
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), sealed->data()) == 1 &&
              EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kMarker.data()),
                                static_cast<int>(kMarker.size())) == 1 &&
              EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(text.data()), &length,
                                sealed->data() + kNonceSize, static_cast<int>(textSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                                  sealed->data() + kNonceSize + textSize) == 1 &&
              EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(text.data()) + length, &finalLength) == 1;
    if (!ok) {
        return false;
    }
    plain = std::move(text);
    return true;
}

}  // namespace

bool IsProtectedSecret(std::string_view stored)
{
    // Looks at the marker alone; true does not mean that the rest can be decoded or that its key
    // is available.
    return stored.starts_with(kMarker) || stored.starts_with(kUserMarker);
}

bool ProtectMachineSecret(std::string_view plain, std::string& stored) { return Protect(kMachineScope, plain, stored); }

bool UnprotectMachineSecret(std::string_view stored, std::string& plain) { return Unprotect(kMachineScope, stored, plain); }

bool ProtectUserSecret(std::string_view plain, std::string& stored) { return Protect(kUserScope, plain, stored); }

bool UnprotectUserSecret(std::string_view stored, std::string& plain) { return Unprotect(kUserScope, stored, plain); }

}  // namespace platform
