/*
 * Shows the print-order controller's state in a dialog and passes the user's actions back to it,
 * keeping no order or selection of its own. The constructor binds the table to the controller's
 * rows and selection and connects the buttons and header clicks. When the controller emits
 * changed(), refresh() copies its window state into the widgets and shows or hides the dialog.
 * Changes to the rows reach the table through the model's signals, some of which also make
 * fitColumns() measure again. The controller must outlive the dialog, whose destructor takes back
 * the callbacks it lent.
 */
#include "Lobpress/printorder/ui/PrintOrderWindow.h"

#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Common/ui/SharedFileIcons.h"
#include "Common/ui/WindowHost.h"
#include "ui_PrintOrder.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

/// The name column fits its names between these widths (the user may change it);
/// the date, kind and size columns fit their contents, and the folder column takes
/// what is left.
constexpr int kNameColumnWidth = 140;
constexpr int kNameColumnMostWidth = 280;

/// Cut texts keep what says most: a folder its both ends (its name and where it
/// lies), every other cell its beginning ("plain text docu..."). A cell cut short
/// names its whole text as its tooltip (the table's model gives it).
class OrderCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Runs for each cell as it is drawn or measured, so the elide mode can differ by column, where
    // the view itself has one mode for the whole table.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = index.column() == PrintOrderTableDelegate::FolderPathColumn ? Qt::ElideMiddle
                                                                                            : Qt::ElideRight;
    }
};

} // namespace

PrintOrderWindow::PrintOrderWindow(PrintOrderWinController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::PrintOrder>())
{
    m_ui->setupUi(this);
    setMinimumSize(PrintOrderWinController::kMinimumWidth, PrintOrderWinController::kMinimumHeight);

    PrintOrderTableDelegate &rows = controller.tableDelegate();
    rows.setIconProvider([](const QString &path) { return QVariant(sharedFileIconProvider().icon(QFileInfo(path))); });
    QTableView *table = m_ui->_orderTable;
    table->setModel(&rows);
    // setModel() has just made a selection model of its own. It is swapped for the controller's,
    // which the view accepts only because both work on the same model, and deleted here because
    // the view does not delete a selection model it is taken off.
    QItemSelectionModel *own = table->selectionModel();
    table->setSelectionModel(&controller.selectionModel());
    delete own;
    table->installEventFilter(this);
    // The view does not take ownership of a delegate; the table as its parent frees it.
    table->setItemDelegate(new OrderCellDelegate(table));

    QHeaderView *header = table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 means that no column is marked as sorted. This comes before the connect below, as
    // the change would otherwise reach sortByColumn() with column -1.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->resizeSection(PrintOrderTableDelegate::FileNameColumn, kNameColumnWidth);
    for (const int column : {PrintOrderTableDelegate::UpdateTimeColumn, PrintOrderTableDelegate::FileTypeColumn,
                             PrintOrderTableDelegate::FileSizeColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    connect(header, &QHeaderView::sortIndicatorChanged, &controller, &PrintOrderWinController::sortByColumn);
    // Rows replaced or added (each run brings its own documents) are measured anew:
    // a column sized for the rows of an earlier run would cut the new ones short.
    connect(&rows, &QAbstractItemModel::modelReset, this, &PrintOrderWindow::fitColumns, Qt::QueuedConnection);
    // Queued like its neighbours, so that the table and its header have dealt with the signal
    // themselves before the columns are measured.
    connect(&rows, &QAbstractItemModel::layoutChanged, this, &PrintOrderWindow::fitColumns, Qt::QueuedConnection);
    connect(&rows, &QAbstractItemModel::rowsInserted, this, &PrintOrderWindow::fitColumns, Qt::QueuedConnection);

    connect(m_ui->_okButton, &QPushButton::clicked, &controller, &PrintOrderWinController::clickedOK);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &PrintOrderWinController::clickedCancel);
    connect(m_ui->_addButton, &QPushButton::clicked, &controller, &PrintOrderWinController::clickedAdd);
    connect(m_ui->_deleteButton, &QPushButton::clicked, &controller, &PrintOrderWinController::clickedDelete);
    connect(m_ui->_upButton, &QPushButton::clicked, &controller, &PrintOrderWinController::clickedUp);
    connect(m_ui->_downButton, &QPushButton::clicked, &controller, &PrintOrderWinController::clickedDown);
    connect(&controller, &PrintOrderWinController::changed, this, &PrintOrderWindow::refresh);
    connect(&controller, &PrintOrderWinController::scrollToRow, this,
            [this, table](int row) { table->scrollTo(m_controller.tableDelegate().index(row, 0)); });

    controller.setOpenPanel([this]() -> std::optional<QStringList> {
        const QStringList paths = QFileDialog::getOpenFileNames(this, m_controller.windowState().addTitle);
        // The dialog returns an empty list when it is cancelled, which the controller expects as
        // nullopt.
        if (paths.isEmpty())
            return std::nullopt;
        return paths;
    });
    // Takes over what the controller set before this window was connected to changed().
    refresh();
}

PrintOrderWindow::~PrintOrderWindow()
{
    // The chooser captures this window and the controller lives on, so a later Add would call into
    // a destroyed dialog if it stayed.
    m_controller.setOpenPanel(nullptr);
    m_controller.tableDelegate().setIconProvider(nullptr);
}

QTableView *PrintOrderWindow::orderTable() const
{
    return m_ui->_orderTable;
}
QPushButton *PrintOrderWindow::okButton() const
{
    return m_ui->_okButton;
}
QPushButton *PrintOrderWindow::cancelButton() const
{
    return m_ui->_cancelButton;
}
QPushButton *PrintOrderWindow::addButton() const
{
    return m_ui->_addButton;
}
QPushButton *PrintOrderWindow::deleteButton() const
{
    return m_ui->_deleteButton;
}
QPushButton *PrintOrderWindow::upButton() const
{
    return m_ui->_upButton;
}
QPushButton *PrintOrderWindow::downButton() const
{
    return m_ui->_downButton;
}

// While a run is shown the dialog does not close itself: the cancel goes to the controller so that
// the caller gets its code, and refresh() hides the window once the state says so.
void PrintOrderWindow::reject()
{
    if (m_controller.windowState().visible)
        m_controller.clickedCancel();
    else
        QDialog::reject();
}

// Sees the table's key presses before the table does. A key the controller used stops here; the
// others, such as the arrow keys, go on to the table.
bool PrintOrderWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->_orderTable && event->type() == QEvent::KeyPress
        && m_controller.keyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void PrintOrderWindow::refresh()
{
    const PrintOrderWinController::WindowState &state = m_controller.windowState();
    const auto setButton = [](QPushButton *button, const QString &title, bool enabled) {
        // An empty title, as before the controller has set its texts, keeps the text from the .ui
        // file.
        if (!title.isEmpty())
            button->setText(title);
        button->setEnabled(enabled);
    };
    if (!state.title.isEmpty())
        setWindowTitle(state.title);
    setButton(m_ui->_okButton, state.okTitle, state.okEnabled);
    setButton(m_ui->_cancelButton, state.cancelTitle, state.cancelEnabled);
    setButton(m_ui->_addButton, state.addTitle, state.addEnabled);
    setButton(m_ui->_deleteButton, state.deleteTitle, state.deleteEnabled);
    setButton(m_ui->_upButton, state.upTitle, state.upEnabled);
    setButton(m_ui->_downButton, state.downTitle, state.downEnabled);

    // Qt applies a new modality only when a window is next shown, so it belongs to the preparation
    // for showing, together with the column widths and the position.
    showOrHide(this, state.visible, [this, modal = state.modal] {
        setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        fitColumns();
        centerWindow(this);
    });
    m_ui->_orderTable->viewport()->update();
}

// Discards a name width the user has dragged, as each run of it starts from the contents again.
void PrintOrderWindow::fitColumns()
{
    QHeaderView *header = m_ui->_orderTable->horizontalHeader();
    // Every column to its contents (the folder column still takes what is left),
    // then the names within their bounds.
    header->resizeSections(QHeaderView::ResizeToContents);
    // Names needing 90 pixels get 140, 200 stay 200, and 400 are cut to 280.
    const int names = std::clamp(header->sectionSize(PrintOrderTableDelegate::FileNameColumn), kNameColumnWidth,
                                 kNameColumnMostWidth);
    header->resizeSection(PrintOrderTableDelegate::FileNameColumn, names);
}
