#include "platform/FileContentCache.h"

#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

namespace {

constexpr qsizetype kManyFiles = 16;
constexpr time_t kAnHour = 3600;

// A cache whose clock the test moves: "later" makes every file on disk look long
// settled, so that only the stat identity stands between the cache and a stale parse.
struct Fixture
{
    explicit Fixture(const char *name)
        : dir(testenv::freshDirectory(QString::fromLatin1(name))),
          path(dir + QStringLiteral("/table.txt")),
          cache(kManyFiles, [this] {
              timespec t = FileIdentity::now();
              t.tv_sec += later ? kAnHour : 0;
              return t;
          })
    {}

    QString ask(QString *error = nullptr)
    {
        return cache
            .value(
                path,
                [this](const QByteArray &bytes) {
                    ++parses;
                    return QString::fromUtf8(bytes);
                },
                error)
            .value_or(QStringLiteral("(none)"));
    }

    // Written in place: same inode.
    void rewrite(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write(bytes);
    }

    // Written beside and renamed over: a new inode.
    void replace(const QByteArray &bytes)
    {
        ASSERT_TRUE(testenv::writeFile(path + QStringLiteral(".new"), bytes));
        ASSERT_EQ(
            ::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()),
            0);
    }

    QString dir, path;
    bool later = false;
    int parses = 0;
    FileContentCache<QString> cache;
};

} // namespace

TEST(FileContentCache, AChangedFileIsAlwaysParsedAgain)
{
    enum class Change { None, Rewrite, Replace, Chmod, Remove };
    struct Step
    {
        const char *what;
        bool later; // the files look long settled
        Change change;
        const char *bytes;
        const char *expected;
        int parses; // counted from the start
    };
    // Same-size rewrites in place within one time stamp tick keep every stat field:
    // only a file that is not yet settled shows them, by its bytes.
    const Step steps[] = {
        {"first ask", false, Change::Rewrite, "one", "one", 1},
        {"asked again", false, Change::None, nullptr, "one", 1},
        {"same size, in place, just now", false, Change::Rewrite, "two", "two", 2},
        {"same bytes written again", false, Change::Rewrite, "two", "two", 2},
        {"settled, asked again", true, Change::None, nullptr, "two", 2},
        {"settled, longer, in place", true, Change::Rewrite, "three", "three", 3},
        {"settled, same size, replaced", true, Change::Replace, "four!", "four!", 4},
        {"settled, mode changed", true, Change::Chmod, nullptr, "four!", 4},
        {"settled, removed", true, Change::Remove, nullptr, "(none)", 4},
        {"settled, back with other bytes", true, Change::Replace, "five!", "five!", 5},
        {"settled, shorter, in place", true, Change::Rewrite, "six", "six", 6},
    };
    Fixture f("content-cache");
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        f.later = step.later;
        switch (step.change) {
        case Change::None: break;
        case Change::Rewrite: f.rewrite(step.bytes); break;
        case Change::Replace: f.replace(step.bytes); break;
        case Change::Chmod: ASSERT_EQ(::chmod(QFile::encodeName(f.path).constData(), 0600), 0); break;
        case Change::Remove: ASSERT_TRUE(QFile::remove(f.path)); break;
        }
        QString error;
        EXPECT_EQ(f.ask(&error), QLatin1String(step.expected));
        EXPECT_EQ(error.isEmpty(), step.change != Change::Remove);
        EXPECT_EQ(f.parses, step.parses);
    }
}

TEST(FileContentCache, APathAnswersOnlyItsOwnFile)
{
    Fixture f("content-cache-paths");
    f.later = true;
    const QString other = f.dir + QStringLiteral("/other.txt");
    ASSERT_TRUE(testenv::writeFile(f.path, "mine"));
    ASSERT_TRUE(testenv::writeFile(other, "mine"));
    EXPECT_EQ(f.ask(), QStringLiteral("mine"));
    // The same bytes under another path: parsed for that path.
    const auto parsed = f.cache.value(other, [](const QByteArray &b) { return QString::fromUtf8(b) + u'2'; });
    EXPECT_EQ(parsed, QStringLiteral("mine2"));
    EXPECT_EQ(f.ask(), QStringLiteral("mine"));
}
