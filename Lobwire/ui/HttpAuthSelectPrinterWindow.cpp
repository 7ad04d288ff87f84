/*
 * Shows the controller's printer list in a table and passes the user's choice back. Clicks, double
 * clicks and selection changes call the controller, while refresh() copies its window state into
 * the widgets and then shows or hides the window to match. Cancel does not close the window here:
 * hiding is left to refresh(), once the state says the list is no longer visible. A flag shared by
 * refresh() and selectionChanged() keeps the selection set by code from going back as a choice of
 * the user's.
 */
#include "Lobwire/ui/HttpAuthSelectPrinterWindow.h"

#include "Lobwire/HttpAuthWinController.h"
#include "ui_HttpAuthSelectPrinter.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

HttpAuthSelectPrinterWindow::HttpAuthSelectPrinterWindow(HttpAuthWinController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::HttpAuthSelectPrinter>())
{
    m_ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    // The connection is to the selection model the table has after setupUi(); giving the table
    // another model would lose it.
    connect(m_ui->mPrinterListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HttpAuthSelectPrinterWindow::selectionChanged);
    // A double click counts as OK. The lambda drops the signal's row and column, so the choice
    // rests on the row last reported through selectPrinterRow().
    connect(m_ui->mPrinterListView, &QTableWidget::cellDoubleClicked, &controller,
            [&controller] { controller.okButtonFromSub(); });
    connect(m_ui->_selectPrinterDialogOkButton, &QPushButton::clicked, &controller,
            &HttpAuthWinController::okButtonFromSub);
    connect(m_ui->_selectPrinterDialogCancelButton, &QPushButton::clicked, &controller,
            &HttpAuthWinController::cancelButtonFromSub);
}

HttpAuthSelectPrinterWindow::~HttpAuthSelectPrinterWindow() = default;

QTableWidget *HttpAuthSelectPrinterWindow::printerListView() const
{
    return m_ui->mPrinterListView;
}
QPushButton *HttpAuthSelectPrinterWindow::okButton() const
{
    return m_ui->_selectPrinterDialogOkButton;
}
QPushButton *HttpAuthSelectPrinterWindow::cancelButton() const
{
    return m_ui->_selectPrinterDialogCancelButton;
}

// Escape and the close box end here too. While the list is up they count as Cancel, so the
// controller is told instead of the window closing without its knowledge.
void HttpAuthSelectPrinterWindow::reject()
{
    if (m_controller.windowState().selectPrinterVisible)
        m_controller.cancelButtonFromSub();
    else
        QDialog::reject();
}

void HttpAuthSelectPrinterWindow::selectionChanged()
{
    if (m_refreshing)
        return;
    const QModelIndexList rows = m_ui->mPrinterListView->selectionModel()->selectedRows();
    // Row -1 stands for no selection, here and in refresh().
    m_controller.selectPrinterRow(rows.isEmpty() ? -1 : rows.front().row());
}

void HttpAuthSelectPrinterWindow::refresh()
{
    const HttpAuthWinController::WindowState &state = m_controller.windowState();
    // Raised before the table is touched, because removing rows or selecting one emits
    // selectionChanged while the table is only half updated.
    m_refreshing = true;
    setWindowTitle(state.selectPrinterTitle);
    m_ui->_selectPrinterDialogOkButton->setText(state.selectPrinterOkTitle);
    m_ui->_selectPrinterDialogCancelButton->setText(state.selectPrinterCancelTitle);
    m_ui->_selectPrinterDialogOkButton->setEnabled(state.selectPrinterOkEnabled);
    QTableWidget *table = m_ui->mPrinterListView;
    if (QTableWidgetItem *header = table->horizontalHeaderItem(0))
        header->setText(state.printerColumnTitle);
    if (state.selectPrinterVisible) {
        if (table->rowCount() != state.printerNames.size())
            table->setRowCount(int(state.printerNames.size()));
        for (int row = 0; row < state.printerNames.size(); ++row) {
            // Items are reused and made only for rows that have none; the table owns them. Going
            // from 3 printers to 2 drops the last row and rewrites the texts of rows 0 and 1.
            QTableWidgetItem *item = table->item(row, 0);
            if (!item)
                table->setItem(row, 0, item = new QTableWidgetItem);
            item->setText(state.printerNames.at(row));
        }
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        const int shown = selected.isEmpty() ? -1 : selected.front().row();
        // The selection is touched only when it differs: with row 0 shown and 2 in the state, row
        // 2 is selected; with -1 in the state, the selection is cleared.
        if (shown != state.selectedPrinterRow) {
            if (state.selectedPrinterRow >= 0)
                table->selectRow(state.selectedPrinterRow);
            else
                table->clearSelection();
        }
    }
    m_refreshing = false;

    if (state.selectPrinterVisible && !isVisible()) {
        // rect() is in the window's own coordinates, so its centre is half the window's size. Over
        // a parent centred at (500, 400), a 300 by 200 window has its centre at (149, 99) and
        // moves to (351, 301).
        if (QWidget *over = parentWidget(); over && over->isVisible())
            move(over->frameGeometry().center() - rect().center());
        show();
        raise();
        activateWindow();
    } else if (!state.selectPrinterVisible && isVisible()) {
        hide();
    }
}
