// The favorites manager through its real widgets on a real favorite folder: the
// sheet on its caller's window, the list and the option tree following the
// selection, renaming with Return and OK, an invalid name holding the selection,
// delete, import and export through the real file panels. The sheet leaves its
// picture in the build folder.

#include "Common/BundleSupport.h"
#include "FavoriteFolderFixture.h"
#include "Lobpress/plugins/ui/PrintOptionTreeDataSource.h"
#include "Lobpress/plugins/ui/PrintOptionTreeHost.h"
#include "Lobpress/window/FavoriteWindowController.h"
#include "Lobpress/window/ui/FavoriteWindow.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"

#include "support/LayoutChecks.h"
#include "support/ScreenTesting.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

using namespace favoritetest;

namespace {

// Expected texts go through the same string table as the sheet, so the tests don't depend on the
// wording of a translation. Keys are read as Latin-1.
QString localized(const char *key)
{
    return BSLocalizedString(QString::fromLatin1(key));
}

/// The product's panes tree, every pane loaded under its bundle name.
struct PanesHost : lobpress::plugins::PrintOptionTreeHost
{
    // The list is read from the bundle at each call. If the file can't be read the result is
    // nullopt, which is not the same as an empty tree.
    std::optional<QVariantMap> panesTree() override
    {
        const auto tree = platform::plist::readFile(
            BSPrincipalBundle().pathForResource(QStringLiteral("PanesTree"), QStringLiteral("plist")));
        return tree ? std::optional<QVariantMap>(tree->toMap()) : std::nullopt;
    }
    // Items come back unchanged, so the tree shows what the property list holds, with no values
    // resolved for a printer.
    QVariantMap resolveItem(const QVariantMap &item, bool) override { return item; }
    QString panelNameOfBundleName(const QString &paneName) override { return paneName; }
    void updateEnabledStates(int, bool, bool, bool) override {}
    std::optional<QVariantMap> gatherPrintOptionValues(int, int, bool, bool, bool) override { return std::nullopt; }
};

class FavoriteWindowTest : public FavoriteFolderFixture
{
protected:
    // The order matters: the base class prepares the folders, the favorites are written into them,
    // and only then is the sheet opened, so that its list finds both files. Flyer is kept outside
    // the favorite folder for the import test.
    void SetUp() override
    {
        FavoriteFolderFixture::SetUp();
        writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"),
                      QStringLiteral("Folded in three, duplex"));
        writeFavorite(inFolder(QStringLiteral("Poster")), QStringLiteral("poster"), QStringLiteral("A2, one side"));
        writeFavorite(outside(QStringLiteral("Flyer")), QStringLiteral("flyer"), QStringLiteral("A5 handout"));

        FavoriteWindowController::Host host;
        // This is an optional that holds an empty map, not an empty optional. The first test
        // compares against that difference.
        host.currentPrintOption = [] { return std::optional<QVariantMap>(QVariantMap()); };
        // These defaults lie under each favorite's own options. Brochure's file replaces None with
        // DuplexNoTumble, while the built-in default favorite shows None.
        host.defaultSettings = [] { return QVariantMap{{QStringLiteral("*Duplex"), QStringLiteral("None")}}; };
        host.toOptionValues = starredKeywords;
        controller.setHost(host);
        // The factory has to be set before showSheet, as the sheet is taken from the controller
        // right after that call.
        controller.setWindowFactory([this] { return std::make_unique<FavoriteWindow>(controller, &panes); });

        parent.resize(760, 560);
        parent.setWindowTitle(QStringLiteral("Option window"));
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // The counter tells the two ways of closing apart: OK raises it from 0 to 1, Cancel leaves
        // it at 0.
        controller.showSheet(&parent, QString(), [this] { ++ended; });
        sheet = qobject_cast<FavoriteWindow *>(controller.window());
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }

    // Looks the row up by its exact text at the time of the call, so it follows renames, imports
    // and deletions. The result is -1 when no row has that name.
    int rowOf(const QString &name) const
    {
        const auto items = sheet->favoriteList()->findItems(name, Qt::MatchExactly);
        return items.isEmpty() ? -1 : items.first()->row();
    }
    // A table takes its mouse events on the viewport, and the item's rectangle is in viewport
    // coordinates, so the click is sent there. The row must exist: the -1 of rowOf has no item to
    // click.
    void clickRow(int row)
    {
        QTableWidget *list = sheet->favoriteList();
        const QRect rect = list->visualItemRect(list->item(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Replaces the text with real key events, so the field reports edits as it does for a user,
    // which setText would not do. Nothing here presses Return or moves the focus away, so the
    // caller decides how the edit ends.
    void retype(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    /// The panel the sheet opened, once it shows.
    QFileDialog *waitForPanel()
    {
        QFileDialog *panel = nullptr;
        // QTRY_VERIFY returns from the function around it without a value when time runs out, so
        // it can't stand directly in a function that returns a pointer. The lambda takes that
        // return, and the caller then gets null and must check for it.
        [&] { QTRY_VERIFY((panel = sheet->panel()) != nullptr); }();
        return panel;
    }
    QWidget parent;
    platform::ScriptedAlertPresenter alerts;
    PanesHost panes;
    // Members are destroyed in reverse order, so the controller goes before the panes given to its
    // window and before the parent the sheet is attached to.
    FavoriteWindowController controller;
    FavoriteWindow *sheet = nullptr;
    int ended = 0;
};

} // namespace

TEST_F(FavoriteWindowTest, SheetShowsTheListAndTheSelectedFavoritesSetting)
{
    EXPECT_EQ(sheet->windowTitle(), localized("Favorite window title"));
    EXPECT_EQ(sheet->parentWidget(), &parent);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->nameTitle()->text(), localized("Name") + QStringLiteral(":"));
    EXPECT_EQ(sheet->commentTitle()->text(), localized("Comment") + QStringLiteral(":"));
    QTableWidget *list = sheet->favoriteList();
    // Two built-in rows, the current setting and the default favorite, come before the two files
    // written in SetUp, which makes four.
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->item(0, 0)->text(), FavoriteItem::currentSettingName());
    EXPECT_EQ(list->item(1, 0)->text(), FavoriteItem::defaultFavoriteName());
    EXPECT_EQ(list->currentRow(), 0);
    // The current setting is no file, so it can't be renamed, deleted or exported.
    EXPECT_FALSE(sheet->nameField()->isEnabled());
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    // The number of rows comes from the panes and not from the selected setting, so it is 10 again
    // after Brochure is selected.
    EXPECT_EQ(sheet->dataSource()->rowCount(), 10);
    EXPECT_EQ(sheet->dataSource()->currentPrintOption(), std::optional<QVariantMap>(QVariantMap()));

    clickRow(rowOf(QStringLiteral("Brochure")));
    EXPECT_TRUE(sheet->nameField()->isEnabled());
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Brochure"));
    EXPECT_EQ(sheet->commentField()->text(), QStringLiteral("Folded in three, duplex"));
    // The tree holds the favorite's setting: the defaults with the file's options.
    const QVariantMap brochure{{QStringLiteral("*Duplex"), QStringLiteral("DuplexNoTumble")},
                               {QStringLiteral("*Origin"), QStringLiteral("brochure")}};
    EXPECT_EQ(sheet->dataSource()->currentPrintOption(), std::optional<QVariantMap>(brochure));
    EXPECT_EQ(sheet->dataSource()->rowCount(), 10);

    const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR) + QStringLiteral("/tests/window/renders");
    QDir().mkpath(renders);
    EXPECT_TRUE(sheet->grab().save(renders + QStringLiteral("/Favorite.png")));

    // The default favorite must show the defaults alone, with no "*Origin" left over from
    // Brochure.
    clickRow(1);
    EXPECT_EQ(sheet->dataSource()->currentPrintOption(),
              std::optional<QVariantMap>(QVariantMap{{QStringLiteral("*Duplex"), QStringLiteral("None")}}));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ended, 0);
}

TEST_F(FavoriteWindowTest, UsableOnTheSmallAndTheLargeScreen)
{
    // SetUp has already opened the sheet on the fixture's own window, so it is closed before being
    // shown on another.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    for (const QSize size : {testenv::kSmallScreen, testenv::kLargeScreen}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        // The option window it opens on stands at the screen's corner.
        QWidget optionWindow;
        testenv::showOnScreen(optionWindow, size, QSize(760, 560));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&optionWindow));
        controller.showSheet(&optionWindow, QString(), [] {});
        auto *shown = qobject_cast<FavoriteWindow *>(controller.window());
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        EXPECT_GT(layoutcheck::expectSheetUsableOnItsWindowsScreen(shown, &optionWindow), 8);
        const QString renders = QStringLiteral(LOBPRESS_BINARY_DIR) + QStringLiteral("/tests/window/renders");
        QDir().mkpath(renders);
        // The size is part of the file name, so the picture of the second screen doesn't replace
        // the first.
        EXPECT_TRUE(shown->grab().save(renders + QStringLiteral("/Favorite-") + name + ".png"));
        QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible());
        // The sheet outlives the window it was on, for the next to show it.
        shown->setParent(nullptr);
    }
}

TEST_F(FavoriteWindowTest, ReturnKeepsTheSheetOpenAndOkRenames)
{
    clickRow(rowOf(QStringLiteral("Poster")));
    retype(sheet->nameField(), QStringLiteral("Wall poster"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_NE(rowOf(QStringLiteral("Wall poster")), -1);
    // Return changes the name in the list only. The file keeps its old name until OK.
    EXPECT_TRUE(QFile::exists(inFolder(QStringLiteral("Poster"))));

    // A name another favorite of the folder is to take holds the selection, with
    // the alert on the sheet.
    clickRow(rowOf(QStringLiteral("Brochure")));
    // No file is called "Wall poster" yet, so the clash has to be found among the names in the
    // list, not on disk.
    retype(sheet->nameField(), QStringLiteral("Wall poster"));
    // Clicking another row tries to leave the invalid name. That must raise one alert and put the
    // selection back on Brochure.
    clickRow(0);
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().window, sheet);
    EXPECT_EQ(sheet->favoriteList()->currentRow(), rowOf(QStringLiteral("Brochure")));
    // The focus may come back only after further events have run, so it is waited for.
    QTRY_VERIFY(sheet->nameField()->hasFocus());
    // Going back to the old name ends the clash, so that OK can close the sheet.
    retype(sheet->nameField(), QStringLiteral("Brochure"));

    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ended, 1);
    // The keys of the map come out sorted, so the expected names must be listed in that order.
    EXPECT_EQ(contents(folder).keys(),
              QStringList({QStringLiteral("Brochure.pfj"), QStringLiteral("Wall poster.pfj")}));
}

TEST_F(FavoriteWindowTest, DeleteImportAndExportThroughThePanels)
{
    // Export: the save panel starts in the favorite folder with the favorite's name.
    clickRow(rowOf(QStringLiteral("Brochure")));
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    QFileDialog *panel = waitForPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(folder).canonicalPath());
    panel->selectFile(outside(QStringLiteral("Shared")));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog *>(panel)->accept(); // the panel's Save / Open
    // Export writes at once, without waiting for OK. The origin "brochure" shows that the content
    // is Brochure's although the file has a new name.
    EXPECT_EQ(contents(elsewhere).value(QStringLiteral("Shared.pfj")), QStringLiteral("brochure"));

    // Import through the open panel.
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    panel = waitForPanel();
    ASSERT_TRUE(panel);
    panel->selectFile(outside(QStringLiteral("Flyer")));
    static_cast<QDialog *>(panel)->accept(); // the panel's Save / Open
    // The imported favorite is in the list right away, while the folder is checked for its file
    // only after OK.
    ASSERT_NE(rowOf(QStringLiteral("Flyer")), -1);

    // Delete, confirmed.
    clickRow(rowOf(QStringLiteral("Poster")));
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(rowOf(QStringLiteral("Poster")), -1);
    // With the selected row gone, the selection falls back to the current setting.
    EXPECT_EQ(sheet->favoriteList()->currentRow(), 0);

    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_EQ(ended, 1);
    // Shared.pfj is missing here because it was exported to the other folder.
    EXPECT_EQ(contents(folder).keys(), QStringList({QStringLiteral("Brochure.pfj"), QStringLiteral("Flyer.pfj")}));
    // The deleted file is moved to the Trash and not erased, and the imported one is copied, so
    // its original stays where it was.
    EXPECT_EQ(QDir(trashFolder()).entryList(QDir::Files), QStringList({QStringLiteral("Poster.pfj")}));
    EXPECT_TRUE(QFile::exists(outside(QStringLiteral("Flyer"))));
}
