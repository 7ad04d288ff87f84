// libencryption through the application's binding (dlopen of the bundle's library,
// 1024-byte buffers): any text given to decode is refused or decodes, never
// overruns; any password that fits encodes and decodes back to itself.

#include "FuzzSupport.h"

#include "Lobpress/options/EncryptionLibrary.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <vector>

namespace {

void bindOnce()
{
    static const bool bound = [] {
        const QString keyPath = fuzz::writeTempFile(QStringLiteral("encryption.key"), QByteArray(64, 'a') + '\n');
        QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("LOBPRESS_ENCRYPTION_KEY_FILE", keyPath.toUtf8());
        const QByteArray folder =
            QDir(QStringLiteral(LOBPRESS_BUNDLE_DIR "/Contents/Resources")).absolutePath().toUtf8();
        return encryption::loadEncDec(folder.constData()) == 0;
    }();
    if (!bound) {
        std::fprintf(stderr, "fuzz: libencryption not found in the bundle\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    bindOnce();
    // The binding takes NUL-terminated texts: the input up to its first NUL.
    const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));

    std::vector<char> out(encryption::kBufferSize, '\x5a');
    if (encryption::decode(text.c_str(), out.data()) == 0)
        FUZZ_CHECK(std::memchr(out.data(), '\0', out.size()) != nullptr);

    std::vector<char> encoded(encryption::kBufferSize, '\x5a');
    if (encryption::encode(text.c_str(), encoded.data()) != 0)
        return 0;
    FUZZ_CHECK(std::memchr(encoded.data(), '\0', encoded.size()) != nullptr);
    std::vector<char> decoded(encryption::kBufferSize, '\x5a');
    FUZZ_CHECK(encryption::decode(encoded.data(), decoded.data()) == 0);
    FUZZ_CHECK(text == decoded.data());
    return 0;
}
