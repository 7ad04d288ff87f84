/*
 * Exercises settings that are held in memory per domain and written to one file by synchronize().
 * The tests change values through one object, then read them back through a second object or
 * straight from the file, so that a value living only in memory is not taken for a saved one. They
 * also cover two writers on one domain, a damaged file, and values the file format cannot hold.
 * Each test that writes uses a domain of its own, since the files would otherwise mix.
 */
#include "platform/UserDefaults.h"

#include "platform/Alert.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;

TEST(UserDefaults, PersistentBeatsRegisteredAndSurvivesReload)
{
    const QString domain = QStringLiteral("org.example.defaults1");
    {
        UserDefaults d(domain);
        // Registered values are a fallback: they answer until a value is set for the key, and the
        // set value then wins.
        d.registerDefaults(
            {{QStringLiteral("MeasurementUnit"), QStringLiteral("system")}, {QStringLiteral("flag"), true}});
        EXPECT_EQ(d.stringForKey(QStringLiteral("MeasurementUnit")), QStringLiteral("system"));
        d.setObject(QStringLiteral("MeasurementUnit"), QStringLiteral("mm"));
        d.setObject(QStringLiteral("count"), qlonglong(3));
        d.setObject(QStringLiteral("list"), QVariantList{QStringLiteral("a")});
        EXPECT_TRUE(d.synchronize());
    }
    // The first object is gone, so whatever this one knows came from the file.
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
    // Both objects load the domain before anything is written, as two running programs would, so
    // neither knows of the other's later changes.
    UserDefaults theirs(domain);
    mine.setObject(QStringLiteral("a"), 1);
    ASSERT_TRUE(mine.synchronize());
    theirs.setObject(QStringLiteral("b"), 2);
    ASSERT_TRUE(theirs.synchronize());
    // When this is saved, the file also holds b, which this object has never seen. The removal has
    // to take out a alone, so writing back the object's own values as they stand would lose b.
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
    // What follows the folder and its slash must be a single name; with no slash left in it, the
    // dots cannot climb out.
    EXPECT_FALSE(path.mid(UserDefaults::defaultsDirectory().size() + 1).contains(QLatin1Char('/')));
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideAndTheUserTold)
{
    const QString domain = QStringLiteral("org.example.defaults-damaged");
    const QString path = UserDefaults::pathForDomain(domain);
    // Cut off inside a string, with no closing tags, so it cannot be parsed although readable text
    // is left in it.
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><dict><key>other</key><string>kept";
    const struct
    {
        const char *name;
        bool loadedFirst; // damaged while the process runs, not before it starts
    } cases[] = {{"damaged before the start", false}, {"damaged meanwhile", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copy set aside by the round before, so the one found below is from this
        // round.
        QFile::remove(path + QStringLiteral(".unreadable"));
        ScriptedAlertPresenter alerts;
        // Optional, so that each case can choose to construct it before or after the file is
        // damaged.
        std::optional<UserDefaults> defaults;
        if (c.loadedFirst) {
            defaults.emplace(domain);
            defaults->setObject(QStringLiteral("other"), QStringLiteral("mine"));
            ASSERT_TRUE(defaults->synchronize());
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        // Closed here so that the damaged bytes are on disk before the settings load or save.
        file.close();
        if (!c.loadedFirst)
            defaults.emplace(domain);
        defaults->setObject(QStringLiteral("mine"), 1);
        ASSERT_TRUE(defaults->synchronize());

        // The damaged file is there to recover from; the new one holds what this run had.
        QFile aside(path + QStringLiteral(".unreadable"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged);
        const QVariantMap disk = UserDefaults::persistentDomainForName(domain);
        EXPECT_EQ(disk.value(QStringLiteral("mine")).toLongLong(), 1);
        // The key is there only if this run had set it in memory; nothing is salvaged from the
        // damaged text, which names the same key.
        EXPECT_EQ(disk.contains(QStringLiteral("other")), c.loadedFirst);
        QCoreApplication::processEvents(); // the alert waits for the event loop
        // One alert for the damage, though the file is met both on loading and on saving in the
        // first case.
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_TRUE(alerts.requests().front().informativeText.contains(aside.fileName()));
        defaults.reset();
        QFile::remove(path);
    }
}

TEST(UserDefaults, AValueThatWouldNotReadBackIsRefusedAndTheRestIsSaved)
{
    const QString domain = QStringLiteral("org.example.defaults-unwritable");
    UserDefaults d(domain);
    d.setObject(QStringLiteral("comment"), QStringLiteral("first"));
    ASSERT_TRUE(d.synchronize());
    // XML 1.0 has no place for the bell character, not even escaped, so a file holding it would
    // not parse again.
    d.setObject(QStringLiteral("comment"), QStringLiteral("bell\athen"));
    // Half of a surrogate pair is no valid character, and inside a list it is found only if the
    // check goes into containers.
    d.setObject(QStringLiteral("list"), QVariantList{QString(QChar(0xD800))});
    d.setObject(QStringLiteral("other"), QStringLiteral("saved"));
    // The refusal comes when the value is set, before any save, and leaves the earlier value in
    // place.
    EXPECT_EQ(d.stringForKey(QStringLiteral("comment")), QStringLiteral("first")) << "the refused value is not kept";
    EXPECT_FALSE(d.hasKey(QStringLiteral("list")));
    EXPECT_TRUE(d.synchronize()) << "one bad value never stops the others being saved";
    const QVariantMap disk = UserDefaults::persistentDomainForName(domain);
    EXPECT_EQ(disk.value(QStringLiteral("comment")).toString(), QStringLiteral("first"));
    EXPECT_EQ(disk.value(QStringLiteral("other")).toString(), QStringLiteral("saved"));
}
