// The print-order window (PrintOrderWindow) on the offscreen platform: it shows the
// controller's rows and state, runs application-modal, and turns clicks, keys,
// header clicks and drags over its table into the controller's actions. The
// controller's own logic is tested without a window in test_PrintOrderWinController.cpp.

#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/printorder/ui/PrintOrderWindow.h"

#include "TestEnvironment.h"
#include "support/LayoutChecks.h"
#include "support/ScreenTesting.h"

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

// Inside the build tree. The macro is a string literal that the compiler joins with the rest of
// the path. The tests that save pictures create the folder first.
const QString kRenders = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/window/renders");

/// Three documents whose sizes differ: a.pdf 30 bytes, b.ps 10, c.txt 20.
class PrintOrderWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testenv::freshDirectory(QStringLiteral("print-order"));
        a = write(QStringLiteral("a.pdf"), 30);
        b = write(QStringLiteral("b.ps"), 10);
        c = write(QStringLiteral("c.txt"), 20);
        // Must be set before the first run, since the controller builds its view through this
        // factory. The window is handed over as a unique_ptr, so the fixture keeps a plain pointer
        // to it and does not delete it.
        controller.setWindowFactory([this] { return std::make_unique<PrintOrderWindow>(controller); });
    }

    // Opening for writing truncates, so calling this again with the same name replaces the file
    // with one of the new size.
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
        // The cast gives null when the controller made no window or one of another type. The
        // ASSERT leaves just this helper and not the calling test.
        controller.modalWindow(caller, [this](int code) { codes.append(code); }, {a, b, c});
        window = qobject_cast<PrintOrderWindow *>(controller.window());
        ASSERT_NE(window, nullptr);
    }

    QStringList order() const { return *controller.editedFilePathArray(); }
    // Needs a window, so open() or an assignment to window has to come first.
    QTableView *table() const { return window->orderTable(); }
    // Selects through the table's selection model, not the controller's, so a test that then asks
    // the controller also checks that the two are connected. Rows extends the index in column 0 to
    // the whole row.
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
    QList<int> codes;
};

TEST_F(PrintOrderWindowTest, TheTableShowsTheControllersRowsWithIconsUnderItsTitle)
{
    const QString missing = folder + QStringLiteral("/gone.pdf");
    // Opens its own run instead of using open(), because it needs a document that does not exist,
    // and so it has to fetch the window itself.
    controller.modalWindow(nullptr, nullptr, {a, missing});
    window = qobject_cast<PrintOrderWindow *>(controller.window());
    ASSERT_NE(window, nullptr);
    const QAbstractItemModel *model = table()->model();
    // Compares addresses: the table shows the controller's own model and not a copy, so edits made
    // by the controller reach the view through the model's signals.
    EXPECT_EQ(model, &controller.tableDelegate());
    EXPECT_EQ(model->index(0, PrintOrderTableDelegate::FileNameColumn).data().toString(), QStringLiteral("a.pdf"));
    EXPECT_EQ(model->index(1, PrintOrderTableDelegate::FileNameColumn).data().toString(), QStringLiteral("gone.pdf"));
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).isNull()) << "the document's icon";
    // Under UserRole the header gives the column's identifier, which differs from the title that
    // the display role shows.
    EXPECT_EQ(model->headerData(PrintOrderTableDelegate::FileSizeColumn, Qt::Horizontal, Qt::UserRole),
              QStringLiteral("fileSize"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Print Order"));
    EXPECT_GE(window->minimumWidth(), PrintOrderWinController::kMinimumWidth);
    EXPECT_GE(window->minimumHeight(), PrintOrderWinController::kMinimumHeight);
}

TEST_F(PrintOrderWindowTest, RunsApplicationModalAndRendersItsRows)
{
    // A size of six digits shows whole, as does every date and kind.
    b = write(QStringLiteral("b.ps"), 140429);
    // The row reads the file's size when the run opens, so b.ps had to be rewritten before this.
    open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(controller.isRunning());
    EXPECT_EQ(table()->selectionModel()->selectedRows().size(), 0) << "nothing selected at the start";
    selectRows({1});
    // Waits until the window is really on the screen. Before that the layout may not have run, and
    // both the picture and the column widths checked below would be those of an unfinished window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QDir().mkpath(kRenders));
    EXPECT_TRUE(window->grab().save(kRenders + QStringLiteral("/PrintOrderWindow.png")));
    // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence the
    // cast. The call is virtual, so the table's own version still answers. The name and folder
    // columns are left out of this check.
    for (const int column : {PrintOrderTableDelegate::UpdateTimeColumn, PrintOrderTableDelegate::FileTypeColumn,
                             PrintOrderTableDelegate::FileSizeColumn})
        EXPECT_GE(table()->horizontalHeader()->sectionSize(column),
                  static_cast<QAbstractItemView *>(table())->sizeHintForColumn(column))
            << "column " << column;

    // A real click, so this covers the connection from the button to the controller as well as the
    // closing of the window.
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(codes, QList<int>{PrintOrderWinController::OKCode});
}

TEST_F(PrintOrderWindowTest, EveryCellShowsWholeOnTheSmallAndTheLargeScreenRunAfterRun)
{
    // Brings a longer name than the other three and a text file whose kind is checked by its
    // wording below.
    const QString notes = write(QStringLiteral("meeting notes.txt"), 12);
    for (const QSize size : {testenv::kSmallScreen, testenv::kLargeScreen}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        // A new controller for each screen size, so that its factory can place the window on a
        // screen of that size. The factory takes size by value and the controller by reference.
        PrintOrderWinController onScreen;
        onScreen.setWindowFactory([&onScreen, size] {
            auto made = std::make_unique<PrintOrderWindow>(onScreen);
            testenv::openOn(made.get(), testenv::screenSized(size));
            return made;
        });
        // A run of one short row first; the next run's rows are measured anew.
        onScreen.modalWindow(nullptr, nullptr, {a});
        // The pointer is taken in the first run and used throughout the second, so this relies on
        // the controller showing the same window again.
        auto *shown = qobject_cast<PrintOrderWindow *>(onScreen.window());
        ASSERT_NE(shown, nullptr);
        onScreen.clickedOK();
        // The second run has more and wider rows than the first. Column widths left over from the
        // single row a.pdf would cut these short.
        onScreen.modalWindow(nullptr, nullptr, {a, b, c, notes});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        QTableView *cells = shown->orderTable();
        // Polls instead of checking once, since the columns may get their final widths after the
        // window is exposed. The kind column is the one waited for; the loop below then checks the
        // others too.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return cells->horizontalHeader()->sectionSize(PrintOrderTableDelegate::FileTypeColumn)
                   >= static_cast<QAbstractItemView *>(cells)->sizeHintForColumn(
                       PrintOrderTableDelegate::FileTypeColumn);
        }));
        // Row 3 is the notes file. Asserting its wording makes sure that a long kind really is in
        // the table, as a shorter one could fit a column that is too narrow.
        const QModelIndex plainText = cells->model()->index(3, PrintOrderTableDelegate::FileTypeColumn);
        ASSERT_EQ(plainText.data().toString(), QStringLiteral("plain text document"));
        for (int row = 0; row < cells->model()->rowCount(); ++row) {
            // Stops before the folder path, whose column may be narrower than its text.
            for (int column = 0; column < PrintOrderTableDelegate::FolderPathColumn; ++column) {
                const QModelIndex index = cells->model()->index(row, column);
                // The delegate measures with the font and style in the option, so it is filled
                // from the table. A blank option could give a different width from the one the
                // cell needs when drawn.
                QStyleOptionViewItem option;
                option.initFrom(cells);
                // Compares the width the cell has on the screen with the width its delegate asks
                // for.
                EXPECT_GE(cells->visualRect(index).width(), cells->itemDelegate()->sizeHint(option, index).width())
                    << index.data().toString().toStdString() << " is cut short";
                // Whatever is cut still names itself whole.
                EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), index.data().toString());
            }
        }
        // The header's length is the sum of its column widths. The columns have to be wide enough
        // for their text and yet fit the viewport together, also on the small screen.
        EXPECT_LE(cells->horizontalHeader()->length(), cells->viewport()->width()) << "no sideways scrolling";
        layoutcheck::expectReachableOnItsScreen(shown);
        ASSERT_TRUE(QDir().mkpath(kRenders));
        EXPECT_TRUE(shown->grab().save(kRenders + QStringLiteral("/PrintOrderWindow-") + name + ".png"));
        // Ends the run before the controller goes out of scope at the end of this pass.
        onScreen.clickedCancel();
    }
}

TEST_F(PrintOrderWindowTest, EscapeAndTheCloseBoxCancel)
{
    // The lambdas capture this and not the window, because the window pointer is set by open(),
    // after this array has been built.
    const std::function<void()> ways[] = {
        [this] { QTest::keyClick(window, Qt::Key_Escape); },
        [this] { window->close(); },
    };
    for (const auto &cancel : ways) {
        // Cleared for each way, so the comparison below proves one report per closing and not a
        // total.
        codes.clear();
        open();
        cancel();
        EXPECT_EQ(codes, QList<int>{PrintOrderWinController::CancelCode});
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(controller.isRunning());
    }
}

TEST_F(PrintOrderWindowTest, ButtonsShowTheControllersStateAsTheTableSelectionChanges)
{
    open();
    const QList<int> selections[] = {{}, {0}, {1}, {2}, {0, 1}, {0, 1, 2}};
    for (const QList<int> &selection : selections) {
        // After each change the controller must list the same rows in ascending order, including
        // none at all.
        selectRows(selection); // the table's own selection: the controller follows it
        SCOPED_TRACE(::testing::Message() << "selection of " << selection.size() << " from " << selection.value(0, -1));
        EXPECT_EQ(controller.selectedRows(), selection);
        const PrintOrderWinController::WindowState &state = controller.windowState();
        // The buttons are compared with the controller's state, not with fixed values, so this
        // covers the link between them. Which state belongs to which selection is settled in the
        // controller's test.
        const std::pair<QPushButton *, bool> buttons[] = {
            {window->upButton(), state.upEnabled},         {window->downButton(), state.downEnabled},
            {window->deleteButton(), state.deleteEnabled}, {window->addButton(), state.addEnabled},
            {window->okButton(), state.okEnabled},
        };
        for (const auto &[button, enabled] : buttons)
            EXPECT_EQ(button->isEnabled(), enabled) << button->objectName().toStdString();
    }
}

TEST_F(PrintOrderWindowTest, UpAndDownSwapNeighboursAndFollowTheRow)
{
    // expected lists positions in the starting order: {1, 0, 2} means b, a, c, which is row 1
    // moved up. selectedAfter is the row the moved document ends on.
    struct Case
    {
        int row;
        bool up;
        QList<int> expected; // indexes into a, b, c
        int selectedAfter;
    };
    const Case cases[] = {
        {1, true, {1, 0, 2}, 0},  {1, false, {0, 2, 1}, 2},
        {2, true, {0, 2, 1}, 1},  {0, true, {0, 1, 2}, 0}, // the first row cannot go up
        {2, false, {0, 1, 2}, 2},                          // nor the last one down
    };
    for (const Case &test : cases) {
        open();
        selectRows({test.row});
        QPushButton *button = test.up ? window->upButton() : window->downButton();
        // A disabled button ignores clicks, so for the first and last row the action is called
        // directly. That way the controller's own check at the ends is tested too.
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            test.up ? controller.clickedUp() : controller.clickedDown(); // the action itself does nothing either
        // Turns the positions of the case into paths, so that the result can be compared with the
        // controller's list. {0, 2, 1} becomes a, c, b.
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

TEST_F(PrintOrderWindowTest, RowsDraggedOverTheTableLandBetweenTheRowsUnderThePointer)
{
    // The offscreen platform carries no real drag, so the table gets the drag's
    // events themselves, with the clipboard its own rows make.
    open();
    QTableView *view = table();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget *viewport = view->viewport();
    // Sends enter, move and drop in the order Qt delivers them, and to the viewport, where an item
    // view receives its drag events. A refused move ends it without a drop, as in a real drag.
    // Returns whether the drop was taken. When data is given it is carried instead of the rows.
    const auto dragOver = [&](const QList<int> &rows, const QPoint &at, const QMimeData *data = nullptr) {
        QModelIndexList indexes;
        for (const int row : rows)
            indexes.append(view->model()->index(row, 0));
        // Owned here so that it outlives the three events, which hold a plain pointer to it. It
        // stays null when the test brings its own data.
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
    // The point below lies one row height under the last row, where the table has no item, so the
    // drop counts as one at the end.
    const QRect last = view->visualRect(view->model()->index(2, 0));
    // Taking a out leaves b, c, and adding it at the end gives b, c, a with the moved row selected
    // at 2.
    EXPECT_TRUE(dragOver({0}, QPoint(last.center().x(), last.bottom() + last.height())));
    EXPECT_EQ(order(), (QStringList{b, c, a})) << "below the last row";
    EXPECT_EQ(controller.selectedRows(), QList<int>{2});

    // Measured again after the first drop. One pixel below the row's top edge counts as above the
    // row, while its centre would mean onto it.
    const QRect first = view->visualRect(view->model()->index(0, 0));
    // Rows 1 and 2 are now c and a. Moved together to the top they keep their order in front of b.
    EXPECT_TRUE(dragOver({1, 2}, QPoint(first.center().x(), first.top() + 1)));
    EXPECT_EQ(order(), (QStringList{c, a, b})) << "above the first row, as a block";
    EXPECT_EQ(controller.selectedRows(), (QList<int>{0, 1}));

    QMimeData text;
    text.setText(QStringLiteral("/etc/passwd"));
    // The row list is ignored here because data is given.
    EXPECT_FALSE(dragOver({}, first.center(), &text)) << "text from elsewhere is no row drag";
    EXPECT_EQ(order(), (QStringList{c, a, b}));
}

TEST_F(PrintOrderWindowTest, DeleteAndAddEditTheRows)
{
    open();
    // The panel reads this variable through a reference at the time of the click, so changing it
    // sets the next answer. No real file dialog opens.
    std::optional<QStringList> chosen;
    controller.setOpenPanel([&] { return chosen; }); // the file dialog's answer

    // Selected in the table and deleted with the button, so the path from the view's selection to
    // the controller's rows is covered in full.
    selectRows({0, 2});
    QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(order(), QStringList{b});
    EXPECT_TRUE(controller.selectedRows().isEmpty());

    chosen = QStringList{a, b};
    // The selected row is b. The new documents still go to the end, and the selection is empty
    // afterwards.
    selectRows({0});
    QTest::mouseClick(window->addButton(), Qt::LeftButton);
    EXPECT_EQ(order(), (QStringList{b, a, b})) << "appended; the same document may come twice";
    EXPECT_TRUE(controller.selectedRows().isEmpty());

    chosen.reset(); // the chooser was cancelled
    QTest::mouseClick(window->addButton(), Qt::LeftButton);
    EXPECT_EQ(order().size(), 3);

    // Row 1 is a. Backspace has to leave it both in the list and selected, because the Delete key
    // that follows acts on the same selection.
    selectRows({1});
    QTest::keyClick(table(), Qt::Key_Backspace);
    EXPECT_EQ(order().size(), 3) << "only forward delete removes rows";
    QTest::keyClick(table(), Qt::Key_Delete);
    EXPECT_EQ(order(), (QStringList{b, b}));

    // Removes the last two rows. With an empty list OK is disabled, so the run is ended with
    // Cancel, which stays usable.
    selectRows({0, 1});
    QTest::keyClick(table(), Qt::Key_Delete);
    EXPECT_EQ(order(), QStringList{});
    EXPECT_FALSE(window->okButton()->isEnabled()) << "nothing to print";
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(codes, QList<int>{PrintOrderWinController::CancelCode});
}

TEST_F(PrintOrderWindowTest, ClickingAColumnHeaderSortsAndTheSortedOrderIsPrinted)
{
    open();
    selectRows({0}); // a.pdf: the selection follows it
    // The header takes its clicks on its own viewport, and sectionViewportPosition is measured
    // there. Half the section's width is added to hit the middle, since a press near a section's
    // edge would start resizing the column.
    QHeaderView *header = table()->horizontalHeader();
    const int x = header->sectionViewportPosition(PrintOrderTableDelegate::FileSizeColumn)
                  + header->sectionSize(PrintOrderTableDelegate::FileSizeColumn) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    EXPECT_EQ(order(), (QStringList{b, c, a})) << "10, 20, 30 bytes";
    // a.pdf was selected in row 0 and is the largest file, so the selection has to be in row 2
    // now.
    EXPECT_EQ(controller.selectedRows(), QList<int>{2});

    // The same column again, which turns the order round to 30, 20, 10 bytes.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    EXPECT_EQ(order(), (QStringList{a, c, b})) << "a second click sorts the other way";

    // OK must report once and leave the sorted list to be read after the window has closed.
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_EQ(codes, QList<int>{PrintOrderWinController::OKCode});
    EXPECT_EQ(controller.editedFilePathArray(), (QStringList{a, c, b}));
}

TEST_F(PrintOrderWindowTest, BlockingRunReturnsTheCodeOnceTheWindowHasClosed)
{
    // Queued first, because the call below blocks until a button is clicked. The window is looked
    // up when the timer fires, inside the modal run, since none has been made yet at this point.
    QTimer::singleShot(0, &controller, [this] {
        window = qobject_cast<PrintOrderWindow *>(controller.window());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    });
    // Neither OK nor Cancel, so a callback that was not made would be noticed.
    int heard = -1;
    // The same code has to arrive twice: through the callback during the run and as the return
    // value after it.
    EXPECT_EQ(controller.runModalWindow(nullptr, [&](int code) { heard = code; }, {c, a}),
              PrintOrderWinController::OKCode);
    EXPECT_EQ(heard, PrintOrderWinController::OKCode);
    EXPECT_EQ(controller.editedFilePathArray(), (QStringList{c, a}));
}

} // namespace
