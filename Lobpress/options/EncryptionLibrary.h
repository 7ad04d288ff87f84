#pragma once
// Run-time binding of libencryption, the library that encrypts job passwords for the
// print server. It lives in the main bundle's Resources folder as "libencryption.so"
// and exports four C entry points (see encryption/encryption.h). The binding is
// process-wide; loading and unloading belong to the plug-in host, encode/decode to
// the option conversion. State changes are serialised by one lock.
//
// Failures and the self-test's verdict go to the system log: the binding runs inside
// other programs and never writes to their standard output. Nothing here ever logs
// a password, plain or encrypted.

#include <cstdint>

namespace encryption {

/// Size of the caller's output buffer for encode()/decode(); results hold at most
/// kBufferSize - 1 bytes followed by a NUL.
inline constexpr int kBufferSize = 1024;

/// Result codes of the binding itself (the library's own codes are passed through).
inline constexpr int32_t kErrorTooLong = 14;  ///< the result would not fit the buffer
inline constexpr int32_t kErrorNotBound = 15; ///< no library bound
inline constexpr int32_t kErrorBadArgument = 16;

/// File name of the library inside the Resources folder.
inline constexpr const char *kLibraryFileName = "libencryption.so";

/// Binds the library in `folderPath` (UTF-8). 0 when bound (also when already
/// bound), -1 otherwise.
int loadEncDec(const char *folderPath);
/// Closes the library and forgets every entry point.
void unloadEncDec();
/// true while all four entry points are bound.
bool isBound();

/// Encrypts NUL-terminated `input` into `output` (kBufferSize bytes). 0 on success.
int32_t encode(const char *input, char *output);
/// Decrypts NUL-terminated `input` into `output` (kBufferSize bytes). 0 on success.
int32_t decode(const char *input, char *output);

/// Self-test: load from `folderPath`, encode `plain`, decode it and compare.
/// 0 OK; -1 load, -2 encode, -3 decode failed; -4 mismatch. Unbinds at the end.
/// `message` (at least 2048 bytes, may be null) receives the library path.
int32_t checkEncDec(const char *plain, const char *folderPath, char *message);

} // namespace encryption
