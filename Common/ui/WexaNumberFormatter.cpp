#include "Common/ui/WexaNumberFormatter.h"

#include "Common/BundleSupport.h"
#include "Common/ui/PlaceholderText.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace {

const QString kInvalidNumberKey = QStringLiteral("Invalid number");
const QString kMaximumExceededKey = QStringLiteral("Maximum exceeded");
const QString kBelowMinimumKey = QStringLiteral("Fell short of minimum");
const QString kFailureFormat = QStringLiteral("%@ (%@)");
const QString kDecimalCharacters = QStringLiteral(".0123456789");
const QString kSignedDecimalCharacters = QStringLiteral("-.0123456789");

// Digits of every script read as their ASCII twins, so that a number typed in
// another script reads like its Latin form.
QString withAsciiDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const uint c : text.toUcs4()) {
        const int digit = QChar::digitValue(char32_t(c));
        if (QChar::category(char32_t(c)) == QChar::Number_DecimalDigit && digit >= 0)
            out += QLatin1Char(char('0' + digit));
        else
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    }
    return out;
}

bool onlySignsAndPoints(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

struct FractionDigits
{
    int minimum = 0;
    int maximum = 0;
};

// The fraction digits a pattern such as "###0.0" or "0.00##" asks for.
FractionDigits fractionDigitsOf(const QString &pattern)
{
    FractionDigits digits;
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    if (point < 0)
        return digits;
    for (qsizetype i = point + 1; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('0'))
            ++digits.minimum, ++digits.maximum;
        else if (pattern.at(i) == QLatin1Char('#'))
            ++digits.maximum;
    }
    return digits;
}

} // namespace

WexaNumberFormatter::WexaNumberFormatter(QObject *parent) : LineEditFormatter(parent) {}

WexaNumberFormatter *WexaNumberFormatter::attachIntFormatter(QLineEdit *field, qint32 minimum, qint32 maximum)
{
    if (!field)
        return nullptr;
    auto *formatter = new WexaNumberFormatter;
    formatter->setFormat(QString::fromLatin1(kIntegerPattern));
    formatter->setMinimum(minimum);
    formatter->setMaximum(maximum);
    formatter->setAllowsFloats(false);
    formatter->attachTo(field);
    return formatter;
}

WexaNumberFormatter *WexaNumberFormatter::attachFloatFormatter(QLineEdit *field, const QString &format, float minimum,
                                                               float maximum)
{
    if (!field)
        return nullptr;
    auto *formatter = new WexaNumberFormatter;
    formatter->setFormat(format);
    formatter->setMinimum(minimum);
    formatter->setMaximum(maximum);
    formatter->setAllowsFloats(true);
    formatter->attachTo(field);
    return formatter;
}

WexaNumberFormatter *WexaNumberFormatter::attachFloatFormatter(QLineEdit *field, float minimum, float maximum)
{
    return attachFloatFormatter(field, QString::fromLatin1(kDefaultFloatPattern), minimum, maximum);
}

bool WexaNumberFormatter::isAllowedCharacter(char32_t codePoint) const
{
    if (!m_allowsFloats)
        return QChar::category(codePoint) == QChar::Number_DecimalDigit;
    const QString &allowed = (m_minimum < 0 || m_maximum < 0) ? kSignedDecimalCharacters : kDecimalCharacters;
    return codePoint < 0x80 && allowed.contains(QChar(char16_t(codePoint)));
}

bool WexaNumberFormatter::isAcceptableText(const QString &text) const
{
    for (const uint c : text.toUcs4()) {
        if (!isAllowedCharacter(char32_t(c)))
            return false;
    }
    return true;
}

WexaNumberFormatter::Parse WexaNumberFormatter::getObjectValue(const QString &text) const
{
    if (text.isEmpty())
        return {};
    if (onlySignsAndPoints(text))
        return {std::nullopt, BSLocalizedString(kInvalidNumberKey)};
    const QString ascii = withAsciiDigits(text);
    // An integer field holds digits only, so its text always reads as a number,
    // however long: a huge one is out of range rather than no number.
    bool ok = false;
    const double number = QLocale::c().toDouble(ascii, &ok);
    if (!ok || (!m_allowsFloats && number != std::trunc(number)))
        return {std::nullopt, BSLocalizedString(kInvalidNumberKey)};
    if (number > m_maximum)
        return {std::nullopt, BSLocalizedString(kMaximumExceededKey)};
    if (number < m_minimum)
        return {std::nullopt, BSLocalizedString(kBelowMinimumKey)};
    return {number, QString()};
}

std::optional<double> WexaNumberFormatter::number() const
{
    return field() ? getObjectValue(field()->text()).number : std::nullopt;
}

QString WexaNumberFormatter::stringForNumber(double number) const
{
    const FractionDigits digits = fractionDigitsOf(m_format);
    // Halves go to the even neighbour, as the platform's number formatter rounds.
    const double scale = std::pow(10.0, digits.maximum);
    QString text = QString::number(std::nearbyint(number * scale) / scale, 'f', digits.maximum);
    if (digits.maximum > digits.minimum) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        qsizetype keep = text.size();
        while (keep > point + 1 + digits.minimum && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            --keep; // no fraction left: no point either
        text.truncate(keep);
    }
    return text;
}

void WexaNumberFormatter::setNumber(double value)
{
    setValue(stringForNumber(value));
}

std::optional<EditingRefusal> WexaNumberFormatter::refusalAtEndOfEditing() const
{
    const QLineEdit *edit = field();
    if (!edit)
        return std::nullopt;
    const Parse parse = getObjectValue(edit->text());
    if (!parse.error.isEmpty())
        return EditingRefusal{fillPlaceholders(kFailureFormat, {edit->toolTip(), parse.error}), false};
    // Nothing to read: only an enabled field insists on a value.
    if (!parse.number && edit->isEnabled())
        return EditingRefusal{edit->toolTip(), true};
    return std::nullopt;
}
