/*
 * Presents the chooser controller's state in a dialog and turns clicks, selections and typed keys
 * into calls on the controller. Its changed signal runs refresh(), which writes the texts,
 * protocol popup, mode page, tables and buttons, then shows or hides the sheet. Selections go both
 * ways: selectionChangedIn() reports the user's and applySelection() puts back the controller's,
 * with m_applying keeping the second from setting off the first. Keys pass through eventFilter()
 * or keyPressEvent() to forwardKey(), which decides whether the controller or Qt gets them.
 */
#include "Lobwire/ui/ChooserWindow.h"

#include "Common/ui/ControlHelpers.h"
#include "Common/ui/PartialStringSelection.h"
#include "Common/ui/WindowHost.h"
#include "Lobwire/ui/ChooserListModel.h"
#include "ui_Chooser.h"

#include <QHeaderView>
#include <QKeyEvent>

using Table = ChooserSheetConroller::Table;

namespace {

/// Room above and below a row's text, in pixels.
constexpr int kRowPadding = 6;

} // namespace

// Stores a factory only; the window is built when the controller calls it. The lambda refers to
// the shared controller, which has to live at least as long as the factory.
void installChooserSheet()
{
    ChooserSheetConroller &controller = ChooserSheetConroller::sharedInstance();
    controller.setWindowFactory([&controller] { return std::make_unique<ChooserWindow>(controller); });
}

ChooserWindow::ChooserWindow(ChooserSheetConroller &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::Chooser>())
{
    m_ui->setupUi(this);
    m_zones = new ChooserListModel(controller, Table::ZoneList, this);
    m_nodes = new ChooserListModel(controller, Table::ObjectList, this);
    m_destinations = new ChooserListModel(controller, Table::DstList, this);
    // setModel() gives a view a new selection model, so the models are set before the loop below
    // connects to selectionModel(). Connected earlier, selectionChanged would come from an object
    // the view no longer uses.
    m_ui->_zoneListView->setModel(m_zones);
    m_ui->_objectListView->setModel(m_nodes);
    m_ui->_dstListView->setModel(m_destinations);
    // Drops go between rows only: the indicator shows where the row lands.
    m_ui->_dstListView->setDropIndicatorShown(true);
    m_ui->_dstListView->setDragDropOverwriteMode(false);

    for (const Table table : {Table::ZoneList, Table::ObjectList, Table::DstList}) {
        QTableView *view = tableView(table);
        // Rows as tall as a line of text, as the lists of the other windows.
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + kRowPadding);
        // The filter sees the table's key presses before the table does, so typed text can be
        // taken away from its built-in search.
        view->installEventFilter(this);
        // A click on a row that is already selected changes no selection, so clicks are reported
        // separately from selection changes.
        connect(view, &QTableView::clicked, this, [this, table] { m_controller._clickedListView(table); });
        // The models reset as the controller reloads, which replaces no selection model.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, table] { selectionChangedIn(table); });
    }
    connect(m_ui->_objectListView, &QTableView::doubleClicked, &controller,
            &ChooserSheetConroller::_addToDstListWithDoubleAction);

    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // refreshProtocolSelector() needs no guard flag. What goes to the controller is the tag stored
    // with the item, not its position.
    connect(m_ui->_protocolSelector, &QComboBox::activated, this,
            [this](int index) { m_controller.selectProtocol(m_ui->_protocolSelector->itemData(index).toInt()); });
    connect(m_ui->_okButton, &QPushButton::clicked, &controller, &ChooserSheetConroller::sheetOK);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &ChooserSheetConroller::sheetCancel);
    connect(m_ui->_deleteButton, &QPushButton::clicked, &controller, &ChooserSheetConroller::delFromDstList);
    connect(m_ui->_addButton, &QPushButton::clicked, &controller, &ChooserSheetConroller::addToDstList);
    connect(m_ui->_addHttpSettingButton, &QPushButton::clicked, &controller, &ChooserSheetConroller::addHttpNode);
    connect(m_ui->_editHttpSettingButton, &QPushButton::clicked, &controller, &ChooserSheetConroller::editHttpNode);
    connect(&controller, &ChooserSheetConroller::changed, this, &ChooserWindow::refresh);
    connect(&controller, &ChooserSheetConroller::selectRowByPartialString, this, &ChooserWindow::selectByPartialString);
    refresh();
}

ChooserWindow::~ChooserWindow() = default;

// Gives null for Table::None. selectionChangedIn() and applySelection() use the result unchecked,
// so they may be called for the three real tables only.
QTableView *ChooserWindow::tableView(Table table) const
{
    switch (table) {
    case Table::ZoneList: return m_ui->_zoneListView;
    case Table::ObjectList: return m_ui->_objectListView;
    case Table::DstList: return m_ui->_dstListView;
    case Table::None: break;
    }
    return nullptr;
}

ChooserListModel *ChooserWindow::model(Table table) const
{
    switch (table) {
    case Table::ZoneList: return m_zones;
    case Table::ObjectList: return m_nodes;
    case Table::DstList: return m_destinations;
    case Table::None: break;
    }
    return nullptr;
}

// The reverse of tableView(). An object that is none of the three tables gives Table::None, and
// eventFilter() then leaves its events alone.
Table ChooserWindow::tableOf(const QObject *view) const
{
    for (const Table table : {Table::ZoneList, Table::ObjectList, Table::DstList}) {
        if (tableView(table) == view)
            return table;
    }
    return Table::None;
}

// QDialog sends Escape here. While the controller counts the sheet as visible, the request becomes
// its cancel, and the window hides once refresh() finds sheetVisible false; hiding directly would
// leave the controller believing the sheet is still up.
void ChooserWindow::reject()
{
    if (m_controller.windowState().sheetVisible)
        m_controller.sheetCancel();
    else
        QDialog::reject();
}

// --- keys --------------------------------------------------------------------------------

bool ChooserWindow::forwardKey(QKeyEvent *event, Table firstResponder)
{
    // text() is empty for arrow keys and a control character for Return, so the test on the first
    // character below separates typing from navigation.
    QString characters = event->text();
    // Both delete keys are the Delete key of the list.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        characters = QString(QChar(ChooserSheetConroller::kDeleteCharacter));
    else if (characters.isEmpty() || !characters.front().isPrint())
        return false; // navigation, Return, Escape, Tab: the window's own
    // The keypad flag is masked out, so a digit from the keypad counts as unmodified. Shift still
    // counts as a modifier.
    const bool hasModifiers = (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
    // The event's time is in milliseconds and the controller gets seconds: 2500 becomes 2.5.
    const double seconds = double(event->timestamp()) / 1000.0;
    m_controller.keyDown(characters, hasModifiers, seconds, firstResponder);
    // Typed text is the controller's type-ahead, never the table's own search.
    return true;
}

// A key that forwardKey() takes ends here and the table never sees it. The others go on to the
// table, so the arrow keys still move through its rows.
bool ChooserWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const Table table = tableOf(watched);
        if (table != Table::None && forwardKey(static_cast<QKeyEvent *>(event), table))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reached by keys that the focused child left unused. No table is the first responder then, which
// Table::None tells the controller.
void ChooserWindow::keyPressEvent(QKeyEvent *event)
{
    if (!forwardKey(event, Table::None))
        QDialog::keyPressEvent(event);
}

// The callback lets the controller refuse a change of selection in the view concerned. m_applying
// stays false here, so a row selected this way is reported like one the user picked.
void ChooserWindow::selectByPartialString(Table table, const QString &text)
{
    selectRowWithPartialString(tableView(table), text, ChooserSheetConroller::kObjectColumn,
                               [this](QTableView *view) { return m_controller.selectionShouldChange(tableOf(view)); });
}

// --- selections ----------------------------------------------------------------------------

void ChooserWindow::selectionChangedIn(Table table)
{
    // The change comes from refresh() or applySelection(), and the controller already knows about
    // it.
    if (m_applying)
        return;
    QTableView *view = tableView(table);
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // The row the user selected last is the table's selected row.
    const int current = view->selectionModel()->currentIndex().row();
    // Rows 1, 3 and 5 with 3 current are sent as 1, 5, 3. If the current row is not selected, as
    // after deselecting it, removeOne() finds nothing and the rows stay in ascending order.
    if (rows.removeOne(current))
        rows << current;
    m_controller.setSelectedRows(table, rows);
}

// Makes the table show the controller's rows, the last of them as the current one. Sorted copies
// are compared, so a mere difference in order changes nothing. A selection the user has just made
// therefore comes back from the controller without being set again.
void ChooserWindow::applySelection(Table table, const QList<int> &rows)
{
    QTableView *view = tableView(table);
    QItemSelectionModel *selection = view->selectionModel();
    QList<int> shown;
    for (const QModelIndex &index : selection->selectedRows())
        shown << index.row();
    QList<int> wanted = rows;
    std::sort(shown.begin(), shown.end());
    std::sort(wanted.begin(), wanted.end());
    if (ChooserSheetConroller::sameRows(shown, wanted))
        return;
    m_applying = true;
    // The rows are gathered first and set with a single select(), so the view goes from the old
    // selection to the new one in one step.
    QItemSelection items;
    for (int row : rows)
        items.select(view->model()->index(row, 0), view->model()->index(row, 0));
    selection->select(items, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty()) {
        // NoUpdate moves the current row without disturbing the selection just made. The last row
        // is used because selectionChangedIn() puts the current row last.
        selection->setCurrentIndex(view->model()->index(rows.constLast(), 0), QItemSelectionModel::NoUpdate);
        view->scrollTo(view->model()->index(rows.constLast(), 0));
    }
    m_applying = false;
}

// --- the state ---------------------------------------------------------------------------------

void ChooserWindow::refreshProtocolSelector()
{
    const ChooserSheetConroller::WindowState &state = m_controller.windowState();
    QComboBox *popup = m_ui->_protocolSelector;
    // The popup is compared item by item, title and tag, and rebuilt only on a difference;
    // otherwise each refresh would clear it, even while the user has it open.
    bool same = popup->count() == state.protocolItems.size();
    for (int i = 0; same && i < popup->count(); ++i)
        same = popup->itemText(i) == state.protocolItems.at(i).title
               && popup->itemData(i).toInt() == state.protocolItems.at(i).tag;
    if (!same) {
        popup->clear();
        for (const ChooserSheetConroller::ProtocolItem &item : state.protocolItems)
            popup->addItem(item.title, item.tag);
    }
    // A tag that no item carries gives -1, and the popup then keeps its present item.
    const int index = popup->findData(state.selectedProtocolTag);
    if (index >= 0 && popup->currentIndex() != index)
        popup->setCurrentIndex(index);
}

void ChooserWindow::refresh()
{
    const ChooserSheetConroller::WindowState &state = m_controller.windowState();
    // okTitle answers for the whole set of labels: while it is empty, none of them is written.
    // Both add buttons share one title.
    if (!state.okTitle.isEmpty()) {
        m_ui->_okButton->setText(state.okTitle);
        m_ui->_cancelButton->setText(state.cancelTitle);
        m_ui->_deleteButton->setText(state.deleteTitle);
        m_ui->_addButton->setText(state.addTitle);
        m_ui->_addHttpSettingButton->setText(state.addTitle);
        m_ui->_editHttpSettingButton->setText(state.editTitle);
        setTitleString(m_ui->_titleHttpAddress, state.httpAddressTitle);
        setTitleString(m_ui->_titleIotType, state.iotTypeTitle);
        setTitleString(m_ui->_titlePrinterProduct, state.printerProductTitle);
        setTitleString(m_ui->_titleLogicalPrinter, state.logicalPrinterTitle);
    }
    // The product and logical-printer rows are the launcher's only.
    const bool productRows = !state.printerProductTitle.isEmpty();
    for (QWidget *row :
         {static_cast<QWidget *>(m_ui->_titlePrinterProduct), static_cast<QWidget *>(m_ui->_printerProductCaption),
          static_cast<QWidget *>(m_ui->_titleLogicalPrinter), static_cast<QWidget *>(m_ui->_logicalPrinterCaption)})
        row->setVisible(productRows);
    refreshProtocolSelector();

    // ModeView::None hides the stack but leaves its current page as it was; the other modes choose
    // their page before the stack is made visible.
    switch (state.modeView) {
    case ChooserSheetConroller::ModeView::AppleTalk:
        m_ui->_modeStack->setCurrentWidget(m_ui->_appleTalkView);
        m_ui->_modeStack->setVisible(true);
        break;
    case ChooserSheetConroller::ModeView::Http:
        m_ui->_modeStack->setCurrentWidget(m_ui->_httpView);
        m_ui->_modeStack->setVisible(true);
        break;
    case ChooserSheetConroller::ModeView::None: m_ui->_modeStack->setVisible(false); break;
    }

    m_applying = true; // a reset model drops its selection; the controller's is put back below
    m_zones->reloadIfNeeded();
    m_nodes->reloadIfNeeded();
    m_destinations->reloadIfNeeded();
    m_applying = false;
    // The selections follow the reloads, so the row numbers meet the lists they were made for.
    // applySelection() raises m_applying itself and lowers it before returning, which is why the
    // flag is not held up across these calls.
    applySelection(Table::ZoneList, state.zoneSelection);
    applySelection(Table::ObjectList, state.nodeSelection);
    applySelection(Table::DstList, state.dstSelection);

    m_ui->_addButton->setEnabled(state.addEnabled);
    m_ui->_addHttpSettingButton->setEnabled(state.addHttpEnabled);
    m_ui->_deleteButton->setEnabled(state.deleteEnabled);
    m_ui->_editHttpSettingButton->setEnabled(state.editEnabled);
    m_ui->_httpAddressCaption->setText(state.httpAddressCaption);
    m_ui->_iotTypeCaption->setText(state.iotTypeCaption);
    m_ui->_printerProductCaption->setText(state.printerProductCaption);
    m_ui->_logicalPrinterCaption->setText(state.logicalPrinterCaption);
    // Indeterminate while a lookup runs; stopped, the bar stays in its place.
    m_ui->_progressBar->setRange(0, state.progressRunning ? 0 : 1);

    // Acts only when the state and the window differ, so a refresh of an open sheet neither
    // centres it again nor takes the focus from the control in use.
    if (state.sheetVisible && !isVisible())
        showSheet();
    else if (!state.sheetVisible && isVisible())
        hide();
}

void ChooserWindow::showSheet()
{
    // A sheet: window-modal on its caller's window.
    QWidget *host = windowForSheetParent(m_controller.sheetParent());
    // The flags are passed along because setParent() with a parent alone clears the window type,
    // and the dialog would then be embedded in the host.
    if (host && parentWidget() != host)
        setParent(host, windowFlags() | Qt::Dialog);
    // Modality takes effect when a window is shown, so it is set before showOrHide(). Without a
    // host there is no window to attach to, and the sheet blocks the whole application instead.
    setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
    centerWindow(this, host);
    // Shown whole on the screen, its frame included, even where it is wider than
    // the window it is centred on and that window stands at the screen's edge.
    showOrHide(this, true);
    // With the focus here, the first typed key reaches the controller with the destination list as
    // its first responder.
    m_ui->_dstListView->setFocus(Qt::OtherFocusReason);
}
