// Property-list reader: any bytes either fail cleanly or give a value that writes
// and reads back to the same value, with bool, integer, real and text kept apart.

#include "FuzzSupport.h"

#include "platform/Plist.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    // QVariant's own equality converts between numeric types, so integer 1 would equal real 1.0;
    // comparing type ids first keeps them apart at every depth.
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.size() != y.size())
            return false;
        // QVariantMap iterates in key order, so equal maps line up entry by entry; the size check
        // above keeps j from running past its end.
        for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j)
            if (i.key() != j.key() || !sameValue(i.value(), j.value()))
                return false;
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x.at(i), y.at(i)))
                return false;
        return true;
    }
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // NaN never equals itself, so two NaNs count as the same value, whatever their bits.
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) && std::isnan(y);
        // 0.0 == -0.0 holds, so the sign bit is compared too: a lost minus sign is a mismatch.
        return x == y && std::signbit(x) == std::signbit(y);
    }
    default: return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const auto value = platform::plist::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;
    QString error;
    const auto written = platform::plist::serialize(*value, &error);
    // Whatever the reader accepts must be writable; written is empty here, so the check fails
    // after the reason is printed.
    if (!written) {
        std::fprintf(stderr, "plist read but not written: %s\n", qPrintable(error));
        FUZZ_CHECK(written);
    }
    const auto reread = platform::plist::parse(*written, &error);
    if (!reread)
        std::fprintf(stderr, "written plist not read: %s\n%s\n", qPrintable(error), written->constData());
    FUZZ_CHECK(reread);
    FUZZ_CHECK(sameValue(*value, *reread));
    return 0;
}
