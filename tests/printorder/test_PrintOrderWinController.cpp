// The print-order controller without a window: its rows, the buttons' state, Up and
// Down, row drops, Add and Delete, sorting and the 1/0 report to its caller. The
// window that shows it is tested in test_PrintOrderWindow.cpp.

#include "Lobpress/printorder/PrintOrderWinController.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

/// Three documents whose sizes differ: a.pdf 30 bytes, b.ps 10, c.txt 20.
class PrintOrderControllerTest : public ::testing::Test
{
protected:
    // Each test gets an empty folder of its own with real files, because the rows read size, date
    // and kind from disk. By name the documents sort a, b, c, by size b, c, a, so a sort by size
    // visibly changes the order.
    void SetUp() override
    {
        folder = testenv::freshDirectory(QStringLiteral("print-order-controller"));
        a = write(QStringLiteral("a.pdf"), 30);
        b = write(QStringLiteral("b.ps"), 10);
        c = write(QStringLiteral("c.txt"), 20);
    }

    // Returns the full path, which is what the controller takes as a document. The file closes
    // when the local QFile goes out of scope, so its bytes are on disk before a row reads the
    // size. The open is checked with EXPECT because the ASSERT macros cannot be used in a function
    // that returns a value.
    QString write(const QString &name, int size)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }

    /// Opens the run over a, b, c; the callback records its codes.
    void open(QObject *caller = nullptr)
    {
        // Codes are appended rather than stored in one variable, so a second report in the same
        // run would show up as an extra entry.
        controller.modalWindow(caller, [this](int code) { codes.append(code); }, {a, b, c});
    }

    // Dereferences the optional, so a run must have been opened first: before that the controller
    // has no list to give. The order is read back from the controller on each call.
    QStringList order() const { return *controller.editedFilePathArray(); }
    QStringList names() const
    {
        QStringList result;
        for (const QString &path : order())
            result.append(QFileInfo(path).fileName());
        return result;
    }
    PrintOrderTableDelegate &rows() { return controller.tableDelegate(); }
    // Replaces the selection through the controller's own selection model, the way a view would.
    // Select adds to what is there, so several rows build up in the loop, and Rows widens the
    // single index in column 0 to its whole row.
    void selectRows(const QList<int> &selected)
    {
        controller.selectionModel().clear();
        for (const int row : selected)
            controller.selectionModel().select(rows().index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A reference to the live state, so a check after an action sees the new values without
    // fetching it again.
    const PrintOrderWinController::WindowState &state() const { return controller.windowState(); }

    QString folder, a, b, c;
    PrintOrderWinController controller;
    QList<int> codes;
};

TEST_F(PrintOrderControllerTest, OpensModalWithItsTextsAndNoViewAndReportsOkOnce)
{
    // The spy must exist before the run opens, or the signals sent while opening would be missed.
    QSignalSpy changed(&controller, &PrintOrderWinController::changed);
    open();
    EXPECT_EQ(controller.window(), nullptr) << "no view factory, no view";
    EXPECT_TRUE(controller.isWindowLoaded());
    EXPECT_TRUE(state().visible);
    EXPECT_TRUE(state().modal);
    EXPECT_TRUE(controller.isRunning());
    EXPECT_GE(changed.count(), 1);
    // Pairs each text with its expected English wording. The titles are copied here, while the
    // window is open.
    const std::pair<QString, const char *> texts[] = {
        {state().title, "Print Order"}, {state().okTitle, "OK"},         {state().cancelTitle, "Cancel"},
        {state().addTitle, "Add..."},   {state().deleteTitle, "Delete"},
    };
    for (const auto &[shown, expected] : texts)
        EXPECT_EQ(shown, QString::fromUtf8(expected));
    EXPECT_TRUE(controller.selectedRows().isEmpty()) << "nothing selected at the start";

    // Closing clears visible, modal and running together. Comparing the whole list of codes then
    // proves one report: a second would make it two entries long.
    controller.clickedOK();
    EXPECT_FALSE(state().visible);
    EXPECT_FALSE(state().modal);
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(codes, QList<int>{PrintOrderWinController::OKCode});
}

TEST_F(PrintOrderControllerTest, RowsShowEachDocumentAndAMissingOneKeepsOnlyItsName)
{
    const QString missing = folder + QStringLiteral("/gone.pdf");
    // This run has no caller and no callback, and the controller must accept both as null.
    controller.modalWindow(nullptr, nullptr, {a, missing});
    // Reads the display text of a cell. An invalid QVariant turns into an empty string, so the
    // isEmpty checks below also cover cells that hold no value at all.
    const auto cell = [&](int row, int column) { return rows().index(row, column).data().toString(); };

    EXPECT_EQ(cell(0, PrintOrderTableDelegate::FileNameColumn), QStringLiteral("a.pdf"));
    EXPECT_FALSE(cell(0, PrintOrderTableDelegate::UpdateTimeColumn).isEmpty());
    EXPECT_FALSE(cell(0, PrintOrderTableDelegate::FileTypeColumn).isEmpty());
    EXPECT_EQ(cell(0, PrintOrderTableDelegate::FileSizeColumn), QStringLiteral("30"));
    EXPECT_EQ(cell(0, PrintOrderTableDelegate::FolderPathColumn), folder);

    EXPECT_EQ(cell(1, PrintOrderTableDelegate::FileNameColumn), QStringLiteral("gone.pdf"));
    // Starts at the column after the file name and relies on the column values being consecutive
    // up to ColumnCount.
    for (int column = PrintOrderTableDelegate::UpdateTimeColumn; column < PrintOrderTableDelegate::ColumnCount;
         ++column)
        EXPECT_TRUE(cell(1, column).isEmpty()) << "column " << column;
    // With two rows, index(5, 0) is an invalid index, and its data is an invalid QVariant rather
    // than a crash or the last row's value.
    EXPECT_EQ(rows().index(5, 0).data(), QVariant()) << "no row there";
    EXPECT_EQ(rows().headerData(PrintOrderTableDelegate::FileSizeColumn, Qt::Horizontal).toString(),
              QStringLiteral("Size"));
}

TEST_F(PrintOrderControllerTest, ButtonsFollowTheSelection)
{
    // Up and Down need exactly one selected row with a neighbour on that side, and Delete needs at
    // least one row. Of three rows, row 0 can go down but not up, row 2 the reverse, and {0, 1}
    // enables Delete alone.
    struct Case
    {
        QList<int> selection;
        bool up, down, del;
    };
    const Case cases[] = {
        {{}, false, false, false}, {{0}, false, true, true},     {{1}, true, true, true},
        {{2}, true, false, true},  {{0, 1}, false, false, true}, {{0, 1, 2}, false, false, true},
    };
    open();
    for (const Case &test : cases) {
        selectRows(test.selection);
        // An empty selection prints -1 as its first row, so a failure there can be told from one
        // that starts at row 0.
        SCOPED_TRACE(::testing::Message()
                     << "selection of " << test.selection.size() << " from " << test.selection.value(0, -1));
        EXPECT_EQ(state().upEnabled, test.up);
        EXPECT_EQ(state().downEnabled, test.down);
        EXPECT_EQ(state().deleteEnabled, test.del);
        // Add and OK do not depend on the selection. OK does depend on there being rows, which
        // DeleteAndAddEditTheRows checks.
        EXPECT_TRUE(state().addEnabled);
        EXPECT_TRUE(state().okEnabled);
    }
}

TEST_F(PrintOrderControllerTest, UpAndDownSwapNeighboursAndFollowTheRow)
{
    // expected is the whole list after one click and selectedAfter is where the moved row ended.
    // Row 1 up turns a, b, c into b, a, c and leaves row 0 selected. At either end the list and
    // the selection stay as they were.
    struct Case
    {
        int row;
        bool up;
        QStringList expected;
        int selectedAfter;
    };
    const Case cases[] = {
        {1, true, {QStringLiteral("b.ps"), QStringLiteral("a.pdf"), QStringLiteral("c.txt")}, 0},
        {1, false, {QStringLiteral("a.pdf"), QStringLiteral("c.txt"), QStringLiteral("b.ps")}, 2},
        {2, true, {QStringLiteral("a.pdf"), QStringLiteral("c.txt"), QStringLiteral("b.ps")}, 1},
        {0, true, {QStringLiteral("a.pdf"), QStringLiteral("b.ps"), QStringLiteral("c.txt")}, 0},  // first stays
        {2, false, {QStringLiteral("a.pdf"), QStringLiteral("b.ps"), QStringLiteral("c.txt")}, 2}, // last stays
    };
    for (const Case &test : cases) {
        // Opening again puts the rows back to a, b, c, so no case builds on the result of the one
        // before.
        open();
        selectRows({test.row});
        // Created after the row is selected, so it counts just the signals of the move itself, and
        // a new spy per case starts from zero.
        QSignalSpy scrolled(&controller, &PrintOrderWinController::scrollToRow);
        test.up ? controller.clickedUp() : controller.clickedDown();
        SCOPED_TRACE(::testing::Message() << "row " << test.row << (test.up ? " up" : " down"));
        EXPECT_EQ(names(), test.expected);
        EXPECT_EQ(controller.selectedRows(), QList<int>{test.selectedAfter});
        EXPECT_EQ(scrolled.count(), test.selectedAfter == test.row ? 0 : 1) << "the view follows a moved row";
        // Ends this run so that the next case can open its own.
        controller.clickedCancel();
    }
}

TEST_F(PrintOrderControllerTest, DroppedRowsMoveAsOneBlock)
{
    // dropRow is the gap between rows counted before anything moves, from 0 above the first row to
    // 3 below the last. Dragged rows above the gap shift the landing place up. For {0, 2} dropped
    // at 1, row 0 lies above the gap, so the block a, c lands at 1 - 1 = 0 and b follows it. For
    // {0} at 3 the place is 3 - 1 = 2.
    struct Case
    {
        QList<int> dragged;
        int dropRow;
        QStringList expected;
        QList<int> selectedAfter;
    };
    const Case cases[] = {
        {{0}, 3, {QStringLiteral("b.ps"), QStringLiteral("c.txt"), QStringLiteral("a.pdf")}, {2}},
        {{0, 2}, 1, {QStringLiteral("a.pdf"), QStringLiteral("c.txt"), QStringLiteral("b.ps")}, {0, 1}},
        {{2}, 0, {QStringLiteral("c.txt"), QStringLiteral("a.pdf"), QStringLiteral("b.ps")}, {0}},
        {{1}, -1, {QStringLiteral("a.pdf"), QStringLiteral("c.txt"), QStringLiteral("b.ps")}, {2}}, // below all rows
    };
    for (const Case &test : cases) {
        open();
        QModelIndexList dragged;
        for (const int row : test.dragged)
            dragged.append(rows().index(row, 0));
        // The model's mimeData hands ownership to the caller, so the unique_ptr frees it at the
        // end of the case.
        std::unique_ptr<QMimeData> data(rows().mimeData(dragged));
        // Asks first and drops second, as a Qt view does. The row counts as a gap because the
        // parent index is invalid; -1 with an invalid parent means the empty area below the rows.
        ASSERT_TRUE(rows().canDropMimeData(data.get(), Qt::MoveAction, test.dropRow, 0, QModelIndex()));
        EXPECT_TRUE(rows().dropMimeData(data.get(), Qt::MoveAction, test.dropRow, 0, QModelIndex()));
        SCOPED_TRACE(::testing::Message() << "drop at " << test.dropRow);
        EXPECT_EQ(names(), test.expected);
        EXPECT_EQ(controller.selectedRows(), test.selectedAfter);
        controller.clickedCancel();
    }
}

TEST_F(PrintOrderControllerTest, DropsThatAreNotOurRowDragsAreRefusedAndMoveNothing)
{
    open();
    std::unique_ptr<QMimeData> ours(rows().mimeData({rows().index(0, 0)}));
    // Holds the same three documents as the controller's table, so its drag names an equally valid
    // row and differs just in the table it came from.
    PrintOrderTableDelegate otherTable;
    otherTable.setItems(PrintOrderTableDelegate::filePathArrayToItemsArray({a, b, c}));
    std::unique_ptr<QMimeData> theirs(otherTable.mimeData({otherTable.index(0, 0)}));
    QMimeData garbage;
    // The format name is the right one but the two bytes are not a valid payload, so the refusal
    // has to come from reading the content.
    garbage.setData(QString::fromLatin1(PrintOrderTableDelegate::kRowsMimeType), QByteArray("\x01\x02", 2));
    QMimeData text;
    // The text looks like a row number, but it travels as plain text and not in the table's own
    // format.
    text.setText(QStringLiteral("0"));

    struct Case
    {
        const char *what;
        const QMimeData *data;
        int row;
        QModelIndex parent;
    };
    // Qt reports a drop onto an item as row -1 with that item as parent, unlike -1 with no parent,
    // which means below the rows. Three rows have the gaps 0 to 3, so 4 is the first value past
    // the end.
    const Case cases[] = {
        {"onto a row", ours.get(), -1, rows().index(1, 0)},
        {"another table's rows", theirs.get(), 2, {}},
        {"a clipboard that is no row list", &garbage, 2, {}},
        {"plain text", &text, 2, {}},
        {"a row past the end", ours.get(), 4, {}},
    };
    const QStringList before = order();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_FALSE(rows().canDropMimeData(test.data, Qt::MoveAction, test.row, 0, test.parent));
        // Calls the drop even though the question before it was answered with no: dropMimeData has
        // to refuse by itself and leave the order alone.
        EXPECT_FALSE(rows().dropMimeData(test.data, Qt::MoveAction, test.row, 0, test.parent));
        EXPECT_EQ(order(), before);
    }
    // A drag that names rows the table no longer has (rows deleted meanwhile).
    std::unique_ptr<QMimeData> stale(rows().mimeData({rows().index(2, 0)}));
    // The drag was made while row 2 existed. After the deletion just rows 0 and 1 are left, and
    // since the target gap 0 is valid, the refusal is due to the dragged row.
    selectRows({2});
    controller.clickedDelete();
    EXPECT_FALSE(rows().dropMimeData(stale.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(order(), (QStringList{a, b}));
}

TEST_F(PrintOrderControllerTest, DeleteAndAddEditTheRows)
{
    open();
    // An empty optional stands for a cancelled chooser. The panel captures this variable by
    // reference, so assigning to it changes what the next clickedAdd receives.
    std::optional<QStringList> chosen;
    controller.setOpenPanel([&] { return chosen; }); // the file chooser's answer

    // The two rows are not adjacent. Once row 0 is gone, c has moved from row 2 to row 1, so
    // deleting by the old numbers from the top would miss it.
    selectRows({0, 2});
    controller.clickedDelete();
    EXPECT_EQ(order(), QStringList{b});
    EXPECT_TRUE(controller.selectedRows().isEmpty());

    chosen = QStringList{a, b};
    // A row is selected before adding to show two things: the new rows go to the end rather than
    // beside the selection, and the selection is cleared afterwards.
    selectRows({0});
    controller.clickedAdd();
    EXPECT_EQ(order(), (QStringList{b, a, b})) << "appended; the same document may come twice";
    EXPECT_TRUE(controller.selectedRows().isEmpty());

    chosen.reset(); // the chooser was cancelled
    controller.clickedAdd();
    EXPECT_EQ(order().size(), 3);

    struct Key
    {
        int key;
        bool used;
        int rowsAfter;
    };
    // The order of the keys matters, since both act on the same three rows: Backspace must leave
    // 3, then Delete takes row 1 and leaves 2.
    const Key keys[] = {{Qt::Key_Backspace, false, 3}, {Qt::Key_Delete, true, 2}};
    for (const Key &test : keys) {
        selectRows({1});
        EXPECT_EQ(controller.keyDown(test.key), test.used) << "only forward delete removes rows";
        EXPECT_EQ(order().size(), test.rowsAfter);
    }
    // The row removed was the middle one, a, and both entries of the repeated document b are still
    // there.
    EXPECT_EQ(order(), (QStringList{b, b}));

    // Emptying the list is allowed, but then OK is disabled. The order is an empty list here, not
    // the missing value seen before a first run.
    selectRows({0, 1});
    controller.clickedDelete();
    EXPECT_EQ(order(), QStringList{});
    EXPECT_FALSE(state().okEnabled) << "nothing to print";
    EXPECT_FALSE(state().deleteEnabled);
    controller.clickedCancel();
    // All the edits above belong to one run, so the callback was heard just once, at the end.
    EXPECT_EQ(codes, QList<int>{PrintOrderWinController::CancelCode});
}

TEST_F(PrintOrderControllerTest, SortingByAColumnIsTheNewOrderAndTheSelectionFollows)
{
    open();
    // The selection belongs to the document and not to the row number: a.pdf is the largest, so
    // sorting upwards carries it from row 0 to row 2.
    selectRows({0}); // a.pdf
    controller.sortByColumn(PrintOrderTableDelegate::FileSizeColumn, Qt::AscendingOrder);
    EXPECT_EQ(order(), (QStringList{b, c, a})) << "10, 20, 30 bytes";
    EXPECT_EQ(controller.selectedRows(), QList<int>{2});
    controller.sortByColumn(PrintOrderTableDelegate::FileSizeColumn, Qt::DescendingOrder);
    EXPECT_EQ(order(), (QStringList{a, c, b}));
    // OK keeps the sorted order as it stands, and it can still be read once the run has ended.
    controller.clickedOK();
    EXPECT_EQ(controller.editedFilePathArray(), (QStringList{a, c, b}));
}

TEST_F(PrintOrderControllerTest, TheCallerHearsOnceBeforeTheRunEndsAndNotAfterItHasGone)
{
    // A missing value, not an empty list, so a caller can tell that no run has taken place.
    EXPECT_EQ(controller.editedFilePathArray(), std::nullopt) << "no rows before the first run";

    // Cancel after reordering: 0, and the caller keeps its own list.
    QStringList callersList{a, b, c};
    bool runningWhenCalled = false;
    controller.modalWindow(
        nullptr,
        [&](int code) {
            // Recorded inside the callback and checked after it, because by then the run has ended
            // and isRunning would answer false.
            runningWhenCalled = controller.isRunning();
            // The pattern a caller follows: it takes over the edited list on OK and ignores it on
            // any other code.
            if (code == PrintOrderWinController::OKCode)
                callersList = *controller.editedFilePathArray();
        },
        callersList);
    // Moves a below b, so the controller's list becomes b, a, c while the caller's stays a, b, c.
    // The checks below tell the two apart.
    selectRows({0});
    controller.clickedDown();
    controller.clickedCancel();
    EXPECT_TRUE(runningWhenCalled) << "the callback runs inside the modal run";
    EXPECT_EQ(callersList, (QStringList{a, b, c}));
    EXPECT_EQ(controller.editedFilePathArray(), (QStringList{b, a, c})) << "the rows stay after closing";

    // A caller destroyed while the window is open is not called back.
    auto caller = std::make_unique<QObject>();
    int calls = 0;
    controller.modalWindow(caller.get(), [&](int) { ++calls; }, {a});
    // Destroys the caller while the run is still open. The run must nevertheless end normally on
    // OK, with just the report left out.
    caller.reset();
    controller.clickedOK();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(controller.isRunning());
}

TEST_F(PrintOrderControllerTest, BlockingRunReturnsTheCodeOnceTheRunHasEnded)
{
    const int codesGiven[] = {PrintOrderWinController::OKCode, PrintOrderWinController::CancelCode};
    for (const int code : codesGiven) {
        // Queued before the blocking call below, so it fires inside the event loop that the call
        // runs. Without it nothing would click a button and runModalWindow would not return.
        QTimer::singleShot(0, &controller, [this, code] {
            code == PrintOrderWinController::OKCode ? controller.clickedOK() : controller.clickedCancel();
        });
        // Starts at a value that is neither code, so a callback that was not made cannot pass for
        // Cancel.
        int heard = -1;
        EXPECT_EQ(controller.runModalWindow(nullptr, [&](int given) { heard = given; }, {c, a}), code);
        EXPECT_EQ(heard, code);
        EXPECT_FALSE(controller.isRunning());
        EXPECT_EQ(controller.editedFilePathArray(), (QStringList{c, a}));
    }
}

} // namespace
