#include "platform/UserDefaults.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

TEST(UserDefaults, PersistentBeatsRegisteredAndSurvivesReload)
{
    const QString domain = QStringLiteral("org.example.defaults1");
    {
        UserDefaults d(domain);
        d.registerDefaults(
            {{QStringLiteral("MeasurementUnit"), QStringLiteral("system")}, {QStringLiteral("flag"), true}});
        EXPECT_EQ(d.stringForKey(QStringLiteral("MeasurementUnit")), QStringLiteral("system"));
        d.setObject(QStringLiteral("MeasurementUnit"), QStringLiteral("mm"));
        d.setObject(QStringLiteral("count"), qlonglong(3));
        d.setObject(QStringLiteral("list"), QVariantList{QStringLiteral("a")});
        EXPECT_TRUE(d.synchronize());
    }
    UserDefaults again(domain);
    EXPECT_EQ(again.stringForKey(QStringLiteral("MeasurementUnit")), QStringLiteral("mm"));
    EXPECT_EQ(again.integerForKey(QStringLiteral("count")), 3);
    EXPECT_EQ(again.arrayForKey(QStringLiteral("list")).size(), 1);
    EXPECT_FALSE(again.boolForKey(QStringLiteral("flag"))); // registered values are not stored
    EXPECT_EQ(UserDefaults::persistentDomainForName(domain).value(QStringLiteral("count")).toLongLong(), 3);
}

TEST(UserDefaults, SynchronizeMergesOtherWritersAndRemovals)
{
    const QString domain = QStringLiteral("org.example.defaults2");
    UserDefaults mine(domain);
    UserDefaults theirs(domain);
    mine.setObject(QStringLiteral("a"), 1);
    ASSERT_TRUE(mine.synchronize());
    theirs.setObject(QStringLiteral("b"), 2);
    ASSERT_TRUE(theirs.synchronize());
    mine.removeObject(QStringLiteral("a"));
    ASSERT_TRUE(mine.synchronize());
    const QVariantMap disk = UserDefaults::persistentDomainForName(domain);
    EXPECT_FALSE(disk.contains(QStringLiteral("a")));
    EXPECT_EQ(disk.value(QStringLiteral("b")).toInt(), 2);
    EXPECT_EQ(mine.integerForKey(QStringLiteral("b")), 2); // re-read on synchronize
}

TEST(UserDefaults, DomainCannotEscapeTheFolder)
{
    const QString path = UserDefaults::pathForDomain(QStringLiteral("../../etc/x"));
    EXPECT_TRUE(path.startsWith(UserDefaults::defaultsDirectory() + QStringLiteral("/")));
    EXPECT_FALSE(path.mid(UserDefaults::defaultsDirectory().size() + 1).contains(QLatin1Char('/')));
}
