// File-type detection of a document on disk agrees with detection of its leading
// bytes: any file gives the type its first signature-length bytes give (none for
// an empty file), so a document is offered the same options however it is looked at.

#include "FuzzSupport.h"

#include "Common/AppFileType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    static const bool loaded = [] {
        AppFileType::sharedInstance().loadFileTypePlugIns();
        return true;
    }();
    (void)loaded;

    const QByteArray input = fuzz::bytes(data, size);
    const AppFileType &types = AppFileType::sharedInstance();
    const int byPath = types.fileTypeFromPath(fuzz::writeTempFile(QStringLiteral("document"), input));
    const int byData = input.isEmpty() ? 0 : types.fileTypeFromData(input.left(AppFileType::kSignatureLength));
    FUZZ_CHECK(byPath == byData);
    return 0;
}
