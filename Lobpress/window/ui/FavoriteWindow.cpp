/*
 * Sends the user's edits, row changes and button clicks to the controller and, on its changed
 * signal, copies the controller's window state back into the widgets in refresh(). The file panels
 * open when the controller asks for them and hand the chosen path back to it. Since filling
 * widgets can itself emit signals, the text fields are blocked and m_refreshing is set while
 * refresh() writes to them. Two counters, for the tree and for the focus, let refresh() tell a new
 * request from one it has already carried out.
 */
#include "Lobpress/window/ui/FavoriteWindow.h"

#include "Common/FavoriteFile.h"
#include "Common/ui/ControlHelpers.h"
#include "Common/ui/LengthFormatters.h"
#include "Common/ui/WindowHost.h"
#include "Lobpress/plugins/ui/PrintOptionTreeDataSource.h"
#include "Lobpress/window/FavoriteWindowController.h"
#include "Lobwire/FavoriteItem.h"
#include "ui_Favorite.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>

namespace {

constexpr int kRowIconSide = 16;

} // namespace

// No window is built here: the factory makes one when the controller calls it, bound to that same
// controller.
void installFavoriteWindow()
{
    FavoriteWindowController &controller = FavoriteWindowController::sharedInstance();
    controller.setWindowFactory([&controller] { return std::make_unique<FavoriteWindow>(controller); });
}

FavoriteWindow::FavoriteWindow(FavoriteWindowController &controller, lobpress::plugins::PrintOptionTreeHost *treeHost,
                               QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::Favorite>())
{
    using lobpress::plugins::PrintOptionTreeDataSource;
    m_ui->setupUi(this);
    attachMaxBytesFormatter(m_ui->_nameEditField, FavoriteItem::kMaxNameLength, QString());
    // Counted as the comment is stored and checked on OK, not in the locale's encoding.
    attachMaxBytesFormatter(m_ui->_commentEditField, FavoriteItem::kMaxCommentLength, QString())
        ->setByteEncoding(FavoriteItem::commentEncoding());
    m_ui->_favoriteListView->setIconSize(QSize(kRowIconSide, kRowIconSide));
    // horizontalHeaderItem(0) is null unless the form defines that header, so Favorite.ui must
    // keep a header item for column 0.
    m_ui->_favoriteListView->horizontalHeaderItem(0)->setData(Qt::UserRole, FavoriteItem::kNameKey);

    m_dataSource = treeHost ? std::make_unique<PrintOptionTreeDataSource>(*treeHost)
                            : std::make_unique<PrintOptionTreeDataSource>();
    // Dependencies expanded: a favorite's options show where the panes resolve them.
    m_dataSource->setOutlineView(m_ui->_treeView, true);

    // Return in the name field commits the name and keeps the sheet open; it must
    // not also press OK.
    m_ui->_nameEditField->installEventFilter(this);

    connect(m_ui->_nameEditField, &QLineEdit::textChanged, &controller, &FavoriteWindowController::setNameText);
    connect(m_ui->_commentEditField, &QLineEdit::textChanged, &controller, &FavoriteWindowController::setCommentText);
    // The guard skips the row changes that showRows() causes during refresh(). When selectRow()
    // returns false, refresh() puts the list back on the row the controller's state holds, so view
    // and controller do not drift apart.
    connect(m_ui->_favoriteListView, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_refreshing && !m_controller.selectRow(row))
            refresh();
    });
    connect(m_ui->_deleteButton, &QPushButton::clicked, &controller, &FavoriteWindowController::clickedDelete);
    connect(m_ui->_importButton, &QPushButton::clicked, &controller, &FavoriteWindowController::clickedImport);
    connect(m_ui->_exportButton, &QPushButton::clicked, &controller, &FavoriteWindowController::clickedExport);
    connect(m_ui->_okButton, &QPushButton::clicked, &controller, &FavoriteWindowController::sheetOk);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &FavoriteWindowController::sheetCancel);
    connect(&controller, &FavoriteWindowController::openPanelRequested, this, &FavoriteWindow::showOpenPanel);
    connect(&controller, &FavoriteWindowController::savePanelRequested, this, &FavoriteWindow::showSavePanel);
    connect(&controller, &FavoriteWindowController::changed, this, &FavoriteWindow::refresh);
    // A signal emitted before the connection is not repeated, so the first fill is called
    // directly.
    refresh();
}

// Defined here, where Ui::Favorite and PrintOptionTreeDataSource are complete types, as the
// unique_ptr members need for deletion.
FavoriteWindow::~FavoriteWindow() = default;

QTableWidget *FavoriteWindow::favoriteList() const
{
    return m_ui->_favoriteListView;
}
QTreeView *FavoriteWindow::treeView() const
{
    return m_ui->_treeView;
}
QLineEdit *FavoriteWindow::nameField() const
{
    return m_ui->_nameEditField;
}
QLineEdit *FavoriteWindow::commentField() const
{
    return m_ui->_commentEditField;
}
QLabel *FavoriteWindow::nameTitle() const
{
    return m_ui->_nameTitle;
}
QLabel *FavoriteWindow::commentTitle() const
{
    return m_ui->_commentTitle;
}
QPushButton *FavoriteWindow::deleteButton() const
{
    return m_ui->_deleteButton;
}
QPushButton *FavoriteWindow::importButton() const
{
    return m_ui->_importButton;
}
QPushButton *FavoriteWindow::exportButton() const
{
    return m_ui->_exportButton;
}
QPushButton *FavoriteWindow::okButton() const
{
    return m_ui->_okButton;
}
QPushButton *FavoriteWindow::cancelButton() const
{
    return m_ui->_cancelButton;
}

// Closed panels are deleted with a delay (WA_DeleteOnClose), so a finished one may still be among
// the children; its visibility tells it from the one that is up.
QFileDialog *FavoriteWindow::panel() const
{
    for (QFileDialog *dialog : findChildren<QFileDialog *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// QDialog turns both Escape and the window's close button into reject(). While the sheet is up
// this must go through the controller, because hiding the dialog directly would leave sheetVisible
// set and the state out of step with the screen.
void FavoriteWindow::reject()
{
    if (m_controller.windowState().sheetVisible)
        m_controller.sheetCancel();
    else
        QDialog::reject();
}

bool FavoriteWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->_nameEditField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Enter is the keypad's key. Returning true ends the event here, so neither the line
        // edit nor QDialog's handling of the default button gets it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_controller.returnInNameField();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// open() returns at once and the path arrives later through fileSelected. A cancelled panel does
// not emit that signal, so importFile() is not called; the panel deletes itself either way.
void FavoriteWindow::showOpenPanel(const QString &folder)
{
    auto *dialog = new QFileDialog(this, m_controller.windowState().importTitle, folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, &m_controller, &FavoriteWindowController::importFile);
    dialog->open();
}

void FavoriteWindow::showSavePanel(const QString &folder, const QString &fileName)
{
    auto *dialog = new QFileDialog(this, m_controller.windowState().exportTitle, folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The suffix is added only to a typed name that has none, so a name entered with its own
    // suffix reaches exportFile() as typed.
    dialog->setDefaultSuffix(QString::fromLatin1(FavoriteFile::kExtension));
    dialog->selectFile(fileName);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, &m_controller, &FavoriteWindowController::exportFile);
    dialog->open();
}

// Rebuilds the rows from the state; setItem() hands each new item to the table, which deletes the
// one it replaces. Call it with m_refreshing set, since changing the row count or the current cell
// can emit currentCellChanged and would otherwise select a row in the controller.
void FavoriteWindow::showRows()
{
    const FavoriteWindowController::WindowState &state = m_controller.windowState();
    QTableWidget *list = m_ui->_favoriteListView;
    const QIcon normal = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon classic = state.classicIconPath.isEmpty() ? normal : QIcon(state.classicIconPath);
    list->setRowCount(int(state.rows.size()));
    for (int row = 0; row < state.rows.size(); ++row) {
        // rowIcons may be shorter than rows: with three rows and one icon entry, rows 1 and 2 take
        // the normal icon.
        const bool isClassic = row < state.rowIcons.size()
                               && state.rowIcons.at(row) == FavoriteWindowController::RowIcon::Classic;
        auto *item = new QTableWidgetItem(isClassic ? classic : normal, state.rows.at(row).name());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setToolTip(state.rows.at(row).comment());
        list->setItem(row, 0, item);
    }
    // A row outside the table, such as -1, or 3 when there are three rows, clears the highlight
    // instead.
    if (state.selectedRow >= 0 && state.selectedRow < list->rowCount())
        list->setCurrentCell(state.selectedRow, 0);
    else
        list->clearSelection();
}

// Order matters here: the widgets are filled first, then the tree, then the sheet is shown or
// hidden, and the focus is set last, once the sheet can take it.
void FavoriteWindow::refresh()
{
    const FavoriteWindowController::WindowState &state = m_controller.windowState();
    m_refreshing = true;
    {
        // With the fields' signals blocked, the setText() calls below do not reach setNameText()
        // and setCommentText() as if the user had typed. The blockers end with this inner block.
        const QSignalBlocker nameBlocker(m_ui->_nameEditField);
        const QSignalBlocker commentBlocker(m_ui->_commentEditField);
        if (!state.title.isEmpty())
            setWindowTitle(state.title);
        m_ui->_titleFavoriteList->setText(state.favoriteListTitle);
        m_ui->_titleSettingList->setText(state.settingListTitle);
        setTitleString(m_ui->_nameTitle, state.nameTitle);
        setTitleString(m_ui->_commentTitle, state.commentTitle);
        m_ui->_deleteButton->setText(state.deleteTitle);
        m_ui->_importButton->setText(state.importTitle);
        m_ui->_exportButton->setText(state.exportTitle);
        m_ui->_cancelButton->setText(state.cancelTitle);
        m_ui->_okButton->setText(state.okTitle);
        if (!state.placeholderFormat.isEmpty()) {
            setPlaceholderStringAndToolTip(m_ui->_nameEditField, FavoriteItem::kMaxNameLength, state.placeholderFormat);
            setPlaceholderStringAndToolTip(m_ui->_commentEditField, FavoriteItem::kMaxCommentLength,
                                           state.placeholderFormat);
        }

        showRows();
        // Equal text is not set again: setText() moves the cursor to the end and drops the
        // selection, which would disturb typing when a keystroke leads back here through changed.
        if (m_ui->_nameEditField->text() != state.nameText)
            m_ui->_nameEditField->setText(state.nameText);
        if (m_ui->_commentEditField->text() != state.commentText)
            m_ui->_commentEditField->setText(state.commentText);
        setEnabledConrtols(state.fieldsEnabled,
                           {m_ui->_nameTitle, m_ui->_nameEditField, m_ui->_commentTitle, m_ui->_commentEditField});
        m_ui->_deleteButton->setEnabled(state.deleteEnabled);
        m_ui->_exportButton->setEnabled(state.exportEnabled);
    }
    m_refreshing = false;

    // The tree is refilled only when the count differs from the last one handled, as when it goes
    // from 4 to 5; other refreshes leave it alone. m_treeUpdates starts at 0, so a controller
    // still at 0 does not fill the tree from the constructor.
    if (state.treeUpdates != m_treeUpdates) {
        m_treeUpdates = state.treeUpdates;
        m_dataSource->updatePrintOption(m_controller.shownPrintOption(), false);
        m_dataSource->updateProfilePath(m_controller.profilePath(), true);
    }

    showOrHideSheet(this, state.sheetVisible, m_controller.sheetParent());

    // While the sheet is hidden the count is not taken over, so a focus request made before it
    // shows stays pending and is met by the refresh that finds it visible. A count already handled
    // is skipped, which leaves the user's own focus and selection alone.
    if (state.sheetVisible && state.focusRequests != m_focusRequests) {
        m_focusRequests = state.focusRequests;
        QLineEdit *field = state.focusField == FavoriteWindowController::Field::Comment ? m_ui->_commentEditField
                                                                                        : m_ui->_nameEditField;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
}
