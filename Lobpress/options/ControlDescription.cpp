/*
 * Reads one option control's description, a plist dictionary, and answers typed questions about
 * it. The constructor works out the control's kind and turns its choices into strings once; the
 * other queries go back to the dictionary each time through text(), flag() and integer(), which
 * share one rule for how stored values become text. A null string stands for a missing entry and
 * an empty one for an entry that is present but blank, and several queries depend on that
 * difference. The free functions after the class find and load the description files, localize
 * texts and convert dates.
 */
#include "Lobpress/options/ControlDescription.h"

#include "Lobpress/options/DecimalText.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/Values.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <cmath>

namespace {

const QString kChoiceValue = QStringLiteral("choice");
const QString kChoiceText = QStringLiteral("text");
const QString kSeparator = QStringLiteral("separator");
const QString kNow = QStringLiteral("now");

// Qt would write a boolean as "true" or "false"; the capitalized forms let a plist boolean equal a
// choice written as the text "True" or "False" in the case-sensitive comparisons below.
QString variantText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

struct KindName
{
    const char *name;
    ControlKind kind;
};

constexpr KindName kKinds[] = {
    {"CheckBox", ControlKind::CheckBox},
    {"TextField_number", ControlKind::TextFieldNumber},
    {"TextField_text", ControlKind::TextFieldText},
    {"SecureTextField_text", ControlKind::SecureTextFieldText},
    {"Slider", ControlKind::Slider},
    {"RadioButton", ControlKind::RadioButton},
    {"HRadioButton", ControlKind::HRadioButton},
    {"PopupButton", ControlKind::PopupButton},
    {"DatePicker", ControlKind::DatePicker},
};

} // namespace

ControlDescription::ControlDescription(QVariantMap dictionary) : m_dict(std::move(dictionary))
{
    const QString type = controlType();
    m_kind = kindOf(type);
    // This goes by prefix rather than by kind, so a type missing from kKinds, such as
    // "TextField_other", is Unknown and still counts as a text type.
    m_isTextType = type.startsWith(QLatin1String("TextField")) || type.startsWith(QLatin1String("SecureTextField"));
    const QVariantList list = choices();
    m_choices.reserve(list.size());
    for (const QVariant &item : list) {
        const QVariantMap choice = item.toMap();
        const QVariant value = choice.value(kChoiceValue);
        const QVariant text = choice.value(kChoiceText);
        // The value's presence is kept apart from its text, because an absent value and a blank
        // one both compare equal to an empty string. The separator key counts only when the entry
        // has no text: an entry with the text "A" and a separator key stays an ordinary choice.
        m_choices.append({value.isValid() ? variantText(value) : QString(),
                          text.isValid() ? variantText(text) : QString(), value.isValid(),
                          text.toString().isEmpty() && choice.contains(kSeparator)});
    }
}

QString ControlDescription::text(const QString &key) const
{
    const auto it = m_dict.constFind(key);
    if (it == m_dict.constEnd() || !it->isValid())
        return QString();
    QString result = variantText(*it);
    // A stored value whose text comes out null is turned into an empty, non-null string, so that
    // null keeps meaning "no such entry" for initialValue().
    return result.isNull() ? QString(QLatin1String("")) : result;
}

bool ControlDescription::hasText(const QString &key) const
{
    return !text(key).isEmpty();
}

// A missing entry is false and a number is true unless zero. Text is judged by its first character
// alone: "Yes", "true" and "10" are true, while "0", "01", "-1" and "on" are false.
bool ControlDescription::flag(const QString &key) const
{
    const QVariant value = m_dict.value(key);
    if (!value.isValid())
        return false;
    if (platform::isNumber(value))
        return value.toDouble() != 0.0;
    const QString s = value.toString();
    if (s.isEmpty())
        return false;
    const QChar c = s.at(0);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
           || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

int ControlDescription::integer(const QString &key, int fallback) const
{
    const QVariant value = m_dict.value(key);
    if (!value.isValid())
        return fallback;
    // The number stays in 64 bits until the range check at the end; narrowed earlier, 4294967297
    // would arrive there as 1 and pass. A refused number gives the fallback, as a missing entry
    // does.
    long long wide = 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        wide = decimaltext::integerOfDouble(value.toDouble());
    else if (platform::isNumber(value))
        wide = value.toLongLong();
    else
        wide = decimaltext::toInteger(value.toString());
    // A description is a file anyone may have written: a number beyond what the
    // controls can hold is refused, not wrapped round.
    return decimaltext::checkedInt(wide, QStringLiteral("%1 \"%2\"").arg(key, variantText(value))).value_or(fallback);
}

// Negative counts are allowed down to the same bound as positive ones. A count beyond either bound
// is not clamped to it but becomes 0.
int ControlDescription::blankLineCount() const
{
    const QString key = QStringLiteral("blank_line_count");
    const int count = integer(key, 0);
    if (count < -controldesc::kMaxBlankLineCount || count > controldesc::kMaxBlankLineCount) {
        decimaltext::refuseOutOfRange(QStringLiteral("%1 \"%2\"").arg(key, text(key)));
        return 0;
    }
    return count;
}

QVariantMap ControlDescription::dictionaryEntry(const QString &key) const
{
    return m_dict.value(key).toMap();
}

QStringList ControlDescription::textList(const QString &key) const
{
    QStringList result;
    for (const QVariant &item : m_dict.value(key).toList())
        result << variantText(item);
    return result;
}

// The match is exact and case-sensitive. Null gives None, while an empty string or a name not in
// the table gives Unknown.
ControlKind ControlDescription::kindOf(const QString &controlType)
{
    if (controlType.isNull())
        return ControlKind::None;
    for (const KindName &k : kKinds) {
        if (controlType == QLatin1String(k.name))
            return k.kind;
    }
    return ControlKind::Unknown;
}

// The test is for null, not for empty: a blank "defchoice" still wins over "default", so
// "defchoice" "" with "default" "5" gives "".
QString ControlDescription::initialValue() const
{
    const QString choice = text(QStringLiteral("defchoice"));
    return choice.isNull() ? text(QStringLiteral("default")) : choice;
}

QString ControlDescription::defaultValue() const
{
    const QString value = text(QStringLiteral("default"));
    return value.isEmpty() ? QString() : value;
}

QVariantList ControlDescription::choices() const
{
    return m_dict.value(QStringLiteral("choices")).toList();
}

// An index out of range gives null, and so does a choice that has no value of its own.
QString ControlDescription::choiceValue(int index) const
{
    return index >= 0 && index < m_choices.size() ? m_choices.at(index).value : QString();
}

QString ControlDescription::choiceText(int index) const
{
    return index >= 0 && index < m_choices.size() ? m_choices.at(index).text : QString();
}

bool ControlDescription::choiceIsSeparator(int index) const
{
    return index >= 0 && index < m_choices.size() && m_choices.at(index).separator;
}

// With duplicate values the first index wins. The hasValue test matters for an empty value: Qt
// treats null and empty strings as equal, so without it a separator or another entry lacking a
// value would be found.
int ControlDescription::indexOfChoice(const QString &value) const
{
    if (value.isNull())
        return -1;
    for (int i = 0; i < m_choices.size(); ++i) {
        const Choice &choice = m_choices.at(i);
        if (choice.hasValue && choice.value == value)
            return i;
    }
    return -1;
}

int ControlDescription::maxDigit() const
{
    const int digits = integer(QStringLiteral("max_digit"), 0);
    return digits > 0 ? digits : controldesc::kDefaultMaxDigit;
}

// Zero, a negative number and a missing entry all give no value, unlike maxDigit(), which puts a
// default in their place.
std::optional<int> ControlDescription::maxByte() const
{
    const int bytes = integer(QStringLiteral("max_byte"), 0);
    if (bytes > 0)
        return bytes;
    return std::nullopt;
}

unsigned ControlDescription::textUnit() const
{
    const QString type = text(QStringLiteral("text_type"));
    if (type == QLatin1String("EMAIL"))
        return kUnitEmail;
    if (type == QLatin1String("NUMOFPAGE"))
        return kUnitPageNumbers;
    if (type == QLatin1String("ASCII"))
        return kUnitAscii;
    return kUnitFreeText;
}

int ControlDescription::headWidth(const QString &localizedHead) const
{
    if (localizedHead.isEmpty())
        return 0;
    // A blank width is caught here and treated like a missing one instead of being parsed as a
    // number.
    if (!hasText(QStringLiteral("head_text_width")))
        return controldesc::kDefaultHeadWidth;
    return integer(QStringLiteral("head_text_width"), controldesc::kDefaultHeadWidth);
}

// A pane's own title goes first: for the pane "Layout" the key "text_Layout" is tried before the
// general "text".
QString ControlDescription::titleKey(const QString &paneName) const
{
    if (!paneName.isEmpty()) {
        const QString paneKey = QStringLiteral("text_%1").arg(paneName);
        if (has(paneKey))
            return text(paneKey);
    }
    return text(QStringLiteral("text"));
}

QString localizedControlText(const platform::Bundle *bundle, const QString &key)
{
    if (key.isEmpty())
        return key;
    if (!bundle)
        return key;
    return bundle->localizedString(key, QString(), QLatin1String(controldesc::kStringsTable));
}

// Accepts a date, a number of seconds since 1970, or text that is either such a number or "now"
// with an optional offset in seconds. With "now-86400" the rest is "-86400", which gives the
// moment one day before \a now; "now" alone, or followed by something that is no number, gives \a
// now itself.
QDateTime descriptionDate(const QVariant &value, const QDateTime &now)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (platform::isNumber(value) && value.typeId() != QMetaType::Bool)
        return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(value.toDouble() * 1000.0)), Qt::UTC);
    const QString text = value.toString();
    if (text.startsWith(kNow)) {
        const QString rest = text.mid(kNow.size());
        bool ok = false;
        const double seconds = rest.toDouble(&ok);
        // Qt also parses "inf" and "nan" as doubles, and rounding those to an integer has no
        // defined result.
        if (ok && std::isfinite(seconds))
            return now.addMSecs(qint64(std::llround(seconds * 1000.0)));
        return now;
    }
    const double seconds = decimaltext::toDouble(text);
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QString descriptionDateText(const QDateTime &date)
{
    // Whole seconds only: a date read from 1.5 is written back as "1".
    return QString::number(date.toSecsSinceEpoch());
}

QString controlDescriptionPathForPane(const QString &paneBundlePath)
{
    static const QString kPlugIns = QStringLiteral("Contents/PlugIns");
    QString appRoot;
    // The first match is taken, so a bundle nested inside another plug-in still leads to the
    // outermost application. For "/X.app/Contents/PlugIns/P.bundle" the root is "/X.app/", with
    // the slash that the paths below rely on.
    const qsizetype at = paneBundlePath.indexOf(kPlugIns);
    if (at >= 0)
        appRoot = paneBundlePath.left(at);
    else
        appRoot = paneBundlePath.endsWith(QLatin1Char('/')) ? paneBundlePath : paneBundlePath + QLatin1Char('/');
    const auto info = platform::plist::readDictionaryCached(appRoot + QStringLiteral("Contents/Info.plist"));
    if (!info)
        return QString();
    const QString baseName = info->value(QStringLiteral("OVPOD")).toString();
    // A base name, not a path: the file must sit in the application's own Resources.
    if (baseName.isEmpty() || baseName.contains(QLatin1Char('/')) || baseName == QLatin1String("..")
        || baseName == QLatin1String("."))
        return QString();
    const QString path = appRoot + QStringLiteral("Contents/Resources/") + baseName + QStringLiteral(".plist");
    return QFileInfo(path).isFile() ? path : QString();
}

QVariantMap readControlDescriptions(const platform::Bundle *paneBundle)
{
    if (!paneBundle)
        return {};
    // Every control with child controls asks again, so each file is parsed once per content.
    const QString hostPath = controlDescriptionPathForPane(paneBundle->bundlePath());
    // The application's file replaces the pane's own "UI.plist" entirely; the two are not merged.
    // The pane's file is used when the application names none or its file cannot be read.
    if (!hostPath.isEmpty()) {
        if (auto dict = platform::plist::readDictionaryCached(hostPath))
            return *dict;
    }
    const QString own = paneBundle->pathForResource(QStringLiteral("UI"), QStringLiteral("plist"));
    if (own.isEmpty())
        return {};
    return platform::plist::readDictionaryCached(own).value_or(QVariantMap());
}

// Only the default choice and the number of choices are looked at, not the choices' values. An
// unknown key yields an empty description and so "unknown".
QString getMainKeywordType(const QVariantMap &descriptions, const QString &key)
{
    const ControlDescription d(descriptions.value(key).toMap());
    const QString choice = d.text(QStringLiteral("defchoice"));
    if ((choice == QLatin1String("True") || choice == QLatin1String("False")) && d.choiceCount() == 2)
        return QStringLiteral("checkbox");
    return QStringLiteral("unknown");
}
