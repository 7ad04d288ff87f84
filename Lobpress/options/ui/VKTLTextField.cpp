#include "Lobpress/options/ui/VKTLTextField.h"

#include "Common/BundleSupport.h"
#include "Common/ui/EditingEndCheck.h"
#include "Common/ui/PlaceholderText.h"
#include "Lobpress/options/DecimalText.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

struct UnitInfo
{
    const char *format;  ///< display format
    const char *cFormat; ///< printf-style format for the digit limit and the alert
    int decimals;        ///< 0: integer keystroke pattern
};

// Indexed by unit code; units past the table behave as free text.
constexpr UnitInfo kUnits[] = {
    {"%.0f", "%.0f", 0},  {"%.02f", "%.2f", 2},  {"%.0f", "%.0f", 0}, {"%.01f", "%.01f", 1},
    {"%.02f", "%.2f", 2}, {"%.03f", "%.03f", 3}, {"%.0f", "%.0f", 0}, {"%.0f", "%.0f", 0},
    {"%.0f", "%.0f", 0},  {"%.0f", "%.0f", 0},   {"%.0f", "%.0f", 0},
};
constexpr unsigned kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);
constexpr unsigned kLastReformattingUnit = VKTLTextField::UnitPlainInteger;

// The defaults of a field placed by a pane file.
constexpr unsigned kNibUnit = VKTLTextField::UnitNibInteger;
constexpr unsigned kNibDigits = 4;

const UnitInfo &unitInfo(unsigned unit)
{
    return kUnits[unit < kUnitCount ? unit : VKTLTextField::UnitFreeText];
}

QString printNumber(const char *format, double value)
{
    // Our own fixed formats with one double: printf is safe here.
    return QString::asprintf(format, value);
}

const QRegularExpression &integerPattern()
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]*$"));
    return re;
}

const QRegularExpression &decimalPattern()
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]*[.]?[0-9]*$"));
    return re;
}

const QRegularExpression &emailPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-zA-Z][0-9a-zA-Z_+-.]+@[0-9a-zA-Z][0-9a-zA-Z_.-]+.[0-9a-zA-Z]+$"));
    return re;
}

const QRegularExpression &generalPattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Z0-9a-z._%+-]*$"));
    return re;
}

// Page numbers as a print dialog takes them: pages and ascending ranges, in a
// comma list ("1,3-5,8"); no blanks, no empty items, no page 0.
bool isPageNumberList(const QString &text)
{
    static const QRegularExpression item(QStringLiteral("^([1-9][0-9]*)(?:-([1-9][0-9]*))?$"));
    for (const QString &piece : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(piece);
        if (!m.hasMatch())
            return false;
        if (m.hasCaptured(2) && decimaltext::toDouble(m.captured(2)) < decimaltext::toDouble(m.captured(1)))
            return false;
    }
    return true;
}

} // namespace

VKTLTextField::VKTLTextField(QWidget *parent) : QLineEdit(parent)
{
    // A pass-through formatter, so that keystrokes meet the field's own rule
    // (FieldTextRule) until a limit formatter takes its place.
    class OwnRule : public LineEditFormatter
    {
    public:
        bool isAcceptableText(const QString &) const override { return true; }
    };
    (new OwnRule)->attachTo(this);
}

VKTLTextField::~VKTLTextField()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKTLTextField::awakeFromNib()
{
    m_isNum = true;
    m_unit = kNibUnit;
    m_maxDigit = kNibDigits;
    m_minValue = -std::numeric_limits<double>::max();
    m_maxValue = std::numeric_limits<double>::max();
    setObservesValidate(true);
}

void VKTLTextField::setObservesValidate(bool observes)
{
    if (observes == m_observesValidate)
        return;
    m_observesValidate = observes;
    auto &center = platform::NotificationCenter::defaultCenter();
    const QString name = QString::fromLatin1(kValidateNotification);
    if (observes)
        center.addObserver(this, name, nullptr, [this](const platform::Notification &) { validate(); });
    else
        center.removeObserver(this, name);
}

void VKTLTextField::setKeyword(const QString &keyword)
{
    m_keyword = keyword;
}

void VKTLTextField::setNum(bool numeric)
{
    m_isNum = numeric;
}

void VKTLTextField::setUnit(unsigned unit)
{
    m_unit = unit;
    if (unit <= kLastReformattingUnit)
        setText(formattedValue(doubleValue()));
}

void VKTLTextField::setMax(double maximum)
{
    m_maxValue = maximum;
    m_maxDigit = unsigned(printNumber(unitInfo(m_unit).cFormat, maximum).size());
}

QString VKTLTextField::unitFormat() const
{
    return QString::fromLatin1(unitInfo(m_unit).format);
}

QString VKTLTextField::unitCFormat() const
{
    return QString::fromLatin1(unitInfo(m_unit).cFormat);
}

QString VKTLTextField::formattedValue(double value) const
{
    return printNumber(unitInfo(m_unit).format, value);
}

int VKTLTextField::allowedDecimals() const
{
    return unitInfo(m_unit).decimals;
}

double VKTLTextField::doubleValue() const
{
    return decimaltext::toDouble(text());
}

double VKTLTextField::doubleValueInRange() const
{
    const double value = doubleValue();
    if (value < m_minValue)
        return m_minValue;
    if (value > m_maxValue)
        return m_maxValue;
    return value;
}

int VKTLTextField::intValueInRange() const
{
    // The widest ranges (fields from pane files) go far past an int.
    const double value = doubleValueInRange();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

void VKTLTextField::validateTextField()
{
    setText(formattedValue(doubleValueInRange()));
    // Back to the normal text colour, whatever marked the text before.
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QApplication::palette(this).color(QPalette::Text));
    setPalette(colours);
}

void VKTLTextField::setIntValue(int value)
{
    setText(QString::number(value));
    validateTextField();
}

void VKTLTextField::setDoubleValue(double value)
{
    setText(printNumber("%lf", value));
    validateTextField();
}

void VKTLTextField::takeIntValueFrom(int value)
{
    setText(QString::number(value));
    setFocus(Qt::OtherFocusReason);
    textDidEndEditing(false);
}

bool VKTLTextField::isNumFormat(const QString &text) const
{
    if (text.isEmpty())
        return true;
    const int decimals = allowedDecimals();
    if (!(decimals > 0 ? decimalPattern() : integerPattern()).match(text).hasMatch())
        return false;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (m_minValue >= 0 && negative)
        return false;
    if (text.size() > qsizetype(m_maxDigit) + (negative ? 1 : 0))
        return false;
    if (decimals > 0) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point >= 0 && text.size() - point - 1 > decimals)
            return false;
    }
    return true;
}

bool VKTLTextField::isTextFormat(const QString &text) const
{
    if (text.isEmpty())
        return true;
    bool matches = false;
    switch (m_unit) {
    case UnitEmail: matches = emailPattern().match(text).hasMatch(); break;
    case UnitPageNumbers: matches = isPageNumberList(text); break;
    default: matches = generalPattern().match(text).hasMatch(); break;
    }
    return matches && text.size() <= qsizetype(m_maxDigit);
}

bool VKTLTextField::shouldChangeText(const QString &text) const
{
    if (!m_isNum)
        return true;
    return isNumFormat(text) && decimaltext::toDouble(text) <= m_maxValue;
}

void VKTLTextField::textDidEndEditing(bool fromEditor)
{
    // The platform's own end-of-editing work has no twin here; an end from the
    // editor only tells whether the window may have been closed meanwhile.
    if (!m_isNum) {
        if (text() == m_sValue)
            return;
        m_sValue = text();
    } else {
        const double value = doubleValue();
        // A window closed by the click that ended the editing shows no alert.
        const bool windowGone = fromEditor && !window()->isVisible();
        if ((value < m_minValue || value > m_maxValue) && !windowGone)
            errorMsg();
        validateTextField();
    }
    // A field without keyword has no notification name (an empty name would
    // reach the observers of every notification).
    if (!m_keyword.isEmpty())
        platform::NotificationCenter::defaultCenter().post(m_keyword, nullptr);
    emit editingEnded();
}

void VKTLTextField::validate()
{
    if (!isEnabled() || !m_isNum)
        return;
    const double value = doubleValue();
    if (value < m_minValue || value > m_maxValue) {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kValidateCancelNotification), nullptr);
        errorMsg();
    }
    validateTextField();
}

void VKTLTextField::errorMsg()
{
    const char *format = unitInfo(m_unit).cFormat;
    const QString message = fillPlaceholders(BSLocalizedString(kRangeMessageKey),
                                             {printNumber(format, m_minValue), printNumber(format, m_maxValue)});
    EditingEndCheck::showSheet(this, message, false);
}

void VKTLTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // A popup or another window taking the focus does not end the editing, and
    // neither does an alert of any field.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || EditingEndCheck::isAlertShowing())
        return;
    // After the focus change (and after the click that made it, which may close
    // the window): the range alert runs a modal loop.
    EditingEndCheck::afterFocusChange(this, reason, [this] { textDidEndEditing(true); });
}

void VKTLTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        textDidEndEditing(true);
    QLineEdit::keyPressEvent(event);
}
