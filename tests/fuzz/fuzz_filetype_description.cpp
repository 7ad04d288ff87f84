// File-type descriptions (FileType_<name>.plist of the bundle): a broken or hostile
// description is skipped or loaded, and the type table answers every question
// about it without a crash.

#include "FuzzSupport.h"

#include "Common/AppFileType.h"

#include <QDir>

namespace {
/// Leading bytes of a few real documents.
const QByteArray kSamples[] = {
    QByteArray("%PDF-1.7\n"),
    QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n"),
    QByteArray("\x89PNG\r\n\x1a\n", 8),
    QByteArray("\xff\xd8\xff\xe0", 4),
    QByteArray("II*\0", 4),
    QByteArray(),
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QString folder = fuzz::tempFolder() + QStringLiteral("/filetypes");
    QDir().mkpath(folder);
    fuzz::writeTempFile(QStringLiteral("filetypes/FileType_Fuzzed.plist"), fuzz::bytes(data, size));

    AppFileType &types = AppFileType::sharedInstance();
    types.loadFileTypePlugIns(folder);
    for (const QByteArray &sample : kSamples)
        (void)types.fileTypeFromData(sample);
    for (const QVariant &entry : types.fileTypeInfoArray()) {
        const int type = entry.toMap().value(QStringLiteral("FileType")).toInt();
        (void)types.stringFromFileType(type);
        (void)types.dictionaryWithFileType(type);
        (void)types.isEnable(QStringLiteral("OVStaple"), type);
    }
    return 0;
}
