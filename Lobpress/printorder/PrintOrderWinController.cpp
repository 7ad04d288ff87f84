/*
 * Runs the print-order window: it holds the rows in a table model, the selection beside it and the
 * window's look in m_state, and emits changed() when that look is to be read again. modalWindow()
 * opens a run with the caller's paths and callback, the button handlers edit the model and move
 * the selection, and OK or Cancel ends the run through _endRun(). runModalWindow() is the same run
 * with a nested event loop that blocks its caller. The edited order is fetched separately through
 * editedFilePathArray().
 */
#include "Lobpress/printorder/PrintOrderWinController.h"

#include "Common/BuildVariant.h"
#include "Common/BundleSupport.h"

#include <QEventLoop>
#include <algorithm>

namespace {

const QString kColumnTitlePrefix = QStringLiteral("Order column title ");

// The launcher's build lists paths last first: its callers hand them over in
// reverse, and Add's files are shown the same way.
QStringList inTableOrder(QStringList paths)
{
    // Only incoming paths are turned round; editedFilePathArray() returns the rows in the order
    // the table shows them.
    if (variantPolicy().printOrderReversed)
        std::reverse(paths.begin(), paths.end());
    return paths;
}

} // namespace

PrintOrderWinController &PrintOrderWinController::sharedInstance()
{
    static PrintOrderWinController *instance = new PrintOrderWinController; // kept until exit
    return *instance;
}

PrintOrderWinController::PrintOrderWinController(QObject *parent) : QObject(parent)
{
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this,
            &PrintOrderWinController::tableViewSelectionDidChange);
    // The drop resets the model, which empties the selection, so the moved block is selected again
    // at its new place.
    connect(&m_delegate, &PrintOrderTableDelegate::rowsDropped, this, [this](int first, int count) {
        selectRows(first, count);
        _updateEnabledStates();
    });
}

PrintOrderWinController::~PrintOrderWinController() = default;

void PrintOrderWinController::loadWindow()
{
    if (m_window.load())
        windowDidLoad();
}

void PrintOrderWinController::windowDidLoad()
{
    QStringList titles;
    // Walking the identifiers keeps the titles in column order, as setColumnTitles() expects; the
    // key for the first is "Order column title fileName".
    for (const QString &identifier : PrintOrderTableDelegate::columnIdentifiers())
        titles.append(BSLocalizedString(kColumnTitlePrefix + identifier));
    m_delegate.setColumnTitles(titles);
    m_state.addTitle = BSLocalizedString("Order Add");
    m_state.deleteTitle = BSLocalizedString("Order Delete");
    m_state.cancelTitle = BSLocalizedString("Cancel");
    m_state.okTitle = BSLocalizedString("OK");
    m_state.upTitle = BSLocalizedString("Order Upward");
    m_state.downTitle = BSLocalizedString("Order Downward");
    m_state.title = BSLocalizedString("Order widow title");
    emit changed();
}

void PrintOrderWinController::modalWindow(QObject *parent, DidEnd didEnd, const QStringList &filePathArray)
{
    loadWindow();
    m_isModalWindow = true;
    m_parentWinController = parent;
    // Kept apart from the pointer, because a null parent alone cannot tell a run started without
    // one from a run whose parent has since gone.
    m_hadParent = parent != nullptr;
    m_parentDidEndSelector = std::move(didEnd);

    m_delegate.setItems(PrintOrderTableDelegate::filePathArrayToItemsArray(inTableOrder(filePathArray)));
    m_hasRun = true;
    m_selection.clear();

    m_state.visible = true;
    m_state.modal = true;
    _updateEnabledStates();
}

int PrintOrderWinController::runModalWindow(QObject *parent, DidEnd didEnd, const QStringList &filePathArray)
{
    // Stays the answer if the callback is skipped because the parent has gone.
    int result = CancelCode;
    QEventLoop loop;
    // changed() fires many times during a run, so the flag decides: only a signal sent after
    // _endRun() has cleared it stops the loop.
    const auto watch = connect(this, &PrintOrderWinController::changed, &loop, [this, &loop] {
        if (!m_isModalWindow)
            loop.quit();
    });
    modalWindow(
        parent,
        [&result, didEnd = std::move(didEnd)](int code) {
            // Capturing result by reference is valid because this function does not return before
            // the run is over.
            result = code;
            if (didEnd)
                didEnd(code);
        },
        filePathArray);
    // If a listener already ended the run while it was opening, no further signal would come to
    // stop the loop, so it must not be started.
    if (m_isModalWindow)
        loop.exec();
    disconnect(watch);
    return result;
}

std::optional<QStringList> PrintOrderWinController::editedFilePathArray() const
{
    // Empty only before the first run. A cancelled run does not put the old rows back, so callers
    // must go by the result code.
    if (!m_hasRun)
        return std::nullopt;
    return m_delegate.filePaths();
}

// Counts only rows selected across all columns. The selection model promises no order, so the rows
// are sorted; callers take the front as the lowest and the back as the highest.
QList<int> PrintOrderWinController::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_selection.selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PrintOrderWinController::_updateEnabledStates()
{
    const QList<int> rows = selectedRows();
    const qsizetype selected = rows.size();
    const int row = rows.isEmpty() ? -1 : rows.front();
    const int count = m_delegate.rowCount();
    m_state.upEnabled = selected == 1 && row > 0;
    // Of three rows, row 0 can only go down, row 2 only up and row 1 both ways; with no or several
    // rows selected, neither button is enabled.
    m_state.downEnabled = selected == 1 && row >= 0 && row < count - 1;
    m_state.addEnabled = true;
    // The launcher's OK stays as the window opens it, so an emptied list can be
    // confirmed (its caller then closes).
    m_state.okEnabled = variantPolicy().printOrderConfirmsEmptyList || count > 0;
    m_state.deleteEnabled = selected > 0;
    // The selection names rows the table has, so every button acts on real rows.
    Q_ASSERT(rows.isEmpty() || (rows.front() >= 0 && rows.back() < count));
    Q_ASSERT(!m_state.upEnabled || (row > 0 && row < count));
    Q_ASSERT(!m_state.downEnabled || row + 1 < count);
    emit changed();
}

// Selects whole rows, since selectedRows() overlooks partly selected ones. A count of zero or less
// just clears, as the block's last row would otherwise lie before its first.
void PrintOrderWinController::selectRows(int first, int count)
{
    if (count <= 0) {
        m_selection.clear();
        return;
    }
    const QItemSelection block(m_delegate.index(first, 0),
                               m_delegate.index(first + count - 1, PrintOrderTableDelegate::ColumnCount - 1));
    m_selection.select(block, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current index is moved on its own with NoUpdate, which leaves the block selected and
    // puts the keyboard focus on its first row.
    m_selection.setCurrentIndex(m_delegate.index(first, 0), QItemSelectionModel::NoUpdate);
}

void PrintOrderWinController::clickedUp()
{
    const QList<int> rows = selectedRows();
    const int row = rows.size() == 1 ? rows.front() : -1;
    if (row > 0 && row < m_delegate.rowCount()) {
        m_delegate.swapRows(row, row - 1);
        // The selection goes along with the document, so pressing the button repeatedly carries
        // the same one upward.
        selectRows(row - 1, 1);
        emit scrollToRow(row - 1);
    }
    _updateEnabledStates();
}

void PrintOrderWinController::clickedDown()
{
    const QList<int> rows = selectedRows();
    const int row = rows.size() == 1 ? rows.front() : -1;
    if (row >= 0 && row < m_delegate.rowCount() - 1) {
        m_delegate.swapRows(row, row + 1);
        selectRows(row + 1, 1);
        emit scrollToRow(row + 1);
    }
    _updateEnabledStates();
}

void PrintOrderWinController::clickedAdd()
{
    const std::optional<QStringList> chosen = m_openPanel ? m_openPanel() : std::nullopt;
    // Without a panel or a choice, both the list and the selection stay as they are.
    if (!chosen)
        return;
    // The same document may be printed twice, so a path already in the list is kept.
    m_delegate.appendItems(PrintOrderTableDelegate::filePathArrayToItemsArray(inTableOrder(*chosen)));
    m_selection.clear();
    _updateEnabledStates();
}

void PrintOrderWinController::clickedDelete()
{
    // The rows are gathered into a list of their own first, so the selection may change during the
    // removal without affecting which rows go.
    m_delegate.removeRowList(selectedRows());
    m_selection.clear();
    _updateEnabledStates();
}

bool PrintOrderWinController::keyDown(int key)
{
    // Other keys are reported as not handled; Delete counts as handled even when nothing is
    // selected.
    if (key != Qt::Key_Delete)
        return false;
    clickedDelete();
    return true;
}

void PrintOrderWinController::tableViewSelectionDidChange()
{
    _updateEnabledStates();
}

void PrintOrderWinController::sortByColumn(int column, Qt::SortOrder order)
{
    m_delegate.sort(column, order);
    // Sorting carries the selection to new rows without a change of selection being sure to be
    // signalled, yet a selected first row may now be the last, which changes Up and Down.
    _updateEnabledStates();
}

void PrintOrderWinController::clickedOK()
{
    _endRun(OKCode);
}

void PrintOrderWinController::clickedCancel()
{
    _endRun(CancelCode);
}

void PrintOrderWinController::_endRun(int code)
{
    // OK and Cancel belong to an open run; its caller hears of it once.
    Q_ASSERT(m_isModalWindow && m_state.visible);
    Q_ASSERT(code == OKCode || code == CancelCode);
    // Closed first, then the caller hears of it, then the modal run stops: the
    // caller's callback still runs inside the run, as callers of the blocking form expect.
    m_state.visible = false;
    // m_isModalWindow is still true here, so this signal shows the window closed without stopping
    // the loop in runModalWindow().
    emit changed();
    _invokeParentDidEndSelector(code);
    // Must be cleared before the last changed(), which is the one that lets runModalWindow()
    // return.
    m_isModalWindow = false;
    m_state.modal = false;
    emit changed();
}

void PrintOrderWinController::_invokeParentDidEndSelector(int code)
{
    // A caller that has gone away is not called back.
    if (!m_parentDidEndSelector || (m_hadParent && !m_parentWinController))
        return;
    // Calling a copy keeps the function alive even if m_parentDidEndSelector is replaced during
    // the call.
    const DidEnd didEnd = m_parentDidEndSelector;
    didEnd(code);
}
