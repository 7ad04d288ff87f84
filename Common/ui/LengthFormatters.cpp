/*
 * Limits what can be typed into a line edit by length, by character and optionally by encoding,
 * and converts between the shown text and an escaped value. LimitFormatter does the work:
 * isAcceptableText judges a text against the maximum, refusalAtEndOfEditing against the minimum,
 * and objectValue and stringForObjectValue pass through the escape converter if there is one. The
 * subclasses choose the measure and switch on the character set or the converter in their
 * constructors, and their static setters create a formatter and install it on a field. The attach
 * functions at the end combine such a setter with the tool tip and placeholder text. For the
 * escape classes they also fill the converter, which starts without pairs.
 */
#include "Common/ui/LengthFormatters.h"

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/StringEscapeConverter.h"
#include "Common/TextUtilities.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/PlaceholderText.h"

#include <QLineEdit>

namespace {

// The placeholders are filled in order: first the minimum, then the field's title.
const QString kMinimumMessageKey = QStringLiteral("Please specify at least %d characters for %@.");
const QString kTitleKey = QStringLiteral("title");
const QString kNoTitle = QStringLiteral("--");

constexpr char16_t kYenSign = 0x00A5;
// Its Unicode category is line separator, neither control nor format, so isControlOrFormat lets it
// through while it stops a line feed.
constexpr char16_t kLineSeparator = 0x2028;

// Takes a whole code point. Tab and line feed are control characters; the zero width joiner is a
// format character, so emoji sequences joined with it are refused too unless control characters
// are enabled.
bool isControlOrFormat(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

// ----- LimitFormatter ------------------------------------------------------------

LimitFormatter::LimitFormatter(Measure measure, quint32 minimum, quint32 maximum, QObject *parent)
    : LineEditFormatter(parent), m_measure(measure), m_minimum(minimum), m_maximum(maximum)
{}

// Defined here because the header only forward-declares StringEscapeConverter, and the unique_ptr
// member needs the complete type to delete it.
LimitFormatter::~LimitFormatter() = default;

qsizetype LimitFormatter::lengthOf(const QString &text) const
{
    // Counts UTF-16 units, so a character outside the Basic Multilingual Plane takes two of the
    // limit.
    if (m_measure != Measure::Bytes)
        return text.size();
    if (!m_byteEncoding)
        return lengthByBytes(text);
    const auto bytes = platform::encode(text, *m_byteEncoding);
    // Falls back to the lossy form so that a text the encoding cannot hold still has a length.
    // isAcceptableText turns such a text down before measuring it, but refusalAtEndOfEditing
    // measures whatever the field contains.
    return bytes ? bytes->size() : platform::encodeLossy(text, *m_byteEncoding).size();
}

void LimitFormatter::setByteEncoding(platform::TextEncoding encoding)
{
    // The encoding belongs to the byte measure: lengthOf does not look at it when counting code
    // units. The call only stores it and does not check text already in the field.
    Q_ASSERT(m_measure == Measure::Bytes);
    m_byteEncoding = encoding;
}

const FormatterCharacterSet *LimitFormatter::characterSet() const
{
    // Points into this formatter's own copy, so the pointer must not outlive the formatter.
    return m_characterSet ? &*m_characterSet : nullptr;
}

void LimitFormatter::setCharacterSet(const FormatterCharacterSet &characterSet)
{
    m_characterSet = characterSet;
}

void LimitFormatter::enableEscape()
{
    // Replaces any earlier converter along with its pairs, so it has to run before replace() or
    // attachEscapeRule adds some.
    m_escapeConverter = StringEscapeConverter::emptyConverter();
}

bool LimitFormatter::containNotAllowedCharactor(const QString &text) const
{
    // Goes by code points instead of QChars, so that a surrogate pair is looked up in the set as
    // one character.
    for (const uint c : text.toUcs4()) {
        if (!m_controlCharactersEnabled && isControlOrFormat(char32_t(c)))
            return true;
        // Enabling control characters lifts only the test above; with a set present, a control
        // character must also be in the set.
        if (m_characterSet && !m_characterSet->contains(char32_t(c)))
            return true;
    }
    // A lone surrogate is no character anyone typed; toUcs4() keeps it as itself,
    // which the category test above already refuses (Cs is not allowed either).
    return false;
}

bool LimitFormatter::isAcceptableText(const QString &text) const
{
    // Tested apart from the length, since lengthOf would count a character the encoding cannot
    // hold by its replacement and could let it pass.
    if (m_byteEncoding && !platform::canEncode(text, *m_byteEncoding))
        return false;
    // The maximum itself is still allowed. The minimum is left out here on purpose of typing: a
    // text has to pass through shorter lengths before it reaches it.
    return !containNotAllowedCharactor(text) && lengthOf(text) <= qsizetype(m_maximum);
}

std::optional<EditingRefusal> LimitFormatter::refusalAtEndOfEditing() const
{
    const QLineEdit *edit = field();
    // A minimum of 0 switches this check off, as it is for formatters made by the setters that
    // take only a maximum.
    if (m_minimum == 0 || !edit)
        return std::nullopt;
    const QString text = edit->text();
    // An empty field may be left, so a minimum does not make the field mandatory. With a minimum
    // of 4, "abc" is refused while "" and "abcd" pass.
    if (text.isEmpty() || lengthOf(text) >= qsizetype(m_minimum))
        return std::nullopt;
    // The byte family asks for "characters" too: the message is shared.
    return EditingRefusal{
        fillPlaceholders(BSLocalizedString(kMinimumMessageKey), {QString::number(m_minimum), fieldTitle(edit)}), false};
}

QString LimitFormatter::objectValue(const QString &typed) const
{
    // The limits were applied to the plain text, so the escaped value returned here can be longer
    // than the maximum.
    return m_escapeConverter ? m_escapeConverter->escape(typed) : typed;
}

QString LimitFormatter::stringForObjectValue(const QString &value) const
{
    return m_escapeConverter ? m_escapeConverter->unEscape(value) : value;
}

QString LimitFormatter::fieldTitle(const QLineEdit *field)
{
    const QVariant title = representedObjectForKey(field, kTitleKey);
    // Tests for a null string, not an empty one: a title that is set but empty is used as it
    // stands.
    return title.isValid() && !title.toString().isNull() ? title.toString() : kNoTitle;
}

// ----- byte family ---------------------------------------------------------------

MaxBytesFormatter::MaxBytesFormatter(quint32 minBytes, quint32 maxBytes, QObject *parent)
    : LimitFormatter(Measure::Bytes, minBytes, maxBytes, parent)
{}

MaxBytesFormatter *MaxBytesFormatter::setLengthFormatter(QLineEdit *field, quint32 minBytes, quint32 maxBytes)
{
    // Nothing is created for a null field. The subclasses do not declare setLengthFormatter
    // themselves, so calling it through one of them still makes a plain MaxBytesFormatter.
    return field ? install(field, new MaxBytesFormatter(minBytes, maxBytes)) : nullptr;
}

MaxBytesFormatter *MaxBytesFormatter::setMaxBytesFormatter(QLineEdit *field, quint32 maxBytes)
{
    return setLengthFormatter(field, 0, maxBytes);
}

MaxBytesFormatterWithCharacterSet::MaxBytesFormatterWithCharacterSet(quint32 minBytes, quint32 maxBytes,
                                                                     const FormatterCharacterSet &characterSet,
                                                                     QObject *parent)
    : MaxBytesFormatter(minBytes, maxBytes, parent)
{
    // Stored by value in the base class, so the caller's set need not live on after construction.
    setCharacterSet(characterSet);
}

MaxBytesFormatterWithCharacterSet *
MaxBytesFormatterWithCharacterSet::setMaxBytesFormatter(QLineEdit *field, quint32 maxBytes,
                                                        const FormatterCharacterSet &characterSet)
{
    return setMaxBytesFormatter(field, 0, maxBytes, characterSet);
}

MaxBytesFormatterWithCharacterSet *
MaxBytesFormatterWithCharacterSet::setMaxBytesFormatter(QLineEdit *field, quint32 minBytes, quint32 maxBytes,
                                                        const FormatterCharacterSet &characterSet)
{
    // This name hides the base class's setMaxBytesFormatter, so a call through this class has to
    // supply a character set.
    return field ? install(field, new MaxBytesFormatterWithCharacterSet(minBytes, maxBytes, characterSet)) : nullptr;
}

MaxBytesFormatterWithEscape::MaxBytesFormatterWithEscape(quint32 minBytes, quint32 maxBytes, QObject *parent)
    : MaxBytesFormatter(minBytes, maxBytes, parent)
{
    // Gives a converter without pairs; they come later through replace() or attachEscapeRule.
    enableEscape();
}

MaxBytesFormatterWithEscape *MaxBytesFormatterWithEscape::setMaxBytesFormatter(QLineEdit *field, quint32 maxBytes)
{
    return field ? install(field, new MaxBytesFormatterWithEscape(0, maxBytes)) : nullptr;
}

void MaxBytesFormatterWithEscape::replace(const QString &original, const QString &escaped)
{
    // Uses the converter unchecked, relying on the constructor having called enableEscape. The
    // order of calls matters, because earlier pairs win when unescaping.
    escapeConverter()->replace(original, escaped);
}

MaxBytesFormatterWithEscapeAndCharacterSet::MaxBytesFormatterWithEscapeAndCharacterSet(
    quint32 minBytes, quint32 maxBytes, const FormatterCharacterSet &characterSet, QObject *parent)
    : MaxBytesFormatterWithEscape(minBytes, maxBytes, parent)
{
    // The set is checked against the plain text being typed, so it need not contain a backslash
    // just because the escaped form uses one.
    setCharacterSet(characterSet);
}

MaxBytesFormatterWithEscapeAndCharacterSet *
MaxBytesFormatterWithEscapeAndCharacterSet::setMaxBytesFormatter(QLineEdit *field, quint32 maxBytes,
                                                                 const FormatterCharacterSet &characterSet)
{
    return field ? install(field, new MaxBytesFormatterWithEscapeAndCharacterSet(0, maxBytes, characterSet)) : nullptr;
}

// ----- character family ----------------------------------------------------------

MaxLengthFormatter::MaxLengthFormatter(quint32 minLength, quint32 maxLength, QObject *parent)
    : LimitFormatter(Measure::CodeUnits, minLength, maxLength, parent)
{}

MaxLengthFormatter *MaxLengthFormatter::setLengthFormatter(QLineEdit *field, quint32 minLength, quint32 maxLength)
{
    // Limits here are UTF-16 units: with a maximum of 3, one emoji outside the Basic Multilingual
    // Plane and one letter fit, two such emoji do not.
    return field ? install(field, new MaxLengthFormatter(minLength, maxLength)) : nullptr;
}

MaxLengthFormatter *MaxLengthFormatter::setMaxLengthFormatter(QLineEdit *field, quint32 maxLength)
{
    return setLengthFormatter(field, 0, maxLength);
}

MaxLengthFormatterWithCharacterSet::MaxLengthFormatterWithCharacterSet(quint32 minLength, quint32 maxLength,
                                                                       const FormatterCharacterSet &characterSet,
                                                                       QObject *parent)
    : MaxLengthFormatter(minLength, maxLength, parent)
{
    // The set goes by code point but the limit by code unit, so an allowed character can use up
    // two of the maximum.
    setCharacterSet(characterSet);
}

MaxLengthFormatterWithCharacterSet *
MaxLengthFormatterWithCharacterSet::setMaxLengthFormatter(QLineEdit *field, quint32 maxLength,
                                                          const FormatterCharacterSet &characterSet)
{
    return setMaxLengthFormatter(field, 0, maxLength, characterSet);
}

MaxLengthFormatterWithCharacterSet *
MaxLengthFormatterWithCharacterSet::setMaxLengthFormatter(QLineEdit *field, quint32 minLength, quint32 maxLength,
                                                          const FormatterCharacterSet &characterSet)
{
    return field ? install(field, new MaxLengthFormatterWithCharacterSet(minLength, maxLength, characterSet)) : nullptr;
}

MaxLengthFormatterWithEscape::MaxLengthFormatterWithEscape(quint32 minLength, quint32 maxLength, QObject *parent)
    : MaxLengthFormatter(minLength, maxLength, parent)
{
    enableEscape();
}

MaxLengthFormatterWithEscape *MaxLengthFormatterWithEscape::setMaxLengthFormatter(QLineEdit *field, quint32 maxLength)
{
    // The setter fixes the minimum at 0; a formatter with both an escape converter and a minimum
    // has to be built through the constructor.
    return field ? install(field, new MaxLengthFormatterWithEscape(0, maxLength)) : nullptr;
}

void MaxLengthFormatterWithEscape::replace(const QString &original, const QString &escaped)
{
    // The converter exists from construction on, so pairs can be added before or after the
    // formatter is put on a field.
    escapeConverter()->replace(original, escaped);
}

MaxLengthFormatterWithEscapeAndCharacterSet::MaxLengthFormatterWithEscapeAndCharacterSet(
    quint32 minLength, quint32 maxLength, const FormatterCharacterSet &characterSet, QObject *parent)
    : MaxLengthFormatterWithEscape(minLength, maxLength, parent)
{
    setCharacterSet(characterSet);
}

MaxLengthFormatterWithEscapeAndCharacterSet *
MaxLengthFormatterWithEscapeAndCharacterSet::setMaxLengthFormatter(QLineEdit *field, quint32 maxLength,
                                                                   const FormatterCharacterSet &characterSet)
{
    return field ? install(field, new MaxLengthFormatterWithEscapeAndCharacterSet(0, maxLength, characterSet))
                 : nullptr;
}

// ----- attach helpers ------------------------------------------------------------

void setPlaceholderStringAndToolTip(QLineEdit *field, quint32 limit, const QString &format)
{
    // A null format means "leave the field's texts alone"; an empty but non-null one goes on and
    // replaces them.
    if (!field || format.isNull())
        return;
    const QString text = fillPlaceholders(format, {QString::number(limit)});
    field->setToolTip(text);
    field->setPlaceholderText(text);
}

LimitFormatter *attachMaxBytesFormatter(QLineEdit *field, quint32 maxBytes, const QString &format,
                                        const FormatterCharacterSet *characterSet)
{
    if (!field)
        return nullptr;
    // The set is copied into the formatter, so the pointer only has to be valid during this call.
    // Either branch uses a minimum of 0, so these formatters never object at the end of editing.
    LimitFormatter *formatter = characterSet ? static_cast<LimitFormatter *>(
                                    MaxBytesFormatterWithCharacterSet::setMaxBytesFormatter(field, maxBytes,
                                                                                            *characterSet))
                                             : MaxBytesFormatter::setMaxBytesFormatter(field, maxBytes);
    setPlaceholderStringAndToolTip(field, maxBytes, format);
    return formatter;
}

LimitFormatter *attachMaxLengthFormatter(QLineEdit *field, quint32 maxLength, const QString &format,
                                         const FormatterCharacterSet *characterSet)
{
    if (!field)
        return nullptr;
    LimitFormatter *formatter = characterSet ? static_cast<LimitFormatter *>(
                                    MaxLengthFormatterWithCharacterSet::setMaxLengthFormatter(field, maxLength,
                                                                                              *characterSet))
                                             : MaxLengthFormatter::setMaxLengthFormatter(field, maxLength);
    // Shows the same number the formatter enforces, counted in UTF-16 units.
    setPlaceholderStringAndToolTip(field, maxLength, format);
    return formatter;
}

LimitFormatter *attachMaxLengthFormatterWithEscape(QLineEdit *field, quint32 maxLength, const QString &format,
                                                   const FormatterCharacterSet *characterSet)
{
    if (!field)
        return nullptr;
    LimitFormatter *formatter = characterSet ? static_cast<LimitFormatter *>(
                                    MaxLengthFormatterWithEscapeAndCharacterSet::setMaxLengthFormatter(field, maxLength,
                                                                                                       *characterSet))
                                             : MaxLengthFormatterWithEscape::setMaxLengthFormatter(field, maxLength);
    // The setter has already put the formatter on the field but its converter has no pairs yet, so
    // the rule must be added before values are converted.
    attachEscapeRule(formatter);
    setPlaceholderStringAndToolTip(field, maxLength, format);
    return formatter;
}

LimitFormatter *attachMaxBytesFormatterWithEscape(QLineEdit *field, quint32 maxBytes, const QString &format,
                                                  const FormatterCharacterSet *characterSet)
{
    if (!field)
        return nullptr;
    LimitFormatter *formatter = characterSet ? static_cast<LimitFormatter *>(
                                    MaxBytesFormatterWithEscapeAndCharacterSet::setMaxBytesFormatter(field, maxBytes,
                                                                                                     *characterSet))
                                             : MaxBytesFormatterWithEscape::setMaxBytesFormatter(field, maxBytes);
    // Same step as in the character family; the byte limit still measures the unescaped text.
    attachEscapeRule(formatter);
    setPlaceholderStringAndToolTip(field, maxBytes, format);
    return formatter;
}

void attachEscapeRule(LimitFormatter *escapeFormatter)
{
    // The preference is read once, here. A converter that is already filled keeps its pair order
    // if the preference changes later.
    attachEscapeRule(escapeFormatter, AppPreference::sharedInstance().isJapanesePreferred());
}

void attachEscapeRule(LimitFormatter *escapeFormatter, bool japanese)
{
    StringEscapeConverter *converter = escapeFormatter ? escapeFormatter->escapeConverter() : nullptr;
    // Plain formatters have no converter, so passing one, or null, does nothing.
    if (!converter)
        return;
    // After C++ escaping this is a single backslash, and twoBackslashes holds two. Likewise "\\n"
    // below is a backslash and the letter n, not a line feed.
    const QString backslash = QStringLiteral("\\");
    const QString yen = QString(QChar(kYenSign));
    const QString twoBackslashes = QStringLiteral("\\\\");
    // The first pair that matches wins when unescaping too, so the preferred sign
    // is what two backslashes show as.
    converter->replace(japanese ? yen : backslash, twoBackslashes);
    // Both signs share one escaped form, so the less preferred one does not survive a round trip:
    // without the Japanese preference, a typed yen sign is stored as two backslashes and shown
    // again as a backslash.
    converter->replace(japanese ? backslash : yen, twoBackslashes);
    converter->replace(QStringLiteral("\""), QStringLiteral("\\\""));
    converter->replace(backslash, twoBackslashes);
    converter->replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    // Shares its escaped form with the line feed. As that pair comes first, a stored backslash-n
    // turns back into a line feed, not a line separator.
    converter->replace(QString(QChar(kLineSeparator)), QStringLiteral("\\n"));
}
