// The destination chooser sheet as a user meets it: the real widgets under the
// offscreen platform, driven with QTest, on a parent window, adding destinations
// through the HTTP destination dialog against the local print server (its printer
// list through the real lighttpd CGI), reordering, deleting, typing ahead, and
// what OK leaves in the user defaults. The sheet leaves its picture in the build
// folder.

#include "ChooserTestSupport.h"
#include "HttpAuthTestSupport.h"
#include "WindowTestSupport.h"

#include "Lobwire/ui/ChooserListModel.h"
#include "Lobwire/ui/ChooserWindow.h"
#include "Lobwire/ui/HttpAuthSelectPrinterWindow.h"
#include "Lobwire/ui/HttpAuthWindow.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace choosertest;
using namespace httpauthtest;
using windowtest::render;
using windowtest::typeInto;
using Table = ChooserSheetConroller::Table;

namespace {

/// A key as the keyboard sends it, with its time stamp in milliseconds.
void sendKey(QWidget *target, int key, const QString &text, ulong timestamp, Qt::KeyboardModifiers modifiers = {})
{
    // QTest::keyClick would stamp the key itself, so the event is built by hand: the typing-ahead
    // test depends on the gaps between stamps. sendEvent delivers before it returns, so the event
    // can live on the stack and callers can check direct effects on the next line.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    press.setTimestamp(timestamp);
    QApplication::sendEvent(target, &press);
}

// Drives one chooser over one print server. Member order matters, because members are destroyed in
// reverse: the chooser holds a pointer to the dialog controller and so is declared after it, and
// the sheet's factory refers to the chooser. A test calls open() first, since the helpers below it
// work through the sheet pointer that open() sets.
class ChooserWindowTest : public ::testing::Test
{
protected:
    // The stored lists are cleared before anything is shown, so rows can come only from what the
    // test passes to open(). Both factories are set here because the controllers make their
    // windows through them, and the parent must be exposed before a sheet can open on it.
    void SetUp() override
    {
        clearStoredLists();
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        dialog.setWindowFactory([this] { return std::make_unique<HttpAuthWindow>(dialog); });
        chooser.setWindowFactory([this] { return std::make_unique<ChooserWindow>(chooser); });
        parent.resize(760, 520);
        parent.setWindowTitle(QStringLiteral("Option window"));
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // Clearing again here keeps the lists a test saved through OK or Add out of later tests.
    void TearDown() override
    {
        server.release(QStringLiteral("go"));
        clearStoredLists();
    }

    // The list is written to the user defaults before showSheet, so the sheet starts with these
    // destinations. An empty list gives a sheet without rows.
    void open(const QList<DestinationInfoPtr> &stored)
    {
        storeList(kHttpKey, stored);
        chooser.showSheet(&parent, calls.callback());
        sheet = qobject_cast<ChooserWindow *>(chooser.window());
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }
    // Looks a widget up by its object name. The check is a non-fatal EXPECT because gtest's ASSERT
    // macros need a function returning void, so a wrong name is reported and then null comes back.
    template <typename T> T *child(const char *name) const
    {
        T *found = sheet->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QTableView *list() const { return sheet->tableView(Table::DstList); }
    // Reads column 0 from the view's own model rather than from the chooser's list, so the tests
    // compare the texts and the order that the table displays.
    QStringList shownNames() const
    {
        QStringList shown;
        const QAbstractItemModel *model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString();
        return shown;
    }
    // visualRect gives viewport coordinates, so the click has to go to the viewport; sent to the
    // table itself, it would be off by the height of the header.
    void clickRow(int row)
    {
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : list()->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }
    /// Presses Add, types into the HTTP destination dialog and presses its OK.
    HttpAuthWindow *addThroughTheDialog(const QString &name, const QString &address)
    {
        // The click is handled before mouseClick returns, so dialog.window() can be asked for at
        // once. Failure is reported with ADD_FAILURE and a null return, which callers turn into a
        // fatal assertion of their own.
        QTest::mouseClick(child<QPushButton>("_addHttpSettingButton"), Qt::LeftButton);
        auto *window = qobject_cast<HttpAuthWindow *>(dialog.window());
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            ADD_FAILURE() << "the HTTP destination dialog did not open";
            return nullptr;
        }
        typeInto(window->formWidgets().destinationName, name);
        typeInto(window->formWidgets().serverAddress, address);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        return window;
    }
    /// Picks the row of the select-printer window and presses its OK.
    void pickPrinter(HttpAuthWindow *window, int row)
    {
        HttpAuthSelectPrinterWindow *picker = window->selectPrinterWindow();
        // The picker shows only once the printer list has come back from the server, so the wait
        // must precede any use of its rows.
        ASSERT_TRUE(waitFor([&] { return picker->isVisible(); }));
        QTableWidget *table = picker->printerListView();
        // The row counts the printers shown in the picker, not the entries given to the server,
        // and must exist because its item is used for the click position.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        // Returning only after the dialog has ended means that the new destination is already in
        // the chooser when the caller checks it.
        ASSERT_TRUE(waitFor([&] { return !dialog.isRunning(); }));
    }

    NoSystemProxy noProxy;
    PrintServer server;
    platform::ScriptedAlertPresenter alerts;
    HttpAuthWinController dialog;
    ChooserSheetConroller chooser{&dialog};
    SheetCalls calls;
    QWidget parent; // after the chooser: the sheet goes with its window first
    // Set by open() and not owned here: the factory hands the window over as a unique_ptr.
    ChooserWindow *sheet = nullptr;
};

TEST_F(ChooserWindowTest, OpensAsASheetOnItsCallerWithTheStoredDestinations)
{
    open({httpDestination("Office 2F", "PrinterA", "10.0.0.5"),
          httpDestination("Lab", "PrinterB", "printserver.example.com:8080")});
    EXPECT_EQ(sheet->parentWidget(), &parent);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    QComboBox *protocols = child<QComboBox>("_protocolSelector");
    // The selector offers HTTP alone, and the matching view is the one visible. isVisible() is
    // true only when the parents are shown too, so these checks need the exposed sheet from
    // open().
    ASSERT_EQ(protocols->count(), 1);
    EXPECT_EQ(protocols->itemData(0).toInt(), ChooserSheetConroller::HttpTag);
    EXPECT_TRUE(child<QWidget>("_httpView")->isVisible());
    EXPECT_FALSE(child<QWidget>("_appleTalkView")->isVisible());

    EXPECT_EQ(shownNames(), (QStringList{"Office 2F", "Lab"}));
    EXPECT_EQ(list()->model()->headerData(0, Qt::Horizontal).toString(), localized("Destination"));
    EXPECT_EQ(child<QPushButton>("_okButton")->text(), localized("OK"));
    EXPECT_EQ(child<QPushButton>("_deleteButton")->text(), localized("Delete"));
    EXPECT_EQ(child<QPushButton>("_addHttpSettingButton")->text(), localized("Add"));
    EXPECT_EQ(child<QPushButton>("_editHttpSettingButton")->text(), localized("Edit"));
    EXPECT_EQ(child<QLabel>("_titleHttpAddress")->text(), localized("Address") + u':');
    // No row is selected when the sheet opens, so the two buttons that act on a row start
    // disabled; the click on row 1 below enables both.
    EXPECT_FALSE(child<QPushButton>("_deleteButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("_editHttpSettingButton")->isEnabled());

    clickRow(1);
    // Row 1 is "Lab", whose address carries a port; the caption shows it whole.
    EXPECT_EQ(child<QLabel>("_httpAddressCaption")->text(), QStringLiteral("printserver.example.com:8080"));
    EXPECT_TRUE(child<QPushButton>("_deleteButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("_editHttpSettingButton")->isEnabled());
    render(sheet, QStringLiteral("Chooser"));

    QTest::keyClick(sheet, Qt::Key_Escape); // Escape is Cancel
    EXPECT_FALSE(sheet->isVisible());
    // Cancel closes the sheet without the callback, so the count stays 0; OK raises it to 1 in the
    // next test.
    EXPECT_EQ(calls.didEnd, 0);
}

TEST_F(ChooserWindowTest, ADestinationAddedFromThePrintServerIsReorderedDeletedAndStoredByOK)
{
    // Only entries that begin with kOwnCode reach the picker, and the prefix is dropped. Of these
    // three, "99999Other" is left out, so PrinterA is row 0 and PrinterB is row 1.
    server.setPrinters({kOwnCode + "PrinterA", "99999Other", kOwnCode + "PrinterB"});
    open({httpDestination("Office")});

    HttpAuthWindow *window = addThroughTheDialog(QStringLiteral("Lab"), server.address());
    ASSERT_TRUE(window);
    pickPrinter(window, 1);
    EXPECT_EQ(shownNames(), (QStringList{"Office", "Lab"}));
    EXPECT_EQ(chooser.destinationsByHttp().back()->nbpObject(), QStringLiteral("PrinterB"));
    EXPECT_EQ(storedNames(kHttpKey), (QStringList{"Office", "Lab"})); // saved at once

    window = addThroughTheDialog(QStringLiteral("Annex"), server.address());
    ASSERT_TRUE(window);
    // Annex takes PrinterA and Lab took PrinterB, so the stored values at the end show that each
    // printer stayed with its own destination through the move.
    pickPrinter(window, 0);
    EXPECT_EQ(shownNames(), (QStringList{"Office", "Lab", "Annex"}));
    EXPECT_TRUE(sheet->isVisible());
    render(sheet, QStringLiteral("ChooserAfterAdd"));

    // Dragged to the top: what the table's drop hands its model.
    ChooserListModel *model = sheet->model(Table::DstList);
    // mimeData returns a new object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(2, 0)}));
    ASSERT_TRUE(drag);
    // With three rows the insertion positions run from 0 to 3, so 4 is refused.
    EXPECT_FALSE(model->canDropMimeData(drag.get(), Qt::MoveAction, 4, 0, QModelIndex()));
    EXPECT_FALSE(model->mimeData({model->index(0, 0), model->index(1, 0)})); // one row at a time
    // Row 2 goes in before row 0: Office, Lab, Annex becomes Annex, Office, Lab. The selection
    // follows the moved row to 0.
    ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_EQ(shownNames(), (QStringList{"Annex", "Office", "Lab"}));
    EXPECT_EQ(selectedRows(), QList<int>{0});

    // The Delete key removes the clicked row.
    clickRow(1);
    // Row 1 is Office after the move. Its removal leaves no row selected, which disables the
    // Delete button again.
    sendKey(list(), Qt::Key_Backspace, QStringLiteral("\b"), 1000);
    EXPECT_EQ(shownNames(), (QStringList{"Annex", "Lab"}));
    EXPECT_FALSE(child<QPushButton>("_deleteButton")->isEnabled());
    // Adding saves at once, but moving and deleting change only the sheet's list, so the defaults
    // still hold the order from before the drag.
    EXPECT_EQ(storedNames(kHttpKey), (QStringList{"Office", "Lab", "Annex"})); // until OK

    QTest::mouseClick(child<QPushButton>("_okButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(calls.didEnd, 1);
    EXPECT_EQ(storedNames(kHttpKey), (QStringList{"Annex", "Lab"}));
    const QVariantList stored = storedValue(kHttpKey).toList();
    // Fatal, because at(0) and at(1) below need both entries.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).toMap().value(DestinationInfo::kNbpObject), QStringLiteral("PrinterA"));
    EXPECT_EQ(stored.at(0).toMap().value(DestinationInfo::kNbpZone), server.address());
    EXPECT_EQ(stored.at(1).toMap().value(DestinationInfo::kNbpObject), QStringLiteral("PrinterB"));
}

TEST_F(ChooserWindowTest, TheLocalPrintServerAsItStartsIsAddedByItsOneLobpressPrinter)
{
    // No printer list set: the server lists what it lists when a user starts it.
    open({});
    HttpAuthWindow *window = addThroughTheDialog(QStringLiteral("Local"), server.address());
    ASSERT_TRUE(window);
    // One supported printer is taken without the picker, so this test waits for the dialog to end
    // by itself instead of calling pickPrinter.
    ASSERT_TRUE(waitFor([&] { return !dialog.isRunning(); }));
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_EQ(shownNames(), QStringList{"Local"});
    ASSERT_EQ(chooser.destinationsByHttp().size(), 1);
    EXPECT_EQ(chooser.destinationsByHttp().front()->nbpObject(), QStringLiteral("LobpressPrinter"));
    EXPECT_EQ(chooser.destinationsByHttp().front()->nbpZone(), server.address());
}

TEST_F(ChooserWindowTest, AServerThatGivesNoPrinterLeavesTheListAsItWas)
{
    const struct
    {
        const char *name;
        // A function rather than a string, so that the port is chosen and the server's printers
        // are set only when the case runs.
        std::function<QString()> address;
        const char *message;
    } cases[] = {
        {"nothing listens at the address", [] { return QStringLiteral("127.0.0.1:%1").arg(testenv::freePort()); },
         "msgHttpCantGetPrinterList"},
        {"no printer the application supports",
         [this] {
             server.setPrinters({QStringLiteral("99999Other")});
             return server.address();
         },
         "msgHttpNoSuitablePrinter"},
    };
    open({httpDestination("Office")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, front() below would still return the alert of the previous case.
        alerts.clear();
        HttpAuthWindow *window = addThroughTheDialog(QStringLiteral("Lab"), c.address());
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitFor([&] { return !alerts.requests().empty(); }));
        EXPECT_EQ(alerts.requests().front().informativeText, localized(c.message));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->formWidgets().destinationName->text(), QStringLiteral("Lab")); // as typed
        // A failed lookup leaves the dialog open with its text, so it has to be cancelled before
        // the next case can press Add again.
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isRunning());
        EXPECT_EQ(shownNames(), QStringList{"Office"});
        EXPECT_EQ(storedNames(kHttpKey), QStringList{"Office"});
    }
    QTest::mouseClick(child<QPushButton>("_cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(calls.didEnd, 0);
}

TEST_F(ChooserWindowTest, TypingSelectsTheFirstMatchingDestinationAndDeleteWithAModifierDoesNot)
{
    // The names tell the possible matches apart: "a" alone would select alpha (row 1) and "b"
    // alone Beta (row 0), while "ab" fits Abacus (row 2) and abc (row 3), of which the first wins.
    open(httpDestinations({"Beta", "alpha", "Abacus", "abc"}));
    list()->setFocus(Qt::OtherFocusReason);
    // The two stamps are 400 ms apart, close enough for the keys to join into one search text,
    // "aB".
    sendKey(list(), Qt::Key_A, QStringLiteral("a"), 5000);
    sendKey(list(), Qt::Key_B, QStringLiteral("B"), 5400, Qt::ShiftModifier);
    // Half a second after the last key, without case: "Abacus".
    QTRY_COMPARE_WITH_TIMEOUT(selectedRows(), QList<int>{2}, kBoundMs);
    EXPECT_EQ(child<QLabel>("_httpAddressCaption")->text(), QStringLiteral("10.0.0.5"));

    // 3.6 s after the last letter, so this key stands apart from the typed text. With Shift held
    // it removes nothing, and all four rows remain.
    sendKey(list(), Qt::Key_Backspace, QStringLiteral("\b"), 9000, Qt::ShiftModifier);
    EXPECT_EQ(shownNames().size(), 4);
    // Without a modifier, Key_Delete removes the selected Abacus, just as Key_Backspace removes a
    // row in the test above.
    sendKey(list(), Qt::Key_Delete, QStringLiteral("\x7f"), 9100);
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "alpha", "abc"}));
    QTest::mouseClick(child<QPushButton>("_cancelButton"), Qt::LeftButton);
}

} // namespace
