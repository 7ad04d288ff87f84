#include "Lobwire/FavoriteItem.h"

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/TextUtilities.h"
#include "platform/TextEncoding.h"

namespace {

const QString kCurrentSettingKey = QStringLiteral("CurrentSetting");
const QString kDefaultFavoriteKey = QStringLiteral("DefaultFavorite");
const QString kInvalidCharsKey = QStringLiteral("characterSet_InvalidCharsForFavorite");
const QString kInvalidNameKey = QStringLiteral("Invalid favorite name");
const QString kFixedRowNameTakenKey = QStringLiteral("Invalid favorite name2");
const QString kInvalidCommentKey = QStringLiteral("Invalid favorite comment");

/// Characters no favorite name may hold whatever the localized set says: they
/// would take the file out of the favorite folder or cut its name short.
const QString kAlwaysInvalidChars = QStringLiteral("/") + QChar(u'\0');
/// A name beginning with it would be a hidden file.
constexpr QChar kHiddenFilePrefix = u'.';

QString stringValue(const QVariantMap &dictionary, const QString &key)
{
    const auto it = dictionary.constFind(key);
    return it == dictionary.constEnd() ? QString() : it->toString();
}

/// The invalid characters: the localized set (none when the strings table has no
/// entry, which answers the key itself) and the ones that are always invalid.
QString invalidCharacters()
{
    const QString localized = BSLocalizedString(kInvalidCharsKey);
    return (localized == kInvalidCharsKey ? QString() : localized) + kAlwaysInvalidChars;
}

bool holdsAnyOf(const QString &text, const QString &characters)
{
    for (const QChar c : text)
        if (characters.contains(c))
            return true;
    return false;
}

/// Only space separators and TABs; line ends do not count as white space here.
bool isOnlyWhiteSpace(const QString &text)
{
    for (const QChar c : text)
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    return true;
}

} // namespace

FavoriteItem::FavoriteItem(const QString &name)
{
    setName(name);
}

QString FavoriteItem::name() const
{
    return stringValue(_dictionary, kNameKey);
}

QString FavoriteItem::comment() const
{
    return stringValue(_dictionary, kCommentKey);
}

QString FavoriteItem::path() const
{
    return stringValue(_dictionary, kPathKey);
}

void FavoriteItem::setName(const QString &name)
{
    if (!name.isNull())
        _dictionary.insert(kNameKey, name);
}

void FavoriteItem::setComment(const QString &comment)
{
    if (!comment.isNull())
        _dictionary.insert(kCommentKey, comment);
}

void FavoriteItem::setPath(const QString &path)
{
    if (!path.isNull())
        _dictionary.insert(kPathKey, path);
}

int FavoriteItem::compare(const FavoriteItem &other) const
{
    constexpr int kAscending = -1;
    constexpr int kDescending = 1;
    const QString current = currentSettingName();
    const QString defaultName = defaultFavoriteName();
    // The two fixed rows have no file. A saved favorite that carries one of their
    // names (a file made before those names were refused, or put there by hand)
    // sorts with the other favorites, so that it never takes a fixed row's place.
    const QString mine = name();
    const QString theirs = other.name();
    const bool iHaveAFile = _dictionary.contains(kPathKey);
    const bool theyHaveAFile = other._dictionary.contains(kPathKey);
    const bool iAmCurrent = !iHaveAFile && mine == current;
    const bool theyAreCurrent = !theyHaveAFile && theirs == current;
    if (iAmCurrent)
        return kAscending;
    if (!iHaveAFile && mine == defaultName)
        return theyAreCurrent ? kDescending : kAscending;
    if (theyAreCurrent || (!theyHaveAFile && theirs == defaultName))
        return kDescending;
    const bool bothHavePaths = iHaveAFile && theyHaveAFile;
    const int order = bothHavePaths ? QString::compare(path(), other.path(), Qt::CaseSensitive)
                                    : QString::compare(mine, theirs, Qt::CaseSensitive);
    return order < 0 ? kAscending : (order > 0 ? kDescending : 0);
}

QString FavoriteItem::description() const
{
    return QStringLiteral("<FavoriteItem: 0x%1 name:\"%2\">").arg(reinterpret_cast<quintptr>(this), 0, 16).arg(name());
}

QString FavoriteItem::currentSettingName()
{
    return QStringLiteral("<%1>").arg(BSLocalizedString(kCurrentSettingKey));
}

QString FavoriteItem::defaultFavoriteName()
{
    return BSLocalizedString(kDefaultFavoriteKey);
}

bool FavoriteItem::isEqualToDefaultFavoriteName(const QString &text)
{
    return !text.isNull() && text == defaultFavoriteName();
}

std::optional<QString> FavoriteItem::checkName(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    const QString invalid = BSLocalizedString(kInvalidNameKey);
    if (text.isEmpty() || lengthByBytes(text) > kMaxNameLength)
        return invalid;
    if (holdsAnyOf(text, invalidCharacters()) || text.startsWith(kHiddenFilePrefix))
        return invalid;
    if (isOnlyWhiteSpace(text))
        return invalid;
    // The fixed rows' names: a favorite of either name could not be told from the row.
    if (isEqualToDefaultFavoriteName(text) || text == currentSettingName())
        return BSLocalizedString(kFixedRowNameTakenKey);
    return std::nullopt;
}

platform::TextEncoding FavoriteItem::commentEncoding()
{
    return AppPreference::sharedInstance().stringEncodingForServer();
}

std::optional<QString> FavoriteItem::checkComment(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    // Counted as the favorite file holds it (the server encoding), where the
    // comment is one line: a line end would end it there.
    const auto bytes = platform::encode(text, commentEncoding());
    if (!bytes || bytes->size() > kMaxCommentLength || text.contains(u'\n') || text.contains(u'\r'))
        return BSLocalizedString(kInvalidCommentKey);
    return std::nullopt;
}
