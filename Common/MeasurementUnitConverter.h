#pragma once
// The user's measurement unit and conversions between units by the factor table
// "MeasurementUnitConverter.plist" in the application bundle (unit name -> the
// size of one unit in base units; the base unit has the factor 1.0).

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace platform {
class Bundle;
}

class MeasurementUnitConverter
{
public:
    /// The user-defaults key of the unit choice (a unit name or "system").
    static constexpr const char *kMeasurementUnitKey = "MeasurementUnit";
    /// The choice that follows the computer's own settings.
    static constexpr const char *kSystemUnit = "system";
    /// The unit converted into until told otherwise.
    static constexpr const char *kDefaultOutputUnit = "Milimeters";
    /// Decimals of converted texts until told otherwise.
    static constexpr int kDefaultPrecision = 2;

    /// The shared converter of the main bundle; nullptr when its table cannot be
    /// read or has no base unit (the next call tries again).
    static MeasurementUnitConverter *sharedConverter();
    /// Drops the shared converter (tests that switch bundles or tables).
    static void resetSharedConverter();
    /// Registers "system" as the default of "MeasurementUnit".
    static void initialize();

    /// A converter with the table of \a bundle (the main bundle when null);
    /// nullptr when readPreference() fails.
    static std::unique_ptr<MeasurementUnitConverter> create(const platform::Bundle *bundle = nullptr);

    /// Loads the table, finds the base unit, takes the stored choice and resets the
    /// output unit and precision. false when the table is missing, has no unit of
    /// factor 1.0, or the stored choice is not a text.
    bool readPreference();

    QString baseUnit() const { return m_baseUnit; }
    QString defaultOutputUnit() const { return m_defaultOutputUnit; }
    void setDefaultOutputUnit(const QString &unit) { m_defaultOutputUnit = unit; }
    int precision() const { return m_precision; }
    void setPrecision(int precision) { m_precision = precision; }
    QVariantMap convertTable() const { return m_convertTable; }

    /// The stored choice; "system" resolves to the unit of the locale's measurement
    /// system ("Inches" for the US system, "Centimeters" otherwise), so there is
    /// always one.
    QString defaultInputUnit() const;
    /// Keeps the unit and stores it under "MeasurementUnit".
    void setDefaultInputUnit(const QString &unit);
    /// The unit the locale's measurement system stands for.
    static QString systemUnit();

    /// The table's unit names in ascending order.
    QStringList allUnits() const;
    /// The localized text of the unit name followed by "_short".
    QString localizedUnitName(const QString &unit) const;

    /// value x factor(from) / factor(to); 0 when a unit is unknown, has no numeric
    /// factor, or has the factor 0.
    double convert(double value, const QString &from, const QString &to) const;
    double convert(double value) const;        ///< input unit -> output unit
    double convertReverse(double value) const; ///< output unit -> input unit

    /// The text's numeric value converted and written with precision() decimals.
    QString convertString(const QString &value, const QString &from, const QString &to) const;
    QString convertString(const QString &value) const;
    QString convertReverseString(const QString &value) const;

private:
    explicit MeasurementUnitConverter(const platform::Bundle *bundle);
    double factor(const QString &unit, bool *ok) const;
    const platform::Bundle &bundle() const;

    const platform::Bundle *m_bundle; // null: whichever bundle is the main one
    QVariantMap m_convertTable;
    QString m_baseUnit;
    QString m_defaultInputUnit;
    QString m_defaultOutputUnit = QString::fromLatin1(kDefaultOutputUnit);
    int m_precision = kDefaultPrecision;
};
