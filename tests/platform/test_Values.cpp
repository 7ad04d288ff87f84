// Which variant values count as numbers, and which as integers.

#include "platform/Values.h"

#include <QDateTime>
#include <QVariantList>
#include <gtest/gtest.h>

// The stored type decides, not the value: 2.0 is whole yet no integer, and the text 12 is no
// number although QVariant could convert it.
TEST(Values, NumbersAndIntegers)
{
    struct Case
    {
        const char *name;
        QVariant value;
        bool number;
        // False for bool, which still counts as a number.
        bool integer;
    };
    // 1 << 40 does not fit in 32 bits and 1 << 63 does not fit in a signed 64-bit integer, so the
    // wide types are tested with values that need them.
    const Case cases[] = {
        {"bool", QVariant(true), true, false},
        {"int", QVariant(int(-3)), true, true},
        {"uint", QVariant(uint(3)), true, true},
        {"long long", QVariant(qlonglong(1) << 40), true, true},
        {"unsigned long long", QVariant(qulonglong(1) << 63), true, true},
        {"short", QVariant::fromValue(short(2)), true, true},
        {"double", QVariant(2.0), true, false},
        {"float", QVariant(2.5f), true, false},
        {"digits as text", QVariant(QStringLiteral("12")), false, false},
        {"bytes", QVariant(QByteArray("1")), false, false},
        {"list", QVariant(QVariantList{1}), false, false},
        {"date", QVariant(QDateTime::fromSecsSinceEpoch(0)), false, false},
        {"invalid", QVariant(), false, false},
    };
    // Both functions see every value, so one that is no number is also shown to be no integer.
    for (const Case &c : cases) {
        EXPECT_EQ(platform::isNumber(c.value), c.number) << c.name;
        EXPECT_EQ(platform::isInteger(c.value), c.integer) << c.name;
    }
}
