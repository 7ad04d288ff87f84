// Favorite files (.pfj) users bring: any bytes read as a favorite or as unreadable
// (version -1), and what reads writes back (UTF-8, as Lobpress writes) to a file
// that reads to the same comment and options.

#include "FuzzSupport.h"

#include "Common/FavoriteFile.h"

namespace {
/// Lobpress's device type, which every favorite it reads must carry.
constexpr int kDeviceType = 4;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QString path = fuzz::writeTempFile(QStringLiteral("input.pfj"), fuzz::bytes(data, size));
    const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(path, kDeviceType);
    if (read.version() < 0) {
        FUZZ_CHECK(read.options().isEmpty());
        return 0;
    }
    FUZZ_CHECK(read.version() <= FavoriteFile::kFormatVersion);
    FUZZ_CHECK(read.iotType() == kDeviceType);
    FUZZ_CHECK(!read.options().isEmpty());

    // The writer refuses what would not read back; whatever it writes must.
    const QString copyPath = fuzz::tempFolder() + QStringLiteral("/copy.pfj");
    if (!read.writeToFile(copyPath, kDeviceType, platform::TextEncoding::UTF8))
        return 0;
    const FavoriteFile again = FavoriteFile::favoriteFileWithContentsOfFile(copyPath, kDeviceType);
    FUZZ_CHECK(again.version() == FavoriteFile::kFormatVersion);
    FUZZ_CHECK(again.encoding() == FavoriteFile::kUTF8EncodingCode);
    FUZZ_CHECK(again.comment() == read.comment() || (again.comment().isEmpty() && read.comment().isEmpty()));
    FUZZ_CHECK(again.options() == read.options());
    return 0;
}
