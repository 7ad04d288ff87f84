#pragma once
// Byte-limited formatters that also validate the whole text when editing ends:
// a text that isValid() refuses keeps the focus with an alert showing the
// formatter's message ("--" without one). Offered to the option-pane plug-ins.

#include "Common/ui/LengthFormatters.h"

class ValidationFormatter : public MaxBytesFormatterWithCharacterSet
{
    Q_OBJECT
public:
    ValidationFormatter(quint32 minBytes, quint32 maxBytes, const FormatterCharacterSet &characterSet,
                        const QString &message, QObject *parent = nullptr);

    static ValidationFormatter *setValidationFormatter(QLineEdit *field, quint32 maxBytes,
                                                       const FormatterCharacterSet &characterSet,
                                                       const QString &messageString);

    QString messageString() const { return m_messageString; }

    /// Whether the whole text is valid; the base accepts every text.
    virtual bool isValid(const QString &text) const;

    /// In place of the minimum check: a text isValid() refuses.
    std::optional<EditingRefusal> refusalAtEndOfEditing() const override;

private:
    QString m_messageString;
};

/// Page lists such as "1-3, 5", "8-" (page 8 alone) and "-4" (pages 1 to 4).
class PageRangeFormatter : public ValidationFormatter
{
    Q_OBJECT
public:
    using ValidationFormatter::ValidationFormatter;

    /// The lowest and highest page a list may name.
    static constexpr qint64 kFirstPage = 1;
    static constexpr qint64 kLastPage = 2147483647;

    bool isValid(const QString &text) const override;

    /// Whether \a text is a page list of which at least one piece meets the pages
    /// \a minimum to \a maximum; white space is ignored, the empty text is valid.
    static bool isValidPageRange(const QString &text, qint64 minimum, qint64 maximum);
};

/// A list of mail addresses separated by commas, semicolons or white space, at
/// most 128 UTF-8 bytes. Stores its value escaped, as the escape variants do.
class MailAddressFormatter : public ValidationFormatter
{
    Q_OBJECT
public:
    /// The longest list, in UTF-8 bytes.
    static constexpr qsizetype kMaxListBytes = 128;

    MailAddressFormatter(quint32 minBytes, quint32 maxBytes, const FormatterCharacterSet &characterSet,
                         const QString &message, QObject *parent = nullptr);

    /// Adds a pair (plain text, escaped text) to the escape converter.
    void replace(const QString &original, const QString &escaped);

    bool isValid(const QString &text) const override;
    /// The check of one address (a non-empty run between separators).
    static bool checkOneAddress(QStringView address);
};
