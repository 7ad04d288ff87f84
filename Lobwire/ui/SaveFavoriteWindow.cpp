/*
 * Shows the save-favorite sheet from the controller's state and reports typing, OK and Cancel back
 * to it. The controller's changed signal runs refresh(), which fills in the texts, opens or closes
 * the sheet and then moves the focus. The order matters, as the sheet must be filled before it
 * opens and open before a field takes the focus. Requests for the focus are counted, so that one
 * request moves it once however many refreshes follow.
 */
#include "Lobwire/ui/SaveFavoriteWindow.h"

#include "Common/ui/ControlHelpers.h"
#include "Common/ui/LengthFormatters.h"
#include "Common/ui/WindowHost.h"
#include "Lobwire/FavoriteItem.h"
#include "Lobwire/SaveFavoriteWindowController.h"
#include "ui_SaveFavorite.h"

void installSaveFavoriteWindow()
{
    // The factory keeps a reference to the shared controller, not to a local object, so it can be
    // called after this function has returned.
    SaveFavoriteWindowController &controller = SaveFavoriteWindowController::sharedInstance();
    controller.setWindowFactory([&controller] { return std::make_unique<SaveFavoriteWindow>(controller); });
}

SaveFavoriteWindow::SaveFavoriteWindow(SaveFavoriteWindowController &controller, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_ui(std::make_unique<Ui::SaveFavorite>())
{
    m_ui->setupUi(this);
    // The placeholder texts come with the controller's texts (refresh()).
    attachMaxBytesFormatter(m_ui->_favoriteName, FavoriteItem::kMaxNameLength, QString());
    // Counted as the comment is stored and checked on OK, not in the locale's encoding.
    attachMaxBytesFormatter(m_ui->_comment, FavoriteItem::kMaxCommentLength, QString())
        ->setByteEncoding(FavoriteItem::commentEncoding());

    // textChanged also reports what refresh() writes with setText(). The round trip ends there,
    // because a text equal to the state's is not written again.
    connect(m_ui->_favoriteName, &QLineEdit::textChanged, &controller, &SaveFavoriteWindowController::setNameText);
    connect(m_ui->_comment, &QLineEdit::textChanged, &controller, &SaveFavoriteWindowController::setCommentText);
    connect(m_ui->_okButton, &QPushButton::clicked, &controller, &SaveFavoriteWindowController::sheetOk);
    connect(m_ui->_cancelButton, &QPushButton::clicked, &controller, &SaveFavoriteWindowController::sheetCancel);
    connect(&controller, &SaveFavoriteWindowController::changed, this, &SaveFavoriteWindow::refresh);
    // Takes over the state as it is now, since the signal connected above tells only of later
    // changes; if the sheet is already wanted, it opens here.
    refresh();
}

// The unique_ptr needs the complete Ui type to delete it, which the include above provides.
SaveFavoriteWindow::~SaveFavoriteWindow() = default;

QLineEdit *SaveFavoriteWindow::nameField() const
{
    return m_ui->_favoriteName;
}
QLineEdit *SaveFavoriteWindow::commentField() const
{
    return m_ui->_comment;
}
QLabel *SaveFavoriteWindow::nameTitle() const
{
    return m_ui->_titleFavoriteName;
}
QLabel *SaveFavoriteWindow::commentTitle() const
{
    return m_ui->_titleComment;
}
QPushButton *SaveFavoriteWindow::okButton() const
{
    return m_ui->_okButton;
}
QPushButton *SaveFavoriteWindow::cancelButton() const
{
    return m_ui->_cancelButton;
}

// Escape and the close box end here. With the sheet up they count as its Cancel, so the controller
// learns of it and hiding is left to refresh().
void SaveFavoriteWindow::reject()
{
    if (m_controller.windowState().sheetVisible)
        m_controller.sheetCancel();
    else
        QDialog::reject();
}

void SaveFavoriteWindow::refresh()
{
    const SaveFavoriteWindowController::WindowState &state = m_controller.windowState();
    // An empty title, here and below, means there is no text to show yet; the widget then keeps
    // the one it has.
    if (!state.title.isEmpty())
        setWindowTitle(state.title);
    if (!state.nameTitle.isEmpty())
        setTitleString(m_ui->_titleFavoriteName, state.nameTitle);
    if (!state.commentTitle.isEmpty())
        setTitleString(m_ui->_titleComment, state.commentTitle);
    if (!state.okTitle.isEmpty())
        m_ui->_okButton->setText(state.okTitle);
    if (!state.cancelTitle.isEmpty())
        m_ui->_cancelButton->setText(state.cancelTitle);
    if (!state.placeholderFormat.isEmpty()) {
        // The limits are the constants the formatters got in the constructor, so the hint names
        // the limit that is enforced. If one changes, both follow.
        setPlaceholderStringAndToolTip(m_ui->_favoriteName, FavoriteItem::kMaxNameLength, state.placeholderFormat);
        setPlaceholderStringAndToolTip(m_ui->_comment, FavoriteItem::kMaxCommentLength, state.placeholderFormat);
    }
    // Written only when different, because setText() would move the cursor to the end while the
    // user types in the middle.
    if (m_ui->_favoriteName->text() != state.name)
        m_ui->_favoriteName->setText(state.name);
    if (m_ui->_comment->text() != state.comment)
        m_ui->_comment->setText(state.comment);

    // Acts only when the state and the screen disagree, so a refresh of an open sheet leaves its
    // place and modality alone.
    if (state.sheetVisible && !isVisible()) {
        // A sheet: window-modal on its caller's window.
        QWidget *host = windowForSheetParent(m_controller.sheetParent());
        // setParent() without flags would reset them and make the sheet a plain child inside the
        // host; passing them with Qt::Dialog keeps it a window. It also hides the widget, which
        // does no harm before the show below.
        if (host && parentWidget() != host)
            setParent(host, windowFlags() | Qt::Dialog);
        // Modality takes effect when a window is shown, so it is set first. With a host only that
        // window is blocked, without one the whole application.
        setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
        centerWindow(this, host);
        showOrHide(this, true);
    } else if (!state.sheetVisible && isVisible()) {
        hide();
    }

    // With 1 stored here and 2 in the state, the focus moves and 2 is stored; the next refresh
    // finds 2 and 2 and leaves the cursor alone. A request made while the sheet is hidden is not
    // stored, so it is served when the sheet opens.
    if (state.sheetVisible && state.focusRequests != m_focusRequests) {
        m_focusRequests = state.focusRequests;
        // Any field other than Comment leads to the name.
        QLineEdit *field = state.focusField == SaveFavoriteWindowController::Field::Comment ? m_ui->_comment
                                                                                            : m_ui->_favoriteName;
        field->setFocus(Qt::OtherFocusReason);
        // With the whole text selected, the next key replaces it.
        field->selectAll();
    }
}
