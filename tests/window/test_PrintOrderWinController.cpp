// The print-order window: its rows, buttons, Up/Down, row drags, Add and Delete,
// sorting and the 1/0 report to its caller, driven through the real window
// (PrintOrderWindow) on the offscreen platform.

#include "Lobpress/window/PrintOrderWinController.h"
#include "Lobpress/window/ui/PrintOrderWindow.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <gtest/gtest.h>

namespace {

const QString kRenders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");

/// Three documents whose sizes differ: a.pdf 30 bytes, b.ps 10, c.txt 20.
class PrintOrderTest : public ::testing::Test
{
protected:
    // Makes the three files and gives the controller its window factory, which has to be set
    // before the first run. The factory captures the fixture, which owns the controller and so
    // outlives it.
    void SetUp() override
    {
        folder = testenv::freshDirectory(QStringLiteral("print-order"));
        a = write(QStringLiteral("a.pdf"), 30);
        b = write(QStringLiteral("b.ps"), 10);
        c = write(QStringLiteral("c.txt"), 20);
        controller.setWindowFactory([this] { return std::make_unique<PrintOrderWindow>(controller); });
    }

    // Replaces a file of the same name, so a test can call it again to change a size before it
    // opens the window. EXPECT is used because an ASSERT, which returns without a value, does not
    // compile in a function that returns one.
    QString write(const QString &name, int size)
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }

    /// Opens the window over a, b, c; the callback records its codes.
    void open(QObject *caller = nullptr)
    {
        // modalWindow() returns while the window is still open, so the test goes on to drive it;
        // the callback adds to `codes` when the run ends. A failed ASSERT below leaves this helper
        // alone, not the test that called it.
        controller.modalWindow(caller, [this](int code) { codes.append(code); }, {a, b, c});
        window = qobject_cast<PrintOrderWindow *>(controller.window());
        ASSERT_NE(window, nullptr);
    }

    // Dereferences an optional that is empty before the first run, so a test has to open the
    // window before it calls this.
    QStringList order() const { return *controller.editedFilePathArray(); }
    QTableView *table() const { return window->orderTable(); }
    // Clears first and then adds row by row, so that rows with a gap such as {0, 2} can be
    // selected together. The Rows flag extends each to all columns, as selectedRows() counts a row
    // only when all of it is selected.
    void selectRows(const QList<int> &rows)
    {
        table()->clearSelection();
        for (const int row : rows)
            table()->selectionModel()->select(table()->model()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QString folder, a, b, c;
    PrintOrderWinController controller;
    PrintOrderWindow *window = nullptr;
    // open() does not reset this, so codes of several runs add up. Comparing it with a one-element
    // list also shows that the callback came exactly once.
    QList<int> codes;
};

TEST_F(PrintOrderTest, RowsShowEachDocumentAndAMissingOneKeepsOnlyItsName)
{
    const QString missing = folder + QStringLiteral("/gone.pdf");
    controller.modalWindow(nullptr, nullptr, {a, missing});
    window = qobject_cast<PrintOrderWindow *>(controller.window());
    ASSERT_NE(window, nullptr);
    const QAbstractItemModel *model = table()->model();
    const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };

    EXPECT_EQ(cell(0, PrintOrderTableDelegate::FileNameColumn), QStringLiteral("a.pdf"));
    EXPECT_FALSE(cell(0, PrintOrderTableDelegate::UpdateTimeColumn).isEmpty());
    EXPECT_FALSE(cell(0, PrintOrderTableDelegate::FileTypeColumn).isEmpty());
    EXPECT_EQ(cell(0, PrintOrderTableDelegate::FileSizeColumn), QStringLiteral("30"));
    EXPECT_EQ(cell(0, PrintOrderTableDelegate::FolderPathColumn), folder);
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).isNull()) << "the document's icon";

    EXPECT_EQ(cell(1, PrintOrderTableDelegate::FileNameColumn), QStringLiteral("gone.pdf"));
    // Runs from UpdateTimeColumn to the end, so a column placed ahead of it in the enum would
    // escape this check.
    for (int column = PrintOrderTableDelegate::UpdateTimeColumn; column < PrintOrderTableDelegate::ColumnCount;
         ++column)
        EXPECT_TRUE(cell(1, column).isEmpty()) << "column " << column;
    EXPECT_EQ(model->index(5, 0).data(), QVariant()) << "no row there";

    EXPECT_EQ(model->headerData(PrintOrderTableDelegate::FileSizeColumn, Qt::Horizontal).toString(),
              QStringLiteral("Size"));
    EXPECT_EQ(model->headerData(PrintOrderTableDelegate::FileSizeColumn, Qt::Horizontal, Qt::UserRole),
              QStringLiteral("fileSize"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Print Order"));
    EXPECT_GE(window->minimumWidth(), PrintOrderWinController::kMinimumWidth);
    EXPECT_GE(window->minimumHeight(), PrintOrderWinController::kMinimumHeight);
}

TEST_F(PrintOrderTest, RunsApplicationModalAndRendersItsRows)
{
    // A size of six digits shows whole, as does every date and kind.
    b = write(QStringLiteral("b.ps"), 140429);
    open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(controller.isRunning());
    EXPECT_EQ(table()->selectionModel()->selectedRows().size(), 0) << "nothing selected at the start";
    selectRows({1});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QDir().mkpath(kRenders));
    EXPECT_TRUE(window->grab().save(kRenders + QStringLiteral("/PrintOrderWindow.png")));
    // Compares each column's width with what its cells ask for, so a value cut short fails.
    // sizeHintForColumn() is protected in QTableView but public in QAbstractItemView, hence the
    // cast.
    for (const int column : {PrintOrderTableDelegate::UpdateTimeColumn, PrintOrderTableDelegate::FileTypeColumn,
                             PrintOrderTableDelegate::FileSizeColumn})
        EXPECT_GE(table()->horizontalHeader()->sectionSize(column),
                  static_cast<QAbstractItemView *>(table())->sizeHintForColumn(column))
            << "column " << column;

    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(codes, QList<int>{PrintOrderWinController::OKCode});
}

TEST_F(PrintOrderTest, EscapeAndTheCloseBoxCancel)
{
    const std::function<void()> ways[] = {
        [this] { QTest::keyClick(window, Qt::Key_Escape); },
        [this] { window->close(); },
    };
    for (const auto &cancel : ways) {
        // Needed since open() keeps adding to the same list; without it the second round would
        // compare two codes with one.
        codes.clear();
        open();
        cancel();
        EXPECT_EQ(codes, QList<int>{PrintOrderWinController::CancelCode});
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(controller.isRunning());
    }
}

TEST_F(PrintOrderTest, ButtonsFollowTheSelection)
{
    struct Case
    {
        QList<int> selection;
        bool up, down, del;
    };
    // Up and Down need exactly one selected row with a neighbour on that side: row 0 has none
    // above, row 2 none below, and {0, 1} turns both off. Delete needs at least one row.
    const Case cases[] = {
        {{}, false, false, false}, {{0}, false, true, true},     {{1}, true, true, true},
        {{2}, true, false, true},  {{0, 1}, false, false, true}, {{0, 1, 2}, false, false, true},
    };
    open();
    for (const Case &test : cases) {
        selectRows(test.selection);
        SCOPED_TRACE(::testing::Message()
                     << "selection of " << test.selection.size() << " from " << test.selection.value(0, -1));
        EXPECT_EQ(window->upButton()->isEnabled(), test.up);
        EXPECT_EQ(window->downButton()->isEnabled(), test.down);
        EXPECT_EQ(window->deleteButton()->isEnabled(), test.del);
        EXPECT_TRUE(window->addButton()->isEnabled());
        EXPECT_TRUE(window->okButton()->isEnabled());
    }
}

TEST_F(PrintOrderTest, UpAndDownSwapNeighboursAndFollowTheRow)
{
    struct Case
    {
        int row;
        bool up;
        QList<int> expected; // indexes into a, b, c
        int selectedAfter;
    };
    // Expected numbers are places in the original list: row 1 up turns a, b, c into b, a, c,
    // written {1, 0, 2}, and the moved row is then row 0.
    const Case cases[] = {
        {1, true, {1, 0, 2}, 0},  {1, false, {0, 2, 1}, 2},
        {2, true, {0, 2, 1}, 1},  {0, true, {0, 1, 2}, 0}, // the first row cannot go up
        {2, false, {0, 1, 2}, 2},                          // nor the last one down
    };
    for (const Case &test : cases) {
        // Passes a, b, c again, so no case builds on the order the one before it left behind.
        open();
        selectRows({test.row});
        QPushButton *button = test.up ? window->upButton() : window->downButton();
        // Qt ignores a click on a disabled button, so the edge cases call the action directly to
        // show that the controller checks the limits itself and does not rely on the button's
        // state.
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            test.up ? controller.clickedUp() : controller.clickedDown(); // the action itself does nothing either
        const QStringList paths{a, b, c};
        QStringList expected;
        for (const int index : test.expected)
            expected.append(paths.at(index));
        SCOPED_TRACE(::testing::Message() << "row " << test.row << (test.up ? " up" : " down"));
        EXPECT_EQ(order(), expected);
        EXPECT_EQ(controller.selectedRows(), QList<int>{test.selectedAfter});
        controller.clickedCancel();
    }
}

TEST_F(PrintOrderTest, DroppedRowsMoveAsOneBlock)
{
    struct Case
    {
        QList<int> dragged;
        int dropRow;
        QStringList expected;
        QList<int> selectedAfter;
    };
    // dropRow names a gap counted before the move. Row 0 dropped at 3 lands after c.txt and, with
    // its old place closed up, ends as row 2. Rows 0 and 2 dropped at 1 meet between a.pdf and
    // b.ps: a.pdf stays, c.txt joins it, and the block is selected as rows 0 and 1.
    const Case cases[] = {
        {{0}, 3, {QStringLiteral("b.ps"), QStringLiteral("c.txt"), QStringLiteral("a.pdf")}, {2}},
        {{0, 2}, 1, {QStringLiteral("a.pdf"), QStringLiteral("c.txt"), QStringLiteral("b.ps")}, {0, 1}},
        {{2}, 0, {QStringLiteral("c.txt"), QStringLiteral("a.pdf"), QStringLiteral("b.ps")}, {0}},
        {{1}, -1, {QStringLiteral("a.pdf"), QStringLiteral("c.txt"), QStringLiteral("b.ps")}, {2}}, // below all rows
    };
    for (const Case &test : cases) {
        open();
        QAbstractItemModel *model = table()->model();
        QModelIndexList dragged;
        for (const int row : test.dragged)
            dragged.append(model->index(row, 0));
        std::unique_ptr<QMimeData> data(model->mimeData(dragged));
        ASSERT_TRUE(model->canDropMimeData(data.get(), Qt::MoveAction, test.dropRow, 0, QModelIndex()));
        EXPECT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, test.dropRow, 0, QModelIndex()));
        QStringList names;
        for (const QString &path : order())
            names.append(QFileInfo(path).fileName());
        SCOPED_TRACE(::testing::Message() << "drop at " << test.dropRow);
        EXPECT_EQ(names, test.expected);
        EXPECT_EQ(controller.selectedRows(), test.selectedAfter);
        controller.clickedCancel();
    }
}

TEST_F(PrintOrderTest, DropsThatAreNotOurRowDragsAreRefusedAndMoveNothing)
{
    open();
    QAbstractItemModel *model = table()->model();
    std::unique_ptr<QMimeData> ours(model->mimeData({model->index(0, 0)}));
    // Holds the same paths and drags the same row as `ours`, so the two differ just in the table
    // they come from.
    PrintOrderTableDelegate otherTable;
    otherTable.setItems(PrintOrderTableDelegate::filePathArrayToItemsArray({a, b, c}));
    std::unique_ptr<QMimeData> theirs(otherTable.mimeData({otherTable.index(0, 0)}));
    QMimeData garbage;
    // The right MIME type with contents that are no row list, so checking the type alone is not
    // enough.
    garbage.setData(QString::fromLatin1(PrintOrderTableDelegate::kRowsMimeType), QByteArray("\x01\x02", 2));
    QMimeData text;
    text.setText(QStringLiteral("0"));
    PrintOrderTableDelegate bigger;
    bigger.setItems(PrintOrderTableDelegate::filePathArrayToItemsArray({a, b, c, a, b}));

    struct Case
    {
        const char *what;
        const QMimeData *data;
        // Row -1 with a valid parent means a drop onto that row, while -1 without a parent means
        // below all rows and is accepted in the test above.
        int row;
        QModelIndex parent;
    };
    // With three rows the gaps run from 0 to 3, so 4 is the first that does not exist. The middle
    // cases drop at gap 2, which is valid, so their data has to be the reason for the refusal.
    const Case cases[] = {
        {"onto a row", ours.get(), -1, model->index(1, 0)},
        {"another table's rows", theirs.get(), 2, {}},
        {"a clipboard that is no row list", &garbage, 2, {}},
        {"plain text", &text, 2, {}},
        {"a row past the end", ours.get(), 4, {}},
    };
    const QStringList before = order();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_FALSE(model->canDropMimeData(test.data, Qt::MoveAction, test.row, 0, test.parent));
        EXPECT_FALSE(model->dropMimeData(test.data, Qt::MoveAction, test.row, 0, test.parent));
        EXPECT_EQ(order(), before);
    }
    // A drag that names rows the table no longer has (rows deleted meanwhile).
    std::unique_ptr<QMimeData> stale(model->mimeData({model->index(2, 0)}));
    selectRows({2});
    controller.clickedDelete();
    // The target, gap 0, is valid and the data came from this table; what is wrong is row 2, which
    // went with the deletion.
    EXPECT_FALSE(model->dropMimeData(stale.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(order(), (QStringList{a, b}));
}

TEST_F(PrintOrderTest, RowsDraggedOverTheTableLandBetweenTheRowsUnderThePointer)
{
    // The offscreen platform carries no real drag, so the table gets the drag's
    // events themselves, with the clipboard its own rows make.
    open();
    QTableView *view = table();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget *viewport = view->viewport();
    // Sends enter, move and drop to the viewport, where item views get their drag events, and
    // stops after a refused move, as a real drag would not deliver a drop there. Without `data` it
    // carries what the model makes of `rows`.
    const auto dragOver = [&](const QList<int> &rows, const QPoint &at, const QMimeData *data = nullptr) {
        QModelIndexList indexes;
        for (const int row : rows)
            indexes.append(view->model()->index(row, 0));
        std::unique_ptr<QMimeData> own(data ? nullptr : view->model()->mimeData(indexes));
        const QMimeData *carried = data ? data : own.get();
        QDragEnterEvent enter(at, Qt::MoveAction, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::MoveAction, carried, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false); // as the platform hands it over: the table accepts what it takes
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    };
    const QRect last = view->visualRect(view->model()->index(2, 0));
    // One row height below the last row, where no row lies under the pointer: a.pdf moves from the
    // top to the end.
    EXPECT_TRUE(dragOver({0}, QPoint(last.center().x(), last.bottom() + last.height())));
    EXPECT_EQ(order(), (QStringList{b, c, a})) << "below the last row";
    EXPECT_EQ(controller.selectedRows(), QList<int>{2});

    const QRect first = view->visualRect(view->model()->index(0, 0));
    // One pixel under the upper edge, which counts as the gap above the row and not as the row
    // itself. The order is now b, c, a, so rows 1 and 2 are c.txt and a.pdf.
    EXPECT_TRUE(dragOver({1, 2}, QPoint(first.center().x(), first.top() + 1)));
    EXPECT_EQ(order(), (QStringList{c, a, b})) << "above the first row, as a block";
    EXPECT_EQ(controller.selectedRows(), (QList<int>{0, 1}));

    QMimeData text;
    text.setText(QStringLiteral("/etc/passwd"));
    EXPECT_FALSE(dragOver({}, first.center(), &text)) << "text from elsewhere is no row drag";
    EXPECT_EQ(order(), (QStringList{c, a, b}));
}

TEST_F(PrintOrderTest, DeleteAndAddEditTheRows)
{
    open();
    std::optional<QStringList> chosen;
    // Captures by reference, so each later assignment to `chosen` changes the next answer. An
    // empty optional stands for a cancelled chooser.
    controller.setOpenPanel([&] { return chosen; }); // the file dialog's answer

    selectRows({0, 2});
    QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(order(), QStringList{b});
    EXPECT_TRUE(controller.selectedRows().isEmpty());

    chosen = QStringList{a, b};
    // A row is selected to show that new rows go to the end and not next to the selection, which
    // Add then clears.
    selectRows({0});
    QTest::mouseClick(window->addButton(), Qt::LeftButton);
    EXPECT_EQ(order(), (QStringList{b, a, b})) << "appended; the same document may come twice";
    EXPECT_TRUE(controller.selectedRows().isEmpty());

    chosen.reset(); // the chooser was cancelled
    QTest::mouseClick(window->addButton(), Qt::LeftButton);
    EXPECT_EQ(order().size(), 3);

    selectRows({1});
    QTest::keyClick(table(), Qt::Key_Backspace);
    EXPECT_EQ(order().size(), 3) << "only forward delete removes rows";
    QTest::keyClick(table(), Qt::Key_Delete);
    EXPECT_EQ(order(), (QStringList{b, b}));

    selectRows({0, 1});
    QTest::keyClick(table(), Qt::Key_Delete);
    EXPECT_EQ(order(), QStringList{});
    EXPECT_FALSE(window->okButton()->isEnabled()) << "nothing to print";
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(codes, QList<int>{PrintOrderWinController::CancelCode});
}

TEST_F(PrintOrderTest, ClickingAColumnHeaderSortsAndTheSortedOrderIsPrinted)
{
    open();
    selectRows({0}); // a.pdf: the selection follows it
    QHeaderView *header = table()->horizontalHeader();
    // The middle of the section, away from its edges, where a press would start resizing the
    // column.
    const int x = header->sectionViewportPosition(PrintOrderTableDelegate::FileSizeColumn)
                  + header->sectionSize(PrintOrderTableDelegate::FileSizeColumn) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    EXPECT_EQ(order(), (QStringList{b, c, a})) << "10, 20, 30 bytes";
    EXPECT_EQ(controller.selectedRows(), QList<int>{2});

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    EXPECT_EQ(order(), (QStringList{a, c, b})) << "a second click sorts the other way";

    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(codes, QList<int>{PrintOrderWinController::OKCode});
    EXPECT_EQ(controller.editedFilePathArray(), (QStringList{a, c, b}));
}

TEST_F(PrintOrderTest, TheCallerHearsOnceBeforeTheRunEndsAndNotAfterItHasGone)
{
    EXPECT_EQ(controller.editedFilePathArray(), std::nullopt) << "no rows before the first run";

    // Cancel after reordering: 0, and the caller keeps its own list.
    QStringList callersList{a, b, c};
    bool runningWhenCalled = false;
    controller.modalWindow(
        nullptr,
        [&](int code) {
            runningWhenCalled = controller.isRunning();
            if (code == PrintOrderWinController::OKCode)
                callersList = *controller.editedFilePathArray();
        },
        callersList);
    controller.selectionModel().select(controller.tableDelegate().index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    controller.clickedDown();
    controller.clickedCancel();
    EXPECT_TRUE(runningWhenCalled) << "the callback runs inside the modal run";
    // The callback copies the rows for OKCode alone, so after Cancel the caller's list still has
    // the old order although the controller keeps the new one.
    EXPECT_EQ(callersList, (QStringList{a, b, c}));
    EXPECT_EQ(controller.editedFilePathArray(), (QStringList{b, a, c})) << "the rows stay after closing";

    // A caller destroyed while the window is open is not called back.
    auto caller = std::make_unique<QObject>();
    int calls = 0;
    controller.modalWindow(caller.get(), [&](int) { ++calls; }, {a});
    // Destroyed before the run ends: OK then has to close the run as usual but skip the callback,
    // which may refer to things the caller owned.
    caller.reset();
    controller.clickedOK();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(controller.isRunning());
}

TEST_F(PrintOrderTest, BlockingRunReturnsTheCodeOnceTheWindowHasClosed)
{
    // runModalWindow() blocks, so the click is queued beforehand; the timer fires once the event
    // loop inside the run turns. The window is looked up there, because the run has not opened it
    // yet when the timer is set.
    QTimer::singleShot(0, &controller, [this] {
        window = qobject_cast<PrintOrderWindow *>(controller.window());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    });
    // Neither of the two codes the callback may send, so a callback that did not come is noticed.
    int heard = -1;
    EXPECT_EQ(controller.runModalWindow(nullptr, [&](int code) { heard = code; }, {c, a}),
              PrintOrderWinController::OKCode);
    EXPECT_EQ(heard, PrintOrderWinController::OKCode);
    EXPECT_EQ(controller.editedFilePathArray(), (QStringList{c, a}));
}

} // namespace
