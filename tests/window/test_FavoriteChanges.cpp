// What the favorites manager carries out on OK, against a real favorite folder of
// .pfj files: renames, comments, deletions to the Trash, imports, and the cases
// where names collide. No file is ever replaced, and only files inside the
// favorite folders ever go to the Trash.

#include "FavoriteFolderFixture.h"
#include "Lobpress/window/FavoriteChanges.h"

#include <QFile>

using namespace favoritetest;
using lobpress::window::applyFavoriteChanges;
using lobpress::window::FavoriteChangeRequest;
using lobpress::window::isPathInsideFolders;

namespace {

/// One row as the sheet leaves it: the file it stands for (in the favorite
/// folder, or elsewhere for an import), its name and comment. A null comment
/// keeps the file's own.
struct Row
{
    QString file;
    bool imported = false;
    QString name;
    QString comment;
};

struct Case
{
    const char *what;
    QStringList saved;          ///< favorites in the folder, by name (origin = name)
    QStringList elsewhere;      ///< files the user imports from, by name
    QList<Row> rows;            ///< the saved and imported rows at OK
    QList<Row> removed;         ///< the rows deleted
    QStringList addedMeanwhile; ///< files that appear in the folder while the sheet is open (origin "new-NAME")
    QMap<QString, QString> expectFolder;   ///< file name -> origin afterwards
    QMap<QString, QString> expectComments; ///< file name -> comment, where it changed
    QStringList expectTaken;
    QStringList expectTrashed; ///< file names now in the Trash
};

class FavoriteChangesTest : public FavoriteFolderFixture
{
protected:
    QString comment(const QString &origin) { return QStringLiteral("about ") + origin; }

    FavoriteItem item(const Row &row)
    {
        FavoriteItem result(row.name);
        const QString path = row.imported ? outside(row.file) : inFolder(row.file);
        result.setPath(path);
        result.setComment(row.comment.isNull() ? comment(row.file) : row.comment);
        return result;
    }
};

} // namespace

TEST_F(FavoriteChangesTest, TableOfOperations)
{
    const QString kNew = QStringLiteral("new-");
    const Case cases[] = {
        {"rename",
         {"A", "B"},
         {},
         {{"A", false, "Renamed", {}}, {"B", false, "B", {}}},
         {},
         {},
         {{"Renamed.pfj", "A"}, {"B.pfj", "B"}},
         {},
         {},
         {}},
        {"comment",
         {"A"},
         {},
         {{"A", false, "A", "two copies, stapled"}},
         {},
         {},
         {{"A.pfj", "A"}},
         {{"A.pfj", "two copies, stapled"}},
         {},
         {}},
        {"rename and comment",
         {"A"},
         {},
         {{"A", false, "Weekly", "bound"}},
         {},
         {},
         {{"Weekly.pfj", "A"}},
         {{"Weekly.pfj", "bound"}},
         {},
         {}},
        {"delete",
         {"A", "B"},
         {},
         {{"B", false, "B", {}}},
         {{"A", false, "A", {}}},
         {},
         {{"B.pfj", "B"}},
         {},
         {},
         {"A.pfj"}},
        {"import",
         {"A"},
         {"X"},
         {{"A", false, "A", {}}, {"X", true, "X", {}}},
         {},
         {},
         {{"A.pfj", "A"}, {"X.pfj", "X"}},
         {{"X.pfj", "about X"}},
         {},
         {}},
        {"import renamed and commented",
         {},
         {"X"},
         {{"X", true, "Poster", "A3, glossy"}},
         {},
         {},
         {{"Poster.pfj", "X"}},
         {{"Poster.pfj", "A3, glossy"}},
         {},
         {}},
        {"imported then deleted: the original stays",
         {"A"},
         {"X"},
         {{"A", false, "A", {}}},
         {{"X", true, "X", {}}},
         {},
         {{"A.pfj", "A"}},
         {},
         {},
         {}},
        {"two favorites swap names",
         {"A", "B"},
         {},
         {{"A", false, "B", {}}, {"B", false, "A", {}}},
         {},
         {},
         {{"A.pfj", "B"}, {"B.pfj", "A"}},
         {{"A.pfj", "about B"}, {"B.pfj", "about A"}},
         {},
         {}},
        {"three favorites in a ring",
         {"A", "B", "C"},
         {},
         {{"A", false, "B", {}}, {"B", false, "C", {}}, {"C", false, "A", {}}},
         {},
         {},
         {{"A.pfj", "C"}, {"B.pfj", "A"}, {"C.pfj", "B"}},
         {},
         {},
         {}},
        {"a chain whose end is free",
         {"A", "B"},
         {},
         {{"A", false, "B", {}}, {"B", false, "C", {}}},
         {},
         {},
         {{"B.pfj", "A"}, {"C.pfj", "B"}},
         {},
         {},
         {}},
        {"rename to the name of a deleted favorite",
         {"A", "B"},
         {},
         {{"A", false, "B", {}}},
         {{"B", false, "B", {}}},
         {},
         {{"B.pfj", "A"}},
         {},
         {},
         {"B.pfj"}},
        {"rename to a name added meanwhile",
         {"A"},
         {},
         {{"A", false, "N", {}}},
         {},
         {"N"},
         {{"A.pfj", "A"}, {"N.pfj", kNew + "N"}},
         {},
         {"N"},
         {}},
        {"import of a name added meanwhile",
         {},
         {"X"},
         {{"X", true, "X", {}}},
         {},
         {"X"},
         {{"X.pfj", kNew + "X"}},
         {},
         {"X"},
         {}},
        {"renamed import of a name added meanwhile",
         {},
         {"X"},
         {{"X", true, "Y", {}}},
         {},
         {"Y"},
         {{"Y.pfj", kNew + "Y"}},
         {},
         {"Y"},
         {}},
        {"a rename and an import want one name",
         {"A"},
         {"X"},
         {{"A", false, "X", {}}, {"X", true, "X", {}}},
         {},
         {},
         {{"X.pfj", "A"}},
         {},
         {"X"},
         {}},
        {"a chain blocked by a file added meanwhile",
         {"A", "B"},
         {},
         {{"A", false, "B", {}}, {"B", false, "N", {}}},
         {},
         {"N"},
         {{"A.pfj", "A"}, {"B.pfj", "B"}, {"N.pfj", kNew + "N"}},
         {},
         {"B", "N"},
         {}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        QDir(home + QStringLiteral("/.local/share/Trash")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        for (const QString &name : c.saved)
            writeFavorite(inFolder(name), name, comment(name));
        for (const QString &name : c.elsewhere)
            writeFavorite(outside(name), name, comment(name));

        FavoriteChangeRequest request;
        request.favoriteFolders = {folder};
        request.favoriteFolder = folder;
        for (const Row &row : c.rows)
            request.rows.append(item(row));
        for (const Row &row : c.removed)
            request.removed.append(item(row));
        for (const QString &name : c.addedMeanwhile)
            writeFavorite(inFolder(name), kNew + name, comment(kNew + name));

        const auto result = applyFavoriteChanges(request);

        EXPECT_EQ(contents(folder), c.expectFolder);
        for (auto it = c.expectComments.cbegin(); it != c.expectComments.cend(); ++it)
            EXPECT_EQ(commentOf(folder + u'/' + it.key()), it.value()) << it.key().toStdString();
        // Files not named there keep their own comments.
        for (auto it = c.expectFolder.cbegin(); it != c.expectFolder.cend(); ++it) {
            if (!c.expectComments.contains(it.key())) {
                EXPECT_EQ(commentOf(folder + u'/' + it.key()), comment(it.value())) << it.key().toStdString();
            }
        }
        EXPECT_EQ(result.takenNames, c.expectTaken);
        EXPECT_EQ(QDir(trashFolder()).entryList(QDir::Files), c.expectTrashed);
        EXPECT_EQ(result.trashed.size(), c.expectTrashed.size());
        // Files imported from elsewhere are never moved, changed or trashed.
        for (const QString &name : c.elsewhere) {
            EXPECT_EQ(contents(elsewhere).value(FavoriteFile::stringByAppendingExtension(name)), name);
            EXPECT_EQ(commentOf(outside(name)), comment(name));
        }
    }
}

TEST_F(FavoriteChangesTest, WhatCountsAsInsideTheFavoriteFolders)
{
    const QString sibling = folder + QStringLiteral("2");
    ASSERT_TRUE(QDir().mkpath(sibling));
    ASSERT_TRUE(QFile::link(folder, home + QStringLiteral("/link")));
    const struct
    {
        QString path;
        bool inside;
    } cases[] = {
        {folder + QStringLiteral("/A.pfj"), true},
        {sibling + QStringLiteral("/A.pfj"), false}, // a folder whose name only begins the same
        {folder + QStringLiteral("/../A.pfj"), false},
        {home + QStringLiteral("/link/A.pfj"), true}, // the same folder through a link
        {folder, false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPathInsideFolders(c.path, {folder}), c.inside) << c.path.toStdString();
    EXPECT_FALSE(isPathInsideFolders(folder + QStringLiteral("/A.pfj"), {}));
}
