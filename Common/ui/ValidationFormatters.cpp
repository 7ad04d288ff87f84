/*
 * Judges a field's whole text when editing ends. refusalAtEndOfEditing asks the virtual isValid
 * and turns a "no" into a refusal carrying the formatter's message, so a subclass only has to
 * supply the test. The page range test strips white space, splits at commas and grades each piece
 * with checkPiece; the mail test cuts the list at separators and wants at least one entry.
 */
#include "Common/ui/ValidationFormatters.h"

#include "Common/StringEscapeConverter.h"
#include "platform/TextEncoding.h"

#include <QLineEdit>

#include <limits>

namespace {

const QString kNoMessage = QStringLiteral("--");

bool isWhiteSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading decimal number at \a at, moved past; huge numbers stay huge rather
// than wrapping round to small pages.
qint64 readNumber(const QByteArray &piece, qsizetype &at)
{
    // Below the ceiling, value * 10 + 9 still fits in a qint64. Once value reaches it, further
    // digits are consumed but not added, so the number stays huge and the position still ends up
    // past the last digit.
    constexpr qint64 kCeiling = std::numeric_limits<qint64>::max() / 10 - 10;
    qint64 value = 0;
    while (at < piece.size() && isDigit(piece.at(at))) {
        if (value < kCeiling)
            value = value * 10 + (piece.at(at) - '0');
        ++at;
    }
    return value;
}

// Invalid fails the whole list, Outside is well formed but adds nothing, and at least one piece
// must be Counts.
enum class PieceResult { Invalid, Counts, Outside };

// The piece must not be empty, as its first byte is read unchecked. A missing start means the
// minimum, so "-5" from minimum 1 is 1 to 5; a missing end repeats the start, so "3-" is page 3
// alone.
PieceResult checkPiece(const QByteArray &piece, qint64 minimum, qint64 maximum)
{
    if (piece == "-")
        return PieceResult::Invalid;
    qsizetype at = 0;
    const qint64 start = isDigit(piece.at(0)) ? readNumber(piece, at) : minimum;
    qint64 end = start;
    if (at < piece.size() && piece.at(at) == '-') {
        ++at;
        if (at < piece.size() && isDigit(piece.at(at)))
            end = readNumber(piece, at);
    }
    // Leftover bytes ("1-2-3", "4x"), page 0 and reversed ranges such as "5-3" end here.
    if (at != piece.size() || start == 0 || start > end)
        return PieceResult::Invalid;
    // For limits 5 to 10, "3-7" counts because its end falls inside, "8-20" counts on its start
    // alone, and "12-14" is outside.
    const bool meets = start < minimum ? (end >= minimum && end <= maximum) : start <= maximum;
    return meets ? PieceResult::Counts : PieceResult::Outside;
}

bool isAddressSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';') || c.isSpace();
}

} // namespace

// ----- ValidationFormatter -------------------------------------------------------

ValidationFormatter::ValidationFormatter(quint32 minBytes, quint32 maxBytes, const FormatterCharacterSet &characterSet,
                                         const QString &message, QObject *parent)
    : MaxBytesFormatterWithCharacterSet(minBytes, maxBytes, characterSet, parent), m_messageString(message)
{}

ValidationFormatter *ValidationFormatter::setValidationFormatter(QLineEdit *field, quint32 maxBytes,
                                                                 const FormatterCharacterSet &characterSet,
                                                                 const QString &messageString)
{
    return field ? install(field, new ValidationFormatter(0, maxBytes, characterSet, messageString)) : nullptr;
}

// The base class accepts any text; subclasses override this to make the end-of-editing check
// refuse.
bool ValidationFormatter::isValid(const QString &) const
{
    return true;
}

std::optional<EditingRefusal> ValidationFormatter::refusalAtEndOfEditing() const
{
    const QLineEdit *edit = field();
    if (!edit || isValid(edit->text()))
        return std::nullopt;
    return EditingRefusal{m_messageString.isEmpty() ? kNoMessage : m_messageString, false};
}

// ----- PageRangeFormatter ----------------------------------------------------------

bool PageRangeFormatter::isValid(const QString &text) const
{
    return isValidPageRange(text, kFirstPage, kLastPage);
}

// Text that the default C string encoding cannot hold is invalid, while empty or all-blank text is
// valid. White space goes before splitting, so "1 2" reads as page 12. For limits 1 to 5, "1-3,,8"
// passes: 1-3 counts, the empty piece is skipped and 8 is merely outside. "8" alone fails, and so
// does ",".
bool PageRangeFormatter::isValidPageRange(const QString &text, qint64 minimum, qint64 maximum)
{
    const std::optional<QByteArray> bytes = platform::encode(text, platform::defaultCStringEncoding());
    if (!bytes)
        return false;
    QByteArray compact;
    for (const char c : *bytes) {
        if (!isWhiteSpaceByte(c))
            compact.append(c);
    }
    if (compact.isEmpty())
        return true;
    bool anyCounts = false;
    for (const QByteArray &piece : compact.split(',')) {
        if (piece.isEmpty())
            continue;
        switch (checkPiece(piece, minimum, maximum)) {
        case PieceResult::Invalid: return false;
        case PieceResult::Counts: anyCounts = true; break;
        case PieceResult::Outside: break;
        }
    }
    return anyCounts;
}

// ----- MailAddressFormatter --------------------------------------------------------

MailAddressFormatter::MailAddressFormatter(quint32 minBytes, quint32 maxBytes,
                                           const FormatterCharacterSet &characterSet, const QString &message,
                                           QObject *parent)
    : ValidationFormatter(minBytes, maxBytes, characterSet, message, parent)
{
    enableEscape();
}

void MailAddressFormatter::replace(const QString &original, const QString &escaped)
{
    escapeConverter()->replace(original, escaped);
}

bool MailAddressFormatter::isValid(const QString &text) const
{
    // The limit is measured in UTF-8 bytes, so a non-ASCII character uses up more than one.
    if (text.toUtf8().size() > kMaxListBytes)
        return false;
    bool anyAddress = false;
    qsizetype start = 0;
    // The loop runs one step past the text so that its end closes the last entry like a separator.
    // In "a@b; c@d" the pieces are 0 to 3 and 5 to 8; the space after the semicolon yields no
    // piece because i equals start.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isAddressSeparator(text.at(i)))
            continue;
        if (i > start) {
            if (!checkOneAddress(QStringView(text).mid(start, i - start)))
                return false;
            anyAddress = true;
        }
        start = i + 1;
    }
    // Empty text, or separators alone, is not valid here, unlike an empty page range.
    return anyAddress;
}

bool MailAddressFormatter::checkOneAddress(QStringView address)
{
    return !address.isEmpty();
}
