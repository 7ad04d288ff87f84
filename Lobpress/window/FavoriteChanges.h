#pragma once
// What the favorites manager carries out when the user presses OK: deleted
// favorites go to the Trash, changed comments are written back, renamed favorites
// move to their new names, imported files are copied (or written, when renamed or
// commented) into the favorite folder.
//
// Two rules keep the user's files safe:
//   - only files inside the favorite folders are ever moved to the Trash: a row
//     deleted after it was imported leaves the user's original where it is;
//   - a file that is already there is never replaced. Renames run in an order in
//     which each target name is free (two favorites that swap names both arrive);
//     a name held by a file that is not part of the changes (one added meanwhile)
//     is reported, and both files are kept.

#include "Lobwire/FavoriteItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lobpress::window {

struct FavoriteChangeRequest
{
    /// The favorite folders (`favoriteFolderPathArray`); files inside them are saved
    /// favorites, every other path an imported file.
    QStringList favoriteFolders;
    /// Where imported files go (the first favorite folder).
    QString favoriteFolder;
    /// The saved and imported favorites as the sheet leaves them (rows without a
    /// path are skipped).
    QList<FavoriteItem> rows;
    /// The rows deleted in the sheet.
    QList<FavoriteItem> removed;
    /// The comment each file had when the sheet listed it, by path: a row's comment
    /// is written only when it differs from this one (what the user changed), so a
    /// comment changed on disk meanwhile stays. A path without an entry is
    /// compared with the file as it is now.
    QHash<QString, QString> listedComments;
};

struct FavoriteChangeResult
{
    /// The names that were not taken because a file of that name was already there.
    QStringList takenNames;
    /// The files moved to the Trash.
    QStringList trashed;
    /// The names of the favorites whose comment could not be written.
    QStringList unwrittenNames;
};

/// Carries out the changes; failures other than taken names and unwritten comments
/// are logged only.
FavoriteChangeResult applyFavoriteChanges(const FavoriteChangeRequest &request);

/// Whether the path lies inside one of the folders (resolved, so "/a/b2" is not
/// inside "/a/b", nor "/a/b/../c").
bool isPathInsideFolders(const QString &path, const QStringList &folders);

} // namespace lobpress::window
