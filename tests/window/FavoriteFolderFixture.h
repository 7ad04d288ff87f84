#pragma once
// A favorite folder for the favorites manager's tests: the application's own
// (below the test program's private Library), emptied for each test, with a home
// folder and a Trash of the test's own, and a folder "elsewhere" for files the user
// imports from. Favorites are real .pfj files: each carries its origin in the
// option "Origin", so a test can tell where a file's content came from.

#include "Common/AppPreference.h"
#include "Common/FavoriteFile.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace favoritetest {

inline const QString kOriginOption = QStringLiteral("Origin");

/// Stands in for the option converter: a tag "X" becomes the PPD keyword "*X", so
/// a test sees which values came through the conversion.
inline QVariantMap starredKeywords(const QVariantMap &tags)
{
    QVariantMap converted;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        converted.insert(QStringLiteral("*") + it.key(), it.value());
    return converted;
}

class FavoriteFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Files on the home folder's volume go to $XDG_DATA_HOME/Trash.
        home = testenv::freshDirectory(QStringLiteral("home-") + testName());
        homeEnv.set(home.toLocal8Bit());
        dataEnv.set((home + QStringLiteral("/.local/share")).toLocal8Bit());
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.local/share")));
        folder = AppPreference::sharedInstance().favoriteFolderPathArray(true).value(0);
        ASSERT_FALSE(folder.isEmpty());
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        elsewhere = home + QStringLiteral("/Downloads");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
    }
    void TearDown() override { QDir(folder).removeRecursively(); }

    static QString testName()
    {
        return QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    /// Writes a favorite whose content is named `origin`, with a comment.
    static QString writeFavorite(const QString &path, const QString &origin, const QString &comment)
    {
        FavoriteFile favorite;
        favorite.setComment(comment);
        favorite.setOptions({{kOriginOption, origin}, {QStringLiteral("Duplex"), QStringLiteral("DuplexNoTumble")}});
        EXPECT_TRUE(favorite.writeToFile(path)) << path.toStdString();
        return path;
    }
    QString inFolder(const QString &name) const { return FavoriteFile::pathWithName(name, folder); }
    QString outside(const QString &name) const { return FavoriteFile::pathWithName(name, elsewhere); }

    /// name -> origin of every file in the folder, hidden ones included (as
    /// ".name"), so that a file left on its way shows.
    static QMap<QString, QString> contents(const QString &dir)
    {
        QMap<QString, QString> found;
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &file : files) {
            const FavoriteFile favorite = FavoriteFile::favoriteFileWithContentsOfFile(file.filePath());
            found.insert(file.fileName(), favorite.options().value(kOriginOption).toString());
        }
        return found;
    }
    static QString commentOf(const QString &path)
    {
        return FavoriteFile::favoriteFileWithContentsOfFile(path).comment();
    }
    QString trashFolder() const { return home + QStringLiteral("/.local/share/Trash/files"); }

    testenv::ScopedEnv homeEnv{"HOME", QByteArray()};
    testenv::ScopedEnv dataEnv{"XDG_DATA_HOME", QByteArray()};
    QString home;
    QString folder;
    QString elsewhere;
};

} // namespace favoritetest
