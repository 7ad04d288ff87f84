// The option window's favorite popup, driven without widgets: saving a favorite
// through Option-click on "Recipient Settings..." (written as a real .pfj file and
// read back), choosing favorites and what that restores into the panes, the mark of
// a favorite the user has changed since, and the favorites manager's end. The
// plug-in host and the save-favorite sheet are fakes; the favorite files, the popup
// and the convert table are the real ones.

#include "OptionWinFakes.h"

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/FavoriteFile.h"
#include "Lobpress/window/OptionWinController.h"

#include <gtest/gtest.h>

using namespace optionwin;
using Controller = lobpress::window::OptionWinController;

namespace {

/// A punch choice is held as one joined key by the panes and as two tags in a file.
const QString kJoinedPunchKey = QStringLiteral("Punch_PunchHoles");

class OptionWinFavoritesTest : public ::testing::Test, protected RoadParts
{
protected:
    void SetUp() override
    {
        host.defaults = {{QStringLiteral("Copies"), QStringLiteral("2")},
                         {kJoinedPunchKey, QStringLiteral("LeftHoles2")}};
        controller = std::make_unique<Controller>(servicesWith(host));
    }

    void start()
    {
        QStringList paths{handOff(), document(QStringLiteral("a.pdf"))};
        controller->startToShowWindow(paths);
    }
    const Controller::WindowState &state() const { return controller->windowState(); }

    /// A favorite file in the favorite folder, as the server tag form has it.
    QString writeFavorite(const QString &name, const QVariantMap &tags, const QString &comment = QString())
    {
        return AppPreference::sharedInstance().saveFavoriteOnFavoriteDirectory(name, comment, tags);
    }

    void choose(const QString &title)
    {
        const int index = state().favoritePopup.indexOfItemWithTitle(title);
        ASSERT_GE(index, 0) << title.toStdString();
        controller->selectFavoritePopup(index);
    }

    /// The popup built again, as after the favorites manager.
    void rebuildPopup() { controller->sheetDidEndForBrowseFavorite(); }

    QString defaultTitle() const { return BSLocalizedString(Controller::kDefaultFavoriteKey); }

    FakeHost host;
    std::unique_ptr<Controller> controller;
};

TEST_F(OptionWinFavoritesTest, FavoriteSavedFromTheDefaultsIsWrittenInTheServerTagForm)
{
    start();
    EXPECT_FALSE(state().favoritePopupVisible) << "hidden until the first Option-click";
    controller->clickedDistinationSetting(true);
    EXPECT_TRUE(state().favoritePopupVisible);
    EXPECT_EQ(chooser.shows, 0);
    ASSERT_EQ(favorites.sheets.size(), 1);
    EXPECT_EQ(favorites.sheets[0].name, defaultTitle());
    EXPECT_TRUE(favorites.sheets[0].comment.isNull()) << "the default entry has no file to take a comment from";

    favorites.save(QStringLiteral("Weekly"), QStringLiteral("for the proofs"));

    EXPECT_EQ(state().favoritePopup.selectedTitle(), QStringLiteral("Weekly"));
    const QString path = controller->currentFavoritePath();
    const FavoriteFile written = FavoriteFile::favoriteFileWithContentsOfFile(path);
    ASSERT_GE(written.version(), 0) << path.toStdString();
    EXPECT_EQ(written.comment(), QStringLiteral("for the proofs"));
    // The joined key of the panes is split and each half has its tag: the internal
    // form would have lost the punch, which the tag table does not know joined.
    const QVariantMap tags = written.options();
    EXPECT_EQ(tags.value(QStringLiteral("PR_COPIES")), QStringLiteral("2"));
    EXPECT_EQ(tags.value(QStringLiteral("FN_PUNCH")), QStringLiteral("1"));
    EXPECT_EQ(tags.value(QStringLiteral("FN_PHOLES")), QStringLiteral("1"));
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        EXPECT_FALSE(host.defaults.contains(it.key())) << "an internal key in the file: " << it.key().toStdString();
}

TEST_F(OptionWinFavoritesTest, FavoriteSavedFromAFavoriteCopiesItsFile)
{
    const QVariantMap tags{{QStringLiteral("PR_COPIES"), QStringLiteral("7")}};
    writeFavorite(QStringLiteral("Archive"), tags, QStringLiteral("old comment"));
    start();
    choose(QStringLiteral("Archive"));
    controller->clickedDistinationSetting(true);
    ASSERT_EQ(favorites.sheets.size(), 1);
    EXPECT_EQ(favorites.sheets[0].name, QStringLiteral("Archive"));
    EXPECT_EQ(favorites.sheets[0].comment, QStringLiteral("old comment"));

    favorites.save(QStringLiteral("Archive copy"), QStringLiteral("new"));
    const FavoriteFile copy = FavoriteFile::favoriteFileWithContentsOfFile(controller->currentFavoritePath());
    EXPECT_EQ(controller->currentFavoriteName(), QStringLiteral("Archive copy"));
    EXPECT_EQ(copy.options(), tags);
    EXPECT_EQ(copy.comment(), QStringLiteral("new"));
    EXPECT_EQ(state().favoritePopup.items.size(), 4) << "default, separator, both favorites once each";
}

TEST_F(OptionWinFavoritesTest, FavoriteThatCannotBeReadGivesNoCommentAndSavesNothing)
{
    const QString path = writeFavorite(QStringLiteral("Broken"), {{QStringLiteral("PR_COPIES"), QStringLiteral("1")}});
    start();
    choose(QStringLiteral("Broken"));
    ASSERT_TRUE(testenv::writeFile(path, "not a favorite"));
    controller->clickedDistinationSetting(true);
    ASSERT_EQ(favorites.sheets.size(), 1);
    EXPECT_TRUE(favorites.sheets[0].comment.isNull());
    favorites.save(QStringLiteral("From broken"));
    EXPECT_EQ(state().favoritePopup.indexOfItemWithTitle(QStringLiteral("From broken")), -1);
    EXPECT_EQ(AppPreference::sharedInstance().arrayForFavoritePath().size(), 1);
}

TEST_F(OptionWinFavoritesTest, FavoriteThatCannotBeWrittenIsReportedAndNotListed)
{
    start();
    controller->clickedDistinationSetting(true);
    // A comment longer than the format holds: the writer refuses it whole.
    favorites.save(QStringLiteral("Too long"), QString(300, QLatin1Char('c')));
    EXPECT_EQ(alerts.requests().size(), 1u) << "the user hears that nothing was saved";
    EXPECT_EQ(state().favoritePopup.indexOfItemWithTitle(QStringLiteral("Too long")), -1);
    EXPECT_EQ(state().favoritePopup.selectedTitle(), defaultTitle());
}

TEST_F(OptionWinFavoritesTest, ChoosingAFavoriteRestoresItOnceAndTheDefaultEntryRestoresTheDefaults)
{
    writeFavorite(QStringLiteral("Weekly"), {{QStringLiteral("PR_COPIES"), QStringLiteral("7")},
                                             {QStringLiteral("FN_PUNCH"), QStringLiteral("2")},
                                             {QStringLiteral("FN_PHOLES"), QStringLiteral("2")}});
    start();
    const qsizetype before = host.restored.size();
    choose(QStringLiteral("Weekly"));
    ASSERT_EQ(host.restored.size(), before + 1);
    EXPECT_EQ(host.values.value(QStringLiteral("Copies")), QStringLiteral("7"));
    EXPECT_EQ(host.values.value(kJoinedPunchKey), QStringLiteral("RightHoles3")) << "the panes' own form";
    EXPECT_EQ(controller->lastChosenFavoriteTitle(), QStringLiteral("Weekly"));

    choose(QStringLiteral("Weekly"));
    EXPECT_EQ(host.restored.size(), before + 1) << "the favorite already chosen restores nothing";

    choose(defaultTitle());
    ASSERT_EQ(host.restored.size(), before + 2);
    EXPECT_EQ(host.values.value(QStringLiteral("Copies")), QStringLiteral("2"));
    EXPECT_EQ(host.values.value(kJoinedPunchKey), QStringLiteral("LeftHoles2"));
}

TEST_F(OptionWinFavoritesTest, FavoriteIsMarkedChangedByTheUsersEditOnlyUntilItIsChosenAgain)
{
    writeFavorite(QStringLiteral("Weekly"), {{QStringLiteral("PR_COPIES"), QStringLiteral("7")}});
    start();
    EXPECT_FALSE(state().favoriteEdited) << "showing the window restores, which is no edit";
    choose(QStringLiteral("Weekly"));
    EXPECT_FALSE(state().favoriteEdited) << "nor is restoring the favorite";

    int changes = 0;
    QObject::connect(controller.get(), &Controller::changed, [&changes] { ++changes; });
    host.userEdits(QStringLiteral("Copies"), QStringLiteral("8"));
    EXPECT_TRUE(state().favoriteEdited);
    EXPECT_EQ(changes, 1) << "the view hears of it";
    host.userEdits(QStringLiteral("Copies"), QStringLiteral("9"));
    EXPECT_EQ(changes, 1) << "once marked, further edits change nothing shown";

    // Choosing the changed favorite again is how the user gets it back.
    const qsizetype before = host.restored.size();
    choose(QStringLiteral("Weekly"));
    EXPECT_EQ(host.restored.size(), before + 1);
    EXPECT_EQ(host.values.value(QStringLiteral("Copies")), QStringLiteral("7"));
    EXPECT_FALSE(state().favoriteEdited);

    controller->cancelButton();
    EXPECT_FALSE(state().favoriteEdited) << "Cancel's restore is not the user's edit either";
}

TEST_F(OptionWinFavoritesTest, FavoritesManagerEndRebuildsThePopupAndRestoresTheSelectedFavorite)
{
    writeFavorite(QStringLiteral("Weekly"), {{QStringLiteral("PR_COPIES"), QStringLiteral("7")}});
    start();
    choose(QStringLiteral("Weekly"));
    // Meanwhile the manager has added a favorite and changed this one.
    writeFavorite(QStringLiteral("Added"), {{QStringLiteral("PR_COPIES"), QStringLiteral("1")}});
    writeFavorite(QStringLiteral("Weekly"), {{QStringLiteral("PR_COPIES"), QStringLiteral("11")}});
    const qsizetype before = host.restored.size();
    rebuildPopup();
    EXPECT_NE(state().favoritePopup.indexOfItemWithTitle(QStringLiteral("Added")), -1);
    EXPECT_EQ(state().favoritePopup.selectedTitle(), QStringLiteral("Weekly"));
    EXPECT_EQ(host.restored.size(), before + 1) << "restored although it was the last one chosen";
    EXPECT_EQ(host.values.value(QStringLiteral("Copies")), QStringLiteral("11"));
}

TEST_F(OptionWinFavoritesTest, CurrentFavoriteAnswersFollowTheSelection)
{
    const QString path = writeFavorite(QStringLiteral("Weekly"), {{QStringLiteral("PR_COPIES"), QStringLiteral("7")}});
    start();
    const QVariantMap internal{{kJoinedPunchKey, QStringLiteral("TopHoles4")}};

    EXPECT_EQ(controller->currentFavoriteName(), defaultTitle());
    EXPECT_TRUE(controller->currentFavoritePath().isEmpty() && !controller->currentFavoritePath().isNull());
    const std::optional<QVariantMap> canonical = controller->currentFavoriteDictionary(internal);
    ASSERT_TRUE(canonical) << "the default entry gives the values it is handed, canonical";
    EXPECT_EQ(canonical->value(QStringLiteral("Punch")), QStringLiteral("Top"));
    EXPECT_EQ(canonical->value(QStringLiteral("PunchHoles")), QStringLiteral("Holes4"));
    EXPECT_FALSE(canonical->contains(kJoinedPunchKey));

    choose(QStringLiteral("Weekly"));
    EXPECT_EQ(controller->currentFavoritePath(), path);
    const std::optional<QVariantMap> fromFile = controller->currentFavoriteDictionary(internal);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->value(QStringLiteral("Copies")).toString(), QStringLiteral("7"));

    // Without the favorite services there is no favorite popup at all.
    OptionWinServices bare = servicesWith(host);
    bare.favorites = nullptr;
    Controller without(bare);
    EXPECT_TRUE(without.currentFavoriteName().isNull());
    EXPECT_TRUE(without.currentFavoritePath().isNull());
    EXPECT_FALSE(without.currentFavoriteDictionary(internal));
    without.clickedDistinationSetting(true);
    EXPECT_FALSE(without.windowState().favoritePopupVisible);
    EXPECT_EQ(favorites.sheets.size(), 0);
}

} // namespace
