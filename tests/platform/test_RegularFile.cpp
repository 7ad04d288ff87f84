// Opening files another user may have planted or changed: each check flag against
// the file that breaks it (a planted link, another user's file, one writable by
// others, a FIFO, a folder, one too large), and the descriptor's one owner.

#include "TestEnvironment.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::safefile;

namespace {

// Used only when the test runs as root, for both owner and group, so all it has to be is an id
// other than root's.
constexpr uid_t kSomeoneElse = 65534;
// Small enough to write files of 16 and 17 bytes, one on each side of the bound.
constexpr qint64 kLimit = 16;

// The returned array owns the bytes, so callers take constData() inside the very expression that
// makes the system call; a pointer kept longer would dangle.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

TEST(RegularFileTest, EachCheckRefusesTheFileThatBreaksIt)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("regular"));
    const QString mine = folder + QStringLiteral("/mine");
    ASSERT_TRUE(testenv::writeFile(mine, "printer list"));
    ASSERT_EQ(::chmod(native(mine).constData(), 0600), 0);
    const QString link = folder + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(mine, link));
    const QString shared = folder + QStringLiteral("/shared");
    ASSERT_TRUE(testenv::writeFile(shared, "x"));
    // Set with chmod because the umask does not cut it down. 0620 gives write to the group but not
    // to others, so the group bit alone has to bring the refusal.
    ASSERT_EQ(::chmod(native(shared).constData(), 0620), 0);
    const QString large = folder + QStringLiteral("/large");
    ASSERT_TRUE(testenv::writeFile(large, QByteArray(kLimit + 1, 'x')));
    const QString exact = folder + QStringLiteral("/exact");
    ASSERT_TRUE(testenv::writeFile(exact, QByteArray(kLimit, 'x')));
    const QString fifo = folder + QStringLiteral("/fifo");
    // Nobody opens the writing end, so a plain blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    const QString subfolder = folder + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(subfolder));
    // Only root can give a file away; as anyone else, a file of root's stands in.
    const bool root = ::geteuid() == 0;
    // Root owns this file and everyone may read it, so it serves both the cases that refuse
    // another owner and the one that opens and reads it.
    QString others = QStringLiteral("/etc/passwd");
    if (root) {
        others = folder + QStringLiteral("/others");
        ASSERT_TRUE(testenv::writeFile(others, "x"));
        ASSERT_EQ(::chown(native(others).constData(), kSomeoneElse, kSomeoneElse), 0);
    }

    // With no flag set, the FIFO, the folder and the large file must still be refused: the file
    // type and the size limit do not depend on the flags.
    const FileChecks none;
    const struct
    {
        const char *name;
        QString path;
        FileChecks checks;
        qint64 limit;
        // None means the open must succeed, and the case then goes on to the reading checks.
        FileRefusal refusal;
    } cases[] = {
        {"a plain file of mine", mine, FileCheck::NoFollow | FileCheck::OwnedByEffectiveUser, kLimit,
         FileRefusal::None},
        {"a planted link under NoFollow", link, FileCheck::NoFollow, kNoSizeLimit, FileRefusal::SymbolicLink},
        {"a link followed to my file without NoFollow", link, FileCheck::OwnedByRealUser, kNoSizeLimit,
         FileRefusal::None},
        {"another user's file (effective uid)", others, FileCheck::OwnedByEffectiveUser, kNoSizeLimit,
         FileRefusal::OtherOwner},
        {"another user's file (real uid)", others, FileCheck::OwnedByRealUser, kNoSizeLimit, FileRefusal::OtherOwner},
        {"another user's file, owner not asked", others, none, kNoSizeLimit, FileRefusal::None},
        {"writable by the group", shared, FileCheck::NotWritableByOthers, kNoSizeLimit, FileRefusal::WritableByOthers},
        {"writable by the group, not asked", shared, none, kNoSizeLimit, FileRefusal::None},
        {"one byte over the limit", large, none, kLimit, FileRefusal::TooLarge},
        {"the limit exactly", exact, none, kLimit, FileRefusal::None},
        {"a FIFO without a writer does not block", fifo, none, kNoSizeLimit, FileRefusal::NotRegular},
        {"a folder", subfolder, none, kNoSizeLimit, FileRefusal::NotRegular},
        {"nothing there", folder + QStringLiteral("/missing"), none, kNoSizeLimit, FileRefusal::CannotOpen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFile file = openRegularFile(c.path, c.checks, c.limit);
        EXPECT_EQ(file.refusal, c.refusal);
        // The descriptor and the refusal must agree: a refused file hands out no descriptor, even
        // where it had to be opened to be examined.
        EXPECT_EQ(file.fd.isValid(), c.refusal == FileRefusal::None);
        if (c.refusal == FileRefusal::CannotOpen) {
            EXPECT_EQ(file.error, ENOENT);
        }
        if (!file)
            continue;
        // Opened for blocking reads.
        EXPECT_FALSE(::fcntl(file.fd.get(), F_GETFL) & O_NONBLOCK);
        // Cases without a size limit still need a bound for reading, here 1 << 20 = 1048576 bytes.
        // The others read with the limit they were opened with, so the file of exactly 16 bytes
        // must come back whole.
        const std::optional<QByteArray> bytes = readToEnd(file, c.limit == kNoSizeLimit ? 1 << 20 : c.limit);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), file.size);
    }
}

// The size is checked when the file is opened and again as it is read: a file that
// grows past the limit in between is refused, not cut.
TEST(RegularFileTest, AFileThatGrowsPastTheLimitIsRefused)
{
    const QString path = testenv::freshDirectory(QStringLiteral("growing")) + QStringLiteral("/list");
    const struct
    {
        const char *name;
        // The whole size after growing, counting the four bytes that were there at the open.
        qint64 grownTo;
        bool tooLarge;
    } cases[] = {{"grown within the limit", kLimit, false}, {"grown past the limit", kLimit + 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Four bytes are under the limit of 16, so the open succeeds and only the later read can
        // find the file too large.
        ASSERT_TRUE(testenv::writeFile(path, "1234"));
        const RegularFile file = openRegularFile(path, FileCheck::NoFollow, kLimit);
        ASSERT_TRUE(file);
        {
            // Written into the same file (not renamed over it): the open descriptor sees it.
            QFile same(path);
            // Append keeps the four bytes, where WriteOnly alone would truncate them. The block's
            // end closes the file, which flushes Qt's buffer before the read below.
            ASSERT_TRUE(same.open(QIODevice::WriteOnly | QIODevice::Append));
            // 16 - 4 = 12 more bytes land exactly on the limit, 17 - 4 = 13 go one past it.
            ASSERT_EQ(same.write(QByteArray(c.grownTo - 4, 'y')), c.grownTo - 4);
        }
        // Starts as the wrong answer, so a readToEnd() that leaves the flag alone fails in both
        // cases.
        bool tooLarge = !c.tooLarge;
        const std::optional<QByteArray> bytes = readToEnd(file, kLimit, &tooLarge);
        EXPECT_EQ(tooLarge, c.tooLarge);
        EXPECT_EQ(bytes.has_value(), !c.tooLarge);
        if (bytes) {
            EXPECT_EQ(bytes->size(), c.grownTo);
        }
    }
}

TEST(UniqueFdTest, ClosesOnceWhereverItGoes)
{
    const QString path = testenv::freshDirectory(QStringLiteral("fd")) + QStringLiteral("/file");
    ASSERT_TRUE(testenv::writeFile(path, "x"));
    // F_GETFD changes nothing and fails on a closed number. The system may give that number out
    // again, so each check for a closed one comes before anything else is opened.
    auto isOpen = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
    int raw = -1;
    {
        platform::UniqueFd first(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
        raw = first.get();
        ASSERT_TRUE(first);
        platform::UniqueFd second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        EXPECT_TRUE(isOpen(raw));
    }
    // Both objects are gone here, but only the second still held the number; the moved-from one
    // had nothing to close.
    EXPECT_FALSE(isOpen(raw));

    platform::UniqueFd released(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    // After release() the number belongs to nobody, and would leak if the next owner did not take
    // it.
    raw = released.release();
    EXPECT_FALSE(released);
    EXPECT_TRUE(isOpen(raw));
    platform::UniqueFd owner(raw);
    EXPECT_TRUE(owner.close());
    EXPECT_FALSE(owner);
    EXPECT_FALSE(isOpen(raw));
    EXPECT_TRUE(owner.close()); // nothing left to close
}
