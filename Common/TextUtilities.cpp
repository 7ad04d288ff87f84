/*
 * Converts texts between the forms that servers, scripts, property lists and classic paths need.
 * Percent-encoding works on whole runs of characters and starts the text over with a more tolerant
 * conversion when one fails; decoding gathers all bytes first and converts them once at the end.
 * Backslash escaping, file-name cleaning and sign reading are single passes over the characters.
 * Classic paths are built from the canonical path relative to its mount point, with every name
 * passed through classicName. The functions return new values and leave their arguments alone, and
 * failures show up as an empty, null or unchanged result.
 */
#include "Common/TextUtilities.h"

#include "Common/ClassicName.h"

#include "platform/Bundle.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
const QString kDecodeFailedLine = QStringLiteral("### urlDecodedString: NOT DECODED");
// The classic path names the start-up volume the way the classic system did.
const QString kRootVolumeName = QStringLiteral("Macintosh HD");
// Japanese single-byte character sets place the yen sign at 0x5C, the code of the ASCII backslash,
// which is why escape() treats the two alike.
const QChar kYenSign(0x00A5);
const QString kWindowsForbidden = QStringLiteral("\\/:;,*?\"<>|");

constexpr quint64 kKilo = 1024;
constexpr quint64 kMega = kKilo * 1024;
constexpr quint64 kGiga = kMega * 1024;

// Compares with ASCII ranges on purpose: a test for letters in general would let accented or
// Japanese characters through unencoded. Both halves of a surrogate pair fail the test, so a pair
// is never split between two runs.
bool isUnreserved(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
           || u == '_' || u == '~';
}

// Accepts both cases, although the encoder writes upper case only; -1 marks anything that is no
// hex digit.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

void appendPercentEncoded(QString &out, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        // A plain char may be negative above 0x7F and would index outside the digit table. As
        // unsigned, 0xE9 splits into 14 and 9 and gives "%E9".
        const auto b = static_cast<unsigned char>(byte);
        out += QLatin1Char('%');
        out += QLatin1Char(kHexDigits[b >> 4]);
        out += QLatin1Char(kHexDigits[b & 0x0F]);
    }
}

// The ways to turn a run into bytes, listed in the order urlEncodedString tries them.
enum class Conversion { Strict, Lossy, UTF8 };

// Encodes runs of reserved characters rather than single characters: one iconv
// pass per run, and multi-byte encodings still see whole characters.
std::optional<QString> percentEncode(const QString &text, platform::TextEncoding encoding, Conversion conversion)
{
    QString out;
    out.reserve(text.size() * 3);
    qsizetype i = 0;
    while (i < text.size()) {
        if (isUnreserved(text[i])) {
            out += text[i++];
            continue;
        }
        // Takes the longest stretch of reserved characters. In UTF-8, "é/" is one run of three
        // bytes, C3 A9 2F, and becomes "%C3%A9%2F".
        qsizetype end = i;
        while (end < text.size() && !isUnreserved(text[end]))
            ++end;
        const QString run = text.mid(i, end - i);
        QByteArray bytes;
        switch (conversion) {
        case Conversion::Strict: {
            const auto strict = platform::encode(run, encoding);
            // Gives up on the whole text, dropping what is already in out, so that one result
            // never mixes two conversions.
            if (!strict)
                return std::nullopt;
            bytes = *strict;
            break;
        }
        case Conversion::Lossy:
            bytes = platform::encodeLossy(run, encoding);
            // The run holds at least one character here, so empty bytes can only mean that the
            // conversion failed.
            if (bytes.isEmpty())
                return std::nullopt;
            break;
        case Conversion::UTF8: bytes = run.toUtf8(); break;
        }
        appendPercentEncoded(out, bytes);
        i = end;
    }
    return out;
}

} // namespace

QString urlEncodedString(const QString &text, platform::TextEncoding encoding)
{
    // Each attempt begins again at the first character. A single character the encoding cannot
    // hold therefore moves the entire text to the lossy form.
    for (const Conversion conversion : {Conversion::Strict, Conversion::Lossy, Conversion::UTF8}) {
        if (auto encoded = percentEncode(text, encoding, conversion))
            return *encoded;
    }
    return text;
}

QString urlDecodedString(const QString &text, platform::TextEncoding encoding)
{
    // Escapes and plain characters go into one byte string, so a multi-byte
    // character split across an escape and a plain ASCII byte still decodes.
    QByteArray bytes;
    bytes.reserve(text.size());
    bool valid = true;
    qsizetype i = 0;
    while (valid && i < text.size()) {
        if (text[i] == QLatin1Char('%')) {
            // The bounds are checked before each digit is read, so a text ending in "%" or "%4"
            // counts as an invalid escape and is never read past its end.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                valid = false;
                break;
            }
            bytes.append(static_cast<char>((high << 4) | low));
            i += 3;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end] != QLatin1Char('%'))
            ++end;
        // Plain characters must become bytes of the same encoding as the escapes, because the
        // final decode treats them all as one sequence.
        const auto plain = platform::encode(text.mid(i, end - i), encoding);
        if (!plain) {
            valid = false;
            break;
        }
        bytes.append(*plain);
        i = end;
    }
    if (valid) {
        // Decoding is all or nothing: a failure here or in the loop gives back the original text,
        // never a partly decoded one.
        if (auto decoded = platform::decode(bytes, encoding))
            return *decoded;
    }
    platform::log::write(kDecodeFailedLine);
    return text;
}

// The added backslashes go to the output only and are not scanned again. unEscape() does not fully
// reverse this: a yen sign comes back as a backslash.
QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            out += QLatin1String("\\\"");
        } else if (c == QLatin1Char('\\') || c == kYenSign) {
            out += QLatin1String("\\\\");
        } else {
            out += c;
        }
    }
    return out;
}

QString scriptStringLiteral(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (const QChar c : text) {
        // Only the two characters that could end or alter the literal get a backslash: a"b becomes
        // "a\"b" with its outer quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            literal += QLatin1Char('\\');
        literal += c;
    }
    literal += QLatin1Char('"');
    return literal;
}

QString unEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\')) {
            // Stepping past the backslash copies the next character without testing it, so two
            // backslashes give one. A single backslash at the very end has nothing to keep and is
            // dropped.
            ++i;
            if (i >= text.size())
                break;
        }
        out += text[i];
    }
    return out;
}

QVariant restoreFromXMLString(const QString &text)
{
    auto value = platform::plist::parse(text.toUtf8());
    return value ? *value : QVariant();
}

QString xmlDescription(const QVariantMap &dictionary)
{
    const auto xml = platform::plist::serialize(QVariant(dictionary));
    return xml ? QString::fromUtf8(*xml) : QString();
}

std::optional<QVariantMap> dictionaryFromBundle(const platform::Bundle *bundle, const QString &inName)
{
    if (!bundle || inName.isEmpty())
        return std::nullopt;
    const QString path = bundle->pathForResource(inName, QStringLiteral("plist"));
    if (path.isEmpty())
        return std::nullopt;
    return platform::plist::readDictionary(path);
}

std::optional<QVariant> newDictionaryFromBundle(const platform::Bundle *bundle, const QString &inName,
                                                const QString &forKey)
{
    const auto dictionary = dictionaryFromBundle(bundle, inName);
    if (!dictionary)
        return std::nullopt;
    return dictionary->value(forKey);
}

qsizetype lengthByBytes(const QString &text)
{
    const auto encoding = platform::defaultCStringEncoding();
    // The exact conversion comes first; the lossy one may substitute characters and so differ in
    // length.
    if (const auto bytes = platform::encode(text, encoding))
        return bytes->size();
    return platform::encodeLossy(text, encoding).size();
}

// Goes by the stored type and not by QVariant's own conversion to bool, which takes most non-empty
// texts as true. Here the texts "1" and "yes" are false, while the number 1 is true.
bool boolValueIfString(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    // Reading as double keeps fractions: 0.5 counts as true.
    case QMetaType::Float: return value.toDouble() != 0.0;
    default: return false;
    }
}

QString classicVolumeName(const QString &posixPath)
{
    const QStorageInfo storage(posixPath);
    const QString root = storage.isValid() ? storage.rootPath() : QStringLiteral("/");
    // Tested before the label, so the root volume always gets the fixed name, even if its file
    // system has a label.
    if (root.isEmpty() || root == QLatin1String("/"))
        return classicName(kRootVolumeName);
    if (!storage.name().isEmpty())
        return classicName(storage.name());
    // Without a label, a volume mounted at /media/usb is named after "usb".
    return classicName(QFileInfo(root).fileName());
}

QString toClassicPath(const QString &posixPath)
{
    if (posixPath.isEmpty())
        return QString(QLatin1String(""));
    const QFileInfo info(posixPath);
    if (!info.exists())
        return QString(QLatin1String(""));
    // Resolves links and dots first. The mount point is then looked up for the real item, and the
    // relative path below it has no ".." steps.
    const QString canonical = info.canonicalFilePath();
    const QStorageInfo storage(canonical);
    QString root = storage.isValid() ? storage.rootPath() : QStringLiteral("/");
    if (root.isEmpty())
        root = QStringLiteral("/");

    QString relative = QDir(root).relativeFilePath(canonical);
    // relativeFilePath answers "." for the mount point itself; cleared, it leaves the volume name
    // as the only part.
    if (relative == QLatin1String("."))
        relative.clear();
    QStringList names{classicVolumeName(canonical)};
    if (!relative.isEmpty()) {
        for (const QString &name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            names += classicName(name);
    }
    QString classic = names.join(QLatin1Char(':'));
    // On the root volume, /home/docs gives "Macintosh HD:home:docs:" and a file a.txt in it
    // "Macintosh HD:home:docs:a.txt", provided classicName leaves these names as they are. A
    // volume alone always ends in the colon.
    if (info.isDir() || relative.isEmpty())
        classic += QLatin1Char(':');
    return classic;
}

// The replacement is inserted as given and not checked itself; an empty one simply removes the
// forbidden characters.
QString toAllowedForWindows(const QString &text, const QString &replacement)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (kWindowsForbidden.contains(c))
            out += replacement;
        else
            out += c;
    }
    return out;
}

QString SizeToString(quint64 bytes)
{
    if (bytes < kKilo)
        return QString::asprintf("%lluB", static_cast<unsigned long long>(bytes));
    // Integer division cuts the remainder off: 2047 bytes show as "1 KB" and 1048575 bytes as
    // "1023 KB".
    if (bytes < kMega)
        return QString::asprintf("%llu KB", static_cast<unsigned long long>(bytes / kKilo));
    // From here on the value is divided as a double and rounded to one decimal: 1572864 bytes give
    // "1.5 MB".
    if (bytes < kGiga)
        return QString::asprintf("%.1f MB", static_cast<double>(bytes) / static_cast<double>(kMega));
    return QString::asprintf("%.1f GB", static_cast<double>(bytes) / static_cast<double>(kGiga));
}

bool isContain(const QString &text, const QString &part)
{
    // An empty text is found nowhere, as the platform's range search answers.
    if (part.isEmpty())
        return false;
    return text.contains(part);
}

QString replaceOccurrencesOfString(const QString &text, const QString &target, const QString &replacement)
{
    if (text.isNull())
        return QString();
    // QString::replace with an empty target would insert the replacement around every character.
    // An empty replacement that is not null goes on and deletes the matches.
    if (target.isEmpty() || replacement.isNull())
        return text;
    QString result = text;
    result.replace(target, replacement, Qt::CaseInsensitive);
    return result;
}

// For "  -12" signAt is 2, digitsAt is 3 and negative is true. Without a sign both positions are
// equal, and for an empty or all-blank text both are the text's length.
LeadingSign leadingSignOf(const QString &text)
{
    LeadingSign out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    out.signAt = i;
    // At most one sign is taken, so in "--5" digitsAt points at the second minus.
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        out.negative = text.at(i) == u'-';
        ++i;
    }
    // Nothing checks that a digit follows; callers must test this position against the length
    // before reading there.
    out.digitsAt = i;
    return out;
}
