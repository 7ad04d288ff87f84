#include "Lobpress/window/FavoriteChanges.h"

#include "Common/FavoriteFile.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <vector>

namespace lobpress::window {

namespace {

/// Hidden names (the favorite lists skip dot files) for files on their way.
const QString kTemporaryTemplate = QStringLiteral("/.favorite-XXXXXX");

/// The path with links and "." / ".." resolved; for a file that is not there, its
/// folder's resolved path and its name.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return folder + u'/' + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

bool exists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

/// A move that never replaces: QFile::rename refuses an existing target, and on
/// Linux makes the check and the move one step (renameat2 without replace).
bool moveWithoutReplacing(const QString &from, const QString &to, QString *error)
{
    QFile file(from);
    if (file.rename(to))
        return true;
    *error = file.errorString();
    return false;
}

/// Writes the favorite under `target` unless a file is there: written beside it
/// under a hidden name first, then moved into place without replacing.
bool writeWithoutReplacing(const FavoriteFile &favorite, const QString &target, bool *taken)
{
    *taken = false;
    QTemporaryFile temporary(QFileInfo(target).absolutePath() + kTemporaryTemplate);
    if (!temporary.open())
        return false;
    const QString path = temporary.fileName();
    temporary.close();
    if (!favorite.writeToFile(path))
        return false;
    QString error;
    if (moveWithoutReplacing(path, target, &error))
        return true;
    *taken = exists(target);
    return false;
}

struct Rename
{
    QString from;
    QString to;
    QString name; ///< the row's name, reported when taken
};

/// Moves every rename whose target is free, again and again; a ring of renames
/// (A to B, B to A) is opened by parking one file under a hidden name. What is
/// left wants a name that a file outside the renames holds.
QStringList carryOutRenames(std::vector<Rename> pending)
{
    QStringList taken;
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            if (exists(it->to)) {
                ++it;
                continue;
            }
            QString error;
            if (!moveWithoutReplacing(it->from, it->to, &error)) {
                if (exists(it->to)) { // taken in the meantime: try again below
                    ++it;
                    continue;
                }
                platform::log::writef(QStringLiteral("### ## can't move \"%@\" to \"%@\" %@"),
                                      {it->from, it->to, error});
            }
            it = pending.erase(it);
            progress = true;
        }
        if (progress)
            continue;

        // Every target is held. Follow a chain of renames; when it comes back to
        // where it began it is a ring, and parking its first file frees its name.
        bool opened = false;
        for (Rename &start : pending) {
            const Rename *step = &start;
            for (size_t hops = 0; hops < pending.size() && !opened; ++hops) {
                const auto next = std::find_if(pending.begin(), pending.end(),
                                               [&](const Rename &r) { return resolved(r.from) == resolved(step->to); });
                if (next == pending.end())
                    break;
                if (&*next == &start) {
                    QTemporaryFile parking(QFileInfo(start.from).absolutePath() + kTemporaryTemplate);
                    if (!parking.open())
                        break;
                    const QString parked = parking.fileName();
                    parking.close();
                    parking.remove();
                    QString error;
                    if (moveWithoutReplacing(start.from, parked, &error)) {
                        start.from = parked;
                        opened = true;
                    }
                    break;
                }
                step = &*next;
            }
            if (opened)
                break;
        }
        if (opened)
            continue;

        for (const Rename &rename : pending) {
            platform::log::writef(QStringLiteral("### ## can't move \"%@\" to \"%@\" %@"),
                                  {rename.from, rename.to, QStringLiteral("a file of that name is there")});
            taken.append(rename.name);
        }
        break;
    }
    return taken;
}

} // namespace

bool isPathInsideFolders(const QString &path, const QStringList &folders)
{
    if (path.isEmpty())
        return false;
    const QString file = resolved(path);
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QString root = resolved(folder);
        if (!root.endsWith(u'/'))
            root += u'/';
        if (file.startsWith(root))
            return true;
    }
    return false;
}

FavoriteChangeResult applyFavoriteChanges(const FavoriteChangeRequest &request)
{
    FavoriteChangeResult result;

    // Deleted rows: only saved favorites go to the Trash.
    for (const FavoriteItem &item : request.removed) {
        const QString path = item.path();
        if (path.isEmpty() || !isPathInsideFolders(path, request.favoriteFolders))
            continue;
        QFile file(path);
        if (file.moveToTrash())
            result.trashed.append(path);
        else
            platform::log::writef(QStringLiteral("### ## can't move \"%@\" to the Trash %@"),
                                  {path, file.errorString()});
    }

    std::vector<Rename> renames;
    struct Import
    {
        QString from;
        QString target;
        QString name;
        bool rewrite = false;
        FavoriteFile favorite;
    };
    std::vector<Import> imports;

    for (const FavoriteItem &item : request.rows) {
        const QString path = item.path();
        if (path.isEmpty())
            continue;
        FavoriteFile favorite = FavoriteFile::favoriteFileWithContentsOfFile(path);
        const bool reads = favorite.version() != -1;
        const bool nameChanged = item.name() != FavoriteFile::nameWithPath(path);
        // A file without a comment line has the empty comment; a comment typed for
        // it is a change like any other.
        const QString rowComment = item.comment().isNull() ? QString() : item.comment();
        const auto listed = request.listedComments.constFind(path);
        const QString before = listed != request.listedComments.cend() ? *listed : favorite.comment();
        const bool commentChanged = reads && rowComment != before;

        if (isPathInsideFolders(path, request.favoriteFolders)) {
            if (commentChanged) {
                favorite.setComment(rowComment.isNull() ? QStringLiteral("") : rowComment);
                if (!favorite.writeToFile(path)) {
                    platform::log::writef(QStringLiteral("### ## can't write \"%@\""), {path});
                    result.unwrittenNames.append(item.name());
                }
            }
            if (nameChanged)
                renames.push_back(
                    {path, FavoriteFile::pathWithName(item.name(), QFileInfo(path).absolutePath()), item.name()});
            continue;
        }

        // An imported file: it stays where it was; a copy joins the favorites.
        if (!reads) {
            platform::log::writef(QStringLiteral("### ## can't copy \"%@\" to \"%@\" %@"),
                                  {path, request.favoriteFolder, QStringLiteral("not a favorite file")});
            continue;
        }
        Import import;
        import.from = path;
        import.rewrite = nameChanged || commentChanged;
        import.name = import.rewrite ? item.name() : FavoriteFile::nameWithPath(path);
        import.target = FavoriteFile::pathWithName(import.name, request.favoriteFolder);
        if (import.rewrite)
            favorite.setComment(rowComment.isNull() ? QStringLiteral("") : rowComment);
        import.favorite = favorite;
        imports.push_back(import);
    }

    // Renames first, so that a name one of them gives up is free for an import.
    result.takenNames += carryOutRenames(std::move(renames));

    for (const Import &import : imports) {
        if (import.target.isEmpty())
            continue;
        bool taken = exists(import.target);
        if (!taken) {
            if (import.rewrite) {
                if (writeWithoutReplacing(import.favorite, import.target, &taken))
                    continue;
            } else {
                QFile source(import.from);
                if (source.copy(import.target))
                    continue;
                taken = exists(import.target);
            }
        }
        platform::log::writef(
            QStringLiteral("### ## can't copy \"%@\" to \"%@\" %@"),
            {import.from, import.target,
             taken ? QStringLiteral("a file of that name is there") : QStringLiteral("write failed")});
        if (taken)
            result.takenNames.append(import.name);
        else
            result.unwrittenNames.append(import.name);
    }
    return result;
}

} // namespace lobpress::window
