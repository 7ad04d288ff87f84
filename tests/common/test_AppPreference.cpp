/*
 * Checks the preference service: the values it reads for the application from the bundle, the
 * folders it builds and lists, and the destination lists it saves. Saving splits a list: the
 * records go to the user defaults and their passwords to the Secret Service, under the list key,
 * server, printer and name. A read joins them again at once, on demand or not at all. Environment
 * variables, overridden for one scope, set the Library folders and the language or take the bus
 * away. Tests of something decided or told once use a service of their own, since the shared one
 * keeps its state.
 */
#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/SystemHelpers.h"

#include "TestEnvironment.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/CredentialStore.h"
#include "platform/SystemLog.h"
#include "platform/SystemVersion_p.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

namespace credentials = platform::credentials;

// Names of the Lobpress entry of the bundle's miscellaneous.plist.
const QString kProduct = QStringLiteral("Lobpress");
const QString kSub = QStringLiteral("Settings");

using EnvOverride = testenv::ScopedEnv;

// The mask drops the file type and keeps the set-id and sticky bits, so one of those would also
// fail a comparison with 0775. When stat fails, the zeroed struct gives 0, which no expected mode
// equals.
mode_t permissionBits(const QString &path)
{
    struct stat info
    {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(AppPreference, ReadsTheApplicationsEntryOfMiscellaneousPlist)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    EXPECT_EQ(prefs._productFolderNameWithAppName(), kProduct);
    EXPECT_EQ(prefs._subFolderNameWithAppName(), kSub);
    EXPECT_EQ(prefs.optionWindowTitleWithAppName(), QStringLiteral("OV Lobsuite for Lobpress"));
    EXPECT_EQ(prefs.convertTableFileNameWithAppName(), QStringLiteral("ConvertTable"));
    EXPECT_FALSE(prefs.supportedIotTypesWithAppName().isEmpty());
    EXPECT_FALSE(prefs.ppdFileNameWithAppName().isEmpty());
    EXPECT_EQ(prefs.stringEncodingForServer(), platform::TextEncoding::UTF8);
    EXPECT_EQ(prefs.destinationIotType(), 4);

    platform::log::Capture log;
    // An unknown application gives an invalid variant and a log line rather than a default.
    EXPECT_FALSE(prefs._infomationsForAppType(QStringLiteral("No Such App"), QStringLiteral("nbpType")).isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("### ## fail to retrieve infomations dictionary")));
}

struct FolderCase
{
    // Also the suffix of the test name and the name of its folder, so it must be unique and made
    // of letters, digits or underscores.
    const char *name;
    QString kind;
    platform::SystemVersion version;
    bool userDomain;   // under the user's Library (else the machine's)
    QString component; // the folder below the Library
};

class SettingsFolders : public ::testing::TestWithParam<FolderCase>
{
protected:
    // The version override outlasts a test body, and TearDown runs even after a failed ASSERT, so
    // the next tests do not inherit it.
    void TearDown() override { platform::resetSystemVersionForTesting(); }
};

TEST_P(SettingsFolders, BuildsThePathAndCreatesOnlyWhenAsked)
{
    const FolderCase &c = GetParam();
    const QString root = testenv::freshDirectory(QString::fromLatin1(c.name));
    EnvOverride user("LOBPRESS_USER_LIBRARY", (root + QStringLiteral("/home/Library")).toUtf8());
    EnvOverride local("LOBPRESS_LOCAL_LIBRARY", (root + QStringLiteral("/machine/Library")).toUtf8());
    platform::setSystemVersionForTesting(c.version);

    const QString base = root + (c.userDomain ? QStringLiteral("/home/Library/") : QStringLiteral("/machine/Library/"));
    const QString expected = base + c.component + QStringLiteral("/Orvanel/") + kProduct + u'/' + kSub + u'/' + c.kind;
    AppPreference &prefs = AppPreference::sharedInstance();

    // The call without creation has to come first, as the later one leaves the folders behind.
    // Both must answer the same path, whether it exists or not.
    EXPECT_EQ(prefs._subFolderPathArray(c.kind, false), QStringList{expected});
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_FALSE(QFileInfo::exists(base)) << "nothing is created without the flag";

    EXPECT_EQ(prefs._subFolderPathArray(c.kind, true), QStringList{expected});
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

// Favorites are expected in Preferences even on 10.4.11. The rows of the machine's Library expect
// Printers up to 10.6.8 and Preferences from 10.7.0 on.
INSTANTIATE_TEST_SUITE_P(
    AppPreference, SettingsFolders,
    ::testing::Values(
        FolderCase{"FavoriteModern", AppPreference::kFavoriteKind, {10, 9, 0}, true, QStringLiteral("Preferences")},
        FolderCase{"FavoriteTiger", AppPreference::kFavoriteKind, {10, 4, 11}, true, QStringLiteral("Preferences")},
        FolderCase{"ProfileModern", AppPreference::kProfileKind, {10, 9, 0}, false, QStringLiteral("Preferences")},
        FolderCase{"ProfileSnowLeopard", AppPreference::kProfileKind, {10, 6, 8}, false, QStringLiteral("Printers")},
        FolderCase{"SpotColorModern", AppPreference::kSpotColorKind, {10, 7, 0}, false, QStringLiteral("Preferences")},
        FolderCase{"SpotColorDataUserOld",
                   AppPreference::kSpotColorDataUserKind,
                   {10, 5, 0},
                   false,
                   QStringLiteral("Printers")}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(AppPreference, FavoriteFolderOfAContainerLeadsToTheUsersLibrary)
{
    const QString root = testenv::freshDirectory(QStringLiteral("container"));
    // Library-old is there to mislead: a search for "/Library" as mere text would stop at it. The
    // path must be cut after the whole component Library that comes before Containers.
    EnvOverride user("LOBPRESS_USER_LIBRARY",
                     (root + QStringLiteral("/Library-old/Library/Containers/app/Data/Library")).toUtf8());
    EXPECT_EQ(
        AppPreference::sharedInstance().favoriteFolderPathArray(false),
        QStringList{root + QStringLiteral("/Library-old/Library/Preferences/Orvanel/Lobpress/Settings/favorite")});
}

TEST(AppPreference, CreatesMissingFoldersWith0775WhateverTheUmask)
{
    const QString root = testenv::freshDirectory(QStringLiteral("mkdirs"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Library/Preferences")));
    // With this mask a plain mkdir with 0775 would give 0700 (0775 without 077). The mask holds
    // for the whole process, so it is put back before a check can leave the test.
    const mode_t oldMask = ::umask(077);
    AppPreference::_createDirectoryRecursively(root + QStringLiteral("/Library/Preferences/Orvanel/P/S/profile"));
    ::umask(oldMask);

    QString path = root + QStringLiteral("/Library/Preferences");
    for (const QString &component : {u"Orvanel"_s, u"P"_s, u"S"_s, u"profile"_s}) {
        path += u'/' + component;
        ASSERT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
        EXPECT_EQ(permissionBits(path), mode_t(0775)) << path.toStdString();
    }
}

TEST(AppPreference, ListsOnlyVisibleFilesWithTheExactExtension)
{
    // Only a.cps may be listed as a profile: .b.cps is hidden by its dot, c.CPS differs in case,
    // e.cps gets the invisible flag, f.pfj has another extension and d.cps is a folder.
    const QString folder = testenv::freshDirectory(QStringLiteral("profiles"));
    touch(folder + QStringLiteral("/a.cps"));
    touch(folder + QStringLiteral("/.b.cps"));
    touch(folder + QStringLiteral("/c.CPS"));
    touch(folder + QStringLiteral("/e.cps"));
    touch(folder + QStringLiteral("/f.pfj"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("d.cps")));
    // Without the flag e.cps would be an ordinary visible file, and the check below would fail for
    // a reason that lies in the file system.
    if (!setFileInVisible(folder + QStringLiteral("/e.cps"), true))
        GTEST_SKIP() << "no user extended attributes on this file system";

    AppPreference &prefs = AppPreference::sharedInstance();
    EXPECT_EQ(prefs._pathArrayForOneProfileFolder(folder), QStringList{folder + QStringLiteral("/a.cps")});
    EXPECT_EQ(prefs._pathArrayForOneFavoriteFolder(folder), QStringList{folder + QStringLiteral("/f.pfj")});

    platform::log::Capture log;
    const QString missing = folder + QStringLiteral("/missing");
    EXPECT_TRUE(prefs._pathArrayForOneProfileFolder(missing).isEmpty());
    EXPECT_TRUE(log.containsPart(QStringLiteral("### ## Fail to list \"%1\" (").arg(missing)));
}

TEST(AppPreference, CurrentDestinationIsTheRecordItself)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    const DestinationInfoPtr info = DestinationInfo::create();
    prefs.setDestinationInfo(info);
    // Null does not clear the current destination; the record set before stays.
    prefs.setDestinationInfo(nullptr);
    EXPECT_EQ(prefs.getDestinationInfo(), info);
    // A change to the record after it was set shows through the service, so a caller who wants to
    // edit without effect has to work on a copy.
    info->setNbpZone(QStringLiteral("changed"));
    EXPECT_EQ(prefs.getDestinationInfo()->nbpZone(), QStringLiteral("changed"));
}

TEST(AppPreference, JapanesePreferenceIsDecidedOnce)
{
    // A copy of the bundle with a Japanese localization, so that "ja" can be preferred.
    const QString root = testenv::freshDirectory(QStringLiteral("jabundle"));
    const QString bundle = root + QStringLiteral("/Lobpress.app");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), testenv::bundleDirectory(), bundle}), 0);
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/Resources/ja.lproj")));
    platform::Bundle::setMainBundlePath(bundle);
    AppPreference prefs; // a service of this test's own, asked for the first time
    {
        EnvOverride language("LOBPRESS_LANGUAGE", "ja");
        EXPECT_TRUE(prefs.isJapanesePreferred());
    }
    {
        EnvOverride language("LOBPRESS_LANGUAGE", "en");
        // Still true although the language changed: the first answer is kept. The new service on
        // the next line answers false, which proves that the override works.
        EXPECT_TRUE(prefs.isJapanesePreferred());
        EXPECT_FALSE(AppPreference().isJapanesePreferred());
    }
    platform::Bundle::setMainBundlePath(QString());
}

// --- destination lists, against the real Secret Service -----------------------------

class DestinationLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip comes before m_key is set; TearDown still runs and then finds the key empty, so
        // it removes nothing.
        if (!credentials::isAvailable())
            GTEST_SKIP() << "no Secret Service (run under scripts/with-session-bus.sh)";
        // Each test uses its own list key, so items of other runs never interfere.
        m_key = QStringLiteral("destinations_http_test_%1_%2")
                    .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .arg(QCoreApplication::applicationPid());
        // Clears what a run that broke off under the same process number may have left. Only the
        // list attribute is given, the one that the items of a list share.
        credentials::remove({{QStringLiteral("list"), m_key}});
    }
    void TearDown() override
    {
        if (!m_key.isEmpty())
            credentials::remove({{QStringLiteral("list"), m_key}});
    }

    static DestinationInfoPtr destination(const QString &name, const QString &password)
    {
        // arg() fills both places of %1: for One the queue becomes queue-One and the last field,
        // the destination's name, One.
        auto info = DestinationInfo::destinationInfoWithString(
            QStringLiteral("127.0.0.1:8631\thttp\tqueue-%1\t4\t0\t%1").arg(name));
        info->setPassword(password);
        return info;
    }
    // Must name the same attributes as the service does when it stores a password; with others
    // find() would come back empty, and checks that an item is gone would pass for nothing.
    static credentials::Attributes itemOf(const QString &key, const DestinationInfo &info)
    {
        return {{QStringLiteral("list"), key},
                {QStringLiteral("server"), info.nbpZone()},
                {QStringLiteral("printer"), info.nbpObject()},
                {QStringLiteral("name"), info.httpDestinationName()}};
    }
    // Reads the saved domain and not the live defaults object, so a test sees what was written
    // out.
    QVariantList storedOnDisk() const
    {
        const QString domain = platform::UserDefaults::standard().domain();
        return platform::UserDefaults::persistentDomainForName(domain).value(m_key).toList();
    }

    QString m_key;
};

TEST_F(DestinationLists, PasswordsGoToTheCredentialStoreOnly)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    EXPECT_FALSE(prefs.destinationInfoListForKey(m_key).has_value());

    prefs.saveDestinationInfoList({destination(u"One"_s, u"secret-1"_s), destination(u"Two"_s, u"pässwörd"_s)}, m_key);

    const QVariantList onDisk = storedOnDisk();
    ASSERT_EQ(onDisk.size(), 2);
    for (const QVariant &element : onDisk)
        EXPECT_FALSE(element.toMap().contains(QStringLiteral("password")));
    // Looks at the raw bytes as well, because a password under another key would escape the check
    // above.
    QFile file(platform::UserDefaults::pathForDomain(platform::UserDefaults::standard().domain()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret-1"));

    const auto list = prefs.destinationInfoListForKey(m_key);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0)->httpDestinationName(), QStringLiteral("One"));
    EXPECT_EQ(list->at(0)->password(), QStringLiteral("secret-1"));
    EXPECT_EQ(list->at(1)->password(), QStringLiteral("pässwörd"));
}

// A reader that needs the addresses only asks the credential store nothing, and
// the list stays as stored: an old password in the defaults is not moved either.
TEST_F(DestinationLists, ListReadWithoutPasswordsLeavesStoreAndDefaultsAlone)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    // Two is saved without a password, so the one put into the defaults below is the only one
    // there is for it.
    prefs.saveDestinationInfoList({destination(u"One"_s, u"secret-1"_s), destination(u"Two"_s, QString())}, m_key);
    QVariantList stored = storedOnDisk();
    ASSERT_EQ(stored.size(), 2);
    QVariantMap old = stored[1].toMap();
    old.insert(QStringLiteral("password"), u"old-2"_s);
    stored[1] = old;
    platform::UserDefaults::standard().setObject(m_key, stored);

    const auto list = prefs.destinationInfoListForKey(m_key, AppPreference::PasswordRead::Skip);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0)->httpDestinationName(), QStringLiteral("One"));
    // The password of One is only in the store, which this read leaves out; that of Two comes
    // along with the stored record.
    EXPECT_TRUE(list->at(0)->password().isEmpty());
    EXPECT_EQ(list->at(1)->password(), QStringLiteral("old-2"));
    // A full read would take the password out of the defaults and put it in the store; this one
    // must do neither.
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(m_key).toList(), stored);
    EXPECT_FALSE(credentials::find(itemOf(m_key, *list->at(1))).has_value());

    // The full read still finds the stored password and moves the old one.
    const auto full = prefs.destinationInfoListForKey(m_key);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->at(0)->password(), QStringLiteral("secret-1"));
    EXPECT_EQ(credentials::find(itemOf(m_key, *full->at(1))), std::optional<QString>(u"old-2"_s));
}

TEST_F(DestinationLists, ClearedOrDroppedPasswordsLoseTheirItems)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    const auto one = destination(u"One"_s, u"pw1"_s);
    const auto two = destination(u"Two"_s, u"pw2"_s);
    const auto three = destination(u"Three"_s, u"pw3"_s);
    prefs.saveDestinationInfoList({one, two, three}, m_key);
    // Proves that itemOf() finds an item that exists; without this the checks for missing items
    // below would say nothing.
    ASSERT_TRUE(credentials::find(itemOf(m_key, *one)));

    one->setPassword(QStringLiteral(""));
    prefs.saveDestinationInfoList({one, two}, m_key); // One cleared, Three dropped

    EXPECT_FALSE(credentials::find(itemOf(m_key, *one)));
    EXPECT_FALSE(credentials::find(itemOf(m_key, *three)));
    EXPECT_EQ(credentials::find(itemOf(m_key, *two)).value_or(QString()), QStringLiteral("pw2"));

    prefs.saveDestinationInfoList({}, m_key);
    EXPECT_TRUE(storedOnDisk().isEmpty());
    // Saving an empty list keeps the key with an empty value; it does not remove it.
    EXPECT_TRUE(
        platform::UserDefaults::persistentDomainForName(platform::UserDefaults::standard().domain()).contains(m_key));
    EXPECT_FALSE(credentials::find(itemOf(m_key, *two)));
}

TEST_F(DestinationLists, PasswordsThatCouldNotBeReadAreNotTakenAsCleared)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    const auto one = destination(u"One"_s, u"pw1"_s);
    prefs.saveDestinationInfoList({one}, m_key);

    std::optional<QList<DestinationInfoPtr>> list;
    {
        // An empty bus address takes the Secret Service away for this read only, while the save
        // below reaches it again.
        EnvOverride noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
        list = prefs.destinationInfoListForKey(m_key);
    }
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_TRUE(list->first()->password().isEmpty());
    // password() is as empty here as after clearing, so the save cannot go by the password alone,
    // or it would delete the item.
    prefs.saveDestinationInfoList(*list, m_key); // e.g. after editing another destination
    EXPECT_EQ(credentials::find(itemOf(m_key, *one)).value_or(QString()), QStringLiteral("pw1"));
}

// A list read on demand asks the credential store nothing; the password comes when
// one record asks for it, and a save keeps the items of the records never read,
// while a dropped record loses its item as ever.
TEST_F(DestinationLists, PasswordsReadOnDemandKeepTheItemsOfTheRecordsNeverRead)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    const auto one = destination(u"One"_s, u"pw1"_s);
    const auto two = destination(u"Two"_s, u"pw2"_s);
    const auto three = destination(u"Three"_s, u"pw3"_s);
    prefs.saveDestinationInfoList({one, two, three}, m_key);

    auto list = prefs.destinationInfoListForKey(m_key, AppPreference::PasswordRead::OnDemand);
    ASSERT_TRUE(list && list->size() == 3);
    for (const DestinationInfoPtr &info : *list) {
        // Empty for now and marked pending: code that takes the empty text for the answer would
        // miss a stored password.
        EXPECT_TRUE(info->isPasswordPending());
        EXPECT_TRUE(info->password().isEmpty());
    }
    EXPECT_TRUE(list->at(0)->copy()->isPasswordPending()) << "a copy is pending too";

    EXPECT_TRUE(prefs.readPendingPassword(m_key, *list->at(1)));
    EXPECT_FALSE(list->at(1)->isPasswordPending());
    EXPECT_EQ(list->at(1)->password(), QStringLiteral("pw2"));
    // Set after the read, so the save has three kinds of record to handle: one still pending, one
    // changed and one left out.
    list->at(1)->setPassword(u"pw2-new"_s);

    // Three dropped, One never read, Two changed.
    prefs.saveDestinationInfoList({list->at(0), list->at(1)}, m_key);
    EXPECT_EQ(credentials::find(itemOf(m_key, *one)).value_or(QString()), QStringLiteral("pw1"));
    EXPECT_EQ(credentials::find(itemOf(m_key, *two)).value_or(QString()), QStringLiteral("pw2-new"));
    EXPECT_FALSE(credentials::find(itemOf(m_key, *three)));

    // A record read while the store cannot answer has no password, and its item is
    // not taken as cleared by a later save.
    list = prefs.destinationInfoListForKey(m_key, AppPreference::PasswordRead::OnDemand);
    ASSERT_TRUE(list && list->size() == 2);
    {
        EnvOverride noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
        EXPECT_FALSE(prefs.readPendingPassword(m_key, *list->at(0)));
    }
    // A failed read ends the pending state too. That is why the last line of this test gets true
    // for the same record although its password is still empty: true means that nothing is left to
    // ask, not that a password is there.
    EXPECT_FALSE(list->at(0)->isPasswordPending());
    EXPECT_TRUE(list->at(0)->password().isEmpty());
    prefs.saveDestinationInfoList(*list, m_key);
    EXPECT_EQ(credentials::find(itemOf(m_key, *one)).value_or(QString()), QStringLiteral("pw1"));
    EXPECT_EQ(credentials::find(itemOf(m_key, *two)).value_or(QString()), QStringLiteral("pw2-new"));
    EXPECT_TRUE(prefs.readPendingPassword(m_key, *list->at(0))) << "nothing pending: nothing asked";
}

TEST_F(DestinationLists, PasswordOfOldDefaultsMovesToTheCredentialStore)
{
    const auto old = destination(u"Old"_s, u"legacy-pw"_s);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(m_key, QVariantList{old->dictionary()});
    // Written out first, so that the password is on disk and its absence at the end shows that the
    // read removed it.
    ASSERT_TRUE(defaults.synchronize());

    // An ordinary read does the move: it returns the password, stores it as an item and saves the
    // list without it.
    const auto list = AppPreference::sharedInstance().destinationInfoListForKey(m_key);
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_EQ(list->first()->password(), QStringLiteral("legacy-pw"));
    EXPECT_EQ(credentials::find(itemOf(m_key, *old)).value_or(QString()), QStringLiteral("legacy-pw"));
    const QVariantList onDisk = storedOnDisk();
    ASSERT_EQ(onDisk.size(), 1);
    EXPECT_FALSE(onDisk.first().toMap().contains(QStringLiteral("password")));
}

// Runs with or without a session bus: it takes the bus away itself.
TEST(AppPreference, WithoutSecretServiceNothingIsStoredAndTheUserIsToldOnce)
{
    const QString key = QStringLiteral("destinations_http_nobus");
    AppPreference prefs; // a service of this test's own: it has told the user nothing yet
    platform::ScriptedAlertPresenter alerts;
    const auto record = [](const QString &name) {
        auto info = DestinationInfo::destinationInfoWithString(QStringLiteral("127.0.0.1\thttp\tq\t4\t0\t") + name);
        info->setPassword(QStringLiteral("pw-") + name);
        return info;
    };
    {
        EnvOverride noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
        // Three passwords fail over two saves, yet one alert is expected: the service remembers
        // that it has told the user.
        prefs.saveDestinationInfoList({record(u"A"_s), record(u"B"_s)}, key);
        prefs.saveDestinationInfoList({record(u"A"_s)}, key);
    }
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().messageText, BSLocalizedString(u"The password could not be saved."_s));
    // The records are saved even when the passwords are not, and the second save replaced the two
    // records of the first.
    EXPECT_EQ(platform::UserDefaults::standard().arrayForKey(key).size(), 1);
    QFile file(platform::UserDefaults::pathForDomain(platform::UserDefaults::standard().domain()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A password that cannot be stored is left out, not written to the defaults instead.
    EXPECT_FALSE(file.readAll().contains("pw-A"));
}

} // namespace
