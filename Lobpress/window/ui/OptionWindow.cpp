#include "Lobpress/window/ui/OptionWindow.h"

#include "Lobpress/window/FavoriteWindowController.h"

#include "Common/BundleSupport.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/PopupStateView.h"
#include "Common/ui/SharedFileIcons.h"
#include "Common/ui/WindowHost.h"
#include "Common/ui/WindowKeys.h"
#include "Lobpress/plugins/LoadingProgress.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/options/ui/PluginTextFields.h"
#include "Lobpress/plugins/ui/DataSource.h"
#include "Lobpress/window/ui/AboutPanel.h"
#include "Common/LazyWindow.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/window/SimpleProgressWinController.h"
#include "Lobpress/window/ui/ChooserAdapter.h"
#include "Lobpress/window/ui/OptionViewStyle.h"
#include "Lobpress/window/ui/OptionWinAdapters.h"
#include "Lobpress/window/ui/SaveAppletAdapter.h"
#include "platform/UserDefaults.h"

#include "ui_Option.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QTreeView>

namespace lobpress::window {

namespace {

/// The document icon's side.
constexpr int kFileIconSide = 32;

} // namespace

OptionWindow::OptionWindow(OptionWinController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_ui(std::make_unique<Ui::Option>())
{
    m_ui->setupUi(this);
    setUpTexts();
    // Sheets opened for the controller (job name, print order) attach to this window.
    m_controller.setProperty(kWindowProperty, QVariant::fromValue<QObject *>(this));

    setUpSaveMenu();
    // The pane downloads come with their own windows; until then their buttons are
    // shown but do nothing.
    m_ui->_downloadButton->setEnabled(false);
    m_ui->_downloadSpotColorButton->setEnabled(false);
    m_ui->_viewStyle->setItemData(0, TabsStyle);
    m_ui->_viewStyle->setItemData(1, TreeStyle);
    m_ui->_setDestinationButton->installEventFilter(this);
    // Return prints, Escape and Ctrl+W cancel, Ctrl+Tab and Ctrl+Shift+Tab turn the
    // option tabs from any control. Closing by key is Cancel when Cancel can be
    // pressed (the values go back as they were when the window showed), as the close
    // box is otherwise.
    installWindowKeys(this, {m_ui->_printButton, m_ui->_cancelButton,
                             [this] {
                                 if (m_ui->_cancelButton->isEnabled())
                                     m_ui->_cancelButton->click();
                                 else
                                     close();
                             },
                             m_ui->_tabView});

    connect(m_ui->_printButton, &QPushButton::clicked, &m_controller, &OptionWinController::printButton);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &m_controller, &OptionWinController::cancelButton);
    connect(m_ui->_printOrderButton, &QPushButton::clicked, &m_controller, &OptionWinController::clickedPrintOrder);
    connect(m_ui->_JobNameButton, &QPushButton::clicked, &m_controller, &OptionWinController::jobNameButton);
    connect(m_ui->_versionInfoButton, &QPushButton::clicked, this, [] { AboutPanel::showModal(); });
    connect(m_ui->_isSameSettingForNext, &QCheckBox::clicked, &m_controller,
            &OptionWinController::clickedIsSameSettingForNext);
    connect(m_ui->_isUseServerSetting, &QCheckBox::clicked, &m_controller,
            &OptionWinController::clickedUseServerSetting);
    connect(m_ui->_isSaveToFile, &QCheckBox::clicked, &m_controller, &OptionWinController::clickedIsSaveToFile);
    connect(m_ui->_distinationPopup, &QComboBox::activated, &m_controller, &OptionWinController::selectPrinterPopup);
    connect(m_ui->_profilePopup, &QComboBox::activated, &m_controller, &OptionWinController::selectProfilePopup);
    connect(m_ui->_viewStyle, &QComboBox::activated, this, &OptionWindow::setupViewStylePopupButton);
    connect(m_ui->_favoritePopup, &QComboBox::activated, &m_controller, &OptionWinController::selectFavoritePopup);
    connect(m_ui->_setDestinationButton, &QPushButton::clicked, this, &OptionWindow::clickedDistinationSetting);
    connect(m_ui->_browseFavoriteButton, &QPushButton::clicked, this, &OptionWindow::clickedBrowseFavorite);
    // The tab tree lists the tab view's panes and their inner tabs, and selecting a
    // row selects its tab at every level.
    new plugins::DataSource(m_ui->_outlineView);
    connect(&m_controller, &OptionWinController::changed, this, &OptionWindow::refresh);
    refresh();
}

OptionWindow::~OptionWindow()
{
    if (m_controller.property(kWindowProperty).value<QObject *>() == this)
        m_controller.setProperty(kWindowProperty, QVariant());
}

void OptionWindow::setUpSaveMenu()
{
    auto *saveMenu = new QMenu(m_ui->_saveSettingsButton);
    m_saveSettingsAction = saveMenu->addAction(BSLocalizedString("Save Settings"));
    m_saveAppletAction = saveMenu->addAction(BSLocalizedString("Save Applet"));
    m_ui->_saveSettingsButton->setMenu(saveMenu);
    connect(saveMenu, &QMenu::aboutToShow, this, &OptionWindow::validateMenuItems);
    connect(m_saveSettingsAction, &QAction::triggered, &m_controller, &OptionWinController::saveOptSetting);
    connect(m_saveAppletAction, &QAction::triggered, &m_controller, &OptionWinController::saveApplet);
}

void OptionWindow::validateMenuItems()
{
    m_saveSettingsAction->setEnabled(m_controller.validateMenuItem(OptionWinController::MenuItem::SaveSettings));
    m_saveAppletAction->setEnabled(m_controller.validateMenuItem(OptionWinController::MenuItem::SaveApplet));
}

bool OptionWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The click's own modifiers decide, not the keys held when the signal arrives.
    if (watched == m_ui->_setDestinationButton && event->type() == QEvent::MouseButtonRelease) {
        m_destinationClickModifiers = static_cast<QMouseEvent *>(event)->modifiers();
        m_destinationClickedByMouse = true;
    }
    return QWidget::eventFilter(watched, event);
}

void OptionWindow::clickedDistinationSetting()
{
    // Linux desktops have no Option key: Alt plays it, and Ctrl too, as the window
    // manager may keep Alt-clicks for itself.
    const Qt::KeyboardModifiers modifiers = m_destinationClickedByMouse ? m_destinationClickModifiers
                                                                        : QGuiApplication::keyboardModifiers();
    m_destinationClickedByMouse = false;
    m_controller.clickedDistinationSetting(modifiers.testAnyFlags(Qt::AltModifier | Qt::ControlModifier));
}

void OptionWindow::setUpTexts()
{
    setTitleString(m_ui->_captionFile, BSLocalizedString("File"));
    setTitleString(m_ui->_captionPrinter, BSLocalizedString("Printer"));
    setTitleString(m_ui->_captionProfileSettings, BSLocalizedString("Profile Settings"));
    m_ui->_JobNameButton->setText(QStringLiteral("%1...").arg(BSLocalizedString("Job name")));
    m_ui->_setDestinationButton->setText(BSLocalizedString("Recipient Settings..."));
    m_ui->_browseFavoriteButton->setText(BSLocalizedString("Favorites..."));
    m_ui->_downloadButton->setText(BSLocalizedString("Retrieve..."));
    m_ui->_downloadSpotColorButton->setText(BSLocalizedString("Spot Color..."));
    m_ui->_printOrderButton->setText(BSLocalizedString("Print Order Settings..."));
    m_ui->_versionInfoButton->setText(BSLocalizedString("version info..."));
    m_ui->_saveSettingsButton->setText(BSLocalizedString("Save Settings etc"));
    m_ui->_cancelButton->setText(BSLocalizedString("Cancel"));
    m_ui->_isSameSettingForNext->setText(BSLocalizedString("Print the following files with the same settings"));
    m_ui->_isSaveToFile->setText(BSLocalizedString("Output to File"));
    m_ui->_isUseServerSetting->setText(BSLocalizedString("Use settings in file or server"));
    m_ui->_isPrintWithoutSettingsWindow->setText(BSLocalizedString("Direct print without displaying settings window."));
    m_ui->_isPassPrintOrderDlg->setText(BSLocalizedString("Print without order settings window."));
    m_ui->_viewStyle->setItemText(0, BSLocalizedString("Tabs"));
    m_ui->_viewStyle->setItemText(1, BSLocalizedString("Tree"));
}

QPushButton *OptionWindow::printButton() const
{
    return m_ui->_printButton;
}
QPushButton *OptionWindow::cancelButton() const
{
    return m_ui->_cancelButton;
}
QPushButton *OptionWindow::printOrderButton() const
{
    return m_ui->_printOrderButton;
}
QPushButton *OptionWindow::jobNameButton() const
{
    return m_ui->_JobNameButton;
}
QComboBox *OptionWindow::destinationPopup() const
{
    return m_ui->_distinationPopup;
}
QComboBox *OptionWindow::profilePopup() const
{
    return m_ui->_profilePopup;
}
QComboBox *OptionWindow::viewStylePopup() const
{
    return m_ui->_viewStyle;
}
QComboBox *OptionWindow::favoritePopup() const
{
    return m_ui->_favoritePopup;
}
QPushButton *OptionWindow::setDestinationButton() const
{
    return m_ui->_setDestinationButton;
}
QPushButton *OptionWindow::saveSettingsButton() const
{
    return m_ui->_saveSettingsButton;
}
QWidget *OptionWindow::treeArea() const
{
    return m_ui->treeArea;
}
QLabel *OptionWindow::printerInfoField() const
{
    return m_ui->_logicalPrinterInfoField;
}
QLabel *OptionWindow::fileNameField() const
{
    return m_ui->_fileName;
}
QLabel *OptionWindow::fileInfoField() const
{
    return m_ui->_fileInfo;
}
QLabel *OptionWindow::jobNameField() const
{
    return m_ui->_jobName;
}
QCheckBox *OptionWindow::sameSettingForNextBox() const
{
    return m_ui->_isSameSettingForNext;
}
QCheckBox *OptionWindow::useServerSettingBox() const
{
    return m_ui->_isUseServerSetting;
}
QCheckBox *OptionWindow::saveToFileBox() const
{
    return m_ui->_isSaveToFile;
}
QTabWidget *OptionWindow::tabView() const
{
    return m_ui->_tabView;
}
QTreeView *OptionWindow::outlineView() const
{
    return m_ui->_outlineView;
}

void OptionWindow::buildPaneTabs()
{
    // The interface file's own tab only holds the place until the panes arrive.
    while (m_ui->_tabView->count() > 0) {
        QWidget *page = m_ui->_tabView->widget(0);
        m_ui->_tabView->removeTab(0);
        if (page == m_ui->placeholderTab)
            delete page;
    }
    for (const QString &paneName : m_controller.tabPaneNames()) {
        QWidget *view = m_controller.panelView(paneName);
        if (!view)
            continue;
        const QString label = m_controller.panelName(paneName);
        view->setProperty(plugins::kTabIdentifierProperty, paneName);
        m_ui->_tabView->addTab(view, label);
    }
    // Without any pane there is nothing to show in either style.
    if (m_ui->_tabView->count() > 0) {
        setViewStyle(m_controller.isTabTreeView() ? TreeStyle : TabsStyle);
    }
    m_tabsBuilt = true;
}

void OptionWindow::setViewStyle(ViewStyle style)
{
    const int index = m_ui->_viewStyle->findData(int(style));
    if (index >= 0)
        m_ui->_viewStyle->setCurrentIndex(index);
    setupViewStylePopupButton();
}

ComOrvanelKV2R4_PluginFieldEditorBase *OptionWindow::windowWillReturnFieldEditor(QObject *object) const
{
    return ::windowWillReturnFieldEditor(object);
}

void OptionWindow::setupViewStylePopupButton()
{
    // The tree area has the fixed width the tab view moves by, and the layout moves
    // the tab view: it stands that far right of where the tabs had it, however often
    // the style is chosen.
    applyOptionViewStyle(m_ui->_viewStyle->currentData().toInt(), m_ui->treeArea, m_ui->_tabView, m_ui->_outlineView);
}

void OptionWindow::showFavoritePopup()
{
    const OptionWinController::WindowState &state = m_controller.windowState();
    showPopupState(m_ui->_favoritePopup, state.favoritePopup);
    if (state.favoriteEdited && state.favoritePopup.hasSelection()) {
        const QString title = state.favoritePopup.selectedTitle();
        QString marked = BSLocalizedString(OptionWinController::kFavoriteEditedFormatKey);
        marked = marked.contains(QLatin1String("%@")) ? marked.replace(QLatin1String("%@"), title)
                                                      : QStringLiteral("%1 *").arg(title);
        m_ui->_favoritePopup->setItemText(state.favoritePopup.selectedIndex, marked);
    }
    m_ui->_favoritePopup->setVisible(state.favoritePopupVisible);
    m_ui->_browseFavoriteButton->setVisible(state.favoritePopupVisible);
}

void OptionWindow::clickedBrowseFavorite()
{
    // The favorites manager runs on this window; when it ends with OK the favorite
    // popup is listed again and the chosen favorite restored.
    const PopupState &profiles = m_controller.windowState().profilePopup;
    const QString profilePath = profiles.hasSelection()
                                    ? profiles.items.at(profiles.selectedIndex).representedObject.toString()
                                    : QString();
    FavoriteWindowController::sharedInstance().showSheet(this, profilePath,
                                                         [this] { m_controller.sheetDidEndForBrowseFavorite(); });
}

void OptionWindow::refresh()
{
    const OptionWinController::WindowState &state = m_controller.windowState();
    if (state.loaded && !m_tabsBuilt)
        buildPaneTabs();
    if (!state.title.isEmpty())
        setWindowTitle(state.title);

    showPopupState(m_ui->_distinationPopup, state.destinationPopup);
    showPopupState(m_ui->_profilePopup, state.profilePopup);
    showFavoritePopup();
    m_ui->_logicalPrinterInfoField->setText(state.printerInfo);

    m_ui->_fileName->setText(state.fileName);
    m_ui->_fileName->setToolTip(state.fileNameToolTip);
    m_ui->_fileInfo->setText(state.fileInfo);
    m_ui->_fileInfo->setToolTip(state.fileInfoToolTip);
    const QFileIconProvider &icons = sharedFileIconProvider();
    QIcon icon;
    if (state.genericFileIcon)
        icon = icons.icon(QAbstractFileIconProvider::File);
    else if (!state.fileIconPath.isEmpty())
        icon = icons.icon(QFileInfo(state.fileIconPath));
    m_ui->_fileIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kFileIconSide, kFileIconSide));

    m_ui->_isSameSettingForNext->setChecked(state.sameSettingForNext);
    m_ui->_isSameSettingForNext->setEnabled(state.sameSettingEnabled);
    m_ui->_isSameSettingForNext->setVisible(state.sameSettingVisible);
    m_ui->_isUseServerSetting->setChecked(state.useServerSetting);
    m_ui->_isSaveToFile->setChecked(state.saveToFile);

    m_ui->_printButton->setText(state.printTitle);
    m_ui->_printButton->setEnabled(state.printEnabled);
    m_ui->_jobName->setText(state.jobName);

    // Print hides the window without closing it; it opens at its natural size
    // (its screen permitting) where the desktop puts it.
    showOrHide(this, state.visible, [this] { openAtNaturalSize(); });
}

void OptionWindow::openAtNaturalSize()
{
    // Once: afterwards the window keeps the size the user gave it.
    if (m_sizedOnce)
        return;
    m_sizedOnce = true;
    // The texts and panes just set must be measured, not the interface file's size.
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    if (QLayout *top = layout())
        top->activate();
    // Every pane whole and every tab's full text (FittingTabBar's size hint) in view;
    // showOrHide then fits it to its screen, where the panes scroll.
    resize(sizeHint().expandedTo(minimumSizeHint()));
}

void OptionWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_controller.windowState().visible)
        m_controller.windowWillClose();
}

// --- the program's option window ----------------------------------------------------------

namespace {

/// The real services, made once and kept for the life of the process.
struct ProgramServices
{
    PlugInHostValues host;
    SharedJobQueue jobQueue;
    SharedPreferences preferences;
    SharedFileTypes fileTypes;
    SharedJobNameSheet jobNameSheet;
    SharedLoadingProgress loadingProgress;
    SharedPrintOrder printOrder;
    SharedFavorites favorites;
    ChooserSheetAdapter destinationChooser;
    SaveAppletPanelSaver appletSaver;
};

} // namespace

OptionWinController &installOptionWindow()
{
    if (OptionWinController::hasSharedInstance())
        return OptionWinController::sharedInstance();
    static ProgramServices services;
    OptionWinServices seams;
    seams.host = &services.host;
    seams.jobQueue = &services.jobQueue;
    seams.preferences = &services.preferences;
    seams.fileTypes = &services.fileTypes;
    seams.jobNameSheet = &services.jobNameSheet;
    seams.loadingProgress = &services.loadingProgress;
    seams.printOrder = &services.printOrder;
    seams.defaults = &platform::UserDefaults::standard();
    seams.favorites = &services.favorites;
    seams.destinationChooser = &services.destinationChooser;
    seams.appletSaver = &services.appletSaver;
    OptionWinController &controller = OptionWinController::installSharedInstance(seams);
    services.jobNameSheet.setCaller(&controller);
    services.printOrder.setCaller(&controller);
    services.favorites.setCaller(&controller);
    services.destinationChooser.setSheetParent(&controller);
    services.appletSaver.setCaller(&controller);
    plugins::PanePlugInMgr::sharedInstance().setLoadingProgress(&SimpleProgressWinController::sharedInstance());
    // The window lives as long as its controller: the whole process.
    new OptionWindow(controller);
    return controller;
}

} // namespace lobpress::window
