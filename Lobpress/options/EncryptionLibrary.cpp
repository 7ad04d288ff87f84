#include "Lobpress/options/EncryptionLibrary.h"

#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <shared_mutex>

namespace encryption {

namespace {

using GuessFn = int32_t (*)(const char *, uint64_t, uint64_t *);
using CodeFn = int32_t (*)(const char *, uint64_t, char *, uint64_t *);
using SetKeyFileFn = void (*)(const char *);

constexpr size_t kPathBufferSize = 2048;
constexpr const char *kKeyFileDefaultsKey = "EncryptionKeyFile";

struct State
{
    void *module = nullptr;
    GuessFn encodeGuess = nullptr;
    CodeFn encodeFn = nullptr;
    GuessFn decodeGuess = nullptr;
    CodeFn decodeFn = nullptr;
    char *message = nullptr; // set by the self-test only

    bool anyEntryPoint() const { return encodeGuess || encodeFn || decodeGuess || decodeFn; }
    bool complete() const { return module && encodeGuess && encodeFn && decodeGuess && decodeFn; }
};

// Load/unload take it exclusively; encode/decode share it, so the library cannot be
// closed under a running call.
std::shared_mutex g_lock;
State g_state;

// The binding runs inside whichever program loads it: its lines go to the system
// log, never to the program's standard output. Formats are ours and fixed; the
// arguments are names, sizes, codes and paths, never a password.
void logLine(const char *line)
{
    platform::log::write(QString::fromUtf8(line));
}

template <typename... Args> void logLine(const char *format, Args... args)
{
    platform::log::write(QString::asprintf(format, args...));
}

template <typename Fn> Fn resolve(void *module, const char *name)
{
    return reinterpret_cast<Fn>(dlsym(module, name));
}

// The application's key-file setting, handed to the library when it can take it.
void handOverKeyFile(void *module)
{
    auto setKeyFile = resolve<SetKeyFileFn>(module, "encryption_set_key_file");
    if (!setKeyFile)
        return;
    const QString path = platform::UserDefaults::standard().stringForKey(kKeyFileDefaultsKey);
    setKeyFile(path.isEmpty() ? nullptr : path.toUtf8().constData());
}

void unloadLocked()
{
    if (g_state.module)
        dlclose(g_state.module);
    g_state.module = nullptr;
    g_state.encodeGuess = nullptr;
    g_state.encodeFn = nullptr;
    g_state.decodeGuess = nullptr;
    g_state.decodeFn = nullptr;
}

int32_t runCoder(const char *input, char *output, GuessFn guess, CodeFn code, const char *guessName,
                 const char *codeName, const char *sizeWord)
{
    const uint64_t length = std::strlen(input);
    uint64_t size = 0;
    int32_t rc = guess(input, length, &size);
    if (rc != 0) {
        logLine("xxx %s() error=%d", guessName, rc);
        return rc;
    }
    if (size >= uint64_t(kBufferSize)) {
        logLine("### too long string, %s size=%ld", sizeWord, long(size));
        return kErrorTooLong;
    }
    uint64_t written = 0;
    rc = code(input, length, output, &written);
    if (rc != 0) {
        logLine("xxx %s() error=%d", codeName, rc);
        output[0] = '\0';
        return rc;
    }
    // A library that writes past its own guess gets no terminator beyond the buffer.
    if (written > size || written >= uint64_t(kBufferSize)) {
        logLine("### too long string, %s size=%ld", sizeWord, long(written));
        output[0] = '\0';
        return kErrorTooLong;
    }
    output[written] = '\0';
    return 0;
}

} // namespace

void unloadEncDec()
{
    std::unique_lock lock(g_lock);
    unloadLocked();
}

bool isBound()
{
    std::shared_lock lock(g_lock);
    return g_state.complete();
}

int loadEncDec(const char *folderPath)
{
    if (!folderPath)
        return -1;
    std::unique_lock lock(g_lock);
    char path[kPathBufferSize];
    const int n = std::snprintf(path, sizeof path, "%s/%s", folderPath, kLibraryFileName);
    if (n < 0 || size_t(n) >= sizeof path)
        return -1;
    if (g_state.message)
        std::snprintf(g_state.message, kPathBufferSize, "%s", path);

    if (!g_state.module && !g_state.anyEntryPoint()) {
        errno = 0;
        void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            logLine("xxx dlopen(%s) error %d", path, errno);
            return -1;
        }
        g_state.module = module;
        g_state.encodeGuess = resolve<GuessFn>(module, "encryption_encode_guess_count");
        g_state.encodeFn = resolve<CodeFn>(module, "encryption_encode");
        g_state.decodeGuess = resolve<GuessFn>(module, "encryption_decode_guess_count");
        g_state.decodeFn = resolve<CodeFn>(module, "encryption_decode");
        if (g_state.complete())
            handOverKeyFile(module);
    }
    if (g_state.complete())
        return 0;

    logLine("xxx incomplete status %p, %p, %p, %p, %p", g_state.module, reinterpret_cast<void *>(g_state.encodeGuess),
            reinterpret_cast<void *>(g_state.encodeFn), reinterpret_cast<void *>(g_state.decodeGuess),
            reinterpret_cast<void *>(g_state.decodeFn));
    if (g_state.module)
        dlclose(g_state.module);
    g_state.module = nullptr;
    // The entry points resolved so far stay recorded (they point into a closed
    // library and are never called: isBound() needs the module) so that later loads
    // keep failing until unloadEncDec() starts afresh.
    return -1;
}

namespace {
enum class Direction { Encode, Decode };

/// encode() and decode() share their checks and lock; only the entry points and
/// the words they log differ. The entry points are read under the lock.
int32_t runBoundCoder(const char *input, char *output, Direction direction)
{
    if (!input || !output)
        return kErrorBadArgument;
    std::shared_lock lock(g_lock);
    output[0] = '\0';
    if (!g_state.complete())
        return kErrorNotBound;
    if (direction == Direction::Encode)
        return runCoder(input, output, g_state.encodeGuess, g_state.encodeFn, "encryption_encode_guess_count",
                        "encryption_encode", "encoding");
    return runCoder(input, output, g_state.decodeGuess, g_state.decodeFn, "encryption_decode_guess_count",
                    "encryption_decode", "decoding");
}
} // namespace

int32_t encode(const char *input, char *output)
{
    return runBoundCoder(input, output, Direction::Encode);
}

int32_t decode(const char *input, char *output)
{
    return runBoundCoder(input, output, Direction::Decode);
}

int32_t checkEncDec(const char *plain, const char *folderPath, char *message)
{
    {
        std::unique_lock lock(g_lock);
        g_state.message = message;
    }
    const int loaded = loadEncDec(folderPath);
    {
        std::unique_lock lock(g_lock);
        g_state.message = nullptr;
    }
    int32_t result = 0;
    if (loaded != 0) {
        logLine("checkEncDec:loadEncDec error");
        result = -1;
    } else if (!plain) {
        result = -2;
    } else {
        char encoded[kBufferSize] = {};
        char decoded[kBufferSize] = {};
        if (encode(plain, encoded) != 0) {
            logLine("checkEncDec:encode error");
            result = -2;
        } else if (decode(encoded, decoded) != 0) {
            logLine("checkEncDec:decode error");
            result = -3;
        } else if (std::strcmp(plain, decoded) == 0) {
            logLine("checkEncDec:OK");
        } else {
            logLine("checkEncDec:NG");
            result = -4;
        }
        std::memset(encoded, 0, sizeof encoded);
        std::memset(decoded, 0, sizeof decoded);
    }
    unloadEncDec();
    return result;
}

} // namespace encryption
