// The printer-list hand-off file: its name, its content, its mode and owner, its
// uniqueness within one tenth of a second, symbolic links and failures.

#include "Lobgate/core/PrinterListHandOff.h"
#include "Lobpress/window/PrinterListFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using lobgate::PrinterListHandOff;

namespace {

// 13:05:09.870 on 4 March 2026 gives the stamp 202603041305098, which the file names expected
// below contain.
const QDateTime kNoon(QDate(2026, 3, 4), QTime(13, 5, 9, 870));

// Replaces the clock with a fixed one, so repeated writes get the same stamp and their names can
// be predicted.
PrinterListHandOff atNoon(const QString &folder)
{
    return PrinterListHandOff(folder, [] { return kNoon; });
}

// A file that can't be opened gives the same empty result as an empty file, so the callers compare
// with text that is not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists by the name prefix, sorted. System is added because Files alone leaves out entries such as
// broken links, which would also count as something left behind.
QStringList handOffFiles(const QString &folder)
{
    return QDir(folder).entryList({PrinterListHandOff::kFileNamePrefix + QStringLiteral("*")},
                                  QDir::Files | QDir::System, QDir::Name);
}

} // namespace

// The tenth is cut off, not rounded: 870 ms gives 8, 99 ms gives 0 and 999 ms gives 9. Rounding
// the last case up would carry into the next day.
TEST(PrinterListHandOffTest, TimeStampHasTenthsOfASecond)
{
    const struct
    {
        QTime time;
        QString stamp;
    } cases[] = {
        {QTime(13, 5, 9, 870), QStringLiteral("202603041305098")},
        {QTime(0, 0, 0, 99), QStringLiteral("202603040000000")},
        {QTime(23, 59, 59, 999), QStringLiteral("202603042359599")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrinterListHandOff::timeStamp(QDateTime(QDate(2026, 3, 4), c.time)), c.stamp);
}

TEST(PrinterListHandOffTest, WritesTheDestinationAsUtf8WithoutLineEndPrivately)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("write"));
    // Six fields separated by tabs. The Japanese name takes nine bytes in UTF-8 for three
    // characters, so a write in another encoding would fail the comparison.
    const QString text = QStringLiteral("127.0.0.1:8080\thttp\t営業部\t4\t1\tFront desk");
    const auto result = atNoon(folder).write(text);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.path, folder + QStringLiteral("/__VKTL_PRINTER_LIST__202603041305098"));
    EXPECT_EQ(contents(result.path), text.toUtf8());

    struct stat info
    {};
    // lstat looks at the entry itself, so a symbolic link at this name would fail the regular-file
    // check instead of being followed.
    ASSERT_EQ(::lstat(QFile::encodeName(result.path).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask drops the file type and keeps the permissions with the set-user, set-group and
    // sticky bits, so the mode must be exactly read and write for the owner.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::getuid());
    // Nothing but the file itself is left behind.
    EXPECT_EQ(handOffFiles(folder), QStringList{QFileInfo(result.path).fileName()});

    // The reader of the product application takes it as its destination file.
    testenv::ScopedEnv varTmp("LOBPRESS_VAR_TMP", folder.toUtf8());
    EXPECT_TRUE(lobpress::window::PrinterListFile::isPrinterListPath(result.path));
    const auto read = lobpress::window::PrinterListFile::read(result.path);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The reader gives back one line equal to the text written, although the file has no line end.
    EXPECT_EQ(read.lines, QStringList{text});
}

// The fixed clock makes the three writes collide: the first takes the plain name and the next two
// get "-2" and "-3". The numbering starts at 2 because the plain name counts as the first attempt.
TEST(PrinterListHandOffTest, WritesInTheSameTenthGetNamesOfTheirOwn)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("twice"));
    const auto handOff = atNoon(folder);
    const auto first = handOff.write(QStringLiteral("first"));
    const auto second = handOff.write(QStringLiteral("second"));
    const auto third = handOff.write(QStringLiteral("third"));
    ASSERT_TRUE(first.ok && second.ok && third.ok);
    const QString base = folder + QStringLiteral("/__VKTL_PRINTER_LIST__202603041305098");
    EXPECT_EQ(first.path, base);
    EXPECT_EQ(second.path, base + QStringLiteral("-2"));
    EXPECT_EQ(third.path, base + QStringLiteral("-3"));
    // Reading the first file after the later writes shows that a collision does not overwrite it.
    EXPECT_EQ(contents(first.path), QByteArray("first"));
    EXPECT_EQ(contents(second.path), QByteArray("second"));
}

// A link already at the name counts as a name taken, so the write moves on to "-2". Following the
// link would change the target's content, and replacing it would leave a regular file there; both
// are checked.
TEST(PrinterListHandOffTest, SymbolicLinkAtTheNameIsNeitherFollowedNorReplaced)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("link"));
    const QString victim = testenv::freshDirectory(QStringLiteral("victim")) + QStringLiteral("/victim.txt");
    ASSERT_TRUE(testenv::writeFile(victim, "keep me"));
    const QString name = folder + QStringLiteral("/__VKTL_PRINTER_LIST__202603041305098");
    ASSERT_TRUE(QFile::link(victim, name));

    const auto result = atNoon(folder).write(QStringLiteral("dest"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.path, name + QStringLiteral("-2"));
    EXPECT_EQ(contents(victim), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo(name).isSymLink());
}

TEST(PrinterListHandOffTest, FailuresAreReportedAndLeaveNothing)
{
    // Empty content: the product would open without a destination.
    const QString folder = testenv::freshDirectory(QStringLiteral("fail"));
    const auto empty = atNoon(folder).write(QString());
    EXPECT_FALSE(empty.ok);
    EXPECT_FALSE(empty.error.isEmpty());
    EXPECT_TRUE(handOffFiles(folder).isEmpty());

    // A folder that does not exist.
    const auto missing = atNoon(folder + QStringLiteral("/missing")).write(QStringLiteral("dest"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(PrinterListHandOffTest, NamesTakenFirstByAnotherUserDoNotStopTheWrite)
{
    // Every time-stamped name is there before the write.
    const QString full = testenv::freshDirectory(QStringLiteral("full"));
    const QString base = full + QStringLiteral("/__VKTL_PRINTER_LIST__202603041305098");
    ASSERT_TRUE(testenv::writeFile(base, "x"));
    // Together with the plain name this fills exactly kMaxNameAttempts names, as the suffixes
    // start at 2.
    for (int i = 2; i <= PrinterListHandOff::kMaxNameAttempts; ++i)
        ASSERT_TRUE(testenv::writeFile(base + QStringLiteral("-%1").arg(i), "x"));
    const auto written = atNoon(full).write(QStringLiteral("dest"));
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    // Only the start is compared, since the test leaves open which suffix is used once the
    // numbered names run out.
    EXPECT_TRUE(written.path.startsWith(base + u'-'));
    EXPECT_EQ(contents(written.path), QByteArray("dest"));
    // The count includes the files put there beforehand, so one more means that a new file was
    // added and none was removed.
    EXPECT_EQ(handOffFiles(full).size(), PrinterListHandOff::kMaxNameAttempts + 1);
}
