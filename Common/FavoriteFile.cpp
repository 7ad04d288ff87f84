/*
 * Turns a comment and a set of option pairs into one small delimited text file and back. Reading
 * marks the record unread, loads the bytes and lets parse walk through them; parse fills the
 * record only once the content is accepted, so a rejected file leaves version -1. Writing checks
 * the texts against what the reader can take, encodes them and replaces the target in one step.
 * Both directions share the delimiters, limits and encoding codes below, so a change to one of
 * these must suit both.
 */
#include "Common/FavoriteFile.h"

#include "Common/AppPreference.h"
#include "platform/AtomicFile.h"
#include "platform/Values.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kCommentKey = QStringLiteral("Comment");
const QString kExtensionSuffix = QStringLiteral(".pfj");

constexpr char kLineEnd = '\n';
constexpr char kPairSeparator = '\t';
constexpr char kKeySeparator = '=';
// Each token may hold one byte more than its limit.
constexpr qsizetype kHeaderLimit = 32;
// This and the next two limits count encoded bytes, not characters: 100 kana take 300 bytes in
// UTF-8 and are too long for a comment.
constexpr qsizetype kCommentLimit = 255;
constexpr qsizetype kKeyLimit = 128;
constexpr qsizetype kValueLimit = 512;
// A device type longer than this is not read as a number.
constexpr qsizetype kMaxDeviceTypeDigits = 2;

constexpr int kCodeOther = 0;
constexpr int kCodeEUCJP = 2;
constexpr int kCodeCP1252 = 3;
constexpr int kCodeGBK = 4;

// An empty field leaves text unset. eof means that the data ran out before a delimiter or the
// limit was met, so a last field without its delimiter is not usable even when it has text.
struct Token
{
    std::optional<QString> text;
    bool eof = false;
    bool usable() const { return text.has_value() && !eof; }
};

// Reads bytes up to the delimiter (consumed) or the end of the data. A token
// that grew past the limit ends without consuming what follows.
Token getToken(const QByteArray &data, qsizetype &position, char delimiter, qsizetype limit,
               platform::TextEncoding encoding)
{
    Token token;
    QByteArray bytes;
    // A field of exactly `limit` bytes still has its delimiter consumed; one byte more fills the
    // token and leaves the delimiter for the next call. With limit 255, a 256-byte comment would
    // leave its line end at the front of the first key.
    while (bytes.size() <= limit) {
        if (position >= data.size()) {
            token.eof = true;
            break;
        }
        const char byte = data[position++];
        if (byte == delimiter)
            break;
        bytes.append(byte);
    }
    if (!bytes.isEmpty())
        token.text = platform::decode(bytes, encoding);
    return token;
}

QString shown(const Token &token)
{
    return token.text ? *token.text : QStringLiteral("(null)");
}

// ASCII digits only: QChar's own test also accepts digits of other scripts, for which subtracting
// '0' in leadingInteger gives wrong values.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The leading decimal number of the text, 0 when there is none.
int leadingInteger(const QString &text)
{
    // Has no overflow check; parse passes texts of one or two characters only.
    int value = 0;
    for (const QChar c : text) {
        if (!isDigit(c))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The checks and the writer all take their text from here, so what is measured is what is stored.
// Bools become 1 or 0, not Qt's "true" and "false"; 2.9 becomes "2" and -2.9 becomes "-2".
QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (platform::isNumber(value))
        return QString::number(static_cast<long long>(value.toDouble())); // toward zero
    return value.toString();
}

// Texts that would end their field early corrupt every field after them.
QString formatProblem(const QString &comment, const QVariantMap &options)
{
    // Tabs and equals signs are fine in a comment, because it is read up to the line end alone.
    if (comment.contains(QLatin1Char(kLineEnd)))
        return QStringLiteral("the comment holds a line end");
    // The reader takes a favorite without option pairs for a damaged file.
    if (options.isEmpty())
        return QStringLiteral("it holds no options");
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        // An equals sign would end the name early, and leading tabs would be lost, since parse
        // strips them as separator remains.
        const QString &key = it.key();
        if (key.isEmpty() || key.startsWith(QLatin1Char(kPairSeparator)) || key.contains(QLatin1Char(kKeySeparator))
            || key.contains(QLatin1Char(kLineEnd)))
            return QStringLiteral("the option name \"%1\" cannot be stored").arg(key);
        // Line ends and equals signs may stay in a value: only a tab ends it.
        if (valueText(it.value()).contains(QLatin1Char(kPairSeparator)))
            return QStringLiteral("the value of \"%1\" holds a tab").arg(key);
    }
    return QString();
}

// Texts longer than the reader takes would spill into the next field when read
// back (a long comment into the first key, a long key into its value).
QString lengthProblem(const QString &comment, const QVariantMap &options, platform::TextEncoding encoding)
{
    const auto tooLong = [encoding](const QString &text, qsizetype limit) {
        const auto bytes = platform::encode(text, encoding);
        return bytes && bytes->size() > limit; // unencodable texts are reported later
    };
    if (tooLong(comment, kCommentLimit))
        return QStringLiteral("the comment is longer than %1 bytes").arg(kCommentLimit);
    // Every key but the first is read together with the TAB before it.
    constexpr qsizetype kWritableKeyLength = kKeyLimit - 1;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        // With its TAB, a 127-byte name makes 128 bytes and its equals sign is still consumed; a
        // 128-byte name would leave that sign to start the value. The first name has no TAB before
        // it but is held to the same limit.
        if (tooLong(it.key(), kWritableKeyLength))
            return QStringLiteral("the option name \"%1\" is longer than %2 bytes")
                .arg(it.key(), QString::number(kWritableKeyLength));
        if (tooLong(valueText(it.value()), kValueLimit))
            return QStringLiteral("the value of \"%1\" is longer than %2 bytes")
                .arg(it.key(), QString::number(kValueLimit));
    }
    return QString();
}

} // namespace

FavoriteFile FavoriteFile::favoriteFileWithContentsOfFile(const QString &path)
{
    return favoriteFileWithContentsOfFile(path, AppPreference::sharedInstance().destinationIotType());
}

FavoriteFile FavoriteFile::favoriteFileWithContentsOfFile(const QString &path, int requiredDeviceType)
{
    FavoriteFile favorite;
    // A default record has version 0, which is also a valid file version; without this reset a
    // missing file would look like a successfully read one.
    favorite.resetToUnread();
    favorite.readFromFile(path, requiredDeviceType);
    return favorite;
}

// Version -1 marks the failure. Encoding -1 alone does not, since files of version 0 and 1 carry
// no code and keep that value too.
void FavoriteFile::resetToUnread()
{
    m_version = -1;
    m_iotType = 0;
    m_encoding = -1;
    m_comment = QString();
    m_options = QVariantMap();
}

void FavoriteFile::readFromFile(const QString &path, int requiredDeviceType)
{
    // An empty path is the one failure here that leaves no log line.
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        platform::log::write(
            QStringLiteral("### ## exception caught \"%1\" \"%2\", whlie reading from \"%3\".")
                .arg(QStringLiteral("File not found"), QStringLiteral("\"%1\" not found").arg(path), path));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::log::write(QStringLiteral("### ## fail to open \"%1\" (%2)").arg(path, file.errorString()));
        return;
    }
    const QByteArray contents = file.readAll();
    if (!parse(contents, kFormatVersion, requiredDeviceType))
        resetToUnread();
}

// One position moves through header lines, optional comment and pairs, and each getToken call
// continues where the last stopped. Results stay in locals until the end.
bool FavoriteFile::parse(const QByteArray &contents, int allowVersion, int deviceType)
{
    using platform::TextEncoding;
    qsizetype position = 0;

    const Token version = getToken(contents, position, kLineEnd, kHeaderLimit, TextEncoding::ASCII);
    // usable() has to come first, as the later tests dereference the text. The version must be a
    // single digit, so "02" fails, and so does "2" followed by a carriage return.
    if (!version.usable() || version.text->size() != 1 || !isDigit(version.text->at(0))
        || leadingInteger(*version.text) > allowVersion) {
        platform::log::write(QStringLiteral("### ## allowVersion is invalid \"%1\" (%2 required)")
                                 .arg(shown(version), QString::number(allowVersion)));
        return false;
    }
    const int versionNumber = leadingInteger(*version.text);

    const Token iotType = getToken(contents, position, kLineEnd, kHeaderLimit, TextEncoding::ASCII);
    int iotTypeNumber = 0;
    // Texts of more than two characters, or without a leading digit, leave the number at 0: "4"
    // gives 4, "004" gives 0.
    if (iotType.usable() && iotType.text->size() <= kMaxDeviceTypeDigits && isDigit(iotType.text->at(0)))
        iotTypeNumber = leadingInteger(*iotType.text);
    if (!iotType.usable() || iotTypeNumber != deviceType) {
        platform::log::write(QStringLiteral("### ## iotType is invalid format \"%1\" (%2 required)")
                                 .arg(shown(iotType), QString::number(deviceType)));
        return false;
    }

    int encodingCode = -1;
    // Older files have no such line; reading one anyway would swallow the comment or the first
    // pairs.
    if (versionNumber >= 2) {
        const Token code = getToken(contents, position, kLineEnd, kHeaderLimit, TextEncoding::ASCII);
        if (!code.usable() || code.text->size() != 1 || !isDigit(code.text->at(0))) {
            platform::log::write(QStringLiteral("### ## encoding is invalid \"%1\"").arg(shown(code)));
            return false;
        }
        encodingCode = leadingInteger(*code.text);
    }
    // The header lines were read as ASCII; from here on the file's own encoding applies to the
    // comment, names and values. Code -1 takes the default branch.
    const TextEncoding encoding = encodingFromFavoriteLangCode(encodingCode);

    // The comment line is optional: without it the pairs start here.
    const qsizetype pairsStart = position;
    // Looks ahead for the comment key. A longer first option name is cut at this limit, does not
    // match, and is read again in full after the position is put back.
    const Token commentKey = getToken(contents, position, kKeySeparator, kHeaderLimit, TextEncoding::ASCII);
    if (!commentKey.usable())
        return false;
    QString comment;
    if (*commentKey.text == kCommentKey) {
        const Token text = getToken(contents, position, kLineEnd, kCommentLimit, encoding);
        // An empty comment becomes an empty, non-null string; the string stays null only when the
        // file has no comment line.
        comment = text.usable() ? *text.text : QString(QLatin1String(""));
    } else {
        position = pairsStart;
    }

    QVariantMap options;
    for (;;) {
        // For "a=1\t\tb=2\t\t" the names arrive as "a" and "\tb", because each value consumes just
        // one TAB. The last TAB is then read as a name that runs into the end of the data, which
        // is the normal way out of the loop.
        const Token key = getToken(contents, position, kKeySeparator, kKeyLimit, encoding);
        if (!key.usable())
            break;
        QString name = *key.text;
        // The second TAB after a value belongs to the pair separator.
        while (name.startsWith(QLatin1Char(kPairSeparator)))
            name.remove(0, 1);
        const Token value = getToken(contents, position, kPairSeparator, kValueLimit, encoding);
        // A repeated name keeps its last value. A value that reaches the end of the data without a
        // TAB is stored as empty text.
        options.insert(name, value.usable() ? *value.text : QString(QLatin1String("")));
        if (value.eof)
            break;
    }
    if (options.isEmpty())
        return false;

    m_version = versionNumber;
    m_iotType = iotTypeNumber;
    // Keeps the code as it stood in the file: an unknown 7 stays 7 although the text was decoded
    // as Shift JIS.
    m_encoding = encodingCode;
    m_comment = comment;
    m_options = options;
    return true;
}

bool FavoriteFile::writeToFile(const QString &path) const
{
    const AppPreference &preference = AppPreference::sharedInstance();
    return writeToFile(path, preference.destinationIotType(), preference.stringEncodingForServer());
}

// Only the comment and options come from the record; its own version, device type and encoding are
// not consulted. All checks and the encoding run before the disk is touched.
bool FavoriteFile::writeToFile(const QString &path, int deviceType, platform::TextEncoding encoding) const
{
    if (path.isEmpty())
        return false;
    QString problem = formatProblem(m_comment, m_options);
    if (problem.isEmpty())
        problem = lengthProblem(m_comment, m_options, encoding);
    if (!problem.isEmpty()) {
        platform::log::write(QStringLiteral("### ## fail to write favorite \"%1\" (%2)").arg(path, problem));
        return false;
    }

    // The comment line is written even when empty. Without it, an option named "Comment" that
    // comes first would be read back as the comment.
    QString text = m_comment.isEmpty() ? kCommentKey + QLatin1Char('=') + QLatin1Char(kLineEnd)
                                       : kCommentKey + QLatin1Char('=') + m_comment + QLatin1Char(kLineEnd);
    // The map is sorted by name, so equal options give equal bytes, such as "a=1\t\tb=2\t\t".
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it)
        text += it.key() + QLatin1Char('=') + valueText(it.value()) + QLatin1Char(kPairSeparator)
                + QLatin1Char(kPairSeparator);
    // The text is encoded as a whole, so one character that does not fit stops the entire write.
    const auto body = platform::encode(text, encoding);
    if (!body) {
        platform::log::write(QStringLiteral("### ## fail to write favorite \"%1\" (%2)")
                                 .arg(path, QStringLiteral("the text has characters the encoding cannot hold")));
        return false;
    }
    // Device type 4 with UTF-8 gives "2\n4\n5\n". These lines are plain ASCII, whatever the
    // encoding of the body.
    QByteArray bytes = QByteArray::number(kFormatVersion) + kLineEnd + QByteArray::number(deviceType) + kLineEnd
                       + QByteArray::number(favoriteLangCodeFromEncoding(encoding)) + kLineEnd;
    bytes += *body;

    // Written beside the target and renamed, so a failed write never leaves a
    // truncated favorite in place of a good one.
    QString error;
    if (!platform::atomicfile::write(path, bytes, &error)) {
        platform::log::write(QStringLiteral("### ## fail to write favorite \"%1\" (%2)").arg(path, error));
        return false;
    }
    return true;
}

// An empty but non-null text does replace the comment, which is how to clear it.
void FavoriteFile::setComment(const QString &comment)
{
    if (!comment.isNull())
        m_comment = comment;
}

bool FavoriteFile::hasExtension(const QString &path)
{
    return path.endsWith(kExtensionSuffix, Qt::CaseSensitive);
}

// Appends without looking at the path: "a.pfj" becomes "a.pfj.pfj", so test hasExtension first
// where the suffix may be there already.
QString FavoriteFile::stringByAppendingExtension(const QString &path)
{
    if (path.isNull())
        return QString();
    return path + kExtensionSuffix;
}

QString FavoriteFile::nameWithPath(const QString &path)
{
    if (path.isNull())
        return QString();
    QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts at the last dot, whatever the extension: "/x/My.v2.pfj" gives "My.v2". A name whose
    // only dot comes first, such as ".pfj", stays whole.
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString FavoriteFile::pathWithName(const QString &name, const QString &folder)
{
    if (name.isNull() || folder.isNull())
        return QString();
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + name + kExtensionSuffix;
}

QString FavoriteFile::nameAppendingClassic(const QString &name)
{
    return name + QStringLiteral(" (Classic)");
}

// Encodings without a code of their own, Shift JIS and ASCII among them, share 0 and are read back
// as Shift JIS. A new code needs a case in both switches.
int FavoriteFile::favoriteLangCodeFromEncoding(platform::TextEncoding encoding)
{
    switch (encoding) {
    case platform::TextEncoding::JapaneseEUC: return kCodeEUCJP;
    case platform::TextEncoding::WindowsCP1252: return kCodeCP1252;
    case platform::TextEncoding::GBK: return kCodeGBK;
    case platform::TextEncoding::UTF8: return kUTF8EncodingCode;
    default: return kCodeOther;
    }
}

platform::TextEncoding FavoriteFile::encodingFromFavoriteLangCode(int code)
{
    switch (code) {
    case kCodeEUCJP: return platform::TextEncoding::JapaneseEUC;
    case kCodeCP1252: return platform::TextEncoding::WindowsCP1252;
    case kCodeGBK: return platform::TextEncoding::GBK;
    case kUTF8EncodingCode: return platform::TextEncoding::UTF8;
    default:
        // Code 0, unknown codes and files without a code come from Shift JIS writers.
        return platform::TextEncoding::ShiftJIS;
    }
}
