// The favorites manager's logic without widgets, against the application's real
// favorite folder of .pfj files: the list and what each row shows in the option
// tree, the name and comment rules while editing, and rename, comment, delete,
// import and export carried out on OK (or dropped on Cancel).

#include "Common/BundleSupport.h"
#include "FavoriteFolderFixture.h"
#include "Lobpress/window/FavoriteWindowController.h"
#include "platform/Alert.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace favoritetest;

namespace {

// Looks a key up the way the expectations need it, so they compare against the text the user would
// see and not a copy of it. A "%@" in the text is left as it is; callers replace it with the
// favorite's name.
QString localized(const char *key)
{
    return BSLocalizedString(QString::fromLatin1(key));
}

// Joins the controller to a host made of lambdas, an alert presenter that answers from a script,
// and two counters. The tests drive the controller through the calls a window would make, then
// read the result from windowState(), the recorded alerts and the files on disk. The lambdas
// capture this and read the members when they are called, so a test may change them after SetUp.
class FavoriteWindowControllerTest : public FavoriteFolderFixture
{
protected:
    void SetUp() override
    {
        FavoriteFolderFixture::SetUp();
        FavoriteWindowController::Host host;
        // Stands for the option window's present setting. The counter shows how often the
        // controller asks for it, and the returned optional holds a copy, so nothing the
        // controller does to it reaches current.
        host.currentPrintOption = [this] {
            ++gathered;
            return std::optional<QVariantMap>(current);
        };
        host.defaultSettings = [this] { return defaults; };
        host.toOptionValues = starredKeywords;
        controller.setHost(host);
    }

    // Opens the sheet with a completion that counts in ended. The completion belongs to OK: the
    // tests expect the counter to stay put after Cancel.
    void open()
    {
        controller.showSheet(&parent, QStringLiteral("/profiles/Proof.cps"), [this] { ++ended; });
    }
    // Finds the first row whose stored name matches, or -1. Text still being edited lives in
    // nameText and is not found here until the edit has been taken into the row.
    int rowOf(const QString &name) const
    {
        const auto &rows = controller.windowState().rows;
        for (int index = 0; index < rows.size(); ++index) {
            if (rows.at(index).name() == name)
                return index;
        }
        return -1;
    }
    // Selects a row and types a new name without committing it. The name is checked and stored
    // when the row is left, on Return or on OK, so each test chooses that moment itself. A failed
    // ASSERT leaves just this helper; the calling test goes on.
    void rename(const QString &from, const QString &to)
    {
        ASSERT_TRUE(controller.selectRow(rowOf(from)));
        controller.setNameText(to);
    }
    // Collects the informative texts in the order the alerts came up. Comparing the whole list
    // also catches an alert too many.
    QStringList alertTexts() const
    {
        QStringList texts;
        for (const auto &request : alerts.requests())
            texts.append(request.informativeText);
        return texts;
    }

    QObject parent;
    platform::ScriptedAlertPresenter alerts;
    FavoriteWindowController controller;
    QVariantMap current{{QStringLiteral("Duplex"), QStringLiteral("None")}};
    // "*Origin" is here as well as in each written favorite, so a test can tell whether the file's
    // value replaces the default one.
    QVariantMap defaults{{QStringLiteral("Duplex"), QStringLiteral("None")}, {QStringLiteral("*Origin"), QString()}};
    // Calls of currentPrintOption so far.
    int gathered = 0;
    // Completions run so far. Nothing resets it between openings, so a test that opens the sheet
    // repeatedly has to expect a running total.
    int ended = 0;
};

} // namespace

// Checks the order of the list and what a selection does. Brochure is written before Archive and
// must still come after it, since the two fixed rows are followed by the favorites in name order;
// Broken follows Brochure because "c" sorts before "k".
TEST_F(FavoriteWindowControllerTest, ListsTheRowsAndShowsEachRowsSetting)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QStringLiteral("folded"));
    writeFavorite(inFolder(QStringLiteral("Archive")), QStringLiteral("archive"), QString());
    // A file with the right name but unreadable content still gets a row, so that the user can see
    // it and remove it.
    ASSERT_TRUE(testenv::writeFile(inFolder(QStringLiteral("Broken")), "not a favorite"));
    open();

    // Held by reference and read again after each selection below, so it has to follow the
    // controller's live state.
    const auto &state = controller.windowState();
    EXPECT_TRUE(state.sheetVisible);
    EXPECT_EQ(state.title, localized("Favorite window title"));
    // Opening the sheet gathers the current setting a single time.
    EXPECT_EQ(gathered, 1);
    EXPECT_EQ(controller.profilePath(), QStringLiteral("/profiles/Proof.cps"));
    QStringList names;
    for (const FavoriteItem &row : state.rows)
        names.append(row.name());
    EXPECT_EQ(names, QStringList({FavoriteItem::currentSettingName(), FavoriteItem::defaultFavoriteName(),
                                  QStringLiteral("Archive"), QStringLiteral("Brochure"), QStringLiteral("Broken")}));
    EXPECT_EQ(state.rows.at(rowOf(QStringLiteral("Brochure"))).comment(), QStringLiteral("folded"));

    // The merge key by key: Duplex "None" is in the defaults and survives, "*Origin" takes the
    // file's "brochure" in place of the default value, and "*Duplex" is missing from the defaults
    // and is added.
    const QVariantMap brochure{{QStringLiteral("Duplex"), QStringLiteral("None")},
                               {QStringLiteral("*Origin"), QStringLiteral("brochure")},
                               {QStringLiteral("*Duplex"), QStringLiteral("DuplexNoTumble")}};
    const struct
    {
        QString row;
        bool editable;
        // No value means that the option tree has nothing to show for the row, which differs from
        // showing an empty setting.
        std::optional<QVariantMap> shown;
    } cases[] = {
        {FavoriteItem::defaultFavoriteName(), false, defaults},
        {QStringLiteral("Brochure"), true, brochure}, // the defaults with the file's options laid over
        {QStringLiteral("Broken"), true, std::nullopt},
        {FavoriteItem::currentSettingName(), false, current},
    };
    // No two neighbouring cases name the same row, so each selection is a real change and must
    // update the tree exactly once.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        const int updates = controller.windowState().treeUpdates;
        ASSERT_TRUE(controller.selectRow(rowOf(c.row)));
        EXPECT_EQ(controller.windowState().treeUpdates, updates + 1);
        EXPECT_EQ(controller.shownPrintOption(), c.shown);
        // The current setting and the default favorite are fixed rows: they can be shown but not
        // edited, deleted or exported. An unreadable favorite keeps all three abilities.
        EXPECT_EQ(state.fieldsEnabled, c.editable);
        EXPECT_EQ(state.deleteEnabled, c.editable);
        EXPECT_EQ(state.exportEnabled, c.editable);
        EXPECT_EQ(state.nameText, c.row);
    }
    // Selecting the unreadable row shows nothing in the tree but raises no alert.
    EXPECT_TRUE(alerts.requests().empty());
}

// Each case types a name and comment into Brochure and then tries to leave the row, which is the
// moment the rules are applied. A refused edit must keep the selection, name its reason in one
// alert and put the focus on the field at fault.
TEST_F(FavoriteWindowControllerTest, EditsMustPassTheRulesBeforeTheRowIsLeft)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QStringLiteral("folded"));
    writeFavorite(inFolder(QStringLiteral("Poster")), QStringLiteral("poster"), QString());
    writeFavorite(outside(QStringLiteral("Flyer")), QStringLiteral("flyer"), QString());
    open();
    // Gives the list a row whose file lies outside the favorite folder, which the "Flyer" case
    // below needs.
    controller.importFile(outside(QStringLiteral("Flyer")));

    // Each refused case breaks one rule, so the expected message is unambiguous: the comment of
    // 256 characters, one past the limit, comes with the acceptable name "Folded". Nothing is
    // carried out on disk, so "poster" never has to live beside "Poster" there.
    const struct
    {
        QString name;
        QString comment;
        QString message; ///< empty: the edit stands
    } cases[] = {
        {QStringLiteral(""), QStringLiteral("folded"), localized("Invalid favorite name")},
        {QStringLiteral("A:B"), QStringLiteral("folded"), localized("Invalid favorite name")},
        {FavoriteItem::defaultFavoriteName(), QStringLiteral("folded"), localized("Invalid favorite name2")},
        {QStringLiteral("Poster"), QStringLiteral("folded"),
         localized("There is same favorite name").replace(QStringLiteral("%@"), QStringLiteral("Poster"))},
        {QStringLiteral("Folded"), QString(256, u'x'), localized("Invalid favorite comment")},
        // The name of a favorite kept elsewhere (the import) is free in this folder.
        {QStringLiteral("Flyer"), QStringLiteral("folded"), QString()},
        {QStringLiteral("poster"), QString(255, u'x'), QString()}, // case-sensitive; 255 bytes fit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        alerts.clear();
        ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Brochure"))));
        // Remembered as an index because an accepted edit renames the row, after which
        // rowOf("Brochure") would give -1.
        const int row = controller.windowState().selectedRow;
        controller.setNameText(c.name);
        controller.setCommentText(c.comment);
        // Leaving the row commits the edit. The result is false when a rule refuses it, and then
        // the selection stays where it was.
        const bool moved = controller.selectRow(0);
        EXPECT_EQ(moved, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(alerts.requests().empty());
            EXPECT_EQ(controller.windowState().rows.at(row).name(), c.name);
            EXPECT_EQ(controller.windowState().rows.at(row).comment(), c.comment);
            // Back to the favorite, to name it as before for the next case.
            ASSERT_TRUE(controller.selectRow(row));
        } else {
            EXPECT_EQ(alertTexts(), QStringList({c.message}));
            EXPECT_EQ(controller.windowState().selectedRow, row);
            EXPECT_TRUE(alerts.requests().front().sheet);
            // OK is refused as well while the edit is invalid.
            controller.sheetOk();
            EXPECT_TRUE(controller.windowState().sheetVisible);
            // The comment has one rule and one message; the other messages in the table are all
            // about the name.
            const auto field = c.message == localized("Invalid favorite comment")
                                   ? FavoriteWindowController::Field::Comment
                                   : FavoriteWindowController::Field::Name;
            EXPECT_EQ(controller.windowState().focusField, field);
        }
        // Puts valid text back whichever way the case went. After a refusal the bad text is still
        // in the fields, and the selection below could not leave the row; the next case also looks
        // the row up as "Brochure".
        controller.setNameText(QStringLiteral("Brochure"));
        controller.setCommentText(QStringLiteral("folded"));
        ASSERT_TRUE(controller.selectRow(0));
    }
    // Cancel drops the accepted renames and the import together: the completion does not run, the
    // two files keep their names and Flyer is not copied.
    controller.sheetCancel();
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(contents(folder).keys(), QStringList({QStringLiteral("Brochure.pfj"), QStringLiteral("Poster.pfj")}));
}

// Follows one rename through its stages: typed, taken into the row on Return, and carried out on
// disk by OK.
TEST_F(FavoriteWindowControllerTest, ReturnCommitsTheNameAndOkCarriesItOut)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QStringLiteral("folded"));
    open();
    rename(QStringLiteral("Brochure"), QStringLiteral("Leaflet"));
    // Return takes the name into the row and leaves the sheet open; it does not act as OK.
    controller.returnInNameField();
    EXPECT_TRUE(controller.windowState().sheetVisible);
    // Index 2 is the first place after the two fixed rows, and Brochure was the only favorite.
    EXPECT_EQ(rowOf(QStringLiteral("Leaflet")), 2);
    // Nothing reaches the files before OK.
    EXPECT_TRUE(QFile::exists(inFolder(QStringLiteral("Brochure"))));
    // Typed after Return and with the row still selected, so OK itself has to commit this comment
    // before it writes.
    controller.setCommentText(QStringLiteral("folded twice"));
    controller.sheetOk();
    EXPECT_FALSE(controller.windowState().sheetVisible);
    EXPECT_EQ(ended, 1);
    // contents() maps each file name to the origin stored in the file. The old origin under the
    // new name, with no Brochure.pfj beside it, shows a rename and not a second copy.
    EXPECT_EQ(contents(folder), (QMap<QString, QString>{{QStringLiteral("Leaflet.pfj"), QStringLiteral("brochure")}}));
    EXPECT_EQ(commentOf(inFolder(QStringLiteral("Leaflet"))), QStringLiteral("folded twice"));
}

// Deletion has two stages: the confirmation takes the row out of the list, and the file moves on
// OK. The first half ends in Cancel and must leave the folder alone; the second repeats the
// deletion and confirms the sheet.
TEST_F(FavoriteWindowControllerTest, DeleteAsksAndCancelDropsEverything)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QString());
    writeFavorite(inFolder(QStringLiteral("Poster")), QStringLiteral("poster"), QString());
    open();

    // The confirmation's Cancel keeps the row.
    ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Poster"))));
    // Scripts one answer, the second button, which is Cancel. The later deletions queue nothing
    // and count on the presenter then answering with the first button, OK.
    alerts.queueAnswer(platform::AlertSecondButtonReturn);
    controller.clickedDelete();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText,
              localized("fmtConfirmationOfDeleteFavorite").replace(QStringLiteral("%@"), QStringLiteral("Poster")));
    EXPECT_EQ(alerts.requests().front().buttons, QStringList({localized("OK"), localized("Cancel")}));
    EXPECT_NE(rowOf(QStringLiteral("Poster")), -1);

    // OK takes it out of the list; row 0 is selected again. Rows 0 and 1 cannot go.
    controller.clickedDelete();
    EXPECT_EQ(rowOf(QStringLiteral("Poster")), -1);
    EXPECT_EQ(controller.windowState().selectedRow, 0);
    // With row 0 selected the request is ignored before any question is asked, so the alert count
    // stays at the two from Poster.
    controller.clickedDelete();
    EXPECT_EQ(alerts.requests().size(), 2u);
    // Leaves a typed rename pending beside the confirmed deletion, so that Cancel has both kinds
    // of change to drop.
    rename(QStringLiteral("Brochure"), QStringLiteral("Leaflet"));
    controller.sheetCancel();
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(contents(folder).keys(), QStringList({QStringLiteral("Brochure.pfj"), QStringLiteral("Poster.pfj")}));

    // The same deletion with OK moves the file to the Trash.
    open();
    // Found again because reopening reads the folder afresh and the cancelled deletion never
    // reached the file.
    ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Poster"))));
    controller.clickedDelete();
    controller.sheetOk();
    // One and not two: the cancelled sheet did not count.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(contents(folder).keys(), QStringList({QStringLiteral("Brochure.pfj")}));
    EXPECT_EQ(QDir(trashFolder()).entryList(QDir::Files), QStringList({QStringLiteral("Poster.pfj")}));
}

// An import adds a row at once but copies the file on OK. Until then the original is merely
// referred to, so deleting the row must not touch it.
TEST_F(FavoriteWindowControllerTest, ImportChecksTheFileAndItsNameAndCopiesOnOk)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QString());
    // Same name as the favorite in the folder but a different origin, so an overwrite would show
    // in the final comparison.
    writeFavorite(outside(QStringLiteral("Brochure")), QStringLiteral("other brochure"), QString());
    writeFavorite(outside(QStringLiteral("Flyer")), QStringLiteral("flyer"), QStringLiteral("A5"));
    writeFavorite(outside(QStringLiteral("Old")), QStringLiteral("old"), QString());
    ASSERT_TRUE(testenv::writeFile(outside(QStringLiteral("Notes")), "2\n4\n5\nComment=\n"));
    open();
    // The controller does not open a file panel itself. It emits a request with the folder to
    // start in, and the chosen path comes back through importFile(), which the test calls
    // directly.
    QSignalSpy panels(&controller, &FavoriteWindowController::openPanelRequested);
    controller.clickedImport();
    ASSERT_EQ(panels.count(), 1);
    EXPECT_EQ(panels.at(0).at(0).toString(), folder);

    // The order matters. Flyer is accepted first and refused the second time, because its row
    // already holds the name although no file has been copied yet. Old comes last and is deleted
    // again below.
    const struct
    {
        QString file;
        QString message;
    } cases[] = {
        {outside(QStringLiteral("Notes")), localized("Fail to loading favorite file")},
        {outside(QStringLiteral("Missing")), localized("Fail to loading favorite file")},
        {outside(QStringLiteral("Brochure")),
         localized("There is same favorite name").replace(QStringLiteral("%@"), QStringLiteral("Brochure"))},
        {outside(QStringLiteral("Flyer")), QString()},
        {outside(QStringLiteral("Flyer")),
         localized("There is same favorite name").replace(QStringLiteral("%@"), QStringLiteral("Flyer"))},
        {outside(QStringLiteral("Old")), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        alerts.clear();
        // Taken before the import, as an accepted file adds exactly one row and a refused one adds
        // none.
        const int rows = int(controller.windowState().rows.size());
        controller.importFile(c.file);
        EXPECT_EQ(alertTexts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        EXPECT_EQ(controller.windowState().rows.size(), rows + (c.message.isEmpty() ? 1 : 0));
    }
    // The imported row that is deleted again before OK: its original stays put.
    ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Old"))));
    controller.clickedDelete();
    controller.sheetOk();

    EXPECT_EQ(contents(folder), (QMap<QString, QString>{{QStringLiteral("Brochure.pfj"), QStringLiteral("brochure")},
                                                        {QStringLiteral("Flyer.pfj"), QStringLiteral("flyer")}}));
    // The comment travels with the copied file.
    EXPECT_EQ(commentOf(inFolder(QStringLiteral("Flyer"))), QStringLiteral("A5"));
    EXPECT_TRUE(QFile::exists(outside(QStringLiteral("Flyer"))));
    EXPECT_TRUE(QFile::exists(outside(QStringLiteral("Old"))));
    // Passes whether the Trash folder was never created or is there but empty. The deleted import
    // must not have put its original into it.
    EXPECT_FALSE(QDir(trashFolder()).exists() && !QDir(trashFolder()).isEmpty());
}

// A file can carry a name that the rules would refuse in the sheet. The row is let in so that the
// user can rename it, but neither OK nor another selection gets past it until the name is valid.
TEST_F(FavoriteWindowControllerTest, AnImportedNameThatBreaksTheRulesMustBeChangedBeforeOk)
{
    const struct
    {
        const char *name;
        QString file;
        QString message;
    } cases[] = {
        {"hidden", QStringLiteral(".Hidden"), localized("Invalid favorite name")},
        {"over the byte limit", QString(FavoriteItem::kMaxNameLength + 1, u'n'), localized("Invalid favorite name")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        // The pass before left Imported.pfj here, which would make "Imported" a taken name this
        // time. removeRecursively() also removes the folder itself, so it has to be made again.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFavorite(outside(c.file), QStringLiteral("imported"), QString());
        open();
        controller.importFile(outside(c.file));

        // The row comes in, selected, with the rule's message and the focus on its name.
        const auto &state = controller.windowState();
        // Stops the test before a selection of -1 could be used as an index, and shows that the
        // import stands below the fixed rows.
        ASSERT_GE(state.selectedRow, FavoriteWindowController::kFirstFavoriteRow);
        EXPECT_EQ(state.rows.at(state.selectedRow).name(), c.file);
        EXPECT_EQ(state.nameText, c.file);
        EXPECT_EQ(alertTexts(), QStringList{c.message});
        EXPECT_EQ(state.focusField, FavoriteWindowController::Field::Name);

        // OK waits for a name that meets the rules, even with another row selected.
        controller.sheetOk();
        EXPECT_TRUE(state.sheetVisible);
        EXPECT_FALSE(controller.selectRow(0));
        const int imported = state.selectedRow;
        // The import is still selected after both refusals, so the new name goes to its row.
        controller.setNameText(QStringLiteral("Imported"));
        ASSERT_TRUE(controller.selectRow(0));
        controller.sheetOk();
        EXPECT_FALSE(state.sheetVisible);
        // The pointer difference is the index of the case, 0 and then 1, so the expected totals
        // are 1 and 2. It depends on the loop taking c by reference; a copy would not lie in the
        // array.
        EXPECT_EQ(ended, 1 + int(&c - cases));
        // The copy takes the row's new name, not that of the file it came from.
        EXPECT_EQ(contents(folder),
                  (QMap<QString, QString>{{QStringLiteral("Imported.pfj"), QStringLiteral("imported")}}));
        EXPECT_GE(imported, FavoriteWindowController::kFirstFavoriteRow);
    }
}

// A file named as the default favorite is the name of a row already listed: it is
// refused with an alert and never comes in.
TEST_F(FavoriteWindowControllerTest, AnImportNamedAsTheDefaultFavoriteIsRefused)
{
    const QString defaultName = FavoriteItem::defaultFavoriteName();
    writeFavorite(outside(defaultName), QStringLiteral("imported"), QString());
    open();
    const auto &state = controller.windowState();
    // A plain number, as state changes along with the controller.
    const qsizetype before = state.rows.size();
    controller.importFile(outside(defaultName));
    EXPECT_EQ(state.rows.size(), before);
    EXPECT_EQ(alertTexts().size(), 1);
    controller.sheetOk();
    // The refused file left nothing behind for OK to copy.
    EXPECT_TRUE(contents(folder).isEmpty());
}

// OK must tell a comment that was edited from one that was merely shown. Writing back every row
// would overwrite what others changed on disk while the sheet was open.
TEST_F(FavoriteWindowControllerTest, OkWritesOnlyTheCommentsChangedInTheSheet)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QStringLiteral("folded"));
    writeFavorite(inFolder(QStringLiteral("Poster")), QStringLiteral("poster"), QStringLiteral("A2"));
    open();
    // The user looks at Brochure and changes Poster's comment; meanwhile another
    // program gives both files comments of its own.
    ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Brochure"))));
    // Moving on from Brochure commits its unchanged text, and that must not count as an edit.
    ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Poster"))));
    controller.setCommentText(QStringLiteral("A1 now"));
    // Both files change after the sheet has read them, so the rows now hold outdated comments:
    // "folded" for Brochure and "A2" for Poster.
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QStringLiteral("changed on disk"));
    writeFavorite(inFolder(QStringLiteral("Poster")), QStringLiteral("poster"), QStringLiteral("also on disk"));
    controller.sheetOk();

    // The untouched row leaves the file alone, while the edited one wins over the comment written
    // meanwhile.
    EXPECT_EQ(commentOf(inFolder(QStringLiteral("Brochure"))), QStringLiteral("changed on disk"));
    EXPECT_EQ(commentOf(inFolder(QStringLiteral("Poster"))), QStringLiteral("A1 now"));
}

TEST_F(FavoriteWindowControllerTest, ACommentThatCannotBeWrittenIsReportedAndTheFileKept)
{
    writeFavorite(inFolder(QStringLiteral("Poster")), QStringLiteral("poster"), QStringLiteral("A2"));
    // Covers names and origins only; the comment is compared separately at the end.
    const QMap<QString, QString> before = contents(folder);
    open();
    ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Poster"))));
    controller.setCommentText(QStringLiteral("A1 now"));
    {
        // Lives just for this block, so the limit is in force during OK and gone before the checks
        // below read the files.
        testenv::TinyFileSizeLimit full;
        // Without the limit the write would succeed and the test would say nothing about a
        // failure.
        ASSERT_TRUE(full.isActive());
        controller.sheetOk();
    }

    ASSERT_EQ(alertTexts().size(), 1);
    EXPECT_TRUE(alertTexts().front().startsWith(QStringLiteral("These favorites could not be written:")))
        << alertTexts().front().toStdString();
    EXPECT_TRUE(alertTexts().front().contains(QStringLiteral("Poster")));
    // A failed write must not leave a shortened or empty file where the favorite was: name, origin
    // and old comment are all still there.
    EXPECT_EQ(contents(folder), before);
    EXPECT_EQ(commentOf(inFolder(QStringLiteral("Poster"))), QStringLiteral("A2"));
}

// Export is the one action here that does not wait for OK. It takes the comment as it stands in
// the row, including a change not yet saved to the favorite's own file.
TEST_F(FavoriteWindowControllerTest, ExportWritesAtOnceWithTheRowsComment)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QStringLiteral("folded"));
    open();
    ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Brochure"))));
    controller.setCommentText(QStringLiteral("for the printer next door"));
    ASSERT_TRUE(controller.selectRow(0)); // the comment is in the row now
    ASSERT_TRUE(controller.selectRow(rowOf(QStringLiteral("Brochure"))));

    QSignalSpy panels(&controller, &FavoriteWindowController::savePanelRequested);
    // As with import, the controller only asks for a panel, handing over the folder and a
    // suggested file name; the answer arrives through exportFile().
    controller.clickedExport();
    ASSERT_EQ(panels.count(), 1);
    EXPECT_EQ(panels.at(0).at(0).toString(), folder);
    EXPECT_EQ(panels.at(0).at(1).toString(), QStringLiteral("Brochure.pfj"));
    const QString target = outside(QStringLiteral("Shared"));
    controller.exportFile(target);
    // Cancel comes after the export and cannot take it back, but it does drop the pending comment
    // on Brochure itself.
    controller.sheetCancel();

    EXPECT_EQ(contents(elsewhere).value(QStringLiteral("Shared.pfj")), QStringLiteral("brochure"));
    EXPECT_EQ(commentOf(target), QStringLiteral("for the printer next door"));
    EXPECT_EQ(commentOf(inFolder(QStringLiteral("Brochure"))), QStringLiteral("folded"));
}

// The list is read when the sheet opens, so a file that appears later is unknown to the name
// check. The clash shows up when OK carries out the rename.
TEST_F(FavoriteWindowControllerTest, ANameTakenMeanwhileIsReportedAndBothFilesKept)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QString());
    open();
    rename(QStringLiteral("Brochure"), QStringLiteral("Leaflet"));
    // Takes the name on disk after the edit was typed; no row of the sheet is called Leaflet apart
    // from the one being renamed.
    writeFavorite(inFolder(QStringLiteral("Leaflet")), QStringLiteral("someone else's"), QString());
    controller.sheetOk();

    // Unlike a broken name rule, this failure does not hold the sheet open: the completion runs
    // and the alert names the favorite.
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_TRUE(alerts.requests().front().informativeText.contains(QStringLiteral("\"Leaflet\"")));
    EXPECT_EQ(contents(folder),
              (QMap<QString, QString>{{QStringLiteral("Brochure.pfj"), QStringLiteral("brochure")},
                                      {QStringLiteral("Leaflet.pfj"), QStringLiteral("someone else's")}}));
}

// The check for a taken name has to look at the names in the list as well as the files, since a
// pending rename exists only in the list.
TEST_F(FavoriteWindowControllerTest, TwoFavoritesOfTheFolderCannotBeGivenOneName)
{
    writeFavorite(inFolder(QStringLiteral("Brochure")), QStringLiteral("brochure"), QString());
    writeFavorite(inFolder(QStringLiteral("Poster")), QStringLiteral("poster"), QString());
    writeFavorite(outside(QStringLiteral("Flyer")), QStringLiteral("flyer"), QString());
    open();
    controller.importFile(outside(QStringLiteral("Flyer")));

    // Poster takes a new name in the list; its file is renamed only on OK, yet the
    // name is no longer free for Brochure.
    rename(QStringLiteral("Poster"), QStringLiteral("Leaflet"));
    // Leaving the row commits Poster's new name, which makes it count against the next rename.
    ASSERT_TRUE(controller.selectRow(0));
    rename(QStringLiteral("Brochure"), QStringLiteral("Leaflet"));
    EXPECT_FALSE(controller.selectRow(0));
    EXPECT_EQ(alertTexts(),
              QStringList(
                  {localized("There is same favorite name").replace(QStringLiteral("%@"), QStringLiteral("Leaflet"))}));

    // Saved favorites carry the "Classic" icon when they lie outside the home
    // folder (here the Library is not below the test's home); the import does not.
    const auto &state = controller.windowState();
    EXPECT_EQ(state.rowIcons.at(0), FavoriteWindowController::RowIcon::Normal);
    // Precondition for the Classic icon below. The slash keeps a neighbour out: "/tmp/home2"
    // starts with "/tmp/home" but does not lie in it.
    ASSERT_FALSE(folder.startsWith(home + u'/'));
    // rowIcons runs parallel to rows. Leaflet is the former Poster here, because Brochure's
    // attempt at the name was refused and never reached its row.
    EXPECT_EQ(state.rowIcons.at(rowOf(QStringLiteral("Leaflet"))), FavoriteWindowController::RowIcon::Classic);
    EXPECT_EQ(state.rowIcons.at(rowOf(QStringLiteral("Flyer"))), FavoriteWindowController::RowIcon::Normal);
}
