/*
 * Takes stat-based identities of one real file and compares them: equal while nothing changes,
 * different after each of three kinds of change, and absent for a path with no file.
 */
#include "platform/FileIdentity.h"

#include "TestEnvironment.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

TEST(FileIdentity, EveryChangeShowsAndARecentChangeIsUnsettled)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("file-identity"));
    const QString path = dir + QStringLiteral("/f");
    ASSERT_TRUE(testenv::writeFile(path, "abc"));
    const auto first = FileIdentity::of(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(FileIdentity::of(path), first);
    EXPECT_FALSE(FileIdentity::of(dir + QStringLiteral("/missing")));

    // Just written: a change in the same time stamp tick might not show yet.
    EXPECT_FALSE(first->settledBefore(FileIdentity::now()));
    // The clock reading is a parameter, so moving it 60 seconds ahead takes the place of waiting
    // for the file to settle.
    timespec muchLater = FileIdentity::now();
    muchLater.tv_sec += 60;
    EXPECT_TRUE(first->settledBefore(muchLater));

    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    // The cases build on one another: "longer" leaves four bytes and the replacement brings the
    // same four, so there the size alone cannot show the change.
    const Case cases[] = {
        {"longer", [&] { ASSERT_TRUE(testenv::writeFile(path, "abcd")); }},
        {"mode", [&] { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0); }},
        {"replaced by another file",
         [&] {
             ASSERT_TRUE(testenv::writeFile(path + QStringLiteral(".new"), "abcd"));
             ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                                QFile::encodeName(path).constData()),
                       0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = FileIdentity::of(path);
        c.change();
        EXPECT_NE(FileIdentity::of(path), before);
    }
}
