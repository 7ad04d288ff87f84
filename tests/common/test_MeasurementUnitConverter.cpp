/*
 * Checks the converter against the unit table of the default bundle and against small tables
 * written to disk for a single test. A table maps unit names to factors; a conversion multiplies
 * by the factor of the source unit and divides by that of the target. The input unit comes from
 * the user defaults when a choice is stored there, and otherwise from the current locale.
 * Defaults, locale, main bundle path and shared converter belong to the whole process, so the
 * fixture puts them back after a test.
 */
#include "Common/MeasurementUnitConverter.h"
#include "TestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QString kUnitKey = QStringLiteral("MeasurementUnit");

// A bundle whose only resource is the given unit table.
QString makeBundle(const QString &name, const QVariantMap &table)
{
    const QString bundle = testenv::freshDirectory(name) + QStringLiteral("/Units.app");
    const QString resources = bundle + QStringLiteral("/Contents/Resources");
    // mkpath also creates Contents, the directory Info.plist is written into. EXPECT is used
    // because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(QDir().mkpath(resources));
    EXPECT_TRUE(
        platform::plist::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                                   QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("test.units")}}));
    EXPECT_TRUE(platform::plist::writeFile(resources + QStringLiteral("/MeasurementUnitConverter.plist"), table));
    return bundle;
}

class MeasurementUnitConverterTest : public ::testing::Test
{
protected:
    // A choice stored earlier would override the locale, so a test starts without one.
    void SetUp() override { platform::UserDefaults::standard().removeObject(kUnitKey); }
    void TearDown() override
    {
        platform::UserDefaults::standard().removeObject(kUnitKey);
        QLocale::setDefault(QLocale::system());
        platform::Bundle::setMainBundlePath(QString());
        // Dropped after the path is restored, so that a converter built later reads the default
        // bundle and not a test's table.
        MeasurementUnitConverter::resetSharedConverter();
    }
};

} // namespace

TEST_F(MeasurementUnitConverterTest, BundledTableAndSystemChoiceFollowTheLocale)
{
    MeasurementUnitConverter *converter = MeasurementUnitConverter::sharedConverter();
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->baseUnit(), QStringLiteral("Milimeters"));
    EXPECT_EQ(converter->defaultOutputUnit(), QStringLiteral("Milimeters"));
    EXPECT_EQ(converter->precision(), 2);
    EXPECT_EQ(converter->allUnits(), QStringList({QStringLiteral("Centimeters"), QStringLiteral("Inches"),
                                                  QStringLiteral("Milimeters"), QStringLiteral("Points")}));
    EXPECT_EQ(converter->localizedUnitName(QStringLiteral("Milimeters")), QStringLiteral("mm"));

    const struct
    {
        QLocale locale;
        QString unit;
        double oneUnitInMillimeters;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Centimeters"), 10.0},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Inches"), 25.4},
        // Qt calls the British system imperial; its lengths are metric all the same.
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("Centimeters"), 10.0},
        {QLocale(QLocale::C), QStringLiteral("Centimeters"), 10.0},
    };
    for (const auto &c : cases) {
        // The same converter is asked again after the locale changes, so the unit has to be worked
        // out at the call and not kept from creation.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(converter->defaultInputUnit(), c.unit) << c.locale.name().toStdString();
        // Without named units, convert goes from the default input unit to the default output
        // unit: under the US locale 1 * 25.4 / 1 = 25.4.
        EXPECT_DOUBLE_EQ(converter->convert(1.0), c.oneUnitInMillimeters);
        EXPECT_DOUBLE_EQ(converter->convertReverse(c.oneUnitInMillimeters), 1.0);
    }
    // Every unit the system choice can give is in the table.
    for (const auto &c : cases)
        EXPECT_TRUE(converter->allUnits().contains(c.unit));
}

TEST_F(MeasurementUnitConverterTest, StoredChoiceIsReadAfresh)
{
    auto converter = MeasurementUnitConverter::create();
    ASSERT_NE(converter, nullptr);
    converter->setDefaultInputUnit(QStringLiteral("Inches"));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kUnitKey), QStringLiteral("Inches"));

    // A second converter can learn of the choice only through the user defaults.
    auto fresh = MeasurementUnitConverter::create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->defaultInputUnit(), QStringLiteral("Inches"));
    EXPECT_EQ(fresh->convertString(QStringLiteral("2")), QStringLiteral("50.80"));
    fresh->setPrecision(1);
    // The number at the start is read and the text after it ignored: 254 / 25.4 = 10, shown with
    // one decimal place.
    EXPECT_EQ(fresh->convertReverseString(QStringLiteral("254 mm")), QStringLiteral("10.0"));

    // A choice that is not a text cannot be used.
    platform::UserDefaults::standard().setObject(kUnitKey, 3);
    // Creation fails outright; it does not fall back to the locale's unit.
    EXPECT_EQ(MeasurementUnitConverter::create(), nullptr);
}

TEST_F(MeasurementUnitConverterTest, ConversionByFactors)
{
    const QString bundlePath = makeBundle(QStringLiteral("factors"), {{QStringLiteral("Base"), 1.0},
                                                                      {QStringLiteral("Inch"), 25.4},
                                                                      {QStringLiteral("Zero"), 0},
                                                                      {QStringLiteral("Word"), QStringLiteral("ten")}});
    const platform::Bundle bundle(bundlePath);
    auto converter = MeasurementUnitConverter::create(&bundle);
    ASSERT_NE(converter, nullptr);
    // The base unit is the one whose factor is 1, whatever its name.
    EXPECT_EQ(converter->baseUnit(), QStringLiteral("Base"));

    // 25.4 Inch to Base is 25.4 * 25.4 / 1 = 645.16, and the way back divides by 25.4. An unknown
    // unit, a target factor of zero, a factor that is a word and a value that is not a number give
    // a formatted zero, not an error.
    const struct
    {
        QString value;
        QString from;
        QString to;
        QString expected;
    } cases[] = {
        {QStringLiteral("25.4"), QStringLiteral("Inch"), QStringLiteral("Base"), QStringLiteral("645.16")},
        {QStringLiteral("645.16"), QStringLiteral("Base"), QStringLiteral("Inch"), QStringLiteral("25.40")},
        {QStringLiteral("1"), QStringLiteral("Missing"), QStringLiteral("Base"), QStringLiteral("0.00")},
        {QStringLiteral("1"), QStringLiteral("Base"), QStringLiteral("Zero"), QStringLiteral("0.00")},
        {QStringLiteral("1"), QStringLiteral("Word"), QStringLiteral("Base"), QStringLiteral("0.00")},
        {QStringLiteral("abc"), QStringLiteral("Inch"), QStringLiteral("Base"), QStringLiteral("0.00")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(converter->convertString(c.value, c.from, c.to), c.expected)
            << c.value.toStdString() << " " << c.from.toStdString();
}

TEST_F(MeasurementUnitConverterTest, TableWithoutBaseUnitGivesNoConverterUntilFixed)
{
    const QString broken = makeBundle(QStringLiteral("nobase"), {{QStringLiteral("Inch"), 25.4}});
    platform::Bundle::setMainBundlePath(broken);
    MeasurementUnitConverter::resetSharedConverter();
    EXPECT_EQ(MeasurementUnitConverter::sharedConverter(), nullptr);

    // There is no reset here: the failed attempt was not kept, so the next call tries again with
    // the restored bundle.
    platform::Bundle::setMainBundlePath(QString());
    EXPECT_NE(MeasurementUnitConverter::sharedConverter(), nullptr);
}
