#pragma once
// Length-limited input formatters for line edits. Two families: the byte family
// (MaxBytesFormatter...) measures a text in bytes of the system's default C-string
// encoding (lengthByBytes: a character the encoding cannot hold counts as its one
// replacement byte); the character family (MaxLengthFormatter...) counts UTF-16
// code units. While the user types, a change that goes over the maximum, or that
// brings in a control or format character (Unicode Cc, Cf) or a character outside
// the formatter's set, is refused: beep, last good text and selection. When editing
// ends, a text shorter than the minimum (but not empty) keeps the focus with the
// alert "Please specify at least %d characters for %@." (the field's "title").
// The escape variants store the field's value escaped and show it plain; the
// limits apply to the plain text being typed.
//
// The validating variants (page ranges, mail addresses) are in ValidationFormatters.h.

#include "Common/ui/FormatterCharacterSet.h"
#include "Common/ui/LineEditFormatter.h"
#include "platform/TextEncoding.h"

#include <QString>

#include <memory>
#include <optional>

class QLineEdit;
class StringEscapeConverter;

/// The body both families share; the named classes below fix the measure and
/// which of the character set and the escape converter they carry.
class LimitFormatter : public LineEditFormatter
{
    Q_OBJECT
public:
    enum class Measure {
        Bytes,     ///< bytes in the default C-string encoding
        CodeUnits, ///< UTF-16 code units
    };

    ~LimitFormatter() override;

    Measure measure() const { return m_measure; }
    /// The text's length in the family's measure.
    qsizetype lengthOf(const QString &text) const;

    /// Byte family: count the bytes of \a encoding instead of the default C-string
    /// encoding, for a text that is stored in that encoding and checked there
    /// (so the field takes what the check later accepts); a character that
    /// encoding cannot hold is refused as it is typed.
    void setByteEncoding(platform::TextEncoding encoding);
    quint32 minimum() const { return m_minimum; }
    quint32 maximum() const { return m_maximum; }

    void setControlCharactersEnabled(bool enabled) { m_controlCharactersEnabled = enabled; }

    /// The allowed characters of a character-set variant; null for the others.
    const FormatterCharacterSet *characterSet() const;

    /// Whether the text holds a character that may not be typed: a control or
    /// format character (unless enabled), or one outside the character set.
    bool containNotAllowedCharactor(const QString &text) const;

    bool isAcceptableText(const QString &text) const override;
    std::optional<EditingRefusal> refusalAtEndOfEditing() const override;

    /// Escape variants: the escaped form of the typed text; others: the text.
    QString objectValue(const QString &typed) const override;
    /// Escape variants: the plain form of a stored value; others: the value.
    QString stringForObjectValue(const QString &value) const override;

    /// The escape converter of an escape variant (null for the others).
    StringEscapeConverter *escapeConverter() const { return m_escapeConverter.get(); }

    /// The field's name in alerts: "title" of its represented object, else "--".
    static QString fieldTitle(const QLineEdit *field);

protected:
    LimitFormatter(Measure measure, quint32 minimum, quint32 maximum, QObject *parent);
    void setCharacterSet(const FormatterCharacterSet &characterSet);
    /// Gives the formatter an empty escape converter.
    void enableEscape();

    /// Installs \a formatter on \a field (owned by the field) and answers it.
    template <class F> static F *install(QLineEdit *field, F *formatter)
    {
        formatter->attachTo(field);
        return formatter;
    }

private:
    Measure m_measure;
    quint32 m_minimum;
    quint32 m_maximum;
    bool m_controlCharactersEnabled = false;
    std::optional<platform::TextEncoding> m_byteEncoding;
    std::optional<FormatterCharacterSet> m_characterSet;
    std::unique_ptr<StringEscapeConverter> m_escapeConverter;
};

// ----- byte family -------------------------------------------------------------

class MaxBytesFormatter : public LimitFormatter
{
    Q_OBJECT
public:
    MaxBytesFormatter(quint32 minBytes, quint32 maxBytes, QObject *parent = nullptr);

    /// A new formatter with the limits, made the field's formatter (the field keeps it).
    static MaxBytesFormatter *setLengthFormatter(QLineEdit *field, quint32 minBytes, quint32 maxBytes);
    static MaxBytesFormatter *setMaxBytesFormatter(QLineEdit *field, quint32 maxBytes);

    quint32 minBytes() const { return minimum(); }
    quint32 maxBytes() const { return maximum(); }
};

class MaxBytesFormatterWithCharacterSet : public MaxBytesFormatter
{
    Q_OBJECT
public:
    MaxBytesFormatterWithCharacterSet(quint32 minBytes, quint32 maxBytes, const FormatterCharacterSet &characterSet,
                                      QObject *parent = nullptr);

    static MaxBytesFormatterWithCharacterSet *setMaxBytesFormatter(QLineEdit *field, quint32 maxBytes,
                                                                   const FormatterCharacterSet &characterSet);
    static MaxBytesFormatterWithCharacterSet *setMaxBytesFormatter(QLineEdit *field, quint32 minBytes, quint32 maxBytes,
                                                                   const FormatterCharacterSet &characterSet);
};

class MaxBytesFormatterWithEscape : public MaxBytesFormatter
{
    Q_OBJECT
public:
    MaxBytesFormatterWithEscape(quint32 minBytes, quint32 maxBytes, QObject *parent = nullptr);

    static MaxBytesFormatterWithEscape *setMaxBytesFormatter(QLineEdit *field, quint32 maxBytes);

    /// Adds a pair (plain text, escaped text) to the escape converter.
    void replace(const QString &original, const QString &escaped);
};

class MaxBytesFormatterWithEscapeAndCharacterSet : public MaxBytesFormatterWithEscape
{
    Q_OBJECT
public:
    MaxBytesFormatterWithEscapeAndCharacterSet(quint32 minBytes, quint32 maxBytes,
                                               const FormatterCharacterSet &characterSet, QObject *parent = nullptr);

    static MaxBytesFormatterWithEscapeAndCharacterSet *setMaxBytesFormatter(QLineEdit *field, quint32 maxBytes,
                                                                            const FormatterCharacterSet &characterSet);
};

// ----- character family --------------------------------------------------------

class MaxLengthFormatter : public LimitFormatter
{
    Q_OBJECT
public:
    MaxLengthFormatter(quint32 minLength, quint32 maxLength, QObject *parent = nullptr);

    static MaxLengthFormatter *setLengthFormatter(QLineEdit *field, quint32 minLength, quint32 maxLength);
    static MaxLengthFormatter *setMaxLengthFormatter(QLineEdit *field, quint32 maxLength);

    quint32 minLength() const { return minimum(); }
    quint32 maxLength() const { return maximum(); }
};

class MaxLengthFormatterWithCharacterSet : public MaxLengthFormatter
{
    Q_OBJECT
public:
    MaxLengthFormatterWithCharacterSet(quint32 minLength, quint32 maxLength, const FormatterCharacterSet &characterSet,
                                       QObject *parent = nullptr);

    static MaxLengthFormatterWithCharacterSet *setMaxLengthFormatter(QLineEdit *field, quint32 maxLength,
                                                                     const FormatterCharacterSet &characterSet);
    static MaxLengthFormatterWithCharacterSet *setMaxLengthFormatter(QLineEdit *field, quint32 minLength,
                                                                     quint32 maxLength,
                                                                     const FormatterCharacterSet &characterSet);
};

class MaxLengthFormatterWithEscape : public MaxLengthFormatter
{
    Q_OBJECT
public:
    MaxLengthFormatterWithEscape(quint32 minLength, quint32 maxLength, QObject *parent = nullptr);

    static MaxLengthFormatterWithEscape *setMaxLengthFormatter(QLineEdit *field, quint32 maxLength);

    void replace(const QString &original, const QString &escaped);
};

class MaxLengthFormatterWithEscapeAndCharacterSet : public MaxLengthFormatterWithEscape
{
    Q_OBJECT
public:
    MaxLengthFormatterWithEscapeAndCharacterSet(quint32 minLength, quint32 maxLength,
                                                const FormatterCharacterSet &characterSet, QObject *parent = nullptr);

    static MaxLengthFormatterWithEscapeAndCharacterSet *
    setMaxLengthFormatter(QLineEdit *field, quint32 maxLength, const FormatterCharacterSet &characterSet);
};

// ----- attach helpers ----------------------------------------------------------

/// When \a field and \a format are given: \a format filled with \a limit (its one
/// integer placeholder) becomes the field's tool tip and placeholder text.
void setPlaceholderStringAndToolTip(QLineEdit *field, quint32 limit, const QString &format);

/// MaxBytesFormatterWithCharacterSet with the set, else MaxBytesFormatter, minimum
/// 0; then the placeholder and tool tip. Answers the formatter (null without field).
LimitFormatter *attachMaxBytesFormatter(QLineEdit *field, quint32 maxBytes, const QString &format,
                                        const FormatterCharacterSet *characterSet = nullptr);
/// The same with the character family.
LimitFormatter *attachMaxLengthFormatter(QLineEdit *field, quint32 maxLength, const QString &format,
                                         const FormatterCharacterSet *characterSet = nullptr);
/// The character family's escape classes with the escape rule (the job name uses it).
LimitFormatter *attachMaxLengthFormatterWithEscape(QLineEdit *field, quint32 maxLength, const QString &format,
                                                   const FormatterCharacterSet *characterSet = nullptr);
/// The byte family's escape classes with the escape rule.
LimitFormatter *attachMaxBytesFormatterWithEscape(QLineEdit *field, quint32 maxBytes, const QString &format,
                                                  const FormatterCharacterSet *characterSet = nullptr);

/// Adds the six pairs of the script escape rule to an escape formatter's
/// converter: yen sign and backslash (the preferred one first) to two
/// backslashes, double quote to backslash-quote, line feed and line separator to
/// backslash-n. Nothing for a formatter without converter.
void attachEscapeRule(LimitFormatter *escapeFormatter);
/// The same for a given language preference (the one above asks AppPreference).
void attachEscapeRule(LimitFormatter *escapeFormatter, bool japanesePreferred);
