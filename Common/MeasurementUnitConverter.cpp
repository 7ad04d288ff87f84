/*
 * Converts lengths between units with a table of factors read from a bundle, and keeps the
 * preferred input unit in the user defaults. create registers the default preference and then has
 * readPreference load table and preference; when that fails there is no converter, so callers must
 * expect null. The short convert forms go from the input unit to the output unit, the reverse
 * forms go back, and the string forms add parsing and rounding around the same arithmetic.
 */
#include "Common/MeasurementUnitConverter.h"

#include "Common/TextUtilities.h"
#include "platform/Values.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QLocale>
#include <QRegularExpression>
#include <mutex>

namespace {

const QString kTableName = QStringLiteral("MeasurementUnitConverter");
const QString kShortNameSuffix = QStringLiteral("_short");
// The units the computer's measurement system stands for.
const QString kMetricUnit = QStringLiteral("Centimeters");
const QString kImperialUnit = QStringLiteral("Inches");
constexpr double kBaseFactor = 1.0;

std::mutex sharedMutex;
std::unique_ptr<MeasurementUnitConverter> sharedInstance;

// The numeric value at the start of the text, as the platform's text classes read
// it: leading blanks skipped, 0 when no number starts the text.
double leadingDouble(const QString &text)
{
    // Trailing text is ignored: "12.5cm" gives 12.5 and ".5" gives 0.5. The point is the decimal
    // sign in every locale, so "1,5" gives 1.
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const auto match = number.match(text);
    if (!match.hasMatch())
        return 0.0;
    return QLocale::c().toDouble(match.captured(1));
}

} // namespace

void MeasurementUnitConverter::initialize()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        platform::UserDefaults::standard().registerDefaults(
            {{QString::fromLatin1(kMeasurementUnitKey), QString::fromLatin1(kSystemUnit)}});
    });
}

MeasurementUnitConverter *MeasurementUnitConverter::sharedConverter()
{
    std::lock_guard lock(sharedMutex);
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!sharedInstance)
        sharedInstance = create();
    return sharedInstance.get();
}

// Destroys the converter, so pointers obtained earlier from sharedConverter must not be used
// afterwards. The mutex guards only making and dropping it, not its use.
void MeasurementUnitConverter::resetSharedConverter()
{
    std::lock_guard lock(sharedMutex);
    sharedInstance.reset();
}

std::unique_ptr<MeasurementUnitConverter> MeasurementUnitConverter::create(const platform::Bundle *bundle)
{
    // Must come before readPreference, which gives up when no text is found for the preferred
    // unit.
    initialize();
    std::unique_ptr<MeasurementUnitConverter> converter(new MeasurementUnitConverter(bundle));
    if (!converter->readPreference())
        return nullptr;
    return converter;
}

MeasurementUnitConverter::MeasurementUnitConverter(const platform::Bundle *bundle) : m_bundle(bundle) {}

const platform::Bundle &MeasurementUnitConverter::bundle() const
{
    return m_bundle ? *m_bundle : platform::Bundle::main();
}

bool MeasurementUnitConverter::readPreference()
{
    const auto table = dictionaryFromBundle(&bundle(), kTableName);
    if (!table)
        return false;

    // When several units have the factor 1.0, the last one is the base unit.
    QString baseUnit;
    for (auto it = table->cbegin(); it != table->cend(); ++it) {
        // The factor must be exactly 1.0; a table without such a unit is refused as a whole.
        if (platform::isNumber(it.value()) && it.value().toDouble() == kBaseFactor)
            baseUnit = it.key();
    }
    if (baseUnit.isEmpty())
        return false;

    const QVariant stored = platform::UserDefaults::standard().objectForKey(QString::fromLatin1(kMeasurementUnitKey));
    if (stored.typeId() != QMetaType::QString)
        return false;

    // Members are set only after every check has passed.
    m_convertTable = *table;
    m_baseUnit = baseUnit;
    m_defaultInputUnit = stored.toString();
    m_defaultOutputUnit = QString::fromLatin1(kDefaultOutputUnit);
    m_precision = kDefaultPrecision;
    return true;
}

QString MeasurementUnitConverter::systemUnit()
{
    // Only the US system measures lengths in inches. Qt calls the British locales
    // "imperial", but their lengths (and the C library's LC_MEASUREMENT) are metric.
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? kImperialUnit : kMetricUnit;
}

// The system marker is stored as such and resolved on each call, so the answer follows a change of
// the default locale.
QString MeasurementUnitConverter::defaultInputUnit() const
{
    if (m_defaultInputUnit == QLatin1String(kSystemUnit))
        return systemUnit();
    return m_defaultInputUnit;
}

// The unit is saved without a look at the table; with an unknown one, conversions that use it give
// 0. Passing kSystemUnit returns to following the system.
void MeasurementUnitConverter::setDefaultInputUnit(const QString &unit)
{
    m_defaultInputUnit = unit;
    platform::UserDefaults::standard().setObject(QString::fromLatin1(kMeasurementUnitKey), unit);
}

QStringList MeasurementUnitConverter::allUnits() const
{
    QStringList units = m_convertTable.keys();
    units.sort(Qt::CaseSensitive);
    return units;
}

QString MeasurementUnitConverter::localizedUnitName(const QString &unit) const
{
    return bundle().localizedString(unit + kShortNameSuffix);
}

// `ok` is written on every call and must not be null.
double MeasurementUnitConverter::factor(const QString &unit, bool *ok) const
{
    const QVariant value = m_convertTable.value(unit);
    *ok = platform::isNumber(value);
    return *ok ? value.toDouble() : 0.0;
}

double MeasurementUnitConverter::convert(double value, const QString &from, const QString &to) const
{
    bool fromOk = false;
    bool toOk = false;
    const double f = factor(from, &fromOk);
    const double t = factor(to, &toOk);
    // Guards the division; the 0 returned here looks the same as a converted zero.
    if (!fromOk || !toOk || f == 0.0 || t == 0.0)
        return 0.0;
    // Goes through the base unit: with factors 72 and 36, a value of 2 becomes 2 * 72 / 36 = 4.
    return value * f / t;
}

double MeasurementUnitConverter::convert(double value) const
{
    return convert(value, defaultInputUnit(), m_defaultOutputUnit);
}

double MeasurementUnitConverter::convertReverse(double value) const
{
    return convert(value, m_defaultOutputUnit, defaultInputUnit());
}

QString MeasurementUnitConverter::convertString(const QString &value, const QString &from, const QString &to) const
{
    const double converted = convert(leadingDouble(value), from, to);
    // Writes a decimal point whatever the locale, as leadingDouble expects, so results can be fed
    // back in. Text without a leading number comes out as a formatted zero.
    return QString::asprintf("%.*f", m_precision, converted);
}

QString MeasurementUnitConverter::convertString(const QString &value) const
{
    return convertString(value, defaultInputUnit(), m_defaultOutputUnit);
}

// Starts from text that may already be rounded, so converting there and back need not restore the
// original digits.
QString MeasurementUnitConverter::convertReverseString(const QString &value) const
{
    return convertString(value, m_defaultOutputUnit, defaultInputUnit());
}
