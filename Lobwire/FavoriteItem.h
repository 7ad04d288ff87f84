#pragma once
// One favorite as the favorite lists show it (name, comment, the path of its .pfj
// file), with the rules every favorite name and comment must meet and the order
// in which favorites are listed: the current setting first, then the default
// favorite, then the saved favorites by the paths of their files. Those two fixed
// rows are the items without a file that carry their names; a saved favorite
// never takes either name.
//
// A favorite's name becomes a file name in the favorite folder, so besides the
// localized set of invalid characters "/" and NUL are never allowed and a name may
// not begin with "." (a hidden file).

#include "platform/TextEncoding.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class FavoriteItem
{
public:
    /// Keys of the backing dictionary.
    static inline const QString kNameKey = QStringLiteral("name");
    static inline const QString kCommentKey = QStringLiteral("comment");
    static inline const QString kPathKey = QStringLiteral("path");

    /// The longest name (bytes of the default C-string encoding) and comment
    /// (bytes of the favorite file's encoding, the server encoding).
    static constexpr int kMaxNameLength = 27;
    static constexpr int kMaxCommentLength = 255;

    FavoriteItem() = default;
    explicit FavoriteItem(const QString &name);
    static FavoriteItem favoriteItemWithName(const QString &name) { return FavoriteItem(name); }

    /// The stored values; null when absent.
    QString name() const;
    QString comment() const;
    QString path() const;
    /// A null text is ignored: the old value stays.
    void setName(const QString &name);
    void setComment(const QString &comment);
    void setPath(const QString &path);
    const QVariantMap &dictionary() const { return _dictionary; }

    /// The list order: negative when this item comes before `other`, positive after,
    /// 0 for the same place.
    int compare(const FavoriteItem &other) const;
    bool operator<(const FavoriteItem &other) const { return compare(other) < 0; }

    /// "<FavoriteItem: 0x… name:"…">" for log lines.
    QString description() const;

    /// The encoding a comment is stored and counted in (the favorite file's): the
    /// comment fields count their limit in it too.
    static platform::TextEncoding commentEncoding();

    static int maxNameLength() { return kMaxNameLength; }
    static int maxCommentLength() { return kMaxCommentLength; }

    /// "<" + the localized "CurrentSetting" + ">": the row of the current setting.
    static QString currentSettingName();
    /// The localized "DefaultFavorite": the favorite of the defaults.
    static QString defaultFavoriteName();
    /// Whether the text is the default favorite's name, exactly; false for null.
    static bool isEqualToDefaultFavoriteName(const QString &text);

    /// nullopt for a valid name (a null text counts as valid), else the localized
    /// message ("Invalid favorite name"; "Invalid favorite name2" for the name of
    /// a fixed row: the default favorite's or the current setting's).
    static std::optional<QString> checkName(const QString &text);
    /// nullopt for a valid comment, else the localized "Invalid favorite comment":
    /// too long, a line end, or a character the favorite file cannot hold.
    static std::optional<QString> checkComment(const QString &text);

private:
    QVariantMap _dictionary;
};
