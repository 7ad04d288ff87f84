// The destination, profile and favorite popups the configuration service builds.

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/FavoriteFile.h"

#include "TestEnvironment.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Turns the popup into one list, with "---" for a separator, so a single comparison covers the
// order, the titles and where separators stand.
QStringList titlesOf(const PopupState &popup)
{
    QStringList titles;
    for (const PopupItem &item : popup.items)
        titles << (item.isSeparator ? QStringLiteral("---") : item.title);
    return titles;
}

PopupItem plainItem(const QString &title, const QVariant &representedObject = QVariant())
{
    PopupItem item;
    item.title = title;
    item.representedObject = representedObject;
    return item;
}

// The default favorite's title as the popup shows it: the bundle's text, not the key.
QString defaultFavoriteTitle()
{
    return BSLocalizedString(QStringLiteral("DefaultFavorite"));
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, and the
// calling test goes on. Missing folders aren't created, so the parent must exist.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NAME=x\r\n");
}

// Each test gets its own user and machine Library.
class Popups : public ::testing::Test
{
protected:
    // Sets only the two paths and creates neither Library. The tests rely on the service making
    // the folders it needs.
    void SetUp() override
    {
        const QString root = testenv::freshDirectory(
            QStringLiteral("popups-")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_user.set((root + QStringLiteral("/home/Library")).toUtf8());
        m_local.set((root + QStringLiteral("/machine/Library")).toUtf8());
    }

    // One object for the whole process, so state such as the current destination carries over from
    // one test to the next.
    AppPreference &prefs = AppPreference::sharedInstance();
    testenv::ScopedEnv m_user{"LOBPRESS_USER_LIBRARY", QByteArray()};
    testenv::ScopedEnv m_local{"LOBPRESS_LOCAL_LIBRARY", QByteArray()};
};

TEST_F(Popups, DestinationPopupHoldsOnlyTheRunsDestination)
{
    const DestinationInfoPtr info = DestinationInfo::create();
    info->setNbpType(QStringLiteral("http"));
    info->setNbpZone(QStringLiteral("192.0.2.7"));
    info->setNbpObject(QStringLiteral("QueueA"));
    info->setHttpDestinationName(QStringLiteral("Queue A on the press"));

    PopupState popup;
    // A selected stale item shows that the popup is cleared before the record's item goes in.
    popup.addItem(plainItem(QStringLiteral("old"), QStringLiteral("x")));
    popup.selectedIndex = 0;
    // The answer is false even when the item was added, so it can't be read as success or failure;
    // the popup's contents tell the two cases apart.
    EXPECT_FALSE(prefs.buildDestinationInfoListPupup(popup, info));
    ASSERT_EQ(popup.count(), 1);
    EXPECT_EQ(popup.selectedIndex, 0);
    EXPECT_EQ(popup.selectedTitle(), info->popupName());
    EXPECT_EQ(popup.representedObjectOfSelectedItem().value<DestinationInfoPtr>(), info) << "the record itself";
    EXPECT_EQ(prefs.getDestinationInfo(), info);

    // Without a record the popup empties, whatever was selected, and answers NO.
    EXPECT_FALSE(prefs.buildDestinationInfoListPupup(popup, nullptr));
    EXPECT_EQ(popup.count(), 0);
    EXPECT_EQ(popup.selectedIndex, -1);
    EXPECT_EQ(prefs.getDestinationInfo(), info) << "the current destination stays";
}

struct ProfileSelection
{
    const char *name;
    // Null and empty differ. A null title asks for no selection and gives "none" at index 0, while
    // an empty title is searched for like other text, matches no item and gives -1.
    QString selectTitle;
    // Counted over all rows, the separator included: "none" is 0, "---" is 1, "Draft.v2" is 2 and
    // "Fine" is 3.
    int expectedIndex;
};

class ProfilePopup : public Popups, public ::testing::WithParamInterface<ProfileSelection>
{};

TEST_P(ProfilePopup, ListsTheProfilesAndSelectsByTitle)
{
    // The files are written right after this call, so it has to leave the folder in place.
    const QString folder = prefs.profileFolderPathArray(true).value(0);
    // "Draft.v2" shows that only the last extension is cut off. The hidden file and the one with
    // an upper-case extension must not be listed. "Fine" is written before "Draft.v2", yet the
    // popup is expected in name order.
    for (const char *name : {"Fine.cps", "Draft.v2.cps", ".hidden.cps", "upper.CPS"})
        touch(folder + u'/' + QString::fromLatin1(name));

    PopupState popup;
    prefs.buildProfilePopup(popup, GetParam().selectTitle);
    EXPECT_EQ(titlesOf(popup), (QStringList{"none", "---", "Draft.v2", "Fine"}));
    EXPECT_EQ(popup.selectedIndex, GetParam().expectedIndex);

    EXPECT_EQ(popup.items.at(0).representedObject, QVariant(QStringLiteral("")));
    const PopupItem &fine = popup.items.at(3);
    // The item shows the title without its extension but carries the full path, so a selection can
    // be traced back to its file.
    EXPECT_EQ(fine.representedObject.toString(), folder + QStringLiteral("/Fine.cps"));
    EXPECT_EQ(fine.icon, PopupIcon::FileIcon);
    EXPECT_EQ(fine.iconPath, folder + QStringLiteral("/Fine.cps"));

    // All three machine settings folders exist after the first popup.
    EXPECT_TRUE(QFileInfo(prefs.spotColorFolderPathArray(false).value(0)).isDir());
    EXPECT_TRUE(QFileInfo(prefs.spotColorDataUserFolderPathArray(false).value(0)).isDir());
}

INSTANTIATE_TEST_SUITE_P(AppPreference, ProfilePopup,
                         ::testing::Values(ProfileSelection{"NoTitleSelectsNone", QString(), 0},
                                           ProfileSelection{"KnownTitle", QStringLiteral("Fine"), 3},
                                           ProfileSelection{"UnknownTitleSelectsNothing", QStringLiteral("Gone"), -1},
                                           ProfileSelection{"EmptyTitleSelectsNothing", QStringLiteral(""), -1}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(Popups, ProfilePopupOverAnEmptyFolderHoldsOnlyNoneAndCreatesTheFolder)
{
    PopupState popup;
    // Leaving out the title acts like passing a null one: "none" is selected. With no profile to
    // set apart, there is no separator either.
    prefs.buildProfilePopup(popup);
    EXPECT_EQ(titlesOf(popup), QStringList{"none"});
    EXPECT_EQ(popup.selectedIndex, 0);
    EXPECT_TRUE(QFileInfo(prefs.profileFolderPathArray(false).value(0)).isDir());
}

TEST_F(Popups, UnreadableProfilesAreLeftOut)
{
    // Permission checks go by the effective user, and root passes them whatever the mode, so the
    // file below would be listed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "every file is readable to root";
    const QString folder = prefs.profileFolderPathArray(true).value(0);
    touch(folder + QStringLiteral("/Secret.cps"));
    // Write permission alone takes reading away from the owner too, which makes the file
    // unreadable to the test's own process.
    QFile::setPermissions(folder + QStringLiteral("/Secret.cps"), QFileDevice::WriteOwner);
    PopupState popup;
    prefs.buildProfilePopup(popup);
    EXPECT_EQ(titlesOf(popup), QStringList{"none"}) << "no separator either";
}

TEST_F(Popups, FavoritePopupOverAnEmptyFolderHoldsOnlyTheDefault)
{
    PopupState popup;
    popup.addItem(plainItem(QStringLiteral("stale")));
    prefs.buildFavoritePopup(popup);
    // If the lookup only gave back its key, the title comparison below would pass without proving
    // that a text was found.
    ASSERT_NE(defaultFavoriteTitle(), "DefaultFavorite") << "the title has its English text";
    ASSERT_EQ(titlesOf(popup), QStringList{defaultFavoriteTitle()});
    EXPECT_EQ(popup.selectedIndex, 0);
    EXPECT_EQ(popup.items.at(0).icon, PopupIcon::GenericDocument);
    EXPECT_EQ(popup.items.at(0).representedObject, QVariant(QStringLiteral("")));
    EXPECT_TRUE(QFileInfo(prefs.favoriteFolderPathArray(false).value(0)).isDir()) << "the folder is created";
}

TEST_F(Popups, FavoritePopupListsTheFavoritesByName)
{
    const QVariantMap options{{QStringLiteral("Copies"), QStringLiteral("2")}};
    // "Weekly" is saved before "Archive copy", so the expected order can't come from the order of
    // saving. The returned path is what the popup item must carry.
    const QString weekly = prefs.saveFavoriteOnFavoriteDirectory(QStringLiteral("Weekly"), QString(), options);
    prefs.saveFavoriteOnFavoriteDirectory(QStringLiteral("Archive copy"), QString(), options);
    // A file with another extension in the same folder must not be listed. The folder is there
    // already, since the saves above wrote into it.
    touch(prefs.favoriteFolderPathArray(false).value(0) + QStringLiteral("/notes.txt"));

    PopupState popup;
    prefs.buildFavoritePopup(popup);
    EXPECT_EQ(titlesOf(popup), (QStringList{defaultFavoriteTitle(), "---", "Archive copy", "Weekly"}));
    EXPECT_EQ(popup.selectedIndex, 0);
    // Index 3 is "Weekly": the default favorite and the separator take the first two rows, and
    // "Archive copy" the third.
    EXPECT_EQ(popup.items.at(3).representedObject.toString(), weekly);
    EXPECT_EQ(popup.items.at(3).icon, PopupIcon::FileIcon);
    EXPECT_EQ(popup.items.at(3).iconPath, weekly);
}

} // namespace
