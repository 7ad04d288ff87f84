/*
 * Connects the widgets of the generated form to the launcher's controller in both directions. User
 * actions go straight to the controller or its printer popup, and the window keeps no copy of the
 * choices. Whenever the controller emits changed(), refresh() rewrites the widgets from its state.
 * m_refreshing marks that time, so that the popup handlers ignore signals raised by the filling
 * itself. Menu items arrive as action names in perform().
 */
#include "Lobgate/ui/LobgateWindow.h"

#include "Common/BundleSupport.h"
#include "Common/MenuActions.h"
#include "Common/ui/MenuBarView.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/PopupStateView.h"
#include "Common/ui/WindowKeys.h"
#include "Lobgate/core/LobgateController.h"
#include "Lobgate/ui/DragAndDropView.h"
#include "platform/Bundle.h"
#include "ui_Lobgate.h"

#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QPixmap>
#include <QApplication>

namespace {

const QString kBundleNameKey = QStringLiteral("CFBundleName");

// Runs the dialog modally and returns the chosen paths, or an empty list when it is cancelled,
// which chooseFiles() takes as nothing to do.
QStringList defaultOpenPanel(QWidget *parent)
{
    // Starts in the home folder with its Pictures folder preselected.
    const QString home = QDir::homePath();
    QFileDialog dialog(parent, QString(), home);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.selectFile(QStringLiteral("Pictures"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

/// What the drop area says: an invitation, or how many documents it holds ("1
/// document", "2 documents").
QString dropAreaText(qsizetype documents)
{
    if (documents == 0)
        return BSLocalizedString(QStringLiteral("Drop documents here"));
    // The number is put in after the lookup, because the tables are searched for the key with its
    // literal "%d". 0 never gets here, 1 takes the singular key and 2 or more the plural one.
    const QString key = documents == 1 ? QStringLiteral("%d document") : QStringLiteral("%d documents");
    return BSLocalizedString(key).replace(QStringLiteral("%d"), QString::number(documents));
}

} // namespace

LobgateWindow::LobgateWindow(lobgate::LobgateController &controller, QWidget *parent)
    : QMainWindow(parent), m_controller(controller), m_ui(std::make_unique<Ui::Lobgate>())
{
    // Creates the widgets, so it must come before every use of an m_ui member below.
    m_ui->setupUi(this);
    setWindowTitle(BSPrincipalBundle().objectForInfoDictionaryKey(kBundleNameKey).toString());
    m_ui->_productLabel->setText(BSLocalizedString(QStringLiteral("Product")));
    // "Printer" is also the destination windows' column title: the label adds its ":".
    setTitleString(m_ui->_printerLabel, BSLocalizedString(QStringLiteral("Printer")));

    m_ui->outDropView->setMoDelegateInit();
    m_ui->outDropView->setDelegate([this](const QStringList &paths) { m_controller.droppedFiles(paths); });

    connect(m_ui->_selectingAproductButton, &QComboBox::activated, this, [this](int index) {
        // The item's data holds the product's tag, set in refresh(); the printer popup below
        // passes the row itself.
        if (!m_refreshing)
            m_controller.selectedProduct(m_ui->_selectingAproductButton->itemData(index).toInt());
    });
    connect(m_ui->_selectingAprinterButton, &QComboBox::activated, this, [this](int index) {
        if (!m_refreshing)
            m_controller.printerPopup().pickPrinter(index);
    });
    connect(m_ui->_settingTheDestinationButton, &QPushButton::clicked, &m_controller.printerPopup(),
            &lobgate::LauncherPrinterPopup::clickedDistinationSetting);
    connect(m_ui->_nextButton, &QPushButton::clicked, &m_controller, &lobgate::LobgateController::clickedNextButton);
    connect(m_ui->_closeButton, &QPushButton::clicked, &m_controller, &lobgate::LobgateController::cancelButton);
    // Return presses Next and Escape Close (Ctrl+W is the menu's Close).
    installWindowKeys(this, {m_ui->_nextButton, m_ui->_closeButton, {}, nullptr});
    // Connected before the first refresh() below, which shows the state the controller already
    // has; later states arrive through this signal.
    connect(&m_controller, &lobgate::LobgateController::changed, this, &LobgateWindow::refresh);
    connect(&m_controller, &lobgate::LobgateController::bringToFront, this, [this] {
        show();
        raise();
        activateWindow();
    });
    refresh();
}

// Defined here because the header only declares Ui::Lobgate, and the unique_ptr needs the complete
// type to delete it.
LobgateWindow::~LobgateWindow() = default;

// Called on each refresh(). The check for an empty menu bar makes the first call build the menu
// even if the controller's menu equals the still default m_shownMenu.
void LobgateWindow::showMainMenu()
{
    // Built again only when the controller's menu changed (its start-up localizes it).
    if (m_controller.mainMenu() == m_shownMenu && !menuBar()->actions().isEmpty())
        return;
    m_shownMenu = m_controller.mainMenu();
    menubarview::showMenu(menuBar(), m_shownMenu, [this](const QString &action) { perform(action); });
}

// Maps an action name to its effect. Close takes the same path as the Close button, Preferences
// does nothing until a panel has been set, and names not listed are ignored.
void LobgateWindow::perform(const QString &action)
{
    if (action == menuaction::ChooseFiles)
        chooseFiles();
    else if (action == menuaction::PerformClose)
        m_controller.cancelButton();
    else if (action == menuaction::Terminate)
        QCoreApplication::quit();
    else if (action == menuaction::ShowPreferencePanel && m_showPreferences)
        m_showPreferences();
    // About has no panel in the launcher.
}

void LobgateWindow::chooseFiles()
{
    // A panel set with setOpenPanel() replaces the file dialog.
    const QStringList chosen = m_openPanel ? m_openPanel() : defaultOpenPanel(this);
    if (!chosen.isEmpty())
        m_controller.chooseFiles(chosen);
}

// Rewrites the widgets from the controller's state, whatever part of it changed. The flag must be
// set before the first popup is touched and cleared after the last step; an early return in
// between would leave the popups deaf to the user.
void LobgateWindow::refresh()
{
    m_refreshing = true;
    showMainMenu();
    const auto &state = m_controller.windowState();
    // An empty path leaves the logo shown so far in place.
    if (!state.logoPath.isEmpty())
        m_ui->_mainWindowLogoView->setPixmap(QPixmap(state.logoPath));
    m_ui->_legendField->setText(state.legend);

    QComboBox *products = m_ui->_selectingAproductButton;
    products->clear();
    if (state.hasProducts) {
        // The tag is the product's position in the list, so with three titles the items carry 0, 1
        // and 2.
        for (int tag = 0; tag < state.productTitles.size(); ++tag)
            products->addItem(state.productTitles.at(tag), tag);
    } else {
        products->addItem(BSLocalizedString(QStringLiteral("No product")));
    }
    products->setEnabled(state.hasProducts);
    // Without products the single "No product" item, at row 0, is shown in a disabled popup.
    products->setCurrentIndex(state.hasProducts ? state.productIndex : 0);

    const PopupState &printers = m_controller.printerPopup().popup();
    QComboBox *printerPopup = m_ui->_selectingAprinterButton;
    showPopupState(printerPopup, printers);
    // QComboBox shows its placeholder only while no item is current, so the title is needed just
    // in that case.
    if (!printers.hasSelection())
        printerPopup->setPlaceholderText(state.printerTitle);
    // Printer and destination settings depend on a product: an index of -1 disables both controls,
    // 0 and up enables them.
    printerPopup->setEnabled(state.productIndex >= 0);
    m_ui->_settingTheDestinationButton->setEnabled(state.productIndex >= 0);

    m_ui->_settingTheDestinationButton->setText(state.settingTitle);
    m_ui->_nextButton->setText(state.nextTitle);
    m_ui->_nextButton->setEnabled(state.nextEnabled);
    m_ui->_closeButton->setText(state.closeTitle);
    m_ui->_versionField->setText(state.versionText);
    m_ui->outDropView->setText(dropAreaText(state.documentCount));
    // Only hiding is done here. A visible state does not show the window; that is left to
    // bringToFront or to the caller.
    if (!state.visible)
        close();
    m_refreshing = false;
}

// This and the accessors below return widgets of the form, which stay owned by the window; callers
// must not delete them.
DragAndDropView *LobgateWindow::dropView() const
{
    return m_ui->outDropView;
}
QComboBox *LobgateWindow::productPopup() const
{
    return m_ui->_selectingAproductButton;
}
QComboBox *LobgateWindow::printerPopup() const
{
    return m_ui->_selectingAprinterButton;
}
QPushButton *LobgateWindow::settingButton() const
{
    return m_ui->_settingTheDestinationButton;
}
QPushButton *LobgateWindow::nextButton() const
{
    return m_ui->_nextButton;
}
QPushButton *LobgateWindow::closeButton() const
{
    return m_ui->_closeButton;
}
QLabel *LobgateWindow::versionField() const
{
    return m_ui->_versionField;
}
QLabel *LobgateWindow::legendField() const
{
    return m_ui->_legendField;
}
