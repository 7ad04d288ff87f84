#pragma once
// A number field with a minimum and a maximum, integer or decimal. While typing
// only the characters a number of that kind may hold are let in (an integer field:
// decimal digits of every script; a decimal field: ".0123456789", and "-" when its
// minimum or maximum is negative); anything else beeps and leaves the last good
// text. When editing ends, an empty field (when enabled) shows its tool tip, and a
// text that is no number in range shows "%@ (%@)" with the tool tip and the reason;
// in both cases the field keeps the focus. The callers put the allowed range into
// the tool tip.

#include "Common/ui/LineEditFormatter.h"

#include <QString>

#include <limits>
#include <optional>

class WexaNumberFormatter : public LineEditFormatter
{
    Q_OBJECT
public:
    /// The format pattern of integer fields and the default one of decimal fields.
    static constexpr const char *kIntegerPattern = "0";
    static constexpr const char *kDefaultFloatPattern = "###0.0";

    explicit WexaNumberFormatter(QObject *parent = nullptr);

    /// An integer formatter (pattern "0") with the range, made \a field's formatter.
    static WexaNumberFormatter *attachIntFormatter(QLineEdit *field, qint32 minimum, qint32 maximum);
    /// A decimal formatter with the pattern and range, made \a field's formatter.
    static WexaNumberFormatter *attachFloatFormatter(QLineEdit *field, const QString &format, float minimum,
                                                     float maximum);
    /// The same with the pattern "###0.0".
    static WexaNumberFormatter *attachFloatFormatter(QLineEdit *field, float minimum, float maximum);

    QString myUndoBuffer() const { return undoBuffer(); }
    void setMyUndoBuffer(const QString &text) { setUndoBuffer(text); }

    QString format() const { return m_format; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setFormat(const QString &pattern) { m_format = pattern; }
    void setMinimum(double minimum) { m_minimum = minimum; }
    void setMaximum(double maximum) { m_maximum = maximum; }
    void setAllowsFloats(bool allows) { m_allowsFloats = allows; }

    /// Whether the character may be typed in a field of this kind.
    bool isAllowedCharacter(char32_t codePoint) const;

    /// The outcome of reading a text: a number, nothing (the empty text), or the
    /// reason the text is refused.
    struct Parse
    {
        std::optional<double> number;
        QString error; ///< empty when the text was read
    };
    Parse getObjectValue(const QString &text) const;

    /// The field's number, when its text reads as one.
    std::optional<double> number() const;
    /// Shows \a number in the field with the format pattern.
    void setNumber(double number);
    /// \a number written with the format pattern.
    QString stringForNumber(double number) const;

    bool isAcceptableText(const QString &text) const override;
    std::optional<EditingRefusal> refusalAtEndOfEditing() const override;

private:
    QString m_format = QString::fromLatin1(kIntegerPattern);
    // Without limits until an attach helper sets them.
    double m_minimum = -std::numeric_limits<double>::max();
    double m_maximum = std::numeric_limits<double>::max();
    bool m_allowsFloats = false;
};
