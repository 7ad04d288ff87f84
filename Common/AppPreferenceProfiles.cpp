// Favorite saving and the profile (.cps) reader.
//
// A profile is a text of key=value lines, written with CR LF line ends. Each line
// loses exactly the line end it has, whichever it is, so files written with LF or
// CR line ends read the same as CR LF ones and a last line without a line end keeps
// all of its characters.

#include "Common/AppPreference.h"

#include "Common/BundleSupport.h"
#include "Common/FavoriteFile.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kFileNotFoundName = QStringLiteral("File not found");
const QString kErrorName = QStringLiteral("Error");
const QString kFailToSaveFavoriteReason = QStringLiteral("msgFailToSaveFavorite");

/// Profiles that are not in the server encoding are DOS Latin 1 files.
constexpr platform::TextEncoding kProfileFallbackEncoding = platform::TextEncoding::DOSLatin1;
constexpr char16_t kByteOrderMark = 0xFEFF;

constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kNextLine = 0x0085;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

bool isLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u == kCarriageReturn || u == kLineFeed || u == kNextLine || u == kLineSeparator || u == kParagraphSeparator;
}

// Stores the entry of one line without its line end, when it has a key and "=".
void addEntryOfLine(QStringView line, QVariantMap &entries)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    const qsizetype equals = line.indexOf(u'=', start);
    if (equals <= start)
        return; // no "=", or nothing before it
    entries.insert(line.mid(start, equals - start).toString(), line.mid(equals + 1).toString());
}

} // namespace

QString AppPreference::saveFavoriteOnFavoriteDirectory(const QString &name, const QString &comment,
                                                       const QVariantMap &content) const
{
    if (name.isNull())
        return QString();
    const QStringList folders = favoriteFolderPathArray(true);
    const QString path = FavoriteFile::pathWithName(name, folders.value(0));
    FavoriteFile favorite;
    favorite.setOptions(content);
    favorite.setComment(comment);
    if (path.isNull() || !favorite.writeToFile(path)) {
        // The user must hear of it: a favorite they believe saved would be missing.
        platform::log::writef(QStringLiteral("### ## fail to save favorite \"%@\""), {path.isNull() ? name : path});
        platform::raise(BSLocalizedString(kErrorName), BSLocalizedString(kFailToSaveFavoriteReason));
    }
    return path;
}

std::optional<QVariantMap> AppPreference::profileDictionaryWithContentsOfFile(const QString &path) const
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        platform::raise(kFileNotFoundName, QStringLiteral("%1 not found").arg(path));

    QFile file(path);
    QString error;
    std::optional<QString> text;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            error = file.errorString();
        else
            text = _profileTextWithData(data);
        if (!text && error.isEmpty())
            error = QStringLiteral("the text is neither in the server encoding nor in code page 850");
    }
    if (!text) {
        platform::log::writef(QStringLiteral("### ## fail to read \"%@\" (encoding=%d, error=%@)"),
                              {info.fileName(), QString::number(unsigned(stringEncodingForServer())), error});
        return std::nullopt;
    }
    return _profileDictionaryWithText(*text);
}

std::optional<QString> AppPreference::_profileTextWithData(const QByteArray &data) const
{
    std::optional<QString> text = platform::decode(data, stringEncodingForServer());
    if (!text)
        text = platform::decode(data, kProfileFallbackEncoding);
    // An editor's byte-order mark is not part of the first key.
    if (text && text->startsWith(QChar(kByteOrderMark)))
        text->remove(0, 1);
    return text;
}

QVariantMap AppPreference::_profileDictionaryWithText(const QString &text)
{
    QVariantMap entries;
    const QStringView all(text);
    qsizetype lineStart = 0;
    while (lineStart < all.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < all.size() && !isLineEnd(all.at(lineEnd)))
            ++lineEnd;
        addEntryOfLine(all.mid(lineStart, lineEnd - lineStart), entries);
        if (lineEnd >= all.size())
            break;
        // CR LF is one line end; every other line end is one character.
        const bool crlf = all.at(lineEnd) == kCarriageReturn && lineEnd + 1 < all.size()
                          && all.at(lineEnd + 1) == kLineFeed;
        lineStart = lineEnd + (crlf ? 2 : 1);
    }
    return entries;
}
