// A file whose whole content is replaced ends all new or all old: with the disk
// full, every writer that replaces a file in place answers false and the old
// content stays, whole.

#include "platform/AtomicFile.h"
#include "platform/Plist.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Writer
{
    const char *name;
    std::function<bool(const QString &path, QString *error)> write;
};

const QByteArray kNewBytes(4096, 'n');

const Writer kWriters[] = {
    {"whole bytes",
     [](const QString &path, QString *error) { return platform::atomicfile::write(path, kNewBytes, error); }},
    {"property list",
     [](const QString &path, QString *error) {
         return platform::plist::writeFile(path, QVariantMap{{QStringLiteral("key"), QString(kNewBytes)}}, error);
     }},
};

} // namespace

TEST(AtomicFile, AFullDiskLeavesTheOldContentWholeAndIsReported)
{
    const QByteArray old("the old content, longer than the limit");
    ASSERT_GT(old.size(), qsizetype(testenv::TinyFileSizeLimit::kBytes));
    for (const Writer &writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const QString dir = testenv::freshDirectory(QStringLiteral("atomic-file-") + QString::fromLatin1(writer.name));
        const QString path = dir + QStringLiteral("/file");
        ASSERT_TRUE(testenv::writeFile(path, old));
        QString error;
        bool written = true;
        {
            testenv::TinyFileSizeLimit full;
            ASSERT_TRUE(full.isActive());
            written = writer.write(path, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no copy left beside it";

        // With room, the same write replaces it.
        EXPECT_TRUE(writer.write(path, &error)) << error.toStdString();
        EXPECT_NE(readAll(path), old);
    }
}
