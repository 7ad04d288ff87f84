/*
 * Builds the preferences window once from the controller's state and then keeps it in step. The
 * constructor makes one checkable toolbar action for each tab, prepares the table and connects the
 * controls to the controller. Its changed signal runs refresh(), which sets the texts and buttons,
 * rebuilds the rows, updates the unit popup, picks the page and at last shows or hides the window.
 * A tab's identifier ties the parts together: it names the toolbar image, is the action's data and
 * is the object name of the page.
 */
#include "Lobwire/ui/PreferenceWindow.h"

#include "Common/BundleSupport.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/WindowHost.h"
#include "Common/ui/WindowKeys.h"
#include "Lobwire/PreferenceWinController.h"
#include "platform/Bundle.h"
#include "ui_Preference.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>

namespace {

// The destination table's rows are twice the usual height, as the names may wrap.
constexpr int kRowHeightFactor = 2;
constexpr int kToolbarIconSide = 32;
constexpr int kRowIconSide = 16;

/// The application image named like the toolbar item, else a stock icon that says
/// the same.
QIcon toolbarIcon(const QWidget *window, const QString &identifier)
{
    const QString path = BSPrincipalBundle().pathForImageResource(identifier);
    if (!path.isEmpty())
        return QIcon(path);
    // Only the unit tab has a stock icon of its own; any other identifier gets the network drive.
    return window->style()->standardIcon(
        identifier == PreferenceWinController::kUnitTab ? QStyle::SP_FileDialogDetailedView : QStyle::SP_DriveNetIcon);
}

// Every value other than Http takes the last line, so a new RowIcon shows as a printer until it
// gets a branch here.
QIcon rowIcon(const QWidget *window, PreferenceWinController::RowIcon icon)
{
    // HTTP destinations: a network server; AppleTalk ones: a computer on the local net.
    if (icon == PreferenceWinController::RowIcon::Http)
        return QIcon::fromTheme(QStringLiteral("network-server"),
                                window->style()->standardIcon(QStyle::SP_DriveNetIcon));
    return QIcon::fromTheme(QStringLiteral("printer"), window->style()->standardIcon(QStyle::SP_ComputerIcon));
}

} // namespace

// This registers a factory and builds no window. When the factory is called, the controller's
// state must already hold the toolbar items and column titles, because the constructor reads them
// just once.
void installPreferenceWindow()
{
    PreferenceWinController &controller = PreferenceWinController::sharedInstance();
    controller.setWindowFactory([&controller] { return std::make_unique<PreferenceWindow>(controller); });
}

PreferenceWindow::PreferenceWindow(PreferenceWinController &controller, QWidget *parent)
    : QWidget(parent, Qt::Window), m_controller(controller), m_ui(std::make_unique<Ui::Preference>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("Preference"));
    // Escape and Ctrl+W close the window, as its close box does; Tab goes on from
    // the table to the next control instead of from cell to cell.
    installWindowKeys(this, {nullptr, nullptr, [this] { close(); }, nullptr});
    m_ui->_destinationTableView->setTabKeyNavigation(false);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(PreferenceWinController::kToolbarIdentifier);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(kToolbarIconSide, kToolbarIconSide));
    m_toolbar->setMovable(false);
    // A plain QWidget has no toolbar area as a QMainWindow has, so the toolbar goes into the
    // layout, at index 0 to stand above the pages.
    m_ui->mainLayout->insertWidget(0, m_toolbar);
    auto *group = new QActionGroup(m_toolbar);
    // Checking one action unchecks the others, so refresh() needs to check only the selected
    // tab's.
    group->setExclusive(true);
    for (const auto &item : controller.windowState().toolbarItems) {
        QAction *action = m_toolbar->addAction(toolbarIcon(this, item.identifier), item.label);
        action->setObjectName(item.identifier);
        action->setData(item.identifier);
        action->setCheckable(true);
        group->addAction(action);
        // The identifier is copied into the lambda, which outlives the loop's reference. triggered
        // does not fire for setChecked(), so marking the tab in refresh() does not select it
        // again.
        connect(action, &QAction::triggered, &controller,
                [&controller, identifier = item.identifier] { controller.selectTab(identifier); });
    }

    QTableWidget *table = m_ui->_destinationTableView;
    const auto &state = controller.windowState();
    // Setting the labels creates header items where there are none, so it must come before the
    // lines that store the column identifiers in them. Those identifiers stay the same whatever
    // the titles say.
    table->setHorizontalHeaderLabels({state.nameColumnTitle, state.protocolColumnTitle});
    table->horizontalHeaderItem(0)->setData(Qt::UserRole, PreferenceWinController::kNameColumn);
    table->horizontalHeaderItem(1)->setData(Qt::UserRole, PreferenceWinController::kProtocolColumn);
    setBrowserCellToColumn(table, PreferenceWinController::kNameColumn);
    // This scales the current size, so it may run only once for a table: a default of 30 pixels
    // becomes 60, and a second run would make it 120.
    table->verticalHeader()->setDefaultSectionSize(table->verticalHeader()->defaultSectionSize() * kRowHeightFactor);
    table->setIconSize(QSize(kRowIconSide, kRowIconSide));
    // The name column takes the width left over, while the protocol column is as wide as its
    // contents need.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    connect(m_ui->_addButton, &QPushButton::clicked, &controller, &PreferenceWinController::addDestination);
    connect(m_ui->_deleteButton, &QPushButton::clicked, &controller, &PreferenceWinController::deleteDestination);
    connect(m_ui->_editButton, &QPushButton::clicked, &controller, &PreferenceWinController::editDestination);
    // activated fires for a choice made by the user, not for setCurrentIndex(), so showing the
    // state's unit does not count as changing it.
    connect(m_ui->_unitPopup, &QComboBox::activated, &controller, &PreferenceWinController::changeUnit);
    connect(&controller, &PreferenceWinController::changed, this, &PreferenceWindow::refresh);
    refresh();
}

PreferenceWindow::~PreferenceWindow() = default;

QAction *PreferenceWindow::toolbarItem(const QString &identifier) const
{
    for (QAction *action : m_toolbar->actions()) {
        if (action->data().toString() == identifier)
            return action;
    }
    return nullptr;
}
QStackedWidget *PreferenceWindow::tabView() const
{
    return m_ui->_tabView;
}
QTableWidget *PreferenceWindow::destinationTable() const
{
    return m_ui->_destinationTableView;
}
QPushButton *PreferenceWindow::addButton() const
{
    return m_ui->_addButton;
}
QPushButton *PreferenceWindow::deleteButton() const
{
    return m_ui->_deleteButton;
}
QPushButton *PreferenceWindow::editButton() const
{
    return m_ui->_editButton;
}
QComboBox *PreferenceWindow::unitPopup() const
{
    return m_ui->_unitPopup;
}

// The base class accepts the event first, then the controller is told. Escape and Ctrl+W arrive
// here as well, since they call close().
void PreferenceWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    m_controller.windowWillClose();
}

// Builds new items at each refresh instead of comparing them with the old ones. The table owns its
// items: setItem() deletes the one it replaces, and setRowCount() deletes those of the rows it
// drops.
void PreferenceWindow::showRows()
{
    const auto &rows = m_controller.windowState().destinations;
    QTableWidget *table = m_ui->_destinationTableView;
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        auto *item = new QTableWidgetItem(rowIcon(this, rows.at(row).icon), rows.at(row).name);
        // The flags leave out ItemIsEditable, so a double click does not open an editor in the
        // cell.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, 0, item);
        auto *protocol = new QTableWidgetItem;
        protocol->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, 1, protocol);
    }
    m_shownRows = int(rows.size());
}

void PreferenceWindow::refresh()
{
    const PreferenceWinController::WindowState &state = m_controller.windowState();
    setWindowTitle(state.title);
    m_ui->_addButton->setText(state.addTitle);
    m_ui->_deleteButton->setText(state.deleteTitle);
    m_ui->_editButton->setText(state.editTitle);
    m_ui->_deleteButton->setEnabled(state.deleteEnabled);
    m_ui->_editButton->setEnabled(state.editEnabled);
    setTitleString(m_ui->_unitTitle, state.unitTitle);

    showRows();

    {
        // Clearing, filling and setting the index would each send index changes; the block keeps
        // the popup silent until the braces end.
        const QSignalBlocker blocker(m_ui->_unitPopup);
        // The number of entries is the only test for filling: an empty popup and 3 units fill it,
        // and later passes with 3 units leave the entries alone.
        if (m_ui->_unitPopup->count() != state.units.size()) {
            m_ui->_unitPopup->clear();
            for (const auto &unit : state.units)
                m_ui->_unitPopup->addItem(unit.title, unit.unit);
        }
        // The index counts within the state's units, so it is set after the entries are in place;
        // -1 leaves the popup without a choice.
        m_ui->_unitPopup->setCurrentIndex(state.selectedUnit);
    }

    // The page's object name in the layout must equal the tab's identifier. Without a match the
    // page shown before stays.
    if (QWidget *page = m_ui->_tabView->findChild<QWidget *>(state.selectedTab))
        m_ui->_tabView->setCurrentWidget(page);
    if (QAction *action = toolbarItem(state.selectedTab))
        action->setChecked(true);

    // Comes last, so that a window being opened already has its texts, rows and page.
    showOrHide(this, state.visible, [this] { centerWindow(this); });
}
