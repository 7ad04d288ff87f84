// libencryption: AES-256-GCM job-password cipher (format in encryption.h).

#include "Lobpress/options/encryption/encryption.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Turns a password into base64url text and back, using a key that is read from its file again on
// every encode and decode. Encoding lays out nonce, cipher text and tag in one buffer and then
// converts it to text; decoding reverses this and hands out plain text only after the tag has been
// verified. Callers first ask the matching guess_count function for the output size, because
// encode and decode take no buffer capacity. The only state shared between calls is the key path,
// guarded by a mutex.
#define LP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// 12 + 16 = 28 bytes are added to every password before the text conversion.
constexpr size_t kOverhead = kNonceSize + kTagSize;
constexpr size_t kKeyHexSize = 2 * kKeySize;
// Longest plain text accepted; keeps every size well inside int for OpenSSL.
constexpr uint64_t kMaxInput = 1u << 20;

// The order must agree with value(), which computes the same positions by arithmetic.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::mutex g_keyFileLock;
std::string g_keyFile; // handed over by the application

// Unpadded length: a remainder of one byte takes two characters, of two bytes three. 5 bytes give
// 4 + 3 = 7.
uint64_t encodedLength(uint64_t bytes)
{
    return (bytes / 3) * 4 + (bytes % 3 ? bytes % 3 + 1 : 0);
}

// Inverse of kAlphabet; -1 for anything else, including "=" padding and line breaks.
int value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

// Decoded size of a base64url text without padding; false when no encoder writes it.
bool decodedLength(uint64_t chars, uint64_t *bytes)
{
    // A single left-over character carries 6 bits, too few for a byte.
    if (chars % 4 == 1)
        return false;
    *bytes = (chars / 4) * 3 + (chars % 4 ? chars % 4 - 1 : 0);
    return true;
}

// Writes exactly encodedLength(n) characters and no terminating zero; out must have that much
// room.
void base64Encode(const unsigned char *in, size_t n, char *out)
{
    size_t o = 0, i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    // The last byte is padded with four zero bits: 0xFF becomes 63 and 48, "_w".
    if (n - i == 1) {
        const unsigned v = in[i] << 16;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
    } else if (n - i == 2) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8);
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
    }
}

// Strict: every character from the alphabet, and the unused low bits of the last
// character zero, so each byte string has exactly one accepted text.
bool base64Decode(const char *in, size_t chars, std::vector<unsigned char> &out)
{
    uint64_t bytes = 0;
    if (!decodedLength(chars, &bytes))
        return false;
    out.clear();
    out.reserve(bytes);
    // Only the low bits still waiting for output matter; older ones shift out of the unsigned
    // value, which is well defined.
    unsigned acc = 0;
    int bits = 0;
    for (size_t i = 0; i < chars; ++i) {
        const int v = value(in[i]);
        if (v < 0)
            return false;
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back((unsigned char)((acc >> bits) & 0xFF));
        }
    }
    // Two or four bits can be left over. "_w" leaves four zero bits and passes, while "_x" leaves
    // 0001 and is refused.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
        return false;
    return out.size() == bytes;
}

// The environment variable wins over the path set by the application, which wins over the user's
// configuration folder. Empty values count as unset, and an empty result means no location is
// known.
std::string keyFilePath()
{
    if (const char *env = std::getenv("LOBPRESS_ENCRYPTION_KEY_FILE"); env && *env)
        return env;
    {
        // The path is copied while the lock is held, so a concurrent encryption_set_key_file
        // cannot change it midway.
        std::lock_guard<std::mutex> lock(g_keyFileLock);
        if (!g_keyFile.empty())
            return g_keyFile;
    }
    std::string base;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return {};
    return base + "/lobpress/encryption.key";
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Fills key only when it returns ENCRYPTION_OK; a key abandoned halfway through parsing is wiped.
int32_t readKey(unsigned char key[kKeySize])
{
    const std::string path = keyFilePath();
    if (path.empty())
        return ENCRYPTION_ERROR_KEY_MISSING;
    // Never blocks: a FIFO at the key path would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Every failure to open, a denied permission included, is reported as a missing key.
    if (fd < 0)
        return ENCRYPTION_ERROR_KEY_MISSING;
    struct stat st
    {};
    // Checked on the open file, so the file read is the file checked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ENCRYPTION_ERROR_KEY_MISSING;
    }
    // Read or write permission for group or others rejects the file: mode 0600 passes, 0640 does
    // not.
    if (st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) {
        ::close(fd);
        return ENCRYPTION_ERROR_KEY_INSECURE;
    }
    // Two bytes more than the 64 digits: one for a final newline, one to notice a file that is too
    // long.
    char text[kKeyHexSize + 2] = {};
    size_t got = 0;
    // read may deliver less than asked or be interrupted by a signal, so it is repeated until end
    // of file, an error or a full buffer.
    while (got < sizeof text) {
        const ssize_t r = ::read(fd, text + got, sizeof text - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    ::close(fd);
    int32_t result = ENCRYPTION_OK;
    // Exactly 64 digits, optionally followed by one newline; a "\r\n" ending fills all 66 bytes
    // and is refused.
    if (!(got == kKeyHexSize || (got == kKeyHexSize + 1 && text[kKeyHexSize] == '\n')))
        result = ENCRYPTION_ERROR_KEY_MALFORMED;
    for (size_t i = 0; result == ENCRYPTION_OK && i < kKeySize; ++i) {
        const int hi = hexValue(text[2 * i]), lo = hexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            result = ENCRYPTION_ERROR_KEY_MALFORMED;
        else
            key[i] = (unsigned char)((hi << 4) | lo);
    }
    // OPENSSL_cleanse is used because a plain memset of a buffer about to go out of scope may be
    // optimised away.
    OPENSSL_cleanse(text, sizeof text);
    if (result != ENCRYPTION_OK)
        OPENSSL_cleanse(key, kKeySize);
    return result;
}

// Frees the context on every return path. Allocation can fail, so users test ctx before the first
// call; freeing null is allowed.
struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

// Null or an empty path returns to the default location. The change takes effect at the next
// encode or decode.
LP_EXPORT void encryption_set_key_file(const char *path)
{
    std::lock_guard<std::mutex> lock(g_keyFileLock);
    g_keyFile = path ? path : "";
}

// The size is exact: 8 characters become 8 + 28 = 36 bytes and 48 characters. No room for a
// terminating zero is included.
LP_EXPORT int32_t encryption_encode_guess_count(const char *input, uint64_t inputLength, uint64_t *outputSize)
{
    if (!input || !outputSize || inputLength > kMaxInput)
        return ENCRYPTION_ERROR_ARGUMENT;
    *outputSize = encodedLength(inputLength + kOverhead);
    return ENCRYPTION_OK;
}

LP_EXPORT int32_t encryption_encode(const char *input, uint64_t inputLength, char *output, uint64_t *outputSize)
{
    if (!input || !output || !outputSize || inputLength > kMaxInput)
        return ENCRYPTION_ERROR_ARGUMENT;
    unsigned char key[kKeySize];
    if (const int32_t rc = readKey(key); rc != ENCRYPTION_OK)
        return rc;
    // One buffer holds nonce, cipher text and tag in the order that encryption_decode splits them.
    std::vector<unsigned char> raw(kOverhead + inputLength);
    unsigned char *nonce = raw.data();
    unsigned char *cipher = nonce + kNonceSize;
    unsigned char *tag = cipher + inputLength;
    int32_t rc = ENCRYPTION_ERROR_CRYPTO;
    CipherContext c;
    int len = 0;
    // A fresh random nonce per call is essential, as GCM must not reuse one under the same key; it
    // also makes equal passwords encode differently. The chain order matters: cipher, nonce
    // length, key and nonce, data, and the tag only after the final step.
    if (c.ctx && RAND_bytes(nonce, int(kNonceSize)) == 1
        && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) == 1
        && EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) == 1
        && EVP_EncryptUpdate(c.ctx, cipher, &len, reinterpret_cast<const unsigned char *>(input), int(inputLength)) == 1
        && EVP_EncryptFinal_ex(c.ctx, cipher + len, &len) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) == 1) {
        // Reached only when every step succeeded, so output and outputSize stay untouched on
        // failure.
        base64Encode(raw.data(), raw.size(), output);
        *outputSize = encodedLength(raw.size());
        rc = ENCRYPTION_OK;
    }
    OPENSSL_cleanse(key, sizeof key);
    return rc;
}

// Judges by length alone, without key or content, so encryption_decode may still refuse the text.
LP_EXPORT int32_t encryption_decode_guess_count(const char *input, uint64_t inputLength, uint64_t *outputSize)
{
    if (!input || !outputSize)
        return ENCRYPTION_ERROR_ARGUMENT;
    uint64_t bytes = 0;
    // The minimum is tested before the subtraction, which would otherwise wrap around. The
    // shortest accepted length is 38 characters, 28 bytes, for an empty password.
    if (!decodedLength(inputLength, &bytes) || bytes < kOverhead || bytes - kOverhead > kMaxInput)
        return ENCRYPTION_ERROR_MALFORMED;
    *outputSize = bytes - kOverhead;
    return ENCRYPTION_OK;
}

LP_EXPORT int32_t encryption_decode(const char *input, uint64_t inputLength, char *output, uint64_t *outputSize)
{
    if (!input || !output || !outputSize)
        return ENCRYPTION_ERROR_ARGUMENT;
    std::vector<unsigned char> raw;
    // Checked before the key is read, so malformed text is reported as such even when no key
    // exists.
    if (!base64Decode(input, size_t(inputLength), raw) || raw.size() < kOverhead || raw.size() - kOverhead > kMaxInput)
        return ENCRYPTION_ERROR_MALFORMED;
    unsigned char key[kKeySize];
    if (const int32_t rc = readKey(key); rc != ENCRYPTION_OK)
        return rc;
    const size_t n = raw.size() - kOverhead;
    unsigned char *nonce = raw.data();
    unsigned char *cipher = nonce + kNonceSize;
    unsigned char *tag = cipher + n;
    // The extra byte keeps the buffer non-empty when the password is empty.
    std::vector<unsigned char> plain(n + 1);
    int32_t rc = ENCRYPTION_ERROR_CRYPTO;
    CipherContext c;
    int len = 0;
    if (c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) == 1
        && EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) == 1
        && EVP_DecryptUpdate(c.ctx, plain.data(), &len, cipher, int(n)) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag) == 1) {
        int tail = 0;
        // The final step compares the tag, which therefore has to be set before it. A different
        // key fails here just as altered text does.
        if (EVP_DecryptFinal_ex(c.ctx, plain.data() + len, &tail) == 1) {
            // Copies n bytes without a terminating zero; the caller must go by outputSize.
            std::memcpy(output, plain.data(), n);
            *outputSize = n;
            rc = ENCRYPTION_OK;
        } else {
            rc = ENCRYPTION_ERROR_TAMPERED;
        }
    }
    OPENSSL_cleanse(key, sizeof key);
    // Also wipes text that was decrypted but failed the tag check.
    OPENSSL_cleanse(plain.data(), plain.size());
    return rc;
}
