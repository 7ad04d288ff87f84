// Strings tables (.lproj/*.strings): any bytes give the entries that parsed
// before the first fault, never a crash or a hang.

#include "FuzzSupport.h"

#include "platform/Bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QVariantMap table = platform::parseStringsTable(fuzz::bytes(data, size));
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        FUZZ_CHECK(it.value().typeId() == QMetaType::QString);
    return 0;
}
