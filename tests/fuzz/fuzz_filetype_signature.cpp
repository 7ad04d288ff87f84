// Signature tests on a document's leading bytes: every test, and the table of the
// bundle's descriptions, take any bytes (none, a few, more than they look at), and
// detection by path agrees with detection by data.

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
    const AppFileType::SignatureTest tests[] = {
        AppFileType::IsJPEG, AppFileType::IsSunRaster, AppFileType::IsTIFF, AppFileType::IsBMP, AppFileType::IsPNG,
        AppFileType::IsPDF,  AppFileType::IsPS,        AppFileType::IsEPS,  AppFileType::IsXWD,
    };
    for (const auto test : tests) {
        (void)test(input);
        (void)test(input.left(AppFileType::kSignatureLength));
    }
    const int type = AppFileType::sharedInstance().fileTypeFromData(input.left(AppFileType::kSignatureLength));
    if (type != 0)
        FUZZ_CHECK(!AppFileType::sharedInstance().stringFromFileType(type).isEmpty());
    // The same bytes as a document on disk get the same type (none for an empty
    // file), so a document is offered the same options however it is looked at.
    const QString path = fuzz::writeTempFile(QStringLiteral("document"), input);
    FUZZ_CHECK(AppFileType::sharedInstance().fileTypeFromPath(path) == (input.isEmpty() ? 0 : type));
    return 0;
}
