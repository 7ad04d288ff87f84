#pragma once
// libencryption: encrypts job passwords for the print server.
//
// Text form of an encrypted password (what encode writes, decode reads):
//   base64url-without-padding( nonce[12] || ciphertext[n] || tag[16] )
// AES-256-GCM, a fresh random 12-byte nonce per call, no additional data; the
// ciphertext has the byte length of the UTF-8 password. The alphabet is A-Z a-z 0-9
// "-" "_", so the text holds no NUL, TAB, quote or backslash and passes through the
// option string unchanged. The text is 4/3 of (password bytes + 28), so passwords of up to
// 739 UTF-8 bytes fit the application's 1024-byte buffer. Decoding is strict: another alphabet, padding, a length
// that base64 cannot produce, non-zero trailing bits or a failed tag check are errors.
//
// Key: 32 bytes, never built in. The key file is, in this order of precedence:
//   1. the file named by the environment variable LOBPRESS_ENCRYPTION_KEY_FILE;
//   2. the file handed over with encryption_set_key_file() (the application passes
//      its user-defaults setting "EncryptionKeyFile");
//   3. $XDG_CONFIG_HOME/lobpress/encryption.key (XDG_CONFIG_HOME defaults to ~/.config).
// The file holds exactly 64 hexadecimal characters (either case), optionally followed
// by one "\n". It must be a regular file that neither group nor others may read or
// write (mode 0600 or stricter); any other file is refused. scripts/make-encryption-key.sh
// creates one. The local print server reads the same file to check job passwords, e.g.
//   key = bytes.fromhex(open(path).read().strip()); raw = urlsafe_b64decode(t + "=" * (-len(t) % 4))
//   AESGCM(key).decrypt(raw[:12], raw[12:], None)

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Result codes (0 = success).
enum {
    ENCRYPTION_OK = 0,
    ENCRYPTION_ERROR_ARGUMENT = 1,     ///< null pointer or a length that does not fit
    ENCRYPTION_ERROR_KEY_MISSING = 2,  ///< no key file, or it cannot be read
    ENCRYPTION_ERROR_KEY_INSECURE = 3, ///< key file readable or writable by group/others
    ENCRYPTION_ERROR_KEY_MALFORMED = 4,
    ENCRYPTION_ERROR_CRYPTO = 5,    ///< the cipher or the random source failed
    ENCRYPTION_ERROR_MALFORMED = 6, ///< the input is not an encrypted text
    ENCRYPTION_ERROR_TAMPERED = 7   ///< authentication of the input failed
};

/// Size in bytes (without NUL) of the text encode will write for `inputLength` bytes.
int32_t encryption_encode_guess_count(const char *input, uint64_t inputLength, uint64_t *outputSize);
/// Encrypts `inputLength` bytes into `output` (at least the guessed size); writes no NUL.
int32_t encryption_encode(const char *input, uint64_t inputLength, char *output, uint64_t *outputSize);
/// Size in bytes of the plain text that `input` decodes to (the text is checked for form).
int32_t encryption_decode_guess_count(const char *input, uint64_t inputLength, uint64_t *outputSize);
/// Decrypts into `output` (at least the guessed size); writes no NUL.
int32_t encryption_decode(const char *input, uint64_t inputLength, char *output, uint64_t *outputSize);

/// Names the key file of precedence 2 (copied; null or "" forgets it).
void encryption_set_key_file(const char *path);

#ifdef __cplusplus
}
#endif
