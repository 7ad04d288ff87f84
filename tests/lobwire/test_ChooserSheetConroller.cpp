// The destination chooser's logic without widgets: the button states, dragging
// rows into order, type-ahead and the Delete key on a clock of the test's own,
// sheet starts and ends with what they store, HTTP destinations added and edited
// through the HTTP destination dialog against the local print server, and the
// AppleTalk mode's lookup and Add against the Papwick stand-in.

#include "ChooserTestSupport.h"
#include "HttpAuthTestSupport.h"
#include "PapwickStandIn.h"

#include "Lobwire/ChooserZoneLookup.h"
#include "platform/Alert.h"
#include "platform/CredentialStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <csignal>
#include <optional>
#include <utility>

using namespace choosertest;
using Table = ChooserSheetConroller::Table;

namespace {

/// The type-ahead's delay, stepped by the test.
struct ManualDelay : ChooserDelayedCall
{
    // The chooser takes ownership of the ManualDelay, so what the test must read lies in this
    // shared Log, which both sides hold.
    struct Log
    {
        int scheduled = 0;
        std::chrono::milliseconds lastDelay{0};
        // The call waiting to run; empty when nothing is scheduled, after cancel(), or once the
        // test has taken it out. There is one slot, so a second schedule() replaces the first
        // call.
        std::function<void()> pending;
    };
    explicit ManualDelay(std::shared_ptr<Log> shared) : log(std::move(shared)) {}
    void schedule(std::chrono::milliseconds delay, std::function<void()> call) override
    {
        ++log->scheduled;
        log->lastDelay = delay;
        // Nothing runs by itself: the call stays here until the test takes it and invokes it,
        // which stands for the delay having passed.
        log->pending = std::move(call);
    }
    void cancel() override { log->pending = nullptr; }
    std::shared_ptr<Log> log;
};

/// A record found by an AppleTalk lookup (the main application takes every record
/// for an HTTP destination; the launcher's build does not).
class AppleTalkRecord : public DestinationInfo
{
public:
    // Without this override the records would count as HTTP destinations in this program, and the
    // AppleTalk tests would exercise the wrong kind of record.
    bool isHttpType() const override { return false; }
};

// Builds a node from the three parts of its NBP name. Host name and device types stay unset, so a
// test can tell when the chooser has filled them in.
DestinationInfoPtr appleTalkNode(const QString &object, const QString &type, const QString &zone)
{
    auto record = std::make_shared<AppleTalkRecord>();
    record->setNbpObject(object);
    record->setNbpType(type);
    record->setNbpZone(zone);
    return record;
}

class ChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lists live in the user defaults and outlast a test, so they are cleared both before
        // and after each one; a test that stopped halfway leaves nothing for the next.
        clearStoredLists();
        chooser.setTypeAheadDelayedCall(std::make_unique<ManualDelay>(delay));
        // Records each selection the type-ahead asks for instead of performing it, since there is
        // no table view here to search its rows.
        QObject::connect(&chooser, &ChooserSheetConroller::selectRowByPartialString,
                         [this](Table table, const QString &text) { selects.emplace_back(table, text); });
    }
    void TearDown() override { clearStoredLists(); }

    /// Starts the sheet over the stored HTTP list of these names.
    void startWith(const QStringList &httpNames)
    {
        // The list has to be stored first, because the sheet reads it when it starts. A list
        // stored later shows up only at the next start.
        storeList(kHttpKey, httpDestinations(httpNames));
        chooser.showSheet(nullptr, calls.callback());
        ASSERT_TRUE(chooser.windowState().sheetVisible);
    }
    const ChooserSheetConroller::WindowState &state() const { return chooser.windowState(); }

    // Declared before the dialog and the chooser, so it is constructed before them and destroyed
    // after them. It gathers the beeps and alert requests that the tests count; the counts run
    // over the whole test and are not reset between table cases.
    platform::ScriptedAlertPresenter alerts;
    // Must stay above the chooser, which is given its address on construction and uses it for
    // adding and editing HTTP destinations.
    HttpAuthWinController dialog;
    ChooserSheetConroller chooser{&dialog};
    // Created after the chooser but before SetUp() hands it over. The ManualDelay holds its own
    // reference, so the log outlives this member when the fixture is torn down.
    std::shared_ptr<ManualDelay::Log> delay = std::make_shared<ManualDelay::Log>();
    std::vector<std::pair<Table, QString>> selects;
    SheetCalls calls;
};

// --- sheet start and end ------------------------------------------------------------

TEST_F(ChooserTest, EverySheetStartShowsTheStoredHttpListInHttpModeWithoutTheAppleTalkItem)
{
    // Loads the window without starting the sheet, to see the state that the first start changes.
    chooser.loadWindow();
    // Loaded, the window is in the AppleTalk mode with both protocol items.
    EXPECT_EQ(state().modeView, ChooserSheetConroller::ModeView::AppleTalk);
    EXPECT_FALSE(state().isHttpMode);
    ASSERT_EQ(state().protocolItems.size(), 2);
    EXPECT_EQ(state().protocolItems.at(0).tag, ChooserSheetConroller::AppleTalkTag);
    EXPECT_EQ(state().okTitle, httpauthtest::localized("OK"));
    EXPECT_EQ(state().destinationColumnTitle, httpauthtest::localized("Destination"));

    // Two runs, because the first start takes the AppleTalk item away from the protocol list and
    // the second must cope with its being gone already.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        startWith({QStringLiteral("Office"), QStringLiteral("Lab")});
        EXPECT_EQ(state().modeView, ChooserSheetConroller::ModeView::Http);
        EXPECT_TRUE(state().isHttpMode);
        EXPECT_EQ(state().selectedProtocolTag, ChooserSheetConroller::HttpTag);
        ASSERT_EQ(state().protocolItems.size(), 1); // the second start finds no AppleTalk item
        EXPECT_EQ(state().protocolItems.front().tag, ChooserSheetConroller::HttpTag);
        EXPECT_EQ(state().destinations, (QStringList{"Office", "Lab"}));
        // Lookup results are accepted only between a sheet's start and its end; the check after
        // Cancel is the other half of this rule.
        EXPECT_TRUE(chooser.zoneLookup().resultsOpen());
        chooser.sheetCancel();
        EXPECT_FALSE(state().sheetVisible);
        EXPECT_FALSE(chooser.zoneLookup().resultsOpen());
    }
    // Both runs ended with Cancel, which does not call the caller back.
    EXPECT_EQ(calls.didEnd, 0);
}

TEST_F(ChooserTest, DeletionsAndTheOrderReachTheUserDefaultsWithOKOnly)
{
    startWith({"A", "B", "C", "D"});
    // Rows 1 and 3 are B and D. Deleting them leaves A, C, and moving row 1 to position 0 gives C,
    // A.
    chooser.setSelectedRows(Table::DstList, {1, 3});
    chooser.delFromDstList();
    ASSERT_TRUE(chooser.moveRow(1, 0));
    EXPECT_EQ(state().destinations, (QStringList{"C", "A"}));
    // The sheet works on its own copy of the list: the window state has changed while the defaults
    // still hold all four names.
    EXPECT_EQ(storedNames(kHttpKey), (QStringList{"A", "B", "C", "D"}));
    chooser.sheetCancel();
    EXPECT_EQ(calls.didEnd, 0);

    // Cancel dropped them: the next start shows the stored list again.
    chooser.showSheet(nullptr, calls.callback());
    EXPECT_EQ(state().destinations, (QStringList{"A", "B", "C", "D"}));
    chooser.setSelectedRows(Table::DstList, {0});
    chooser.delFromDstList();
    // With A deleted the rows are B, C, D; moving row 2 to the top gives D, B, C, the order OK
    // then stores.
    ASSERT_TRUE(chooser.moveRow(2, 0));
    chooser.sheetOK();
    EXPECT_EQ(calls.didEnd, 1);
    EXPECT_EQ(storedNames(kHttpKey), (QStringList{"D", "B", "C"}));
}

// Compares the raw stored value before and after OK, so that a missing list, an empty one and a
// filled one must each come through unchanged. Comparing only names would not tell a missing list
// from an empty one.
TEST_F(ChooserTest, OKKeepsTheStoredAppleTalkListUnlessThisRunChangedIt)
{
    // The AppleTalk mode never shows, so OK has nothing of its own to put there.
    const struct
    {
        const char *name;
        // No value means that nothing is stored under the key, which differs from storing an empty
        // list.
        std::optional<QList<DestinationInfoPtr>> stored;
    } cases[] = {
        {"no list stored", std::nullopt},
        {"an empty list", QList<DestinationInfoPtr>{}},
        {"a list of two", QList<DestinationInfoPtr>{appleTalkNode("Front Desk", "LaserWriter", "Tokyo"),
                                                    appleTalkNode("Back Room", "LaserWriter", "Tokyo")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearStoredLists();
        if (c.stored)
            storeList(kPapKey, *c.stored);
        // Read after the case has set up its list and before the sheet starts, so that a write at
        // either the start or the end of the sheet would be noticed.
        const QVariant before = storedValue(kPapKey);
        startWith({"Office"});
        chooser.sheetOK();
        EXPECT_EQ(storedValue(kPapKey), before);
        EXPECT_EQ(storedNames(kHttpKey), QStringList{"Office"});
    }
    // One callback for each of the three cases, as every one ends with OK.
    EXPECT_EQ(calls.didEnd, 3);
}

TEST_F(ChooserTest, AListThatCannotBeStoredKeepsTheSheetOpenAndTellsTheUser)
{
    startWith({"A", "B"});
    chooser.setSelectedRows(Table::DstList, {0});
    chooser.delFromDstList();
    {
        // Writing the defaults fails for as long as this object lives. The inner block ends before
        // the second OK, which can therefore store the list.
        DefaultsUnwritable unwritable;
        chooser.sheetOK();
        EXPECT_TRUE(state().sheetVisible);
        EXPECT_EQ(calls.didEnd, 0);
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().informativeText,
                  BSLocalizedString(QStringLiteral("msgFailToSaveDestinations")));
        // The failed OK loses no work: the deletion of A is still in the sheet's list, ready for
        // another try.
        EXPECT_EQ(state().destinations, QStringList{"B"});
    }
    // The callback comes with the OK that succeeds, so the failed attempt adds nothing to the
    // count and the total is one.
    chooser.sheetOK(); // stored now
    EXPECT_FALSE(state().sheetVisible);
    EXPECT_EQ(calls.didEnd, 1);
    EXPECT_EQ(storedNames(kHttpKey), QStringList{"B"});
}

TEST_F(ChooserTest, TheCallerIsCalledBackOnOKOnlyAndNotWhenItIsGone)
{
    // On the heap so that the test can destroy it while the sheet is running.
    auto parent = std::make_unique<QObject>();
    storeList(kHttpKey, httpDestinations({"Office"}));
    chooser.showSheet(parent.get(), calls.callback());
    EXPECT_EQ(chooser.sheetParent(), parent.get());
    chooser.sheetOK();
    EXPECT_EQ(calls.didEnd, 1);

    chooser.showSheet(parent.get(), calls.callback());
    // The caller goes away in the middle of the run. The chooser must notice this and neither call
    // back nor use the dead pointer, yet still store the list.
    parent.reset();
    chooser.sheetOK();
    // Still the count from the first run; the second OK added none.
    EXPECT_EQ(calls.didEnd, 1);
    EXPECT_EQ(storedNames(kHttpKey), QStringList{"Office"}); // stored all the same
}

TEST_F(ChooserTest, ASheetWhoseWindowHasGoneGivesWayToTheNextRun)
{
    // Counts the views made by the factory, to show when a start builds a new one and when it uses
    // the one it has.
    int views = 0;
    chooser.setWindowFactory([&views] {
        ++views;
        return std::make_unique<QObject>();
    });
    auto window = std::make_unique<QObject>();
    storeList(kHttpKey, httpDestinations({"Office"}));
    chooser.showSheet(window.get(), calls.callback());
    // A second start while the sheet runs is refused.
    chooser.showSheet(window.get(), calls.callback());
    // The beep belongs to the refused second start. It is checked here so that the unchanged count
    // further down proves the later start was accepted.
    EXPECT_EQ(alerts.beeps(), 1);

    // The window goes, taking the sheet's view: the next start runs with a new view.
    delete chooser.window();
    // Both objects have to go: the view made by the factory and the parent the sheet was started
    // for. With them gone the old run no longer blocks a new one, although neither OK nor Cancel
    // ended it.
    window.reset();
    auto next = std::make_unique<QObject>();
    chooser.showSheet(next.get(), calls.callback());
    EXPECT_EQ(alerts.beeps(), 1);
    // One view for the first start and one for the start after the deletion; the refused start
    // made none.
    EXPECT_EQ(views, 2);
    EXPECT_EQ(chooser.sheetParent(), next.get());
    chooser.sheetOK();
    // Only the new run reaches OK. The run whose window went away never calls back, not even late.
    EXPECT_EQ(calls.didEnd, 1);
}

// --- buttons and captions -------------------------------------------------------------

TEST_F(ChooserTest, TheButtonsFollowTheClickedTableAndItsSelection)
{
    startWith({"A", "B", "C"});
    // Zones and printers are put in directly, without a lookup, so that all three tables have rows
    // to select.
    chooser._setZones({"Tokyo", "Osaka"});
    chooser._setNodes({appleTalkNode("P1", "LaserWriter", "Tokyo"), appleTalkNode("P2", "LaserWriter", "Tokyo")});

    // Unchanged stands for tables that leave Edit as it was. Each case starts with Edit on, so
    // Unchanged and On both expect it on, and only Off expects it off.
    enum Edit { Off, On, Unchanged };
    const struct
    {
        const char *name;
        Table table;
        QList<int> rows;
        bool add, del;
        Edit edit;
    } cases[] = {
        {"zone list, a zone", Table::ZoneList, {1}, false, false, Unchanged},
        {"zone list, none", Table::ZoneList, {}, false, false, Unchanged},
        {"printer list, one printer", Table::ObjectList, {0}, true, false, Unchanged},
        {"printer list, two printers", Table::ObjectList, {0, 1}, true, false, Unchanged},
        {"printer list, none", Table::ObjectList, {}, false, false, Unchanged},
        {"destination list, one destination", Table::DstList, {2}, false, true, On},
        {"destination list, several", Table::DstList, {0, 2}, false, true, On},
        {"destination list, none", Table::DstList, {}, false, false, Off},
    };
    for (const auto &c : cases) {
        // The buttons carry state from one click to the next, so without this common start a case
        // would depend on the one before it.
        SCOPED_TRACE(c.name);
        // From a known start: a destination selected (Edit on, Add off).
        chooser.setSelectedRows(Table::DstList, {0});
        chooser._clickedListView(Table::DstList);
        ASSERT_TRUE(state().editEnabled);

        chooser.setSelectedRows(c.table, c.rows);
        chooser._clickedListView(c.table);
        EXPECT_EQ(state().addEnabled, c.add);
        EXPECT_EQ(state().deleteEnabled, c.del);
        // True for On and for Unchanged, since Edit was on before the click. A click in the zone
        // or printer list that switched it off would fail here.
        EXPECT_EQ(state().editEnabled, c.edit != Off);
        // Adding an HTTP destination needs no selection, so its button stays on in each case.
        EXPECT_TRUE(state().addHttpEnabled);
    }
}

TEST_F(ChooserTest, TheAddressCaptionShowsTheServerOfTheOneSelectedHttpDestination)
{
    storeList(kHttpKey,
              {httpDestination("Office", "PrinterA", "10.0.0.5"), httpDestination("Lab", "PrinterB", "fe80::1%eth0")});
    chooser.showSheet(nullptr, calls.callback());
    // The order matters a little: a caption is shown first, then replaced by another, then emptied
    // by a selection of two rows and kept empty by a selection of none.
    const struct
    {
        QList<int> rows;
        QString caption;
    } cases[] = {
        {{1}, "fe80::1%eth0"},
        {{0}, "10.0.0.5"},
        {{0, 1}, ""},
        {{}, ""},
    };
    for (const auto &c : cases) {
        chooser.setSelectedRows(Table::DstList, c.rows);
        // No click is simulated; the change of selection alone has to update the caption.
        EXPECT_EQ(state().httpAddressCaption, c.caption);
        EXPECT_EQ(state().iotTypeCaption, QString());
    }
    // Back in the AppleTalk mode the caption empties; the selection is kept.
    chooser.setSelectedRows(Table::DstList, {1});
    // The same selection now refers to another list. Nothing is stored for AppleTalk in this test,
    // so that list is empty and row 1 does not exist in it.
    chooser.selectProtocol(ChooserSheetConroller::AppleTalkTag);
    EXPECT_EQ(state().httpAddressCaption, QString());
    EXPECT_TRUE(state().destinations.isEmpty());
    EXPECT_TRUE(state().dstSelection.isEmpty()); // row 1 is past the AppleTalk list's end
}

TEST_F(ChooserTest, MenuCommandsAreEnabledForTheTableWithTheFocus)
{
    startWith({"A", "B"});
    using Action = ChooserSheetConroller::MenuAction;
    EXPECT_TRUE(chooser.validateMenuItem(Action::SelectProtocol, Table::None));
    EXPECT_TRUE(chooser.validateMenuItem(Action::SelectAll, Table::DstList));
    // Nothing is selected yet, so Delete is off even with the focus on the destination list;
    // selecting row 1 turns it on.
    EXPECT_FALSE(chooser.validateMenuItem(Action::Delete, Table::DstList));
    chooser.setSelectedRows(Table::DstList, {1});
    EXPECT_TRUE(chooser.validateMenuItem(Action::Delete, Table::DstList));
    // The selection alone is not enough: with row 1 still selected, Delete is off when no table
    // has the focus.
    EXPECT_FALSE(chooser.validateMenuItem(Action::Delete, Table::None));
    EXPECT_FALSE(chooser.validateMenuItem(Action::SelectAll, Table::ObjectList)); // no printers
    EXPECT_FALSE(chooser.validateMenuItem(Action::Other, Table::DstList));
}

// --- dragging --------------------------------------------------------------------------

TEST_F(ChooserTest, ADraggedRowLandsAboveTheDropRowAndStaysSelected)
{
    // The drop position counts in the order before the move. Dragging A from 0 to 3 puts it above
    // D; as A leaves a gap further up, it ends at index 2, one less than the position. Dragging
    // upwards needs no such correction: D from 3 to 0 ends at 0.
    const struct
    {
        const char *name;
        int from, to;
        bool moved;
        QStringList order;
        int selected; ///< -1: the selection is left as it was ({1})
    } cases[] = {
        {"the first row to position 3", 0, 3, true, {"B", "C", "A", "D"}, 2},
        {"the last row to the top", 3, 0, true, {"D", "A", "B", "C"}, 0},
        {"a row to the end", 1, 4, true, {"A", "C", "D", "B"}, 3},
        {"a row onto its own place", 2, 2, true, {"A", "B", "C", "D"}, 2},
        {"a row just below its own place", 2, 3, true, {"A", "B", "C", "D"}, 2},
        {"position 5 of four rows", 0, 5, false, {"A", "B", "C", "D"}, -1},
        {"a negative position", 0, -1, false, {"A", "B", "C", "D"}, -1},
        {"a row that is not there", 4, 0, false, {"A", "B", "C", "D"}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startWith({"A", "B", "C", "D"});
        chooser.setSelectedRows(Table::DstList, {1});
        // Four rows have five drop positions, 0 to 4, where 4 means below the last row. Only the
        // position is tested here, so the case with the missing source row passes this check and
        // is refused by moveRow() instead.
        EXPECT_EQ(chooser.validateDrop(c.to), c.to >= 0 && c.to <= 4);
        EXPECT_EQ(chooser.moveRow(c.from, c.to), c.moved);
        EXPECT_EQ(state().destinations, c.order);
        // The records must move along with the names shown; otherwise a later Delete or OK would
        // act on another destination than the one seen.
        EXPECT_EQ(names(chooser.destinationsByHttp()), c.order);
        // A move selects the row where the record landed, even when the order stays the same. A
        // refused move leaves row 1 selected.
        EXPECT_EQ(state().dstSelection, QList<int>{c.selected < 0 ? 1 : c.selected});
        // The Delete that follows removes the record the user moved.
        if (c.moved) {
            // Taken from the expected order, so the name is that of the dragged record and not of
            // whatever row happened to be selected before.
            const QString moved = c.order.at(c.selected);
            chooser.deleteAction();
            EXPECT_FALSE(state().destinations.contains(moved));
            EXPECT_EQ(state().destinations.size(), 3);
        }
        // The sheet has to end before the next case, since a start is refused while one is
        // running.
        chooser.sheetCancel();
    }
}

// --- keys ---------------------------------------------------------------------------------

TEST_F(ChooserTest, TypedKeysSelectAfterTheLastKeyOfABurst)
{
    struct Key
    {
        QString characters;
        // In seconds and passed in with the key, so pauses between keys are tested without
        // waiting.
        double time;
        Table target;
    };
    // Keys join one search text when they are at most one second apart and go to the same table.
    // 20.0 and 21.0 still join to "aB", while 30.0 and 31.01 do not. A change of table starts
    // afresh even after 0.2 seconds. The times keep rising by more than a second from case to
    // case, so no text carries over.
    const struct
    {
        const char *name;
        std::vector<Key> keys;
        QString searchText;
        std::optional<std::pair<Table, QString>> selected;
    } cases[] = {
        {"two keys within a second",
         {{"a", 10.0, Table::DstList}, {"b", 10.6, Table::DstList}},
         "ab",
         std::pair{Table::DstList, QStringLiteral("ab")}},
        {"exactly one second apart",
         {{"a", 20.0, Table::DstList}, {"B", 21.0, Table::DstList}},
         "aB",
         std::pair{Table::DstList, QStringLiteral("aB")}},
        {"a pause of more than a second",
         {{"a", 30.0, Table::DstList}, {"b", 31.01, Table::DstList}},
         "b",
         std::pair{Table::DstList, QStringLiteral("b")}},
        {"another table",
         {{"a", 40.0, Table::DstList}, {"b", 40.2, Table::ObjectList}},
         "b",
         std::pair{Table::ObjectList, QStringLiteral("b")}},
        {"no table has the focus", {{"a", 50.0, Table::None}}, "a", std::nullopt},
    };
    startWith({"Alpha", "abacus"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selects.clear();
        for (const Key &key : c.keys) {
            // Type-ahead keys are reported as not used up, unlike the Delete key.
            EXPECT_FALSE(chooser.keyDown(key.characters, false, key.time, key.target));
            EXPECT_TRUE(selects.empty()); // nothing before the delay has passed
        }
        EXPECT_EQ(chooser.typeAhead().searchString(), c.searchText);
        // Without a focused table the text is still gathered, but no selection is scheduled, as
        // there would be no table to apply it to.
        ASSERT_EQ(bool(delay->pending), c.selected.has_value());
        if (!c.selected)
            continue;
        EXPECT_EQ(delay->lastDelay, std::chrono::milliseconds(500));
        // Takes the call out of the log before running it, so the slot is empty again for the next
        // case.
        std::exchange(delay->pending, nullptr)();
        ASSERT_EQ(selects.size(), 1u); // the earlier keys' selections were cancelled
        EXPECT_EQ(selects.front(), *c.selected);
    }
}

TEST_F(ChooserTest, TheDeleteKeyDeletesTheSelectionOnlyWithoutModifiersAndWhenDeleteIsEnabled)
{
    const QString del(QChar(ChooserSheetConroller::kDeleteCharacter));
    // Delete without modifiers is used up even when there is nothing to delete, so it never lands
    // in the search text. With a modifier it is an ordinary key: nothing is deleted and the
    // character goes to the type-ahead.
    const struct
    {
        const char *name;
        QList<int> selection;
        bool modifiers;
        bool usedUp;
        QStringList left;
    } cases[] = {
        {"Delete enabled", {0, 2}, false, true, {"B"}},
        {"nothing selected: Delete disabled", {}, false, true, {"A", "B", "C"}},
        {"with a modifier: type-ahead", {0}, true, false, {"A", "B", "C"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startWith({"A", "B", "C"});
        chooser.setSelectedRows(Table::DstList, c.selection);
        EXPECT_EQ(chooser.keyDown(del, c.modifiers, 100.0, Table::DstList), c.usedUp);
        EXPECT_EQ(state().destinations, c.left);
        // The character is in the search text exactly when the key was not used up, so a key press
        // never does both things.
        EXPECT_EQ(chooser.typeAhead().searchString().contains(del), !c.usedUp);
        chooser.sheetCancel();
    }
}

// --- HTTP destinations through the dialog -------------------------------------------------

class ChooserHttpTest : public ChooserTest
{
protected:
    void SetUp() override
    {
        // The base part goes first: it clears the stored lists and installs the test's delay
        // before the print server is set up.
        ChooserTest::SetUp();
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        server.setPrinters({httpauthtest::kOwnCode + "PrinterA"});
    }
    void TearDown() override
    {
        server.release(QStringLiteral("go"));
        ChooserTest::TearDown();
    }
    /// Types into the open dialog and presses its OK; waits for it to end.
    void fillDialog(const QString &name, const QString &address)
    {
        ASSERT_TRUE(dialog.isRunning());
        // When an existing destination is edited the name field is disabled, so the name argument
        // has no effect there and callers pass an empty string.
        if (dialog.windowState().nameEnabled)
            dialog.form().setDestinationName(name);
        dialog.form().setServerAddress(address);
        dialog.okButton();
        // OK does not end the dialog at once, since it asks the print server first. The wait lets
        // events run until the dialog has ended, so callers can check the result right after this
        // helper.
        ASSERT_TRUE(httpauthtest::waitFor([&] { return !dialog.isRunning(); }));
    }

    httpauthtest::NoSystemProxy noProxy;
    PrintServer server;
};

TEST_F(ChooserHttpTest, AnAddedDestinationIsSavedAtOnceAndKeptByCancel)
{
    startWith({"Office"});
    chooser.addHttpNode();
    EXPECT_EQ(dialog.windowState().title, httpauthtest::localized("strAddHttpSetting"));
    // One dialog at a time: the sheet waits for it.
    chooser.sheetCancel();
    // While the dialog is open Cancel is refused with a beep. Otherwise the dialog would deliver
    // its result to a sheet that has already ended.
    EXPECT_TRUE(state().sheetVisible);
    EXPECT_EQ(alerts.beeps(), 1);
    fillDialog(QStringLiteral("Lab"), server.address());

    EXPECT_EQ(state().destinations, (QStringList{"Office", "Lab"}));
    const DestinationInfoPtr added = chooser.destinationsByHttp().back();
    // HTTP destinations use the NBP fields for their own data: the object holds the printer's
    // name, the zone the server's address, and the type a fixed marker.
    EXPECT_EQ(added->nbpObject(), QStringLiteral("PrinterA"));
    EXPECT_EQ(added->nbpZone(), server.address());
    EXPECT_EQ(added->nbpType(), DestinationInfo::kHttpType);
    // Checked before the sheet ends, as the add must not wait for OK.
    EXPECT_EQ(storedNames(kHttpKey), (QStringList{"Office", "Lab"}));

    chooser.sheetCancel();
    EXPECT_FALSE(state().sheetVisible);
    EXPECT_EQ(calls.didEnd, 0);
    EXPECT_EQ(storedNames(kHttpKey), (QStringList{"Office", "Lab"}));
}

TEST_F(ChooserHttpTest, TheSamePrinterOfTheSameServerUnderAnotherNameBeepsAndAddsNothing)
{
    // The stored destination must carry the local server's real address, because the printer and
    // the server together decide whether two destinations are the same. The name plays no part in
    // that.
    storeList(kHttpKey, {httpDestination("Office", "PrinterA", server.address())});
    chooser.showSheet(nullptr, calls.callback());
    chooser.addHttpNode();
    fillDialog(QStringLiteral("Office again"), server.address());
    EXPECT_EQ(alerts.beeps(), 1);
    EXPECT_EQ(state().destinations, QStringList{"Office"});
    EXPECT_EQ(storedNames(kHttpKey), QStringList{"Office"});
}

TEST_F(ChooserHttpTest, EditChangesTheTablesSelectedRowAndSavesAtOnce)
{
    // The server now offers another printer than the fixture's default, so the edited record can
    // be told from one left as it was.
    server.setPrinters({httpauthtest::kOwnCode + "PrinterB"});
    startWith({"A", "B", "C"});
    chooser.editHttpNode(); // nothing selected: nothing to edit
    EXPECT_FALSE(dialog.isRunning());

    // Several selected: Edit is on and takes the row selected last.
    chooser.setSelectedRows(Table::DstList, {2, 0});
    // The selection is given as 2, 0, so row 0 was selected last and the dialog must open for A,
    // not for C.
    EXPECT_TRUE(state().editEnabled);
    chooser.editHttpNode();
    EXPECT_EQ(dialog.windowState().title, httpauthtest::localized("strEditHttpSetting"));
    EXPECT_EQ(dialog.windowState().destinationName, QStringLiteral("A"));
    EXPECT_FALSE(dialog.windowState().nameEnabled);
    fillDialog(QString(), server.address());

    const DestinationInfoPtr edited = chooser.destinationsByHttp().front();
    EXPECT_EQ(edited->httpDestinationName(), QStringLiteral("A"));
    EXPECT_EQ(edited->nbpObject(), QStringLiteral("PrinterB"));
    EXPECT_EQ(edited->nbpZone(), server.address());
    // Read from the defaults before any OK, since an edit is saved at once like an add. The edited
    // record keeps its first place.
    const QVariantList stored = storedValue(kHttpKey).toList();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.front().toMap().value(DestinationInfo::kNbpObject), QStringLiteral("PrinterB"));
    EXPECT_EQ(state().destinations, (QStringList{"A", "B", "C"}));
}

TEST_F(ChooserHttpTest, ADialogThatEndsWithoutAPrinterChangesNothing)
{
    startWith({"Office"});
    chooser.addHttpNode();
    dialog.cancelButton();
    EXPECT_FALSE(dialog.isRunning());
    EXPECT_EQ(state().destinations, QStringList{"Office"});
    EXPECT_EQ(storedNames(kHttpKey), QStringList{"Office"});
    // Proves that the cancelled dialog has let go of the sheet, which would otherwise still refuse
    // OK.
    chooser.sheetOK(); // the sheet answers again
    EXPECT_EQ(calls.didEnd, 1);
}

namespace {

namespace credentials = platform::credentials;

/// The stored password of a destination of the HTTP list; empty when none.
QString storedPassword(const DestinationInfo &record)
{
    return credentials::find({{QStringLiteral("list"), kHttpKey},
                              {QStringLiteral("server"), record.nbpZone()},
                              {QStringLiteral("printer"), record.nbpObject()},
                              {QStringLiteral("name"), record.httpDestinationName()}})
        .value_or(QString());
}

} // namespace

// Adds and edits are saved at once, while deletions and moves wait for OK. The difficulty is that
// saving an add must not also save the deletions and moves pending at that moment. Each case mixes
// the two kinds and checks both the stored order and the passwords.
TEST_F(ChooserHttpTest, CancelDropsDeletionsAndTheOrderWhateverAddsAndEditsCameBetween)
{
    if (!credentials::isAvailable())
        GTEST_SKIP() << "no Secret Service (run under scripts/with-session-bus.sh)";
    enum class End { Cancel, OK };
    struct Case
    {
        const char *name;
        QStringList steps; // "-X" deletes X, "^" drags row 1 to the top, "+X" adds X, "~X" edits X
        End end;
        QStringList stored;
        QStringList withPassword; // of Alpha and Beta
    };
    // Each case starts from Alpha, Beta. In the first, Alpha is deleted and Gamma added; Cancel
    // brings Alpha back and Gamma stays, giving Alpha, Beta, Gamma. In the sixth the list goes
    // from Alpha, Beta, Gamma to Beta, Gamma and then, with row 1 dragged to the top, to Gamma,
    // Beta. Gamma is entered without a password and so is never listed as having one.
    const Case cases[] = {
        {"delete, add, Cancel", {"-Alpha", "+Gamma"}, End::Cancel, {"Alpha", "Beta", "Gamma"}, {"Alpha", "Beta"}},
        {"delete, add, OK", {"-Alpha", "+Gamma"}, End::OK, {"Beta", "Gamma"}, {"Beta"}},
        {"reorder, edit, Cancel", {"^", "~Alpha"}, End::Cancel, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {"reorder, edit, OK", {"^", "~Alpha"}, End::OK, {"Beta", "Alpha"}, {"Alpha", "Beta"}},
        {"edit, delete, Cancel", {"~Beta", "-Alpha"}, End::Cancel, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {"add, delete, reorder, OK", {"+Gamma", "-Alpha", "^"}, End::OK, {"Gamma", "Beta"}, {"Beta"}},
        // (an edit after the add: the edited printer is the added one's)
        {"delete, add, edit, Cancel",
         {"-Alpha", "+Gamma", "~Beta"},
         End::Cancel,
         {"Alpha", "Beta", "Gamma"},
         {"Alpha", "Beta"}},
        {"reorder, delete, Cancel", {"^", "-Beta"}, End::Cancel, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
    };
    // Test programs run side by side on one Secret Service: this one's items are
    // told apart by servers of its own, and only they are cleared.
    const QString ownServer = QStringLiteral("cancel-table-%1.invalid").arg(QCoreApplication::applicationPid());
    // Covers two servers, because an edit moves an item from the case's own server to the local
    // print server.
    const auto clearOwnItems = [&] {
        for (const QString &serverAddress : {ownServer, server.address()})
            credentials::remove({{QStringLiteral("list"), kHttpKey}, {QStringLiteral("server"), serverAddress}});
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearOwnItems();
        QList<DestinationInfoPtr> stored;
        for (const QString &name : {QStringLiteral("Alpha"), QStringLiteral("Beta")})
            stored << httpDestination(name, QStringLiteral("P-") + name, ownServer);
        // These records keep their first server and printer whatever the sheet does, so they can
        // later be used to look for a password under its old attributes. For Alpha nothing must be
        // found there once its deletion is confirmed or an edit has moved the item.
        stored[0]->setPassword(QStringLiteral("pw-Alpha"));
        stored[1]->setPassword(QStringLiteral("pw-Beta"));
        storeList(kHttpKey, stored);
        chooser.showSheet(nullptr, calls.callback());
        // Looked up anew at each step, since earlier deletions, moves and adds shift the rows.
        const auto rowOf = [&](const QString &name) { return int(state().destinations.indexOf(name)); };
        for (const QString &step : c.steps) {
            const QString name = step.mid(1);
            if (step.startsWith(u'-')) {
                chooser.setSelectedRows(Table::DstList, {rowOf(name)});
                chooser.delFromDstList();
            } else if (step == QStringLiteral("^")) {
                ASSERT_TRUE(chooser.moveRow(1, 0));
            } else if (step.startsWith(u'+')) {
                chooser.addHttpNode();
                // The only printer the server offers is the fixture's, so Gamma and an edited
                // destination end up with the same printer name.
                fillDialog(name, server.address());
            } else {
                chooser.setSelectedRows(Table::DstList, {rowOf(name)});
                chooser.editHttpNode();
                fillDialog(QString(), server.address());
            }
        }
        c.end == End::OK ? chooser.sheetOK() : chooser.sheetCancel();
        ASSERT_FALSE(state().sheetVisible);
        EXPECT_EQ(storedNames(kHttpKey), c.stored);

        // Read back as the next run would: each destination kept has its password.
        const auto list = AppPreference::sharedInstance().destinationInfoListForKey(kHttpKey);
        ASSERT_TRUE(list.has_value());
        QStringList withPassword;
        for (const DestinationInfoPtr &record : *list) {
            const QString password = storedPassword(*record);
            EXPECT_EQ(record->password(), password);
            if (!password.isEmpty())
                withPassword << record->httpDestinationName();
        }
        // The passwords are compared as a set. After a reorder with OK the list is Beta, Alpha,
        // while the table names them alphabetically.
        withPassword.sort();
        EXPECT_EQ(withPassword, c.withPassword);
        // A deleted destination's password goes with OK only.
        EXPECT_EQ(storedPassword(*stored[0]).isEmpty(),
                  !c.stored.contains(QStringLiteral("Alpha")) || c.steps.contains(QStringLiteral("~Alpha")));
    }
    // The loop clears before each case, so the last one still needs its items removed here.
    clearOwnItems();
}

// Opening the sheet asks the credential store nothing (one request per destination
// made it slow with a real Secret Service): the password of a destination comes
// when its dialog opens. Here the sheet opens while no store can answer, and the
// edit, made when one can, still shows and keeps the password.
TEST_F(ChooserHttpTest, ThePasswordIsReadWhenTheDestinationIsEditedNotWhenTheSheetOpens)
{
    if (!credentials::isAvailable())
        GTEST_SKIP() << "no Secret Service (run under scripts/with-session-bus.sh)";
    const QString ownServer = QStringLiteral("on-demand-%1.invalid").arg(QCoreApplication::applicationPid());
    const auto clearOwnItems = [&] {
        for (const QString &serverAddress : {ownServer, server.address()})
            credentials::remove({{QStringLiteral("list"), kHttpKey}, {QStringLiteral("server"), serverAddress}});
    };
    // Removes items a stopped run may have left under the same server names, so that the passwords
    // found later come from this test.
    clearOwnItems();
    QList<DestinationInfoPtr> stored{httpDestination("Alpha", "P-Alpha", ownServer),
                                     httpDestination("Beta", "P-Beta", ownServer)};
    stored[0]->setIsUseAuthentication(true);
    stored[0]->setPassword(QStringLiteral("pw-Alpha"));
    stored[1]->setPassword(QStringLiteral("pw-Beta"));
    storeList(kHttpKey, stored);
    {
        // Only the opening of the sheet falls within this scope. The session bus is back before
        // the edit, so a password shown by then must have been read after the sheet opened.
        testenv::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
        chooser.showSheet(nullptr, calls.callback());
    }
    ASSERT_EQ(state().destinations, (QStringList{"Alpha", "Beta"}));
    for (const DestinationInfoPtr &record : chooser.destinationsByHttp())
        EXPECT_TRUE(record->isPasswordPending());

    chooser.setSelectedRows(Table::DstList, {0});
    chooser.editHttpNode();
    ASSERT_TRUE(dialog.isRunning());
    // The password was still pending a moment ago, so opening the dialog is what fetched it.
    // Saving the edit without it would have lost it.
    EXPECT_EQ(dialog.windowState().password, QStringLiteral("pw-Alpha"));
    fillDialog(QString(), server.address()); // the server changes: the item moves
    chooser.sheetOK();
    // Looks under the new server and printer, as the record has been edited; finding the password
    // there shows that it moved with the destination.
    EXPECT_EQ(storedPassword(*chooser.destinationsByHttp().at(0)), QStringLiteral("pw-Alpha"));
    EXPECT_EQ(storedPassword(*stored[1]), QStringLiteral("pw-Beta")) << "never read, kept as it was";
    clearOwnItems();
}

TEST_F(ChooserHttpTest, APrinterAddedAgainAfterItsDeletionTakesItsStoredPlace)
{
    // Alpha is the server's printer, added through the dialog as a user does.
    startWith({"Beta"});
    chooser.addHttpNode();
    fillDialog(QStringLiteral("Alpha"), server.address());
    chooser.sheetOK();
    ASSERT_EQ(storedNames(kHttpKey), (QStringList{"Beta", "Alpha"}));

    struct Case
    {
        const char *name;
        QString addedName;
        bool ok;
        QStringList stored;
    };
    const Case cases[] = {
        // The add is saved at once; a Cancel must not bring the deleted row back beside it.
        {"same name, Cancel", QStringLiteral("Alpha"), false, {"Beta", "Alpha"}},
        {"new name, Cancel", QStringLiteral("Alpha 2"), false, {"Beta", "Alpha 2"}},
        {"same name, OK", QStringLiteral("Alpha"), true, {"Beta", "Alpha"}},
    };
    // Each case starts from what the one before stored. The second leaves Beta, Alpha 2, so the
    // third deletes Alpha 2 and adds Alpha.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chooser.showSheet(nullptr, calls.callback());
        // Taken from the stored list rather than from the table of cases, as the name in the last
        // place changes between them.
        const QString deleted = storedNames(kHttpKey).constLast();
        chooser.setSelectedRows(Table::DstList, {int(state().destinations.indexOf(deleted))});
        chooser.delFromDstList();
        chooser.addHttpNode();
        fillDialog(c.addedName, server.address());
        // A deletion still waiting for OK no longer counts when the add is checked for duplicates,
        // although the deleted printer is still in the stored list.
        EXPECT_EQ(alerts.beeps(), 0); // not refused as a second row of that printer
        c.ok ? chooser.sheetOK() : chooser.sheetCancel();
        EXPECT_EQ(storedNames(kHttpKey), c.stored);
    }
}

// --- the AppleTalk mode against the Papwick stand-in ---------------------------------------

const QString kType = QStringLiteral("LaserWriter");

QVariantMap standInPrinter(const QString &object, const QString &zone, int iotType, int iotSubType, const QString &host)
{
    return {{QStringLiteral("nbpObject"), object},      {QStringLiteral("nbpType"), kType},
            {QStringLiteral("nbpZone"), zone},          {QStringLiteral("iotType"), iotType},
            {QStringLiteral("iotSubType"), iotSubType}, {QStringLiteral("hostName"), host}};
}

// Two printers in Tokyo and one in Osaka, so that a lookup in one zone shows whether the other
// zone's printers are left out. Each has its own pair of device types, so a mixed-up answer would
// be noticed.
QVariantMap standInTable()
{
    return {{QStringLiteral("myZone"), QStringLiteral("Tokyo")},
            {QStringLiteral("printers"), QVariantList{standInPrinter("Front Desk", "Tokyo", 4, 2, "desk.local"),
                                                      standInPrinter("Back Room", "Tokyo", 5, 9, "back.local"),
                                                      standInPrinter("Elsewhere", "Osaka", 1, 1, "osaka.local")}}};
}

class ChooserAppleTalkTest : public ChooserTest
{
protected:
    void SetUp() override
    {
        ChooserTest::SetUp();
        papwick.setScript(standInTable());
        chooser.setNbpTypes({kType});
        // Set before the sheet starts and with its own polling off, so a result stays uncollected
        // until a test calls _timerFireMethod(). The state between the lookup's end and the poll
        // can then be checked.
        chooser.setPollInterval(std::chrono::milliseconds(0)); // the test polls
        startWith({"Office"});
        chooser._setZones({"Tokyo", "Osaka"});
    }
    /// Starts the zone's lookup and waits until it has ended.
    void lookUp(int zoneRow)
    {
        // The spy is in place before the lookup starts, so its end cannot be missed however
        // quickly it comes.
        QSignalSpy ended(&chooser.zoneLookup(), &ChooserZoneLookup::lookupEnded);
        chooser._selectionDidChangeInZoneList(zoneRow);
        // The progress indicator runs from the start of the lookup until a poll collects the
        // result, not merely until the worker has ended.
        EXPECT_TRUE(state().progressRunning);
        ASSERT_TRUE(ended.wait(httpauthtest::kBoundMs));
    }

    PapwickStandIn papwick{QStringLiteral("chooser-papwick")};
};

TEST_F(ChooserAppleTalkTest, AZoneLookupRunsOnAWorkerAndThePollCollectsItsPrinters)
{
    lookUp(0);
    EXPECT_EQ(papwick.runs(),
              (QList<QStringList>{{"--nbp_lookup", "-o", "=", "-t", kType, "-z", "Tokyo", "-x", "100"}}));
    EXPECT_TRUE(state().nodes.isEmpty()); // until the poll
    chooser._timerFireMethod();
    EXPECT_FALSE(state().progressRunning);
    // The printer in Osaka is missing, as only the selected zone was asked.
    ASSERT_EQ(chooser.nodes().size(), 2);
    EXPECT_EQ(chooser.nodes().at(0)->nbpObject(), QStringLiteral("Front Desk"));
    EXPECT_EQ(chooser.nodes().at(1)->nbpZone(), QStringLiteral("Tokyo"));
    EXPECT_EQ(state().nodes.size(), 2);

    // The result was taken: the next poll changes nothing.
    chooser._setNodes({});
    chooser._timerFireMethod();
    EXPECT_TRUE(chooser.nodes().isEmpty());
}

TEST_F(ChooserAppleTalkTest, WhileTheSheetRunsItsOwnPollCollectsTheResult)
{
    // The sheet started by SetUp() has no polling of its own. It is ended and started again so
    // that the new run uses the real interval; this test never calls the poll itself.
    chooser.sheetCancel();
    chooser.setPollInterval(ChooserSheetConroller::kPollInterval);
    chooser.showSheet(nullptr, calls.callback());
    chooser._selectionDidChangeInZoneList(0);
    ASSERT_TRUE(httpauthtest::waitFor([&] { return state().nodes.size() == 2; }));
    EXPECT_FALSE(state().progressRunning);
}

TEST_F(ChooserAppleTalkTest, ALookupThatEndsAfterTheSheetDropsItsResult)
{
    // Row 1 is Osaka, which has one printer, so a result is really waiting when the sheet ends.
    // The empty list afterwards therefore means that it was dropped.
    lookUp(1);
    chooser.sheetCancel();
    chooser._timerFireMethod();
    EXPECT_TRUE(chooser.nodes().isEmpty());
    EXPECT_TRUE(state().progressRunning); // nothing collected it
}

TEST_F(ChooserAppleTalkTest, WhileALookupRunsOKCancelAndZoneChangesAreRefused)
{
    // Replaces the printer table with a script that makes the lookup hang, so the chooser stays
    // busy until the test ends the tool.
    papwick.setScript({{QStringLiteral("hang"), QStringList{"--nbp_lookup"}}});
    QSignalSpy ended(&chooser.zoneLookup(), &ChooserZoneLookup::lookupEnded);
    chooser._selectionDidChangeInZoneList(0);
    ASSERT_TRUE(chooser.zoneLookup().isRunning());
    // A process id above zero is needed before the kill further down: zero would send the signal
    // to the test's own process group.
    ASSERT_TRUE(httpauthtest::waitFor([&] { return papwick.lastPid() > 0; }));

    chooser.sheetOK();
    chooser.sheetCancel();
    EXPECT_FALSE(chooser.selectionShouldChange(Table::ZoneList));
    // Only the zone list is locked during a lookup, as a change there would start another one.
    EXPECT_TRUE(chooser.selectionShouldChange(Table::DstList));
    chooser._selectionDidChangeInZoneList(1); // no second lookup
    EXPECT_EQ(alerts.beeps(), 3);
    EXPECT_TRUE(state().sheetVisible);
    // The second zone change was refused before any tool was started.
    EXPECT_EQ(papwick.runs().size(), 1);

    // The tool dies: the lookup ends with nothing found, and the sheet answers again.
    ::kill(pid_t(papwick.lastPid()), SIGKILL);
    ASSERT_TRUE(ended.wait(httpauthtest::kBoundMs));
    // The end of the lookup is not enough: the poll has to collect the empty result before the
    // progress stops and OK is accepted again.
    chooser._timerFireMethod();
    EXPECT_TRUE(chooser.nodes().isEmpty());
    EXPECT_FALSE(state().progressRunning);
    chooser.sheetOK();
    EXPECT_FALSE(state().sheetVisible);
    EXPECT_EQ(calls.didEnd, 1);
}

TEST_F(ChooserAppleTalkTest, AddedPrintersGetTheirHostAndDeviceTypeAndOKStoresTheAppleTalkList)
{
    // SetUp() has already started a sheet with no AppleTalk list, so that run is cancelled and a
    // new one started to read this list.
    storeList(kPapKey, {appleTalkNode("Stored", kType, "Osaka")});
    chooser.sheetCancel();
    chooser.showSheet(nullptr, calls.callback());
    chooser.selectProtocol(ChooserSheetConroller::AppleTalkTag);
    EXPECT_EQ(objects(chooser.destinationsByAt()), QStringList{"Stored"});

    chooser.setSelectedRows(Table::ZoneList, {0});
    chooser._setNodes({appleTalkNode("Front Desk", kType, "Tokyo"), appleTalkNode("Back Room", kType, "Tokyo")});
    // Selected in reverse on purpose: the printers must still be added in the order of the rows,
    // Front Desk before Back Room.
    chooser.setSelectedRows(Table::ObjectList, {1, 0});
    chooser._addToDstListWithDoubleAction();
    ASSERT_EQ(chooser.destinationsByAt().size(), 3);
    const DestinationInfoPtr desk = chooser.destinationsByAt().at(1);
    EXPECT_EQ(desk->nbpObject(), QStringLiteral("Front Desk")); // in index order
    // The nodes were made with only their NBP names, so the host name and device types come from
    // queries the chooser made while adding.
    EXPECT_EQ(desk->hostName(), QStringLiteral("desk.local"));
    EXPECT_EQ(desk->iotType(), 4);
    EXPECT_EQ(desk->iotSubType(), 2);

    // Once more: the same printers beep and stay out.
    chooser.addToDstList();
    // One beep for each of the two printers already in the list; the first add gave none.
    EXPECT_EQ(alerts.beeps(), 2);
    EXPECT_EQ(chooser.destinationsByAt().size(), 3);

    chooser.sheetOK();
    // Here the run did change the AppleTalk list, so OK writes it, with the new printers after the
    // one stored before.
    EXPECT_EQ(storedObjects(kPapKey), (QStringList{"Stored", "Front Desk", "Back Room"}));
}

TEST_F(ChooserAppleTalkTest, WithoutAHostNameAnswerTheDeviceTypeQueryIsUsed)
{
    papwick.setScript([] {
        QVariantMap script = standInTable();
        // Makes the host name query exit with status 1, while lookups and device type queries are
        // still answered from the table.
        script.insert(QStringLiteral("exit"), QVariantMap{{QStringLiteral("--hostname"), 1}});
        return script;
    }());
    chooser.setSelectedRows(Table::ZoneList, {0});
    chooser.selectProtocol(ChooserSheetConroller::AppleTalkTag);
    chooser._setNodes({appleTalkNode("Back Room", kType, "Nowhere")});
    chooser.setSelectedRows(Table::ObjectList, {0});
    chooser.addToDstList();
    ASSERT_EQ(chooser.destinationsByAt().size(), 1);
    const DestinationInfoPtr added = chooser.destinationsByAt().front();
    EXPECT_EQ(added->nbpZone(), QStringLiteral("Tokyo")); // the zone chosen in the zone list
    EXPECT_EQ(added->iotType(), 5);
    EXPECT_EQ(added->iotSubType(), 9);
    EXPECT_EQ(added->hostName(), QString());
    QStringList commands;
    for (const QStringList &argv : papwick.runs())
        commands << argv.value(0);
    // The order shows that the device type query is the second choice, made after the host name
    // query failed. It also shows that selecting the zone row with setSelectedRows() started no
    // lookup.
    EXPECT_EQ(commands, (QStringList{"--hostname", "--iottype"}));
}

} // namespace
