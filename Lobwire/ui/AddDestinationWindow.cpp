/*
 * Shows the controller's window state in the widgets of AddDestination.ui and passes clicks, row
 * selections and tab choices back to the controller. The controller's changed signal runs
 * refresh(), which writes form, toolbar, tables and button from windowState(), while three row
 * signals patch single rows of the browser table in between. Signal blockers and m_refreshing keep
 * these writes from coming back as selections made by the user. The toolbar and the form binder
 * have to exist before the first refresh(), which uses both.
 */
#include "Lobwire/ui/AddDestinationWindow.h"

#include "Common/ui/WindowHost.h"
#include "Common/ui/WindowKeys.h"
#include "Lobwire/ui/DestinationIcons.h"
#include "ui_AddDestination.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QToolBar>

namespace {

using Tab = AddDestinationController::Tab;

// Creates the item on first use, since a cell of a newly added row holds none; the table owns it
// from setItem() on. Text that is already right is not written again, which spares a needless
// change notice and repaint.
void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
}

// A negative row clears the selection. Otherwise the row is selected unless it is current and
// something is selected. Both tests are needed because clearSelection() leaves the current row
// alone: with row 2 current but unselected, a request for row 2 must still select it.
void selectRow(QTableWidget *table, int row)
{
    if (row < 0)
        table->clearSelection();
    else if (table->currentRow() != row || table->selectedItems().isEmpty())
        table->selectRow(row);
}

} // namespace

AddDestinationWindow::AddDestinationWindow(AddDestinationController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_ui(std::make_unique<Ui::AddDestination>())
{
    m_ui->setupUi(this);
    // Keeps this a window of its own even when a parent is given; without the flag it would be
    // embedded in that parent.
    setWindowFlag(Qt::Window);
    buildToolbar();
    m_ui->_defaultBrowser->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_ui->_defaultBrowser->setColumnWidth(0, 190);
    m_ui->_defaultBrowser->setColumnWidth(1, 170);

    // The widgets are handed over by position, so their order here decides which part of the form
    // each one serves.
    m_form = new HttpDestinationFormBinder(
        controller.form(),
        {m_ui->_titleDestinationName, m_ui->_destinationName, m_ui->_titleServerAddress, m_ui->_serverAddress,
         m_ui->_isUseProxy, m_ui->_titleProxyHost, m_ui->_proxyHost, m_ui->_titleProxyPort, m_ui->_proxyPort,
         m_ui->_isUseAuthentication, m_ui->_titleUserName, m_ui->_userName, m_ui->_titlePassword, m_ui->_password},
        this);
    connect(m_ui->_addButton, &QPushButton::clicked, this, &AddDestinationWindow::addClicked);
    // Return adds; Escape and Ctrl+W close the window, as its close box does; Tab
    // leaves the tables for the next control.
    installWindowKeys(this, {m_ui->_addButton, nullptr, [this] { close(); }, nullptr});
    m_ui->_defaultBrowser->setTabKeyNavigation(false);
    m_ui->_printerTable->setTabKeyNavigation(false);
    // currentRow() can still name a row when nothing is selected, so an empty selection is
    // reported as -1 rather than as that row.
    connect(m_ui->_defaultBrowser, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_refreshing)
            m_controller.selectBrowserRow(
                m_ui->_defaultBrowser->selectedItems().isEmpty() ? -1 : m_ui->_defaultBrowser->currentRow());
    });
    connect(m_ui->_printerTable, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_refreshing)
            m_controller.selectPrinterRow(
                m_ui->_printerTable->selectedItems().isEmpty() ? -1 : m_ui->_printerTable->currentRow());
    });
    connect(&controller, &AddDestinationController::changed, this, &AddDestinationWindow::refresh);
    connect(&controller, &AddDestinationController::browserRowInserted, this, &AddDestinationWindow::insertBrowserRow);
    connect(&controller, &AddDestinationController::browserRowChanged, this, &AddDestinationWindow::showBrowserRow);
    connect(&controller, &AddDestinationController::browserRowRemoved, this, &AddDestinationWindow::removeBrowserRow);
    // Shows the state the controller already has, without waiting for its next changed signal.
    refresh();
}

AddDestinationWindow::~AddDestinationWindow() = default;

// Makes one checkable item per identifier, still without text or icon; refresh() fills those in
// from the state. The identifier is stored as the object name, which is what toolbarItem()
// searches by, and the exclusive group unchecks one item when the other is checked.
void AddDestinationWindow::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(AddDestinationController::kToolbarIdentifier);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_toolbar->setMovable(false);
    auto *group = new QActionGroup(m_toolbar);
    group->setExclusive(true);
    for (const QString &identifier :
         {AddDestinationController::kBrowserTabIdentifier, AddDestinationController::kHttpTabIdentifier}) {
        QAction *item = m_toolbar->addAction(QString());
        item->setObjectName(identifier);
        item->setCheckable(true);
        group->addAction(item);
        // The triggered signal does not come from setChecked(), so refresh() can check an item
        // without choosing the tab again. The lambda holds its own copy of the identifier, as the
        // loop's list is gone by the time it runs.
        connect(item, &QAction::triggered, this, [this, identifier] { m_controller._selectTab(identifier); });
    }
    m_ui->mainLayout->insertWidget(0, m_toolbar);
}

QAction *AddDestinationWindow::toolbarItem(const QString &identifier) const
{
    for (QAction *item : m_toolbar->actions()) {
        if (item->objectName() == identifier)
            return item;
    }
    return nullptr;
}

QLineEdit *AddDestinationWindow::fieldFor(AddDestinationController::Field field) const
{
    return m_form->fieldFor(field);
}

const HttpDestinationFormWidgets &AddDestinationWindow::formWidgets() const
{
    return m_form->widgets();
}
QTableWidget *AddDestinationWindow::browserTable() const
{
    return m_ui->_defaultBrowser;
}
QTableWidget *AddDestinationWindow::printerTable() const
{
    return m_ui->_printerTable;
}
QLabel *AddDestinationWindow::searchNote() const
{
    return m_ui->_searchNote;
}
QPushButton *AddDestinationWindow::addButton() const
{
    return m_ui->_addButton;
}
QStackedWidget *AddDestinationWindow::tabView() const
{
    return m_ui->_tabView;
}

// The controller hears of the closing before the window goes. Nothing here sets
// Qt::WA_DeleteOnClose, so accepting the event only hides the window, and a later refresh() can
// show it again.
void AddDestinationWindow::closeEvent(QCloseEvent *event)
{
    m_controller.windowWillClose();
    event->accept();
}

// When endEditing() answers false the add is dropped, and the controller is not asked to add
// anything.
void AddDestinationWindow::addClicked()
{
    // The field being edited ends its editing first, as its formatter decides.
    if (HttpDestinationFormBinder::endEditing(this))
        m_controller.addDestination();
}

void AddDestinationWindow::refresh()
{
    const AddDestinationController::WindowState &state = m_controller.windowState();
    m_refreshing = true;
    m_form->refresh(state);
    if (!state.title.isEmpty())
        setWindowTitle(state.title);
    // addTitle answers for this whole group of texts: while it is empty, the button and both table
    // headers keep what they show.
    if (!state.addTitle.isEmpty()) {
        m_ui->_addButton->setText(state.addTitle);
        m_ui->_defaultBrowser->setHorizontalHeaderLabels(
            {state.nameColumnTitle, state.nameCaption, state.protocolColumnTitle});
        m_ui->_printerTable->setHorizontalHeaderLabels({state.printerColumnTitle});
    }
    // The icon is looked up only along with a new label, so an ordinary refresh does not build
    // icons again. An identifier without a toolbar item is skipped.
    for (const AddDestinationController::ToolbarItem &toolbarItem : state.toolbarItems) {
        if (QAction *item = this->toolbarItem(toolbarItem.identifier); item && item->text() != toolbarItem.label) {
            item->setText(toolbarItem.label);
            item->setIcon(destinationTypeIcon(toolbarItem.iconFileType));
        }
    }

    // The toolbar shows which tab is up; the select-printer tab belongs to the HTTP item.
    const QString toolbarIdentifier = state.tab == Tab::DefaultBrowser ? AddDestinationController::kBrowserTabIdentifier
                                                                       : AddDestinationController::kHttpTabIdentifier;
    if (QAction *item = toolbarItem(toolbarIdentifier))
        item->setChecked(true);
    QWidget *page = state.tab == Tab::DefaultBrowser ? m_ui->AddDestinationByDefaultBrowser
                    : state.tab == Tab::Http         ? m_ui->AddDestinationByHttp
                                                     : m_ui->AddDestinationSelectPrinter;
    m_ui->_tabView->setCurrentWidget(page);

    refreshBrowser();
    refreshPrinters();

    m_ui->_addButton->setEnabled(state.addEnabled);
    m_refreshing = false;

    showOrHide(this, state.visible);
}

// Brings rows, selection and note in step with the state. With 3 rows shown and 5 in the state,
// the table grows to 5 and all 5 are written; at equal counts no cell is touched, because
// browserRowChanged has already delivered each new text.
void AddDestinationWindow::refreshBrowser()
{
    const AddDestinationController::WindowState &state = m_controller.windowState();
    QTableWidget *table = m_ui->_defaultBrowser;
    // showBrowserRow() sets a blocker of its own. Each blocker restores the state it found, so the
    // signals remain blocked here after that call returns.
    const QSignalBlocker blocker(table);
    // The rows follow the controller's row signals one by one; all of them are
    // written only when the table is new (or out of step).
    if (table->rowCount() != state.browserRows.size()) {
        table->setRowCount(static_cast<int>(state.browserRows.size()));
        for (int row = 0; row < state.browserRows.size(); ++row)
            showBrowserRow(row);
    }
    selectRow(table, state.selectedBrowserRow);
    m_ui->_searchNote->setText(state.searchNote);
    m_ui->_searchNote->setVisible(!state.searchNote.isEmpty());
}

// Only an append is done in place: with 3 rows shown, row 3 is inserted, while any other number
// goes to refreshBrowser(), which compares the counts. The row has to be inserted before
// showBrowserRow(), which ignores rows the table lacks.
void AddDestinationWindow::insertBrowserRow(int row)
{
    QTableWidget *table = m_ui->_defaultBrowser;
    if (row != table->rowCount()) {
        refreshBrowser();
        return;
    }
    const QSignalBlocker blocker(table);
    table->insertRow(row);
    showBrowserRow(row);
}

// The row must exist both in the state and in the table; otherwise the call does nothing, which
// lets a signal arrive while the two differ in length.
void AddDestinationWindow::showBrowserRow(int row)
{
    const QList<AddDestinationBrowserList::RowText> &rows = m_controller.windowState().browserRows;
    QTableWidget *table = m_ui->_defaultBrowser;
    if (row < 0 || row >= rows.size() || row >= table->rowCount())
        return;
    const QSignalBlocker blocker(table);
    const AddDestinationBrowserList::RowText &text = rows[row];
    setCell(table, row, 0, text.name);
    setCell(table, row, 1, text.type);
    setCell(table, row, 2, text.protocol);
}

// A row outside the table is ignored. With the signals blocked, a selection that shifts through
// the removal is not reported as the user's; the next refreshBrowser() sets it from the state.
void AddDestinationWindow::removeBrowserRow(int row)
{
    QTableWidget *table = m_ui->_defaultBrowser;
    const QSignalBlocker blocker(table);
    if (row >= 0 && row < table->rowCount())
        table->removeRow(row);
}

// There are no row signals for this table, so each refresh passes over all the names, and
// setCell() leaves the equal ones alone.
void AddDestinationWindow::refreshPrinters()
{
    const AddDestinationController::WindowState &state = m_controller.windowState();
    QTableWidget *table = m_ui->_printerTable;
    const QSignalBlocker blocker(table);
    if (table->rowCount() != state.printerNames.size())
        table->setRowCount(static_cast<int>(state.printerNames.size()));
    for (int row = 0; row < state.printerNames.size(); ++row)
        setCell(table, row, 0, state.printerNames[row]);
    selectRow(table, state.selectedPrinterRow);
}

// The factory holds a reference to the shared controller, so that object has to outlive the last
// call of the factory.
void installAddDestinationWindow()
{
    AddDestinationController &controller = AddDestinationController::sharedInstance();
    controller.setWindowFactory([&controller] { return std::make_unique<AddDestinationWindow>(controller); });
}
